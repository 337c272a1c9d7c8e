// Arbitrary bytes read as a mimeapps.list by the editor and by GLib's own key file reader, the reader GIO
// uses: both must read the same groups, keys, values and lists, and setting or removing a default must mean
// to GLib exactly what it should while every other key reads as before. Seeds: fuzz/corpus/mimeapps/.
#include "../tests/support/KeyFileOracle.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString problems[] = {KeyFileOracle::compare(bytes), KeyFileOracle::checkEdit(bytes, false),
                                KeyFileOracle::checkEdit(bytes, true)};
    for (const QString& problem : problems) {
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            std::abort();
        }
    }
    return 0;
}
