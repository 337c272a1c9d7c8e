#pragma once

#include "ProxyApp.h"

// Quorvalen's own desktop entry in the test home, registered the way the application registers it, with the
// types its Info.plist declares.
class OwnEntryFixture
{
public:
    OwnEntryFixture() = delete;

    static ProxyApp install();
};
