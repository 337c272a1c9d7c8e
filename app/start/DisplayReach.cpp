#include "DisplayReach.h"

#include <QList>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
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

// The connection that served, kept for the life of the process: an X server whose only client it was (a bare
// virtual display) starts over when it ends, and the window's own connection could arrive in the middle.
// Held here, where the leak checker sees it too.
std::atomic<void*> keptConnection{nullptr};
std::atomic<int> keptDescriptor{-1};

// Asked the way Qt's X11 platform asks, through libxcb (loaded for this question alone, as a start that needs
// no window never loads it): a connection to the display named, which must have the screen it names. A name
// alone is not enough: an SSH session that ended leaves DISPLAY naming a port nobody listens on, and a screen
// the display does not have ends Qt as surely as no display at all.
bool x11Reachable(const QByteArray& display)
{
    // An empty name would make libxcb read DISPLAY itself.
    if (display.isEmpty())
        return false;
    void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb)
        return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using GetSetup = const void* (*)(void*);
    using RootsLength = int (*)(const void*);
    using FileDescriptor = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    const auto getSetup = reinterpret_cast<GetSetup>(::dlsym(xcb, "xcb_get_setup"));
    const auto rootsLength = reinterpret_cast<RootsLength>(::dlsym(xcb, "xcb_setup_roots_length"));
    const auto fileDescriptor = reinterpret_cast<FileDescriptor>(::dlsym(xcb, "xcb_get_file_descriptor"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    if (!connect || !hasError || !getSetup || !rootsLength || !fileDescriptor || !disconnect) {
        ::dlclose(xcb);
        return false;
    }
    int screen = 0;
    void* connection = connect(display.constData(), &screen);
    const bool reachable =
        connection && hasError(connection) == 0 && screen >= 0 && screen < rootsLength(getSetup(connection));
    if (!reachable) {
        if (connection)
            disconnect(connection);
        ::dlclose(xcb);
        return false;
    }
    // Not for the apps it starts.
    const int fd = fileDescriptor(connection);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    // One kept connection is enough; a later question's goes.
    void* none = nullptr;
    if (keptConnection.compare_exchange_strong(none, connection))
        keptDescriptor.store(fd);
    else
        disconnect(connection);
    return true;
}

// The same question, waited for no longer than a display that serves takes to answer: one that takes the
// connection and never answers (a stopped server, a socket nobody serves behind) would keep libxcb waiting
// for good. The question is left to its thread then; the process ends soon after, with the sentence.
bool x11ReachableInTime(const QByteArray& display)
{
    struct Answer
    {
        std::mutex mutex;
        std::condition_variable given;
        std::optional<bool> reachable;
    };
    const auto answer = std::make_shared<Answer>();
    std::thread([answer, display] {
        const bool reachable = x11Reachable(display);
        const std::lock_guard lock(answer->mutex);
        answer->reachable = reachable;
        answer->given.notify_all();
    }).detach();
    std::unique_lock lock(answer->mutex);
    answer->given.wait_for(lock, DisplayReach::answerWait, [&] { return answer->reachable.has_value(); });
    return answer->reachable.value_or(false);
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
        return x11ReachableInTime(environment.x11Display) || waylandReachable(environment, false);
    for (const QByteArray& platform : platforms) {
        if (platform == "xcb") {
            if (x11ReachableInTime(environment.x11Display))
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

int DisplayReach::keptConnectionDescriptor()
{
    return keptDescriptor.load();
}

QByteArray DisplayReach::unreachableMessage()
{
    return QByteArrayLiteral("quorvalen: Quorvalen cannot show its window, because neither DISPLAY nor "
                             "WAYLAND_DISPLAY names a display it can reach.\n");
}
