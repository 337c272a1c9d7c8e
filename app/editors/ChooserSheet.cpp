/*
 * Builds the dialog that edits one target's chooser rule and ties it to the application model. The
 * list, its buttons and the group menu work on a ChooserAppsModel filled once at construction, and
 * save hands that copy back. Signals from the copy and from the selection refresh the controls;
 * signals from the application model refresh the group menu and the stop button. Closing normally
 * runs through the application model too: once it no longer edits this target, followModel
 * finishes the dialog, with m_saved deciding the result.
 */
#include "ChooserSheet.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "ChooserAppDelegate.h"
#include "ChooserAppsModel.h"
#include "MenuButton.h"
#include "PlainText.h"
#include "SheetLabels.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A button of the small control size that never takes Return from the default button. A click leaves the
// keyboard where it was: where the desktop's Return presses the focused button, Return after "Add App…" would
// open the app panel again instead of saving. Tab still reaches it.
QPushButton* smallButton(const QString& text, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    button->setFont(Appearance::font(Appearance::TextStyle::Subheadline));
    return button;
}

// The app list: every line's path field is open for good, so the list never starts an edit itself. (A list
// view hands the focus to a line's open field whenever that line becomes current or is clicked; the sheet
// keeps the focus where the user put it, and a click selects the line.)
class AppList : public QListView
{
public:
    using QListView::QListView;

protected:
    // The view calls this when a line is clicked or becomes current; false tells it that no edit
    // began. openPersistentEditor does not pass through here, so openPathFields still works.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        Q_UNUSED(index);
        Q_UNUSED(trigger);
        Q_UNUSED(event);
        return false;
    }
};

} // namespace

