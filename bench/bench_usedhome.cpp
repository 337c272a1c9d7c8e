// Starts in a used home against a new one, in the same run, on a real display (Xvfb with openbox). Both homes
// hold the same desktop, the same routes (as router mode leaves them) and Quorvalen's own entry; in the used
// one Quorvalen's window has also run once, as a person's has after the first day: it recorded the
// first-seen app of every type, its settings and what goes with them. Measured: `quorvalen FILE` of a routed
// type and of a type that follows its routed parent (forward-only starts, exec to exit), and the main
// window's first paint (exec to its "painted" line), each start in a fresh copy of its home; the homes take
// turns, round by round, with `gio open` of a file the app opens itself and a bare Qt window for scale.
// Minimum and median count, and each used home's figure is over the new one's (goal: at most 1.05). Two
// desktops: about twenty apps, then the same with 4,000 user types and as many desktop entries, each opening
// one of them. When QUORVALEN_BENCH_COMPARE names another build's quorvalen (the current main's, say), it
// is measured too, in the same homes and rounds, in turns with this build's.
#include "AssocEnvironment.h"
#include "BenchApps.h"
#include "BenchStarts.h"
#include "DisplayTestMain.h"
#include "FixtureApps.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "TestHome.h"
#include "UserMimeTypes.h"
#include "XvfbSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <chrono>

namespace {

using BenchStarts::median;
using BenchStarts::minimum;

constexpr int forwardRounds = 20;
constexpr int paintRounds = 10;
constexpr int userTypes = 4000;
// The routed type, which Quorvalen holds; the type `gio open` opens in the app itself; the routed type a log
// file, which has no line of its own, follows.
const QString routedType = QStringLiteral("application/pdf");
const QString directType = QStringLiteral("text/csv");
const QString parentType = QStringLiteral("text/plain");

// A home's own part: Quorvalen's local data folder (its records, key and ledger) and the configuration
// folder (the desktop's lists and Quorvalen's settings). Everything else is shared by both homes.
struct Home
{
    QString local;
    QString config;
};

// A program under test.
struct Build
{
    QString name;
    QString binary;
};

void copyFolder(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to) && !QDir(to).removeRecursively())
        qFatal("cannot clear %s", qPrintable(to));
    QDir().mkpath(to);
    // Times kept, so the copy reads as the original would.
    QProcess copy;
    copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), from + QStringLiteral("/."), to});
    if (!copy.waitForFinished(60000) || copy.exitStatus() != QProcess::NormalExit || copy.exitCode() != 0)
        qFatal("cannot copy %s to %s", qPrintable(from), qPrintable(to));
}

Home keep(const Home& home, const QString& name)
{
    const QDir states(TestHome::makeFolder(QStringLiteral("states/") + name));
    const Home kept{states.filePath(QStringLiteral("local")), states.filePath(QStringLiteral("config"))};
    copyFolder(home.local, kept.local);
    copyFolder(home.config, kept.config);
    return kept;
}

// The folders every start runs in, laid anew from a home before each start.
Home runningHome()
{
    const QDir running(QDir(TestHome::root()).filePath(QStringLiteral("running")));
    return {running.filePath(QStringLiteral("local")), running.filePath(QStringLiteral("config"))};
}

// Where a session bus would be: nothing listens, so no keyring is reached and the integrity key lives in the
// local data folder, for this process and the programs it starts alike.
QString noBusAddress()
{
    return QStringLiteral("unix:path=") + QDir(TestHome::root()).filePath(QStringLiteral("no-session-bus"));
}

// A fresh copy of the home, and the environment of a start in it.
QProcessEnvironment freshStartIn(const Home& home)
{
    const Home running = runningHome();
    copyFolder(home.local, running.local);
    copyFolder(home.config, running.config);
    QProcessEnvironment environment = XvfbSession::shared().environment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBusAddress());
    environment.insert(QStringLiteral("ASSOC_LOCAL_DIR"), running.local);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), running.config);
    return environment;
}

// One start: wall-clock and processor time, in milliseconds.
struct Sample
{
    double ms = 0;
    double processorMs = 0;
};

// The starts of one build in each home.
struct Turns
{
    QList<Sample> fresh;
    QList<Sample> used;
};

QList<double> pick(const QList<Sample>& samples, double Sample::*figure)
{
    QList<double> picked;
    for (const Sample& sample : samples)
        picked.append(sample.*figure);
    return picked;
}

// Minimum and median of a new home's and a used home's figures, and the ratios.
QString compared(const Turns& turns, double Sample::*figure)
{
    const QList<double> fresh = pick(turns.fresh, figure);
    const QList<double> used = pick(turns.used, figure);
    return QStringLiteral("new home %1 ms (median %2), used home %3 ms (%4): used / new %5 (median %6)")
        .arg(minimum(fresh), 0, 'f', 2)
        .arg(median(fresh), 0, 'f', 2)
        .arg(minimum(used), 0, 'f', 2)
        .arg(median(used), 0, 'f', 2)
        .arg(minimum(used) / minimum(fresh), 0, 'f', 3)
        .arg(median(used) / median(fresh), 0, 'f', 3);
}

} // namespace

