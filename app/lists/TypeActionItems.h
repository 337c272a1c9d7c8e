#pragma once

#include "AppGroup.h"
#include "FileGroup.h"
#include "Profile.h"

#include <QList>
#include <QString>

#include <functional>

class QMenu;

// The menu entries that act on one or more chosen types or schemes: add them to a profile, start a new
// profile with them, move them to another category, remove them, make them ask every time, or ask with an app
// group. It changes nothing itself and knows nothing of the selection: the owner binds every callback to the
// rows it acts on, and an absent callback leaves its entry out.
//
// Owners fill the fields and render them into a menu they own, e.g. a row's context menu:
//     TypeActionItems items;
//     items.profiles = model.profilesByName();
//     items.onAddToProfile = [&](const Profile& p) { model.addTargets({target}, p); };
//     items.removeTitle = AppCopy::Actions::removeFromCategory();
//     items.onRemove = [&] { model.removeTarget(target); };
//     QMenu menu;
//     items.render(menu);
//     menu.exec(globalPos);
// entries() is the same content as a value, for tests and for owners that build their own menus.
struct TypeActionItems
{
    // One menu entry: a button, a separator, or a submenu with its own entries. Equal when kind, title and
    // children are equal (the actions are not compared).
    struct Entry
    {
        enum class Kind
        {
            Button,
            Separator,
            Submenu
        };

        Kind kind = Kind::Button;
        // As shown; data names (profiles, categories, app groups) exactly as typed.
        QString title;
        QList<Entry> children;
        std::function<void()> action;

        static Entry button(const QString& title, std::function<void()> action = {});
        static Entry separator();
        static Entry submenu(const QString& title, const QList<Entry>& children);

        bool operator==(const Entry& other) const
        {
            return kind == other.kind && title == other.title && children == other.children;
        }
    };

    // The profiles the add-to-profile entry offers, in the order shown.
    QList<Profile> profiles;
    std::function<void(const Profile&)> onAddToProfile;
    // The new-profile entry inside the add-to-profile menu.
    std::function<void()> onNewProfile;
    // The categories the move entry offers, in the order shown.
    QList<FileGroup> moveDestinations;
    std::function<void(const FileGroup&)> onMove;
    // Shown as given.
    QString removeTitle;
    std::function<void()> onRemove;
    std::function<void()> onAskEveryTime;
    // The app groups the ask-with-group entry offers, in the order shown.
    QList<AppGroup> appGroups;
    std::function<void(const AppGroup&)> onAskWithGroup;

    // The entries, top to bottom; each action calls its callback with the profile, category or app group
    // its entry names.
    QList<Entry> entries() const;

    // Appends the entries to `menu` (submenus become child menus of it). Separators are never collapsed, so
    // a leading one stays; "&" in titles shows as typed.
    void render(QMenu& menu) const;
    static void render(const QList<Entry>& entries, QMenu& menu);
};
