#pragma once

#include "FileGroup.h"
#include "Profile.h"
#include "SidebarSelection.h"
#include "UserDefaults.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Keeps the sidebar selection across launches as one line of text under "sidebarSelection": "profile:",
// "group:" or "app:" followed by the id as it is (ids may hold ":"), or the words "allTypes" and "dashboard".
// The model owns the one store: it loads once at start-up and saves on every selection it makes.
class SelectionStore
{
public:
    static inline const QString key = QStringLiteral("sidebarSelection");

    explicit SelectionStore(std::shared_ptr<UserDefaults> defaults)
        : m_defaults(std::move(defaults))
    {}

    const std::shared_ptr<UserDefaults>& defaults() const { return m_defaults; }

    static QString string(const SidebarSelection& selection);
    // The stored selection when it can still be shown: a profile or a category only while one with that id
    // is loaded (the extensions catch-all stands for all types); an app as stored. Anything else, a value
    // that is not text included, gives none. Never writes.
    std::optional<SidebarSelection> load(const QList<FileGroup>& groups,
                                         const QList<Profile>& profiles) const;
    void save(const SidebarSelection& selection) const;

private:
    std::shared_ptr<UserDefaults> m_defaults;
};