class BenchUsedHome : public QObject
{
    Q_OBJECT

public:
    // A desktop's setup and rounds take longer than a test function may on a loaded machine.
    BenchUsedHome()
    {
        if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
            qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    }

private:
    QString m_stamp;
    QString m_routedFile;
    QString m_followingFile;
    QString m_directFile;
    QList<Build> m_builds;
    Home m_new;

    // A start of the program that opens a file in a fresh copy of the home, until it ends, once the app has
    // run.
    Sample open(const QString& program, const QStringList& arguments, const Home& home) const
    {
        const QProcessEnvironment environment = freshStartIn(home);
        QFile::remove(m_stamp);
        const BenchStarts::Spawned spawned = BenchStarts::spawnAndWait(program, arguments, environment);
        if (!BenchStarts::stampedAt(m_stamp))
            qFatal("The app never ran");
        // Let the launched program end before the next start.
        QThread::msleep(20);
        return {BenchStarts::ms(spawned.ended - spawned.started), BenchStarts::ms(spawned.processorNs)};
    }

    // A start in a fresh copy of the home until its first paint.
    static Sample firstPaint(const QString& program, const Home& home)
    {
        const BenchStarts::Painted painted = BenchStarts::firstPaint(program, freshStartIn(home));
        if (painted.ms < 0)
            qFatal("%s never painted", qPrintable(program));
        return {painted.ms, painted.processorMs};
    }

    // Quorvalen's window run once in a copy of the new home, until its first read of the handlers is
    // recorded; that home as the window left it.
    Home usedHome(const QString& name) const
    {
        const Home running = runningHome();
        XvfbSession& session = XvfbSession::shared();
        const QProcessEnvironment environment = freshStartIn(m_new);
        QProcessEnvironment changes;
        for (const QString& variable : {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                        QStringLiteral("ASSOC_LOCAL_DIR"), QStringLiteral("XDG_CONFIG_HOME")})
            changes.insert(variable, environment.value(variable));
        const auto program = session.start(m_builds.first().binary, {}, changes);
        const auto window = session.findWindow(QStringLiteral("^Quorvalen( —|$)"), std::chrono::seconds(120));
        if (!window)
            qFatal("No window of Quorvalen appeared");
        const QString baselines = QDir(running.local).filePath(QStringLiteral("baselines.json"));
        QDeadlineTimer deadline(std::chrono::seconds(300));
        while (!QFileInfo::exists(baselines) && !deadline.hasExpired())
            QTest::qWait(50);
        if (!session.activate(*window) || !session.sendKeys(QStringLiteral("ctrl+q")) ||
            !program->waitForFinished(60000))
            qFatal("Quorvalen's window did not end");
        QFile recorded(baselines);
        if (!recorded.open(QIODevice::ReadOnly))
            qFatal("The window recorded no first-seen apps");
        qInfo("%s: the window recorded the first-seen apps of %lld types", qPrintable(name),
              qint64(QJsonDocument::fromJson(recorded.readAll()).object().size()));
        return keep(running, name);
    }

    // Rounds of starts, the floor's first, then each build's in the new and the used home (each home going
    // first in every other round); what `start` gives for each.
    template<class Start>
    std::pair<QList<Sample>, QList<Turns>> inTurns(int rounds, Start start, const Home& used) const
    {
        QList<Sample> floor;
        QList<Turns> turns(m_builds.size());
        for (int round = 0; round < rounds; ++round) {
            floor.append(start(QString(), m_new));
            for (qsizetype build = 0; build < m_builds.size(); ++build) {
                const QString& binary = m_builds[build].binary;
                if (round % 2 == 1)
                    turns[build].used.append(start(binary, used));
                turns[build].fresh.append(start(binary, m_new));
                if (round % 2 == 0)
                    turns[build].used.append(start(binary, used));
            }
        }
        return {floor, turns};
    }

    void report(const char* desktop, const char* what, const char* floorName,
                const std::pair<QList<Sample>, QList<Turns>>& figures, int rounds) const
    {
        const QList<double> floor = pick(figures.first, &Sample::ms);
        qInfo("%s, %s, minimum of %d: %s %.2f ms (median %.2f)", desktop, what, rounds, floorName,
              minimum(floor), median(floor));
        for (qsizetype build = 0; build < m_builds.size(); ++build) {
            qInfo("%s, %s, %s: %s; goal <= 1.05", desktop, what, qPrintable(m_builds[build].name),
                  qPrintable(compared(figures.second[build], &Sample::ms)));
            qInfo("%s, %s, %s, processor time: %s", desktop, what, qPrintable(m_builds[build].name),
                  qPrintable(compared(figures.second[build], &Sample::processorMs)));
        }
    }

