/*
 * Shows one profile and keeps the view in step with the model. Model signals lead to
 * scheduleRefresh(), which gathers them into one refresh(); that asks m_pane for current values
 * and hands them to the header, chips, list and capsules. Clicks and Return go the other way,
 * through callbacks into m_pane, and their effect comes back as model signals. Only the chip
 * options and the picker's look are remembered between refreshes, so that unchanged widgets are
 * kept.
 */
#include "ProfileDetailView.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "ApplyProgress.h"
#include "BottomOverlay.h"
#include "DetailHeader.h"
#include "LinkButton.h"
#include "ScopeChips.h"
#include "SectionHeadingView.h"
#include "SelectionBar.h"
#include "TypeItemRow.h"
#include "TypeList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using Item = ProfilePane::Item;

ProfileDetailView::ProfileDetailView(AppModel& model, const Profile& profile, QWidget* parent)
    : QWidget(parent)
    , m_pane(model, profile)
    , m_list(new TypeList(this))
    , m_top(new QWidget)
    , m_header(new DetailHeader(model, {}, m_top))
    , m_chipsHolder(new QWidget(m_top))
    , m_empty(new QWidget(this))
    , m_apply(new QShortcut(this))
{
    setObjectName(QStringLiteral("profileDetail"));
    PaneParts::setTextBackground(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);

    m_top->setObjectName(QStringLiteral("top"));
    auto* topLayout = new QVBoxLayout(m_top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(m_header);
    m_chipsHolder->setObjectName(QStringLiteral("scopeChips"));
    auto* chipsLayout = new QHBoxLayout(m_chipsHolder);
    chipsLayout->setContentsMargins(PaneParts::chipsIndent, 0, 0, PaneParts::chipsBottom);
    // Keeps the chips at the leading edge; refreshChips() inserts them at index 0, before this
    // stretch.
    chipsLayout->addStretch(1);
    topLayout->addWidget(m_chipsHolder);
    m_list->setTop(m_top);

    // No entries: the empty title and detail fill what the header leaves.
    m_empty->setObjectName(QStringLiteral("empty"));
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setSpacing(6);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(PaneParts::label(AppCopy::Profile::emptyTitle(), Appearance::TextStyle::Title3,
                                            Appearance::Level::Primary, m_empty),
                           0, Qt::AlignHCenter);
    // Index 0 is the stretch added first, so index 1 is the title. Adding anything before the
    // title would make this change the wrong item.
    emptyLayout->itemAt(1)->widget()->setFont(
        Appearance::font(Appearance::TextStyle::Title3, QFont::DemiBold));
    emptyLayout->addWidget(PaneParts::label(AppCopy::Profile::emptyDetail(),
                                            Appearance::TextStyle::Subheadline, Appearance::Level::Secondary,
                                            m_empty),
                           0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    layout->addWidget(m_empty, 1);

    // Return applies at once: the desktop asks nothing per write, so there is nothing to confirm. A shortcut
    // of the window while the pane is shown, wherever a click left the focus (the sidebar, the scope chips,
    // the list takes none); a focused field that keeps Return to itself still comes first.
    m_apply->setObjectName(QStringLiteral("apply"));
    // Qt reports the main Return key and the keypad's Enter as different keys.
    m_apply->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    m_apply->setContext(Qt::WindowShortcut);
    connect(m_apply, &QShortcut::activated, this, [this] { m_pane.apply(); });

    auto* remove = new LinkButton(AppCopy::Footer::removeFromProfile());
    remove->setObjectName(QStringLiteral("removeFromProfile"));
    connect(remove, &QAbstractButton::clicked, this, [this] { m_pane.removeSelected(); });
    // Linux draws the older look of the capsules.
    m_bar = new SelectionBar(
        {[this] { m_pane.selectAll(); }, [this] { m_pane.selectNone(); }, [this] { m_pane.done(); }}, nullptr,
        remove, false, m_list);
    m_bar->setObjectName(QStringLiteral("selectionBar"));
    BottomOverlay::attach(m_bar, m_list);
    m_progress = new ApplyProgress(false, m_list);
    m_progress->setObjectName(QStringLiteral("applyProgress"));
    BottomOverlay::attach(m_progress, m_list);

    // Tick mode doesn't carry over to whatever the model selects next.
    connect(&model, &AppModel::selectionChanged, this, [&model] {
        if (model.isSelecting())
            model.setIsSelecting(false);
    });
    // The list works only while these signals share one signature, since the loop variable has a
    // single type. A value that refresh() reads needs its change signal here, or the pane keeps
    // showing the old one.
    for (auto signal : {&AppModel::profileRowsChanged, &AppModel::visibleProfileRowsChanged,
                        &AppModel::profilesChanged, &AppModel::rowScopeChanged, &AppModel::isSelectingChanged,
                        &AppModel::isApplyingChanged, &AppModel::currentTargetChanged,
                        &AppModel::profileRunnerChoicesChanged, &AppModel::selectedProfileRunnerChanged,
                        &AppModel::selectedProfileRunnerNameChanged, &AppModel::isRouterModeChanged})
        connect(&model, signal, this, &ProfileDetailView::scheduleRefresh);
    // The first fill is immediate, so the pane has its content before the event loop runs.
    refresh();
}

ProfileDetailView::~ProfileDetailView() = default;

void ProfileDetailView::scheduleRefresh()
{
    // Several signals in one turn, such as rows, profiles and scope together, cost a single
    // redraw.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // A zero timer fires once control is back in the event loop, after the model's current change
    // has finished. With this view as its context, the call is dropped if the view is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        // A direct refresh() in the meantime has cleared the flag, and the timer then has nothing
        // left to do.
        if (m_refreshPending)
            refresh();
    });
}

