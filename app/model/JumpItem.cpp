/*
 * Tells the entry's kind by trial, prefixing each id so equal keys of different kinds stay apart.
 */
#include "JumpItem.h"

QString JumpItem::id() const
{
    if (const auto* type = std::get_if<Type>(&entry))
        return QStringLiteral("type:") + type->target.key();
    if (const auto* app = std::get_if<AppRef>(&entry))
        return QStringLiteral("app:") + app->bundleID;
    return QStringLiteral("profile:") + std::get<Profile>(entry).id;
}