// Target and profile are read from the model's edit once, here, and later calls use these members
// instead of asking the model again. If no edit is under way, a substitute target and an empty app
// list take its place, so the sheet can still be built.
ChooserSheet::ChooserSheet(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
    , m_target(model.editingChooser() ? model.editingChooser()->target : Target::ext(QString()))
    , m_profileID(model.editingChooserProfileID())
{
    setObjectName(QStringLiteral("ChooserSheet"));
    setWindowTitle(AppCopy::Chooser::sheetTitle());
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    m_apps = new ChooserAppsModel(model.editingChooser().value_or(Chooser{m_target, {}, {}}), this);

    // Widgets created below without a parent become children of the sheet through this layout, so
    // none of them is deleted by hand.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    QLabel* title = SheetLabels::label(AppCopy::Chooser::sheetTitle(), Appearance::TextStyle::Title3,
                                       Appearance::Level::Primary, QFont::DemiBold);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title);
    const QString display = m_target.display();
    QLabel* detail = SheetLabels::wrapping(m_profileID ? AppCopy::Chooser::profileSheetDetail(display)
                                                       : AppCopy::Chooser::sheetDetail(display),
                                           Appearance::TextStyle::Subheadline, Appearance::Level::Secondary);
    detail->setObjectName(QStringLiteral("detail"));
    header->addWidget(detail);
    layout->addLayout(header);

    // The app list, with its empty text over it.
    auto* listArea = new QGridLayout;
    listArea->setContentsMargins(0, 0, 0, 0);
    m_list = new AppList;
    m_list->setObjectName(QStringLiteral("apps"));
    m_list->setFixedHeight(listHeight);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Holds because the delegate gives the same size hint for each line; a line of its own height
    // would break it.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines follow the list's width, and their path fields its trailing edge.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setItemDelegate(new ChooserAppDelegate(m_list));
    // Setting the model also creates the view's selection model and makes the view's own
    // connections to the model. The connections further down rely on both, so they have to come
    // later.
    m_list->setModel(m_apps);
    listArea->addWidget(m_list, 0, 0);
    m_empty = SheetLabels::label(AppCopy::Chooser::empty(), Appearance::TextStyle::Subheadline,
                                 Appearance::Level::Secondary);
    m_empty->setObjectName(QStringLiteral("empty"));
    // The label shares the list's grid cell and lies over it; clicks on it must still reach the
    // list.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    listArea->addWidget(m_empty, 0, 0, Qt::AlignCenter);
    layout->addLayout(listArea);

    if (!m_profileID) {
        QLabel* hint = SheetLabels::wrapping(AppCopy::Chooser::pathHint(), Appearance::TextStyle::Caption,
                                             Appearance::Level::Secondary);
        hint->setObjectName(QStringLiteral("pathHint"));
        layout->addWidget(hint);
    }
    QLabel* warning = SheetLabels::wrapping(AppCopy::Chooser::reclaimWarning(),
                                            Appearance::TextStyle::Caption, Appearance::Level::Secondary);
    warning->setObjectName(QStringLiteral("reclaimWarning"));
    layout->addWidget(warning);

    // List buttons and the app-group menu.
    auto* listButtons = new QHBoxLayout;
    listButtons->setSpacing(8);
    QPushButton* addButton = smallButton(AppCopy::Chooser::addApp(), "add");
    connect(addButton, &QPushButton::clicked, this, &ChooserSheet::add);
    listButtons->addWidget(addButton);
    m_moveUp = smallButton(AppCopy::Chooser::moveUp(), "moveUp");
    connect(m_moveUp, &QPushButton::clicked, this, [this] { move(-1); });
    listButtons->addWidget(m_moveUp);
    m_moveDown = smallButton(AppCopy::Chooser::moveDown(), "moveDown");
    connect(m_moveDown, &QPushButton::clicked, this, [this] { move(1); });
    listButtons->addWidget(m_moveDown);
    m_remove = smallButton(AppCopy::Chooser::removeApp(), "remove");
    connect(m_remove, &QPushButton::clicked, this, &ChooserSheet::remove);
    listButtons->addWidget(m_remove);
    listButtons->addStretch(1);
    m_groupButton = new MenuButton;
    m_groupButton->setObjectName(QStringLiteral("appGroups"));
    m_groupButton->setText(AppCopy::Chooser::appGroupMenu());
    m_groupButton->setFont(Appearance::font(Appearance::TextStyle::Subheadline));
    m_groupButton->setShowsMenuIndicator(true);
    m_groupButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // As the list's buttons: a click leaves the keyboard where it was.
    m_groupButton->setFocusPolicy(Qt::TabFocus);
    m_groupMenu = new QMenu(m_groupButton);
    m_groupMenu->setObjectName(QStringLiteral("appGroupMenu"));
    m_useMenu = new QMenu(PlainText::menuText(AppCopy::Chooser::useAppGroup()), m_groupMenu);
    m_useMenu->setObjectName(QStringLiteral("useAppGroup"));
    m_deleteMenu = new QMenu(PlainText::menuText(AppCopy::Chooser::deleteAppGroup()), m_groupMenu);
    m_deleteMenu->setObjectName(QStringLiteral("deleteAppGroup"));
    m_groupMenu->addMenu(m_useMenu);
    m_saveGroupAction = m_groupMenu->addAction(PlainText::menuText(AppCopy::Chooser::saveAppGroup()));
    m_saveGroupAction->setObjectName(QStringLiteral("saveAppGroup"));
    connect(m_saveGroupAction, &QAction::triggered, this, [this] { setNamingGroup(true); });
    // Kept in a member so that rebuildGroupMenu can hide it together with the submenu below it.
    m_deleteSeparator = m_groupMenu->addSeparator();
    m_groupMenu->addMenu(m_deleteMenu);
    m_groupButton->setMenu(m_groupMenu);
    listButtons->addWidget(m_groupButton);
    layout->addLayout(listButtons);

    // The app-group name field.
    m_groupNameField = new QWidget;
    m_groupNameField->setObjectName(QStringLiteral("groupNameField"));
    auto* naming = new QVBoxLayout(m_groupNameField);
    naming->setContentsMargins(0, 0, 0, 0);
    naming->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    m_groupName = new QLineEdit;
    m_groupName->setObjectName(QStringLiteral("groupName"));
    m_groupName->setFont(Appearance::font(Appearance::TextStyle::Subheadline));
    m_groupName->setPlaceholderText(AppCopy::Chooser::appGroupNamePlaceholder());
    // Its Return saves the group and must not reach the sheet's default button.
    m_groupName->installEventFilter(this);
    nameRow->addWidget(m_groupName, 1);
    m_saveGroup = smallButton(AppCopy::Chooser::saveAppGroupButton(), "saveGroup");
    // The name starts empty and textChanged reports only changes, so the matching disabled state
    // has to be set by hand.
    m_saveGroup->setEnabled(false);
    connect(m_saveGroup, &QPushButton::clicked, this, &ChooserSheet::saveGroup);
    nameRow->addWidget(m_saveGroup);
    QPushButton* cancelGroup = smallButton(AppCopy::Common::cancel(), "cancelGroup");
    connect(cancelGroup, &QPushButton::clicked, this, [this] { setNamingGroup(false); });
    nameRow->addWidget(cancelGroup);
    naming->addLayout(nameRow);
    QLabel* groupHint = SheetLabels::wrapping(AppCopy::Chooser::appGroupHint(),
                                              Appearance::TextStyle::Caption, Appearance::Level::Secondary);
    groupHint->setObjectName(QStringLiteral("appGroupHint"));
    naming->addWidget(groupHint);
    m_groupNameField->hide();
    layout->addWidget(m_groupNameField);
    connect(m_groupName, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_saveGroup->setEnabled(!text.trimmed().isEmpty()); });

    // Sheet buttons.
    auto* buttons = new QHBoxLayout;
    m_stop = new QPushButton(m_profileID ? AppCopy::Chooser::profileStop() : AppCopy::Chooser::stop());
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->setAutoDefault(false);
    {
        // Destructive: its text in the named red.
        QPalette palette = m_stop->palette();
        palette.setColor(QPalette::ButtonText, Appearance::color(Appearance::NamedColor::Red, palette));
        m_stop->setPalette(palette);
    }
    m_stop->setVisible(m_model.isChooser(m_target, m_profileID));
    connect(m_stop, &QPushButton::clicked, this, &ChooserSheet::stopAsking);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(AppCopy::Common::cancel());
    cancel->setObjectName(QStringLiteral("cancel"));
    // Buttons in a dialog are auto-default unless told otherwise, and a focused one would take
    // Return away from Save.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &ChooserSheet::reject);
    buttons->addWidget(cancel);
    m_save = new QPushButton(m_profileID ? AppCopy::Chooser::profileSave() : AppCopy::Chooser::save());
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &ChooserSheet::save);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // Every line has its path field; lines that come later get theirs as they come.
    openPathFields(0, m_apps->rowCount() - 1);
    // The rows present at construction were inserted before this connection, hence the direct call
    // above. Moves need no handler: the view ties open editors to persistent indexes, which follow
    // their rows.
    connect(m_apps, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { openPathFields(first, last); });
    // A reset makes the view drop its open editors. The view connected its own slot in setModel
    // and slots run in connection order, so the new fields open after the old ones are gone.
    connect(m_apps, &QAbstractItemModel::modelReset, this,
            [this] { openPathFields(0, m_apps->rowCount() - 1); });
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_apps, signal, this, &ChooserSheet::updateControls);
    // rowsMoved and modelReset have other parameter lists than the two signals in the loop, so
    // their pointers cannot share its initializer list.
    connect(m_apps, &QAbstractItemModel::rowsMoved, this, &ChooserSheet::updateControls);
    connect(m_apps, &QAbstractItemModel::modelReset, this, &ChooserSheet::updateControls);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ChooserSheet::updateControls);

    connect(&m_model, &AppModel::appGroupsChanged, this, &ChooserSheet::rebuildGroupMenu);
    connect(&m_model, &AppModel::editingChooserChanged, this, &ChooserSheet::followModel);
    // Repeats the visibility test made at construction, because the rule can appear or disappear
    // while the sheet is open.
    const auto stopShown = [this] { m_stop->setVisible(m_model.isChooser(m_target, m_profileID)); };
    connect(&m_model, &AppModel::choosersChanged, this, stopShown);
    connect(&m_model, &AppModel::profilesChanged, this, stopShown);

    // The signals connected above report only later changes, so the first state is set by hand.
    // The height comes last, since it depends on which widgets are visible.
    rebuildGroupMenu();
    updateControls();
    m_list->setFocus();
    fitHeight();
}

