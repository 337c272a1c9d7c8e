/*
 * Builds a tool bar of three fixed items followed by items that depend on the model's selection.
 * update() compares wanted() with m_shown, replaces the changeable items only if the lists differ,
 * and then lets configure() refresh icons, states, menu and filter text. follow() does the first
 * update and ties the model's signals to scheduleUpdate(), which merges a burst of them into one
 * update on the next turn. Clicks go straight to the model, and its signals bring the bar up to
 * date. An action's object name is its identifier, by which the other methods find it.
 */
#include "MainToolbar.h"

#include "ActionMenuItem.h"
#include "AddTypesField.h"
#include "AppCopy.h"
#include "AppModel.h"
#include "Appearance.h"
#include "MainSplitViewController.h"
#include "PlainText.h"
#include "Popover.h"
#include "SymbolIcons.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The filter field: Escape clears it and goes no further, as the desktop's search fields do, so no shortcut
// of the window behind it sees that Escape.
class SearchField final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* event) override
    {
        // Qt offers a key to the focused widget as a ShortcutOverride before it tries the
        // shortcuts. Accepting it makes Escape arrive as a plain key press, which keyPressEvent()
        // handles.
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            if (!text().isEmpty()) {
                clear();
                // clear() emits textChanged but not textEdited, so the edit is reported by hand to
                // whoever listens for typed changes.
                Q_EMIT textEdited(QString());
            }
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// The sidebar toggle's glyph, drawn here (the bundled set has none): a window outline with its left column.
QIcon sidebarToggleIcon(const QPalette& palette)
{
    constexpr int size = 16;
    constexpr qreal ratio = 2.0;
    // The pixmap has 32 × 32 real pixels; with the ratio set to 2, the drawing below still counts
    // in 16 × 16 logical ones.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Appearance::foreground(Appearance::Level::Primary, palette), 1.3);
    painter.setPen(pen);
    // The frame runs from 1.5 to 14.5 across and from 2.5 to 13.5 down, which leaves room for the
    // pen inside the pixmap.
    const QRectF frame(1.5, 2.5, size - 3, size - 5);
    painter.drawRoundedRect(frame, 2.5, 2.5);
    painter.drawLine(QPointF(6.0, frame.top()), QPointF(6.0, frame.bottom()));
    return QIcon(pixmap);
}

QToolButton* toolButton(const QString& identifier, const QString& label)
{
    auto* button = new QToolButton;
    button->setObjectName(identifier);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAccessibleName(label);
    // Tab reaches the button, but a click on it leaves the focus where it was, for instance in the
    // filter field.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QToolButton* symbolButton(const QString& identifier, const QString& label, const QString& symbol)
{
    QToolButton* button = toolButton(identifier, label);
    button->setIcon(SymbolIcons::icon(symbol));
    return button;
}

} // namespace

// The constructor picks these by position, so their order matters. update() spares each action
// whose name is in this list.
const QStringList MainToolbar::fixed = {QStringLiteral("toggleSidebar"),
                                        QStringLiteral("sidebarTrackingSeparator"),
                                        QStringLiteral("flexibleSpace")};

MainToolbar::MainToolbar(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_toolbar(new QToolBar)
{
    m_toolbar->setObjectName(QStringLiteral("MainToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // A hidden view action keeps the bar out of a main window's list of tool bars, where it could
    // be switched off.
    m_toolbar->toggleViewAction()->setVisible(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    QToolButton* toggle = toolButton(fixed[0], AppCopy::Menu::toggleSidebar());
    toggle->setIcon(sidebarToggleIcon(toggle->palette()));
    toggle->setToolTip(AppCopy::Menu::toggleSidebar());
    connect(toggle, &QToolButton::clicked, this, [this] {
        // There is no split view before trackSidebar() has been called, and the click then does
        // nothing.
        if (m_split)
            m_split->toggleSidebar();
    });
    // The name goes on the action as well as on the widget, because item(), update() and
    // configure() read the action's name.
    m_toolbar->addWidget(toggle)->setObjectName(fixed[0]);
    m_sidebarSpace = new QWidget;
    m_sidebarSpace->setObjectName(fixed[1]);
    // No width until trackSidebar() passes one on; placeSidebarSpace() sets it from then on.
    m_sidebarSpace->setFixedWidth(0);
    m_toolbar->addWidget(m_sidebarSpace)->setObjectName(fixed[1]);
    auto* flexible = new QWidget;
    flexible->setObjectName(fixed[2]);
    // Takes all the spare width, so the items that update() adds after it stand at the far end.
    flexible->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(flexible)->setObjectName(fixed[2]);

    // The model can hold this callback beyond the toolbar's life; the guarded pointer then turns
    // the call into nothing.
    model.setFocusFilter([self = QPointer<MainToolbar>(this)] {
        if (MainToolbar* toolbar = self.data())
            toolbar->focusFilter();
    });
}

// A bar that has a parent is deleted by that parent, so deleting it here as well would be wrong.
MainToolbar::~MainToolbar()
{
    // A bar never handed to a window is still ours.
    if (QToolBar* bar = m_toolbar.data(); bar && !bar->parent())
        delete bar;
}

void MainToolbar::trackSidebar(MainSplitViewController* split)
{
    m_split = split;
    if (!split)
        return;
    connect(split, &MainSplitViewController::sidebarWidthChanged, this, &MainToolbar::placeSidebarSpace);
    // The signal tells of later changes only, so the present width is passed on once by hand.
    placeSidebarSpace(split->sidebarWidth());
}

void MainToolbar::placeSidebarSpace(int sidebarWidth)
{
    if (!m_toolbar || !m_sidebarSpace)
        return;
    // What stands before the space stays over the sidebar; the wanted items start past it.
    const int before = m_sidebarSpace->x() > 0 ? m_sidebarSpace->x() : 0;
    // With a sidebar of 240 px and the space starting at x = 40, the space becomes 200 px wide and
    // ends at 240. A collapsed sidebar would give 0 - 40, which is raised to 0.
    m_sidebarSpace->setFixedWidth(std::max(0, sidebarWidth - before));
}

// Brings the bar up to date at once and from then on follows the model. A second call updates
// again but adds no second set of connections.
void MainToolbar::follow()
{
    update();
    if (m_following)
        return;
    m_following = true;
    for (auto changed :
         {&AppModel::selectionChanged, &AppModel::groupsChanged, &AppModel::profilesChanged,
          &AppModel::profileRowsChanged, &AppModel::isWhatsNewHighlightedChanged,
          &AppModel::isApplyingChanged, &AppModel::isSelectingChanged, &AppModel::extensionFilterChanged})
        connect(&m_model, changed, this, &MainToolbar::scheduleUpdate);
}

void MainToolbar::scheduleUpdate()
{
    // Never inside the model's change: once, on the next turn, while this toolbar still exists.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QTimer::singleShot(0, this, [self = QPointer<MainToolbar>(this)] {
        if (MainToolbar* toolbar = self.data()) {
            // Cleared before the update, so a model change that happens during it can schedule
            // another one.
            toolbar->m_updateScheduled = false;
            toolbar->update();
        }
    });
}

// Gives the identifiers for the present selection in the order they stand in the bar. An empty
// list, for no selection or for a selected profile or group that can't be found, leaves just the
// fixed items.
QStringList MainToolbar::wanted() const
{
    const std::optional<SidebarSelection>& selection = m_model.selection();
    if (!selection)
        return {};
    switch (selection->kind()) {
    case SidebarSelection::Kind::Dashboard:
        return m_model.changelog().isEmpty() ? QStringList{jumpItem} : QStringList{jumpItem, whatsNewItem};
    case SidebarSelection::Kind::Profile: {
        if (!m_model.selectedProfile())
            return {};
        QStringList items{applyItem, recordItem};
        // A profile without rows gets apply, record and search; with rows, the select item comes
        // in before search.
        if (!m_model.profileRows().isEmpty())
            items << selectItem;
        return items << searchItem;
    }
    case SidebarSelection::Kind::Group: {
        const std::optional<FileGroup> group = m_model.selectedGroup();
        if (!group)
            return {};
        QStringList items{recordItem};
        // The catch-all group gets no item for adding types; its list is record, select and
        // search.
        if (!group->isCatchAll())
            items << addItem;
        return items << selectItem << searchItem;
    }
    case SidebarSelection::Kind::AllTypes:
    case SidebarSelection::Kind::App:
        return {selectItem, searchItem};
    }
    return {};
}

void MainToolbar::update()
{
    QToolBar* bar = m_toolbar.data();
    if (!bar)
        return;
    const QStringList wantedNow = wanted();
    // While the list stays the same the widgets are kept, so the filter field doesn't lose its
    // focus or cursor because some other state changed.
    if (wantedNow != m_shown) {
        // Every item that is not fixed goes, the trailing ones first.
        for (;;) {
            // Fetched anew in each round, because removing an action changes the list that the
            // iterators would point into.
            const QList<QAction*> actions = bar->actions();
            auto last = std::find_if(actions.crbegin(), actions.crend(),
                                     [](QAction* action) { return !fixed.contains(action->objectName()); });
            if (last == actions.crend())
                break;
            QAction* gone = *last;
            bar->removeAction(gone);
            // The item's action owns its widget; both go once nothing of theirs is on the stack.
            gone->deleteLater();
        }
        for (const QString& identifier : wantedNow)
            bar->addWidget(makeItem(identifier))->setObjectName(identifier);
        m_shown = wantedNow;
    }
    // Runs even when no item was replaced, since an icon, a menu or an enabled state can change
    // under the same list. The fixed items pass through configure() untouched.
    for (QAction* action : bar->actions())
        configure(action);
    Q_EMIT updated();
}

// Creates the widget for one identifier and wires its signals. State that follows the model is
// left to configure(), which update() runs right after the new items are in the bar.
QWidget* MainToolbar::makeItem(const QString& identifier)
{
    if (identifier == jumpItem) {
        QToolButton* button =
            symbolButton(identifier, AppCopy::Jump::button(), QStringLiteral("arrow.right.circle"));
        button->setText(AppCopy::Jump::button());
        button->setToolTip(AppCopy::Jump::button() + QStringLiteral(" (Ctrl+P)"));
        connect(button, &QToolButton::clicked, this, &MainToolbar::jump);
        return button;
    }
    if (identifier == whatsNewItem) {
        QToolButton* button =
            symbolButton(identifier, AppCopy::Dashboard::whatsNew(), QStringLiteral("sparkles"));
        button->setText(AppCopy::Dashboard::whatsNew());
        button->setToolTip(AppCopy::Dashboard::whatsNew());
        connect(button, &QToolButton::clicked, this, &MainToolbar::whatsNew);
        return button;
    }
    if (identifier == applyItem) {
        QToolButton* button = toolButton(identifier, AppCopy::Footer::applyProfile());
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setText(AppCopy::Footer::applyProfile());
        connect(button, &QToolButton::clicked, this, &MainToolbar::applyProfile);
        return button;
    }
    if (identifier == addItem) {
        QToolButton* button = symbolButton(identifier, AppCopy::Footer::addTypes(), QStringLiteral("plus"));
        button->setToolTip(AppCopy::Footer::addTypes());
        // The button goes along as the anchor for the popover; being the sender, it still exists
        // when the click arrives.
        connect(button, &QToolButton::clicked, this, [this, button] { addTypes(button); });
        return button;
    }
    if (identifier == selectItem) {
        QToolButton* button =
            symbolButton(identifier, AppCopy::Footer::selectHelp(), QStringLiteral("checkmark.circle"));
        button->setToolTip(AppCopy::Footer::selectHelp());
        connect(button, &QToolButton::clicked, this, &MainToolbar::toggleSelecting);
        return button;
    }
    if (identifier == recordItem) {
        QToolButton* button =
            symbolButton(identifier, AppCopy::Footer::moreActions(), QStringLiteral("ellipsis.circle"));
        // A click opens the menu directly. The menu isn't made here: configure() sets it and
        // renews it with later updates.
        button->setPopupMode(QToolButton::InstantPopup);
        // No menu arrow beside the symbol.
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
        return button;
    }
    if (identifier == searchItem) {
        auto* field = new SearchField;
        field->setObjectName(identifier);
        field->setPlaceholderText(AppCopy::Header::filterPlaceholder());
        field->setAccessibleName(AppCopy::Header::filterPlaceholder());
        field->setClearButtonEnabled(true);
        field->setFixedWidth(searchWidth);
        // Set before the signals are connected, so taking over the model's filter doesn't write it
        // back to the model.
        field->setText(m_model.extensionFilter());
        // textEdited stays silent when configure() calls setText(), so text that came from the
        // model isn't sent there again.
        connect(field, &QLineEdit::textEdited, this, &MainToolbar::filterChanged);
        // The clear button changes the text without an edit.
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
            // The second test skips the call when the model's filter is already empty, as when
            // configure() empties the field to match it.
            if (text.isEmpty() && !m_model.extensionFilter().isEmpty())
                filterChanged(text);
        });
        return field;
    }
    // wanted() gives no identifier that gets this far; a new one needs a branch above, or update()
    // would add a null widget.
    return nullptr;
}

// The name of the selected profile or, failing that, of the selected group. Without either there
// is none, which empties the record menu and its tool tip.
std::optional<QString> MainToolbar::recordName() const
{
    if (const std::optional<Profile> profile = m_model.selectedProfile())
        return profile->name;
    if (const std::optional<FileGroup> group = m_model.selectedGroup())
        return group->name;
    return std::nullopt;
}

// Brings one item in line with the model. It runs for each action at each update, so whatever it
// does has to bear repeating. The casts below rely on makeItem() having made a widget of that type
// for the identifier.
void MainToolbar::configure(QAction* item)
{
    const QString identifier = item->objectName();
    QWidget* widget = m_toolbar ? m_toolbar->widgetForAction(item) : nullptr;
    if (!widget)
        return;
    if (identifier == whatsNewItem) {
        auto* button = static_cast<QToolButton*>(widget);
        const bool highlighted = m_model.isWhatsNewHighlighted();
        button->setIcon(highlighted ? SymbolIcons::icon(QStringLiteral("sparkles"),
                                                        Appearance::color(Appearance::NamedColor::Yellow,
                                                                          button->palette()))
                                    : SymbolIcons::icon(QStringLiteral("sparkles")));
        button->setProperty("highlighted", highlighted);
    } else if (identifier == applyItem) {
        // wanted() keeps this item for a profile without rows, so it has to be disabled here.
        widget->setEnabled(!m_model.isApplying() && !m_model.profileRows().isEmpty());
    } else if (identifier == selectItem) {
        static_cast<QToolButton*>(widget)->setIcon(
            SymbolIcons::icon(m_model.isSelecting() ? QStringLiteral("checkmark.circle.fill")
                                                    : QStringLiteral("checkmark.circle")));
    } else if (identifier == recordItem) {
        auto* button = static_cast<QToolButton*>(widget);
        QMenu* old = button->menu();
        // A menu the user has open stays until it closes; the update after it rebuilds it.
        if (old && old->isVisible()) {
            // Several updates can come while the menu is open; the unique connection keeps them
            // from piling up. The signal comes just before the menu hides, and scheduleUpdate()
            // waits a turn, so the rebuild finds it closed.
            connect(old, &QMenu::aboutToHide, this, &MainToolbar::scheduleUpdate, Qt::UniqueConnection);
        } else {
            // The new menu takes over before the old one goes, and the old one goes later because
            // one of its actions may still be running.
            button->setMenu(recordMenu(button));
            if (old)
                old->deleteLater();
        }
        const std::optional<QString> name = recordName();
        const QString tip = name ? AppCopy::Header::moreActions(*name) : QString();
        button->setToolTip(PlainText::toolTip(tip));
        button->setText(tip);
    } else if (identifier == searchItem) {
        auto* field = static_cast<QLineEdit*>(widget);
        // Setting equal text again would throw the cursor to the end while the user types in the
        // middle.
        if (field->text() != m_model.extensionFilter())
            field->setText(m_model.extensionFilter());
    }
}

// Builds a fresh menu for the selected record, owned by the given parent, and an empty one if
// nothing fitting is selected. Rename and delete carry the name from the time of building;
// duplicate and delete look the record up when they are chosen.
QMenu* MainToolbar::recordMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("recordMenu"));
    const std::optional<QString> name = recordName();
    if (!name)
        return menu;
    // Each action checks this pointer first, because the toolbar may be gone by the time it is
    // triggered.
    const QPointer<MainToolbar> self(this);
    menu->addAction(new ActionMenuItem(
        AppCopy::Header::rename(),
        [self, name = *name] {
            if (MainToolbar* toolbar = self.data())
                toolbar->m_model.beginTitleEdit(name);
        },
        menu));
    menu->addAction(new ActionMenuItem(
        AppCopy::Header::duplicate(),
        [self] {
            if (MainToolbar* toolbar = self.data())
                toolbar->duplicateSelected();
        },
        menu));
    menu->addSeparator();
    menu->addAction(new ActionMenuItem(
        AppCopy::Header::delete_(),
        [self, name = *name] {
            if (MainToolbar* toolbar = self.data())
                toolbar->confirmDelete(name);
        },
        menu));
    return menu;
}

