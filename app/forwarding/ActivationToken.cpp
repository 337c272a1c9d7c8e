/*
 * Carries a startup token to the desktop so that a window may be activated and the launch feedback
 * ended. On Wayland prepare leaves the token in the environment; on X11 it writes it as a window
 * property, and complete then broadcasts a remove message for the same token. On other platforms,
 * or without a window or token, both do nothing.
 */
#include "ActivationToken.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace {

bool isX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_connection_t* connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // Waits for the server's answer, and creates the atom if it does not exist yet. The reply is
    // allocated by xcb and must be freed here; a failed request gives null, which becomes
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// Values are quoted, with '"' and '\' escaped, so a token can hold any character but NUL.
QByteArray quoted(const QByteArray& value)
{
    QByteArray out("\"");
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    return out.append('"');
}

} // namespace

QByteArray ActivationToken::removeMessage(const QString& token)
{
    QByteArray message = "remove: ID=" + quoted(token.toUtf8());
    // The closing NUL is part of the message and tells the receiver where it ends, so it has to be
    // counted in the size.
    message.append('\0');
    return message;
}

void ActivationToken::prepare(QWidget* window, const QString& token)
{
    if (!window || token.isEmpty())
        return;
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        // Qt's Wayland windows hand this token to the compositor with their next activation request.
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        return;
    }
    xcb_connection_t* c = isX11() ? connection() : nullptr;
    if (!c)
        return;
    const QByteArray id = token.toUtf8();
    const xcb_atom_t startupId = atom(c, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    if (startupId == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), startupId, utf8, 8,
                        uint32_t(id.size()), id.constData());
    // Requests wait in xcb's buffer until flushed.
    xcb_flush(c);
}

void ActivationToken::complete(QWidget* window, const QString& token)
{
    if (!window || token.isEmpty() || !isX11())
        return;
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE || !screen)
        return;
    // The message goes to the root window in pieces of 20 bytes, the first typed as the beginning.
    const QByteArray message = removeMessage(token);
    // A 20-character token with nothing to escape makes 11 + 22 + 1 = 34 bytes, sent as one piece
    // of 20 and one of 14.
    for (qsizetype offset = 0; offset < message.size(); offset += 20) {
        xcb_client_message_event_t event;
        // Zeroing also pads the last, shorter piece.
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        // The same window id on each piece lets the receiver join them into one message.
        event.window = xcb_window_t(window->winId());
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + offset,
                    size_t(std::min<qsizetype>(20, message.size() - offset)));
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}
