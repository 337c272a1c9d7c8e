/*
 * Wires the Linux implementations into the set of ports the rest of the program uses. Both port
 * factories go through portsWith() and differ only in the kind of change notes the handler index
 * is given. environment() joins a set from ports() with the standard settings.
 */
#include "LinuxPlatform.h"

#include "BundleInfo.h"
#include "DesktopBundleReader.h"
#include "GioHandlerDatabase.h"
#include "HandlerIndex.h"
#include "IndexedHandlerDatabase.h"
#include "JsonUserDefaults.h"
#include "MimeContentTypes.h"
#include "PlistReader.h"
#include "SecretServiceKeychain.h"

namespace {

PlatformPorts portsWith(HandlerIndex::ChangeNotes notes)
{
    // One parse of each desktop entry serves the app scan and the handler index.
    const auto entries = DesktopEntryCache::shared();
    const auto bundles = std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>(),
                                                               MimeContentTypes::shared(), entries);
    BundleReading::install(bundles);
    const auto desktop = std::make_shared<GioHandlerDatabase>(bundles);
    const auto index =
        std::make_shared<HandlerIndex>(HandlerIndex::Folders::fromEnvironment(), entries, notes);
    // The GIO database is handed over twice: underneath the indexed one, and bare as the last
    // port. Both refer to the same object.
    return PlatformPorts{std::make_shared<IndexedHandlerDatabase>(desktop, index), MimeContentTypes::shared(),
                         bundles, std::make_shared<SecretServiceKeychain>(), desktop};
}

} // namespace

PlatformPorts LinuxPlatform::ports()
{
    return portsWith(HandlerIndex::ChangeNotes::kernel);
}

PlatformPorts LinuxPlatform::portsForOneTask()
{
    return portsWith(HandlerIndex::ChangeNotes::none);
}

std::shared_ptr<UserDefaults> LinuxPlatform::standardDefaults()
{
    // Objects from separate calls share settings only through the file, which JsonUserDefaults
    // reads anew for each value.
    return std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(BundleInfo::main().identifier));
}

AssocEnvironment LinuxPlatform::environment(const ProxyApp& proxy,
                                            const std::optional<QString>& builtInGroupsFile)
{
    return AssocEnvironment::live(proxy, builtInGroupsFile, standardDefaults(), ports());
}
