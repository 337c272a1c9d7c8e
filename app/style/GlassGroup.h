#pragma once

#include <QtGlobal>

class QWidget;

// Groups the glass surfaces of `content` that lie closer than `spacing`. Qt Widgets has no merging of
// surfaces, and a container would clip the shadows its surfaces cast, so on every system the group is the
// content itself, shown exactly as without it.
inline QWidget* glassGroup(QWidget* content, qreal /*spacing*/, bool /*newestSystem*/)
{
    return content;
}
