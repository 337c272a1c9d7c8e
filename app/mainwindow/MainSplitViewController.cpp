/*
 * Holds the sidebar and the detail column in a splitter and keeps track of the sidebar's width.
 * The first resize with a usable width places the divider from the stored value; after that, drags
 * and toggleSidebar() move it. Both go through m_expandedWidth, the last width above 0, but only a
 * drag writes to the user defaults. Placing, dragging and toggling each end with
 * sidebarWidthChanged, which MainToolbar follows.
 */
#include "MainSplitViewController.h"

#include "DetailRootView.h"
#include "MainWindowPages.h"
#include "UserDefaults.h"

#include <QResizeEvent>

#include <cmath>

MainSplitViewController::MainSplitViewController(AppModel& model, std::shared_ptr<UserDefaults> defaults,
                                                 QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_model(model)
    , m_defaults(std::move(defaults))
    , m_sidebar(MainWindowPages::sidebar(model))
    , m_detail(new DetailRootView(model))
{
    setObjectName(QStringLiteral("MainSplit"));
    setChildrenCollapsible(false);
    m_sidebar->setMinimumWidth(sidebarMinimum);
    m_sidebar->setMaximumWidth(sidebarMaximum);
    m_detail->setMinimumWidth(detailMinimum);
    addWidget(m_sidebar);
    addWidget(m_detail);
    setCollapsible(0, true);
    setCollapsible(1, false);
    // The sidebar keeps its width; the detail column takes whatever the window gains or loses.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    connect(this, &QSplitter::splitterMoved, this, &MainSplitViewController::dividerMoved);
}

std::optional<int> MainSplitViewController::storedWidth(const UserDefaults& defaults)
{
    const std::optional<QVariant> stored = defaults.value(autosaveKey);
    if (!stored)
        return std::nullopt;
    double width = 0;
    switch (stored->typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        width = stored->toDouble();
        break;
    default:
        return std::nullopt;
    }
    // NaN would pass both range comparisons, so it needs the isfinite() test before lround().
    if (!std::isfinite(width) || width < sidebarMinimum || width > sidebarMaximum)
        return std::nullopt;
    return static_cast<int>(std::lround(width));
}

int MainSplitViewController::sidebarWidth() const
{
    // toggleSidebar() hides the widget, while a drag to the edge leaves it unhidden with a size of
    // 0; both count as collapsed.
    if (m_sidebar->isHidden())
        return 0;
    const QList<int> widths = sizes();
    return widths.isEmpty() ? 0 : widths.first();
}

void MainSplitViewController::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    placeDividerOnce();
}

void MainSplitViewController::placeDividerOnce()
{
    if (m_hasPlacedDivider || count() != 2 || width() <= 0)
        return;
    m_hasPlacedDivider = true;
    int sidebar = storedWidth(*m_defaults).value_or(placedWidth);
    // A stored 190 is within the limits but below 200, so it becomes 240. In a window of 1000 px
    // with a 6 px handle the detail column then gets 1000 - 240 - 6 = 754.
    if (sidebar < narrowBelow)
        sidebar = placedWidth;
    setSizes({sidebar, std::max(detailMinimum, width() - sidebar - handleWidth())});
    m_expandedWidth = sidebarWidth() > 0 ? sidebarWidth() : placedWidth;
    Q_EMIT sidebarWidthChanged(sidebarWidth());
}

void MainSplitViewController::dividerMoved()
{
    const int width = sidebarWidth();
    // A sidebar dragged shut leaves the remembered and the stored width alone, so it can come back
    // at its last visible width.
    if (width > 0) {
        m_expandedWidth = width;
        m_defaults->setValue(autosaveKey, static_cast<qint64>(width));
    }
    Q_EMIT sidebarWidthChanged(width);
}

void MainSplitViewController::toggleSidebar()
{
    const int total = sizes().value(0) + sizes().value(1);
    if (sidebarWidth() > 0) {
        m_expandedWidth = sidebarWidth();
        m_sidebar->hide();
    } else {
        // Showing helps a sidebar that was hidden; setting the sizes also reopens one that was
        // dragged shut. With 900 px in total and 240 remembered, the detail column gets 660.
        m_sidebar->show();
        setSizes({m_expandedWidth, std::max(detailMinimum, total - m_expandedWidth)});
    }
    Q_EMIT sidebarWidthChanged(sidebarWidth());
}
