/*
 * Builds the error text in a fixed order: missing files, then schemes without an app, then apps
 * that failed to start. Empty lists add nothing, so the result can be empty.
 */
#include "CannotOpen.h"

namespace {

// A file by its path's own bytes (a name need not be UTF-8), a link as written.
QByteArray named(const QUrl& url)
{
    // The encoded path is pure ASCII, so toLatin1() loses nothing, and "%FF" decodes to the single
    // byte 0xFF.
    if (url.isLocalFile())
        return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return url.toEncoded();
}

} // namespace

QByteArray CannotOpen::sentences(const QList<QUrl>& missing, const QList<QUrl>& noApp,
                                 const QList<NotStarted>& notStarted)
{
    QByteArray text;
    for (const QUrl& file : missing)
        text += "quorvalen: \u201c" + named(file) + "\u201d does not exist.\n";
    QList<QString> schemes;
    for (const QUrl& link : noApp) {
        const QString scheme = link.scheme().toLower();
        // Two "https" links give one line, at the first one's place.
        if (schemes.contains(scheme))
            continue;
        schemes.append(scheme);
        text += "quorvalen: No app opens \u201c" + scheme.toUtf8() + ":\u201d links.\n";
    }
    for (const NotStarted& item : notStarted) {
        QByteArray reason = item.reason.trimmed().toUtf8();
        // Ends the reason as a sentence: "Not found" becomes "Not found.", while "Failed!" stays.
        if (!reason.endsWith('.') && !reason.endsWith('!') && !reason.endsWith('?'))
            reason += '.';
        text += "quorvalen: " + item.appName.toUtf8() + " could not be started to open \u201c" +
                named(item.url) + "\u201d: " + reason + '\n';
    }
    return text;
}