    // Every figure of one desktop, the homes and the builds taking turns.
    void measure(const char* desktop, const Home& used) const
    {
        for (const auto& [file, what] :
             {std::pair{m_routedFile, "forward-only start of a routed type, exec to exit"},
              std::pair{m_followingFile,
                        "forward-only start of a type that follows its routed parent, exec to exit"}}) {
            const auto forward = [&](const QString& binary, const Home& home) {
                if (binary.isEmpty())
                    return open(QStringLiteral("/usr/bin/gio"), {QStringLiteral("open"), m_directFile}, home);
                return open(binary, {file}, home);
            };
            report(desktop, what, "gio open", inTurns(forwardRounds, forward, used), forwardRounds);
        }
        const auto paint = [](const QString& binary, const Home& home) {
            return firstPaint(binary.isEmpty() ? QStringLiteral(QUORVALEN_BARE_WINDOW) : binary, home);
        };
        report(desktop, "exec to the main window's first paint", "bare Qt Widgets window",
               inTurns(paintRounds, paint, used), paintRounds);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        m_builds = {{QStringLiteral("this build"), QStringLiteral(QUORVALEN_BINARY)}};
        if (const QString other = qEnvironmentVariable("QUORVALEN_BENCH_COMPARE"); !other.isEmpty())
            m_builds.append({QStringLiteral("compared build ") + other, other});

        m_stamp = QDir(TestHome::root()).filePath(QStringLiteral("stamp"));
        const QDir files(TestHome::makeFolder(QStringLiteral("files")));
        m_routedFile = files.filePath(QStringLiteral("report 1.pdf"));
        TestHome::writeFile(m_routedFile, "%PDF-1.4\n");
        m_directFile = files.filePath(QStringLiteral("report 1.csv"));
        TestHome::writeFile(m_directFile, "ab,cd,ef\n");
        m_followingFile = files.filePath(QStringLiteral("report 1.log"));
        TestHome::writeFile(m_followingFile, "ab cd ef\n");

        // About twenty ordinary apps, and the app the files go to.
        BenchApps::install(20);
        const QString stampEntry =
            QDir(FixtureApps::applicationsFolder()).filePath(QStringLiteral("org.example.Stamp.desktop"));
        TestHome::writeFile(stampEntry,
                            QStringLiteral("[Desktop Entry]\nType=Application\nName=Stamp\n"
                                           "Exec=%1 %2 %f\nMimeType=%3;%4;\n")
                                .arg(QStringLiteral(FORWARD_STAMP), m_stamp, routedType, directType)
                                .toUtf8());
        FixtureApps::refreshDatabase();

        // The routes Quorvalen follows for the types it holds, and the default `gio open` follows.
        OwnBundle::install(PlistReader());
        const ProxyApp proxy = OwnEntryFixture::install();
        const AssocEnvironment env = AssocEnvironment::live(
            proxy, std::nullopt, LinuxPlatform::standardDefaults(), LinuxPlatform::ports());
        QVERIFY2(!env.integrityKeyIsTemporary(), "the key is kept where the program finds it");
        const auto stamp = env.registry()->applicationAt(QUrl::fromLocalFile(stampEntry));
        QVERIFY(stamp);
        for (const QString& routed : {routedType, parentType}) {
            env.routes()->set(*stamp, routed);
            auto holding = env.writer()->setDefaultApplicationForType(proxy.ref(), routed);
            QVERIFY(QCoro::waitFor(std::move(holding)));
        }
        auto writing = env.writer()->setDefaultApplicationForType(*stamp, directType);
        QVERIFY(QCoro::waitFor(std::move(writing)));
        QVERIFY(QCoro::waitFor(env.routes()->commit()));

        m_new = keep({TestHome::localDataDir(), TestHome::configHome()}, QStringLiteral("new"));
        // Every build forwards once in the home before it is timed.
        for (const Build& build : std::as_const(m_builds))
            open(build.binary, {m_routedFile}, m_new);
    }

    void twentyApps() { measure("20 apps", usedHome(QStringLiteral("used, 20 apps"))); }

    void fourThousandUserTypesAndEntries()
    {
        QByteArray types;
        const QString applications = QDir(TestHome::dataHome()).filePath(QStringLiteral("applications"));
        for (int i = 0; i < userTypes; ++i) {
            const QString type = QStringLiteral("application/x-qv-used-%1").arg(i);
            types += QStringLiteral("<mime-type type=\"%1\"><comment>Used %2</comment>"
                                    "<glob pattern=\"*.qvused%2\"/></mime-type>\n")
                         .arg(type)
                         .arg(i)
                         .toUtf8();
            FixtureApps::install(
                {QStringLiteral("org.example.Used%1").arg(i), QStringLiteral("Used %1").arg(i), {type}},
                applications);
        }
        UserMimeTypes::install(QStringLiteral("qv-used"), types);
        FixtureApps::refreshDatabase(applications);
        measure("4,000 user types and entries", usedHome(QStringLiteral("used, 4,000 user types")));
    }
};

QUORVALEN_DISPLAY_TEST_MAIN_WITHOUT_BUS(BenchUsedHome)
#include "bench_usedhome.moc"
