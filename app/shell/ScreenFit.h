#pragma once

#include <QRectF>
#include <QSizeF>

// Keeps a window inside the visible part of its screen (without panels and docks) and lowers its minimum
// content size on screens too small for the usual one.
struct ScreenFit
{
    QSizeF minimumContentSize;
    QRectF frame;

    static ScreenFit fit(const QRectF& frame, const QRectF& visible, double titleBarHeight);

    bool operator==(const ScreenFit&) const = default;
};
