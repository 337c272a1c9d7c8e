// A ledger entry of a guarded file. Whatever the entry holds, a verdict is given, and recording afresh always
// makes the file trusted.

#include "FuzzSupport.h"
#include "IntegrityLedger.h"

#include <QFileInfo>

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString entry = Fuzz::scratchPath(QStringLiteral("integrity/choosers.json"));
    Fuzz::writeScratch(entry, Fuzz::bytes(data, size));
    const IntegrityLedger ledger(QFileInfo(entry).path(), IntegrityKey(QByteArray(32, 'k'), false));
    const QByteArray content("[]");
    const auto verdict = ledger.verdict(QStringLiteral("choosers.json"), content);
    // A changed file's recorded content is only offered when the entry verifies, and then it differs.
    FUZZ_CHECK(verdict.isTrusted() || !verdict.previous || *verdict.previous != content);
    (void)ledger.verdict(QStringLiteral("choosers.json"), std::nullopt);
    ledger.record(QStringLiteral("choosers.json"), content);
    FUZZ_CHECK(ledger.verdict(QStringLiteral("choosers.json"), content).isTrusted());
    return 0;
}
