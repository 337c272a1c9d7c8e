// A property list as an application's Info.plist. Parsing never aborts (the library asserts on NUL in keys
// and strings), and what it gives holds no NUL in any key or string.

#include "FuzzSupport.h"
#include "PlistReader.h"

#include <QVariantList>
#include <QVariantMap>

namespace {

void check(const QVariant& value, int depth)
{
    FUZZ_CHECK(depth <= 70);
    switch (value.typeId()) {
    case QMetaType::QString:
        FUZZ_CHECK(!value.toString().contains(QChar(0)));
        break;
    case QMetaType::QVariantList:
        for (const QVariant& element : value.toList())
            check(element, depth + 1);
        break;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            FUZZ_CHECK(!it.key().contains(QChar(0)));
            check(it.value(), depth + 1);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const auto value = PlistReader().parse(Fuzz::bytes(data, size)))
        check(*value, 0);
    return 0;
}
