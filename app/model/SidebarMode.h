#pragma once

#include <QString>

#include <optional>

// How the sidebar lists things: by category ("types") or by the apps in use ("apps"). Stored in user defaults
// by its raw value.
enum class SidebarMode
{
    Types,
    Apps
};

QString rawValue(SidebarMode mode);
// Exactly "types" or "apps"; any other text, another letter case included, makes none.
std::optional<SidebarMode> sidebarModeFromRawValue(const QString& raw);
