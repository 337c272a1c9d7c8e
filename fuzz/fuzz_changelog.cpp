// The release notes. Parsing never fails; every release has a version and a date of the form
// digits-digits-digits, and every change has a title.

#include "Changelog.h"
#include "FuzzSupport.h"

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const Changelog::Release& release : Changelog::parse(QString::fromUtf8(Fuzz::bytes(data, size)))) {
        FUZZ_CHECK(!release.version.isEmpty());
        FUZZ_CHECK(release.date.split(u'-').size() == 3);
        for (const Changelog::Change& change : release.changes)
            FUZZ_CHECK(!change.title.isEmpty());
    }
    return 0;
}
