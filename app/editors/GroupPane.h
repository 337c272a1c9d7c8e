#pragma once

#include "AppRef.h"
#include "Appearance.h"
#include "FileGroup.h"
#include "Merged.h"
#include "RowPicker.h"
#include "RunnerPicker.h"
#include "ScopeOption.h"
#include "Sectioning.h"
#include "TargetRow.h"
#include "TypeActionItems.h"
#include "TypeListRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppModel;

// What the page of a category, of all types or of one application shows and does, decided from the model
// each time it is asked: the header's lines, the chips, the sections and the lines with their popovers and
// menus, the selection bar's values, and the area shown when nothing is listed. Holds nothing but the model
// and the page's fixed selection; every change it makes is one model operation or a short fixed sequence of
// them.
class GroupPane
{
public:
    using Item = Merged<TargetRow>;
    using Sections = Sectioning::Sections<TargetRow>;

    // A link to another category holding types the search finds, while this page lists none.
    struct ElsewhereLink
    {
        QString title;
        FileGroup group;
    };

    // What stands under the header when no line is listed: one note, then the links, then how many more
    // categories have matches.
    struct Elsewhere
    {
        QString note;
        QList<ElsewhereLink> links;
        std::optional<QString> more;
    };

    // A category page (`group` set), the all-types page (neither) or an application's page (`app` set).
    GroupPane(AppModel& model, const std::optional<FileGroup>& group, const std::optional<AppRef>& app);

    AppModel& model() const { return *m_model; }
    // The category as the model has it now (renamed, refilled), else as the page was made for it.
    std::optional<FileGroup> group() const;
    const std::optional<AppRef>& app() const { return m_app; }
    bool isCatchAll() const;

    // ---- Header.

    // The header's symbol: none on an application's page (its icon stands there).
    std::optional<QString> symbol() const;
    std::optional<Appearance::NamedColor> tint() const;
    QString title() const;
    QString subtitle() const;
    QList<ScopeOption> scopeOptions() const;
    // The chips show only when there is a choice.
    bool showsScopeChips() const { return scopeOptions().size() >= 2; }
    QString emptyText() const;
    Elsewhere elsewhere() const;
    // Shows the category of a match with the search kept.
    void openMatch(const FileGroup& group) const;

    // ---- The list.

    Sections sections() const;
    static bool canToggle(const Item& item);
    static bool isEnabled(const Item& item);
    void setEnabled(const Item& item, bool enabled) const;
    // A section heading's select all (true) or deselect all (false), over the section's tickable items.
    void setSection(const QList<Item>& items, bool enabled) const;
    // The items a section heading's select all acts on.
    static QList<Item> toggleable(const QList<Item>& items);
    // Whether a section heading offers deselect all: it has a tickable item and every one is ticked.
    static bool isAllSelected(const QList<Item>& items);
    bool showsTicks() const;
    TypeListRow displayRow(const Item& item) const;
    RowPicker picker(const Item& item) const { return picker(item, displayRow(item)); }
    // The same, for the line's display row made already.
    RowPicker picker(const Item& item, const TypeListRow& shown) const;
    TypeActionItems menu(const Item& item) const;
    // What a line's drag carries, worked out when it starts: the item's own targets, each ticked one
    // standing for every ticked target; each once.
    QList<Target> dragTargets(const Item& item) const;
    void openWebLinks() const;

    // ---- Bottom overlay and the selection bar.

    bool showsSelectionBar() const;
    bool showsProgress() const;
    int selectedCount() const;
    bool canSelectAll() const;
    void selectAll() const;
    void selectNone() const;
    void done() const;
    RunnerPicker::Options barPicker() const;
    TypeActionItems barMenu() const;

private:
    AppModel* m_model;
    std::optional<FileGroup> m_group;
    std::optional<AppRef> m_app;
};
