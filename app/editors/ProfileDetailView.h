#pragma once

#include "PaneParts.h"
#include "Profile.h"
#include "ProfilePane.h"

#include <QWidget>

class AppModel;
class ApplyProgress;
class DetailHeader;
class QShortcut;
class ScopeChips;
class SelectionBar;
class TypeList;

// The detail pane of one profile: a header with the counts and, for a profile of both kinds, the scope
// chips, then the profile's entries as a sectioned, tickable list, or the empty title and detail; in tick
// mode the selection bar floats over the bottom edge, else the progress of a running change. Return applies
// the whole profile at once, wherever the focus is in the window while the pane is shown (not while a change
// runs, not without entries); a focused text field with its own Return (the rename field) takes the key
// first. Built by the main window for one profile, fixed for the
// pane's life; a model change is redrawn on the next turn of the event loop (refresh() redraws at once).
class ProfileDetailView : public QWidget
{
    Q_OBJECT

public:
    ProfileDetailView(AppModel& model, const Profile& profile, QWidget* parent = nullptr);
    ~ProfileDetailView() override;

    const ProfilePane& pane() const { return m_pane; }
    TypeList* list() const { return m_list; }
    DetailHeader* header() const { return m_header; }
    SelectionBar* selectionBar() const { return m_bar; }
    ApplyProgress* progress() const { return m_progress; }
    // The pane's Return: enabled while the profile can be applied.
    QShortcut* applyShortcut() const { return m_apply; }

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRefresh();
    void refreshList();
    void refreshOverlay();
    void fitListToContent();

    ProfilePane m_pane;
    bool m_refreshPending = false;
    TypeList* m_list;
    QWidget* m_top;
    DetailHeader* m_header;
    QWidget* m_chipsHolder;
    ScopeChips* m_chips = nullptr;
    QList<ScopeOption> m_chipOptions;
    QWidget* m_empty;
    QShortcut* m_apply;
    SelectionBar* m_bar;
    ApplyProgress* m_progress;
    std::optional<PaneParts::PickerLook> m_pickerShown;
};
