#include "ApplicationPanel.h"
#include "DesktopWorkspace.h"
#include "FileDialogPanels.h"
#include "FixtureApps.h"
#include "InMemoryDefaults.h"
#include "InMemoryKeychain.h"
#include "InstalledAppScanner.h"
#include "InstalledApplications.h"
#include "LinuxPlatform.h"
#include "MessageBoxAlerts.h"
#include "ModelDoubles.h"
#include "OwnEntryFixture.h"
#include "ProxyDispatcher.h"
#include "TestHome.h"
#include "WhenShown.h"
#include "WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>

// Forwarding over the real desktop of the temporary home: GIO starts fixture apps that record their
// arguments, and the stores are files.
class TestForwardingLive : public QObject
{
    Q_OBJECT

    std::optional<AssocEnvironment> m_env;
    std::shared_ptr<Workspace> m_workspace;
    std::shared_ptr<ScriptedAlerts> m_alerts = std::make_shared<ScriptedAlerts>();
    std::shared_ptr<ScriptedPanels> m_panels = std::make_shared<ScriptedPanels>();
    QString m_files;

    bool forward(const QList<QUrl>& urls, std::shared_ptr<Panels> panels = {})
    {
        const ProxyDispatcher dispatcher(*m_env, {m_workspace, m_alerts, panels ? panels : m_panels});
        std::optional<bool> handled;
        dispatcher.dispatch(urls, [&handled](bool value) { handled = value; });
        if (!QTest::qWaitFor([&] { return handled.has_value(); }, 5000))
            qFatal("The forward never finished");
        return *handled;
    }

