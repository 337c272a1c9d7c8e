#include "HandlerIndex.h"

#include "AssociationList.h"
#include "CurrentDesktops.h"
#include "GLibPath.h"
#include "HandlerLists.h"
#include "RegularFile.h"

#include <QFile>

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr const char* addedGroup = "Added Associations";
constexpr const char* cacheGroup = "MIME Cache";
const QByteArray desktopSuffix = QByteArrayLiteral(".desktop");

using GLibPath::joined;

enum class Kind
{
    folder,
    file,
    other
};

Kind kindOf(const QByteArray& path)
{
    struct stat info
    {};
    if (::stat(path.constData(), &info) != 0)
        return Kind::other;
    if (S_ISDIR(info.st_mode))
        return Kind::folder;
    return S_ISREG(info.st_mode) ? Kind::file : Kind::other;
}

bool isSymlink(const QByteArray& path)
{
    struct stat info
    {};
    return ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A list of desktop ids, each once, in the order first given; none when no line named the type. Nearly every
// list holds a few ids, which a look along the list finds sooner than a set, and without the set's memory;
// only a long one gets a set.
class IdList
{
public:
    bool isStarted() const { return m_ids.has_value(); }
    const QList<QByteArray>& ids() const
    {
        static const QList<QByteArray> empty;
        return m_ids ? *m_ids : empty;
    }
    bool contains(const QByteArray& id) const
    {
        if (!m_index.isEmpty())
            return m_index.contains(id);
        return m_ids && m_ids->contains(id);
    }
    void start()
    {
        if (!m_ids)
            m_ids.emplace();
    }
    void append(const QByteArray& id)
    {
        start();
        m_ids->append(id);
        if (!m_index.isEmpty())
            m_index.insert(id);
        else if (m_ids->size() > shortList)
            m_index = QSet<QByteArray>(m_ids->cbegin(), m_ids->cend());
    }

private:
    static constexpr qsizetype shortList = 16;
    std::optional<QList<QByteArray>> m_ids;
    QSet<QByteArray> m_index;
};

// Adds the ids not yet in the list and not excluded, keeping their order. A list not started yet takes
// every id as given, excluded or not: so a folder's [Removed Associations] keeps its own mimeinfo.cache
// from naming an application only when its [Added Associations] had a line for the type (even an empty one).
void extend(IdList& list, const QStringList& ids, const IdList* excluded)
{
    const bool started = list.isStarted();
    list.start();
    for (const QString& text : ids) {
        const QByteArray id = text.toUtf8();
        if (list.contains(id) || (started && excluded && excluded->contains(id)))
            continue;
        list.append(id);
    }
}

} // namespace

struct HandlerIndex::Seen
{
    FileStamp stamp;
    std::int64_t readAt = 0; // noted before the stamp was taken

    static Seen now(const QByteArray& path)
    {
        const std::int64_t readAt = FileStamp::now();
        return Seen{FileStamp::of(path), readAt};
    }
    // Whether what was read may differ from what is there now, by the stamps alone.
    bool isStale(const QByteArray& path) const
    {
        return stamp.isRacy(readAt) || FileStamp::of(path) != stamp;
    }
};

struct HandlerIndex::ListFile : AssociationList
{
    Seen seen;
    bool unreadable = false;
    quint64 serial = 0; // one for every read of a list, never used again
};

struct HandlerIndex::Listing
{
    struct Item
    {
        QByteArray name;
        Kind kind = Kind::other;
        bool isLink = false;
    };
    Seen seen;
    bool unreadable = false;
    QList<Item> items;
};

struct HandlerIndex::Tweaks
{
    IdList additions;
    IdList removals;
    IdList defaults;
};

struct HandlerIndex::Folder
{
    QByteArray path;
    bool isData = false;
    QHash<QByteArray, QByteArray> apps; // desktop id -> file
    QHash<QString, Tweaks> tweaks;      // by canonical MIME type
    // What the tweaks came from: the serials of the lists, in order, and the type names' generation.
    QList<quint64> sources;
    quint64 namesGeneration = 0;
};

