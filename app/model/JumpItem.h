#pragma once

#include "AppRef.h"
#include "Profile.h"
#include "Target.h"

#include <QString>

#include <optional>
#include <variant>

// One entry of the quick jump: a file type with the app that opens it, an app in use, or a profile.
struct JumpItem
{
    struct Type
    {
        Target target;
        // None when nothing opens it.
        std::optional<AppRef> opener;
    };

    std::variant<Type, AppRef, Profile> entry;

    static JumpItem type(const Target& target, const std::optional<AppRef>& opener)
    {
        return {Type{target, opener}};
    }
    static JumpItem app(const AppRef& app) { return {app}; }
    static JumpItem profile(const Profile& profile) { return {profile}; }

    // "type:" and the target's key, "app:" and the bundle identifier, or "profile:" and the profile's id.
    QString id() const;
};
