#pragma once

#include "DiscoveredTypes.h"

// The scan of installed applications for the types and schemes they declare.
class TypeDiscovery
{
public:
    virtual ~TypeDiscovery() = default;

    virtual DiscoveredTypes discover() const = 0;

protected:
    TypeDiscovery() = default;
    TypeDiscovery(const TypeDiscovery&) = default;
    TypeDiscovery& operator=(const TypeDiscovery&) = default;
};
