/*
 * Shrinks a window to the visible area, then moves it inside.
 */
#include "ScreenFit.h"

#include <algorithm>

ScreenFit ScreenFit::fit(const QRectF& frame, const QRectF& visible, double titleBarHeight)
{
    const QSizeF minimum(std::min(visible.width(), 820.0),
                         std::max(0.0, std::min(612.0, visible.height() - titleBarHeight)));
    const QSizeF size(std::min(frame.width(), visible.width()), std::min(frame.height(), visible.height()));
    // Uses the reduced width: in an area from 0 to 1000, a frame at 900 that is 300 wide moves to
    // 700.
    const double x = std::min(std::max(frame.x(), visible.left()), visible.right() - size.width());
    const double y = std::min(std::max(frame.y(), visible.top()), visible.bottom() - size.height());
    return ScreenFit{minimum, QRectF(QPointF(x, y), size)};
}
