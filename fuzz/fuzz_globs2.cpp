// A globs2 file of a MIME folder, read for the weights of its "*.ext" patterns and for the types its patterns
// give file names. Every pattern listed has a place among the lines and at least the weight of each of its
// lines, and reading the same file again (as a second MIME folder holding the same lines) changes no rank: a
// pattern keeps its highest weight and its first place; read for its extension alone, it has that rank too.
// A name "x.ext" of a "*.ext" line without a wildcard is never said to match nothing and can only have that
// line's type as its one type, and the same lines read twice answer alike.
// Seeds: fuzz/corpus/globs2/.

#include "FileNameGlobs.h"
#include "FuzzSupport.h"
#include "GlobWeights.h"

#include <algorithm>

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    GlobWeights once;
    once.add(bytes);
    FUZZ_CHECK(once.size() <= bytes.count('\n') + 1);
    GlobWeights twice = once;
    twice.add(bytes);
    FUZZ_CHECK(twice.size() == once.size());
    FileNameGlobs names;
    names.add(bytes);
    FileNameGlobs namesTwice = names;
    namesTwice.add(bytes);
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        if (line.trimmed().startsWith('#') || fields.size() < 3 || !fields[2].startsWith("*."))
            continue;
        const QString type = QString::fromUtf8(fields[1]);
        const QString extension = QString::fromUtf8(fields[2].mid(2));
        const GlobWeights::Rank rank = once.rank(type, extension);
        FUZZ_CHECK(rank.position <= bytes.count('\n'));
        FUZZ_CHECK(rank.weight >= fields[0].toInt());
        FUZZ_CHECK(twice.rank(type, extension) == rank);
        // Read for that one extension alone, the pattern has the same rank.
        GlobWeights alone;
        alone.add(bytes, {extension});
        FUZZ_CHECK(alone.rank(type, extension) == rank);
        FUZZ_CHECK(alone.typesWith(extension).contains(type));

        const QString fileName = QStringLiteral("x.") + extension;
        const FileNameGlobs::Match match = names.match(fileName);
        FUZZ_CHECK(namesTwice.match(fileName) == match);
        // A pattern with a wildcard in its extension need not match that text.
        if (std::ranges::any_of(extension, [](QChar c) { return c == u'*' || c == u'?' || c == u'['; }))
            continue;
        FUZZ_CHECK(match.outcome != FileNameGlobs::Outcome::noMatch);
        if (match.outcome == FileNameGlobs::Outcome::oneType)
            FUZZ_CHECK(match.type == type);
    }
    return 0;
}
