#include "DeclaredMimeTypes.h"

#include "RegularFile.h"

#include <QDir>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>
#include <optional>
#include <string_view>

namespace {

void add(QStringList& list, const QString& parent)
{
    if (!list.contains(parent))
        list.append(parent);
}

// Reads the big-endian numbers and NUL-ended strings of a cache, refusing anything outside it.
class CacheBytes
{
public:
    explicit CacheBytes(const QByteArray& bytes)
        : m_bytes(bytes)
    {}

    std::optional<quint32> number(quint64 offset) const
    {
        if (offset + 4 > quint64(m_bytes.size()))
            return std::nullopt;
        return qFromBigEndian<quint32>(m_bytes.constData() + offset);
    }
    std::optional<std::string_view> text(quint64 offset) const
    {
        if (offset >= quint64(m_bytes.size()))
            return std::nullopt;
        const char* start = m_bytes.constData() + offset;
        const void* end = std::memchr(start, '\0', size_t(quint64(m_bytes.size()) - offset));
        if (!end)
            return std::nullopt;
        return std::string_view(start, size_t(static_cast<const char*>(end) - start));
    }
    // Only for offsets checked before.
    std::string_view checkedText(quint64 numberAt) const { return *text(*number(numberAt)); }

private:
    const QByteArray& m_bytes;
};

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Entry i of a list of pairs of offsets.
quint64 entryAt(quint32 list, quint64 i)
{
    return quint64(list) + 4 + 8 * i;
}

// Adds the parents entry i of a checked parent list names.
void addParentsOfEntry(const CacheBytes& bytes, quint32 list, quint64 i, QStringList& parents)
{
    const quint32 parentsAt = *bytes.number(entryAt(list, i) + 4);
    for (quint64 p = 0, count = *bytes.number(parentsAt); p < count; ++p)
        add(parents, fromUtf8(bytes.checkedText(quint64(parentsAt) + 4 + 4 * p)));
}

// Whether GLib takes the bytes for a cache: version 1.1 or 1.2, whatever follows the version.
bool isCacheVersion(const QByteArray& cache)
{
    if (cache.size() < 4)
        return false;
    const quint16 minor = qFromBigEndian<quint16>(cache.constData() + 2);
    return qFromBigEndian<quint16>(cache.constData()) == 1 && minor >= 1 && minor <= 2;
}

} // namespace

DeclaredMimeTypes DeclaredMimeTypes::read(const QStringList& mimeFolders)
{
    // As GLib reads them: once any folder has a cache, aliases and parents come from the caches alone (one
    // it cannot read adds nothing), and no folder's plain files count. Only where no folder has a cache are
    // the "aliases" and "subclasses" files read.
    DeclaredMimeTypes fromCaches;
    bool anyCache = false;
    for (const QString& folder : mimeFolders) {
        const auto cache = RegularFile::readAll(QDir(folder).filePath(QStringLiteral("mime.cache")));
        if (cache && isCacheVersion(*cache)) {
            anyCache = true;
            fromCaches.addCache(*cache);
        }
    }
    if (anyCache)
        return fromCaches;
    DeclaredMimeTypes fromFiles;
    for (const QString& folder : mimeFolders) {
        const QDir dir(folder);
        fromFiles.addFiles(
            RegularFile::readAll(dir.filePath(QStringLiteral("aliases"))).value_or(QByteArray()),
            RegularFile::readAll(dir.filePath(QStringLiteral("subclasses"))).value_or(QByteArray()));
    }
    return fromFiles;
}

DeclaredMimeTypes DeclaredMimeTypes::current()
{
    return read(QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                          QStandardPaths::LocateDirectory));
}

bool DeclaredMimeTypes::addCache(const QByteArray& cache)
{
    // Version 1.x: the offsets of the alias and parent lists are the second and third numbers of the header.
    const CacheBytes bytes(cache);
    if (cache.size() < 12 || !isCacheVersion(cache))
        return false;
    Folder folder;
    folder.cache = cache;
    bool parentsInOrder = true;
    // Every entry is checked now, so a lookup never meets a broken one.
    const auto check = [&](quint64 headerAt, CacheList& list, bool isParents) {
        const auto at = bytes.number(headerAt);
        const auto entries = at ? bytes.number(*at) : std::nullopt;
        if (!entries)
            return false;
        list = {*at, *entries};
        std::string_view previous;
        for (quint64 i = 0; i < *entries; ++i) {
            const auto name =
                bytes.number(entryAt(*at, i)).and_then([&](quint32 o) { return bytes.text(o); });
            const auto value = bytes.number(entryAt(*at, i) + 4);
            if (!name || !value)
                return false;
            if (isParents) {
                const auto count = bytes.number(*value);
                if (!count)
                    return false;
                for (quint64 p = 0; p < *count; ++p) {
                    const auto parentAt = bytes.number(quint64(*value) + 4 + 4 * p);
                    if (!parentAt || !bytes.text(*parentAt))
                        return false;
                }
                parentsInOrder = parentsInOrder && (i == 0 || previous <= *name);
            } else if (!bytes.text(*value)) {
                return false;
            }
            previous = *name;
        }
        return true;
    };
    if (!check(4, folder.aliases, false) || !check(8, folder.parents, true))
        return false;

    // GLib walks the parent list from its start to the first entry of the type: a list out of order is read
    // whole now, keeping each type's first entry, instead of searched.
    if (!parentsInOrder) {
        for (quint64 i = 0; i < folder.parents.entries; ++i) {
            const QString type = fromUtf8(bytes.checkedText(entryAt(folder.parents.at, i)));
            if (!folder.parentLists.contains(type))
                addParentsOfEntry(bytes, folder.parents.at, i, folder.parentLists[type]);
        }
        folder.parents = {};
    }
    m_folders.append(std::move(folder));
    return true;
}

