#pragma once

#include "Shape.h"

#include <QColor>
#include <QPalette>
#include <QPointF>

class CapsuleButton;
class QPainter;

// The shared glass look. Qt Widgets has no blur, so the regular material is the palette's window colour,
// translucent. Before the newest system a glass surface is that material with a 1 px stroke of the text
// colour at low opacity exactly on its edge and a soft shadow below; on the newest system it is a more
// translucent fill alone. Callers pass which system they run on (the desktop answers "not the newest").
namespace Glass {

struct ShadowSpec
{
    QColor color;
    qreal blurRadius;
    QPointF offset;
};

// The regular material.
QColor material(const QPalette& palette);
// The newest system's glass fill.
QColor glass(const QPalette& palette);
// The outline of a glass surface before the newest system.
QColor stroke(const QPalette& palette);
// The shadow under a glass surface before the newest system: black at 0.12, blur 14, 6 px down.
ShadowSpec shadow();
// The window background of panels: the popover colour, always that of the active colour group.
QColor popover(const QPalette& palette);
// The card background: the quaternary fill at half its opacity.
QColor cardFill(const QPalette& palette);

// Fills (and, before the newest system, strokes) a glass surface of the shape in the rectangle. The shadow is
// not painted here: GlassBackground carries it as an effect, so it falls outside the surface.
void paintBackground(QPainter& painter, const QRectF& rect, const Shape& shape, const QPalette& palette,
                     bool newestSystem);
// Fills a card in the rectangle.
void paintCard(QPainter& painter, const QRectF& rect, const QPalette& palette, bool newestSystem);

} // namespace Glass

// The prominent button of a bar or sheet: the glass prominent look on the newest system, the bordered
// prominent look (an accent fill) before.
void glassProminentButtonStyle(CapsuleButton& button, bool newestSystem);
