#pragma once

#include "AppRef.h"
#include "FileGroup.h"
#include "GroupPane.h"
#include "PaneParts.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class AppModel;
class ApplyProgress;
class DetailHeader;
class QVBoxLayout;
class ScopeChips;
class SelectionBar;
class TypeList;

// The detail pane of one category, of all types or of one application's types: a header with the counts
// and the scope chips, then the sectioned, tickable list of the model's shown rows, or, when none is shown,
// the empty text or the matches in other categories; in tick mode the selection bar floats over the bottom
// edge, else the progress of a running change. Built by the main window for one selection, fixed for the
// pane's life. It keeps no state of its own: a model change is redrawn on the next turn of the event loop
// (refresh() redraws at once).
class GroupDetailView : public QWidget
{
    Q_OBJECT

public:
    GroupDetailView(AppModel& model, const std::optional<FileGroup>& group, const std::optional<AppRef>& app,
                    QWidget* parent = nullptr);
    ~GroupDetailView() override;

    const GroupPane& pane() const { return m_pane; }
    TypeList* list() const { return m_list; }
    DetailHeader* header() const { return m_header; }
    SelectionBar* selectionBar() const { return m_bar; }
    ApplyProgress* progress() const { return m_progress; }

    // Redraws now what a model change left to redraw.
    void refresh();

private:
    void scheduleRefresh();
    void refreshChips();
    void refreshElsewhere();
    void refreshList();
    void refreshOverlay();
    QWidget* makeBarPicker();
    QWidget* makeBarActions();

    GroupPane m_pane;
    bool m_refreshPending = false;
    TypeList* m_list;
    QWidget* m_top;
    QVBoxLayout* m_topLayout;
    DetailHeader* m_header;
    QWidget* m_chipsHolder;
    ScopeChips* m_chips = nullptr;
    QList<ScopeOption> m_chipOptions;
    QWidget* m_elsewhere = nullptr;
    QStringList m_elsewhereSaid;
    SelectionBar* m_bar;
    ApplyProgress* m_progress;
    // What the bar's picker shows, so it is made again only when that changes.
    std::optional<PaneParts::PickerLook> m_pickerShown;
};
