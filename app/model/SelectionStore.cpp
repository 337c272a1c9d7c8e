/*
 * Turns a sidebar selection into one line of user defaults and back. Saving writes the selection
 * it is given, while loading parses the text and checks profile and group ids against the lists
 * passed in, so both lists must be filled first.
 */
#include "SelectionStore.h"

#include <algorithm>

QString SelectionStore::string(const SidebarSelection& selection)
{
    switch (selection.kind()) {
    case SidebarSelection::Kind::Profile:
        return QStringLiteral("profile:") + selection.payload();
    case SidebarSelection::Kind::Group:
        return QStringLiteral("group:") + selection.payload();
    case SidebarSelection::Kind::App:
        return QStringLiteral("app:") + selection.payload();
    case SidebarSelection::Kind::AllTypes:
        return QStringLiteral("allTypes");
    case SidebarSelection::Kind::Dashboard:
        // Leaves for the return after the switch, which gives every path a value.
        break;
    }
    return QStringLiteral("dashboard");
}

std::optional<SidebarSelection> SelectionStore::load(const QList<FileGroup>& groups,
                                                     const QList<Profile>& profiles) const
{
    const std::optional<QString> text = m_defaults->stringValue(key);
    if (!text)
        return std::nullopt;
    // The two words without an id are matched whole, before the search for a colon that would turn
    // them down.
    if (*text == u"allTypes")
        return SidebarSelection::allTypes();
    if (*text == u"dashboard")
        return SidebarSelection::dashboard();

    // Colons in front of the prefix are skipped; the id is everything after the prefix's colon.
    const qsizetype start =
        std::find_if(text->cbegin(), text->cend(), [](QChar c) { return c != u':'; }) - text->cbegin();
    // For "::app:a:b" start is 2 and colon is 5, which gives the prefix "app" and the id "a:b".
    const qsizetype colon = text->indexOf(u':', start);
    if (start >= text->size() || colon < 0 || colon + 1 >= text->size())
        return std::nullopt;
    const QString prefix = text->mid(start, colon - start);
    const QString id = text->mid(colon + 1);

    if (prefix == u"profile") {
        const bool exists =
            std::any_of(profiles.cbegin(), profiles.cend(), [&](const Profile& p) { return p.id == id; });
        return exists ? std::optional(SidebarSelection::profile(id)) : std::nullopt;
    }
    if (prefix == u"app")
        return SidebarSelection::app(id);
    if (prefix == u"group") {
        // Tested before the list, so the catch-all loads as all types even when groups does not
        // hold it.
        if (id == FileGroup::catchAllID)
            return SidebarSelection::allTypes();
        const bool exists =
            std::any_of(groups.cbegin(), groups.cend(), [&](const FileGroup& g) { return g.id == id; });
        return exists ? std::optional(SidebarSelection::group(id)) : std::nullopt;
    }
    return std::nullopt;
}

void SelectionStore::save(const SidebarSelection& selection) const
{
    m_defaults->setValue(key, string(selection));
}
