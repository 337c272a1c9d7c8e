#include "GioHandlerDatabase.h"
#include "CurrentDesktops.h"

#include "DeclaredMimeTypes.h"
#include "DesktopEntry.h"
#include "HandlerLists.h"
#include "MimeAppsFile.h"
#include "TypeLinesUndo.h"
#include "UserMimePackage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// How long a write waits for GIO to report it, and how often it asks.
constexpr int followTimeoutMs = 500;
constexpr int followStepMs = 5;

// Owns one GObject reference.
template<class T>
struct GObjectRef
{
    explicit GObjectRef(T* object)
        : object(object)
    {}
    ~GObjectRef()
    {
        if (object)
            g_object_unref(object);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    T* object;
};

// A program started without an intermediate process is reaped by GLib's main loop once it ends.
void reap(GPid pid, gint, gpointer)
{
    g_spawn_close_pid(pid);
}

void reapWhenEnded(GDesktopAppInfo*, GPid pid, gpointer)
{
    g_child_watch_add(pid, reap, nullptr);
}

std::optional<QUrl> locationOf(GAppInfo* info)
{
    if (!info ||
        !g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(info), g_desktop_app_info_get_type()))
        return std::nullopt;
    const char* file = g_desktop_app_info_get_filename(reinterpret_cast<GDesktopAppInfo*>(info));
    if (!file)
        return std::nullopt;
    return QUrl::fromLocalFile(QFile::decodeName(file));
}

// GIO reads every handler list before it answers anything about applications: while one of them is no file
// it would wait for ever, and is not asked.
std::optional<QUrl> defaultFor(const QString& type)
{
    if (HandlerLists::problem())
        return std::nullopt;
    GObjectRef<GAppInfo> info(g_app_info_get_default_for_type(type.toUtf8().constData(), FALSE));
    return locationOf(info.object);
}

QList<QUrl> allFor(const QString& type)
{
    if (HandlerLists::problem())
        return {};
    QList<QUrl> locations;
    GList* all = g_app_info_get_all_for_type(type.toUtf8().constData());
    for (GList* item = all; item; item = item->next) {
        if (auto location = locationOf(static_cast<GAppInfo*>(item->data)))
            locations.append(*location);
    }
    g_list_free_full(all, g_object_unref);
    return locations;
}

QStringList applicationsFolders()
{
    QStringList folders{
        QDir(QFile::decodeName(g_get_user_data_dir())).filePath(QStringLiteral("applications"))};
    for (const char* const* dir = g_get_system_data_dirs(); *dir; ++dir)
        folders.append(QDir(QFile::decodeName(*dir)).filePath(QStringLiteral("applications")));
    return folders;
}

// Hidden entries count as not installed.
GDesktopAppInfo* installedEntry(GDesktopAppInfo* info)
{
    if (info && g_desktop_app_info_get_is_hidden(info)) {
        g_object_unref(info);
        return nullptr;
    }
    return info;
}

// Keys come from stored targets (synced files, imported backups): nothing that could break the list's syntax
// is written.
std::unexpected<QString> refusedName(const QString& what, const QString& name)
{
    return std::unexpected(
        QStringLiteral("The %1 \"%2\" cannot be written to %3: it holds a control character or one "
                       "of \"[\", \"]\", \"=\", \";\".")
            .arg(what, name, GioHandlerDatabase::userList()));
}

QString notInstalled(const QString& path)
{
    return QStringLiteral("%1 is not an installed application.").arg(path);
}

