#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// The glob patterns of shared-mime-info's globs2 files ("weight:type:pattern[:flags]" a line), for a quick
// answer to which type a file name's patterns give it wherever that answer cannot depend on how
// QMimeDatabase ranks its matches: every pattern that matches the name belongs to one type, and each is a
// plain suffix ("*.txt", "*~"). A name that a whole-name or wildcard pattern may match, or that patterns of
// two types match, is left to the database.
class FileNameGlobs
{
public:
    enum class Outcome
    {
        noMatch,
        oneType,
        unclear
    };
    struct Match
    {
        Outcome outcome = Outcome::unclear;
        QString type;
        bool operator==(const Match&) const = default;
    };

    // Adds the lines of one globs2 file.
    void add(const QByteArray& globs2);
    // Adds the lines of one aliases file ("alias type" a line): a pattern may name a type by an alias, which
    // the database then answers with the type it stands for.
    void addAliases(const QByteArray& aliases);
    Match match(const QString& fileName) const;

private:
    void addPattern(const QString& type, const QByteArray& pattern, bool caseSensitive);

    // Looked up by part of a name without a copy of it.
    struct Hash : std::hash<std::string_view>
    {
        using is_transparent = void;
    };
    template<class Value>
    using ByText = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;
    using Texts = std::unordered_set<std::string, Hash, std::equal_to<>>;

    // Plain suffixes without their "*", in lower case, and the types whose patterns they are.
    ByText<QStringList> m_suffixes;
    // A name that a case-sensitive suffix matches in any case is the database's call.
    Texts m_caseSensitiveSuffixes;
    Texts m_names;
    struct Wildcard
    {
        std::string pattern;
        // The plain text it starts and ends with, in lower case: most names are told apart by these alone.
        std::string head;
        std::string tail;
    };
    QList<Wildcard> m_wildcards;
    // Types a folder took every pattern from ("__NOGLOBS__"): which folder's patterns count is the database's
    // call.
    QSet<QString> m_withoutGlobs;
    QSet<QString> m_aliases;
    // A line not understood: every name is left to the database.
    bool m_unclear = false;
};
