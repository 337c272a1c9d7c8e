#include "AssocEnvironment.h"
#include "BenchStarts.h"
#include "DesktopWorkspace.h"
#include "FixtureApps.h"
#include "LinuxPlatform.h"
#include "ModelDoubles.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "ProxyDispatcher.h"
#include "TestHome.h"
#include "XvfbSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <chrono>

// One routed file from the moment a process is started to open it, in the same temporary home and the same
// run, on a real display (Xvfb with openbox), measured two ways: exec to exit (the whole process) and exec to
// the app's exec (the app's program writes the moment it started into a stamp file). The file's type is
// Quorvalen's, with a route to the app, as router mode leaves it. The starts measured: `quorvalen FILE` while
// none runs (a forward-only start), the same with a file whose type has no line of its own and follows the
// route of the type it inherits from (a log file after plain text), `quorvalen FILE` while an interactive
// Quorvalen runs (a hand-over start),
// each against `gio open` of a file of the same size whose type has the app as its default, taking turns
// with it, 20 rounds; the minimum and the median count, and each ratio is to the `gio open` of the same
// rounds. The first kind is measured a second time as the first start in a home, which registers
// Quorvalen's desktop entry. Then the app's program started directly and Quorvalen's dispatcher in this
// process, for scale, and where a forward-only start's time goes, from a fresh process making the program's
// calls in its order.
namespace {

constexpr int runs = 20;
// The routed type, which Quorvalen holds, and the type `gio open` opens in the app itself.
const QString type = QStringLiteral("application/pdf");
const QString directType = QStringLiteral("text/csv");
// The routed type a log file, which has no line of its own, follows.
const QString parentType = QStringLiteral("text/plain");

using BenchStarts::median;
using BenchStarts::minimum;
using BenchStarts::ms;
using BenchStarts::nowNs;
using BenchStarts::spawnAndWait;
using BenchStarts::Spawned;
using BenchStarts::stampedAt;

// Each start's spans, in nanoseconds.
struct Figures
{
    QList<qint64> toExit;
    QList<qint64> toAppExec;
};

// Where a session bus would be: nothing listens, so no keyring is reached and the integrity key lives in the
// local data folder, for this process and the programs it starts alike.
QString noBusAddress()
{
    return QStringLiteral("unix:path=") + QDir(TestHome::root()).filePath(QStringLiteral("no-session-bus"));
}

} // namespace

class BenchForward : public QObject
{
    Q_OBJECT

    // One start of `program`: exec to exit and exec to the app's exec, added to `figures`.
    void measureStart(Figures& figures, const QString& program, const QStringList& arguments)
    {
        QFile::remove(m_stamp);
        const Spawned spawned = spawnAndWait(program, arguments, environment());
        const auto stamped = stampedAt(m_stamp);
        if (!stamped)
            qFatal("The app never ran");
        figures.toExit.append(spawned.ended - spawned.started);
        figures.toAppExec.append(*stamped - spawned.started);
        // Let the launched program end before the next run.
        QThread::msleep(20);
    }

    static void report(const char* what, const Figures& quorvalen, const Figures& gio, double goal)
    {
        qInfo("%s, minimum (median) of %d: exec to exit %.2f ms (%.2f), gio open %.2f ms (%.2f); exec to the "
              "app's exec %.2f ms (%.2f), gio open %.2f ms (%.2f)",
              what, runs, ms(minimum(quorvalen.toExit)), ms(median(quorvalen.toExit)),
              ms(minimum(gio.toExit)), ms(median(gio.toExit)), ms(minimum(quorvalen.toAppExec)),
              ms(median(quorvalen.toAppExec)), ms(minimum(gio.toAppExec)), ms(median(gio.toAppExec)));
        const auto ratio = [](const QList<qint64>& ours, const QList<qint64>& floor, auto statistic) {
            return double(statistic(ours)) / double(statistic(floor));
        };
        qInfo("%s / gio open: exec to exit %.2f (median %.2f), exec to the app's exec %.2f (median %.2f); "
              "goal <= %.1f",
              what, ratio(quorvalen.toExit, gio.toExit, minimum<qint64>),
              ratio(quorvalen.toExit, gio.toExit, median<qint64>),
              ratio(quorvalen.toAppExec, gio.toAppExec, minimum<qint64>),
              ratio(quorvalen.toAppExec, gio.toAppExec, median<qint64>), goal);
    }

