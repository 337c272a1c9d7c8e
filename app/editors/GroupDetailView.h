#pragma once

#include "AppRef.h"
#include "FileGroup.h"
#include "GroupPane.h"

#include <QWidget>

#include <optional>

class AppModel;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The detail pane of one category, of all types or of one application's types: a header with the counts
// and the scope chips, then the sectioned, tickable list of the model's shown rows, or, when none is shown,
// the empty text or the matches in other categories. Built by the main window for one selection, which
// stays fixed for the pane's life; every model change it shows is redrawn on the next turn of the event loop.
class GroupDetailView : public QWidget
{
    Q_OBJECT

public:
    GroupDetailView(AppModel& model, const std::optional<FileGroup>& group, const std::optional<AppRef>& app,
                    QWidget* parent = nullptr);
    ~GroupDetailView() override;

    const GroupPane& pane() const { return m_pane; }

    // Redraws now what a model change left to redraw; the pane does so by itself on the next turn.
    void refresh();

private:
    void scheduleRefresh();
    void rebuildElsewhere();

    GroupPane m_pane;
    bool m_refreshPending = false;
    QVBoxLayout* m_layout;
    QLabel* m_title;
    QLabel* m_subtitle;
    QScrollArea* m_emptyArea;
    QWidget* m_elsewhere;
};
