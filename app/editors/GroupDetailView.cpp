#include "GroupDetailView.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "Appearance.h"
#include "ApplyProgress.h"
#include "BottomOverlay.h"
#include "DetailHeader.h"
#include "GroupIcon.h"
#include "LinkButton.h"
#include "MenuButton.h"
#include "PaneParts.h"
#include "RunnerPicker.h"
#include "ScopeChips.h"
#include "SectionHeadingView.h"
#include "SelectionBar.h"
#include "SymbolIcons.h"
#include "TypeItemRow.h"
#include "TypeList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

using Item = GroupPane::Item;

GroupDetailView::GroupDetailView(AppModel& model, const std::optional<FileGroup>& group,
                                 const std::optional<AppRef>& app, QWidget* parent)
    : QWidget(parent)
    , m_pane(model, group, app)
    , m_list(new TypeList(this))
    , m_top(new QWidget)
    , m_topLayout(new QVBoxLayout(m_top))
    , m_header(new DetailHeader(model, {}, m_top))
    , m_chipsHolder(new QWidget(m_top))
{
    setObjectName(QStringLiteral("groupDetail"));
    PaneParts::setTextBackground(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list);

    // The header, the chips and, while no row is shown, the area under them scroll with the lines.
    m_top->setObjectName(QStringLiteral("top"));
    m_topLayout->setContentsMargins(0, 0, 0, 0);
    m_topLayout->setSpacing(0);
    m_topLayout->addWidget(m_header);
    m_chipsHolder->setObjectName(QStringLiteral("scopeChips"));
    auto* chipsLayout = new QHBoxLayout(m_chipsHolder);
    chipsLayout->setContentsMargins(PaneParts::chipsIndent, 0, 0, PaneParts::chipsBottom);
    chipsLayout->addStretch(1);
    m_topLayout->addWidget(m_chipsHolder);
    m_list->setTop(m_top);

    // Linux draws the older look of the capsules.
    m_bar = new SelectionBar(
        {[this] { m_pane.selectAll(); }, [this] { m_pane.selectNone(); }, [this] { m_pane.done(); }}, nullptr,
        makeBarActions(), false, m_list);
    m_bar->setObjectName(QStringLiteral("selectionBar"));
    BottomOverlay::attach(m_bar, m_list);
    m_progress = new ApplyProgress(false, m_list);
    m_progress->setObjectName(QStringLiteral("applyProgress"));
    BottomOverlay::attach(m_progress, m_list);

    // A change of the sidebar selection ends tick mode; the ticks stay.
    connect(&model, &AppModel::selectionChanged, this, [&model] { model.setIsSelecting(false); });
    for (auto signal :
         {&AppModel::rowsChanged, &AppModel::visibleRowsChanged, &AppModel::groupsChanged,
          &AppModel::profilesChanged, &AppModel::appGroupsChanged, &AppModel::extensionFilterChanged,
          &AppModel::rowScopeChanged, &AppModel::isSelectingChanged, &AppModel::isApplyingChanged,
          &AppModel::currentTargetChanged, &AppModel::runnerChoicesChanged, &AppModel::selectedRunnerChanged,
          &AppModel::bulkMoveDestinationsChanged, &AppModel::resultsByTargetChanged,
          &AppModel::isRouterModeChanged, &AppModel::otherTargetsChanged})
        connect(&model, signal, this, &GroupDetailView::scheduleRefresh);
    refresh();
}

GroupDetailView::~GroupDetailView() = default;

void GroupDetailView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending)
            refresh();
    });
}

void GroupDetailView::refresh()
{
    m_refreshPending = false;
    const std::optional<Appearance::NamedColor> tint = m_pane.tint();
    m_header->setContent({m_pane.symbol(),
                          tint ? std::optional(Appearance::color(*tint, palette())) : std::nullopt,
                          m_pane.app(), m_pane.title(), m_pane.subtitle(), true});
    refreshChips();
    refreshElsewhere();
    refreshList();
    refreshOverlay();
}

void GroupDetailView::refreshChips()
{
    PaneParts::refreshChips(*m_chipsHolder, m_chips, m_chipOptions,
                            m_pane.showsScopeChips() ? m_pane.scopeOptions() : QList<ScopeOption>(),
                            m_pane.model());
}

