/*
 * A popup that places itself and ends its own life. showAt() sizes, positions, shows and focuses
 * it, and records in m_above which edge event() must hold still when the content changes size.
 * Hiding emits closed() once and schedules deletion, so it has to be created with new and not
 * shown again.
 */
#include "Popover.h"

#include "Appearance.h"
#include "Glass.h"

#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Between the anchor and the popover.
constexpr int anchorGap = 2;
} // namespace

Popover::Popover(QWidget* content, QWidget* anchor)
    : QFrame(anchor, Qt::Popup)
    , m_content(content)
    , m_anchor(anchor)
{
    auto* layout = new QVBoxLayout(this);
    // Leaves room for the one-pixel border that paintEvent() draws.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(content);
    setFocusProxy(content);
}

void Popover::showAt(const QRect& rect)
{
    // The size has to be settled first, since the placement below reads width() and height().
    adjustSize();
    const QRect anchorRect = rect.isEmpty() ? m_anchor->rect() : rect;
    // For an anchor from 100 to 119, a popover below starts at 119 + 1 + 2 = 122; one above that
    // is 50 px high starts at 100 - 2 - 50 = 48.
    const QPoint below =
        m_anchor->mapToGlobal(QPoint(anchorRect.left(), anchorRect.bottom() + 1 + anchorGap));
    const QPoint above =
        m_anchor->mapToGlobal(QPoint(anchorRect.left(), anchorRect.top() - anchorGap)) - QPoint(0, height());
    QPoint position = below;
    m_above = false;
    if (const QScreen* screen = m_anchor->screen()) {
        const QRect available = screen->availableGeometry();
        // It flips only when it overflows below and fits above; fitting neither way, it stays
        // below.
        if (position.y() + height() > available.bottom() + 1 && above.y() >= available.top()) {
            position = above;
            m_above = true;
        }
        // std::clamp needs its upper bound no smaller than its lower, hence the max: a popover
        // wider than the screen starts at the left edge.
        position.setX(std::clamp(position.x(), available.left(),
                                 std::max(available.left(), available.right() + 1 - width())));
    }
    move(position);
    show();
    activateWindow();
    m_content->setFocus(Qt::PopupFocusReason);
}

bool Popover::event(QEvent* event)
{
    // The layout has taken the content's new size by now; the window follows it.
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        // Taken before the resize: with the bottom at 97, growing from 50 to 80 px moves the top
        // to 97 + 1 - 80 = 18 and the bottom stays.
        const QRect before = geometry();
        adjustSize();
        if (m_above)
            move(x(), before.bottom() + 1 - height());
    }
    return handled;
}

void Popover::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), Glass::popover(palette()));
    painter.setPen(Appearance::separator(palette()));
    // A one-pixel outline reaches one pixel past the rectangle's right and bottom, so both are
    // pulled in.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Popover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (!m_closed) {
        m_closed = true;
        Q_EMIT closed();
        // A hidden popup is done for, also when something hid it without closing it.
        deleteLater();
    }
}