std::expected<void, QString> launch(GDesktopAppInfo* info, const QList<QUrl>& urls, const QString& path)
{
    QList<QByteArray> encoded;
    GList* uris = nullptr;
    for (const QUrl& url : urls)
        encoded.append(url.toEncoded());
    for (auto it = encoded.crbegin(); it != encoded.crend(); ++it)
        uris = g_list_prepend(uris, const_cast<char*>(it->constData()));
    GError* error = nullptr;
    // GIO expands the entry's Exec line into an argument vector and starts it without a shell. Started
    // directly rather than through GLib's intermediate process, the program costs the same to start from a
    // large process as from a small one: copying a running Quorvalen twice took longer than the whole of
    // `gio open`. Every descriptor of ours is closed on exec, so none reaches the program.
    const bool launched = g_desktop_app_info_launch_uris_as_manager(
        info, uris, nullptr,
        GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_LEAVE_DESCRIPTORS_OPEN),
        nullptr, nullptr, reapWhenEnded, nullptr, &error);
    g_list_free(uris);
    if (!launched) {
        const QString message =
            error ? QString::fromUtf8(error->message) : QStringLiteral("%1 could not be started.").arg(path);
        g_clear_error(&error);
        return std::unexpected(message);
    }
    return {};
}

// The entry's command started as GIO starts a command line: with the entry's name and terminal, and the
// files its field codes take. GIO adds a code for one file after such a command, so the files are handed over
// one at a time unless the command's own code takes them all: the added one then takes none.
std::expected<void, QString> launchCommand(const QString& path, const QList<QUrl>& urls)
{
    const auto entry = DesktopEntry::read(QFile::encodeName(path));
    if (!entry || entry->type != QLatin1String("Application") || entry->hidden || !entry->exec ||
        entry->exec->isEmpty())
        return std::unexpected(notInstalled(path));
    const QString& exec = *entry->exec;
    const bool takesAll = exec.contains(QLatin1String("%U")) || exec.contains(QLatin1String("%F"));
    int flags = G_APP_INFO_CREATE_NONE;
    if (exec.contains(QLatin1String("%u")) || exec.contains(QLatin1String("%U")))
        flags |= G_APP_INFO_CREATE_SUPPORTS_URIS;
    if (entry->terminal)
        flags |= G_APP_INFO_CREATE_NEEDS_TERMINAL;
    GError* error = nullptr;
    GAppInfo* made = g_app_info_create_from_commandline(exec.toUtf8().constData(),
                                                        entry->name.value_or(QString()).toUtf8().constData(),
                                                        GAppInfoCreateFlags(flags), &error);
    if (!made) {
        const QString message =
            error ? QString::fromUtf8(error->message) : QStringLiteral("%1 could not be started.").arg(path);
        g_clear_error(&error);
        return std::unexpected(message);
    }
    GObjectRef<GDesktopAppInfo> info(reinterpret_cast<GDesktopAppInfo*>(made));
    if (takesAll || urls.size() <= 1)
        return launch(info.object, urls, path);
    for (const QUrl& url : urls) {
        if (auto launched = launch(info.object, {url}, path); !launched)
            return launched;
    }
    return {};
}

// A type as the lists name it. GIO reads every key as the type it stands for, one step through the MIME
// database's aliases, and asks about a type the same way: the lines it reads for a type are those whose key
// stands for what the type stands for. They are written under the name that stands for itself. Where two
// names are each other's alias neither does, and each reads only its own lines: the type is written under
// the name asked about, and the other name's lines are another type's.
struct ListKey
{
    QString canonical;
    QStringList aliases;
};

ListKey listKeyOf(const QString& type)
{
    const DeclaredMimeTypes names = DeclaredMimeTypes::current();
    const QString meant = names.unaliased(type);
    QStringList same = names.namesOf(meant);
    ListKey key{same.contains(meant) ? meant : type, {}};
    same.removeAll(key.canonical);
    key.aliases = same;
    return key;
}

// The type Quorvalen knows by a key of the lists: the database's own name for it, as the desktop reads it.
QString typeNamed(const QString& key)
{
    const QMimeType known = MimeContentTypes::mimeTypeNamed(key);
    return known.isValid() ? known.name() : key;
}

