#pragma once

#include <QString>

class QWidget;

// Desktops let a window take the focus only when it belongs to a launch the user started; the launcher's
// activation token says which one. A token handed over by a later start (the single-instance channel)
// belongs to that start, so it is given to the window that start's files show. The process's own token is
// used by Qt itself for its first window.
class ActivationToken
{
public:
    ActivationToken() = delete;

    // Before the window is shown: ties it to the launch of `token` (X11: the window's _NET_STARTUP_ID;
    // Wayland: the token its next activation request carries). Nothing for an empty token.
    static void prepare(QWidget* window, const QString& token);
    // After the window is shown: tells an X11 launcher that its launch is complete, so its busy pointer
    // ends. Nothing elsewhere.
    static void complete(QWidget* window, const QString& token);

    // The "remove" message of the X11 startup-notification protocol for the token, NUL-terminated.
    static QByteArray removeMessage(const QString& token);
};
