#include "InstanceChannel.h"

#include "InstanceElection.h"

#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Connections taken in one go, so that those already taken are read in between.
constexpr int acceptsPerTurn = 16;
// After running out of file descriptors, accepting starts again this much later.
constexpr auto resumeWait = std::chrono::milliseconds(100);

} // namespace

InstanceChannel::InstanceChannel(int listeningSocket, const QString& socketPath, QObject* parent)
    : QObject(parent)
    , m_socket(listeningSocket)
    , m_socketPath(socketPath)
{
    m_resume.setSingleShot(true);
    m_resume.setInterval(resumeWait);
    connect(&m_resume, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
        accept();
    });
    if (m_socket < 0)
        return;
    ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel()
{
    stopListening();
}

void InstanceChannel::stopListening()
{
    if (m_socket < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    m_resume.stop();
    ::close(m_socket);
    m_socket = -1;
    if (!m_socketPath.isEmpty())
        ::unlink(QFile::encodeName(m_socketPath).constData());
    // Connections accepted but not yet answered go with the socket, unacknowledged.
    while (!m_peers.empty())
        drop(m_peers.front().get());
}

void InstanceChannel::accept()
{
    for (int accepted = 0; accepted < acceptsPerTurn && m_socket >= 0; ++accepted) {
        const int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Out of file descriptors (or memory): the oldest connection gives way, and accepting pauses a
            // moment. The socket itself stays; a process that closed it would be unreachable for good.
            if (!m_peers.empty())
                drop(m_peers.front().get());
            m_notifier->setEnabled(false);
            m_resume.start();
            return;
        }
        // Only processes of the same user may hand anything over, whatever the socket file's mode.
        if (!InstanceElection::isSameUser(fd)) {
            ::close(fd);
            continue;
        }
        if (int(m_peers.size()) >= maximumPeers)
            drop(m_peers.front().get());

        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        auto peer = std::make_unique<Peer>();
        Peer* const added = peer.get();
        peer->socket = socket;
        peer->idle.setSingleShot(true);
        peer->idle.setInterval(idleWait);
        connect(&peer->idle, &QTimer::timeout, this, [this, added] { drop(added); });
        connect(socket, &QLocalSocket::readyRead, this, [this, added] { read(added); });
        connect(socket, &QLocalSocket::disconnected, this, [this, added] { drop(added); });
        peer->idle.start();
        m_peers.push_back(std::move(peer));
    }
}

void InstanceChannel::read(Peer* peer)
{
    if (!peer->socket)
        return;
    peer->idle.start();
    if (peer->acknowledged) {
        // One byte, and nothing after it: the sender waits for the verdict.
        const QByteArray bytes = peer->socket->readAll();
        if (bytes.isEmpty())
            return;
        if (bytes.size() == 1 && bytes.front() == HandOverFrame::confirmation)
            confirmed(peer);
        else
            drop(peer);
        return;
    }
    switch (peer->reader.add(peer->socket->readAll())) {
    case HandOverFrame::BatchReader::Status::incomplete:
        return;
    case HandOverFrame::BatchReader::Status::malformed:
        drop(peer);
        return;
    case HandOverFrame::BatchReader::Status::complete:
        break;
    }
    // The batch is opened only once the sender confirms: one that has given up waiting (this process was
    // stopped or busy) has closed the connection, or closes it before it reads this.
    peer->acknowledged = true;
    // A sender that has gone makes the socket report it as it writes: the peer may be dropped meanwhile.
    const QPointer<QLocalSocket> socket = peer->socket;
    socket->write(&HandOverFrame::acknowledgement, 1);
    if (socket)
        socket->flush();
}

void InstanceChannel::confirmed(Peer* peer)
{
    // From here on the connection is no longer the channel's: the receiver may show a window, and events
    // (other peers, a flood) are served meanwhile.
    const std::unique_ptr<Peer> taken = release(peer);
    const QPointer<QLocalSocket> socket = taken->socket;
    const Answer answer = [socket](Verdict verdict) {
        if (!socket)
            return;
        if (socket->state() == QLocalSocket::ConnectedState) {
            const char byte = verdict == Verdict::opensEverything  ? HandOverFrame::opensEverything
                              : verdict == Verdict::cannotOpenSome ? HandOverFrame::cannotOpenSome
                                                                   : HandOverFrame::declined;
            socket->write(&byte, 1);
            socket->flush();
            socket->disconnectFromServer();
        } else {
            socket->abort();
        }
        socket->deleteLater();
    };
    if (!m_receiver) {
        answer(Verdict::declined);
        return;
    }
    // Once, however often the receiver calls it.
    m_receiver(taken->reader.batch(), [answer, answered = std::make_shared<bool>(false)](Verdict verdict) {
        if (!std::exchange(*answered, true))
            answer(verdict);
    });
}

std::unique_ptr<InstanceChannel::Peer> InstanceChannel::release(Peer* peer)
{
    std::unique_ptr<Peer> released;
    for (auto it = m_peers.begin(); it != m_peers.end(); ++it) {
        if (it->get() == peer) {
            released = std::move(*it);
            m_peers.erase(it);
            break;
        }
    }
    if (released) {
        released->idle.stop();
        if (released->socket)
            disconnect(released->socket, nullptr, this, nullptr);
    }
    return released;
}

void InstanceChannel::drop(Peer* peer)
{
    const std::unique_ptr<Peer> dropped = release(peer);
    if (!dropped || !dropped->socket)
        return;
    // A sender whose confirmation crosses this learns that the batch is still its own.
    if (dropped->acknowledged && dropped->socket->state() == QLocalSocket::ConnectedState) {
        dropped->socket->write(&HandOverFrame::declined, 1);
        dropped->socket->flush();
    }
    dropped->socket->abort();
    dropped->socket->deleteLater();
}
