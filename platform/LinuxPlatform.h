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
    // The same for a process that reads the desktop for one task and ends: its handler index has the kernel
    // watch nothing, and looks at its files' stamps when asked instead. Taking a kernel watch down, at the
    // latest when the process ends, waits for the kernel's next grace period, which can take longer than
    // such a whole process.
    static PlatformPorts portsForOneTask();
    // The settings file of Quorvalen's own bundle identifier.
    static std::shared_ptr<UserDefaults> standardDefaults();
    // The live environment over ports() and standardDefaults().
    static AssocEnvironment environment(const ProxyApp& proxy,
                                        const std::optional<QString>& builtInGroupsFile);
};
