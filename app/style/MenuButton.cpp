/*
 * Sets up a tool button for instant menus and paints it through the current style, hiding the menu
 * arrow by editing the style option rather than the button.
 */
#include "MenuButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

MenuButton::MenuButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::StrongFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void MenuButton::setShowsMenuIndicator(bool shows)
{
    if (m_showsIndicator == shows)
        return;
    m_showsIndicator = shows;
    updateGeometry();
    update();
}

void MenuButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Clears the flags only in this local option, so the style draws no arrow while the button
    // keeps its menu and popup mode.
    if (!m_showsIndicator)
        option.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
