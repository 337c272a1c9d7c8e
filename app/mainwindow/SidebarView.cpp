/*
 * Builds the sidebar column and keeps its list and the application model in step. A click goes
 * through listSelectionChanged() to AppModel::select(), and the model's selectionChanged comes
 * back to showModelSelection(), which marks the line; m_showingModelSelection stops this from
 * looping. After a reset of the lines the list expands again and then the selection is restored.
 * Drags pass through SidebarList, which highlights and drops on profile lines by way of the lines
 * model. Deleting and restoring defaults wait for an answer before they touch the model.
 */
#include "SidebarView.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "Appearance.h"
#include "EdgeBar.h"
#include "ExtensionDrag.h"
#include "FloatingControl.h"
#include "Glass.h"
#include "MenuButton.h"
#include "SegmentedControl.h"
#include "Shape.h"
#include "SidebarModel.h"
#include "SymbolIcons.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Linux shows the older look of the bars and controls.
constexpr bool newestSystem = false;

// Paints the drop highlight behind a profile line: the accent at a quarter, in the row shape, reaching 4 px
// beyond the line on the left and right.
class SidebarDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Drawn before the base class paints, so the icon and text land on top of the fill. save()
        // and restore() keep the antialiasing hint from reaching the cells painted next.
        if (index.data(SidebarModel::DropTargetRole).toBool()) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QColor fill = Appearance::accent(option.palette);
            fill.setAlphaF(0.25);
            painter->fillPath(RowShape().path(QRectF(option.rect).adjusted(-4, 0, 4, 0)), fill);
            painter->restore();
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A floor, not a fixed height: a hint of 19 becomes 24, while 30 stays 30, so a larger
        // font keeps its room.
        size.setHeight(std::max(size.height(), 24));
        return size;
    }
};

} // namespace

// ---- The list.

SidebarList::SidebarList(SidebarModel* lines, QWidget* parent)
    : QTreeView(parent)
    , m_lines(lines)
{
    setObjectName(QStringLiteral("sidebarList"));
    // Comes before the modelReset connection below: slots run in the order they were connected, so
    // the view has handled the reset itself by the time expandAll() runs.
    setModel(lines);
    setItemDelegate(new SidebarDelegate(this));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(0);
    // Headings use a different font from the lines below them, so each row has to be measured.
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setIconSize(QSize(16, 16));
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // The delegate paints the drop highlight, and Qt's own indicator would appear on top of it.
    setDropIndicatorShown(false);
    viewport()->setAutoFillBackground(false);
    expandAll();
    // A reset forgets which rows were expanded, and with folding switched off the user could not
    // open a closed heading again.
    connect(lines, &QAbstractItemModel::modelReset, this, &QTreeView::expandAll);
}

QModelIndex SidebarList::dropLine(const QDropEvent& event) const
{
    if (!event.mimeData() || !event.mimeData()->hasFormat(ExtensionDrag::mimeType()))
        return {};
    // Below the last line this index is invalid; kind() then answers Heading, so the result is
    // invalid as well.
    const QModelIndex line = indexAt(event.position().toPoint());
    return m_lines->kind(line) == SidebarModel::LineKind::Profile ? line : QModelIndex();
}

void SidebarList::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key says nothing about a line under the pointer, so the current line is taken and
    // the menu opens at its lower left corner.
    const bool byKeys = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex line = byKeys ? currentIndex() : indexAt(viewport()->mapFrom(this, event->pos()));
    if (!line.isValid()) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint point = byKeys ? viewport()->mapToGlobal(visualRect(line).bottomLeft()) : event->globalPos();
    Q_EMIT lineMenuRequested(line, point);
}

