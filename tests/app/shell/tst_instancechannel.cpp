#include "HandOverFrame.h"
#include "InstanceChannel.h"
#include "InstanceElection.h"
#include "TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFuture>
#include <QTimer>

#include <QTest>
#include <QtConcurrent>
#include <QtEndian>
#include <cstring>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(InstanceChannel::Verdict)
Q_DECLARE_METATYPE(InstanceElection::Outcome)
Q_DECLARE_METATYPE(OpenBatch)

namespace {

// A runtime folder of its own per case, with a short path: socket paths are limited to 107 bytes.
QString folder()
{
    static int count = 0;
    const QString path = TestHome::root() + QStringLiteral("/r%1").arg(++count);
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Runs `work` on another thread while this one serves the channel, and hands back its result.
template<class Work>
auto whileServing(Work work)
{
    QFuture future = QtConcurrent::run(std::move(work));
    // The work's own waits end once this thread has served it, so it always finishes.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.result();
}

// Serves this thread's events for a while, as a running Quorvalen does.
void serve(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A peer of our own, on a plain socket: no Quorvalen code on this side.
class RawPeer
{
public:
    explicit RawPeer(const QString& socketPath)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, path.constData(),
                    std::min<std::size_t>(path.size(), sizeof(address.sun_path) - 1));
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        // Reads give up after a while instead of waiting for ever.
        timeval wait{1, 500000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    }
    ~RawPeer() { ::close(m_fd); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool isConnected() const { return m_connected; }
    int descriptor() const { return m_fd; }
    void send(const QByteArray& bytes)
    {
        (void)!::send(m_fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL);
    }
    void closeSending() { ::shutdown(m_fd, SHUT_WR); }
    // What the other side answers before it closes or goes quiet.
    QByteArray answer()
    {
        QByteArray received;
        char buffer[64];
        ssize_t count = 0;
        while ((count = ::read(m_fd, buffer, sizeof(buffer))) > 0)
            received.append(buffer, count);
        return received;
    }
    // The other side has closed the connection.
    bool isClosedByOtherSide() const
    {
        char byte = 0;
        return ::recv(m_fd, &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    int m_fd;
    bool m_connected = false;
};

// Sends raw bytes as a peer would and returns what came back.
QByteArray sendRaw(const QString& socketPath, const QByteArray& bytes, bool closeAfter)
{
    RawPeer peer(socketPath);
    if (!peer.isConnected())
        return "no connection";
    peer.send(bytes);
    if (closeAfter) {
        peer.closeSending();
        return {};
    }
    return peer.answer();
}

const OpenBatch batch{
    {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.pdf")), QUrl(QStringLiteral("https://example.org"))},
    QStringLiteral("launcher-token")};

// The running Quorvalen of a case: it won the election and serves its socket.
struct Running
{
    explicit Running(const QString& runtime, bool takes = true)
        : election(runtime, QStringLiteral("q"))
    {
        outcome = election.elect({});
        channel = std::make_unique<InstanceChannel>(election.takeListeningSocket(), election.ownSocketPath());
        channel->setReceiver([this, takes](const OpenBatch& handedOver,
                                           const InstanceChannel::Answer& answer) {
            received << handedOver;
            if (!takes)
                return answer(InstanceChannel::Verdict::declined);
            // As the shell does: once the apps are started, on a later turn.
            QTimer::singleShot(answerDelay, channel.get(), [answer, verdict = verdict] { answer(verdict); });
        });
    }

    InstanceElection election;
    InstanceElection::Outcome outcome;
    std::unique_ptr<InstanceChannel> channel;
    QList<OpenBatch> received;
    // What it finds in the batches it takes, and how long it takes to find it.
    InstanceChannel::Verdict verdict = InstanceChannel::Verdict::opensEverything;
    std::chrono::milliseconds answerDelay{0};
};

// The large batch of a start given 5,000 long names: far more than a socket's buffer holds.
OpenBatch largeBatch()
{
    OpenBatch large{{}, QStringLiteral("token")};
    for (int i = 0; i < 5000; ++i)
        large.urls.append(
            QUrl::fromLocalFile(QStringLiteral("/tmp/%1/%2.pdf").arg(QString(200, u'x')).arg(i)));
    return large;
}

InstanceElection::Outcome laterStart(const QString& runtime, const OpenBatch& handed,
                                     std::chrono::milliseconds patience = InstanceElection::defaultPatience)
{
    InstanceElection later(runtime, QStringLiteral("q"));
    later.setPatience(patience);
    return later.elect(handed);
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

class TestInstanceChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handOver_andReopen()
    {
        const QString runtime = folder();
        Running first(runtime);
        QCOMPARE(first.outcome, InstanceElection::Outcome::listening);
        // Only the user may reach the socket.
        QCOMPARE(QFileInfo(first.election.socketPath()).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        QCOMPARE(whileServing([&] { return laterStart(runtime, batch); }),
                 InstanceElection::Outcome::handedOver);
        const auto reopened = whileServing([&] {
            InstanceElection later(runtime, QStringLiteral("q"));
            return later.handOver({});
        });
        QCOMPARE(reopened, InstanceElection::HandOver::acknowledged);
        QCOMPARE(first.received, (QList<OpenBatch>{batch, OpenBatch()}));
    }

    // The running Quorvalen's verdict on a batch reaches the start that handed it over, which ends by it.
    void verdict_reachesTheLaterStart_data()
    {
        QTest::addColumn<InstanceChannel::Verdict>("verdict");
        QTest::addColumn<int>("delay");
        QTest::addColumn<InstanceElection::Outcome>("outcome");
        QTest::newRow("everything has somewhere to go")
            << InstanceChannel::Verdict::opensEverything << 0 << InstanceElection::Outcome::handedOver;
        QTest::newRow("something cannot be opened") << InstanceChannel::Verdict::cannotOpenSome << 0
                                                    << InstanceElection::Outcome::handedOverNotAllOpened;
        // Starting the apps takes a while; the start waits for the verdict they give.
        QTest::newRow("an app cannot be started, told after a while")
            << InstanceChannel::Verdict::cannotOpenSome << 1000
            << InstanceElection::Outcome::handedOverNotAllOpened;
    }
    void verdict_reachesTheLaterStart()
    {
        QFETCH(InstanceChannel::Verdict, verdict);
        QFETCH(int, delay);
        QFETCH(InstanceElection::Outcome, outcome);
        const QString runtime = folder();
        Running first(runtime);
        first.verdict = verdict;
        first.answerDelay = std::chrono::milliseconds(delay);
        QCOMPARE(whileServing([&] { return laterStart(runtime, batch); }), outcome);
        QCOMPARE(first.received, QList<OpenBatch>{batch});
    }

    // A running Quorvalen of an earlier version acknowledges a batch and closes, with no verdict: the start
    // takes it as handed over, at once.
    void earlierRunningVersion_withoutVerdict_isHandedOver()
    {
        const QString runtime = folder();
        InstanceElection running(runtime, QStringLiteral("q"));
        QCOMPARE(running.elect({}), InstanceElection::Outcome::listening);
        const int listening = running.takeListeningSocket();
        ::fcntl(listening, F_SETFL, ::fcntl(listening, F_GETFL) & ~O_NONBLOCK);
        QFuture<OpenBatch> served = QtConcurrent::run([listening] {
            const int peer = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            HandOverFrame::BatchReader reader;
            char buffer[4096];
            ssize_t count = 0;
            while (reader.status() == HandOverFrame::BatchReader::Status::incomplete &&
                   (count = ::read(peer, buffer, sizeof(buffer))) > 0)
                reader.add(QByteArrayView(buffer, count));
            (void)!::write(peer, &HandOverFrame::takenAtOnce, 1);
            ::close(peer);
            return reader.batch();
        });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(laterStart(runtime, batch), InstanceElection::Outcome::handedOver);
        QVERIFY(timer.elapsed() < InstanceElection::verdictWait.count());
        QCOMPARE(served.result(), batch);
        ::close(listening);
    }

    // A running Quorvalen that does not read for a while (busy, or stopped: the kernel takes the connection
    // all the same). Within the patience it gets the batch; past it, the later start gives up and keeps the
    // batch (a running one that does not answer), without waiting for it to read, and the batch it gave up on
    // is never opened by the running one once it reads again, just after that, or later. Each batch is opened
    // exactly once either way.
    void busyInstance_takesTheBatchOnlyWithinThePatience_data()
    {
        QTest::addColumn<OpenBatch>("handed");
        QTest::addColumn<int>("patience");
        QTest::addColumn<int>("busy");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("busy for a moment") << batch << 3000 << 300 << true;
        QTest::newRow("busy until the start gave up") << batch << 500 << -1 << false;
        QTest::newRow("busy until the start gave up, large batch") << largeBatch() << 500 << -1 << false;
        QTest::newRow("busy for long after") << batch << 300 << 2000 << false;
    }
    void busyInstance_takesTheBatchOnlyWithinThePatience()
    {
        QFETCH(OpenBatch, handed);
        QFETCH(int, patience);
        QFETCH(int, busy);
        QFETCH(bool, handedOver);
        const QString runtime = folder();
        Running first(runtime);
        QFuture later = QtConcurrent::run(
            [&] { return laterStart(runtime, handed, std::chrono::milliseconds(patience)); });
        // Serving nothing meanwhile; a start that waits for ever would keep this test here only so long.
        QDeadlineTimer notServing(busy >= 0 ? std::chrono::milliseconds(busy)
                                            : std::chrono::milliseconds(patience) + 5s);
        while (!notServing.hasExpired() && !(busy < 0 && later.isFinished()))
            QThread::msleep(10);
        if (!handedOver)
            QVERIFY2(later.isFinished(), "the later start still waits for a running one that does not read");
        QDeadlineTimer serving(10s);
        while (!later.isFinished() && !serving.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY2(later.isFinished(), "the later start did not end once the running one read");
        serve(300ms);
        if (handedOver) {
            QCOMPARE(later.result(), InstanceElection::Outcome::handedOver);
            QCOMPARE(first.received, QList<OpenBatch>{handed});
        } else {
            QCOMPARE(later.result(), InstanceElection::Outcome::unanswered);
            QVERIFY(first.received.isEmpty());
            QCOMPARE(first.channel->peerCount(), 0);
        }
        // The running one goes on taking batches.
        QCOMPARE(whileServing([&] { return laterStart(runtime, batch); }),
                 InstanceElection::Outcome::handedOver);
        QCOMPARE(first.received.last(), batch);
    }

    // A running Quorvalen that holds its socket and never reads (stopped for good): the start ends within the
    // patience, whatever the size of its batch.
    void instanceThatNeverReads_startEndsWithinThePatience_data()
    {
        QTest::addColumn<OpenBatch>("handed");
        QTest::newRow("one file") << batch;
        QTest::newRow("more than the socket holds") << largeBatch();
    }
    void instanceThatNeverReads_startEndsWithinThePatience()
    {
        QFETCH(OpenBatch, handed);
        const QString runtime = folder();
        InstanceElection running(runtime, QStringLiteral("q"));
        QCOMPARE(running.elect({}), InstanceElection::Outcome::listening);
        const int listening = running.takeListeningSocket();
        QElapsedTimer timer;
        timer.start();
        QFuture later = QtConcurrent::run([&] { return laterStart(runtime, handed, 300ms); });
        QDeadlineTimer deadline(5s);
        while (!later.isFinished() && !deadline.hasExpired())
            QThread::msleep(10);
        const bool ended = later.isFinished();
        // Closing the socket ends a start that would otherwise wait for ever.
        ::close(listening);
        QVERIFY2(ended, "the start still waits for a running one that never reads");
        QCOMPARE(later.result(), InstanceElection::Outcome::unanswered);
        QVERIFY2(timer.elapsed() < 300 + 2000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    }

    // The acknowledgement reached a start that closes without confirming it (it gave up as it arrived): the
    // batch is dropped. One that confirms after the running one gave up on it is told that it was declined.
    void unconfirmedBatch_isNeverOpened()
    {
        const QString runtime = folder();
        Running running(runtime);
        const QByteArray frames = HandOverFrame::encode(batch).join();
        const QByteArray acknowledged = whileServing([&] {
            RawPeer peer(running.election.socketPath());
            peer.send(frames);
            char byte = 0;
            return ::read(peer.descriptor(), &byte, 1) == 1 ? QByteArray(1, byte) : QByteArray();
        });
        QCOMPARE(acknowledged, QByteArray(1, HandOverFrame::acknowledgement));
        serve(300ms);
        QVERIFY(running.received.isEmpty());
        QCOMPARE(running.channel->peerCount(), 0);

        // Confirmed only after the running one closed the connection (it waits that long for nothing).
        RawPeer late(running.election.socketPath());
        late.send(frames);
        const auto answered = [&] {
            char bytes[2];
            return ::recv(late.descriptor(), bytes, 2, MSG_PEEK | MSG_DONTWAIT) == 2;
        };
        QDeadlineTimer deadline(InstanceChannel::idleWait * 4);
        while (!answered() && !deadline.hasExpired())
            serve(50ms);
        late.send(QByteArray(1, HandOverFrame::confirmation));
        serve(300ms);
        QCOMPARE(late.answer(), QByteArray(1, HandOverFrame::acknowledgement) + HandOverFrame::declined);
        QVERIFY(running.received.isEmpty());
    }

    // A Quorvalen that is ending takes nothing; the later start waits for it to end, and when it does not
    // within the patience, keeps its batch as one that does not answer. Either way the live one keeps its
    // socket.
    void endingInstance_neverLosesItsSocket()
    {
        const QString runtime = folder();
        Running first(runtime, false);
        QCOMPARE(whileServing([&] { return laterStart(runtime, batch, 300ms); }),
                 InstanceElection::Outcome::unanswered);
        QVERIFY(first.channel->isListening());
        QVERIFY(QFileInfo::exists(first.election.socketPath()));
        first.channel->setReceiver([&](const OpenBatch& handedOver, const InstanceChannel::Answer& answer) {
            first.received << handedOver;
            answer(InstanceChannel::Verdict::opensEverything);
        });
        first.received.clear();
        QCOMPARE(whileServing([&] { return laterStart(runtime, batch); }),
                 InstanceElection::Outcome::handedOver);
        QCOMPARE(first.received, QList<OpenBatch>{batch});

        // One that has stopped listening takes nothing at all.
        first.channel->stopListening();
        QVERIFY(!first.channel->isListening());
        QVERIFY(!QFileInfo::exists(first.election.socketPath()));
        QCOMPARE(whileServing([&] { return laterStart(runtime, batch, 300ms); }),
                 InstanceElection::Outcome::unanswered);
    }

    // A Quorvalen killed outright leaves its socket file behind; its lock goes with it, and the next start
    // takes its place.
    void deadInstance_isReplaced()
    {
        const QString runtime = folder();
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            InstanceElection election(runtime, QStringLiteral("q"));
            const char byte = election.elect({}) == InstanceElection::Outcome::listening ? 'l' : 'x';
            (void)!::write(ready[1], &byte, 1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        QCOMPARE(byte, 'l');
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        QVERIFY(QFileInfo::exists(runtime + QStringLiteral("/q")));

        Running next(runtime);
        QCOMPARE(next.outcome, InstanceElection::Outcome::listening);
        QCOMPARE(whileServing([&] { return laterStart(runtime, batch); }),
                 InstanceElection::Outcome::handedOver);
        QCOMPARE(next.received, QList<OpenBatch>{batch});
    }

    void staleSocketFile_isTakenOver()
    {
        const QString runtime = folder();
        TestHome::writeFile(runtime + QStringLiteral("/q"), "left over");
        Running running(runtime);
        QCOMPARE(running.outcome, InstanceElection::Outcome::listening);
        QVERIFY(running.channel->isListening());
    }

    // A batch far over one frame's limit goes in several frames and arrives whole, as one batch.
    void largeBatch_arrivesWhole()
    {
        const QString runtime = folder();
        Running first(runtime);
        const OpenBatch large = largeBatch();
        QVERIFY(HandOverFrame::encode(large).size() > 1);
        QCOMPARE(whileServing([&] { return laterStart(runtime, large); }),
                 InstanceElection::Outcome::handedOver);
        QCOMPARE(first.received, QList<OpenBatch>{large});
    }

    // Broken peers get no acknowledgement, reach no receiver and leave the channel working.
    void malformedFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("closeAfter");
        QByteArray oversized(4, '\0');
        qToBigEndian(static_cast<quint32>(HandOverFrame::maximumPayload + 1), oversized.data());
        const QByteArray frame = HandOverFrame::encode(batch).first();
        QTest::newRow("garbage") << QByteArray("\x00\x00\x00\x05hello", 9) << false;
        QTest::newRow("oversized length") << oversized + QByteArray(64, 'x') << false;
        QTest::newRow("truncated, then gone") << frame.left(10) << true;
        QTest::newRow("bytes after the frame") << frame + "more" << false;
        QTest::newRow("header only, then gone") << HandOverFrame::encode({}).first().left(4) << true;
        const QByteArray promise = "{\"urls\":[],\"more\":true}";
        QByteArray promised(4, '\0');
        qToBigEndian(static_cast<quint32>(promise.size()), promised.data());
        QTest::newRow("more promised, then gone") << promised + promise << true;
    }
    void malformedFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, closeAfter);
        const QString runtime = folder();
        Running running(runtime);
        const QByteArray answer =
            whileServing([&] { return sendRaw(running.election.socketPath(), bytes, closeAfter); });
        QCOMPARE(answer, QByteArray());
        serve(50ms);
        QVERIFY(running.received.isEmpty());
        QCOMPARE(whileServing([&] { return laterStart(runtime, batch); }),
                 InstanceElection::Outcome::handedOver);
        QCOMPARE(running.received, QList<OpenBatch>{batch});
    }

    // A peer that connects and sends nothing does not hold others up, and is closed after a while.
    void silentPeer_isClosed_othersGetThrough()
    {
        const QString runtime = folder();
        Running running(runtime);
        RawPeer silent(running.election.socketPath());
        QVERIFY(silent.isConnected());
        QCOMPARE(whileServing([&] { return laterStart(runtime, batch); }),
                 InstanceElection::Outcome::handedOver);
        QCOMPARE(running.received.size(), 1);
        QDeadlineTimer deadline(InstanceChannel::idleWait * 10);
        while (!silent.isClosedByOtherSide() && !deadline.hasExpired())
            serve(50ms);
        QVERIFY(silent.isClosedByOtherSide());
        QCOMPARE(running.channel->peerCount(), 0);
    }

    // Many connections that send nothing: no more than the limit are kept, the oldest give way, and a start
    // that hands over meanwhile gets through while all of them are still open.
    void connectionFlood_startStillHandsOver()
    {
        const QString runtime = folder();
        Running running(runtime);
        std::list<RawPeer> flood;
        for (int i = 0; i < 4 * InstanceChannel::maximumPeers; ++i) {
            flood.emplace_back(running.election.socketPath());
            if (i % 16 == 0)
                serve(5ms);
        }
        serve(100ms);
        QVERIFY(running.channel->peerCount() <= InstanceChannel::maximumPeers);
        QCOMPARE(whileServing([&] { return laterStart(runtime, batch); }),
                 InstanceElection::Outcome::handedOver);
        QCOMPARE(running.received, QList<OpenBatch>{batch});
    }

    // Out of file descriptors, the process stops accepting for a moment; the socket stays, and once
    // descriptors are free again a start hands over as before.
    void outOfDescriptors_socketSurvives()
    {
        const QString runtime = folder();
        Running running(runtime);
        rlimit previous{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &previous), 0);
        rlimit tight = previous;
        tight.rlim_cur = rlim_t(openDescriptors() + 24);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        {
            std::list<RawPeer> peers;
            for (int i = 0; i < 20; ++i)
                peers.emplace_back(running.election.socketPath());
            // Each connection the channel takes needs one more descriptor than the process may have.
            serve(500ms);
            QVERIFY(running.channel->isListening());
        }
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &previous), 0);
        QCOMPARE(whileServing([&] { return laterStart(runtime, batch); }),
                 InstanceElection::Outcome::handedOver);
        QCOMPARE(running.received, QList<OpenBatch>{batch});
    }
};

QUORVALEN_TEST_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