void GroupDetailView::refreshElsewhere()
{
    std::optional<GroupPane::Elsewhere> area;
    if (m_pane.model().visibleRows().isEmpty())
        area = m_pane.elsewhere();
    // Made again only when what it says changes.
    QStringList said;
    if (area) {
        said.append(area->note);
        for (const GroupPane::ElsewhereLink& link : area->links)
            said.append(link.title + u'\n' + link.group.id);
        said.append(area->more.value_or(QString()));
    }
    if (said == m_elsewhereSaid && (m_elsewhere != nullptr) == area.has_value())
        return;
    m_elsewhereSaid = said;
    delete m_elsewhere;
    m_elsewhere = nullptr;
    if (!area)
        return;
    m_elsewhere = new QWidget(m_top);
    m_elsewhere->setObjectName(QStringLiteral("elsewhere"));
    auto* layout = new QVBoxLayout(m_elsewhere);
    layout->setContentsMargins(28, 16, 28, 16);
    layout->setSpacing(6);
    QLabel* note =
        PaneParts::label(area->note, Appearance::TextStyle::Body, Appearance::Level::Secondary, m_elsewhere);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    layout->addWidget(note);
    for (const GroupPane::ElsewhereLink& link : area->links) {
        auto* button = new LinkButton(link.title, m_elsewhere);
        // Opening the match replaces this pane: it runs once the click is over.
        connect(button, &QAbstractButton::clicked, this, [pane = m_pane, group = link.group] {
            QTimer::singleShot(0, &pane.model(), [pane, group] { pane.openMatch(group); });
        });
        layout->addWidget(button, 0, Qt::AlignLeading);
    }
    if (area->more) {
        QLabel* more = PaneParts::label(*area->more, Appearance::TextStyle::Caption,
                                        Appearance::Level::Secondary, m_elsewhere);
        more->setObjectName(QStringLiteral("moreGroups"));
        layout->addWidget(more);
    }
    m_topLayout->addWidget(m_elsewhere);
    m_elsewhere->show();
}

void GroupDetailView::refreshList()
{
    const GroupPane pane = m_pane;
    const bool showsTick = pane.showsTicks();
    TypeList::Owner<Item> owner;
    owner.canToggle = &GroupPane::canToggle;
    owner.isEnabled = &GroupPane::isEnabled;
    owner.setEnabled = [pane](const Item& item, bool enabled) { pane.setEnabled(item, enabled); };
    owner.header = [pane](const TypeSection<Item>& section) {
        const QList<Item> toggleable = GroupPane::toggleable(section.items);
        return SectionHeadingView{section.heading, GroupPane::isAllSelected(toggleable),
                                  [pane, toggleable] { pane.setSection(toggleable, true); },
                                  [pane, toggleable] { pane.setSection(toggleable, false); }};
    };
    owner.row = [pane, showsTick](const Item& item, const RowSelection& selection) {
        TypeItemRow row(pane.displayRow(item));
        row.showsTick = showsTick;
        row.selection = selection;
        row.picker = pane.picker(item, row.row);
        row.onOpenWebLinks = [pane] { pane.openWebLinks(); };
        row.dragTargets = [pane, item] { return pane.dragTargets(item); };
        row.menu = [pane, item](QMenu& menu) { pane.menu(item).render(menu); };
        return row;
    };
    m_list->setSections(pane.sections(), owner);
}

void GroupDetailView::refreshOverlay()
{
    PaneParts::refreshOverlay(m_pane, *m_bar, *m_progress, m_pickerShown, AppCopy::Footer::openWith());
}

QWidget* GroupDetailView::makeBarActions()
{
    auto* button = new MenuButton;
    button->setObjectName(QStringLiteral("moreActions"));
    button->setIcon(SymbolIcons::icon(QStringLiteral("ellipsis.circle")));
    button->setToolTip(AppCopy::Footer::moreActions());
    auto* menu = new QMenu(button);
    menu->setSeparatorsCollapsible(false);
    // Built when opened, from the ticks of that moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        m_pane.barMenu().render(*menu);
    });
    button->setMenu(menu);
    return button;
}
