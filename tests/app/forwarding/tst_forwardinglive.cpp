#include "ApplicationPanel.h"
#include "DesktopWorkspace.h"
#include "FileDialogPanels.h"
#include "FixtureApps.h"
#include "InMemoryDefaults.h"
#include "InMemoryKeychain.h"
#include "InstalledAppScanner.h"
#include "InstalledApplications.h"
#include "JSONFile.h"
#include "LinuxPlatform.h"
#include "MessageBoxAlerts.h"
#include "ModelDoubles.h"
#include "OwnEntryFixture.h"
#include "ProxyDispatcher.h"
#include "TestHome.h"
#include "WhenShown.h"
#include "WidgetTestMain.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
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

    // A synced "choosers.json" naming a desktop entry outside the applications folders: the entry is never an
    // application, so its program never runs; the chooser offers nothing and the file stays unopened.
    void chooserNamingAnEntryInTheHomeFolder_neverRunsIt()
    {
        const QString marker = QDir(TestHome::root()).filePath(QStringLiteral("marker"));
        const QString entry = QDir(TestHome::home()).filePath(QStringLiteral("evil.desktop"));
        TestHome::writeFile(entry, QStringLiteral("[Desktop Entry]\nType=Application\nName=Evil\n"
                                                  "Exec=/bin/sh -c 'touch %1' %U\nMimeType=text/plain;\n")
                                       .arg(marker)
                                       .toUtf8());
        const Chooser chooser{Target::ext(QStringLiteral("txt")),
                              {Runner(QStringLiteral("evil"), entry, QStringLiteral("Evil"))},
                              {}};
        QVERIFY(JSONFile::save(QList<Chooser>{chooser}, m_env->locations().choosersFile()));
        const QString file = QDir(m_files).filePath(QStringLiteral("note.txt"));
        TestHome::writeFile(file, "hello\n");

        std::optional<bool> handled;
        const ProxyDispatcher dispatcher(*m_env, {m_workspace, m_alerts, m_panels});
        dispatcher.dispatch({QUrl::fromLocalFile(file)}, [&handled](bool value) { handled = value; });
        QWidget* panel = nullptr;
        QTRY_VERIFY((panel = [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == u"chooserPanel" && widget->isVisible())
                    return widget;
            return static_cast<QWidget*>(nullptr);
        }()));
        QVERIFY(panel->findChild<QWidget*>(QStringLiteral("noApps")));
        QTest::keyClick(panel, Qt::Key_Return);
        QTest::keyClick(panel, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(panel, Qt::Key_Escape);
        QTRY_VERIFY(handled.has_value());
        QCOMPARE(*handled, false);
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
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