    static QWidget* shownChooserPanel()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == u"chooserPanel" && widget->isVisible())
                return widget;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        FixtureApps::install({QStringLiteral("org.example.Viewer"),
                              QStringLiteral("Viewer"),
                              {QStringLiteral("application/pdf")}});
        FixtureApps::refreshDatabase();
        const ProxyApp proxy = OwnEntryFixture::install();
        PlatformPorts ports = LinuxPlatform::ports();
        ports.keychain = std::make_shared<InMemoryKeychain>();
        m_env = AssocEnvironment::live(proxy, std::nullopt, std::make_shared<InMemoryDefaults>(), ports);
        m_workspace = std::make_shared<DesktopWorkspace>(ports.handlers, ports.bundles);
        m_files = TestHome::makeFolder(QStringLiteral("files"));
        // Text files ask every time: Quorvalen holds them, as saving a chooser makes it.
        const auto text = m_env->resolver().resolve(Target::ext(QStringLiteral("txt")));
        QVERIFY(text);
        AssociationEngine engine = m_env->engine();
        auto clearing = engine.clear({*text}, QStringLiteral("txt"));
        QCOMPARE(QCoro::waitFor(std::move(clearing)).first().status, ApplyStatus::unhandled());
    }

    // Names with spaces, quotes, new lines and shell syntax reach the routed app as single, intact arguments.
    void routedFile_reachesItsAppIntact()
    {
        const auto viewer = m_env->registry()->application(QStringLiteral("org.example.Viewer"));
        QVERIFY(viewer);
        m_env->routes()->set(*viewer, QStringLiteral("application/pdf"));
        const QStringList names{QStringLiteral("a b \"c\" 'd'.pdf"),
                                QStringLiteral("x;$(touch pwned)\nz.pdf")};
        QList<QUrl> urls;
        QStringList paths;
        for (const QString& name : names) {
            paths.append(QDir(m_files).filePath(name));
            TestHome::writeFile(paths.last(), "%PDF-1.4\n");
            urls.append(QUrl::fromLocalFile(paths.last()));
        }
        QVERIFY(forward(urls));
        QVERIFY(FixtureApps::waitForLaunches(QStringLiteral("org.example.Viewer"), 1));
        QCOMPARE(FixtureApps::recordedLaunches(QStringLiteral("org.example.Viewer")).first(), paths);
        QVERIFY(!QFile::exists(QDir(m_files).filePath(QStringLiteral("pwned"))));
        QVERIFY(m_alerts->shown.isEmpty());
    }

    // Where a chooser's runner (from a synced "choosers.json" the user kept, say) really leads decides
    // whether it runs: only an entry whose folder, every symlink and ".." resolved, is an applications
    // folder of the data folders (or lies in one). The entry itself may be a link placed there, as Flatpak
    // exports and Nix profiles install theirs. Entries that are not run are never offered; an offered one
    // opens the file.
    void chooserRunner_runsOnlyAnInstalledEntry_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("runnerPath");
        QTest::addColumn<bool>("runs");
        const QDir apps(FixtureApps::applicationsFolder());
        const QDir outside(TestHome::makeFolder(QStringLiteral("outside")));
        // Not in the application panel of the recovery test.
        const auto install = [](const QString& id, const QString& folder) {
            return FixtureApps::install({.id = id, .name = id, .mimeTypes = {}, .noDisplay = true}, folder);
        };
        const auto link = [](const QString& target, const QString& path) {
            if (!QFile::link(target, path))
                qFatal("Cannot make a fixture link");
        };

        QTest::newRow("in an applications folder")
            << QStringLiteral("org.example.Plain")
            << install(QStringLiteral("org.example.Plain"), apps.path()) << true;
        QTest::newRow("in the home folder")
            << QStringLiteral("org.example.Home")
            << install(QStringLiteral("org.example.Home"), TestHome::home()) << false;

        install(QStringLiteral("org.example.Outward"), outside.path());
        link(outside.filePath(QStringLiteral("deeper")), apps.filePath(QStringLiteral("outward")));
        QDir().mkpath(outside.filePath(QStringLiteral("deeper")));
        QTest::newRow("\"..\" after a folder linked outside")
            << QStringLiteral("org.example.Outward")
            << apps.filePath(QStringLiteral("outward/../org.example.Outward.desktop")) << false;

        install(QStringLiteral("org.example.Vendor"), outside.filePath(QStringLiteral("vendor")));
        link(outside.filePath(QStringLiteral("vendor")), apps.filePath(QStringLiteral("vendor")));
        QTest::newRow("in a folder linked outside")
            << QStringLiteral("org.example.Vendor")
            << apps.filePath(QStringLiteral("vendor/org.example.Vendor.desktop")) << false;

        link(install(QStringLiteral("org.example.Linked"), outside.filePath(QStringLiteral("target"))),
             apps.filePath(QStringLiteral("org.example.Linked.desktop")));
        QTest::newRow("an entry linked to a file outside")
            << QStringLiteral("org.example.Linked")
            << apps.filePath(QStringLiteral("org.example.Linked.desktop")) << true;

        install(QStringLiteral("org.example.Up"), apps.path());
        QDir().mkpath(apps.filePath(QStringLiteral("sub")));
        QTest::newRow("\"..\" that stays inside")
            << QStringLiteral("org.example.Up")
            << apps.filePath(QStringLiteral("sub/../org.example.Up.desktop")) << true;

        // A data folder whose applications folder is a link elsewhere: the desktop finds the entry there.
        const QString linkedFolder =
            QDir(TestHome::root()).filePath(QStringLiteral("system-data/applications"));
        link(outside.filePath(QStringLiteral("system-apps")), linkedFolder);
        install(QStringLiteral("org.example.SystemLinked"), outside.filePath(QStringLiteral("system-apps")));
        QTest::newRow("in an applications folder that is a link")
            << QStringLiteral("org.example.SystemLinked")
            << QDir(linkedFolder).filePath(QStringLiteral("org.example.SystemLinked.desktop")) << true;
    }

    void chooserRunner_runsOnlyAnInstalledEntry()
    {
        QFETCH(QString, id);
        QFETCH(QString, runnerPath);
        QFETCH(bool, runs);
        // No installed application has the runner's identifier: only its path can name one.
        const Chooser chooser{Target::ext(QStringLiteral("txt")),
                              {Runner(QStringLiteral("org.example.NotInstalled"), runnerPath, id)},
                              {}};
        QVERIFY(m_env->chooserStore().save(ChooserSet(QList<Chooser>{chooser})));
        const QString file = QDir(m_files).filePath(id + QStringLiteral(".txt"));
        TestHome::writeFile(file, "hello\n");

        std::optional<bool> handled;
        const ProxyDispatcher dispatcher(*m_env, {m_workspace, m_alerts, m_panels});
        dispatcher.dispatch({QUrl::fromLocalFile(file)}, [&handled](bool value) { handled = value; });
        // A row that fails leaves no panel and no unfinished forward to the next one.
        const auto closing = qScopeGuard([&handled] {
            if (QWidget* left = shownChooserPanel())
                QTest::keyClick(left, Qt::Key_Escape);
            if (!QTest::qWaitFor([&handled] { return handled.has_value(); }))
                qFatal("The forward never finished");
        });
        QWidget* panel = nullptr;
        QTRY_VERIFY((panel = shownChooserPanel()));
        QCOMPARE(panel->findChild<QWidget*>(QStringLiteral("noApps")) == nullptr, runs);
        if (!runs)
            QTest::keyClick(panel, Qt::Key_Return);
        QTest::keyClick(panel, Qt::Key_1, Qt::ControlModifier);
        if (!runs)
            QTest::keyClick(panel, Qt::Key_Escape);
        QTRY_VERIFY(handled.has_value());
        QCOMPARE(*handled, runs);
        if (runs) {
            QVERIFY(FixtureApps::waitForLaunches(id, 1));
            QCOMPARE(FixtureApps::recordedLaunches(id).first(), QStringList{file});
        } else {
            QVERIFY(FixtureApps::recordedLaunches(id).isEmpty());
        }
        QTRY_VERIFY(!shownChooserPanel());
    }

    // The recovery alert names the file as it is named: markup in the name is shown, not read.
    void recovery_namesTheFileAsTyped()
    {
        const QString name = QStringLiteral("<font size=7 color=red>huge.odt");
        const QString file = QDir(m_files).filePath(name);
        TestHome::writeFile(file, "not really a document\n");
        const ProxyDispatcher dispatcher(*m_env,
                                         {m_workspace, std::make_shared<MessageBoxAlerts>(), m_panels});
        std::optional<bool> handled;
        QStringList texts;
        whenShown<QMessageBox>([&texts](QMessageBox& box) {
            for (const QLabel* label : box.findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                texts.append(label->text());
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        dispatcher.dispatch({QUrl::fromLocalFile(file)}, [&handled](bool value) { handled = value; });
        QTRY_VERIFY(handled.has_value());
        QVERIFY(std::any_of(texts.cbegin(), texts.cend(),
                            [&name](const QString& text) { return text.contains(name); }));
    }

    // "Choose App…" in the recovery opens the application panel over the installed apps (Quorvalen itself
    // not among them); the app picked there opens the file and from then on gets its type.
    void recovery_chooseApp_picksAnInstalledApp()
    {
        const auto panels = std::make_shared<FileDialogPanels>([this] {
            return InstalledApplications(m_env->registry(), m_env->proxy().bundleID,
                                         InstalledAppScanner::defaultSearchPaths())
                .list();
        });
        const QString odt = QStringLiteral("application/vnd.oasis.opendocument.text");
        const QString file = QDir(m_files).filePath(QStringLiteral("minutes.odt"));
        TestHome::writeFile(file, "not really a document\n");
        // Nothing opens the type, so the alert offers no other app: its first button chooses one.
        m_alerts->answers = {Alerts::firstButton};
        const int launches = int(FixtureApps::recordedLaunches(QStringLiteral("org.example.Viewer")).size());
        QStringList listed;
        whenShown<ApplicationPanel>([&listed](ApplicationPanel& panel) {
            const QAbstractItemModel* apps = panel.listView()->model();
            for (int row = 0; row < apps->rowCount(); ++row)
                listed.append(apps->index(row, 0).data().toString());
            QTest::keyClick(panel.filterField(), Qt::Key_Return);
        });
        QVERIFY(forward({QUrl::fromLocalFile(file)}, panels));
        QCOMPARE(m_alerts->shown.last().buttons,
                 (QStringList{QStringLiteral("Choose App…"), QStringLiteral("Cancel")}));
        QCOMPARE(listed, QStringList{QStringLiteral("Viewer")});
        QVERIFY(FixtureApps::waitForLaunches(QStringLiteral("org.example.Viewer"), launches + 1));
        QCOMPARE(FixtureApps::recordedLaunches(QStringLiteral("org.example.Viewer")).last(),
                 QStringList{file});
        const auto route = m_env->routes()->route(odt);
        QVERIFY(route);
        QCOMPARE(route->targetBundleID, QStringLiteral("org.example.Viewer"));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestForwardingLive)
#include "tst_forwardinglive.moc"
