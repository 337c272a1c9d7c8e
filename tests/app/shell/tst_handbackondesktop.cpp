#include "AppCopy.h"
#include "DesktopWorkspace.h"
#include "FixtureApps.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "LiveShell.h"
#include "MimeBridge.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "ProxyDispatcher.h"
#include "TestHome.h"
#include "WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

// Router mode after the data folder is lost, on a desktop where the order of the candidates is no order of
// preference: Code, installed in the user's own applications folder, comes first for plain text, while the
// system's list names Text Editor the default. Plain text is routed to Code, so Quorvalen holds it by
// a line of its own, and the text types with no app of their own follow it. Then the routes are lost with
// the data folder. A plain-text file opens the no-route alert, and Hand Back (Settings ▸ General) gives the
// types Quorvalen holds back: both offer the app the desktop opened them with before Quorvalen, not the
// first candidate.
class TestHandBackOnDesktop : public QObject
{
    Q_OBJECT

    const QString codeID = QStringLiteral("org.example.Code");
    const QString editorID = QStringLiteral("org.example.TextEditor");
    const QString plainText = QStringLiteral("text/plain");

    ProxyApp m_proxy;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }
    static QString userList()
    {
        return QDir(TestHome::configHome()).filePath(QStringLiteral("mimeapps.list"));
    }

    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The declared types the desktop gives to `desktopFile`, by GIO's own answer, asked under their MIME
    // names (Quorvalen declares HTML as public.html).
    QStringList typesOpenedBy(const QString& desktopFile) const
    {
        const MimeBridge bridge = MimeBridge::current();
        QStringList types;
        for (const QString& type : m_proxy.declaredTypes) {
            if (GioMime::query(bridge.mimeName(type)).defaultDesktopFile == desktopFile)
                types.append(type);
        }
        return types;
    }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        const QString userApps = QDir(TestHome::dataHome()).filePath(QStringLiteral("applications"));
        FixtureApps::install({codeID, QStringLiteral("Code"), {plainText}}, userApps);
        FixtureApps::refreshDatabase(userApps);
        FixtureApps::install({editorID, QStringLiteral("Text Editor"), {plainText}});
        TestHome::writeFile(QDir(FixtureApps::applicationsFolder()).filePath(QStringLiteral("mimeapps.list")),
                            "[Default Applications]\ntext/plain=org.example.TextEditor.desktop;\n");
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
        // The desktop before Quorvalen: Text Editor opens plain text, though Code is the first candidate.
        const GioMime before = GioMime::query(plainText);
        QCOMPARE(before.defaultDesktopFile, desktopFile(editorID));
        QCOMPARE(before.registered.value(0), desktopFile(codeID));

        // Router mode: plain text is routed to Code, and Quorvalen holds it.
        {
            LiveShell shell(m_proxy);
            AppModel* const model = shell.model();
            QVERIFY(model);
            model->setIsRouterMode(true);
            model->setHandler(shell.app(codeID), Target::ext(QStringLiteral("txt")));
            QTRY_VERIFY_WITH_TIMEOUT(!model->isApplying(), 10000);
            QCOMPARE(model->message(), std::optional<QString>());
        }
        QVERIFY(GioMime::waitForDefault(plainText, desktopFile(m_proxy.bundleID)));
        // The data folder is lost, and the routes with it.
        QVERIFY(QDir(TestHome::localDataDir()).removeRecursively());
    }

    // A plain-text file has no route now: the alert offers Text Editor.
    void noRouteAlert_offersTheAppTheDesktopWouldOpen()
    {
        LiveShell shell(m_proxy);
        QVERIFY(shell.model());
        const AssocEnvironment env = AppModelProbe::env(*shell.model());
        const QString notes =
            QDir(TestHome::makeFolder(QStringLiteral("files"))).filePath(QStringLiteral("notes.txt"));
        TestHome::writeFile(notes, "a note\n");
        const PlatformPorts ports = LinuxPlatform::ports();
        const auto alerts = std::make_shared<ScriptedAlerts>();
        alerts->answers = {Alerts::firstButton + 2}; // Cancel: nothing is written
        const ProxyDispatcher dispatcher(env,
                                         {std::make_shared<DesktopWorkspace>(ports.handlers, ports.bundles),
                                          alerts, std::make_shared<ScriptedPanels>()});
        std::optional<bool> handled;
        dispatcher.dispatch({QUrl::fromLocalFile(notes)}, [&handled](bool value) { handled = value; });
        QVERIFY2(QTest::qWaitFor([&] { return handled.has_value(); }, 10000), "The forward never finished");

        QCOMPARE(alerts->shown.size(), 1);
        QCOMPARE(alerts->shown.first().message, AppCopy::Dispatcher::noApp(QStringLiteral("notes.txt")));
        QCOMPARE(alerts->shown.first().buttons,
                 QStringList({AppCopy::Dispatcher::openIn(QStringLiteral("Text Editor")),
                              AppCopy::Dispatcher::chooseApp(), AppCopy::Dispatcher::cancel()}));
    }

    // Hand Back gives plain text to Text Editor with one line, the types that follow it come back with it,
    // and the message counts every type that went back.
    void handBack_givesTypesToTheAppTheDesktopWouldOpen()
    {
        const QString self = desktopFile(m_proxy.bundleID);
        const QStringList held = typesOpenedBy(self);
        QVERIFY(held.contains(plainText));
        QVERIFY2(held.size() > 1, "no type follows plain text");

        LiveShell shell(m_proxy, m_proxy.declaredTypes);
        AppModel* const model = shell.model();
        QVERIFY(model);
        shell.delegate().showPreferences(ShellModel::SettingsTab::general);
        ShellWindow* settings = shell.delegate().preferencesWindow();
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        auto* handBack = settings->findChild<QPushButton*>(QStringLiteral("handBack"));
        QVERIFY(handBack);
        QTest::mouseClick(handBack, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(model->handBackReport().has_value(), 20000);
        QCOMPARE(model->message(), std::optional<QString>());

        // The desktop's own tool: plain text and every type that followed it open in Text Editor.
        QVERIFY2(GioMime::waitForDefault(plainText, desktopFile(editorID)),
                 qPrintable(QStringLiteral("plain text opens in %1; the list reads:\n%2")
                                .arg(GioMime::query(plainText).defaultDesktopFile,
                                     QString::fromUtf8(bytes(userList())))));
        QCOMPARE(typesOpenedBy(desktopFile(editorID)), held);
        QCOMPARE(typesOpenedBy(self), QStringList());
        QCOMPARE(*model->handBackReport(), AppCopy::HandBack::report(held.size()));
        // Plain text's lines name Text Editor, and no line of another type does; Code is named nowhere.
        const QByteArray list = bytes(userList());
        QVERIFY(list.contains("\ntext/plain=org.example.TextEditor.desktop;\n"));
        for (const QByteArray& line : list.split('\n')) {
            if (line.contains("org.example.TextEditor.desktop"))
                QVERIFY2(line.startsWith("text/plain="), line.constData());
        }
        QVERIFY(!list.contains("org.example.Code.desktop"));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestHandBackOnDesktop)
#include "tst_handbackondesktop.moc"
