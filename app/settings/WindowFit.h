#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where a window goes when its content is fitted to a page: it keeps its left edge and its top edge (moved
// down only as far as needed to come below the top of the visible area), grows or shrinks downwards, is
// never taller than the visible area, and never reaches below it.
struct WindowFit
{
    // The window's new content size.
    QSize contentSize;
    // Where its frame's top-left corner goes; none where the application may not place windows.
    std::optional<QPoint> framePosition;

    bool operator==(const WindowFit&) const = default;

    // `wanted`: the content size the page asks for; `frame`: the window's frame now (title bar and borders
    // included); `content`: its content size now; `visibleArea`: of its screen, none without a screen. None
    // when the wanted size is empty: the window then stays as it is.
    static std::optional<WindowFit> fit(QSize wanted, QRect frame, QSize content,
                                        std::optional<QRect> visibleArea, bool placesWindows);
};
