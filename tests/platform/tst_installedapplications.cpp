#include "FixtureApps.h"
#include "InstalledAppScanner.h"
#include "InstalledApplications.h"
#include "LaunchServicesRegistry.h"
#include "LinuxPlatform.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>

// The applications offered for picking one, from the desktop entries of the temporary home.
class TestInstalledApplications : public QObject
{
    Q_OBJECT

    static QStringList names(const QList<AppRef>& apps)
    {
        QStringList out;
        for (const AppRef& app : apps)
            out.append(app.name + QStringLiteral(" (") + app.bundleID + u')');
        return out;
    }

private Q_SLOTS:
    // What the menus show, by name: helpers (NoDisplay), hidden entries, what is no application and
    // Quorvalen itself are left out; an entry of the user's own folder masks the system's of the same id.
    void list_isWhatTheMenusShow_byName()
    {
        const QString user = QDir(TestHome::dataHome()).filePath(QStringLiteral("applications"));
        FixtureApps::install({QStringLiteral("org.example.Viewer"), QStringLiteral("viewer"), {}});
        FixtureApps::install({QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}});
        FixtureApps::install(
            {QStringLiteral("org.example.Mailer"), QStringLiteral("Mail helper"), {}, false, true});
        FixtureApps::install({QStringLiteral("org.example.Gone"), QStringLiteral("Gone"), {}, true});
        FixtureApps::install({QStringLiteral("org.quorvalen.Quorvalen"), QStringLiteral("Quorvalen"), {}});
        FixtureApps::install({QStringLiteral("org.example.Masked"), QStringLiteral("System copy"), {}});
        FixtureApps::install({QStringLiteral("org.example.Masked"), QStringLiteral("Artist"), {}}, user);
        TestHome::writeFile(QDir(FixtureApps::applicationsFolder()).filePath(QStringLiteral("link.desktop")),
                            "[Desktop Entry]\nType=Link\nName=A link\nURL=https://example.com\n");
        TestHome::writeFile(QDir(FixtureApps::applicationsFolder())
                                .filePath(QStringLiteral("vendor/org.example.Nested.desktop")),
                            "[Desktop Entry]\nType=Application\nName=nested\nExec=true\n");

        const auto registry = std::make_shared<LaunchServicesRegistry>(LinuxPlatform::ports().handlers);
        const InstalledApplications installed(registry, QStringLiteral("org.quorvalen.Quorvalen"),
                                              InstalledAppScanner::defaultSearchPaths());
        QCOMPARE(names(installed.list()), (QStringList{QStringLiteral("Artist (org.example.Masked)"),
                                                       QStringLiteral("Editor (org.example.Editor)"),
                                                       QStringLiteral("nested (vendor-org.example.Nested)"),
                                                       QStringLiteral("viewer (org.example.Viewer)")}));
        // Each is the entry the desktop opens things with.
        for (const AppRef& app : installed.list())
            QCOMPARE(registry->applicationAt(app.url), std::optional(app));
    }
};

QUORVALEN_TEST_MAIN(TestInstalledApplications)
#include "tst_installedapplications.moc"
