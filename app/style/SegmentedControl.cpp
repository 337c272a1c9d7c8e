/*
 * Shows a row of equal segments of which one is current. Painting and hit testing share
 * segmentRect, so what is drawn and what can be clicked agree. Mouse and keyboard input go through
 * activate, which calls setCurrentIndex and then reports the user's choice with segmentActivated;
 * a direct call to setCurrentIndex emits currentIndexChanged alone. Sizes come from the widest
 * segment, so changing a text asks for a new layout as well as a repaint.
 */
#include "SegmentedControl.h"

#include "Appearance.h"
#include "Shape.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int inset = 2;
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 4;
constexpr int iconSpacing = 4;
constexpr int iconExtent = 14;

} // namespace

SegmentedControl::SegmentedControl(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int SegmentedControl::addSegment(const QString& text, const QIcon& icon)
{
    m_segments.append({text, icon});
    // With nothing current yet, the new segment becomes so. It is already in the list when the
    // signal goes out, so a connected slot can read it.
    if (m_current < 0) {
        m_current = 0;
        Q_EMIT currentIndexChanged(0);
    }
    updateGeometry();
    update();
    return count() - 1;
}

void SegmentedControl::setSegmentText(int index, const QString& text)
{
    if (index < 0 || index >= count())
        return;
    m_segments[index].text = text;
    updateGeometry();
    update();
}

QString SegmentedControl::segmentText(int index) const
{
    return index >= 0 && index < count() ? m_segments[index].text : QString();
}

void SegmentedControl::setCurrentIndex(int index)
{
    // Ignoring the current index also ends loops between controls that set each other from this
    // signal.
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    update();
    Q_EMIT currentIndexChanged(index);
}

void SegmentedControl::activate(int index)
{
    // Repeats the check of setCurrentIndex, which returns silently; without it, choosing the
    // current segment again would still emit segmentActivated.
    if (index < 0 || index >= count() || index == m_current)
        return;
    setCurrentIndex(index);
    Q_EMIT segmentActivated(index);
}

QRect SegmentedControl::segmentRect(int index) const
{
    // Also keeps an empty control from dividing by zero below, as no index is valid then.
    if (index < 0 || index >= count())
        return {};
    const QRect inner = rect().adjusted(inset, inset, -inset, -inset);
    // Multiplying before dividing spreads the rounding: an inner width of 100 with three segments
    // has edges at 0, 33, 66 and 100, so widths of 33, 33 and 34. Each right edge is the next left
    // edge, which leaves no gap or overlap.
    const int left = inner.left() + inner.width() * index / count();
    const int right = inner.left() + inner.width() * (index + 1) / count();
    return {left, inner.top(), right - left, inner.height()};
}

int SegmentedControl::segmentAt(const QPoint& point) const
{
    for (int index = 0; index < count(); ++index) {
        if (segmentRect(index).contains(point))
            return index;
    }
    // Reached for points outside the control and on the inset border around the segments.
    return -1;
}

// A 40 px text with an icon needs 40 + 14 + 4 = 58, plus 20 of padding, so 78. The icon gap counts
// only when there is a text too.
int SegmentedControl::segmentWidthHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const Segment& segment : m_segments) {
        int width = metrics.horizontalAdvance(segment.text);
        if (!segment.icon.isNull())
            width += iconExtent + (segment.text.isEmpty() ? 0 : iconSpacing);
        widest = std::max(widest, width);
    }
    return widest + 2 * horizontalPadding;
}

QSize SegmentedControl::sizeHint() const
{
    const QFontMetrics metrics(font());
    // An empty control is sized as if it had one segment. Three segments of 78 give 238 with the
    // insets.
    return {segmentWidthHint() * std::max(count(), 1) + 2 * inset,
            std::max(metrics.height(), iconExtent) + 2 * verticalPadding + 2 * inset};
}

QSize SegmentedControl::minimumSizeHint() const
{
    return sizeHint();
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    painter.fillPath(RowShape().path(rect()), Appearance::fill(Appearance::Level::Tertiary, colors));
    for (int index = 0; index < count(); ++index) {
        const QRect area = segmentRect(index);
        const bool selected = index == m_current;
        if (selected) {
            painter.setPen(QPen(Appearance::separator(colors), 1));
            painter.setBrush(colors.color(QPalette::Base));
            // The radius shrinks by the inset so that the corners run parallel to those of the
            // track.
            painter.drawPath(
                Shape::rounded(RowShape::radius - inset).path(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5)));
        } else if (index == m_pressed) {
            painter.fillPath(Shape::rounded(RowShape::radius - inset).path(area),
                             Appearance::fill(Appearance::Level::Quaternary, colors));
        }
        const Segment& segment = m_segments[index];
        const QColor textColor = !isEnabled() ? Appearance::disabledForeground(colors)
                                 : selected   ? Appearance::foreground(Appearance::Level::Primary, colors)
                                              : Appearance::foreground(Appearance::Level::Secondary, colors);
        const QFontMetrics metrics(font());
        const int textWidth = metrics.horizontalAdvance(segment.text);
        const int iconWidth =
            segment.icon.isNull() ? 0 : iconExtent + (segment.text.isEmpty() ? 0 : iconSpacing);
        // Icon and text are centred as one block, using the same icon width rule as
        // segmentWidthHint; the two must change together.
        int x = area.center().x() - (textWidth + iconWidth) / 2;
        if (!segment.icon.isNull()) {
            segment.icon.paint(&painter, QRect(x, area.center().y() - iconExtent / 2, iconExtent, iconExtent),
                               Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
            x += iconWidth;
        }
        painter.setPen(textColor);
        painter.drawText(QRect(x, area.top(), textWidth + 1, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         segment.text);
    }
    if (hasFocus()) {
        QColor ring = Appearance::accent(colors);
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 1.5));
        // The brush still holds the selected segment's base colour, which would fill the whole
        // control over the segments.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(RowShape().path(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75)));
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = segmentAt(event->position().toPoint());
    update();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int released = segmentAt(event->position().toPoint());
    // The press is cleared before activate runs, so slots find the control at rest. Releasing over
    // another segment cancels the click.
    const int pressed = std::exchange(m_pressed, -1);
    update();
    // Two misses both give -1 and compare equal, hence the check for a real segment.
    if (released >= 0 && released == pressed)
        activate(released);
}

void SegmentedControl::keyPressEvent(QKeyEvent* event)
{
    // With no segments the upper bound below would be -1, and std::clamp is undefined when it lies
    // under the lower one.
    if (count() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Left and Right follow the reading direction.
    const int step = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Left:
        // At either end the clamp returns the current index, which activate ignores, so the
        // selection doesn't wrap round.
        activate(std::clamp(m_current - step, 0, count() - 1));
        return;
    case Qt::Key_Right:
        activate(std::clamp(m_current + step, 0, count() - 1));
        return;
    case Qt::Key_Home:
        activate(0);
        return;
    case Qt::Key_End:
        activate(count() - 1);
        return;
    default:
        // Unhandled keys go to QWidget, which ignores them so that the parent can receive them.
        QWidget::keyPressEvent(event);
    }
}