// GIO notices edits it did not make itself only after a moment; a write is done when it reports the entry as
// the type's default. When it never does, the caller's read-back says so.
void waitForGio(const QString& type, const QString& desktopFile)
{
    QDeadlineTimer deadline(followTimeoutMs);
    while (!deadline.hasExpired()) {
        const auto current = defaultFor(type);
        if (current && GioHandlerDatabase::desktopFileId(current->toLocalFile()) == desktopFile)
            return;
        QThread::msleep(followStepMs);
    }
}

// A recorded line that is one line of the type in a handler group, and nothing else.
bool isLineOf(const ListLines::Line& line, const ListKey& key)
{
    if (!MimeAppsList::handlerGroups().contains(line.group) || !MimeAppsList::isPlainLine(line.text))
        return false;
    const qsizetype equals = line.text.indexOf(u'=');
    const QString name = line.text.left(equals).trimmed();
    return equals > 0 && (name == key.canonical || key.aliases.contains(name));
}

// The lists among `paths` that are files of their own, in order. A list that leads to the file of one before
// it (a setup that keeps one list for every session links them) is that list: one file is one list.
QStringList ofTheirOwn(const QStringList& paths)
{
    QStringList files;
    QStringList own;
    for (const QString& path : paths) {
        const QString file = MimeAppsFile::fileBehind(path).value_or(path);
        if (files.contains(file))
            continue;
        files.append(file);
        own.append(path);
    }
    return own;
}

// The desktops' own lists this session reads that are files of their own, by name.
QStringList desktopListNamesOfTheirOwn()
{
    QStringList names;
    const QStringList lists =
        ofTheirOwn(QStringList{GioHandlerDatabase::userList()} + GioHandlerDatabase::desktopSpecificLists());
    for (const QString& list : lists.mid(1))
        names.append(QFileInfo(list).fileName());
    return names;
}

// What makes recorded lines unfit to be put back, for good: lines of another type, a list that is none of the
// lists a change writes, or a list that could not have been read that way.
std::optional<QString> recordedLinesProblem(const ListLines& lines, const ListKey& key)
{
    const QString userListName = QFileInfo(GioHandlerDatabase::userList()).fileName();
    if (listKeyOf(lines.key).canonical != key.canonical)
        return QStringLiteral("The lines recorded for %1 are not those of %2, so they cannot be put back.")
            .arg(lines.key, key.canonical);
    // The user's list first, then desktop-specific ones, each once, as a change reads them: desktops' names
    // are in lower case there.
    static const QRegularExpression desktopList(QStringLiteral("^[a-z0-9_-]+-mimeapps\\.list$"));
    QStringList seen;
    for (const ListLines::List& list : lines.lists) {
        const bool first = seen.isEmpty();
        if ((first && list.name != userListName) || (!first && !desktopList.match(list.name).hasMatch()) ||
            seen.contains(list.name))
            return QStringLiteral("\"%1\" is not one of the lists of default applications.").arg(list.name);
        seen.append(list.name);
        for (const ListLines::Line& line : list.lines) {
            if (!isLineOf(line, key))
                return QStringLiteral("\"%1\" is not a line of %2 that can be put back.")
                    .arg(line.text, key.canonical);
        }
    }
    if (seen.isEmpty())
        return QStringLiteral("Nothing was recorded of %1 to put back.").arg(key.canonical);
    return std::nullopt;
}

// The places the change's later types had in the list, as the same look at it found them, with the names
// those types go by. A record of another look at the list tells nothing of where the lines stood.
MimeAppsList::LaterTypes laterIn(const ListLines::List& list, const QList<ListLines>& undoneLater,
                                 const ListKey& key)
{
    MimeAppsList::LaterTypes later;
    const QStringList own = QStringList{key.canonical} + key.aliases;
    for (const ListLines& other : undoneLater) {
        const ListKey otherKey = listKeyOf(other.key);
        const QStringList names = QStringList{otherKey.canonical} + otherKey.aliases;
        if (std::ranges::any_of(names, [&](const QString& name) { return own.contains(name); }))
            continue;
        const auto same = std::ranges::find(other.lists, list.name, &ListLines::List::name);
        if (same == other.lists.cend() || same->existed != list.existed || same->lineCount != list.lineCount)
            continue;
        for (const QString& name : names)
            if (!later.keys.contains(name))
                later.keys.append(name);
        for (const ListLines::Line& line : same->lines)
            if (!later.at.contains(line.at))
                later.at.append(line.at);
    }
    return later;
}

