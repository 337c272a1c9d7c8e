#include "GioMime.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

GioMime GioMime::query(const QString& type, const QString& desktop)
{
    QProcess gio;
    if (!desktop.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        gio.setProcessEnvironment(environment);
    }
    gio.start(QStringLiteral("gio"), {QStringLiteral("mime"), type});
    if (!gio.waitForFinished(30000) || gio.exitCode() != 0)
        qFatal("gio mime failed");
    GioMime answer;
    bool inRegistered = false;
    const QStringList lines = QString::fromUtf8(gio.readAllStandardOutput()).split(u'\n');
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Default application for")))
            answer.defaultDesktopFile = line.mid(line.lastIndexOf(QLatin1String(": ")) + 2).trimmed();
        else if (line.startsWith(u'\t') && inRegistered)
            answer.registered.append(line.trimmed());
        else
            inRegistered = line.startsWith(QLatin1String("Registered applications"));
    }
    return answer;
}

void GioMime::setDefault(const QString& type, const QString& desktopFile)
{
    QProcess gio;
    gio.start(QStringLiteral("gio"), {QStringLiteral("mime"), type, desktopFile});
    if (!gio.waitForFinished(30000) || gio.exitCode() != 0)
        qFatal("gio mime %s %s failed: %s", qPrintable(type), qPrintable(desktopFile),
               gio.readAllStandardError().constData());
}

QString GioMime::xdgMimeDefault(const QString& type, const QString& desktop)
{
    QProcess xdg;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    xdg.setProcessEnvironment(environment);
    xdg.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!xdg.waitForFinished(30000))
        qFatal("xdg-mime did not answer");
    return QString::fromUtf8(xdg.readAllStandardOutput()).trimmed();
}

QStringList GioMime::seenBy(const QStringList& types, const QStringList& desktops, const QStringList& lists)
{
    QStringList lines;
    for (const QString& type : types)
        for (const QString& desktop : desktops)
            lines.append(QStringLiteral("%1 in %2: gio %3, xdg-mime %4")
                             .arg(type, desktop, query(type, desktop).defaultDesktopFile,
                                  xdgMimeDefault(type, desktop)));
    for (const QString& list : lists) {
        QFile file(list);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        lines.append(QFileInfo(list).fileName() + QStringLiteral(": ") + QString::fromUtf8(bytes));
    }
    return lines;
}

bool GioMime::waitForDefault(const QString& type, const QString& desktopFile, const QString& desktop)
{
    QDeadlineTimer deadline(10000);
    while (query(type, desktop).defaultDesktopFile != desktopFile) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}
