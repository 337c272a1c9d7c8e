// A desktop entry in an applications folder, read as an application's Info values. A declared content
// type never holds ":", and no type, extension or scheme is listed twice.

#include "DesktopBundleReader.h"
#include "FuzzSupport.h"
#include "MimeContentTypes.h"
#include "PlistReader.h"

#include <QSet>
#include <QVariantList>

namespace {

// Values are compared as text: for "a", "b", "a" the third fails, since the set already holds "a".
// An empty list passes.
void checkUnique(const QVariantList& list)
{
    QSet<QString> seen;
    for (const QVariant& value : list) {
        FUZZ_CHECK(!seen.contains(value.toString()));
        seen.insert(value.toString());
    }
}

// A missing key, a value that is no list or an empty list all give an empty map, so lookups in the
// result yield empty lists and the checks on them pass. Elements after the first are not looked
// at.
QVariantMap first(const QVariantMap& info, const QString& key)
{
    const QVariantList list = info.value(key).toList();
    return list.isEmpty() ? QVariantMap() : list.first().toMap();
}

} // namespace

QUORVALEN_FUZZ_INITIALIZE_WITH(
    (void)MimeContentTypes::shared()->typeWithIdentifier(QStringLiteral("text/plain")))

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so one reader serves every input of the process.
    static const DesktopBundleReader reader(std::make_shared<PlistReader>());
    const QString path = Fuzz::scratchPath(QStringLiteral("applications/org.example.Fuzz.desktop"));
    Fuzz::writeScratch(path, Fuzz::bytes(data, size));
    (void)reader.displayName(path);
    const auto info = reader.infoDictionary(path);
    // An entry that yields no values is an accepted outcome, not a failure.
    if (!info)
        return 0;
    const QVariantMap documents = first(*info, QStringLiteral("CFBundleDocumentTypes"));
    const QVariantList types = documents.value(QStringLiteral("LSItemContentTypes")).toList();
    for (const QVariant& type : types)
        FUZZ_CHECK(!type.toString().contains(u':') && !type.toString().isEmpty());
    // Each call starts its own set, so a text may stand in two of the lists.
    checkUnique(types);
    checkUnique(documents.value(QStringLiteral("CFBundleTypeExtensions")).toList());
    checkUnique(first(*info, QStringLiteral("CFBundleURLTypes"))
                    .value(QStringLiteral("CFBundleURLSchemes"))
                    .toList());
    return 0;
}
