/*
 * Works out an outline for whatever rectangle it is given, the corner radius limited afresh on
 * each call.
 */
#include "Shape.h"

#include <algorithm>

qreal Shape::cornerRadius(const QRectF& rect) const
{
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    // In a 40 by 12 rectangle a radius of 10 becomes 6. The upper bound is lifted to 0 because
    // std::clamp needs it no lower than the first.
    return std::clamp(m_kind == Kind::Capsule ? half : m_radius, qreal(0), std::max(half, qreal(0)));
}

QPainterPath Shape::path(const QRectF& rect) const
{
    QPainterPath path;
    const qreal radius = cornerRadius(rect);
    if (radius <= 0)
        path.addRect(rect);
    else
        path.addRoundedRect(rect, radius, radius);
    return path;
}