    QString m_stamp;
    QString m_file;
    QString m_directFile;
    QString m_followingFile;
    QString m_entry;
    ProxyApp m_proxy;
    std::optional<AssocEnvironment> m_env;
    PlatformPorts m_ports;
    std::shared_ptr<Workspace> m_workspace;

    static QProcessEnvironment busChanges()
    {
        QProcessEnvironment changes;
        changes.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBusAddress());
        return changes;
    }

    static QProcessEnvironment environment()
    {
        QProcessEnvironment environment = XvfbSession::shared().environment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBusAddress());
        return environment;
    }

    // Runs the program to its end with the bench's environment; its standard output.
    static QByteArray run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        if (!process.waitForFinished(60000))
            qFatal("%s did not end", qPrintable(program));
        return process.readAllStandardOutput();
    }

    // From `start` to the app's program running; `start` may wait for what it started to end.
    template<class Start>
    qint64 measure(Start start)
    {
        QFile::remove(m_stamp);
        const qint64 begun = nowNs();
        start();
        const auto stamped = stampedAt(m_stamp);
        if (!stamped)
            qFatal("The app never ran");
        // Let the launched program end before the next run.
        QThread::msleep(20);
        return *stamped - begun;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        OwnBundle::install(PlistReader());
        m_stamp = QDir(TestHome::root()).filePath(QStringLiteral("stamp"));
        const QDir files(TestHome::makeFolder(QStringLiteral("files")));
        m_file = files.filePath(QStringLiteral("report 1.pdf"));
        TestHome::writeFile(m_file, "%PDF-1.4\n");
        m_directFile = files.filePath(QStringLiteral("report 1.csv"));
        TestHome::writeFile(m_directFile, "ab,cd,ef\n");
        m_followingFile = files.filePath(QStringLiteral("report 1.log"));
        TestHome::writeFile(m_followingFile, "ab cd ef\n");
        const QString applications = FixtureApps::applicationsFolder();
        QDir().mkpath(applications);
        m_entry = QDir(applications).filePath(QStringLiteral("org.example.Stamp.desktop"));
        TestHome::writeFile(m_entry, QStringLiteral("[Desktop Entry]\nType=Application\nName=Stamp\n"
                                                    "Exec=%1 %2 %f\nMimeType=%3;%4;\n")
                                         .arg(QStringLiteral(FORWARD_STAMP), m_stamp, type, directType)
                                         .toUtf8());
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
        m_ports = LinuxPlatform::ports();
        m_env = AssocEnvironment::live(m_proxy, std::nullopt, LinuxPlatform::standardDefaults(), m_ports);
        QVERIFY2(!m_env->integrityKeyIsTemporary(), "the key is kept where the program finds it");
        m_workspace = std::make_shared<DesktopWorkspace>(m_ports.handlers, m_ports.bundles);
        const auto stamp = m_env->registry()->applicationAt(QUrl::fromLocalFile(m_entry));
        QVERIFY(stamp);
        // The route Quorvalen follows for the type it holds, and the default `gio open` follows.
        for (const QString& routed : {type, parentType}) {
            m_env->routes()->set(*stamp, routed);
            auto holding = m_env->writer()->setDefaultApplicationForType(m_proxy.ref(), routed);
            QVERIFY(QCoro::waitFor(std::move(holding)));
        }
        auto writing = m_env->writer()->setDefaultApplicationForType(*stamp, directType);
        QVERIFY(QCoro::waitFor(std::move(writing)));
        // The program's first start registers its own entry; not counted.
        run(QStringLiteral(QUORVALEN_BINARY), {m_file});
        QVERIFY(stampedAt(m_stamp));
    }

    // `quorvalen FILE` while no Quorvalen runs: it forwards the file itself and ends.
    void forwardOnlyStart()
    {
        Figures quorvalen, gio;
        for (int i = 0; i < runs; ++i) {
            measureStart(gio, QStringLiteral("/usr/bin/gio"), {QStringLiteral("open"), m_directFile});
            measureStart(quorvalen, QStringLiteral(QUORVALEN_BINARY), {m_file});
        }
        report("forward-only start", quorvalen, gio, 1.5);
    }

    // `quorvalen FILE` in a home where Quorvalen never ran: the start registers Quorvalen's desktop entry
    // first (it is removed before each round), then forwards the file and ends.
    void firstForwardOnlyStart()
    {
        const QString entry = m_proxy.url.toLocalFile();
        Figures quorvalen, gio;
        for (int i = 0; i < runs; ++i) {
            if (!QFile::remove(entry))
                qFatal("Quorvalen's entry was not registered");
            measureStart(gio, QStringLiteral("/usr/bin/gio"), {QStringLiteral("open"), m_directFile});
            measureStart(quorvalen, QStringLiteral(QUORVALEN_BINARY), {m_file});
        }
        report("first forward-only start", quorvalen, gio, 1.5);
    }

    // The same with a file whose type follows the routed type it inherits from: the user's own lines are read
    // to tell that it has none of its own.
    void forwardOnlyStartOfATypeThatFollowsItsParent()
    {
        Figures quorvalen, gio;
        for (int i = 0; i < runs; ++i) {
            measureStart(gio, QStringLiteral("/usr/bin/gio"), {QStringLiteral("open"), m_directFile});
            measureStart(quorvalen, QStringLiteral(QUORVALEN_BINARY), {m_followingFile});
        }
        report("forward-only start, a type that follows its parent", quorvalen, gio, 1.5);
    }

    // `quorvalen FILE` while an interactive Quorvalen runs: it hands the file over and ends; the running one
    // starts the app.
    void handOverStart()
    {
        auto running = XvfbSession::shared().start(QStringLiteral(QUORVALEN_BINARY), {}, busChanges());
        QVERIFY(XvfbSession::shared().findWindow(QStringLiteral("^Quorvalen"), std::chrono::seconds(60)));
        Figures quorvalen, gio;
        for (int i = 0; i < runs; ++i) {
            measureStart(gio, QStringLiteral("/usr/bin/gio"), {QStringLiteral("open"), m_directFile});
            measureStart(quorvalen, QStringLiteral(QUORVALEN_BINARY), {m_file});
        }
        report("hand-over start", quorvalen, gio, 1.2);
        running->terminate();
        QVERIFY(running->waitForFinished(30000));
    }

    // For scale: the app's program started directly, and the dispatcher in this (warm) process.
    void directExecAndDispatcherInAProcess()
    {
        const ProxyDispatcher dispatcher(
            *m_env, {m_workspace, std::make_shared<ScriptedAlerts>(), std::make_shared<ScriptedPanels>()});
        QList<qint64> direct, inProcess;
        for (int i = 0; i < runs; ++i) {
            direct.append(measure([&] {
                QProcess process;
                process.setProcessEnvironment(environment());
                process.setProgram(QStringLiteral(FORWARD_STAMP));
                process.setArguments({m_stamp, m_file});
                process.startDetached();
            }));
            inProcess.append(measure([&] {
                bool done = false;
                dispatcher.dispatch({QUrl::fromLocalFile(m_file)}, [&done](bool) { done = true; });
                QTRY_VERIFY(done);
            }));
        }
        qInfo("exec to the app's exec, minimum (median) of %d: direct exec %.2f ms (%.2f); dispatcher in a "
              "running "
              "process %.2f ms (%.2f)",
              runs, ms(minimum(direct)), ms(median(direct)), ms(minimum(inProcess)), ms(median(inProcess)));
    }

    // A fresh process making a forward-only start's calls in order; each step's minimum.
    void whereAForwardOnlyStartsTimeGoes()
    {
        const QStringList steps{QStringLiteral("main"),        QStringLiteral("command line"),
                                QStringLiteral("election"),    QStringLiteral("reads"),
                                QStringLiteral("environment"), QStringLiteral("plan"),
                                QStringLiteral("launch")};
        QMap<QString, QList<qint64>> spans;
        QList<qint64> appRuns;
        for (int i = 0; i < runs; ++i) {
            QFile::remove(m_stamp);
            const qint64 begun = nowNs();
            const QByteArray output = run(QStringLiteral(FORWARD_STEPS), {m_file});
            const auto stamped = stampedAt(m_stamp);
            QVERIFY(stamped);
            QMap<QString, qint64> at;
            for (const QByteArray& line : output.split('\n')) {
                const qsizetype space = line.lastIndexOf(' ');
                if (space > 0)
                    at.insert(QString::fromLatin1(line.left(space)), line.mid(space + 1).toLongLong());
            }
            QCOMPARE(at.keys().size(), steps.size());
            qint64 previous = begun;
            for (const QString& step : steps) {
                spans[step].append(at.value(step) - previous);
                previous = at.value(step);
            }
            appRuns.append(*stamped - at.value(QStringLiteral("plan")));
            QThread::msleep(20);
        }
        qInfo("a forward-only start's calls in a fresh process, minimum of %d: exec to main %.2f ms, crash "
              "client and command line %.2f ms, election %.2f ms, cold reads started (the index, the bundle "
              "and key, GIO's folders and the files' types, each on its thread) %.2f ms, own entry, settings "
              "and environment %.2f ms, plan %.3f ms, launch call %.2f ms; plan to the app's exec %.2f ms",
              runs, ms(minimum(spans[steps[0]])), ms(minimum(spans[steps[1]])), ms(minimum(spans[steps[2]])),
              ms(minimum(spans[steps[3]])), ms(minimum(spans[steps[4]])), ms(minimum(spans[steps[5]])),
              ms(minimum(spans[steps[6]])), ms(minimum(appRuns)));
    }

    // The dispatcher's parts in this process, each alone: warm, as in a running Quorvalen.
    void dispatcherPartsInARunningProcess()
    {
        QList<qint64> environment, plan, followingPlan, launch;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const AssocEnvironment env =
                AssocEnvironment::live(m_proxy, std::nullopt, LinuxPlatform::standardDefaults(), m_ports);
            environment.append(timer.nsecsElapsed());
            timer.restart();
            const auto planned =
                env.router().plan({QUrl::fromLocalFile(m_file)}, env.webRoutingStore().load());
            plan.append(timer.nsecsElapsed());
            QCOMPARE(planned.grouped.size(), 1);
            timer.restart();
            const auto following =
                env.router().plan({QUrl::fromLocalFile(m_followingFile)}, env.webRoutingStore().load());
            followingPlan.append(timer.nsecsElapsed());
            QCOMPARE(following.grouped.size(), 1);
            launch.append(measure([&] {
                QVERIFY(m_workspace->open({QUrl::fromLocalFile(m_file)}, planned.grouped.first().app.url));
            }));
        }
        qInfo(
            "in a running process, minimum (median) of %d: environment and key %.2f ms (%.2f), plan %.3f ms "
            "(%.3f), plan of a type that follows its parent %.3f ms (%.3f), launch to the app's exec %.2f ms "
            "(%.2f)",
            runs, ms(minimum(environment)), ms(median(environment)), ms(minimum(plan)), ms(median(plan)),
            ms(minimum(followingPlan)), ms(median(followingPlan)), ms(minimum(launch)), ms(median(launch)));
    }
};

int main(int argc, char** argv)
{
    TestHome::setUpProcess();
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(noBusAddress()));
    XvfbSession::startShared();
    if (!XvfbSession::shared().isReady())
        qFatal("No display for the benchmark: %s", qPrintable(XvfbSession::shared().error()));
    QApplication app(argc, argv);
    BenchForward bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_forward.moc"
