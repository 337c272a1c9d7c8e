/*
 * Wraps one settings page in a vertical scroll area and reports the size the page would like.
 * Resizes of the area and layout requests from the page both end in layoutHost(), which sizes the
 * page, then the host widget around it, and emits wantedSizeChanged() when the wanted size differs
 * from the last one.
 */
#include "SettingsPageController.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

SettingsPageController::SettingsPageController(QWidget* page, QWidget* parent)
    : QScrollArea(parent)
    , m_page(page)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No background of its own: the window shows through, as under the page.
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(false);
    setWidgetResizable(false);

    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("SettingsPageHost"));
    host->setAutoFillBackground(false);
    page->setParent(host);
    page->move(0, 0);
    setWidget(host);
    page->installEventFilter(this);
    layoutHost();
}

QSize SettingsPageController::wantedSize() const
{
    if (!m_page)
        return {};
    // A page of fixed width is that wide whatever its layout would prefer.
    const QSize preferred =
        m_page->sizeHint().expandedTo(m_page->minimumSize()).boundedTo(m_page->maximumSize());
    const int preferredHeight =
        m_page->hasHeightForWidth() ? m_page->heightForWidth(preferred.width()) : preferred.height();
    if (preferredHeight > 0)
        return {preferred.width(), std::min(preferredHeight, m_page->maximumHeight())};
    return m_page->minimumSizeHint();
}

void SettingsPageController::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layoutHost();
}

bool SettingsPageController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page && event->type() == QEvent::LayoutRequest)
        layoutHost();
    return QScrollArea::eventFilter(watched, event);
}

void SettingsPageController::layoutHost()
{
    if (!m_page || !widget())
        return;
    const QSize page = wantedSize();
    m_page->resize(page);
    const QSize visible = viewport()->size();
    // The host fills at least the viewport's height: with 400 visible, a page 300 high gets a host
    // of 400, and one of 700 gets a host of 700 that scrolls.
    widget()->resize(visible.width(), std::max(visible.height(), page.height()));
    if (page != m_wanted) {
        // Stored before the signal, because a slot that resizes the window comes back here through
        // resizeEvent() and must find no change.
        m_wanted = page;
        Q_EMIT wantedSizeChanged();
    }
}