void MainToolbar::duplicateSelected()
{
    // What is selected when the item is chosen.
    if (const std::optional<Profile> profile = m_model.selectedProfile())
        m_model.duplicate(*profile);
    else if (const std::optional<FileGroup> group = m_model.selectedGroup())
        m_model.duplicate(*group);
}

void MainToolbar::confirmDelete(const QString& name)
{
    // Without a window no question is asked, and so nothing is deleted.
    if (!m_window)
        return;
    // What is selected now is what goes, whatever is selected when the user answers.
    const std::optional<Profile> profile = m_model.selectedProfile();
    const std::optional<FileGroup> group = m_model.selectedGroup();
    const QPointer<MainToolbar> self(this);
    // Taken before the question is asked, so the steps after it needn't reach through the toolbar
    // for the model.
    AppModel& model = m_model;
    const bool confirmed =
        model.alerts().decide(Alert{Alert::Style::Warning,
                                    AppCopy::Header::deleteTitle(name),
                                    AppCopy::Header::deleteMessage(),
                                    {AppCopy::Header::deleteConfirm(), AppCopy::Common::cancel()}});
    // The toolbar may have been destroyed while the question was open; the deletion is then
    // dropped even if it was confirmed.
    if (!confirmed || !self)
        return;
    if (profile)
        model.deleteProfile(*profile);
    else if (group)
        model.deleteGroup(*group);
}

