#include "DisplayReach.h"

#include <QList>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Whether something listens on the local socket: a path, or with a leading NUL byte an abstract name.
bool acceptsConnections(const QByteArray& address)
{
    sockaddr_un socketAddress{};
    if (address.isEmpty() || std::size_t(address.size()) > sizeof(socketAddress.sun_path))
        return false;
    socketAddress.sun_family = AF_UNIX;
    std::memcpy(socketAddress.sun_path, address.constData(), std::size_t(address.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(address.size()));
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&socketAddress), length) == 0 ||
                           errno == EAGAIN; // a full queue: someone listens, and is busy
    ::close(fd);
    return connected;
}

bool isDigits(const QByteArray& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "[host]:number[.screen]", as libxcb reads it. A local display listens on an abstract socket, a socket file
// or both.
bool x11Reachable(const QByteArray& display)
{
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return false;
    const QByteArray host = display.left(colon);
    if (!host.isEmpty() && host != "unix")
        return true;
    const QByteArray number = display.mid(colon + 1).split('.').first();
    if (!isDigits(number))
        return false;
    const QByteArray path = "/tmp/.X11-unix/X" + number;
    return acceptsConnections('\0' + path) || acceptsConnections(path);
}

// libwayland's rule: WAYLAND_SOCKET is a connection already made; else the display named (by default
// "wayland-0") in the runtime folder, or at its absolute path.
bool waylandReachable(const DisplayReach::Environment& environment, bool byDefault)
{
    if (!environment.waylandSocket.isEmpty())
        return true;
    QByteArray name = environment.waylandDisplay;
    if (name.isEmpty()) {
        if (!byDefault)
            return false;
        name = "wayland-0";
    }
    if (name.startsWith('/'))
        return acceptsConnections(name);
    return !environment.runtimeFolder.isEmpty() && acceptsConnections(environment.runtimeFolder + '/' + name);
}

} // namespace

DisplayReach::Environment DisplayReach::Environment::current()
{
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
            qgetenv("WAYLAND_SOCKET"), qgetenv("XDG_RUNTIME_DIR")};
}

bool DisplayReach::canShowWindows(const Environment& environment)
{
    QList<QByteArray> platforms;
    for (const QByteArray& named : environment.platform.split(';')) {
        const QByteArray name = named.split(':').first().trimmed();
        if (!name.isEmpty())
            platforms.append(name);
    }
    if (platforms.isEmpty())
        return x11Reachable(environment.x11Display) || waylandReachable(environment, false);
    for (const QByteArray& platform : platforms) {
        if (platform == "xcb") {
            if (x11Reachable(environment.x11Display))
                return true;
        } else if (platform.startsWith("wayland")) {
            if (waylandReachable(environment, true))
                return true;
        } else {
            // offscreen, minimal, vnc, the framebuffer ones: they need no display server.
            return true;
        }
    }
    return false;
}

QByteArray DisplayReach::unreachableMessage()
{
    return QByteArrayLiteral("quorvalen: Quorvalen cannot show its window, because neither DISPLAY nor "
                             "WAYLAND_DISPLAY names a display it can reach.\n");
}
