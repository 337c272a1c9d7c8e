#pragma once

#include "TypeDiscovery.h"

#include <atomic>

// An app scan that finds what the test says and counts how often it ran.
class InMemoryDiscovery final : public TypeDiscovery
{
public:
    explicit InMemoryDiscovery(DiscoveredTypes found = {})
        : found(std::move(found))
    {}

    DiscoveredTypes discover() const override
    {
        ++scans;
        return found;
    }

    DiscoveredTypes found;
    mutable std::atomic_int scans{0};
};
