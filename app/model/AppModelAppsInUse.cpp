/*
 * Counts how many types and schemes each app opens, and builds the jump list from profiles, apps
 * and types that match a query. The app matches come from the same counting pass, so an app that
 * opens nothing cannot be found by name. Choosing a jump item closes the jump view and moves the
 * sidebar selection to the matching place.
 */
#include "AppModel.h"

#include "NameMatch.h"
#include "StandardOrder.h"
#include "Text.h"
#include "TypeFilter.h"

#include <algorithm>

namespace {

constexpr qsizetype jumpItemLimit = 12;

// Spaces and tabs only: a line break is not trimmed.
QString trimmedQuery(const QString& text)
{
    return Text::trimmedOf(text, [](QChar c) { return c == u' ' || c == u'\t'; });
}

} // namespace

QList<AppUse> AppModel::appsInUse() const
{
    // A target held by several categories is counted under the first of them by name.
    QHash<QString, QString> categoryOf;
    // Going through the groups by name makes the first insertion the winner, so later groups
    // holding the same target must not overwrite it. Catch-all groups give no category.
    for (const FileGroup& group : byName(m_groups)) {
        if (group.isCatchAll())
            continue;
        for (const Target& target : group.targets)
            if (!categoryOf.contains(target.key()))
                categoryOf.insert(target.key(), group.name);
    }

    QList<AppUse> uses;
    // Maps a bundle ID to an index into uses rather than a pointer, because appending may move the
    // list's elements.
    QHash<QString, qsizetype> positionOf;
    const auto count = [&](const Target& target) {
        const std::optional<AppRef> app = opener(target);
        if (!app)
            return;
        auto position = positionOf.constFind(app->bundleID);
        if (position == positionOf.constEnd()) {
            // The size before the append is the index the new entry will have, so this has to come
            // first.
            position = positionOf.insert(app->bundleID, uses.size());
            uses.append(AppUse{*app, 0, {}, false});
        }
        AppUse& use = uses[*position];
        ++use.count;
        // A scheme raises the count and marks the app as opening links, but never adds a category.
        if (target.isScheme()) {
            use.opensLinks = true;
            return;
        }
        const auto category = categoryOf.constFind(target.key());
        if (category != categoryOf.constEnd() && !use.categories.contains(*category))
            use.categories.append(*category);
    };
    for (const Target& target : m_allTargets)
        count(target);
    for (const Target& target : m_allSchemes)
        count(target);

    // Highest count first, equal counts by name: counts of 3, 5 and 3 put the 5 first and order
    // the other two by name.
    std::stable_sort(uses.begin(), uses.end(), [](const AppUse& a, const AppUse& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return StandardOrder::less(a.app.name, b.app.name);
    });
    return uses;
}

QList<JumpItem> AppModel::jumpItems(const QString& query) const
{
    const QString text = trimmedQuery(query);
    if (text.isEmpty())
        return {};

    QList<JumpItem> items;
    for (const Profile& profile : profilesByName())
        if (NameMatch::contains(profile.name, text))
            items.append(JumpItem::profile(profile));

    QList<AppRef> apps;
    for (const AppUse& use : appsInUse())
        if (NameMatch::contains(use.app.name, text))
            apps.append(use.app);
    // appsInUse() returns apps by count, so the matches are sorted again by name.
    std::stable_sort(apps.begin(), apps.end(),
                     [](const AppRef& a, const AppRef& b) { return StandardOrder::less(a.name, b.name); });
    for (const AppRef& app : apps)
        items.append(JumpItem::app(app));

    // Extensions only, matched at their start, with or without the typed ".".
    const TypeFilter filter(text.startsWith(u'.') ? text : u'.' + text);
    QList<Target> types;
    for (const Target& target : m_allTargets)
        if (filter.matches(target))
            types.append(target);
    // Shorter keys come first, so the closest matches to a short query survive the limit; equal
    // lengths compare by plain string order.
    std::stable_sort(types.begin(), types.end(), [](const Target& a, const Target& b) {
        const QString aKey = a.key();
        const QString bKey = b.key();
        if (aKey.size() != bKey.size())
            return aKey.size() < bKey.size();
        return aKey < bKey;
    });
    for (const Target& target : types) {
        // Types only fill the room left by profiles and apps, and stopping here avoids looking up
        // openers for types that would be cut.
        if (items.size() >= jumpItemLimit)
            break;
        items.append(JumpItem::type(target, opener(target)));
    }
    // Still needed because profiles and apps are added without a limit: ten profiles and five apps
    // make fifteen items, of which the last three apps are dropped.
    return items.mid(0, jumpItemLimit);
}

void AppModel::jump(const JumpItem& item)
{
    setIsShowingJump(false);
    if (const auto* type = std::get_if<JumpItem::Type>(&item.entry)) {
        select(SidebarSelection::allTypes());
        setExtensionFilter(type->target.display());
    } else if (const auto* app = std::get_if<AppRef>(&item.entry)) {
        select(SidebarSelection::app(app->bundleID));
    } else {
        // Profile is the one alternative left here; std::get would throw if the entry held another
        // type, so a new kind of item needs its own branch above.
        select(SidebarSelection::profile(std::get<Profile>(item.entry).id));
    }
}
