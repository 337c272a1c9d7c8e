#pragma once

#include "Merged.h"
#include "Profile.h"
#include "ProfileRow.h"
#include "RowPicker.h"
#include "RunnerPicker.h"
#include "ScopeOption.h"
#include "Sectioning.h"
#include "TypeActionItems.h"
#include "TypeListRow.h"

#include <QList>
#include <QString>

class AppModel;

// What the page of one profile shows and does, decided from the model each time it is asked; the profile
// twin of the category page. Its lines tick also when unresolved, its chips pick files or links, Return
// applies the whole profile, its bar sets the app of the ticked entries or removes them, its line menus
// remove an entry or make an extension ask within the profile, and its lines are not dragged.
class ProfilePane
{
public:
    using Item = Merged<ProfileRow>;
    using Sections = Sectioning::Sections<ProfileRow>;

    ProfilePane(AppModel& model, const Profile& profile);

    AppModel& model() const { return *m_model; }
    // The profile as stored now (renamed, changed), else as the page was made for it.
    Profile profile() const;

    // ---- Header.

    static QString symbol() { return QStringLiteral("square.stack"); }
    QString title() const { return profile().name; }
    QString subtitle() const;
    QList<ScopeOption> scopeOptions() const;
    // The chips show over a non-empty profile when there is a choice.
    bool showsScopeChips() const;
    // No entries: the empty title and detail stand under the header instead of the list.
    bool isEmpty() const;
    // Return applies the profile: not while a change runs, not without entries.
    bool canApply() const;
    void apply() const;

    // ---- The list.

    Sections sections() const;
    static bool canToggle(const Item& item);
    static bool isEnabled(const Item& item);
    void setEnabled(const Item& item, bool enabled) const;
    void setSection(const QList<Item>& items, bool enabled) const;
    static QList<Item> toggleable(const QList<Item>& items);
    static bool isAllSelected(const QList<Item>& items);
    bool showsTicks() const;
    TypeListRow displayRow(const Item& item) const;
    RowPicker picker(const Item& item) const { return picker(item, displayRow(item)); }
    // The same, for the line's display row made already.
    RowPicker picker(const Item& item, const TypeListRow& shown) const;
    TypeActionItems menu(const Item& item) const;
    void openWebLinks() const;

    // ---- Bottom overlay and the selection bar.

    bool showsSelectionBar() const { return showsTicks(); }
    bool showsProgress() const;
    int selectedCount() const;
    bool canSelectAll() const;
    void selectAll() const;
    void selectNone() const;
    void done() const;
    RunnerPicker::Options barPicker() const;
    // The bar's one action: the ticked entries leave the profile.
    void removeSelected() const;

private:
    AppModel* m_model;
    Profile m_profile;
};
