/*
 * Listens on an abstract X socket and, on one thread, relays bytes between each client and a real
 * display until the chosen fault strikes. The constructor finds a free number, opens the stop pipe
 * and only then starts serve(), which polls the pipe, the listener and both ends of each link.
 * While that thread runs it alone uses m_listening; the destructor writes to the pipe and joins
 * before it closes what is left.
 */
#include "FaultyDisplay.h"

#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// An abstract name starts with a zero byte and has no terminator, so `length` must count exactly
// its bytes; a file path counts its closing zero instead. For the 19 bytes of
// "/tmp/.X11-unix/X800" both come to 22: 2 for the family, 19, and the one zero. The path must fit
// sun_path, as nothing here checks it.
sockaddr_un addressOf(const QByteArray& path, bool abstract, socklen_t& length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.constData(), std::size_t(path.size()));
    length =
        socklen_t(offsetof(sockaddr_un, sun_path) + offset + std::size_t(path.size()) + (abstract ? 0 : 1));
    return address;
}

QByteArray socketPath(int number)
{
    return "/tmp/.X11-unix/X" + QByteArray::number(number);
}

// The real display's socket, connected; -1 when it is not there.
int connectTo(const QByteArray& display)
{
    // Drops the colon and a screen number: ":12.0" gives "12", so the socket file is X12.
    const QByteArray number = display.mid(1).split('.').first();
    socklen_t length = 0;
    const sockaddr_un address = addressOf(socketPath(number.toInt()), false, length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Passes what is there to read on `from` to `to`; false once `from` has closed.
bool pass(int from, int to)
{
    char buffer[65536];
    const ssize_t count = ::read(from, buffer, sizeof(buffer));
    // Zero is the end of the stream. An interrupted read took nothing, so the link stays open and
    // the next poll reports the data again.
    if (count <= 0)
        return count < 0 && errno == EINTR;
    for (ssize_t written = 0; written < count;) {
        const ssize_t step = ::write(to, buffer + written, std::size_t(count - written));
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

} // namespace

FaultyDisplay::FaultyDisplay(Fault fault, const QByteArray& served)
    : m_fault(fault)
    , m_served(served)
{
    // Numbers no X server and no other test takes: servers count up from 0, and the displays nobody serves
    // are found from 900 on.
    for (int number = 800; number < 900 && m_listening < 0; ++number) {
        if (QFileInfo::exists(QString::fromLatin1(socketPath(number))) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        socklen_t length = 0;
        const sockaddr_un address = addressOf(socketPath(number), true, length);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Binding a name another process holds fails, which settles a race for the number: the
        // loser closes its socket and tries the next.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(fd, 16) == 0) {
            m_listening = fd;
            m_name = ':' + QByteArray::number(number);
        } else {
            ::close(fd);
        }
    }
    if (m_listening < 0 || ::pipe2(m_stop, O_CLOEXEC) != 0)
        return;
    m_thread = std::thread([this] { serve(); });
}

FaultyDisplay::~FaultyDisplay()
{
    // No thread was started when no number was free or the pipe could not be made.
    if (m_thread.joinable()) {
        (void)!::write(m_stop[1], "x", 1);
        m_thread.join();
    }
    // serve() leaves m_listening at -1 once it has closed it, so it is not closed twice.
    for (const int fd : {m_stop[0], m_stop[1], m_listening}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void FaultyDisplay::serve()
{
    struct Link
    {
        int client;
        int server;
        int number;
    };
    std::vector<Link> links;
    // Taken and never answered.
    std::vector<int> unanswered;
    // May run a second time at the end of serve(): by then there are no links, and closing -1
    // merely fails.
    const auto goAway = [&] {
        for (const Link& link : links) {
            ::close(link.client);
            ::close(link.server);
        }
        links.clear();
        ::close(m_listening);
        m_listening = -1;
    };
    for (;;) {
        // Rebuilt each turn, in a fixed order the code below counts on: the pipe, the listener
        // while it is open, then client and server of each link.
        std::vector<pollfd> watched{{m_stop[0], POLLIN, 0}};
        if (m_listening >= 0)
            watched.push_back({m_listening, POLLIN, 0});
        for (const Link& link : links) {
            watched.push_back({link.client, POLLIN, 0});
            watched.push_back({link.server, POLLIN, 0});
        }
        if (::poll(watched.data(), nfds_t(watched.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[0].revents)
            break;
        if (m_listening >= 0 && watched[1].revents) {
            const int client = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // Counted before the fault acts, so clients that are turned away count too. The link
            // keeps this number even when earlier links have closed.
            const int clients = ++m_clients;
            if (m_fault == Fault::neverAnswers) {
                // Kept open but not polled, so the client waits for its answer instead of seeing a
                // closed connection.
                unanswered.push_back(client);
                continue;
            }
            if (clients == 2 && m_fault == Fault::goneWhileTheSecondClientConnects) {
                ::close(client);
                goAway();
                continue;
            }
            const int server = connectTo(m_served);
            if (server < 0) {
                ::close(client);
                continue;
            }
            links.push_back({client, server, clients});
            // The new link has no entry in `watched` yet; data waiting on older links is still
            // reported by the next poll.
            continue;
        }
        // With the listener open, the link at index 1 has its client at 2 + 2 * 1 = 4 and its
        // server at 5.
        const std::size_t first = m_listening >= 0 ? 2 : 1;
        for (std::size_t i = 0; i < links.size(); ++i) {
            const Link link = links[i];
            const short fromClient = watched[first + 2 * i].revents;
            const short fromServer = watched[first + 2 * i + 1].revents;
            bool open = true;
            // Not only POLLIN: a hang-up or error also lands here, and the read in pass() then
            // reports the end.
            if (fromClient)
                open = pass(link.client, link.server);
            if (open && fromServer) {
                open = pass(link.server, link.client);
                // The moment the server goes away: right after an answer it gave.
                if (open && ((link.number == 1 && m_fault == Fault::goneBeforeTheSecondClient) ||
                             (link.number == 2 && m_fault == Fault::goneOnceTheSecondClientConnected))) {
                    goAway();
                    break;
                }
            }
            if (!open) {
                ::close(link.client);
                ::close(link.server);
                links.erase(links.begin() + std::ptrdiff_t(i));
                // Erasing shifts the later links while `watched` keeps the old order, so the rest
                // waits for the next poll.
                break;
            }
        }
    }
    goAway();
    for (const int client : unanswered)
        ::close(client);
}
