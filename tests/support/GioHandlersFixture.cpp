/*
 * Prepares fixture applications and the objects that read and change their default handlers. The
 * constructor writes the entries if needed, then builds the database, the registry over it and the
 * writer over both, so all three work on one shared set of objects. The setters block until the
 * writer's coroutine has finished, which lets a test use the result as a plain value.
 */
#include "GioHandlersFixture.h"

#include "DesktopBundleReader.h"
#include "PlistReader.h"

#include <QCoroTask>
#include <QDir>

GioHandlersFixture::GioHandlersFixture()
{
    const auto bundles = std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>());
    BundleReading::install(bundles);
    // The Editor entry stands for all five: once it exists, the others and the database refresh
    // are skipped as well. A new fixture application therefore belongs inside this block, before
    // the refresh.
    if (!QFile::exists(entryPath(QStringLiteral("org.example.Editor")))) {
        const QString textPlain = QStringLiteral("text/plain");
        FixtureApps::install(
            {QStringLiteral("org.example.Editor"),
             QStringLiteral("Editor"),
             {textPlain, QStringLiteral("text/x-csrc"), QStringLiteral("x-scheme-handler/mailto")}});
        FixtureApps::Entry viewer{QStringLiteral("org.example.Viewer"),
                                  QStringLiteral("Document Viewer"),
                                  {textPlain, QStringLiteral("application/pdf")}};
        viewer.noDisplay = true;
        FixtureApps::install(viewer);
        FixtureApps::Entry ghost{QStringLiteral("org.example.Ghost"),
                                 QStringLiteral("Ghost"),
                                 {textPlain, QStringLiteral("application/pdf")}};
        ghost.hidden = true;
        FixtureApps::install(ghost);
        FixtureApps::install({QStringLiteral("org.example.Browser"),
                              QStringLiteral("Browser"),
                              {QStringLiteral("text/html"), QStringLiteral("x-scheme-handler/http"),
                               QStringLiteral("x-scheme-handler/https")}});
        FixtureApps::Entry opener{
            QStringLiteral("org.example.Opener"), QStringLiteral("Opener"), {textPlain}};
        // %F hands over file paths, where the default %U hands over URLs.
        opener.execField = QStringLiteral("%F");
        FixtureApps::install(opener);
        FixtureApps::refreshDatabase();
    }
    database = std::make_shared<GioHandlerDatabase>(bundles);
    registry = std::make_shared<LaunchServicesRegistry>(database);
    writer = std::make_shared<LaunchServicesWriter>(registry, database);
}

AppRef GioHandlersFixture::app(const QString& bundleID) const
{
    const auto found = registry->application(bundleID);
    if (!found)
        qFatal("Fixture application %s is not installed", qPrintable(bundleID));
    return *found;
}

// Nothing is looked up, so this works for the hidden Ghost too; the name is taken as the caller
// gives it.
AppRef GioHandlersFixture::entry(const QString& bundleID, const QString& name)
{
    return AppRef{bundleID, name, QUrl::fromLocalFile(entryPath(bundleID))};
}

HandlerResult GioHandlersFixture::setDefault(const AppRef& app, const QString& type)
{
    // waitFor() runs an event loop until the coroutine ends, so timers and queued slots can fire
    // during the call.
    return QCoro::waitFor(writer->setDefaultApplicationForType(app, type));
}

HandlerResult GioHandlersFixture::setDefaultForScheme(const AppRef& app, const QString& scheme)
{
    return QCoro::waitFor(writer->setDefaultApplicationForScheme(app, scheme));
}

QString GioHandlersFixture::entryPath(const QString& bundleID)
{
    // This must build the same name as FixtureApps::install(), because the constructor uses it to
    // tell whether the entries are already there.
    return QDir(FixtureApps::applicationsFolder()).filePath(bundleID + QStringLiteral(".desktop"));
}
