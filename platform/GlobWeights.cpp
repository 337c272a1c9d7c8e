/*
 * Parses globs2 text into a hash from type and extension to a rank, then answers lookups from that
 * hash. Both ways of adding share one parser and one running position, so files have to be added
 * in precedence order for ranks to compare across them. Lookups change nothing.
 */
#include "GlobWeights.h"

#include <QByteArrayView>

#include <algorithm>

void GlobWeights::add(const QByteArray& globs2)
{
    addLines(globs2, nullptr);
}

void GlobWeights::add(const QByteArray& globs2, const QSet<QString>& extensions)
{
    addLines(globs2, &extensions);
}

void GlobWeights::addLines(const QByteArray& globs2, const QSet<QString>* extensions)
{
    const QByteArrayView text(globs2);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // "weight:type:pattern", maybe with more fields after.
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        // Further fields are cut off: "50:text/x-c++src:*.C:cs" yields the pattern "*.C".
        qsizetype third = line.indexOf(':', second + 1);
        if (third < 0)
            third = line.size();
        const QByteArrayView pattern = line.sliced(second + 1, third - second - 1);
        if (!pattern.startsWith("*."))
            continue;
        // Counted before the extension filter, so skipped patterns still use up a place. If "*.a"
        // and "*.b" are the first two patterns, "*.b" gets position 1 even when only "b" is asked
        // for.
        const qsizetype position = m_position++;
        // Everything after "*." counts, case kept: "*.tar.gz" gives "tar.gz", which a lookup for
        // "gz" does not find.
        const QString extension = QString::fromUtf8(pattern.sliced(2));
        if (extensions && !extensions->contains(extension))
            continue;
        const QString key = keyOf(QString::fromUtf8(line.sliced(first + 1, second - first - 1)), extension);
        // Text that is not a number gives weight 0, not the default 50.
        const int weight = line.first(first).toInt();
        auto it = m_ranks.find(key);
        if (it == m_ranks.end())
            m_ranks.insert(key, {weight, position});
        else
            it->weight = std::max(it->weight, weight);
    }
}

GlobWeights::Rank GlobWeights::rank(const QString& type, const QString& extension) const
{
    return m_ranks.value(keyOf(type, extension));
}

QStringList GlobWeights::typesWith(const QString& extension) const
{
    const QString tail = u'\n' + extension;
    QStringList types;
    // The type comes first in the key, so finding types by extension walks the whole hash.
    for (auto it = m_ranks.cbegin(); it != m_ranks.cend(); ++it) {
        // A type's name holds no line feed: the key's first one ends it.
        if (it.key().endsWith(tail) && it.key().indexOf(u'\n') == it.key().size() - tail.size())
            types.append(it.key().first(it.key().size() - tail.size()));
    }
    return types;
}

QString GlobWeights::keyOf(const QString& type, const QString& extension)
{
    return type + u'\n' + extension;
}
