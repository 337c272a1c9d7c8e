// The processor time of a window start, from exec until the first read of every type's handlers is done (the
// program then sits idle), in a home whose MIME database holds a user's chain of 4,000 types, each the parent
// of the one before, against a start in a home without it, in the same run. The two are started alternately,
// ten times each (after one start of each that registers Quorvalen's entry); minimum and median count.
#include "UserMimeTypes.h"
#include "XvfbSession.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <algorithm>

#include <unistd.h>

namespace {

constexpr int runs = 10;
constexpr int chainLength = 4000;

// The processor time the process has used so far, user and system, in milliseconds; negative once it is gone.
double processorMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th of them.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct Start
{
    double processorMs = -1;
    double windowMs = -1;
};

// Starts the program with `dataHome` as its data folder; returns once its window is up and it has used no
// processor time for a second.
Start measure(const QString& dataHome)
{
    XvfbSession& session = XvfbSession::shared();
    QProcessEnvironment changes;
    changes.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    QElapsedTimer clock;
    clock.start();
    auto program = session.start(QStringLiteral(QUORVALEN_BINARY), {}, changes);
    Start start;
    if (!program->waitForStarted(10000) ||
        !session.findWindow(QStringLiteral("^Quorvalen$"), std::chrono::seconds(120)))
        return start;
    start.windowMs = double(clock.nsecsElapsed()) / 1e6;
    const qint64 pid = program->processId();
    double last = processorMs(pid);
    for (QDeadlineTimer deadline(std::chrono::seconds(180)); !deadline.hasExpired();) {
        QThread::msleep(1000);
        const double now = processorMs(pid);
        if (now < 0)
            break;
        if (now - last < 5) {
            start.processorMs = now;
            break;
        }
        last = now;
    }
    program->terminate();
    if (!program->waitForFinished(10000))
        program->kill();
    return start;
}

} // namespace

class BenchTypeChain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowStart_withALongChainOfParents()
    {
        const QString plain = TestHome::dataHome();
        const QString chain = TestHome::makeFolder(QStringLiteral("chain-data"));
        UserMimeTypes::installChain(chainLength, chain);
        measure(plain);
        measure(chain);
        QList<double> floor;
        QList<double> chained;
        for (int run = 0; run < runs; ++run) {
            floor << measure(plain).processorMs;
            chained << measure(chain).processorMs;
        }
        QVERIFY(std::ranges::all_of(floor, [](double ms) { return ms >= 0; }));
        QVERIFY(std::ranges::all_of(chained, [](double ms) { return ms >= 0; }));
        std::ranges::sort(floor);
        std::ranges::sort(chained);
        qInfo("processor time of a window start, minimum of %d: %.0f ms with a chain of %d parents, %.0f ms "
              "without (ratio %.2f); medians %.0f ms and %.0f ms (ratio %.2f)",
              runs, chained.first(), chainLength, floor.first(), chained.first() / floor.first(),
              chained[runs / 2], floor[runs / 2], chained[runs / 2] / floor[runs / 2]);
    }
};

QUORVALEN_DISPLAY_TEST_MAIN(BenchTypeChain)
#include "bench_typechain.moc"
