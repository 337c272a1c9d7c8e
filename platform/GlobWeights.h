#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <limits>

// The weights of the "*.ext" patterns of shared-mime-info's globs2 files ("weight:type:pattern[:flags]" a
// line), which QMimeDatabase does not expose. Files are added in precedence order; a pattern listed twice
// keeps its highest weight and its first place.
class GlobWeights
{
public:
    struct Rank
    {
        int weight = 50;
        qsizetype position = std::numeric_limits<qsizetype>::max();
        bool operator==(const Rank&) const = default;
    };

    // Adds the lines of one globs2 file.
    void add(const QByteArray& globs2);
    // The rank of `type`'s "*.<extension>" pattern; the default weight, placed last, when none was listed.
    Rank rank(const QString& type, const QString& extension) const;
    qsizetype size() const { return m_ranks.size(); }

private:
    static QString keyOf(const QString& type, const QString& extension);

    QHash<QString, Rank> m_ranks;
    qsizetype m_position = 0;
};