// Whether two recorded lists name the type with the same lines, wherever those stood.
bool sameLines(const ListLines::List& a, const ListLines::List& b)
{
    return std::ranges::equal(a.lines, b.lines, [](const ListLines::Line& x, const ListLines::Line& y) {
        return x.group == y.group && x.text == y.text;
    });
}

// Whether two recorded lists are one list as one look found it.
bool sameAsFound(const ListLines::List& a, const ListLines::List& b)
{
    return a.existed == b.existed && a.lineCount == b.lineCount && a.groups == b.groups && a.lines == b.lines;
}

// A list that leads to the file of another one now: that list's lines went back, and its own cannot. The undo
// is done all the same: the file holds what the list it is had, and who made the lists one chose that.
QString sharesItsFile(const ListLines::List& list, const ListLines::List& putBack, const QString& type)
{
    QStringList texts;
    for (const ListLines::Line& line : list.lines)
        texts.append(line.text);
    return QStringLiteral(
               "%1 leads to the same file as %2 now, so only the lines %2 had for %3 went back, not what %1 "
               "had of its own: \"%4\". This undo is done; to have those lines back, choose the app again.")
        .arg(list.name, putBack.name, type, texts.join(QStringLiteral("\", \"")));
}

} // namespace

GioHandlerDatabase::GioHandlerDatabase(std::shared_ptr<const BundleReading>,
                                       std::shared_ptr<const MimeContentTypes> types)
    : m_types(std::move(types))
{}

std::optional<QString> GioHandlerDatabase::systemType(const QString& identifier) const
{
    // The type database knows the canonical name behind an alias and the dynamic types of undeclared
    // extensions. Of names whose alias leads to another alias (two names each the other's, a chain, a ring)
    // it keeps the one asked about, as GIO reads each by its own lines: a write and its read-back are then
    // both of the type the change is for.
    const auto type = m_types->typeWithIdentifier(identifier);
    if (!type)
        return std::nullopt;
    QString name = m_types->bridge().mimeName(type->identifier);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QUrl> GioHandlerDatabase::defaultApplicationForType(const QString& systemType) const
{
    return defaultFor(systemType);
}

QList<QUrl> GioHandlerDatabase::applicationsForType(const QString& systemType) const
{
    return allFor(systemType);
}

std::optional<QUrl> GioHandlerDatabase::defaultApplicationForURL(const QUrl& url) const
{
    return defaultFor(MimeBridge::schemeType(url.scheme()));
}

QList<QUrl> GioHandlerDatabase::applicationsForURL(const QUrl& url) const
{
    return allFor(MimeBridge::schemeType(url.scheme()));
}

std::optional<QUrl> GioHandlerDatabase::applicationLocation(const QString& bundleID) const
{
    if (bundleID.isEmpty() || HandlerLists::problem())
        return std::nullopt;
    GObjectRef<GDesktopAppInfo> info(
        installedEntry(g_desktop_app_info_new((bundleID + desktopSuffix).toUtf8().constData())));
    return locationOf(reinterpret_cast<GAppInfo*>(info.object));
}

std::optional<QString> GioHandlerDatabase::bundleIdentifier(const QUrl& location) const
{
    const QString path = location.toLocalFile();
    if (!isInApplicationsFolder(path) || HandlerLists::problem())
        return std::nullopt;
    GObjectRef<GDesktopAppInfo> info(
        installedEntry(g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData())));
    if (!info.object)
        return std::nullopt;
    return desktopFileId(path).chopped(desktopSuffix.size());
}

