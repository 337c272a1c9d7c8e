// A MIME folder's binary cache, read for its aliases and parent types: a cache it takes answers every name
// from its own bytes (the sanitizers watch every read), each type's parents once each, and the same cache
// read again as a second folder changes no answer. Every name read as a type stands for it, and the look for
// a loop of parents ends. The names asked are those the cache holds.
// Seeds: fuzz/corpus/mime_cache/.

#include "DeclaredMimeTypes.h"
#include "FuzzSupport.h"
#include "MimeAncestors.h"

#include <QSet>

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
    return 0;
}
