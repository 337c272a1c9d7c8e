#include "HandOverFrame.h"
#include "InstanceChannel.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>

#include <QTest>
#include <QtConcurrent>
#include <QtEndian>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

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
    // The work's own waits are bounded, so it always finishes.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.result();
}

// A peer of our own, on a plain socket: no Quorvalen code on this side.
class RawPeer
{
public:
    explicit RawPeer(const QString& socketPath)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, path.constData(),
                    std::min<std::size_t>(path.size(), sizeof(address.sun_path) - 1));
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        // Reads give up after a while instead of waiting for ever.
        timeval wait{1, 500000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    }
    ~RawPeer() { ::close(m_fd); }

    bool isConnected() const { return m_connected; }
    void send(const QByteArray& bytes)
    {
        (void)!::write(m_fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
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

} // namespace

class TestInstanceChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handOver_andReopen()
    {
        const QString runtime = folder();
        InstanceChannel first(runtime, QStringLiteral("q"));
        QList<OpenBatch> received;
        first.setReceiver([&](const OpenBatch& handedOver) {
            received << handedOver;
            return true;
        });
        QCOMPARE(first.elect({}), InstanceChannel::Election::listening);
        // Only the user may reach the socket.
        QCOMPARE(QFileInfo(first.socketPath()).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        const auto second = whileServing([&] {
            InstanceChannel later(runtime, QStringLiteral("q"));
            return later.elect(batch);
        });
        QCOMPARE(second, InstanceChannel::Election::handedOver);
        const bool reopened = whileServing([&] {
            InstanceChannel later(runtime, QStringLiteral("q"));
            return later.handOver({});
        });
        QVERIFY(reopened);
        QCOMPARE(received, (QList<OpenBatch>{batch, OpenBatch()}));
    }

    // The first process was ending: the later start gets no acknowledgement and runs itself.
    void firstProcessEnding_laterStartRunsItself()
    {
        const QString runtime = folder();
        InstanceChannel first(runtime, QStringLiteral("q"));
        first.setReceiver([](const OpenBatch&) { return false; });
        QCOMPARE(first.elect({}), InstanceChannel::Election::listening);
        const auto declined = whileServing([&] {
            InstanceChannel later(runtime, QStringLiteral("q"));
            return later.elect(batch);
        });
        QCOMPARE(declined, InstanceChannel::Election::listening);

        // A process that has stopped listening takes nothing at all.
        InstanceChannel again(runtime, QStringLiteral("q2"));
        again.setReceiver([](const OpenBatch&) { return true; });
        QCOMPARE(again.elect({}), InstanceChannel::Election::listening);
        again.stopListening();
        QVERIFY(!again.isListening());
        const bool handed = whileServing([&] {
            InstanceChannel later(runtime, QStringLiteral("q2"));
            return later.handOver(batch, 1s);
        });
        QVERIFY(!handed);
    }

    void staleSocketFile_isTakenOver()
    {
        const QString runtime = folder();
        TestHome::writeFile(runtime + QStringLiteral("/q"), "left over");
        InstanceChannel channel(runtime, QStringLiteral("q"));
        QCOMPARE(channel.elect({}), InstanceChannel::Election::listening);
        QVERIFY(channel.isListening());
    }

    // Broken peers get no acknowledgement, reach no receiver and leave the channel working.
    void malformedFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("closeAfter");
        QByteArray oversized(4, '\0');
        qToBigEndian(static_cast<quint32>(HandOverFrame::maximumPayload + 1), oversized.data());
        QTest::newRow("garbage") << QByteArray("\x00\x00\x00\x05hello", 9) << false;
        QTest::newRow("oversized length") << oversized + QByteArray(64, 'x') << false;
        QTest::newRow("truncated, then gone") << HandOverFrame::encode(batch).left(10) << true;
        QTest::newRow("bytes after the frame") << HandOverFrame::encode(batch) + "more" << false;
        QTest::newRow("header only, then gone") << HandOverFrame::encode({}).left(4) << true;
    }
    void malformedFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, closeAfter);
        const QString runtime = folder();
        InstanceChannel channel(runtime, QStringLiteral("q"));
        QList<OpenBatch> received;
        channel.setReceiver([&](const OpenBatch& handedOver) {
            received << handedOver;
            return true;
        });
        QCOMPARE(channel.elect({}), InstanceChannel::Election::listening);
        const QByteArray answer =
            whileServing([&] { return sendRaw(channel.socketPath(), bytes, closeAfter); });
        QCOMPARE(answer, QByteArray());
        QTest::qWait(50);
        QVERIFY(received.isEmpty());
        const bool handed = whileServing([&] {
            InstanceChannel later(runtime, QStringLiteral("q"));
            return later.handOver(batch);
        });
        QVERIFY(handed);
        QCOMPARE(received, QList<OpenBatch>{batch});
    }

    // A peer that connects and sends nothing is dropped after a while, and others still get through.
    void silentPeer_doesNotBlockOthers()
    {
        const QString runtime = folder();
        InstanceChannel channel(runtime, QStringLiteral("q"));
        int received = 0;
        channel.setReceiver([&](const OpenBatch&) { return ++received > 0; });
        QCOMPARE(channel.elect({}), InstanceChannel::Election::listening);
        RawPeer silent(channel.socketPath());
        QVERIFY(silent.isConnected());
        const bool handed = whileServing([&] {
            InstanceChannel later(runtime, QStringLiteral("q"));
            return later.handOver(batch);
        });
        QVERIFY(handed);
        QCOMPARE(received, 1);
    }
};

QUORVALEN_TEST_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
