// A MIME folder's binary cache, read for its aliases and parent types: a cache it takes answers every name
// from its own bytes (the sanitizers watch every read), each type's parents once each, and the same cache
// read again as a second folder changes no answer. Every name read as a type stands for it, and the look for
// a loop of parents ends. The walk of a name's ancestors over the cache's parents and aliases ends, loops and
// names that are each other's alias included, with every name it can reach once, its parents first, and never
// the name itself. The names asked are those the cache holds.
// Seeds: fuzz/corpus/mime_cache/ (loops of parents, loops through aliases, names each the other's alias).

#include "DeclaredMimeTypes.h"
#include "FuzzSupport.h"
#include "MimeAncestors.h"

#include <QSet>

#include <algorithm>

namespace {

// Names walked per input: enough for every cache the seeds hold, few enough that a long chain stays fast.
constexpr qsizetype walkedNames = 64;

template<class List>
QSet<QString> asSet(const List& names)
{
    return QSet<QString>(names.cbegin(), names.cend());
}

// Every name reachable from `name` through `parents`, itself only where a loop leads back to it.
QSet<QString> reachable(const QString& name, const MimeAncestors::Parents& parents)
{
    QSet<QString> reached;
    QStringList next = parents(name);
    while (!next.isEmpty()) {
        const QString parent = next.takeLast();
        if (!reached.contains(parent)) {
            reached.insert(parent);
            next.append(parents(parent));
        }
    }
    return reached;
}

} // namespace

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    DeclaredMimeTypes once;
    if (!once.addCache(bytes))
        return 0;
    DeclaredMimeTypes twice = once;
    FUZZ_CHECK(twice.addCache(bytes));
    // Every NUL-ended run of the bytes is a name the cache may hold.
    QStringList names{QString(), QStringLiteral("text/plain")};
    for (const QByteArray& piece : bytes.split('\0')) {
        if (!piece.isEmpty() && piece.size() < 256)
            names.append(QString::fromUtf8(piece));
    }
    for (const QString& name : std::as_const(names)) {
        const QStringList parents = once.parentsOf(name);
        FUZZ_CHECK(QSet<QString>(parents.cbegin(), parents.cend()).size() == parents.size());
        FUZZ_CHECK(twice.parentsOf(name) == parents);
        FUZZ_CHECK(twice.unaliased(name) == once.unaliased(name));
        for (const QString& same : once.namesOf(name))
            FUZZ_CHECK(once.unaliased(same) == name);
    }
    FUZZ_CHECK(MimeAncestors::anyLoop(twice) == MimeAncestors::anyLoop(once));

    // As QMimeDatabase gives them to the walk: an alias's one parent is the type it stands for.
    const MimeAncestors::Parents parents = [&once](const QString& name) {
        const QString type = once.unaliased(name);
        return type != name ? QStringList{type} : once.parentsOf(name);
    };
    MimeAncestors walker(parents);
    MimeAncestors parentsOnly(parents, 1);
    for (const QString& name : names.first(std::min(names.size(), walkedNames))) {
        const QStringList ancestors = walker.of(name);
        FUZZ_CHECK(!ancestors.contains(name));
        FUZZ_CHECK(asSet(ancestors).size() == ancestors.size());
        QSet<QString> expected = reachable(name, parents);
        expected.remove(name);
        FUZZ_CHECK(asSet(ancestors) == expected);
        const QStringList first = parentsOnly.of(name);
        FUZZ_CHECK(ancestors.mid(0, first.size()) == first);
        QSet<QString> direct = asSet(parents(name));
        direct.remove(name);
        FUZZ_CHECK(asSet(first) == direct);
    }
    return 0;
}