bool GioHandlerDatabase::exists(const QString& path) const
{
    return QFileInfo::exists(path);
}

std::expected<void, NotWritten> GioHandlerDatabase::setDefaultApplicationForType(const QUrl& location,
                                                                                 const QString& systemType)
{
    return setDefault(location, systemType);
}

std::expected<void, NotWritten> GioHandlerDatabase::setDefaultApplicationForScheme(const QUrl& location,
                                                                                   const QString& scheme)
{
    if (!MimeAppsList::isWritableName(scheme))
        return refusedName(QStringLiteral("URL scheme"), scheme);
    return setDefault(location, MimeBridge::schemeType(scheme));
}

std::expected<void, NotWritten> GioHandlerDatabase::setDefault(const QUrl& location, const QString& type)
{
    // GIO, which reports the write, would wait for ever on a list that is a FIFO; the lists are changed only
    // where the desktop can read them.
    if (auto wrong = HandlerLists::problem())
        return std::unexpected(*wrong);
    if (!MimeAppsList::isWritableName(type))
        return refusedName(QStringLiteral("content type"), type);
    const QString path = location.toLocalFile();
    if (!path.endsWith(desktopSuffix))
        return std::unexpected(
            QStringLiteral("%1 is not a desktop entry, so it cannot open anything by default.").arg(path));
    if (!isInApplicationsFolder(path))
        return std::unexpected(notInstalled(path));
    const QString desktopFile = desktopFileId(path);
    if (!MimeAppsList::isWritableName(desktopFile))
        return refusedName(QStringLiteral("desktop id"), desktopFile);

    if (type.startsWith(MimeContentTypes::dynamicPrefix)) {
        const auto known = m_types->typeWithIdentifier(type);
        if (!known || !known->isDeclared) {
            if (auto declared = UserMimePackage::declare(type.mid(MimeContentTypes::dynamicPrefix.size()));
                !declared)
                return declared;
        }
    }

    // The user's list gets the default; a desktop-specific list that would win over it loses that one key
    // (and its aliases) and nothing else.
    const ListKey key = listKeyOf(type);
    if (auto written = updateUserLists(
            [&](MimeAppsList& list) { return list.setDefault(key.canonical, desktopFile, key.aliases); },
            [&](MimeAppsList& list) { return list.removeDefault(key.canonical, key.aliases); });
        !written)
        return written;
    waitForGio(type, desktopFile);
    return {};
}

std::expected<void, NotWritten> GioHandlerDatabase::removeApplication(const QUrl& location)
{
    if (auto wrong = HandlerLists::problem())
        return std::unexpected(*wrong);
    // Only the user's own lists: what the system's lists say is not the user's to change.
    const QString desktopFile = desktopFileId(location.toLocalFile());
    const auto remove = [&](MimeAppsList& list) { return list.removeApplication(desktopFile); };
    return updateUserLists(remove, remove);
}

std::optional<ListLines> GioHandlerDatabase::userLinesForType(const QString& systemType) const
{
    return userLines(systemType);
}

std::optional<ListLines> GioHandlerDatabase::userLinesForURL(const QUrl& url) const
{
    return userLines(MimeBridge::schemeType(url.scheme()));
}

