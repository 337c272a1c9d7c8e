#pragma once

#include <QByteArray>
#include <QList>

// The desktops XDG_CURRENT_DESKTOP names, lower-cased, in order: each picks a "<name>-mimeapps.list" next to
// every mimeapps.list. Only names that are plain parts of a file name count; one with a slash ("../evil")
// would lead the desktop's own list out of its folder, for reading and for writing alike.
namespace CurrentDesktops {

QList<QByteArray> names();
// The same for a value of the variable.
QList<QByteArray> fromValue(const QByteArray& value);

} // namespace CurrentDesktops
