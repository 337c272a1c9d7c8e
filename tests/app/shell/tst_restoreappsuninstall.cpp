#include "AppDelegate.h"
#include "AppModelProbe.h"
#include "AppModelShellAdapter.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "LiveModel.h"
#include "LoginItem.h"
#include "ModelDoubles.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "ShellDoubles.h"
#include "ShellWindow.h"
#include "TestHome.h"
#include "UninstallSheet.h"
#include "WidgetTestMain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>

// "Restore Original Apps and Uninstall", chosen in the settings window as the shell builds it, over the live
// desktop of a GNOME session in the test home. Before Quorvalen, GNOME's own list named the app of plain
// text, and the system's list that of Markdown; the user's own list named neither. Quorvalen gives both to
// another app, and the uninstall hands them back: GNOME's line comes back where it stood, and nothing is
// pinned in the list every session of the user shares, so this session and one of a bare window manager open
// both types as they did before Quorvalen, and both lists read as they did, byte for byte.
class TestRestoreAppsUninstall : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString plainText = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");
    const QString otherSession = QStringLiteral("openbox");

    ProxyApp m_proxy;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }
    static QString gnomeList() { return GioHandlerDatabase::desktopSpecificLists().first(); }

    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    static QString xdgMimeDefault(const QString& type, const QString& desktop)
    {
        QProcess xdg;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        xdg.setProcessEnvironment(environment);
        xdg.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
        if (!xdg.waitForFinished(30000))
            qFatal("xdg-mime did not answer");
        return QString::fromUtf8(xdg.readAllStandardOutput()).trimmed();
    }

    // What the desktop's own tools say opens each type in both sessions, and the bytes of both lists.
    QStringList seen() const
    {
        QStringList lines;
        for (const QString& type : {plainText, markdown})
            for (const QString& desktop : {QStringLiteral("GNOME"), otherSession})
                lines.append(QStringLiteral("%1 in %2: gio %3, xdg-mime %4")
                                 .arg(type, desktop, GioMime::query(type, desktop).defaultDesktopFile,
                                      xdgMimeDefault(type, desktop)));
        for (const QString& list : {GioHandlerDatabase::userList(), gnomeList()})
            lines.append(QFileInfo(list).fileName() + QStringLiteral(": ") +
                         QString::fromUtf8(bytesOf(list)));
        return lines;
    }

    // A change made in the window, once it has run and told nothing.
    static void changed(const AppModel& model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!model.isApplying(), 10000);
        QCOMPARE(model.message(), std::optional<QString>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QFileInfo(gnomeList()).fileName(), QStringLiteral("gnome-mimeapps.list"));
        OwnBundle::install(PlistReader());
        FixtureApps::install({writerID, QStringLiteral("Writer"), {plainText, markdown}});
        FixtureApps::install({notesID, QStringLiteral("Notes"), {plainText, markdown}});
        FixtureApps::refreshDatabase();
        TestHome::writeFile(
            QDir(TestHome::fixtureData()).filePath(QStringLiteral("applications/mimeapps.list")),
            "[Default Applications]\ntext/markdown=org.example.Notes.desktop;\n");
        TestHome::writeFile(gnomeList(),
                            "# GNOME's own\n[Default Applications]\nimage/png=org.example.Notes.desktop;\n"
                            "text/plain=org.example.Notes.desktop;\n");
        TestHome::writeFile(GioHandlerDatabase::userList(),
                            "# mine\n[Default Applications]\nimage/png=org.example.Writer.desktop;\n");
        QDeadlineTimer deadline(10000);
        while (GioMime::query(plainText).defaultDesktopFile != desktopFile(notesID) ||
               GioMime::query(markdown).defaultDesktopFile != desktopFile(notesID)) {
            if (deadline.hasExpired())
                qFatal("GIO did not follow the starting lists");
            QThread::msleep(20);
        }
        m_proxy = OwnEntryFixture::install();
    }

    void restore_putsEveryListBackAsItWasBeforeQuorvalen()
    {
        const QStringList before = seen();
        const PlatformPorts ports = LinuxPlatform::ports();
        const auto defaults =
            std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(m_proxy.bundleID));
        const auto alerts = std::make_shared<ScriptedAlerts>();
        const auto desktop = std::make_shared<RecordingDesktopActions>();
        AppModel* model = nullptr;
        AppDelegate::Services services;
        services.makeModel = [&] {
            auto adapter = std::make_unique<AppModelShellAdapter>(
                startLiveModel(m_proxy, ports, defaults,
                               AppModelServices{defaults, alerts, std::make_shared<ScriptedPanels>(),
                                                std::make_shared<LoginItem>(), desktop}));
            model = &adapter->model();
            return adapter;
        };
        services.forwarder = std::make_shared<ManualForwarder>();
        services.scheduler = std::make_shared<ManualScheduler>();
        services.app = std::make_shared<RecordingAppActions>();
        services.defaults = defaults;
        services.bundle = BundleInfo{m_proxy.bundleID, {}, {}};
        AppDelegate delegate(std::move(services));
        delegate.showWindow();
        QVERIFY(model);
        const AppRef writer = *AppModelProbe::env(*model).registry()->application(writerID);

        model->setHandler(writer, Target::ext(QStringLiteral("txt")));
        changed(*model);
        model->setHandler(writer, Target::ext(QStringLiteral("md")));
        changed(*model);
        for (const QString& type : {plainText, markdown})
            QCOMPARE(GioMime::query(type).defaultDesktopFile, desktopFile(writerID));

        delegate.showPreferences(ShellModel::SettingsTab::general);
        ShellWindow* settings = delegate.preferencesWindow();
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        auto* uninstall = settings->findChild<QPushButton*>(QStringLiteral("uninstall"));
        QVERIFY(uninstall);
        QTest::mouseClick(uninstall, Qt::LeftButton);
        auto* sheet = settings->findChild<UninstallSheet*>();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        auto* restore = sheet->findChild<QPushButton*>(QStringLiteral("resetButton"));
        QVERIFY(restore);
        QTRY_VERIFY_WITH_TIMEOUT(restore->isEnabled(), 10000);
        QTest::mouseClick(restore, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desktop->terminations, 1, 30000);

        QVERIFY(!QFileInfo::exists(m_proxy.url.toLocalFile()));
        QCOMPARE(seen(), before);
    }
};

QUORVALEN_WIDGET_TEST_MAIN_ON_DESKTOP(TestRestoreAppsUninstall, QStringLiteral("GNOME"))
#include "tst_restoreappsuninstall.moc"