// Searches the bar's actions by name. Null means that the bar is gone or that the present
// selection doesn't show the item.
QAction* MainToolbar::item(const QString& identifier) const
{
    if (!m_toolbar)
        return nullptr;
    for (QAction* action : m_toolbar->actions())
        if (action->objectName() == identifier)
            return action;
    return nullptr;
}

QWidget* MainToolbar::itemWidget(const QString& identifier) const
{
    QAction* action = item(identifier);
    return action && m_toolbar ? m_toolbar->widgetForAction(action) : nullptr;
}

// Null while the bar has no filter field, as on the dashboard or with nothing selected; callers
// have to check.
QLineEdit* MainToolbar::searchField() const
{
    return qobject_cast<QLineEdit*>(itemWidget(searchItem));
}

void MainToolbar::jump()
{
    m_model.setIsShowingJump(true);
}

void MainToolbar::whatsNew()
{
    // Opening the news ends the highlight; the next update then draws the plain icon again.
    m_model.setIsWhatsNewHighlighted(false);
    m_model.setIsShowingWhatsNew(true);
}

void MainToolbar::applyProfile()
{
    // The bar can lag one turn behind the model, so the profile is looked up at the click and may
    // be missing.
    if (const std::optional<Profile> profile = m_model.selectedProfile())
        m_model.apply(*profile);
}