struct HandlerIndex::Loaded
{
    QByteArray path;
    Seen seen;
    bool loads = false;
    bool hidden = false;
};

HandlerIndex::Folders HandlerIndex::Folders::fromEnvironment()
{
    Folders folders;
    folders.configDirs.append(QByteArray(g_get_user_config_dir()));
    for (const char* const* dir = g_get_system_config_dirs(); *dir; ++dir)
        folders.configDirs.append(QByteArray(*dir));
    folders.dataDirs.append(QByteArray(g_get_user_data_dir()));
    for (const char* const* dir = g_get_system_data_dirs(); *dir; ++dir)
        folders.dataDirs.append(QByteArray(*dir));
    folders.desktops = CurrentDesktops::names();
    return folders;
}

HandlerIndex::HandlerIndex(Folders folders, std::shared_ptr<DesktopEntryCache> entries, ChangeNotes notes)
    : m_folders(std::move(folders))
    , m_entries(std::move(entries))
    , m_watch(notes == ChangeNotes::kernel)
{}

HandlerIndex::~HandlerIndex() = default;

qsizetype HandlerIndex::rebuilds() const
{
    std::lock_guard lock(m_mutex);
    return m_rebuilds;
}

qsizetype HandlerIndex::answersWorkedOut() const
{
    std::lock_guard lock(m_mutex);
    return m_answersWorkedOut;
}

namespace {

// The index this thread holds still, if any.
thread_local const HandlerIndex* heldStill = nullptr;

} // namespace

std::shared_ptr<void> HandlerIndex::holdStill()
{
    {
        std::lock_guard lock(m_mutex);
        ensureCurrent();
    }
    const HandlerIndex* before = heldStill;
    heldStill = this;
    return std::shared_ptr<void>(nullptr, [before](void*) { heldStill = before; });
}

std::optional<quint64> HandlerIndex::entriesGeneration()
{
    std::lock_guard lock(m_mutex);
    ensureCurrent();
    if (m_unreadable)
        return std::nullopt;
    return m_entriesGeneration;
}

void HandlerIndex::noteWrite()
{
    std::lock_guard lock(m_mutex);
    m_forced = true;
    ensureCurrent();
}

void HandlerIndex::ensureCurrent()
{
    if (!m_built) {
        rebuild();
        return;
    }
    if (heldStill == this && !m_forced)
        return;
    // Always empty the queue, so notes of changes already looked at do not count again.
    const FolderWatch::Changes changes = m_watch.takeChanges();
    if (!changes.any() && changes.unwatched.isEmpty() && !m_forced)
        return;
    // A noted path is read again whatever its stamp says. Without notes (or after our own write) every stamp
    // is looked at, and a file read within a tick of its last change is read again too.
    const bool byStamps = changes.everything || m_forced;
    m_forced = false;
    const auto stale = [&](const QByteArray& path, const Seen& seen) {
        if (!changes.everything && changes.covers(path))
            return true;
        return (byStamps || changes.isUnwatched(path)) && seen.isStale(path);
    };
    if (forgetStale(stale))
        rebuild();
}

bool HandlerIndex::forgetStale(const std::function<bool(const QByteArray&, const Seen&)>& stale)
{
    bool any = false;
    const auto anyStale = [&](const QHash<QByteArray, Seen>& seen) {
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            if (stale(it.key(), it.value()))
                return true;
        }
        return false;
    };
    // Programs decide which entries load, and the MIME database what every type means: either changed,
    // everything that hangs on them is worked out again.
    if (anyStale(m_programStamps)) {
        m_programStamps.clear();
        any = true;
        m_answersStale = true;
    }
    if (anyStale(m_mimeStamps)) {
        m_mimeStamps.clear();
        any = true;
        m_answersStale = true;
    }
    if (m_listings.removeIf(
            [&](const QHash<QByteArray, Listing>::iterator it) { return stale(it.key(), it->seen); }) > 0) {
        any = true;
        m_answersStale = true;
    }
    // A list read again changes the answers for the types it named before and names now, and no others.
    any |= m_lists.removeIf([&](const QHash<QByteArray, ListFile>::iterator it) {
        if (!stale(it.key(), it->seen))
            return false;
        noteKeys(*it);
        return true;
    }) > 0;
    if (m_loaded.removeIf([&](const QHash<QByteArray, Loaded>::iterator it) {
            if (!stale(it.key(), it->seen))
                return false;
            m_entries->forget(it.key());
            return true;
        }) > 0) {
        ++m_entriesGeneration;
        any = true;
        m_answersStale = true;
    }
    return any;
}

