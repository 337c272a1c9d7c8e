#include "DeclaredMimeParents.h"

#include "RegularFile.h"

#include <QDir>
#include <QtEndian>

#include <cstring>
#include <optional>

namespace {

void add(QHash<QString, QStringList>& parents, const QString& type, const QString& parent)
{
    QStringList& list = parents[type];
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
    std::optional<QString> text(quint64 offset) const
    {
        if (offset >= quint64(m_bytes.size()))
            return std::nullopt;
        const char* start = m_bytes.constData() + offset;
        const void* end = std::memchr(start, '\0', size_t(quint64(m_bytes.size()) - offset));
        if (!end)
            return std::nullopt;
        return QString::fromUtf8(start, static_cast<const char*>(end) - start);
    }

private:
    const QByteArray& m_bytes;
};

} // namespace

namespace DeclaredMimeParents {

bool addFromCache(const QByteArray& cache, QHash<QString, QStringList>& parents)
{
    // Version 1.x: the offset of the parent list is the third number of the header.
    const CacheBytes bytes(cache);
    if (cache.size() < 12 || qFromBigEndian<quint16>(cache.constData()) != 1)
        return false;
    const auto list = bytes.number(8);
    const auto entries = list ? bytes.number(*list) : std::nullopt;
    if (!entries)
        return false;
    QHash<QString, QStringList> found;
    for (quint64 i = 0; i < *entries; ++i) {
        const quint64 entry = quint64(*list) + 4 + 8 * i;
        const auto typeAt = bytes.number(entry);
        const auto parentsAt = bytes.number(entry + 4);
        const auto type = typeAt ? bytes.text(*typeAt) : std::nullopt;
        const auto count = parentsAt ? bytes.number(*parentsAt) : std::nullopt;
        if (!type || !count)
            return false;
        for (quint64 p = 0; p < *count; ++p) {
            const auto parentAt = bytes.number(quint64(*parentsAt) + 4 + 4 * p);
            const auto parent = parentAt ? bytes.text(*parentAt) : std::nullopt;
            if (!parent)
                return false;
            add(found, *type, *parent);
        }
    }
    if (parents.isEmpty()) {
        parents = std::move(found);
        return true;
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        for (const QString& parent : it.value())
            add(parents, it.key(), parent);
    }
    return true;
}

void addFromSubclasses(const QByteArray& text, QHash<QString, QStringList>& parents)
{
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 2 && !fields[0].isEmpty() && !fields[1].isEmpty())
            add(parents, QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
    }
}

QHash<QString, QStringList> read(const QStringList& mimeFolders)
{
    QHash<QString, QStringList> parents;
    for (const QString& folder : mimeFolders) {
        const auto cache = RegularFile::readAll(QDir(folder).filePath(QStringLiteral("mime.cache")));
        if (cache && addFromCache(*cache, parents))
            continue;
        if (const auto subclasses = RegularFile::readAll(QDir(folder).filePath(QStringLiteral("subclasses"))))
            addFromSubclasses(*subclasses, parents);
    }
    return parents;
}

} // namespace DeclaredMimeParents