void ProfileDetailView::refresh()
{
    // Cleared before the work, so that a change signalled during the redraw schedules another one.
    m_refreshPending = false;
    m_header->setContent(
        {ProfilePane::symbol(), std::nullopt, std::nullopt, m_pane.title(), m_pane.subtitle(), true});
    // An empty list makes refreshChips() delete the chips and hide their holder, margins included.
    PaneParts::refreshChips(*m_chipsHolder, m_chips, m_chipOptions,
                            m_pane.showsScopeChips() ? m_pane.scopeOptions() : QList<ScopeOption>(),
                            m_pane.model());
    m_apply->setEnabled(m_pane.canApply());
    m_empty->setVisible(m_pane.isEmpty());
    fitListToContent();
    refreshList();
    refreshOverlay();
}

void ProfileDetailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The empty state's fixed height comes from the top's size hint, so it is worked out again for
    // the new size.
    fitListToContent();
}

void ProfileDetailView::fitListToContent()
{
    if (m_pane.isEmpty()) {
        // Without entries the list shrinks to its top area and the empty text gets the rest: a top
        // of 120 with a frame of 1 gives 120 + 2 * 1 = 122.
        m_list->setFixedHeight(m_top->sizeHint().height() + 2 * m_list->frameWidth());
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        // setFixedHeight() set both the minimum and the maximum, so both must be released, or the
        // list would stay at the height of its top when entries arrive.
        m_list->setMinimumHeight(0);
        m_list->setMaximumHeight(QWIDGETSIZE_MAX);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void ProfileDetailView::refreshList()
{
    // The callbacks below each hold their own copy of the pane, so none of them refers to this
    // view.
    const ProfilePane pane = m_pane;
    const bool showsTick = pane.showsTicks();
    TypeList::Owner<Item> owner;
    owner.canToggle = &ProfilePane::canToggle;
    owner.isEnabled = &ProfilePane::isEnabled;
    owner.setEnabled = [pane](const Item& item, bool enabled) { pane.setEnabled(item, enabled); };
    owner.header = [pane](const TypeSection<Item>& section) {
        // Worked out once per heading: the all-ticked state and both actions use the same items,
        // and a click acts on the items as they were when the heading was built.
        const QList<Item> toggleable = ProfilePane::toggleable(section.items);
        return SectionHeadingView{section.heading, ProfilePane::isAllSelected(toggleable),
                                  [pane, toggleable] { pane.setSection(toggleable, true); },
                                  [pane, toggleable] { pane.setSection(toggleable, false); }};
    };
    owner.row = [pane, showsTick](const Item& item, const RowSelection& selection) {
        TypeItemRow row(pane.displayRow(item));
        row.showsTick = showsTick;
        row.selection = selection;
        // Passes on the display row made above, so it isn't worked out a second time.
        row.picker = pane.picker(item, row.row);
        row.onOpenWebLinks = [pane] { pane.openWebLinks(); };
        // Profile lines are not dragged.
        row.menu = [pane, item](QMenu& menu) { pane.menu(item).render(menu); };
        return row;
    };
    m_list->setSections(pane.sections(), owner);
}

void ProfileDetailView::refreshOverlay()
{
    // m_pickerShown starts without a value, so the first showing of the bar sets a picker. Later
    // calls replace it only for a different look, and a hidden bar leaves both untouched.
    PaneParts::refreshOverlay(m_pane, *m_bar, *m_progress, m_pickerShown, AppCopy::Footer::opensIn());
}
