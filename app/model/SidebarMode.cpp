/*
 * Converts the sidebar mode to its stored text and back; both functions must keep the same words.
 */
#include "SidebarMode.h"

QString rawValue(SidebarMode mode)
{
    return mode == SidebarMode::Apps ? QStringLiteral("apps") : QStringLiteral("types");
}

std::optional<SidebarMode> sidebarModeFromRawValue(const QString& raw)
{
    if (raw == u"types")
        return SidebarMode::Types;
    if (raw == u"apps")
        return SidebarMode::Apps;
    return std::nullopt;
}