void HandlerIndex::rebuild()
{
    ++m_rebuilds;
    m_built = true;
    m_unreadable = false;

    // Programs decide which entries load: when any of them changed, every entry is looked at again.
    if (m_programStamps.isEmpty()) {
        m_programs.clear();
        m_programStamps.clear();
        m_loaded.clear();
        ++m_entriesGeneration;
        m_answersStale = true;
        const QByteArray path = qgetenv("PATH");
        for (const QByteArray& dir :
             path.isEmpty() ? QList<QByteArray>{"/bin", "/usr/bin", "."} : path.split(':')) {
            const QByteArray folder = dir.isEmpty() ? QByteArrayLiteral(".") : dir;
            m_watch.watch(folder);
            m_programStamps.insert(folder, Seen::now(folder));
        }
    }

    if (m_mimeStamps.isEmpty()) {
        ++m_namesGeneration;
        m_unaliased.clear();
        m_types.clear();
        m_mimeStamps.clear();
        m_answersStale = true;
        for (const QByteArray& dataDir : m_folders.dataDirs) {
            const QByteArray folder = joined(dataDir, "mime");
            m_watch.watch(folder);
            const QByteArray cache = joined(folder, "mime.cache");
            m_mimeStamps.insert(cache, Seen::now(cache));
        }
        // Stamped first, so a change while they are read shows next time.
        m_mimeTypes = DeclaredMimeTypes::current();
    }

    // Listings and lists not found stale are reused; those no longer reached are forgotten afterwards.
    m_visited.clear();

    // The folders come in the same order every time; one whose lists were all kept keeps its tweaks.
    QList<Folder> previous = std::exchange(m_order, {});
    const auto read = [&](QByteArray path, bool isData) {
        Folder folder{std::move(path), isData, {}, {}, {}, 0};
        const qsizetype at = m_order.size();
        readFolder(folder, at < previous.size() ? &previous[at] : nullptr);
        m_order.append(std::move(folder));
    };
    m_foldersWithId.clear();
    for (const QByteArray& dir : m_folders.configDirs)
        read(dir, false);
    for (const QByteArray& dir : m_folders.dataDirs)
        read(joined(dir, "applications"), true);
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        for (auto it = m_order[i].apps.cbegin(); it != m_order[i].apps.cend(); ++it)
            m_foldersWithId[it.key()].append(i);
    }
    m_listings.removeIf(
        [this](QHash<QByteArray, Listing>::iterator it) { return !m_visited.contains(it.key()); });
    m_lists.removeIf([this](QHash<QByteArray, ListFile>::iterator it) {
        if (m_visited.contains(it.key()))
            return false;
        noteKeys(*it);
        return true;
    });
    forgetAnswers();
}

void HandlerIndex::noteKeys(const AssociationList& list)
{
    if (m_answersStale)
        return;
    for (const AssociationList::Group* group : {&list.added, &list.removed}) {
        for (const auto& [key, ids] : *group)
            m_changedKeys.insert(key);
    }
    for (const auto& [key, ids] : list.defaults)
        m_changedDefaultKeys.insert(key);
}