// Gives the bundle identifier instead of the row, as rows shift with moves and removals. Callers
// turn it back into a row through the model, which finds the first entry of that app.
std::optional<QString> ChooserSheet::selected() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().data(ChooserAppsModel::BundleIDRole).toString();
}

void ChooserSheet::select(const std::optional<QString>& bundleID)
{
    const std::optional<int> row = m_apps->row(bundleID);
    if (!row) {
        // Drops the current index as well as the selection. An identifier that is not listed, or
        // none at all, ends here.
        m_list->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_apps->index(*row);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(index);
}

void ChooserSheet::add()
{
    // The panel is modal; it answers none when cancelled, for a pick that is no app, and for Quorvalen.
    const std::optional<AppRef> app = m_model.chooseApp();
    if (!app)
        return;
    const Runner runner(*app);
    // append refuses an app that is already listed; the selection then stays as it was.
    if (!m_apps->append(runner))
        return;
    select(runner.bundleID);
}

void ChooserSheet::remove()
{
    const std::optional<QString> bundleID = selected();
    if (!bundleID)
        return;
    m_apps->remove(*bundleID);
    // With single selection the view moves on to a neighbouring line when the selected one goes.
    // Clearing that leaves nothing selected, so a second press of Remove does not take the next
    // app as well.
    m_list->selectionModel()->clear();
    updateControls();
}

// No selection means no row and thus false. With three apps and row 2 selected, an offset of 1
// gives 3, which is not below 3, so the app cannot move down; an offset of -1 gives 1 and is
// allowed.
bool ChooserSheet::canMove(int offset) const
{
    const std::optional<int> row = m_apps->row(selected());
    return row && *row + offset >= 0 && *row + offset < m_apps->rowCount();
}

void ChooserSheet::move(int offset)
{
    // Besides checking the range, this guarantees that the optional row dereferenced below has a
    // value.
    if (!canMove(offset))
        return;
    // The selection follows its line, so the moved app stays selected.
    m_apps->swap(*m_apps->row(selected()), offset);
    m_list->scrollTo(m_list->currentIndex());
}

void ChooserSheet::use(const AppGroup& group)
{
    // Path rules of apps that are in both the old list and the group survive. The reset this
    // causes also reopens the path fields and refreshes the controls.
    m_apps->replaceApps(group.apps);
    m_list->selectionModel()->clear();
}

void ChooserSheet::saveGroup()
{
    // The model trims the name and saves nothing for a blank one or an empty list.
    m_model.saveAppGroup(m_groupName->text(), m_apps->chooser().apps);
    // The button is disabled for a blank name, but Return in the field gets here regardless. The
    // naming field closes in either case.
    setNamingGroup(false);
}

// Opens or closes the row for naming a group, and moves the keyboard focus with it.
void ChooserSheet::setNamingGroup(bool naming)
{
    if (naming) {
        // Removes the name left from an earlier use; the textChanged this causes disables the
        // group's save button again.
        m_groupName->clear();
        // Shown before it is given the focus, since a hidden widget cannot take the keyboard.
        m_groupNameField->show();
        m_groupName->setFocus();
    } else {
        m_groupNameField->hide();
        // Hiding the focused field would otherwise pass the focus to whichever widget comes next
        // in the tab order.
        m_list->setFocus();
    }
    // Showing or hiding the row changes the height the contents need.
    fitHeight();
}

void ChooserSheet::save()
{
    // The Save button is disabled for an empty list; this keeps the same rule for any other call.
    if (m_apps->chooser().apps.isEmpty())
        return;
    // Set before the call: if saveChooser ends the model's edit, followModel runs inside that call
    // and already reads the flag to choose between Accepted and Rejected.
    m_saved = true;
    m_model.saveChooser(m_apps->chooser());
}

void ChooserSheet::stopAsking()
{
    // Leaves m_saved untouched and does not close the sheet itself; that again waits for the
    // model's edit to end.
    m_model.removeChooser(m_target, m_profileID);
}

// Escape and the window's close button arrive here too, as QDialog routes both through reject.
void ChooserSheet::reject()
{
    // Cancelling ends the model's edit, which closes the sheet.
    if (m_model.editingChooser()) {
        m_model.setEditingChooser(std::nullopt);
        return;
    }
    // Reached only when the model has no edit to end. Without it, such a sheet could not be
    // dismissed, because no change of the edit would follow.
    QDialog::reject();
}

// Closes the sheet when the model's edit ends or passes to another target. A change that keeps the
// target leaves the sheet open, and the working copy is not reloaded from it.
void ChooserSheet::followModel()
{
    const std::optional<Chooser>& editing = m_model.editingChooser();
    // A sheet that is not on screen has nothing to close, so it is not finished a second time.
    if ((editing && editing->target == m_target) || !isVisible())
        return;
    // done hides the dialog without going through reject, so the model's edit is not touched again
    // from here.
    done(m_saved ? QDialog::Accepted : QDialog::Rejected);
}

bool ChooserSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_groupName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true swallows
        // the press; passed on, it would trigger the dialog's default button and save the whole
        // sheet.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            saveGroup();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both ends are inclusive. For an empty list the callers pass 0 and -1, and the loop does not run.
void ChooserSheet::openPathFields(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_apps->index(row);
        // Has to come first: indexWidget finds the field only once the editor is open.
        m_list->openPersistentEditor(index);
        // The list selects a new field's text as if it were being edited; this one only shows its rule.
        if (auto* field = qobject_cast<QLineEdit*>(m_list->indexWidget(index)))
            field->deselect();
    }
}

