// The autostart entry as another program may have left it, read for whether Quorvalen starts at login. A
// comment line added at the end changes nothing, and registering always gives an entry that reads as
// registered. Seeds: fuzz/corpus/autostart_entry/.

#include "FuzzSupport.h"
#include "LoginItem.h"

#include <QDir>
#include <QFileInfo>

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = QFileInfo(Fuzz::scratchPath(QStringLiteral("autostart/x"))).path();
    LoginItem item(folder, QStringLiteral("/usr/bin/quorvalen"));
    const QByteArray bytes = Fuzz::bytes(data, size);
    Fuzz::writeScratch(item.entryPath(), bytes);
    const bool registered = item.isEnabled();
    Fuzz::writeScratch(item.entryPath(), bytes + "\n# a note\n");
    FUZZ_CHECK(item.isEnabled() == registered);
    FUZZ_CHECK(item.set(true));
    FUZZ_CHECK(item.isEnabled());
    return 0;
}
