#pragma once

#include "Profile.h"
#include "ProfilePane.h"

#include <QWidget>

class AppModel;
class QLabel;
class QShortcut;
class QVBoxLayout;

// The detail pane of one profile: a header with the counts and, for a profile of both kinds, the scope
// chips, then the profile's entries as a sectioned, tickable list, or the empty title and detail. Return
// applies the whole profile at once (not while a change runs, not without entries); a focused text field
// takes Return first. Built by the main window for one profile, fixed for the pane's life.
class ProfileDetailView : public QWidget
{
    Q_OBJECT

public:
    ProfileDetailView(AppModel& model, const Profile& profile, QWidget* parent = nullptr);
    ~ProfileDetailView() override;

    const ProfilePane& pane() const { return m_pane; }
    // The pane's Return: enabled while the profile can be applied.
    QShortcut* applyShortcut() const { return m_apply; }

    // Redraws now what a model change left to redraw; the pane does so by itself on the next turn.
    void refresh();

private:
    void scheduleRefresh();

    ProfilePane m_pane;
    bool m_refreshPending = false;
    QVBoxLayout* m_layout;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_empty;
    QShortcut* m_apply;
};
