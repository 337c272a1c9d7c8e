#include "CannotOpen.h"

QByteArray CannotOpen::sentences(const QList<QUrl>& missing, const QList<QUrl>& noApp)
{
    QByteArray text;
    for (const QUrl& file : missing) {
        // The path's own bytes: a name need not be UTF-8.
        const QByteArray path = QByteArray::fromPercentEncoding(file.path(QUrl::FullyEncoded).toLatin1());
        text += "quorvalen: \u201c" + path + "\u201d does not exist.\n";
    }
    QList<QString> schemes;
    for (const QUrl& link : noApp) {
        const QString scheme = link.scheme().toLower();
        if (schemes.contains(scheme))
            continue;
        schemes.append(scheme);
        text += "quorvalen: No app opens \u201c" + scheme.toUtf8() + ":\u201d links.\n";
    }
    return text;
}
