#pragma once

#include <QByteArray>
#include <QList>

// The lines of one of a MIME folder's plain lists ("globs2", "aliases"), trimmed, without blank lines and
// comments.
inline QList<QByteArray> mimeListLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            lines.append(line);
    }
    return lines;
}
