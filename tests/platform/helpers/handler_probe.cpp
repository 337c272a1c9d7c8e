// Asks GIO and the handler index the same questions about one generated home, in a process of its own,
// because GIO reads the XDG folders once per process:
//   handler_probe <home>
// reads <home>/environment (NAME=value lines, set before anything touches GLib) and <home>/questions (one
// per line: "type <MIME type>", "id <desktop id>" or "file <desktop entry path>") and prints, per question,
// one line: kind, key, GIO's answer and the index's answer, separated by tabs. A list is joined with "|",
// no application is "-", and a question the index hands back to GIO is "?".
#include "HandlerIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cstdio>

namespace {

QByteArray clean(const char* path)
{
    return QDir::cleanPath(QFile::decodeName(path)).toUtf8();
}

QByteArray clean(const QByteArray& path)
{
    return clean(path.constData());
}

QByteArray fileOf(GAppInfo* info)
{
    if (!info)
        return "-";
    QByteArray file = clean(g_desktop_app_info_get_filename(reinterpret_cast<GDesktopAppInfo*>(info)));
    g_object_unref(info);
    return file;
}

QByteArray installed(GDesktopAppInfo* info, bool asFile)
{
    if (!info)
        return asFile ? "0" : "-";
    const bool hidden = g_desktop_app_info_get_is_hidden(info);
    QByteArray out = asFile ? QByteArray(hidden ? "0" : "1")
                            : (hidden ? QByteArray("-") : clean(g_desktop_app_info_get_filename(info)));
    g_object_unref(info);
    return out;
}

template<class T>
QByteArray indexAnswer(const HandlerIndex::Answer<T>& answer, auto show)
{
    return answer ? show(*answer) : QByteArray("?");
}

QByteArray showOne(const std::optional<QByteArray>& file)
{
    return file ? clean(*file) : QByteArray("-");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QByteArray home(argv[1]);
    QFile environment(QFile::decodeName(home + "/environment"));
    if (!environment.open(QIODevice::ReadOnly))
        return 2;
    for (const QByteArray& line : environment.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            qputenv(line.left(equals).constData(), line.mid(equals + 1));
    }
    QFile questions(QFile::decodeName(home + "/questions"));
    if (!questions.open(QIODevice::ReadOnly))
        return 2;
    QCoreApplication app(argc, argv);

    HandlerIndex index;
    QByteArray out;
    for (const QByteArray& line : questions.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QByteArray kind = line.left(space);
        const QByteArray key = line.mid(space + 1);
        QByteArray gio;
        QByteArray ours;
        if (kind == "default") {
            gio = fileOf(g_app_info_get_default_for_type(key.constData(), FALSE));
            ours = indexAnswer(index.defaultFor(QString::fromUtf8(key)), showOne);
        } else if (kind == "all") {
            GList* all = g_app_info_get_all_for_type(key.constData());
            QList<QByteArray> files;
            for (GList* item = all; item; item = item->next)
                files.append(
                    clean(g_desktop_app_info_get_filename(static_cast<GDesktopAppInfo*>(item->data))));
            g_list_free_full(all, g_object_unref);
            gio = files.join('|');
            ours = indexAnswer(index.allFor(QString::fromUtf8(key)), [](const QList<QByteArray>& list) {
                QList<QByteArray> cleaned;
                for (const QByteArray& file : list)
                    cleaned.append(clean(file));
                return cleaned.join('|');
            });
        } else if (kind == "id") {
            gio = installed(g_desktop_app_info_new(key.constData()), false);
            ours = indexAnswer(index.installedEntry(key), showOne);
        } else if (kind == "file") {
            gio = installed(g_desktop_app_info_new_from_filename(key.constData()), true);
            ours = indexAnswer(index.isInstalledEntry(key),
                               [](bool yes) { return QByteArray(yes ? "1" : "0"); });
        } else {
            continue;
        }
        out += kind + '\t' + key + '\t' + gio + '\t' + ours + '\n';
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
