#pragma once

#include <QByteArray>

#include <chrono>

// Whether a start that must show something has a display to show it on. Qt ends a process whose platform
// finds no display server by aborting it, which reads as a crash (and leaves a report) where only a setting
// is missing; a start asks first and says so instead. It asks what Qt would try: the platforms
// QT_QPA_PLATFORM names (only X11 and Wayland need a server), else either. An X display counts when it takes
// a connection and has the screen named, in time, a Wayland display when its socket takes a connection.
class DisplayReach
{
public:
    DisplayReach() = delete;

    // The variables the answer depends on.
    struct Environment
    {
        QByteArray platform;       // QT_QPA_PLATFORM
        QByteArray x11Display;     // DISPLAY
        QByteArray waylandDisplay; // WAYLAND_DISPLAY
        QByteArray waylandSocket;  // WAYLAND_SOCKET, a connection handed over already
        QByteArray runtimeFolder;  // XDG_RUNTIME_DIR, where Wayland displays are

        static Environment current();
    };

    // How long an X display is given to answer the connection: a display that serves answers at once, even
    // over a slow network.
    static constexpr std::chrono::milliseconds answerWait{5000};

    static bool canShowWindows(const Environment& environment = Environment::current());
    // The descriptor of the X connection kept from an answer that found the display; -1 when none is kept.
    static int keptConnectionDescriptor();
    // What a start that cannot show its window says, one line for standard error.
    static QByteArray unreachableMessage();
};
