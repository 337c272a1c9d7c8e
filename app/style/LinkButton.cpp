/*
 * Draws a text button as a link and sizes it to its text. Pointer events only record the hover
 * state and ask for a repaint; the paint handler turns that state, together with the enabled,
 * pressed and focus states, into underline, colour and ring. Return and Enter are handled here,
 * while other keys, Space among them, go to QAbstractButton.
 */
#include "LinkButton.h"

#include "Appearance.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// Leaves room for the focus ring, whose line takes up the outer 1.5 px.
constexpr int padding = 2;

} // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * padding, metrics.height() + 2 * padding};
}

QSize LinkButton::minimumSizeHint() const
{
    return sizeHint();
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont textFont = font();
    // A disabled link never shows the underline, even with the pointer over it.
    textFont.setUnderline(m_hovered && isEnabled());
    painter.setFont(textFont);
    QColor color = isEnabled() ? Appearance::accent(palette()) : Appearance::disabledForeground(palette());
    if (isDown())
        color = color.darker(130);
    painter.setPen(color);
    painter.drawText(rect().adjusted(padding, padding, -padding, -padding), Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ring = Appearance::accent(palette());
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 1.5));
        // Moving in by half the 1.5 px pen width puts the outer side of the ring on the widget's
        // edge, so it isn't clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
}

void LinkButton::keyPressEvent(QKeyEvent* event)
{
    // Enter on the numeric keypad carries the keypad modifier, so that one is masked out; with
    // another modifier held, such as Ctrl, the key goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void LinkButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LinkButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