std::optional<ListLines> GioHandlerDatabase::userLines(const QString& type)
{
    const ListKey key = listKeyOf(type);
    ListLines lines;
    lines.key = key.canonical;
    const QString user = userList();
    // A list that is another's file is recorded once, as that list.
    for (const QString& path : ofTheirOwn(QStringList{user} + desktopSpecificLists())) {
        ListLines::List list;
        list.name = QFileInfo(path).fileName();
        const QFileInfo info(path);
        if (!info.exists()) {
            lines.lists.append(list);
            continue;
        }
        // A change leaves a desktop-specific list it cannot read alone, as the desktop ignores it; a user's
        // list it cannot read, it does not write at all.
        QFile file(path);
        std::optional<MimeAppsList> parsed;
        if (info.isFile() && file.open(QIODevice::ReadOnly)) {
            if (auto read = MimeAppsList::parse(file.readAll(), path))
                parsed = std::move(*read);
        }
        if (!parsed) {
            if (path == user)
                return std::nullopt;
            continue;
        }
        list.existed = true;
        list.lineCount = int(parsed->lineCount());
        list.groups = parsed->presentHandlerGroups();
        for (const MimeAppsList::TypeLine& line : parsed->typeLines(key.canonical, key.aliases)) {
            const QString text = QString::fromUtf8(line.text);
            // A line kept as text must read back as the very bytes, and go back as one line.
            if (text.toUtf8() != line.text || !MimeAppsList::isPlainLine(text))
                return std::nullopt;
            list.lines.append({int(line.at), line.group, text});
        }
        lines.lists.append(list);
    }
    return lines;
}

QList<Association> GioHandlerDatabase::userDefaultsNaming(const QUrl& location) const
{
    const QString desktopFile = desktopFileId(location.toLocalFile());
    const MimeBridge bridge = m_types->bridge();
    QList<Association> named;
    for (const QString& path : QStringList{userList()} + desktopSpecificLists()) {
        // Only a list the desktop can read names anything; a FIFO in its place is never opened.
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            continue;
        const auto list = MimeAppsList::parse(file.readAll(), path);
        if (!list)
            continue;
        const QByteArray group = MimeAppsList::defaultApplications.toUtf8();
        for (const QByteArray& key : list->keys(group)) {
            const auto items = list->items(group, key);
            if (!items || !items->contains(desktopFile))
                continue;
            const QString type = QString::fromUtf8(key);
            const Association association =
                type.startsWith(MimeBridge::schemePrefix)
                    ? Association::urlScheme(type.mid(MimeBridge::schemePrefix.size()))
                    : Association::contentType(bridge.identifier(typeNamed(type)));
            if (!named.contains(association))
                named.append(association);
        }
    }
    return named;
}

std::expected<LinesRestored, LinesNotRestored>
GioHandlerDatabase::restoreUserLinesForType(const ListLines& lines, const QString& systemType,
                                            const QStringList& changedTo, PreviousDefault previous,
                                            const QList<ListLines>& undoneLater)
{
    return restoreUserLines(lines, systemType, changedTo, previous, undoneLater);
}

std::expected<LinesRestored, LinesNotRestored>
GioHandlerDatabase::restoreUserLinesForURL(const ListLines& lines, const QUrl& url,
                                           const QStringList& changedTo, PreviousDefault previous,
                                           const QList<ListLines>& undoneLater)
{
    return restoreUserLines(lines, MimeBridge::schemeType(url.scheme()), changedTo, previous, undoneLater);
}

void GioHandlerDatabase::awaitDefault(const ListLines& lines, const QUrl& location) const
{
    waitForGio(lines.key, desktopFileId(location.toLocalFile()));
}