void SidebarList::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the file-type payload may go on; where it may land is decided as it moves.
    if (event->mimeData() && event->mimeData()->hasFormat(ExtensionDrag::mimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SidebarList::dragMoveEvent(QDragMoveEvent* event)
{
    const QModelIndex line = dropLine(*event);
    if (line.isValid()) {
        // dropLine() gives a valid index for profile lines alone, and those hold a profile, so the
        // dereference is valid. Moving within one line sets the same id again, which
        // setDropTarget() ignores.
        m_lines->setDropTarget(m_lines->profile(line)->id);
        event->acceptProposedAction();
    } else {
        // Takes the highlight away when the pointer moves from a profile onto a heading or empty
        // space.
        m_lines->setDropTarget(std::nullopt);
        event->ignore();
    }
}

void SidebarList::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_lines->setDropTarget(std::nullopt);
    event->accept();
}

void SidebarList::dropEvent(QDropEvent* event)
{
    if (event->mimeData() && drop(*event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool SidebarList::drop(const QMimeData& data, const QPoint& point)
{
    // A drop ends the drag without a leave event, so the highlight has to go here, whether or not
    // the drop is taken.
    m_lines->setDropTarget(std::nullopt);
    const QModelIndex line = indexAt(point);
    // Row and column -1 mean on the line itself, the one form the model accepts. A successful drop
    // can rebuild the lines, so the index must not be used after this call.
    return m_lines->kind(line) == SidebarModel::LineKind::Profile &&
           m_lines->dropMimeData(&data, Qt::CopyAction, -1, -1, line);
}

// ---- The sidebar.

SidebarView::SidebarView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("sidebar"));
    m_lines = new SidebarModel(model, this);
    m_list = new SidebarList(m_lines);

    m_modePicker = new SegmentedControl;
    m_modePicker->setObjectName(QStringLiteral("modePicker"));
    m_modePicker->setAccessibleName(AppCopy::Sidebar::modeTitle());
    // The order of these two calls fixes the segment numbers, types 0 and apps 1. The
    // segmentActivated handler and showMode() both depend on them.
    m_modePicker->addSegment(AppCopy::Sidebar::types());
    m_modePicker->addSegment(AppCopy::Sidebar::apps());
    auto* pickerBar = new QWidget;
    pickerBar->setObjectName(QStringLiteral("modeBar"));
    auto* pickerLayout = new QHBoxLayout(pickerBar);
    pickerLayout->setContentsMargins(10, 6, 10, 4);
    pickerLayout->addWidget(m_modePicker);

    const QBrush barMaterial(Glass::material(palette()));
    // The bars nest: the picker bar wraps the list, the footer bar wraps both, and the layout
    // receives the outermost one. buildFooter() also creates m_reload, so it has to run before the
    // isApplyingChanged handler can be called.
    EdgeBar* withPicker = topBar(m_list, pickerBar, barMaterial, newestSystem);
    EdgeBar* withFooter = bottomBar(withPicker, buildFooter(), barMaterial, newestSystem);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(withFooter);

    connect(m_modePicker, &SegmentedControl::segmentActivated, this, [this](int segment) {
        m_model.setSidebarMode(segment == 1 ? SidebarMode::Apps : SidebarMode::Types);
    });
    connect(&model, &AppModel::sidebarModeChanged, this, &SidebarView::showMode);
    connect(&model, &AppModel::selectionChanged, this, &SidebarView::showModelSelection);
    // The list connected expandAll() to the same signal in its constructor, so the sections are
    // open again before this selects a line and scrolls to it.
    connect(m_lines, &QAbstractItemModel::modelReset, this, &SidebarView::showModelSelection);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SidebarView::listSelectionChanged);
    connect(m_list, &SidebarList::lineMenuRequested, this,
            [this](const QModelIndex& line, const QPoint& point) {
                // Null for lines such as home or a heading. popup() returns at once, so the menu
                // cannot be deleted here and instead deletes itself when it closes.
                QMenu* menu = contextMenu(line);
                if (!menu)
                    return;
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(point);
            });
    connect(&model, &AppModel::isApplyingChanged, this,
            [this] { m_reload->setEnabled(!m_model.isApplying()); });

    // The signals report later changes, so the starting mode and selection are fetched once here.
    showMode();
    showModelSelection();
}

QWidget* SidebarView::buildFooter()
{
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("footer"));
    footer->setFixedHeight(46);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(4);

    const auto menuButton = [footer](const char* name, const QString& label, const QString& symbol) {
        auto* button = new MenuButton(footer);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(label);
        button->setToolTip(label);
        button->setAccessibleName(label);
        button->setIcon(SymbolIcons::icon(symbol));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // With the button as its parent, the menu is deleted together with it.
        button->setMenu(new QMenu(button));
        return button;
    };

    m_addButton = menuButton("addMenu", QStringLiteral("Add"), QStringLiteral("plus"));
    QMenu* add = m_addButton->menu();
    add->addAction(AppCopy::Sidebar::addProfile(), this, [this] { m_model.addProfile(); });
    add->addAction(AppCopy::Sidebar::addCategory(), this,
                   [this] { m_model.addGroup(Target::Kind::FileExtension); });
    add->addAction(AppCopy::Sidebar::addHandlerCategory(), this,
                   [this] { m_model.addGroup(Target::Kind::UrlScheme); });

    m_settingsButton =
        menuButton("settingsMenu", QStringLiteral("Settings"), QStringLiteral("ellipsis.circle"));
    QMenu* settings = m_settingsButton->menu();
    m_reload = settings->addAction(AppCopy::Sidebar::reload(), this, [this] {
        // The action is disabled during a change as well; this asks the model at the moment of the
        // trigger, so that no reload starts from here while one is being applied.
        if (!m_model.isApplying())
            m_model.reload();
    });
    m_reload->setObjectName(QStringLiteral("reload"));
    m_reload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_reload->setShortcutContext(Qt::WindowShortcut);
    m_reload->setEnabled(!m_model.isApplying());
    // The shortcut works with the menu closed, wherever the focus is in the window.
    addAction(m_reload);
    settings->addSeparator();
    settings->addAction(AppCopy::Preferences::open(), this,
                        [this] { m_model.showPreferences(PreferencesTab::General); });
    settings->addSeparator();
    settings->addAction(AppCopy::Sidebar::exportSettings(), this, [this] { m_model.exportSettings(); });
    settings->addAction(AppCopy::Sidebar::importSettings(), this, [this] { m_model.importSettings(); });
    settings->addSeparator();
    QAction* restore =
        settings->addAction(AppCopy::Sidebar::restoreDefaults(), this, &SidebarView::confirmRestoreDefaults);
    restore->setObjectName(QStringLiteral("restoreDefaults"));
    // Destructive: its title in red.
    restore->setProperty("destructive", true);

    layout->addWidget(floatingControl(m_addButton, newestSystem));
    layout->addStretch(1);
    layout->addWidget(floatingControl(m_settingsButton, newestSystem));
    return footer;
}

