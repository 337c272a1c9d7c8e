#pragma once

#include <QString>

// What the sidebar selects: one profile, one category, all types, the home page or one app in use. The
// payload is the profile's or category's id, or the app's bundle identifier; compared exactly.
class SidebarSelection
{
public:
    // In this order; the position is part of the hash.
    enum class Kind
    {
        Profile,
        Group,
        AllTypes,
        Dashboard,
        App
    };

    static SidebarSelection profile(const QString& id) { return {Kind::Profile, id}; }
    static SidebarSelection group(const QString& id) { return {Kind::Group, id}; }
    static SidebarSelection allTypes() { return {Kind::AllTypes, {}}; }
    static SidebarSelection dashboard() { return {Kind::Dashboard, {}}; }
    static SidebarSelection app(const QString& bundleID) { return {Kind::App, bundleID}; }

    Kind kind() const { return m_kind; }
    // The id or bundle identifier; empty for all types and the home page.
    const QString& payload() const { return m_payload; }

    bool isProfile() const { return m_kind == Kind::Profile; }
    bool isGroup() const { return m_kind == Kind::Group; }
    bool isApp() const { return m_kind == Kind::App; }

    bool operator==(const SidebarSelection&) const = default;

private:
    SidebarSelection(Kind kind, const QString& payload)
        : m_kind(kind)
        , m_payload(payload)
    {}

    Kind m_kind;
    QString m_payload;
};

size_t qHash(const SidebarSelection& selection, size_t seed = 0);
