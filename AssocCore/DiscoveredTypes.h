#pragma once

#include <QSet>
#include <QString>

// The extensions and URL schemes that installed applications declare.
struct DiscoveredTypes
{
    QSet<QString> extensions;
    QSet<QString> schemes;

    bool operator==(const DiscoveredTypes&) const = default;
};
