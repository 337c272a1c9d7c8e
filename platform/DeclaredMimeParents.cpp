/*
 * Gathers the declared parents of a MIME type from a list of folders, each read once and kept as a
 * Folder in m_folders. addCache checks the offsets of a binary cache's parent list before keeping
 * it, and the lookups rely on that: they dereference results without testing them. An ordered
 * cache keeps its bytes and is searched by parentsIn; an unordered one, like a text file, becomes
 * a hash. The lookup walks the folders in the order they were added and drops repeated parents, so
 * that order decides the order of the result.
 */
#include "DeclaredMimeParents.h"

#include "RegularFile.h"

#include <QDir>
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
        // The 64-bit sum cannot wrap for offsets built from the cache's 32-bit numbers. In 12
        // bytes, offset 8 is the last that can be read.
        if (offset + 4 > quint64(m_bytes.size()))
            return std::nullopt;
        return qFromBigEndian<quint32>(m_bytes.constData() + offset);
    }
    std::optional<std::string_view> text(quint64 offset) const
    {
        if (offset >= quint64(m_bytes.size()))
            return std::nullopt;
        const char* start = m_bytes.constData() + offset;
        // The search stops at the end of the bytes, so a string without its NUL is refused instead
        // of read past the end.
        const void* end = std::memchr(start, '\0', size_t(quint64(m_bytes.size()) - offset));
        if (!end)
            return std::nullopt;
        return std::string_view(start, size_t(static_cast<const char*>(end) - start));
    }

private:
    // Held by reference: the byte array must outlive this reader and the views that text returns.
    const QByteArray& m_bytes;
};

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

DeclaredMimeParents DeclaredMimeParents::read(const QStringList& mimeFolders)
{
    DeclaredMimeParents parents;
    for (const QString& folder : mimeFolders) {
        const auto cache = RegularFile::readAll(QDir(folder).filePath(QStringLiteral("mime.cache")));
        // A rejected cache adds no Folder, so falling back to the text file cannot count the
        // folder twice.
        if (cache && parents.addCache(*cache))
            continue;
        if (const auto subclasses = RegularFile::readAll(QDir(folder).filePath(QStringLiteral("subclasses"))))
            parents.addSubclasses(*subclasses);
    }
    return parents;
}

bool DeclaredMimeParents::addCache(const QByteArray& cache)
{
    // Version 1.x: the offset of the parent list is the third number of the header.
    const CacheBytes bytes(cache);
    if (cache.size() < 12 || qFromBigEndian<quint16>(cache.constData()) != 1)
        return false;
    const auto list = bytes.number(8);
    const auto entries = list ? bytes.number(*list) : std::nullopt;
    if (!entries)
        return false;
    // Every entry is checked now, so a lookup never meets a broken one; whether the types come in order
    // decides how they are looked up.
    bool inOrder = true;
    std::string_view previous;
    for (quint64 i = 0; i < *entries; ++i) {
        // The count takes 4 bytes and each entry 8, the type's offset and then the parents'
        // offset: with the list at 100, entry 1 is at 112 and its second number at 116.
        const quint64 entry = quint64(*list) + 4 + 8 * i;
        const auto typeAt = bytes.number(entry);
        const auto parentsAt = bytes.number(entry + 4);
        const auto type = typeAt ? bytes.text(*typeAt) : std::nullopt;
        const auto count = parentsAt ? bytes.number(*parentsAt) : std::nullopt;
        if (!type || !count)
            return false;
        // A count larger than the bytes can hold fails at the first number outside them.
        for (quint64 p = 0; p < *count; ++p) {
            const auto parentAt = bytes.number(quint64(*parentsAt) + 4 + 4 * p);
            if (!parentAt || !bytes.text(*parentAt))
                return false;
        }
        // Equal neighbours still count as ordered, since parentsIn collects a whole run of them.
        inOrder = inOrder && (i == 0 || previous <= *type);
        previous = *type;
    }

    Folder folder;
    folder.sorted = {cache, *list, *entries};
    if (!inOrder) {
        // Read whole, as GLib walks such a list from end to end for every type.
        for (quint32 i = 0; i < *entries; ++i) {
            const quint64 entry = quint64(*list) + 4 + 8 * quint64(i);
            QStringList& parents = folder.parents[fromUtf8(*bytes.text(*bytes.number(entry)))];
            const quint32 parentsAt = *bytes.number(entry + 4);
            for (quint64 p = 0, count = *bytes.number(parentsAt); p < count; ++p)
                add(parents, fromUtf8(*bytes.text(*bytes.number(quint64(parentsAt) + 4 + 4 * p))));
        }
        // With entries back at 0, a lookup turns to the hash for this folder.
        folder.sorted = {};
    }
    m_folders.append(std::move(folder));
    return true;
}

void DeclaredMimeParents::addSubclasses(const QByteArray& text)
{
    Folder folder;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith('#'))
            continue;
        // Two spaces between the names make three fields, so such a line is skipped.
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 2 && !fields[0].isEmpty() && !fields[1].isEmpty())
            add(folder.parents[QString::fromUtf8(fields[0])], QString::fromUtf8(fields[1]));
    }
    m_folders.append(std::move(folder));
}

void DeclaredMimeParents::parentsIn(const SortedCache& cache, const QByteArray& type, QStringList& parents)
{
    // Every entry was checked when the cache was read.
    const CacheBytes bytes(cache.bytes);
    const auto typeOf = [&](quint32 i) {
        return *bytes.text(*bytes.number(quint64(cache.list) + 4 + 8 * quint64(i)));
    };
    const std::string_view wanted(type.constData(), size_t(type.size()));
    // Finds the first entry not less than the wanted type: among a, b, b, c, looking for b tries
    // 2, 1 and 0 and ends with low at 1, so the loop below takes entries 1 and 2.
    quint32 low = 0;
    quint32 high = cache.entries;
    while (low < high) {
        const quint32 middle = low + (high - low) / 2;
        if (typeOf(middle) < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    // A type listed more than once has the parents of every entry, as GLib reads them.
    for (quint32 i = low; i < cache.entries && typeOf(i) == wanted; ++i) {
        const quint32 parentsAt = *bytes.number(quint64(cache.list) + 4 + 8 * quint64(i) + 4);
        for (quint64 p = 0, count = *bytes.number(parentsAt); p < count; ++p)
            add(parents, fromUtf8(*bytes.text(*bytes.number(quint64(parentsAt) + 4 + 4 * p))));
    }
}

QStringList DeclaredMimeParents::of(const QString& type) const
{
    QStringList parents;
    QByteArray utf8;
    for (const Folder& folder : m_folders) {
        if (folder.sorted.entries > 0) {
            if (utf8.isEmpty())
                utf8 = type.toUtf8();
            parentsIn(folder.sorted, utf8, parents);
        } else if (const auto found = folder.parents.constFind(type); found != folder.parents.constEnd()) {
            for (const QString& parent : *found)
                add(parents, parent);
        }
    }
    return parents;
}