void HandlerIndex::forgetAnswers()
{
    if (m_answersStale) {
        m_defaults.clear();
        m_all.clear();
    } else if (!m_changedKeys.isEmpty() || !m_changedDefaultKeys.isEmpty()) {
        QSet<QString> changed;
        for (const QString& key : std::as_const(m_changedKeys))
            changed.insert(unaliased(key));
        QSet<QString> changedDefaults = changed;
        for (const QString& key : std::as_const(m_changedDefaultKeys))
            changedDefaults.insert(unaliased(key));
        const auto looksAt = [&](const QSet<QString>& types, const QString& mimeType) {
            return !types.isEmpty() && std::ranges::any_of(typesFor(mimeType), [&](const QString& type) {
                return types.contains(type);
            });
        };
        m_defaults.removeIf([&](const auto it) { return looksAt(changedDefaults, it.key()); });
        m_all.removeIf([&](const auto it) { return looksAt(changed, it.key()); });
    }
    m_changedKeys.clear();
    m_changedDefaultKeys.clear();
    m_answersStale = false;
}

void HandlerIndex::readFolder(Folder& folder, Folder* before)
{
    m_watch.watch(folder.path);
    if (folder.isData) {
        QSet<QPair<quint64, quint64>> path;
        list(folder.path, {}, folder.apps, path);
    }

    // Only the plain mimeapps.list of a folder may add or remove associations; a desktop's own list names
    // defaults.
    struct List
    {
        QByteArray path;
        const char* group; // the one that adds associations
        bool mayTweak;
    };
    QList<List> lists;
    for (const HandlerLists::Place& place :
         HandlerLists::in(folder.path, folder.isData, m_folders.desktops)) {
        const bool isCache = place.kind == HandlerLists::Kind::cache;
        lists.append({place.path, isCache ? cacheGroup : addedGroup,
                      isCache || place.kind == HandlerLists::Kind::list});
    }
    for (const List& list : lists) {
        const ListFile& file = listFile(list.path, list.group);
        if (file.unreadable)
            m_unreadable = true;
        folder.sources.append(file.serial);
    }
    folder.namesGeneration = m_namesGeneration;
    if (before && before->path == folder.path && before->sources == folder.sources &&
        before->namesGeneration == folder.namesGeneration) {
        folder.tweaks = std::move(before->tweaks);
        return;
    }

    for (const List& list : lists) {
        // Every list was read above; a copy shares its contents.
        const ListFile file = m_lists.value(list.path);
        if (list.mayTweak) {
            for (const auto& [key, ids] : file.added) {
                Tweaks& tweaks = folder.tweaks[unaliased(key)];
                extend(tweaks.additions, ids, &tweaks.removals);
            }
            for (const auto& [key, ids] : file.removed) {
                Tweaks& tweaks = folder.tweaks[unaliased(key)];
                extend(tweaks.removals, ids, &tweaks.additions);
            }
        }
        for (const auto& [key, ids] : file.defaults) {
            Tweaks& tweaks = folder.tweaks[unaliased(key)];
            extend(tweaks.defaults, ids, nullptr);
        }
    }
}

