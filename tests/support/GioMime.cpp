#include "GioMime.h"

#include <QProcess>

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
