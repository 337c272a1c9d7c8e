/*
 * Works out, without touching any window, the content size and frame position that fit a page into
 * the visible area.
 */
#include "WindowFit.h"

#include <algorithm>

std::optional<WindowFit> WindowFit::fit(QSize wanted, QRect frame, QSize content,
                                        std::optional<QRect> visibleArea, bool placesWindows)
{
    if (wanted.width() <= 0 || wanted.height() <= 0)
        return std::nullopt;
    const int oldTop = frame.top();
    const int oldLeft = frame.left();
    // The title bar and the borders the window manager adds; zero before the window is framed.
    const QSize decoration(std::max(0, frame.width() - content.width()),
                           std::max(0, frame.height() - content.height()));

    WindowFit result{wanted, std::nullopt};
    int top = oldTop;
    if (visibleArea) {
        // With a visible height of 800 and a decoration of 30 the cap is 770: a wanted height of
        // 900 becomes 770, the frame is 800 high, and its top lands on the area's top. A cap of
        // zero or less is ignored.
        const int cap = visibleArea->height() - decoration.height();
        if (cap > 0 && cap < wanted.height())
            result.contentSize.setHeight(cap);
        const int frameHeight = result.contentSize.height() + decoration.height();
        top = std::max(visibleArea->top(), oldTop);
        const int lowestTop = visibleArea->top() + visibleArea->height() - frameHeight;
        if (top > lowestTop)
            top = lowestTop;
    }
    if (placesWindows)
        result.framePosition = QPoint(oldLeft, top);
    return result;
}