void HandlerIndex::list(const QByteArray& folder, const QByteArray& prefix,
                        QHash<QByteArray, QByteArray>& apps, QSet<QPair<quint64, quint64>>& path)
{
    m_watch.watch(folder);
    m_visited.insert(folder);
    auto cached = m_listings.find(folder);
    if (cached == m_listings.end()) {
        Listing listing;
        listing.seen = Seen::now(folder);
        if (listing.seen.stamp.exists) {
            if (DIR* dir = ::opendir(folder.constData())) {
                while (const dirent* item = ::readdir(dir)) {
                    const QByteArray name(item->d_name);
                    if (name == "." || name == "..")
                        continue;
                    Listing::Item entry{name, Kind::other, false};
                    switch (item->d_type) {
                    case DT_DIR:
                        entry.kind = Kind::folder;
                        break;
                    case DT_REG:
                        entry.kind = Kind::file;
                        break;
                    case DT_LNK:
                        entry.isLink = true;
                        entry.kind = kindOf(joined(folder, name));
                        break;
                    case DT_UNKNOWN:
                        entry.isLink = isSymlink(joined(folder, name));
                        entry.kind = kindOf(joined(folder, name));
                        break;
                    default:
                        break;
                    }
                    listing.items.append(entry);
                }
                ::closedir(dir);
            } else if (errno != ENOENT && errno != ENOTDIR) {
                listing.unreadable = true;
            }
        }
        cached = m_listings.insert(folder, listing);
    }
    if (cached->unreadable)
        m_unreadable = true;
    const FileStamp& stamp = cached->seen.stamp;
    if (!stamp.exists)
        return;
    // A folder reached again through a symbolic link on the way down would never end.
    const QPair<quint64, quint64> identity{stamp.device, stamp.inode};
    if (path.contains(identity))
        return;
    path.insert(identity);
    const QList<Listing::Item> items = cached->items;
    for (const Listing::Item& item : items) {
        const QByteArray itemPath = joined(folder, item.name);
        // A name that ends like an entry is one, whatever is there: a folder of that name is not walked, and
        // its id is taken by what loads as nothing.
        if (item.name.endsWith(desktopSuffix)) {
            // Two files with one id in one folder ("a-b.desktop" and "a/b.desktop"): the one listed last
            // counts, in the order the folders list their entries, subfolders at their place.
            apps.insert(prefix + item.name, itemPath);
            if (item.isLink)
                m_watch.watch(itemPath);
        } else if (item.kind == Kind::folder) {
            list(itemPath, prefix + item.name + '-', apps, path);
        }
    }
    path.remove(identity);
}

const HandlerIndex::ListFile& HandlerIndex::listFile(const QByteArray& path, const char* group)
{
    if (isSymlink(path))
        m_watch.watch(path);
    m_visited.insert(path);
    const auto cached = m_lists.constFind(path);
    if (cached != m_lists.constEnd())
        return *cached;

    ListFile file;
    file.serial = ++m_listsRead;
    file.seen = Seen::now(path);
    if (file.seen.stamp.exists) {
        // Only a regular file is read: GLib's reader would wait for ever on a FIFO, and refuses any other
        // kind of file, as the list of a file GLib refuses reads empty here. One we may not read is one GIO
        // must be asked about.
        if (const auto bytes = RegularFile::readAll(path)) {
            if (auto parsed = AssociationList::parse(*bytes, group))
                static_cast<AssociationList&>(file) = std::move(*parsed);
        } else if (bytes.error() == RegularFile::Failure::unreadable) {
            file.unreadable = true;
        }
    }
    noteKeys(file);
    return *m_lists.insert(path, file);
}

QString HandlerIndex::unaliased(const QString& mimeType)
{
    const auto found = m_unaliased.constFind(mimeType);
    if (found != m_unaliased.constEnd())
        return *found;
    const QString name = m_mimeTypes.unaliased(mimeType);
    m_unaliased.insert(mimeType, name);
    return name;
}

const QStringList& HandlerIndex::typesFor(const QString& mimeType)
{
    const auto found = m_types.constFind(mimeType);
    if (found != m_types.constEnd())
        return *found;
    // As GLib lists them: the type unaliased, then breadth first for each type listed, the name it stands
    // for and the parents declared for that, each once. A parent stays as declared: one named by an alias
    // brings in the type it stands for only at its own turn.
    // The database is outside input: a name met again, through a loop of parents or aliases, is not listed
    // again, and a long chain costs each of its names once.
    QStringList types{unaliased(mimeType)};
    QSet<QString> listed{types.first()};
    for (qsizetype i = 0; i < types.size(); ++i) {
        const QString own = unaliased(types[i]);
        const QStringList parents = m_mimeTypes.parentsOf(own);
        for (const QString& name : QStringList{own} + parents) {
            if (!listed.contains(name)) {
                listed.insert(name);
                types.append(name);
            }
        }
    }
    return *m_types.insert(mimeType, types);
}

