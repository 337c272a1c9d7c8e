#pragma once

#include "../../model/support/Changes.h"
#include "../../model/support/ModelWorld.h"

#include "AppModel.h"

#include <QStringList>

// The desktop and documents the pane tests share, over the model's doubles in the test's temporary home.
//
// Types: tif and tiff (one image type), bmp, pdf, odt, the browser's html and htm, and zzz without a type.
// Viewer opens tif, tiff and bmp; Painter opens pdf, first recorded with Viewer; Writer opens odt; Browser
// opens html and the http links; Mailer opens mailto links. bmp asks every time.
// Categories: Images (tif tiff bmp zzz), Docs (pdf html htm), Archive (empty), Web (mailto: http:), Empty
// links (no schemes), and the two catch-alls; odt is in no category, so the extension catch-all shows it.
// Profiles: Work (tif → Painter, mailto: → Mailer, zzz without an app, html → Browser), Files (pdf → Viewer).
namespace EditorWorld {

inline void populate(ModelWorld& world)
{
    world.type(QStringLiteral("image/tiff"), {QStringLiteral("tif"), QStringLiteral("tiff")});
    world.type(QStringLiteral("image/bmp"), {QStringLiteral("bmp")});
    world.type(QStringLiteral("application/pdf"), {QStringLiteral("pdf")});
    world.type(QStringLiteral("application/odt"), {QStringLiteral("odt")});
    world.type(QStringLiteral("public.html"), {QStringLiteral("html"), QStringLiteral("htm")});
    const AppRef viewer = world.app(QStringLiteral("Viewer"));
    const AppRef painter = world.app(QStringLiteral("Painter"));
    const AppRef writer = world.app(QStringLiteral("Writer"));
    const AppRef browser = world.app(QStringLiteral("Browser"));
    const AppRef mailer = world.app(QStringLiteral("Mailer"));
    world.app(QStringLiteral("Quorvalen"));
    using A = Association;
    world.handlers(A::contentType(QStringLiteral("image/tiff")), {viewer, painter}, viewer);
    world.handlers(A::contentType(QStringLiteral("image/bmp")), {viewer, painter}, viewer);
    world.handlers(A::contentType(QStringLiteral("application/pdf")), {viewer, painter}, painter);
    world.handlers(A::contentType(QStringLiteral("application/odt")), {writer}, writer);
    world.handlers(A::contentType(QStringLiteral("public.html")), {browser}, browser);
    world.handlers(A::urlScheme(QStringLiteral("http")), {browser}, browser);
    world.handlers(A::urlScheme(QStringLiteral("https")), {browser}, browser);
    world.handlers(A::urlScheme(QStringLiteral("mailto")), {mailer, viewer}, mailer);
    world.baselines->record({{QStringLiteral("application/pdf"), Runner(viewer)}});
    world.discovery->found = {{QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("bmp"),
                               QStringLiteral("pdf"), QStringLiteral("odt"), QStringLiteral("html"),
                               QStringLiteral("htm")},
                              {QStringLiteral("http"), QStringLiteral("mailto")}};
    world.writeChoosers({Chooser{ext(QStringLiteral("bmp")), {Runner(viewer), Runner(painter)}, {}}});
    world.writeGroups({
        category(QStringLiteral("images"), QStringLiteral("Images"),
                 {ext(QStringLiteral("tif")), ext(QStringLiteral("tiff")), ext(QStringLiteral("bmp")),
                  ext(QStringLiteral("zzz"))}),
        category(QStringLiteral("docs"), QStringLiteral("Docs"),
                 {ext(QStringLiteral("pdf")), ext(QStringLiteral("html")), ext(QStringLiteral("htm"))}),
        category(QStringLiteral("archive"), QStringLiteral("Archive"), {}),
        category(QStringLiteral("other"), QStringLiteral("Other"), {}),
        category(QStringLiteral("web"), QStringLiteral("Web"),
                 {scheme(QStringLiteral("mailto")), scheme(QStringLiteral("http"))}, Target::Kind::UrlScheme),
        category(QStringLiteral("nolinks"), QStringLiteral("Empty links"), {}, Target::Kind::UrlScheme),
        category(QStringLiteral("other-handlers"), QStringLiteral("Other links"), {},
                 Target::Kind::UrlScheme),
    });
    world.writeProfiles({
        Profile{QStringLiteral("work"),
                QStringLiteral("Work"),
                {ProfileEntry(ext(QStringLiteral("tif")), Runner(painter)),
                 ProfileEntry(scheme(QStringLiteral("mailto")), Runner(mailer)),
                 ProfileEntry(ext(QStringLiteral("zzz"))),
                 ProfileEntry(ext(QStringLiteral("html")), Runner(browser))}},
        Profile{QStringLiteral("files"),
                QStringLiteral("Files"),
                {ProfileEntry(ext(QStringLiteral("pdf")), Runner(viewer))}},
    });
}

// A started model over the populated world, showing the selection.
inline std::unique_ptr<AppModel> start(ModelWorld& world, const SidebarSelection& selection)
{
    populate(world);
    auto model = world.start();
    model->select(selection);
    return model;
}

inline QStringList keys(const QList<Target>& targets)
{
    QStringList result;
    for (const Target& target : targets)
        result.append(target.key());
    return result;
}

} // namespace EditorWorld
