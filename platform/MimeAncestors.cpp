#include "MimeAncestors.h"

#include "DeclaredMimeTypes.h"

#include <QMimeDatabase>
#include <QSet>

namespace {

const QString plainText = QStringLiteral("text/plain");
const QString bytes = QStringLiteral("application/octet-stream");

// The parent Qt gives a name that the database declares none for.
QString fallbackParent(const QString& name)
{
    const QStringView group = QStringView(name).left(name.indexOf(u'/'));
    if (group == u"text" && name != plainText)
        return plainText;
    if (group != u"inode" && group != u"all" && group != u"fonts" && group != u"print" && group != u"uri" &&
        name != bytes)
        return bytes;
    return {};
}

} // namespace

MimeAncestors::MimeAncestors(int generations)
    : m_generations(generations)
{}

MimeAncestors::MimeAncestors(Parents parents, int generations)
    : m_given(std::move(parents))
    , m_generations(generations)
{}

const QStringList& MimeAncestors::parentsOf(const QString& name)
{
    if (const auto found = m_parents.constFind(name); found != m_parents.constEnd())
        return *found;
    if (m_given)
        return *m_parents.insert(name, m_given(name));
    QStringList parents;
    const QMimeType type = QMimeDatabase().mimeTypeForName(name);
    if (!type.isValid()) {
        if (const QString parent = fallbackParent(name); !parent.isEmpty())
            parents.append(parent);
    } else if (type.name() != name) {
        // An alias: the type it stands for comes next.
        parents.append(type.name());
    } else {
        parents = type.parentMimeTypes();
    }
    return *m_parents.insert(name, parents);
}

QStringList MimeAncestors::walk(const QString& name, const QStringList& parents)
{
    QStringList listed;
    QSet<QString> seen{name};
    const auto list = [&](const QStringList& names) {
        for (const QString& parent : names) {
            if (!seen.contains(parent)) {
                seen.insert(parent);
                listed.append(parent);
            }
        }
    };
    // Each type's parents are listed when it is reached, and then each parent is walked in turn: Qt's order.
    // A type is walked once, or again only when a bound on generations may have cut its first walk short
    // and it is reached nearer now.
    struct Step
    {
        QStringList parents;
        qsizetype next = 0;
        int generation = 0; // of the type whose parents these are
    };
    QHash<QString, int> walkedAt{{name, 0}};
    QList<Step> steps{{parents, 0, 0}};
    list(parents);
    while (!steps.isEmpty()) {
        Step& step = steps.last();
        if (step.next == step.parents.size() || step.generation + 1 >= m_generations) {
            steps.removeLast();
            continue;
        }
        const QString parent = step.parents[step.next++];
        const int generation = step.generation + 1;
        if (const auto walked = walkedAt.constFind(parent);
            walked != walkedAt.constEnd() && (m_generations == everyGeneration || *walked <= generation))
            continue;
        walkedAt.insert(parent, generation);
        const QStringList& grand = parentsOf(parent);
        list(grand);
        steps.append({grand, 0, generation});
    }
    return listed;
}

QStringList MimeAncestors::of(const QMimeType& type)
{
    if (!type.isValid())
        return {};
    return walk(type.name(), type.parentMimeTypes());
}

QStringList MimeAncestors::of(const QString& name)
{
    return walk(name, parentsOf(name));
}

bool MimeAncestors::inherits(const QMimeType& type, const QString& ancestor)
{
    return type.isValid() && (type.name() == ancestor || of(type).contains(ancestor));
}

bool MimeAncestors::anyLoop(const DeclaredMimeTypes& declared)
{
    QHash<QString, QStringList> parents;
    const auto parentsOf = [&](const QString& name) -> const QStringList& {
        if (const auto found = parents.constFind(name); found != parents.constEnd())
            return *found;
        QStringList names;
        for (const QString& parent : declared.parentsOf(name))
            names.append(declared.unaliased(parent));
        if (names.isEmpty()) {
            if (const QString parent = fallbackParent(name); !parent.isEmpty())
                names.append(parent);
        }
        return *parents.insert(name, names);
    };
    // Depth first: a name met again while still on the path closes a loop. A loop holds at least one type
    // that declares parents, since Qt's own parents lead only towards plain text and bytes.
    enum class Mark
    {
        onPath,
        done
    };
    QHash<QString, Mark> marks;
    struct Step
    {
        QString name;
        qsizetype next = 0;
    };
    for (const QString& start : declared.typesWithParents()) {
        if (marks.contains(start))
            continue;
        QList<Step> path{{start, 0}};
        marks.insert(start, Mark::onPath);
        while (!path.isEmpty()) {
            Step& step = path.last();
            const QStringList& next = parentsOf(step.name);
            if (step.next == next.size()) {
                marks.insert(step.name, Mark::done);
                path.removeLast();
                continue;
            }
            const QString parent = next[step.next++];
            const auto mark = marks.constFind(parent);
            if (mark == marks.constEnd()) {
                marks.insert(parent, Mark::onPath);
                path.append({parent, 0});
            } else if (*mark == Mark::onPath) {
                return true;
            }
        }
    }
    return false;
}
