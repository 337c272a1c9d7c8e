#pragma once

#include "FileGroup.h"
#include "Profile.h"

#include <QTreeView>
#include <QWidget>

#include <optional>

class AppModel;
class MenuButton;
class QAction;
class QMenu;
class SegmentedControl;
class SidebarModel;

// The list of the sidebar: the lines of a SidebarModel, headings always open. Profile lines take file types
// dragged out of a type list; the line a compatible drag is over draws the drop highlight.
class SidebarList final : public QTreeView
{
    Q_OBJECT

public:
    explicit SidebarList(SidebarModel* lines, QWidget* parent = nullptr);

    // Drops the data on the line under the point (viewport coordinates); false when it is refused.
    bool drop(const QMimeData& data, const QPoint& point);

Q_SIGNALS:
    // The menu of a line is wanted at a point on the screen: the line under the pointer, or with the keyboard
    // the current line.
    void lineMenuRequested(const QModelIndex& line, const QPoint& globalPoint);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The profile line under the point when the drag carries file types; invalid otherwise.
    QModelIndex dropLine(const QDropEvent& event) const;

    SidebarModel* m_lines;
};

// The leading column of the main window: the mode picker in a bar on top, the list of the home page,
// profiles and (by mode) categories or apps in use, and a footer with the Add and Settings menus. Selecting a
// line selects it in the model; every action is one model operation. Its questions (deleting from a line's
// menu, restoring the default categories) go through the model's alerts. The question about setup files
// found at a new sync place belongs to the window, which asks it once for both columns.
class SidebarView final : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarView(AppModel& model, QWidget* parent = nullptr);

    SidebarModel* lines() const { return m_lines; }
    SidebarList* list() const { return m_list; }
    SegmentedControl* modePicker() const { return m_modePicker; }
    MenuButton* addMenuButton() const { return m_addButton; }
    MenuButton* settingsMenuButton() const { return m_settingsButton; }
    QAction* reloadAction() const { return m_reload; }

    // The menu of a line (Duplicate, Delete for profiles and categories); none for other lines. The caller
    // owns it.
    QMenu* contextMenu(const QModelIndex& line);

    // While the restore-defaults question is up.
    bool isConfirmingRestoreDefaults() const { return m_isConfirmingRestoreDefaults; }

private:
    QWidget* buildFooter();
    void showModelSelection();
    void listSelectionChanged();
    void showMode();
    void confirmDelete(const std::optional<Profile>& profile, const std::optional<FileGroup>& group);
    void confirmRestoreDefaults();

    AppModel& m_model;
    SidebarModel* m_lines = nullptr;
    SidebarList* m_list = nullptr;
    SegmentedControl* m_modePicker = nullptr;
    MenuButton* m_addButton = nullptr;
    MenuButton* m_settingsButton = nullptr;
    QAction* m_reload = nullptr;
    bool m_isConfirmingRestoreDefaults = false;
    // While the list is made to show the model's selection, its selection changes are not the user's.
    bool m_showingModelSelection = false;
};
