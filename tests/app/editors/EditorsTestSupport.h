#pragma once

#include "../model/support/ModelWorld.h"

#include "GrabCheck.h"
#include "WidgetTree.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// A small desktop for the editors: image types opened by Viewer and Painter, a text type opened by Editor,
// one scheme, an "Images" and a "Links" category, and known extensions and schemes for completions.
inline void populateDesktop(ModelWorld& world)
{
    world.type(QStringLiteral("image/png"), {QStringLiteral("png")});
    world.type(QStringLiteral("image/jpeg"), {QStringLiteral("jpg")});
    world.type(QStringLiteral("text/plain"), {QStringLiteral("txt")});
    const AppRef viewer = world.app(QStringLiteral("Viewer"));
    const AppRef painter = world.app(QStringLiteral("Painter"));
    const AppRef editor = world.app(QStringLiteral("Editor"));
    world.app(QStringLiteral("Quorvalen"));
    using A = Association;
    world.handlers(A::contentType(QStringLiteral("image/png")), {viewer, painter}, viewer);
    world.handlers(A::contentType(QStringLiteral("image/jpeg")), {viewer, painter}, painter);
    world.handlers(A::contentType(QStringLiteral("text/plain")), {editor, viewer}, editor);
    world.handlers(A::urlScheme(QStringLiteral("mailto")), {editor}, editor);
    world.discovery->found = {
        {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("pages"),
         QStringLiteral("pam"), QStringLiteral("txt"), QStringLiteral("tif"), QStringLiteral("tiff")},
        {QStringLiteral("mailto"), QStringLiteral("magnet"), QStringLiteral("mailbox")}};
    world.writeGroups({category(QStringLiteral("images"), QStringLiteral("Images"),
                                {ext(QStringLiteral("png")), ext(QStringLiteral("jpg"))}),
                       category(QStringLiteral("links"), QStringLiteral("Links"),
                                {scheme(QStringLiteral("mailto"))}, Target::Kind::UrlScheme)});
}

// Waits until the window is the application's active window; fails the run when it never is.
inline void waitUntilActive(QWidget& window)
{
    window.activateWindow();
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }))
        qFatal("The test window did not become active");
}

// Shows a window and makes it the active one, so that keys reach it.
inline void activate(QWidget& window)
{
    window.show();
    waitUntilActive(window);
}

// The named child of a widget; fails the run when there is none.
template<class T = QWidget>
T* child(const QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("No child named %s", name);
    return found;
}

// Why the widget's look differs from its reference grab "references/<name>.png" and its tree from
// "golden/<name>.txt"; empty when both match.
inline QString lookFailure(QWidget& widget, const QString& name)
{
    const QString folder = QStringLiteral(QUORVALEN_TEST_DATA_DIR);
    QString failure = GrabCheck::check(widget.grab().toImage(), folder + QStringLiteral("/references/") +
                                                                    name + QStringLiteral(".png"));
    const QString tree = WidgetTree::check(WidgetTree::dump(widget), folder + QStringLiteral("/golden/") +
                                                                         name + QStringLiteral(".txt"));
    if (!tree.isEmpty())
        failure += (failure.isEmpty() ? QString() : QStringLiteral("\n")) + tree;
    return failure;
}
