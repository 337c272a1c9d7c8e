#include "LinuxPlatform.h"

#include "BundleInfo.h"
#include "DesktopBundleReader.h"
#include "GioHandlerDatabase.h"
#include "JsonUserDefaults.h"
#include "MimeContentTypes.h"
#include "PlistReader.h"
#include "SecretServiceKeychain.h"

PlatformPorts LinuxPlatform::ports()
{
    const auto bundles = std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>());
    BundleReading::install(bundles);
    return PlatformPorts{std::make_shared<GioHandlerDatabase>(bundles), MimeContentTypes::shared(), bundles,
                         std::make_shared<SecretServiceKeychain>()};
}

std::shared_ptr<UserDefaults> LinuxPlatform::standardDefaults()
{
    return std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(BundleInfo::main().identifier));
}

AssocEnvironment LinuxPlatform::environment(const ProxyApp& proxy,
                                            const std::optional<QString>& builtInGroupsFile)
{
    return AssocEnvironment::live(proxy, builtInGroupsFile, standardDefaults(), ports());
}
