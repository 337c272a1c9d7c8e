#include "InstanceChannel.h"

#include "HandOverFrame.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr auto lockWait = std::chrono::seconds(5);
constexpr auto connectWait = std::chrono::milliseconds(500);
// A sender that has not finished its frame by then is dropped.
constexpr auto readWait = std::chrono::seconds(5);
const char* const bufferProperty = "quorvalenReceived";

// Only processes of the same user may hand anything over, whatever the socket file's mode.
bool isSameUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                   &size) != 0)
        return false;
    return credentials.uid == geteuid();
}

} // namespace

InstanceChannel::InstanceChannel(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent)
    , m_socketPath(QDir(folder).filePath(name))
    , m_lockPath(QDir(folder).filePath(name + QStringLiteral(".lock")))
{}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

InstanceChannel::Election InstanceChannel::elect(const OpenBatch& batch)
{
    QLockFile lock(m_lockPath);
    // Without the lock (a folder that takes no files, a holder that hangs) the election still runs.
    const bool locked = lock.tryLock(std::chrono::duration_cast<std::chrono::milliseconds>(lockWait).count());
    QLocalSocket probe;
    probe.connectToServer(m_socketPath);
    const bool someoneListens = probe.waitForConnected(static_cast<int>(connectWait.count()));
    probe.abort();
    if (someoneListens) {
        if (locked)
            lock.unlock();
        if (handOver(batch))
            return Election::handedOver;
        // The other process was ending: this one runs and takes the socket over.
        lock.tryLock(std::chrono::duration_cast<std::chrono::milliseconds>(lockWait).count());
    }
    return listen() ? Election::listening : Election::alone;
}

bool InstanceChannel::handOver(const OpenBatch& batch, std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(static_cast<int>(connectWait.count())))
        return false;
    socket.write(HandOverFrame::encode(batch));
    if (!socket.waitForBytesWritten(static_cast<int>(timeout.count())))
        return false;
    if (!socket.bytesAvailable() && !socket.waitForReadyRead(static_cast<int>(timeout.count())))
        return false;
    return socket.read(1) == QByteArray(1, HandOverFrame::acknowledgement);
}

bool InstanceChannel::listen()
{
    stopListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a process that ended without closing it would block the name.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    return true;
}

void InstanceChannel::stopListening()
{
    if (!m_server)
        return;
    m_server->close();
    // Connections accepted but not yet answered go with the server, unacknowledged.
    for (QLocalSocket* socket : m_server->findChildren<QLocalSocket*>())
        socket->abort();
    m_server->deleteLater();
    m_server = nullptr;
}

bool InstanceChannel::isListening() const
{
    return m_server && m_server->isListening();
}

void InstanceChannel::accept()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!isSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(readWait, socket, [socket] { socket->abort(); });
        read(socket);
    }
}

void InstanceChannel::read(QLocalSocket* socket)
{
    QByteArray received = socket->property(bufferProperty).toByteArray() + socket->readAll();
    const HandOverFrame::Reading reading = HandOverFrame::decode(received);
    switch (reading.status) {
    case HandOverFrame::Reading::Status::incomplete:
        socket->setProperty(bufferProperty, received);
        return;
    case HandOverFrame::Reading::Status::malformed:
        socket->abort();
        return;
    case HandOverFrame::Reading::Status::complete:
        break;
    }
    socket->setProperty(bufferProperty, QVariant());
    if (m_receiver && m_receiver(reading.batch) && socket->state() == QLocalSocket::ConnectedState) {
        socket->write(QByteArray(1, HandOverFrame::acknowledgement));
        socket->flush();
        socket->disconnectFromServer();
    } else {
        socket->abort();
    }
}
