#pragma once

#include <QByteArray>

#include <optional>

// The session bus's address, as GDBus reads it from DBUS_SESSION_BUS_ADDRESS, for the one question worth
// asking before any connection: whether the bus is plainly not there.
namespace SessionBusAddress {

// The socket a single "unix:path=…" address names, unescaped. None for any other address (several of them,
// an abstract socket, a folder, TCP, autolaunch) or a malformed one: only GDBus can tell where those lead.
std::optional<QByteArray> socketPath(const QByteArray& address);

// True only when the variable names one socket path and nothing is there. A bus that cannot be reached for
// any other reason is GDBus's to find.
bool namesMissingSocket();

} // namespace SessionBusAddress
