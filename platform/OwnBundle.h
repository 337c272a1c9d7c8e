#pragma once

#include "BundleInfo.h"

class PropertyListReading;

// Loads Quorvalen's own bundle information from the Info.plist in the resources folder.
class OwnBundle
{
public:
    OwnBundle() = delete;

    // Reads Info.plist; a missing or unreadable file leaves the built-in identifier and no Info values.
    static BundleInfo load(const PropertyListReading& reader);
    // Loads and makes the result the process's main bundle.
    static BundleInfo install(const PropertyListReading& reader);
};
