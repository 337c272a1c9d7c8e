/*
 * Builds the action menu in two steps: entries() turns the callbacks and lists that are set into a
 * tree of plain entries, and render() turns that tree into Qt menu actions. A group of actions
 * appears only when its callback is set; moving and asking with a group also need a list that is
 * not empty. Entries hold copies of the callbacks and of the profile or group they act on, so a
 * rendered menu does not depend on this object staying alive.
 */
#include "TypeActionItems.h"

#include "AppCopy.h"
#include "PlainText.h"

#include <QMenu>

TypeActionItems::Entry TypeActionItems::Entry::button(const QString& title, std::function<void()> action)
{
    return Entry{Kind::Button, title, {}, std::move(action)};
}

TypeActionItems::Entry TypeActionItems::Entry::separator()
{
    return Entry{Kind::Separator, {}, {}, {}};
}

TypeActionItems::Entry TypeActionItems::Entry::submenu(const QString& title, const QList<Entry>& children)
{
    return Entry{Kind::Submenu, title, children, {}};
}

QList<TypeActionItems::Entry> TypeActionItems::entries() const
{
    QList<Entry> entries;

    const bool addsToProfile = bool(onAddToProfile);
    if (addsToProfile) {
        QList<Entry> children;
        for (const Profile& profile : profiles)
            children.append(Entry::button(profile.name, [call = onAddToProfile, profile] { call(profile); }));
        // Two profiles and onNewProfile give four children, separator included; with no profiles
        // the new-profile entry stands alone.
        if (!profiles.isEmpty() && onNewProfile)
            children.append(Entry::separator());
        if (onNewProfile)
            children.append(Entry::button(AppCopy::Actions::newProfile(), onNewProfile));
        entries.append(Entry::submenu(AppCopy::Actions::addToProfile(), children));
    }

    const bool moves = onMove && !moveDestinations.isEmpty();
    const bool removes = bool(onRemove);
    // Separates adding from moving and removing, so it is needed only when both sides have an
    // entry.
    if (addsToProfile && (moves || removes))
        entries.append(Entry::separator());

    if (moves) {
        QList<Entry> children;
        for (const FileGroup& group : moveDestinations)
            children.append(Entry::button(group.name, [call = onMove, group] { call(group); }));
        entries.append(Entry::submenu(AppCopy::Actions::moveToCategory(), children));
    }

    if (removes)
        entries.append(Entry::button(removeTitle, onRemove));

    // The separator belongs to the ask-every-time entry, also when nothing stands above it.
    if (onAskEveryTime) {
        entries.append(Entry::separator());
        entries.append(Entry::button(AppCopy::Chooser::action(), onAskEveryTime));
    }

    if (onAskWithGroup && !appGroups.isEmpty()) {
        // When the ask-every-time entry is there, its separator already stands above both asking
        // entries.
        if (!onAskEveryTime)
            entries.append(Entry::separator());
        QList<Entry> children;
        for (const AppGroup& group : appGroups)
            children.append(Entry::button(group.name, [call = onAskWithGroup, group] { call(group); }));
        entries.append(Entry::submenu(AppCopy::Chooser::askWithGroup(appGroups.size()), children));
    }

    return entries;
}

void TypeActionItems::render(QMenu& menu) const
{
    render(entries(), menu);
}

void TypeActionItems::render(const QList<Entry>& entries, QMenu& menu)
{
    // By default QMenu hides a separator that comes first, and the one above ask-every-time can be
    // first.
    menu.setSeparatorsCollapsible(false);
    for (const Entry& entry : entries) {
        switch (entry.kind) {
        case Entry::Kind::Separator:
            menu.addSeparator();
            break;
        case Entry::Kind::Button: {
            QAction* action = menu.addAction(PlainText::menuText(entry.title));
            // An entry without an action is still shown, but choosing it does nothing.
            if (entry.action)
                QObject::connect(action, &QAction::triggered, &menu, [call = entry.action] { call(); });
            break;
        }
        case Entry::Kind::Submenu: {
            QMenu* submenu = menu.addMenu(PlainText::menuText(entry.title));
            // The recursion gives the submenu the same separator setting and handles nesting of
            // any depth.
            render(entry.children, *submenu);
            break;
        }
        }
    }
}
