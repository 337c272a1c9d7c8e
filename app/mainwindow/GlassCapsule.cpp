/*
 * Paints glass over its whole rectangle; Qt paints children after their parent, so what is laid
 * out inside stands on top.
 */
#include "GlassCapsule.h"

#include "Glass.h"

#include <QPainter>

GlassCapsule::GlassCapsule(bool newestSystem, QWidget* parent)
    : QWidget(parent)
    , m_newestSystem(newestSystem)
{}

void GlassCapsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so an antialiased edge is not cut off.
    Glass::paintBackground(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CapsuleShape(), palette(),
                           m_newestSystem);
}
