#pragma once

#include "AssocEnvironment.h"
#include "PlatformPorts.h"
#include "ProxyApp.h"
#include "UserDefaults.h"

#include <QString>

#include <memory>
#include <optional>

// The Linux side of start-up: the desktop services the environment runs on, and the environment itself.
class LinuxPlatform
{
public:
    LinuxPlatform() = delete;

    // The handler index over GIO for default handlers (writes, launches and read-backs go to GIO itself),
    // shared-mime-info for content types, desktop entries and Info.plist files for bundles, the Secret
    // Service for the key. Also makes the bundle reader the one that names applications.
    static PlatformPorts ports();
    // The settings file of Quorvalen's own bundle identifier.
    static std::shared_ptr<UserDefaults> standardDefaults();
    // The live environment over ports() and standardDefaults().
    static AssocEnvironment environment(const ProxyApp& proxy,
                                        const std::optional<QString>& builtInGroupsFile);
};
