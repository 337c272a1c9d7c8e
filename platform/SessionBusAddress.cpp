/*
 * Tells from the address variable and one look at the file system, without connecting, whether the
 * session bus's socket is absent. The address is cut into key=value pairs and their values are
 * unescaped; one part that is not understood discards the whole address. Without a path, as when
 * the variable is unset, the answer is false.
 */
#include "SessionBusAddress.h"

#include <cerrno>

#include <sys/stat.h>

namespace {

// D-Bus escapes every byte of a value but these as "%XX".
bool isUnescapedByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<QByteArray> unescaped(const QByteArray& value)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c != '%') {
            if (!isUnescapedByte(c))
                return std::nullopt;
            bytes.append(c);
            continue;
        }
        // The -1 passes from high to low, so the one test below refuses a cut-off escape and a bad
        // digit alike. "%2f" gives 2 * 16 + 15 = 47, a slash.
        const int high = i + 2 < value.size() ? hexValue(value.at(i + 1)) : -1;
        const int low = high >= 0 ? hexValue(value.at(i + 2)) : -1;
        if (low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    return bytes;
}

} // namespace

namespace SessionBusAddress {

std::optional<QByteArray> socketPath(const QByteArray& address)
{
    static constexpr QByteArrayView transport = "unix:";
    if (!address.startsWith(transport) || address.contains(';'))
        return std::nullopt;
    std::optional<QByteArray> path;
    for (const QByteArray& pair : address.mid(transport.size()).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        const QByteArray key = pair.left(equals);
        const auto value = unescaped(pair.mid(equals + 1));
        if (!value || value->isEmpty())
            return std::nullopt;
        // A second path fails this test, is no guid either, and so refuses the address.
        if (key == "path" && !path)
            path = *value;
        else if (key != "guid")
            return std::nullopt;
    }
    return path;
}

bool namesMissingSocket()
{
    const auto path = socketPath(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    if (!path)
        return false;
    struct stat info
    {};
    // ENOTDIR means that a parent in the path is not a folder, so no socket can be there; other
    // errors, such as a denied search, prove nothing.
    return ::stat(path->constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace SessionBusAddress
