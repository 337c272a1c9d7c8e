#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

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
    // Adds only the patterns of these extensions, each with the rank add() would give it: a question about
    // one extension need not keep every pattern.
    void add(const QByteArray& globs2, const QSet<QString>& extensions);
    // The rank of `type`'s "*.<extension>" pattern; the default weight, placed last, when none was listed.
    Rank rank(const QString& type, const QString& extension) const;
    // The types listed with a "*.<extension>" pattern, in no particular order.
    QStringList typesWith(const QString& extension) const;
    qsizetype size() const { return m_ranks.size(); }

private:
    static QString keyOf(const QString& type, const QString& extension);
    void addLines(const QByteArray& globs2, const QSet<QString>* extensions);

    QHash<QString, Rank> m_ranks;
    qsizetype m_position = 0;
};