std::expected<LinesRestored, LinesNotRestored>
GioHandlerDatabase::restoreUserLines(const ListLines& lines, const QString& type,
                                     const QStringList& changedTo, PreviousDefault previous,
                                     const QList<ListLines>& undoneLater)
{
    if (auto wrong = HandlerLists::problem())
        return std::unexpected(LinesNotRestored{*wrong});
    ListKey key = listKeyOf(type);
    // Records made before a type with two names was known by the name the desktop reads hold the lines of
    // its other name, the one they were read from and written under: they go back there.
    if (lines.key != key.canonical && DeclaredMimeTypes::current().namesOf(type).contains(lines.key))
        key = listKeyOf(lines.key);
    // A record is read from a file: it may name only the type's own lines, in the lists a change writes.
    if (auto refused = recordedLinesProblem(lines, key))
        return std::unexpected(LinesNotRestored{*refused, true});

    QStringList changedToEntries;
    for (const QString& bundleID : changedTo)
        if (MimeAppsList::isWritableName(bundleID))
            changedToEntries.append(bundleID + desktopSuffix);
    const TypeLinesUndo undo(key.canonical, key.aliases, changedToEntries);
    const QDir config(QFile::decodeName(g_get_user_config_dir()));
    // The user's list is edited first, and says whether the default the change set still stands.
    auto stands = std::make_shared<bool>(true);
    QList<MimeAppsFile::Edit> edits;
    // Each list's lines go back where they were read from, also to the list of a desktop whose session this
    // is not: a change made in that session took the type's default out of it. Lists that lead to one file
    // now are one list, and get one list's lines, once: the first's where they all had the same, else those
    // of the list that is that file itself, the others having been made links to it since (where each of
    // them is a link, the first's again).
    QStringList files;
    for (const ListLines::List& list : lines.lists) {
        const QString path = config.filePath(list.name);
        files.append(MimeAppsFile::fileBehind(path).value_or(path));
    }
    const auto sharing = [&](const QString& file) {
        QList<qsizetype> lists;
        for (qsizetype i = 0; i < files.size(); ++i)
            if (files.at(i) == file)
                lists.append(i);
        return lists;
    };
    const auto putBackIn = [&](const QString& file) {
        const QList<qsizetype> lists = sharing(file);
        const qsizetype first = lists.first();
        if (std::ranges::all_of(
                lists, [&](qsizetype i) { return sameLines(lines.lists.at(i), lines.lists.at(first)); }))
            return first;
        const auto itself = std::ranges::find_if(lists, [&](qsizetype i) {
            return !QFileInfo(config.filePath(lines.lists.at(i).name)).isSymLink();
        });
        return itself != lists.end() ? *itself : first;
    };
    QStringList notBack;
    for (qsizetype i = 0; i < lines.lists.size(); ++i) {
        const ListLines::List& list = lines.lists.at(i);
        const bool shared = i == 0;
        const QString path = config.filePath(list.name);
        if (const qsizetype chosen = putBackIn(files.at(i)); chosen != i) {
            if (!list.lines.isEmpty() && !sameLines(list, lines.lists.at(chosen)))
                notBack.append(sharesItsFile(list, lines.lists.at(chosen), key.canonical));
            continue;
        }
        TypeLinesUndo::Before before{list.groups, list.lineCount, {}, laterIn(list, undoneLater, key)};
        for (const ListLines::Line& line : list.lines)
            before.lines.append({line.at, line.group, line.text.toUtf8()});
        // A record of an earlier version holds a file that was both the user's list and a desktop's own
        // twice, alike, and its change took the default out of it as out of a desktop's own list.
        const bool alsoADesktopsOwn = shared && std::ranges::any_of(sharing(files.at(i)), [&](qsizetype j) {
                                          return j > 0 && sameAsFound(lines.lists.at(j), list);
                                      });
        auto edit = [undo, before, shared, alsoADesktopsOwn, stands, previous](MimeAppsList& edited) {
            if (shared)
                *stands = previous == PreviousDefault::Always ||
                          undo.defaultStands(edited, before, alsoADesktopsOwn);
            return undo.apply(edited, before,
                              shared ? TypeLinesUndo::Role::Shared : TypeLinesUndo::Role::DesktopOwn,
                              *stands);
        };
        // A desktop's list with nothing of the type to put back is left alone where the desktop ignores it.
        edits.append({path, edit, !shared && list.lines.isEmpty(), !list.existed});
    }
    if (auto written = MimeAppsFile::update(edits); !written)
        return std::unexpected(LinesNotRestored{written.error().sentence});
    if (!*stands)
        return LinesRestored{RestoredLines::LaterDefaultKept, notBack.join(u' ')};
    // The lists no longer read as they did when the change was made, so none of them is the judge of
    // whether the old default is back.
    if (!notBack.isEmpty())
        return LinesRestored{RestoredLines::AsRecordedForAnotherDesktop, notBack.join(u' ')};
    // Only a session of the desktops the change was made in reads the lists as the change did; a list that is
    // another's file is that list.
    QStringList recordedDesktopLists;
    for (qsizetype i = 1; i < lines.lists.size(); ++i)
        if (!files.first(i).contains(files.at(i)))
            recordedDesktopLists.append(lines.lists.at(i).name);
    return recordedDesktopLists == desktopListNamesOfTheirOwn() ? RestoredLines::AsRecorded
                                                                : RestoredLines::AsRecordedForAnotherDesktop;
}

