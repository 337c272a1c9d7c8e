#include "CurrentDesktops.h"

namespace CurrentDesktops {

QList<QByteArray> fromValue(const QByteArray& value)
{
    QList<QByteArray> names;
    for (const QByteArray& name : value.split(':')) {
        if (!name.isEmpty() && !name.contains('/'))
            names.append(name.toLower());
    }
    return names;
}

QList<QByteArray> names()
{
    return fromValue(qgetenv("XDG_CURRENT_DESKTOP"));
}

} // namespace CurrentDesktops
