#include "InstanceElection.h"

#include "HandOverFrame.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int backlog = 128;
// Between two tries while the holder neither takes the batch nor lets the lock go.
constexpr auto retryStep = std::chrono::milliseconds(10);

std::optional<sockaddr_un> socketAddress(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.isEmpty() || std::size_t(name.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    return address;
}

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A connection to the socket, blocking from then on; -1 when nobody listens there (or its queue is full).
int connectTo(const QString& path)
{
    const auto address = socketAddress(path);
    if (!address)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The byte after the acknowledgement; none when the other side closes (or stays silent) instead.
std::optional<char> readVerdict(int fd)
{
    pollfd readable{fd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + InstanceElection::verdictWait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int ready = ::poll(&readable, 1, int(std::max<qint64>(0, left.count())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char verdict = 0;
        const ssize_t count = ::read(fd, &verdict, 1);
        if (count < 0 && errno == EINTR)
            continue;
        return count == 1 ? std::optional(verdict) : std::nullopt;
    }
}

bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        sent += count;
    }
    return true;
}

} // namespace

InstanceElection::InstanceElection(const QString& folder, const QString& name)
    : m_socketPath(QDir(folder).filePath(name))
    , m_lockPath(QDir(folder).filePath(name + QStringLiteral(".lock")))
{}

InstanceElection::~InstanceElection()
{
    leave();
}

void InstanceElection::leave()
{
    if (m_listening >= 0) {
        ::close(std::exchange(m_listening, -1));
        if (m_ownsSocketPath)
            ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
}

QString InstanceElection::runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

InstanceElection::Outcome InstanceElection::elect(const OpenBatch& batch)
{
    m_lock = ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock < 0)
        return electWithoutLock(batch);
    std::optional<std::chrono::steady_clock::time_point> giveUp;
    for (;;) {
        if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0)
            return listen(true) ? Outcome::listening : Outcome::alone;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            ::close(m_lock);
            m_lock = -1;
            return electWithoutLock(batch);
        }
        // A live process holds the lock: it is the one to hand the batch to.
        switch (handOver(batch)) {
        case HandOver::acknowledged:
            return Outcome::handedOver;
        case HandOver::acknowledgedNotAllOpened:
            return Outcome::handedOverNotAllOpened;
        case HandOver::declined:
        case HandOver::unreachable:
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!giveUp)
            giveUp = now + m_patience;
        if (now >= *giveUp)
            return Outcome::alone;
        std::this_thread::sleep_for(retryStep);
    }
}

InstanceElection::Outcome InstanceElection::electWithoutLock(const OpenBatch& batch)
{
    // Without a lock (a folder that takes no files) nobody can tell a socket left behind from a live one:
    // hand over when someone answers, and listen only where no socket is.
    switch (handOver(batch)) {
    case HandOver::acknowledged:
        return Outcome::handedOver;
    case HandOver::acknowledgedNotAllOpened:
        return Outcome::handedOverNotAllOpened;
    case HandOver::declined:
    case HandOver::unreachable:
        break;
    }
    return listen(false) ? Outcome::listening : Outcome::alone;
}

InstanceElection::HandOver InstanceElection::handOver(const OpenBatch& batch) const
{
    const Descriptor connection(connectTo(m_socketPath));
    if (connection.get() < 0 || !isSameUser(connection.get()))
        return HandOver::unreachable;
    for (const QByteArray& frame : HandOverFrame::encode(batch)) {
        if (!sendAll(connection.get(), frame))
            return HandOver::declined;
    }
    // However long the other side takes, as long as it keeps the connection: once it has read the batch it
    // opens the files, and this process must not open them as well.
    char answer = 0;
    ssize_t count = 0;
    do
        count = ::read(connection.get(), &answer, 1);
    while (count < 0 && errno == EINTR);
    if (count != 1 || answer != HandOverFrame::acknowledgement)
        return HandOver::declined;
    return readVerdict(connection.get()) == HandOverFrame::cannotOpenSome ? HandOver::acknowledgedNotAllOpened
                                                                          : HandOver::acknowledged;
}

int InstanceElection::takeListeningSocket()
{
    return std::exchange(m_listening, -1);
}

bool InstanceElection::isSameUser(int socket)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

bool InstanceElection::listen(bool replacing)
{
    const auto address = socketAddress(m_socketPath);
    if (!address)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const QByteArray path = QFile::encodeName(m_socketPath);
    // What a process that has ended left there; the lock says nobody else is using it.
    if (replacing)
        ::unlink(path.constData());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        ::close(fd);
        return false;
    }
    // Only the user may connect; nobody can before listen() below.
    if (::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        ::unlink(path.constData());
        return false;
    }
    m_listening = fd;
    m_ownsSocketPath = true;
    return true;
}