void DeclaredMimeTypes::addFiles(const QByteArray& aliases, const QByteArray& subclasses)
{
    const auto pairs = [](const QByteArray& text, const auto& take) {
        for (const QByteArray& line : text.split('\n')) {
            if (line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.trimmed().split(' ');
            if (fields.size() == 2 && !fields[0].isEmpty() && !fields[1].isEmpty())
                take(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
        }
    };
    Folder folder;
    pairs(aliases, [&](const QString& alias, const QString& type) {
        if (!folder.aliasTargets.contains(alias))
            folder.aliasTargets.insert(alias, type);
    });
    pairs(subclasses,
          [&](const QString& type, const QString& parent) { add(folder.parentLists[type], parent); });
    m_folders.append(std::move(folder));
}

std::optional<quint32> DeclaredMimeTypes::entryFoundByGLib(const QByteArray& cache, const CacheList& list,
                                                           const QByteArray& name)
{
    // GLib's own search, step for step: in a list out of order it misses names it holds, and of a name
    // listed more than once it finds whichever entry it meets first.
    const CacheBytes bytes(cache);
    const std::string_view wanted(name.constData(), size_t(name.size()));
    qint64 min = 0;
    qint64 max = qint64(list.entries) - 1;
    while (max >= min) {
        const qint64 middle = (min + max) / 2;
        const int order = bytes.checkedText(entryAt(list.at, quint64(middle))).compare(wanted);
        if (order < 0)
            min = middle + 1;
        else if (order > 0)
            max = middle - 1;
        else
            return quint32(middle);
    }
    return std::nullopt;
}

std::optional<quint32> DeclaredMimeTypes::firstEntryNamed(const QByteArray& cache, const CacheList& list,
                                                          const QByteArray& name)
{
    const CacheBytes bytes(cache);
    const auto nameOf = [&](quint32 i) { return bytes.checkedText(entryAt(list.at, i)); };
    const std::string_view wanted(name.constData(), size_t(name.size()));
    quint32 low = 0;
    quint32 high = list.entries;
    while (low < high) {
        const quint32 middle = low + (high - low) / 2;
        if (nameOf(middle) < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    return low < list.entries && nameOf(low) == wanted ? std::optional(low) : std::nullopt;
}

QString DeclaredMimeTypes::unaliased(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    for (const Folder& folder : m_folders) {
        if (folder.aliases.entries > 0) {
            if (const auto found = entryFoundByGLib(folder.cache, folder.aliases, utf8))
                return fromUtf8(CacheBytes(folder.cache).checkedText(entryAt(folder.aliases.at, *found) + 4));
        } else if (const auto found = folder.aliasTargets.constFind(name);
                   found != folder.aliasTargets.constEnd()) {
            return *found;
        }
    }
    return name;
}

QStringList DeclaredMimeTypes::parentsOf(const QString& type) const
{
    QStringList parents;
    const QByteArray utf8 = type.toUtf8();
    for (const Folder& folder : m_folders) {
        if (folder.parents.entries > 0) {
            // A type listed more than once has the parents of its first entry, where GLib's walk stops.
            if (const auto first = firstEntryNamed(folder.cache, folder.parents, utf8))
                addParentsOfEntry(CacheBytes(folder.cache), folder.parents.at, *first, parents);
        } else if (const auto found = folder.parentLists.constFind(type);
                   found != folder.parentLists.constEnd()) {
            for (const QString& parent : *found)
                add(parents, parent);
        }
    }
    return parents;
}

namespace {

// The names of a cache list's entries.
void addNames(const QByteArray& cache, quint32 list, quint32 entries, QStringList& names, QSet<QString>& seen)
{
    const CacheBytes bytes(cache);
    for (quint64 i = 0; i < entries; ++i) {
        const QString name = fromUtf8(bytes.checkedText(entryAt(list, i)));
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
}

template<class Hash>
void addKeys(const Hash& hash, QStringList& names, QSet<QString>& seen)
{
    for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
        if (!seen.contains(it.key())) {
            seen.insert(it.key());
            names.append(it.key());
        }
    }
}

} // namespace

QStringList DeclaredMimeTypes::aliases() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Folder& folder : m_folders) {
        addNames(folder.cache, folder.aliases.at, folder.aliases.entries, names, seen);
        addKeys(folder.aliasTargets, names, seen);
    }
    return names;
}

QStringList DeclaredMimeTypes::typesWithParents() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Folder& folder : m_folders) {
        addNames(folder.cache, folder.parents.at, folder.parents.entries, names, seen);
        addKeys(folder.parentLists, names, seen);
    }
    return names;
}

QStringList DeclaredMimeTypes::namesOf(const QString& type) const
{
    QStringList names;
    if (unaliased(type) == type)
        names.append(type);
    for (const QString& alias : aliases()) {
        if (alias != type && unaliased(alias) == type)
            names.append(alias);
    }
    return names;
}
