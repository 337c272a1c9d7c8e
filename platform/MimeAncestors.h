#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>

class DeclaredMimeTypes;
class QMimeType;

// The ancestors of MIME types in the order QMimeType::allAncestors() gives them: a type's parents, then each
// parent's ancestors in turn, each name once, and the type itself never. The database is outside input, the
// user's own packages included: a type can be its own parent, or a parent of its parents, and Qt's own walk
// then recursed until the stack ran out. This walk keeps what it has been through, so every loop ends, needs
// no stack of the process's for a long chain, and follows a parent named by an alias to the type it stands
// for, as GIO does. Parents are asked once per walker.
class MimeAncestors
{
public:
    static constexpr int everyGeneration = std::numeric_limits<int>::max();
    // A name's parents as the walk follows them; for an alias, the type it stands for.
    using Parents = std::function<QStringList(const QString& name)>;

    // Only ancestors up to `generations` away (1: the parents alone).
    explicit MimeAncestors(int generations = everyGeneration);
    // The same walk over parents that QMimeDatabase does not give: a database read by hand.
    explicit MimeAncestors(Parents parents, int generations = everyGeneration);

    QStringList of(const QMimeType& type);
    // The ancestors of a name, its own parents asked like any other name's.
    QStringList of(const QString& name);
    // Whether `ancestor` is the type or one of its ancestors, as QMimeType::inherits() answers.
    bool inherits(const QMimeType& type, const QString& ancestor);

    // Whether any type of the database is an ancestor of itself as Qt walks parents when it weighs a file's
    // contents against its name: its declared parents, each alias taken for the type it stands for, and
    // Qt's own parent for a type that declares none. Qt's walk there never ends on a loop.
    static bool anyLoop(const DeclaredMimeTypes& declared);

private:
    const QStringList& parentsOf(const QString& name);
    QStringList walk(const QString& name, const QStringList& parents);

    Parents m_given;
    int m_generations;
    QHash<QString, QStringList> m_parents;
};
