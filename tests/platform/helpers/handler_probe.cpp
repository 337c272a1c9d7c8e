// Asks GIO and the handler index the same questions about one generated home, in a process of its own,
// because GIO reads the XDG folders once per process:
//   handler_probe <home>
// reads <home>/environment (NAME=value lines, set before anything touches GLib) and <home>/questions (one
// per line: "default <type>", "all <type>", "id <desktop id>", "file <desktop entry path>" or "change <n>")
// and prints, per question, one line: kind, key, GIO's answer and the index's answer, separated by tabs. A
// list is joined with "|", no application is "-", and a question the index hands back to GIO is "?".
//
// "change <n>" changes the home as <home>/changes/<n> says (files/ written over the home's files in place,
// "removed" naming paths to remove) and prints "change", n, "-", "-". The index keeps running across
// changes; GIO's answers after a change come from a fresh process (handler_probe --gio <home> <n>, which
// answers only GIO's side of the questions that follow change n), as GIO notices changes only in its own
// time. QUORVALEN_PROBE_NOTES=none in the environment runs the index without the kernel's change notes.
#include "HandlerIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cstdio>

namespace {

QByteArray fileOf(GAppInfo* info)
{
    if (!info)
        return "-";
    QByteArray file = QByteArray(g_desktop_app_info_get_filename(reinterpret_cast<GDesktopAppInfo*>(info)));
    g_object_unref(info);
    return file;
}

QByteArray installed(GDesktopAppInfo* info, bool asFile)
{
    if (!info)
        return asFile ? "0" : "-";
    const bool hidden = g_desktop_app_info_get_is_hidden(info);
    QByteArray out = asFile ? QByteArray(hidden ? "0" : "1")
                            : (hidden ? QByteArray("-") : QByteArray(g_desktop_app_info_get_filename(info)));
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
    return file ? *file : QByteArray("-");
}

QByteArray gioAnswer(const QByteArray& kind, const QByteArray& key)
{
    if (kind == "default")
        return fileOf(g_app_info_get_default_for_type(key.constData(), FALSE));
    if (kind == "all") {
        GList* all = g_app_info_get_all_for_type(key.constData());
        QList<QByteArray> files;
        for (GList* item = all; item; item = item->next)
            files.append(
                QByteArray(g_desktop_app_info_get_filename(static_cast<GDesktopAppInfo*>(item->data))));
        g_list_free_full(all, g_object_unref);
        return files.join('|');
    }
    if (kind == "id")
        return installed(g_desktop_app_info_new(key.constData()), false);
    return installed(g_desktop_app_info_new_from_filename(key.constData()), true);
}

QByteArray indexAnswer(HandlerIndex& index, const QByteArray& kind, const QByteArray& key)
{
    if (kind == "default")
        return indexAnswer(index.defaultFor(QString::fromUtf8(key)), showOne);
    if (kind == "all")
        return indexAnswer(index.allFor(QString::fromUtf8(key)),
                           [](const QList<QByteArray>& list) { return list.join('|'); });
    if (kind == "id")
        return indexAnswer(index.installedEntry(key), showOne);
    return indexAnswer(index.isInstalledEntry(key), [](bool yes) { return QByteArray(yes ? "1" : "0"); });
}

bool isQuestion(const QByteArray& kind)
{
    return kind == "default" || kind == "all" || kind == "id" || kind == "file";
}

// Changes the home as change n says: files written over in place (same inode, so only the file's stamp and
// content tell), then paths removed.
void applyChange(const QByteArray& home, const QByteArray& n)
{
    const QString folder = QFile::decodeName(home + "/changes/" + n);
    const QString files = folder + QStringLiteral("/files");
    QDirIterator it(files, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QFile::decodeName(home) + source.mid(files.size());
        QFile in(source);
        QDir().mkpath(QFileInfo(target).path());
        QFile out(target);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0)
            qFatal("Cannot change the home");
    }
    QFile removed(folder + QStringLiteral("/removed"));
    if (removed.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : removed.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QString path = QFile::decodeName(home + '/' + line);
            if (!QFile::remove(path))
                QDir(path).removeRecursively();
        }
    }
}

QList<std::pair<QByteArray, QByteArray>> readQuestions(const QByteArray& home)
{
    QFile questions(QFile::decodeName(home + "/questions"));
    if (!questions.open(QIODevice::ReadOnly))
        qFatal("No questions");
    QList<std::pair<QByteArray, QByteArray>> out;
    for (const QByteArray& line : questions.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            out.append({line.left(space), line.mid(space + 1)});
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const bool gioOnly = argc == 4 && QByteArray(argv[1]) == "--gio";
    if (argc != 2 && !gioOnly)
        return 2;
    const QByteArray home(argv[gioOnly ? 2 : 1]);
    QFile environment(QFile::decodeName(home + "/environment"));
    if (!environment.open(QIODevice::ReadOnly))
        return 2;
    for (const QByteArray& line : environment.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            qputenv(line.left(equals).constData(), line.mid(equals + 1));
    }
    const auto questions = readQuestions(home);
    QCoreApplication app(argc, argv);

    QByteArray out;
    if (gioOnly) {
        // GIO's answers to the questions after change n, from this fresh process.
        const QByteArray phase(argv[3]);
        bool inPhase = false;
        for (const auto& [kind, key] : questions) {
            if (kind == "change") {
                if (inPhase)
                    break;
                inPhase = key == phase;
            } else if (inPhase && isQuestion(kind)) {
                out += gioAnswer(kind, key) + '\n';
            }
        }
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        return 0;
    }

    HandlerIndex index(HandlerIndex::Folders::fromEnvironment(), DesktopEntryCache::shared(),
                       qgetenv("QUORVALEN_PROBE_NOTES") == "none" ? HandlerIndex::ChangeNotes::none
                                                                  : HandlerIndex::ChangeNotes::kernel);
    QList<QByteArray> freshGio;
    qsizetype nextFresh = 0;
    bool changed = false;
    for (const auto& [kind, key] : questions) {
        if (kind == "change") {
            applyChange(home, key);
            QProcess fresh;
            fresh.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gio"), QFile::decodeName(home), QString::fromUtf8(key)});
            if (!fresh.waitForFinished(120000) || fresh.exitCode() != 0)
                qFatal("The fresh probe failed");
            freshGio = fresh.readAllStandardOutput().split('\n');
            nextFresh = 0;
            changed = true;
            out += "change\t" + key + "\t-\t-\n";
            continue;
        }
        if (!isQuestion(kind))
            continue;
        const QByteArray gio = changed ? freshGio.value(nextFresh++) : gioAnswer(kind, key);
        out += kind + '\t' + key + '\t' + gio + '\t' + indexAnswer(index, kind, key) + '\n';
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
