#pragma once

#include "AppGroup.h"
#include "Chooser.h"

#include <QDialog>

#include <optional>

class AppModel;
class ChooserAppsModel;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class MenuButton;

// The sheet that edits the ask-every-time rule of one file type: which apps the chooser offers, in which
// order, and which path fragments pick one without asking; globally, or inside one profile's entry. It works
// on a copy of the model's rule, which reaches the model only on Save or Stop asking; saving or deleting an
// app group changes the model at once.
//
// Shown while the model's `editingChooser` is set, built from it and the edit's profile id; it closes when
// that goes (Save, Stop asking, Cancel or Escape, or anything else that ends the edit). Return is Save while
// it is enabled, except in the app-group name field, where it saves the group and nothing else.
class ChooserSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 620;
    static constexpr int listHeight = 160;

    explicit ChooserSheet(AppModel& model, QWidget* parent = nullptr);

    ChooserAppsModel* appsModel() const { return m_apps; }
    QListView* appList() const { return m_list; }
    QMenu* appGroupMenu() const { return m_groupMenu; }
    // The bundle identifier of the selected line.
    std::optional<QString> selected() const;
    void select(const std::optional<QString>& bundleID);

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The sheet's operations on its copy of the rule.
    void add();
    void remove();
    void move(int offset);
    bool canMove(int offset) const;
    void use(const AppGroup& group);
    void saveGroup();
    void setNamingGroup(bool naming);

    void save();
    void stopAsking();
    // Closes the sheet once the model's edit is over.
    void followModel();
    void openPathFields(int first, int last);
    void updateControls();
    void rebuildGroupMenu();
    void fitHeight();

    AppModel& m_model;
    const Target m_target;
    const std::optional<QString> m_profileID;
    ChooserAppsModel* m_apps = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_moveUp = nullptr;
    QPushButton* m_moveDown = nullptr;
    QPushButton* m_remove = nullptr;
    MenuButton* m_groupButton = nullptr;
    QMenu* m_groupMenu = nullptr;
    QMenu* m_useMenu = nullptr;
    QMenu* m_deleteMenu = nullptr;
    QAction* m_saveGroupAction = nullptr;
    QAction* m_deleteSeparator = nullptr;
    QWidget* m_groupNameField = nullptr;
    QLineEdit* m_groupName = nullptr;
    QPushButton* m_saveGroup = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_save = nullptr;
    bool m_saved = false;
};
