// The file of one MIME type in a MIME folder (<media>/<subtype>.xml), read for the type's suffixes. Whatever
// it holds, each suffix comes once, carries no wildcard and is no empty text, and reading the same bytes
// again gives the same suffixes. Seeds: fuzz/corpus/mime_type_file/.

#include "FuzzSupport.h"
#include "MimeTypeSuffixes.h"

#include <QSet>

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QStringList suffixes = MimeTypeSuffixes::inFile(bytes);
    FUZZ_CHECK(QSet<QString>(suffixes.cbegin(), suffixes.cend()).size() == suffixes.size());
    for (const QString& suffix : suffixes) {
        FUZZ_CHECK(!suffix.isEmpty());
        FUZZ_CHECK(!suffix.contains(u'*') && !suffix.contains(u'?'));
    }
    FUZZ_CHECK(MimeTypeSuffixes::inFile(bytes) == suffixes);
    return 0;
}