// Derives each state afresh from the copy and the selection, so it can be called at any time and
// in any order with other updates. An empty list can be neither saved nor stored as a group.
void ChooserSheet::updateControls()
{
    const bool empty = m_apps->rowCount() == 0;
    m_empty->setVisible(empty);
    m_save->setEnabled(!empty);
    m_saveGroupAction->setEnabled(!empty);
    m_remove->setEnabled(selected().has_value());
    m_moveUp->setEnabled(canMove(-1));
    m_moveDown->setEnabled(canMove(1));
}

void ChooserSheet::rebuildGroupMenu()
{
    const QList<AppGroup> groups = byName(m_model.appGroups());
    // Clearing deletes the actions the menu owns, and their connections go with them, so repeated
    // rebuilds do not pile up handlers.
    m_useMenu->clear();
    m_deleteMenu->clear();
    for (const AppGroup& group : groups) {
        QAction* use = m_useMenu->addAction(PlainText::menuText(group.name));
        // The group is captured by value, because the local list is gone by the time the action is
        // triggered.
        connect(use, &QAction::triggered, this, [this, group] { this->use(group); });
        QAction* remove = m_deleteMenu->addAction(PlainText::menuText(group.name));
        connect(remove, &QAction::triggered, this, [this, group] { m_model.deleteAppGroup(group); });
    }
    // A submenu's entry in its parent menu is its menuAction, so that is what gets hidden. With no
    // groups the separator goes too, leaving just the entry that saves a group.
    m_useMenu->menuAction()->setVisible(!groups.isEmpty());
    m_deleteSeparator->setVisible(!groups.isEmpty());
    m_deleteMenu->menuAction()->setVisible(!groups.isEmpty());
}

// The width is fixed and the labels wrap, so the height has to be worked out from the width
// whenever the visible contents change.
void ChooserSheet::fitHeight()
{
    SheetLabels::fitHeightToWidth(*this);
}