void MainToolbar::toggleSelecting()
{
    m_model.setIsSelecting(!m_model.isSelecting());
}

void MainToolbar::addTypes(QWidget* anchor)
{
    // The group is read at the click, so the field is made for the kind that is selected now, not
    // when the button was created.
    const std::optional<FileGroup> group = m_model.selectedGroup();
    if (!group || !anchor)
        return;
    auto* field = new AddTypesField(m_model, group->kind);
    auto* popover = new Popover(field, anchor);
    popover->setObjectName(QStringLiteral("addTypesPopover"));
    popover->showAt();
}

void MainToolbar::filterChanged(const QString& text)
{
    // The model's change signal leads back to configure(), which finds the field's text equal and
    // leaves it alone.
    m_model.setExtensionFilter(text);
}

// The model calls this through the callback set in the constructor. It does nothing while the
// selection has no filter field.
void MainToolbar::focusFilter()
{
    QLineEdit* field = searchField();
    if (!field)
        return;
    // In an inactive window setFocus() takes effect only once the window becomes active, so that
    // is asked for first.
    if (QWidget* window = field->window(); window && !window->isActiveWindow())
        window->activateWindow();
    field->setFocus(Qt::ShortcutFocusReason);
    // With the old filter selected, the first key typed replaces it.
    field->selectAll();
}
