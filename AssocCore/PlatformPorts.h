#pragma once

#include "ports/BundleReading.h"
#include "ports/ContentTypeDatabase.h"
#include "ports/HandlerDatabase.h"
#include "ports/Keychain.h"

#include <memory>

// The desktop services the live environment is built on. The core never makes them: the platform fills this
// in for the running program, a test with its own doubles.
struct PlatformPorts
{
    std::shared_ptr<HandlerDatabase> handlers;
    std::shared_ptr<const ContentTypeDatabase> contentTypes;
    std::shared_ptr<const BundleReading> bundles;
    std::shared_ptr<Keychain> keychain;
    // What a write is read back through: the desktop's own answer, the one every other program sees, where
    // `handlers` answers from something of its own. None: `handlers` itself.
    std::shared_ptr<const HandlerDatabase> readBack = nullptr;
};
