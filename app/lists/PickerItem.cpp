/*
 * A button that shows a label widget through its layout and paints nothing itself but the
 * highlight. Hovering and outside callers both set that highlight through setHighlighted(), which
 * repaints only on a change.
 */
#include "PickerItem.h"

#include "Appearance.h"
#include "Shape.h"

#include <QHBoxLayout>
#include <QPainter>

PickerItem::PickerItem(QWidget* label, QWidget* parent)
    : QAbstractButton(parent)
    , m_label(label)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Otherwise the label would be the widget under the pointer, and presses on it would not go to
    // the button first.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    // 4 + 8 = 12 px on each side: the highlight starts 4 px in, the label 8 px further.
    layout->setContentsMargins(outerHorizontal + innerHorizontal, innerVertical,
                               outerHorizontal + innerHorizontal, innerVertical);
    layout->setSpacing(6);
    layout->addWidget(label);
}

QSize PickerItem::sizeHint() const
{
    return layout()->sizeHint();
}

QSize PickerItem::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void PickerItem::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void PickerItem::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(RowShape().path(QRectF(rect()).adjusted(outerHorizontal, 0, -outerHorizontal, 0)),
                     Appearance::selectionFill(palette()));
}

void PickerItem::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    // The highlight is set before the signal, so a slot connected to hovered() already finds this
    // item highlighted.
    setHighlighted(true);
    Q_EMIT hovered();
}

void PickerItem::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    // Leaving drops the highlight whoever set it, the arrow keys included.
    setHighlighted(false);
}
