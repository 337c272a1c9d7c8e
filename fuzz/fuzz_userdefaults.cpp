// The user-defaults file. Reading never fails; writing one key leaves every other key as it was.

#include "FuzzSupport.h"
#include "JSONFile.h"
#include "JsonUserDefaults.h"

#include <QJsonObject>

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = Fuzz::scratchPath(QStringLiteral("defaults.json"));
    const QByteArray bytes = Fuzz::bytes(data, size);
    Fuzz::writeScratch(path, bytes);
    JsonUserDefaults defaults(path);
    // Parsed straight from the input rather than through defaults, so the comparison below does
    // not rest on the class under test.
    const auto before = JSONFile::parse(bytes);
    if (before && before->isObject()) {
        // Asks for both types whatever the value is, so mismatched types are tried too.
        for (const QString& key : before->toObject().keys()) {
            (void)defaults.boolValue(key);
            (void)defaults.stringValue(key);
        }
    }
    defaults.setValue(QStringLiteral("fuzz.written"), QStringLiteral("yes"));
    FUZZ_CHECK(defaults.stringValue(QStringLiteral("fuzz.written")) == QStringLiteral("yes"));
    // Input that is no JSON object has no keys to compare, so the run ends here.
    if (!before || !before->isObject())
        return 0;
    const auto after = JSONFile::parse(JSONFile::read(path));
    FUZZ_CHECK(after && after->isObject());
    QJsonObject kept = after->toObject();
    // The input may hold this key already: {"a":1,"fuzz.written":"no"} must compare as {"a":1} on
    // both sides.
    kept.remove(QStringLiteral("fuzz.written"));
    QJsonObject original = before->toObject();
    original.remove(QStringLiteral("fuzz.written"));
    FUZZ_CHECK(kept == original);
    return 0;
}
