#include "GlobWeights.h"

#include "MimeListLines.h"

#include <QList>

#include <algorithm>

void GlobWeights::add(const QByteArray& globs2)
{
    for (const QByteArray& line : mimeListLines(globs2)) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3 || !fields[2].startsWith("*."))
            continue;
        const QString key = keyOf(QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2].mid(2)));
        const int weight = fields[0].toInt();
        auto it = m_ranks.find(key);
        if (it == m_ranks.end())
            m_ranks.insert(key, {weight, m_position});
        else
            it->weight = std::max(it->weight, weight);
        ++m_position;
    }
}

GlobWeights::Rank GlobWeights::rank(const QString& type, const QString& extension) const
{
    return m_ranks.value(keyOf(type, extension));
}

QString GlobWeights::keyOf(const QString& type, const QString& extension)
{
    return type + u'\n' + extension;
}
