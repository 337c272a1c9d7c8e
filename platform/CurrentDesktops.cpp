/*
 * Splits the variable at colons and keeps the plain names, so "A:../b:C" gives "a" and "c".
 */
#include "CurrentDesktops.h"

namespace {

bool isPlainName(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-' && c != '_')
            return false;
    }
    return true;
}

} // namespace

namespace CurrentDesktops {

QList<QByteArray> fromValue(const QByteArray& value)
{
    QList<QByteArray> names;
    // An unset or empty variable splits into one empty piece, which isPlainName rejects, so the
    // result is an empty list.
    for (const QByteArray& name : value.split(':')) {
        if (isPlainName(name))
            names.append(name.toLower());
    }
    return names;
}

QList<QByteArray> names()
{
    return fromValue(qgetenv("XDG_CURRENT_DESKTOP"));
}

} // namespace CurrentDesktops
