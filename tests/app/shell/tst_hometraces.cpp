#include "DisplayTestMain.h"
#include "FixtureApps.h"
#include "LiveModel.h"
#include "ModelDoubles.h"
#include "TestHome.h"
#include "XvfbSession.h"

#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

// What the real program writes into a home where Quorvalen never ran, against README's "What a first start
// writes": asked for its version or its help, nothing at all; started, exactly these, and nothing else:
//
//   ~/.local/share/applications/org.quorvalen.Quorvalen.desktop   the entry it registers for itself
//   ~/.local/share/Quorvalen/…                                     its data folder
//   ~/.config/org.quorvalen.Quorvalen.json                         its settings
//   $XDG_RUNTIME_DIR/org.quorvalen.Quorvalen.lock                  the lock (its socket goes when it ends)
//
// Then uninstalling (keeping the handlers) takes every one of them from the home again.
class TestHomeTraces : public QObject
{
    Q_OBJECT

    const QStringList written = {
        QStringLiteral("home/.local/share/applications/org.quorvalen.Quorvalen.desktop"),
        QStringLiteral("home/.local/share/Quorvalen"),
        QStringLiteral("home/.config/org.quorvalen.Quorvalen.json"),
        QStringLiteral("runtime/org.quorvalen.Quorvalen.lock")};

    QStringList m_before;

    // Every file, folder and link under the temporary root (the home and the runtime folder), relative to it,
    // with a file's size.
    static QStringList everything()
    {
        QStringList listed;
        const QDir root(TestHome::root());
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = root.relativeFilePath(it.next());
            listed.append(it.fileInfo().isFile() ? path + u' ' + QString::number(it.fileInfo().size())
                                                 : path);
        }
        listed.sort();
        return listed;
    }

    static QStringList added(const QStringList& now, const QStringList& before)
    {
        QStringList result;
        for (const QString& path : now) {
            if (!before.contains(path))
                result.append(path.section(u' ', 0, 0));
        }
        return result;
    }

    // What is left of `paths` once each named item, what is in a named folder, and the folders that lead to
    // them are taken out.
    QStringList unnamed(const QStringList& paths) const
    {
        QStringList left;
        for (const QString& path : paths) {
            const bool named = std::ranges::any_of(written, [&](const QString& item) {
                return path == item || path.startsWith(item + u'/') || item.startsWith(path + u'/');
            });
            if (!named)
                left.append(path);
        }
        return left;
    }

    static std::unique_ptr<QProcess> run(const QStringList& arguments)
    {
        QProcessEnvironment noBus;
        noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        return XvfbSession::shared().start(QStringLiteral(QUORVALEN_BINARY), arguments, noBus);
    }

private Q_SLOTS:
    // The home as a person's: the data folders where Quorvalen puts them by itself, and not made yet.
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        qunsetenv("ASSOC_LOCAL_DIR");
        qunsetenv("ASSOC_PORTABLE_DIR");
        QVERIFY(QDir(TestHome::localDataDir()).removeRecursively());
        // An application of the system's, whose handling of plain text Quorvalen records.
        FixtureApps::install(
            {QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {QStringLiteral("text/plain")}});
        FixtureApps::refreshDatabase();
        m_before = everything();
    }

    void answers_writeNothing_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("version") << QStringLiteral("--version");
        QTest::newRow("help") << QStringLiteral("--help");
        QTest::newRow("unknown option") << QStringLiteral("--frobnicate");
    }
    void answers_writeNothing()
    {
        QFETCH(QString, argument);
        const auto program = run({argument});
        QVERIFY(program->waitForFinished(30000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(added(everything(), m_before), QStringList());
    }

    void firstStart_writesWhatTheReadmeNames()
    {
        const auto program = run({});
        QVERIFY(XvfbSession::shared().findWindow(QStringLiteral("^Quorvalen$")));
        // The first read of the handlers records them.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(TestHome::localDataDir() + QStringLiteral("/baselines.json")), 30000);
        QVERIFY(XvfbSession::shared().sendKeys(QStringLiteral("ctrl+q")));
        QVERIFY(program->waitForFinished(30000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);

        const QStringList added = TestHomeTraces::added(everything(), m_before);
        QCOMPARE(unnamed(added), QStringList());
        for (const QString& item : written)
            QVERIFY2(added.contains(item), qPrintable(item));
    }

    // The uninstall of the program as it runs, over the live desktop of this home; the handlers stay.
    void uninstall_leavesNothingOfQuorvalensInTheHome()
    {
        OwnBundle::install(PlistReader());
        const auto proxy = OwnDesktopEntry::proxyApp();
        QVERIFY(proxy);
        const auto defaults =
            std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(proxy->bundleID));
        auto alerts = std::make_shared<ScriptedAlerts>();
        auto desktop = std::make_shared<RecordingDesktopActions>();
        const auto model =
            startLiveModel(*proxy, LinuxPlatform::ports(), defaults,
                           AppModelServices{defaults, alerts, std::make_shared<ScriptedPanels>(),
                                            std::make_shared<LoginItem>(), desktop});
        model->uninstall(false, false);
        QTRY_COMPARE_WITH_TIMEOUT(desktop->terminations, 1, 30000);

        // The home holds what it held before Quorvalen first started. The user's applications folder, which
        // every application shares, stays.
        QStringList left = added(everything(), m_before);
        left.removeAll(QStringLiteral("home/.local/share/applications"));
        left.removeIf([](const QString& path) { return path.startsWith(u"runtime/"); });
        QCOMPARE(left.join(u' '), QString());
    }
};

QUORVALEN_DISPLAY_TEST_MAIN_WITHOUT_BUS(TestHomeTraces)
#include "tst_hometraces.moc"