bool HandlerIndex::isMasked(qsizetype folder, const QByteArray& id) const
{
    const auto found = m_foldersWithId.constFind(id);
    return found != m_foldersWithId.constEnd() && found->first() < folder;
}

template<class Enough>
bool HandlerIndex::lookUp(const QString& type, qsizetype folder, QList<QByteArray>& hits,
                          QSet<QByteArray>& seen, QSet<QByteArray>& blocked, Enough&& enough) const
{
    const auto found = m_order[folder].tweaks.constFind(type);
    if (found == m_order[folder].tweaks.constEnd())
        return false;
    for (const QByteArray& id : found->additions.ids()) {
        if (isMasked(folder, id) || blocked.contains(id) || seen.contains(id))
            continue;
        seen.insert(id);
        hits.append(id);
        if (enough(id))
            return true;
    }
    for (const QByteArray& id : found->removals.ids()) {
        if (isMasked(folder, id) || blocked.contains(id) || seen.contains(id))
            continue;
        blocked.insert(id);
    }
    return false;
}

bool HandlerIndex::findsProgram(const QString& program)
{
    const auto found = m_programs.constFind(program);
    if (found != m_programs.constEnd())
        return *found;
    const QByteArray name = QFile::encodeName(program);
    if (name.contains('/')) {
        const qsizetype slash = name.lastIndexOf('/');
        const QByteArray folder = slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
        m_watch.watch(folder);
        m_programStamps.insert(folder, Seen::now(folder));
    }
    gchar* path = g_find_program_in_path(name.constData());
    const bool exists = path != nullptr;
    if (path) {
        const QByteArray file(path);
        g_free(path);
        // A program reached through a link is gone when what the link leads to is.
        m_watch.watch(file);
        m_programStamps.insert(file, Seen::now(file));
    }
    m_programs.insert(program, exists);
    return exists;
}

const HandlerIndex::Loaded& HandlerIndex::loadFile(const QByteArray& path)
{
    const auto found = m_loaded.constFind(path);
    if (found != m_loaded.constEnd())
        return *found;
    Loaded loaded{path, Seen::now(path), false, false};
    const auto entry = m_entries->entry(path, loaded.seen.stamp, loaded.seen.readAt);
    if (entry && entry->type == QLatin1String("Application")) {
        loaded.loads = true;
        loaded.hidden = entry->hidden;
        if (entry->tryExec && !entry->tryExec->isEmpty() && !findsProgram(*entry->tryExec))
            loaded.loads = false;
        if (loaded.loads && entry->exec && !entry->exec->isEmpty()) {
            gint argc = 0;
            gchar** argv = nullptr;
            if (g_shell_parse_argv(entry->exec->toUtf8().constData(), &argc, &argv, nullptr) && argc > 0)
                loaded.loads = findsProgram(QString::fromUtf8(argv[0]));
            else
                loaded.loads = false;
            g_strfreev(argv);
        }
    }
    return *m_loaded.insert(path, loaded);
}

const HandlerIndex::Loaded* HandlerIndex::load(const QByteArray& id)
{
    const auto folders = m_foldersWithId.constFind(id);
    if (folders == m_foldersWithId.constEnd())
        return nullptr;
    for (const qsizetype folder : *folders) {
        const Loaded& loaded = loadFile(m_order[folder].apps.value(id));
        if (loaded.loads)
            return &loaded;
    }
    return nullptr;
}

HandlerIndex::Answer<std::optional<QByteArray>> HandlerIndex::defaultFor(const QString& mimeType)
{
    std::lock_guard lock(m_mutex);
    ensureCurrent();
    if (m_unreadable)
        return std::unexpected(Unanswered{});
    const auto memo = m_defaults.constFind(mimeType);
    if (memo != m_defaults.constEnd())
        return *memo;
    ++m_answersWorkedOut;
    const std::optional<QByteArray> answer = workOutDefault(mimeType, {});
    m_defaults.insert(mimeType, answer);
    return answer;
}

