/*
 * Runs the gio and xdg-mime command line tools and turns their printed text into desktop file
 * names and content types. Starting a tool and reading its answer are separate helpers: the single
 * queries do both in turn, while seenBy() starts every process first and collects the answers
 * afterwards. A gio run that fails ends the test program, and waitForDefault() repeats the query
 * until the wanted answer appears.
 */
#include "GioMime.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <memory>
#include <optional>
#include <vector>

namespace {

// A process of this process's environment, in a session of `desktop` when one is given.
std::unique_ptr<QProcess> started(const QString& program, const QStringList& arguments,
                                  const std::optional<QString>& desktop)
{
    auto process = std::make_unique<QProcess>();
    // Without a desktop the child simply inherits this process's environment. With one, insert()
    // replaces any inherited value of the variable and leaves the rest as it is.
    if (desktop) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), *desktop);
        process->setProcessEnvironment(environment);
    }
    // start() does not wait for the tool; one that cannot be started is noticed only when its
    // answer is read.
    process->start(program, arguments);
    return process;
}

std::unique_ptr<QProcess> startGioMime(const QString& type, const QString& desktop)
{
    // An empty desktop means "this process's own" here, whereas startXdgMime() passes its desktop
    // on even when it is empty.
    return started(QStringLiteral("gio"), {QStringLiteral("mime"), type},
                   desktop.isEmpty() ? std::nullopt : std::optional(desktop));
}

std::unique_ptr<QProcess> startXdgMime(const QString& type, const QString& desktop)
{
    return started(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type},
                   desktop);
}

GioMime gioMimeAnswer(QProcess& gio)
{
    // waitForFinished() returns false for a process whose end Qt has already handled, so no event
    // loop may run between the start and this call, and each process can be read only once.
    if (!gio.waitForFinished(30000) || gio.exitCode() != 0)
        qFatal("gio mime failed");
    GioMime answer;
    // Tab-indented lines count only under the "Registered applications" heading. The next
    // unindented line, such as the heading of the recommended ones, clears the flag, so an
    // application listed under both is taken once. The headings are matched in English, so gio
    // must not run in a translated locale.
    bool inRegistered = false;
    const QStringList lines = QString::fromUtf8(gio.readAllStandardOutput()).split(u'\n');
    for (const QString& line : lines) {
        // "Default application for “text/plain”: org.example.Editor.desktop" yields the part after
        // the last ": ". When there is no default gio words the line differently, and the field
        // stays empty.
        if (line.startsWith(QLatin1String("Default application for")))
            answer.defaultDesktopFile = line.mid(line.lastIndexOf(QLatin1String(": ")) + 2).trimmed();
        else if (line.startsWith(u'\t') && inRegistered)
            answer.registered.append(line.trimmed());
        else
            inRegistered = line.startsWith(QLatin1String("Registered applications"));
    }
    return answer;
}

QString xdgMimeAnswer(QProcess& xdg)
{
    // The exit code is not looked at; a tool that prints nothing gives an empty string.
    if (!xdg.waitForFinished(30000))
        qFatal("xdg-mime did not answer");
    return QString::fromUtf8(xdg.readAllStandardOutput()).trimmed();
}

} // namespace

GioMime GioMime::query(const QString& type, const QString& desktop)
{
    return gioMimeAnswer(*startGioMime(type, desktop));
}

void GioMime::setDefault(const QString& type, const QString& desktopFile)
{
    QProcess gio;
    gio.start(QStringLiteral("gio"), {QStringLiteral("mime"), type, desktopFile});
    if (!gio.waitForFinished(30000) || gio.exitCode() != 0)
        qFatal("gio mime %s %s failed: %s", qPrintable(type), qPrintable(desktopFile),
               gio.readAllStandardError().constData());
}

QHash<QString, QString> GioMime::contentTypes(const QStringList& paths)
{
    QProcess gio;
    gio.start(QStringLiteral("gio"), QStringList{QStringLiteral("info"), QStringLiteral("-a"),
                                                 QStringLiteral("standard::content-type")} +
                                         paths);
    if (!gio.waitForFinished(30000) || gio.exitCode() != 0)
        qFatal("gio info failed: %s", gio.readAllStandardError().constData());
    // Each file's "local path: …" line comes before its attributes.
    QHash<QString, QString> types;
    // Holds the file that the following attribute lines belong to. The keys of the result are thus
    // the paths as gio prints them.
    QString path;
    const QStringList lines = QString::fromUtf8(gio.readAllStandardOutput()).split(u'\n');
    // 12 and 24 are the lengths of the two prefixes, each with its colon and space, so "local
    // path: /tmp/a.txt" gives "/tmp/a.txt". A changed prefix needs its number changed too.
    for (const QString& line : lines) {
        const QString field = line.trimmed();
        if (field.startsWith(QLatin1String("local path: ")))
            path = field.mid(12);
        else if (field.startsWith(QLatin1String("standard::content-type: ")))
            types.insert(path, field.mid(24));
    }
    return types;
}

QString GioMime::xdgMimeDefault(const QString& type, const QString& desktop)
{
    return xdgMimeAnswer(*startXdgMime(type, desktop));
}

QStringList GioMime::seenBy(const QStringList& types, const QStringList& desktops, const QStringList& lists)
{
    // Every question is asked at once: xdg-mime takes most of a second for each.
    struct Asked
    {
        QString type;
        QString desktop;
        std::unique_ptr<QProcess> gio;
        std::unique_ptr<QProcess> xdg;
    };
    // Three types and two desktops start twelve processes here. They run side by side, so the
    // whole wait is nearer to the slowest one than to the sum. Moving an element when the vector
    // grows moves only the pointers, not the running QProcess objects.
    std::vector<Asked> asked;
    for (const QString& type : types)
        for (const QString& desktop : desktops)
            asked.push_back({type, desktop, startGioMime(type, desktop), startXdgMime(type, desktop)});
    QStringList lines;
    for (Asked& each : asked)
        lines.append(QStringLiteral("%1 in %2: gio %3, xdg-mime %4")
                         .arg(each.type, each.desktop, gioMimeAnswer(*each.gio).defaultDesktopFile,
                              xdgMimeAnswer(*each.xdg)));
    for (const QString& list : lists) {
        QFile file(list);
        // An existing but empty list leaves nothing after the colon, which tells it from "(none)".
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        lines.append(QFileInfo(list).fileName() + QStringLiteral(": ") + QString::fromUtf8(bytes));
    }
    return lines;
}

bool GioMime::waitForDefault(const QString& type, const QString& desktopFile, const QString& desktop)
{
    QDeadlineTimer deadline(10000);
    // Each round asks a fresh gio process, and the deadline is checked only after a wrong answer,
    // so at least one query is always made. An empty `desktopFile` waits until the type has no
    // default.
    while (query(type, desktop).defaultDesktopFile != desktopFile) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}