std::expected<void, NotWritten>
GioHandlerDatabase::updateUserLists(const std::function<bool(MimeAppsList&)>& edit,
                                    const std::function<bool(MimeAppsList&)>& shadowing)
{
    QList<MimeAppsFile::Edit> edits{{userList(), edit, false}};
    // A desktop's list that is the user's file is the user's list: nothing in it hides that list's lines.
    for (const QString& list : desktopSpecificLists()) {
        const QFileInfo info(list);
        if (info.exists() || info.isSymLink())
            edits.append(
                {.path = list, .edit = shadowing, .mayBeIgnored = true, .onlyOnAFileOfItsOwn = true});
    }
    return MimeAppsFile::update(edits);
}

std::expected<void, QString> GioHandlerDatabase::open(const QList<QUrl>& urls, const QUrl& location)
{
    const QString path = location.toLocalFile();
    if (!isInApplicationsFolder(path))
        return std::unexpected(notInstalled(path));
    // GIO's own entry reads every handler list before anything else. While one of them is no file, the
    // entry's command starts the way GIO starts a command line, which reads none of them.
    if (HandlerLists::problem())
        return launchCommand(path, urls);
    GObjectRef<GDesktopAppInfo> info(
        installedEntry(g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData())));
    if (!info.object)
        return std::unexpected(notInstalled(path));
    return launch(info.object, urls, path);
}

bool GioHandlerDatabase::isInApplicationsFolder(const QString& path)
{
    if (!path.endsWith(desktopSuffix) || !QDir::isAbsolutePath(path))
        return false;
    // Where the entry really lies: its folder with every symlink and ".." resolved on the real tree, so a
    // folder linked outside, or walked back out of with "..", leads outside. The entry itself may be a link
    // placed in the folder, as Flatpak exports and Nix profiles install theirs. The applications folders
    // are resolved too: one may be reached through a link.
    const QString folder = QFileInfo(QFileInfo(path).path()).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    return std::ranges::any_of(applicationsFolders(), [&folder](const QString& applications) {
        const QString canonical = QFileInfo(applications).canonicalFilePath();
        return !canonical.isEmpty() && (folder == canonical || folder.startsWith(canonical + u'/'));
    });
}

QString GioHandlerDatabase::desktopFileId(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString& folder : applicationsFolders()) {
        const QString prefix = QDir::cleanPath(folder) + u'/';
        if (clean.startsWith(prefix))
            return clean.mid(prefix.size()).replace(u'/', u'-');
    }
    return QFileInfo(clean).fileName();
}

QString GioHandlerDatabase::userList()
{
    return QDir(QFile::decodeName(g_get_user_config_dir())).filePath(QStringLiteral("mimeapps.list"));
}

QStringList GioHandlerDatabase::desktopSpecificLists()
{
    QStringList lists;
    const QDir config(QFile::decodeName(g_get_user_config_dir()));
    for (const QByteArray& desktop : CurrentDesktops::names())
        lists.append(config.filePath(QFile::decodeName(desktop) + QStringLiteral("-mimeapps.list")));
    return lists;
}
