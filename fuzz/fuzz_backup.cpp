// An imported backup file. What reads as a backup must write back to a file that reads as the same backup.

#include "BackupService.h"
#include "FuzzSupport.h"

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = Fuzz::scratchPath(QStringLiteral("in.quorvalen"));
    Fuzz::writeScratch(path, Fuzz::bytes(data, size));
    const auto backup = BackupService::read(path);
    if (!backup)
        return 0;
    const QString again = Fuzz::scratchPath(QStringLiteral("again.quorvalen"));
    FUZZ_CHECK(JSONFile::save(*backup, again).has_value());
    const auto reread = BackupService::read(again);
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(*reread == *backup);
    return 0;
}
