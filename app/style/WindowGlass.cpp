/*
 * Fills the widget with one colour, read from a copy of the palette so that the widget's own
 * colour group stays unchanged.
 */
#include "WindowGlass.h"

#include "Glass.h"

#include <QPainter>

WindowGlass::WindowGlass(bool newestSystem, QWidget* parent)
    : QWidget(parent)
    , m_newestSystem(newestSystem)
{}

void WindowGlass::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPalette active = palette();
    active.setCurrentColorGroup(QPalette::Active);
    painter.fillRect(rect(), m_newestSystem ? Glass::glass(active) : Glass::popover(active));
}