HandlerIndex::Answer<std::optional<QByteArray>> HandlerIndex::defaultWithout(const QString& mimeType,
                                                                             const QByteArray& desktopId)
{
    // Asked once for a type now and then (a hand-back, a file with no route): not remembered.
    std::lock_guard lock(m_mutex);
    ensureCurrent();
    if (m_unreadable)
        return std::unexpected(Unanswered{});
    ++m_answersWorkedOut;
    return workOutDefault(mimeType, desktopId);
}

std::optional<QByteArray> HandlerIndex::workOutDefault(const QString& mimeType, const QByteArray& setAside)
{
    std::optional<QByteArray> answer;
    QSet<QByteArray> blocked;
    for (const QString& type : typesFor(mimeType)) {
        // The defaults named for this type, then its associations; the first that loads wins, before any
        // parent type is looked at. Candidates only ever join at the end, so the first that loads is the
        // answer as soon as it joins: what comes after it is not looked at. The application set aside is
        // passed over as if no line named it.
        QList<QByteArray> candidates;
        QSet<QByteArray> seen;
        const auto loads = [&](const QByteArray& id) {
            if (id == setAside)
                return false;
            if (const Loaded* loaded = load(id))
                answer = loaded->path;
            return answer.has_value();
        };
        for (const Folder& folder : std::as_const(m_order)) {
            const auto tweaks = folder.tweaks.constFind(type);
            if (tweaks == folder.tweaks.constEnd())
                continue;
            for (const QByteArray& id : tweaks->defaults.ids()) {
                if (!seen.contains(id)) {
                    seen.insert(id);
                    candidates.append(id);
                }
            }
        }
        if (std::ranges::any_of(candidates, loads))
            break;
        for (qsizetype folder = 0; folder < m_order.size() && !answer; ++folder)
            lookUp(type, folder, candidates, seen, blocked, loads);
        if (answer)
            break;
    }
    return answer;
}

HandlerIndex::Answer<QList<QByteArray>> HandlerIndex::allFor(const QString& mimeType)
{
    std::lock_guard lock(m_mutex);
    ensureCurrent();
    if (m_unreadable)
        return std::unexpected(Unanswered{});
    const auto memo = m_all.constFind(mimeType);
    if (memo != m_all.constEnd())
        return *memo;
    ++m_answersWorkedOut;

    QList<QByteArray> hits;
    QSet<QByteArray> seen;
    QSet<QByteArray> blocked;
    for (const QString& type : typesFor(mimeType)) {
        for (qsizetype folder = 0; folder < m_order.size(); ++folder)
            lookUp(type, folder, hits, seen, blocked, [](const QByteArray&) { return false; });
    }
    QList<QByteArray> files;
    for (const QByteArray& id : std::as_const(hits)) {
        const Loaded* loaded = load(id);
        if (loaded && !loaded->hidden)
            files.append(loaded->path);
    }
    m_all.insert(mimeType, files);
    return files;
}

HandlerIndex::Answer<std::optional<QByteArray>> HandlerIndex::installedEntry(const QByteArray& desktopId)
{
    std::lock_guard lock(m_mutex);
    ensureCurrent();
    if (m_unreadable)
        return std::unexpected(Unanswered{});
    const Loaded* loaded = load(desktopId);
    if (!loaded || loaded->hidden)
        return std::nullopt;
    return loaded->path;
}

HandlerIndex::Answer<bool> HandlerIndex::isInstalledEntry(const QByteArray& path)
{
    std::lock_guard lock(m_mutex);
    ensureCurrent();
    // Any file may be asked about, also one outside the folders watched: its own stamp says whether what
    // is known of it still holds.
    const auto found = m_loaded.constFind(path);
    if (found != m_loaded.constEnd() && found->seen.isStale(path)) {
        m_loaded.erase(found);
        ++m_entriesGeneration;
    }
    const Loaded& loaded = loadFile(path);
    return loaded.loads && !loaded.hidden;
}
