#pragma once

#include <QByteArray>
#include <QList>

// The desktops XDG_CURRENT_DESKTOP names, lower-cased, in order: each picks a "<name>-mimeapps.list" next to
// every mimeapps.list. As GLib, only names of ASCII letters, digits, "-" and "_" count: any other name
// ("../evil" would lead the desktop's own list out of its folder) names no list, for reading or writing.
namespace CurrentDesktops {

QList<QByteArray> names();
// The same for a value of the variable.
QList<QByteArray> fromValue(const QByteArray& value);

} // namespace CurrentDesktops
