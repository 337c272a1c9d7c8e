#pragma once

#include <QByteArray>

namespace GLibPath {

// A folder and a name joined as GLib joins them: the folder's trailing slashes become one, other doubled
// slashes stay.
inline QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    qsizetype end = folder.size();
    while (end > 0 && folder.at(end - 1) == '/')
        --end;
    return end == 0 ? folder + name : folder.left(end) + '/' + name;
}

} // namespace GLibPath