void SidebarView::showMode()
{
    m_modePicker->setCurrentIndex(m_model.sidebarMode() == SidebarMode::Apps ? 1 : 0);
}

void SidebarView::showModelSelection()
{
    const std::optional<SidebarSelection>& selection = m_model.selection();
    const QModelIndex line = selection ? m_lines->indexOf(*selection) : QModelIndex();
    // setCurrentIndex() and clearSelection() emit selectionChanged before they return, so the flag
    // has to span both branches. A return that left it set would make listSelectionChanged()
    // ignore later clicks.
    m_showingModelSelection = true;
    QItemSelectionModel* selected = m_list->selectionModel();
    if (line.isValid()) {
        selected->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_list->scrollTo(line);
    } else {
        // The selection is not among the lines (a category in apps mode): no line is highlighted.
        selected->clearSelection();
    }
    m_showingModelSelection = false;
}

void SidebarView::listSelectionChanged()
{
    if (m_showingModelSelection)
        return;
    // At most one row, because the list uses single selection.
    const QModelIndexList chosen = m_list->selectionModel()->selectedRows();
    const std::optional<SidebarSelection> selection =
        chosen.isEmpty() ? std::nullopt : m_lines->selection(chosen.first());
    if (!selection) {
        // An empty selection (a click on empty space) is not the user's choice: the model's stays.
        showModelSelection();
        return;
    }
    m_model.select(*selection);
}

QMenu* SidebarView::contextMenu(const QModelIndex& line)
{
    // Copies, which the actions capture by value. The lines may be rebuilt while the menu is open,
    // and the index would then no longer lead to the same line.
    const std::optional<Profile> profile = m_lines->profile(line);
    const std::optional<FileGroup> group = m_lines->category(line);
    // At most one of the two is set, since profiles and categories are different kinds of line.
    // The actions below depend on one being there: without a profile they dereference the group
    // untested.
    if (!profile && !group)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("lineMenu"));
    menu->addAction(AppCopy::Sidebar::duplicate(), this, [this, profile, group] {
        if (profile)
            m_model.duplicate(*profile);
        else
            m_model.duplicate(*group);
    });
    menu->addAction(AppCopy::Sidebar::delete_(), this,
                    [this, profile, group] { confirmDelete(profile, group); });
    return menu;
}

void SidebarView::confirmDelete(const std::optional<Profile>& profile, const std::optional<FileGroup>& group)
{
    // A deleted profile or category cannot be brought back: ask first, as the toolbar does.
    const QString name = profile ? profile->name : group->name;
    const Alert question{Alert::Style::Warning,
                         AppCopy::Header::deleteTitle(name),
                         AppCopy::Header::deleteMessage(),
                         {AppCopy::Header::deleteConfirm(), AppCopy::Common::cancel()}};
    // The answer comes back as the return value, and false leaves the model untouched.
    if (!m_model.alerts().decide(question))
        return;
    if (profile)
        m_model.deleteProfile(*profile);
    else
        m_model.deleteGroup(*group);
}

void SidebarView::confirmRestoreDefaults()
{
    // Raised just while decide() waits for the answer. It is lowered before the default categories
    // are restored, so code that reacts to that change no longer sees an open question.
    m_isConfirmingRestoreDefaults = true;
    const Alert question{Alert::Style::Warning,
                         AppCopy::Sidebar::restoreDefaultsTitle(),
                         AppCopy::Sidebar::restoreDefaultsMessage(),
                         {AppCopy::Sidebar::restoreDefaultsConfirm(), AppCopy::Common::cancel()}};
    const bool restore = m_model.alerts().decide(question);
    m_isConfirmingRestoreDefaults = false;
    if (restore)
        m_model.restoreDefaultGroups();
}
