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

using Clock = std::chrono::steady_clock;

// A connection to the socket, non-blocking; -1 when nobody listens there (or its queue is full).
int connectTo(const QString& path)
{
    const auto address = socketAddress(path);
    if (!address)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether `fd` became ready for `events` before `deadline`.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    pollfd ready{fd, events, 0};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int count = ::poll(&ready, 1, int(std::max<qint64>(0, left.count())));
        if (count < 0 && errno == EINTR)
            continue;
        return count > 0;
    }
}

// What the other side answered: a byte, or that it closed the connection, or nothing in time.
struct Answer
{
    enum class Kind
    {
        byte,
        closed,
        late
    };
    Kind kind = Kind::late;
    char byte = 0;

    bool is(char expected) const { return kind == Kind::byte && byte == expected; }
};

Answer readAnswer(int fd, Clock::time_point deadline)
{
    for (;;) {
        char byte = 0;
        const ssize_t count = ::read(fd, &byte, 1);
        if (count == 1)
            return {Answer::Kind::byte, byte};
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLIN, deadline))
                return {Answer::Kind::late};
            continue;
        }
        return {Answer::Kind::closed};
    }
}

enum class Sent
{
    all,
    refused,
    late
};

// A stopped receiver reads nothing: a large batch fills the socket's buffer, and the rest waits in time.
Sent sendAll(int fd, QByteArrayView bytes, Clock::time_point deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            ::send(fd, bytes.data() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline))
                return Sent::late;
            continue;
        }
        if (count <= 0)
            return Sent::refused;
        sent += count;
    }
    return Sent::all;
}

// The verdict after the batch was taken; none (nothing found) when the other side closes or stays silent.
InstanceElection::HandOver verdict(int fd)
{
    const Answer answer = readAnswer(fd, Clock::now() + InstanceElection::verdictWait);
    if (answer.is(HandOverFrame::declined))
        return InstanceElection::HandOver::declined;
    return answer.is(HandOverFrame::cannotOpenSome) ? InstanceElection::HandOver::acknowledgedNotAllOpened
                                                    : InstanceElection::HandOver::acknowledged;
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
    std::optional<Clock::time_point> giveUp;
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
        // A live process holds the lock: it is the one to hand the batch to, within the patience.
        if (!giveUp)
            giveUp = Clock::now() + m_patience;
        switch (handOver(batch, *giveUp)) {
        case HandOver::acknowledged:
            return Outcome::handedOver;
        case HandOver::acknowledgedNotAllOpened:
            return Outcome::handedOverNotAllOpened;
        case HandOver::unanswered:
            return Outcome::unanswered;
        case HandOver::declined:
        case HandOver::unreachable:
            break;
        }
        if (Clock::now() >= *giveUp)
            return Outcome::unanswered;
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
    case HandOver::unanswered:
        return Outcome::unanswered;
    case HandOver::declined:
    case HandOver::unreachable:
        break;
    }
    return listen(false) ? Outcome::listening : Outcome::alone;
}

InstanceElection::HandOver InstanceElection::handOver(const OpenBatch& batch) const
{
    return handOver(batch, Clock::now() + m_patience);
}

InstanceElection::HandOver InstanceElection::handOver(const OpenBatch& batch,
                                                      Clock::time_point deadline) const
{
    const Descriptor connection(connectTo(m_socketPath));
    if (connection.get() < 0 || !isSameUser(connection.get()))
        return HandOver::unreachable;
    for (const QByteArray& frame : HandOverFrame::encode(batch)) {
        switch (sendAll(connection.get(), frame, deadline)) {
        case Sent::all:
            continue;
        case Sent::refused:
            return HandOver::declined;
        case Sent::late:
            return HandOver::unanswered;
        }
    }
    // Until the deadline, and no longer: the kernel takes connections for a process that is stopped too.
    // Closing the connection without a confirmation leaves the batch with this start.
    const Answer answer = readAnswer(connection.get(), deadline);
    switch (answer.kind) {
    case Answer::Kind::late:
        return HandOver::unanswered;
    case Answer::Kind::closed:
        return HandOver::declined;
    case Answer::Kind::byte:
        break;
    }
    // An earlier version took the batch as it arrived; its verdict follows.
    if (answer.byte == HandOverFrame::takenAtOnce)
        return verdict(connection.get());
    if (answer.byte != HandOverFrame::acknowledgement)
        return HandOver::declined;
    // From here on the batch is the other side's. Its buffer is empty: it has read the whole batch.
    const char confirmation = HandOverFrame::confirmation;
    if (sendAll(connection.get(), QByteArrayView(&confirmation, 1), Clock::now() + verdictWait) != Sent::all)
        return HandOver::declined;
    return verdict(connection.get());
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
