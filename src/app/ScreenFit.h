#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where a top-level window goes so that all of it, the window manager's frame
// included, lies inside the free area of its screen.
class ScreenFit
{
public:
    // The window's own geometry (without the frame) moved and, where it must,
    // made smaller down to its minimum, so that the frame around it lies
    // inside `available`; unchanged when it already does or when the area
    // leaves no room at all.
    static QRect fitted(const QRect& window, const QMargins& frame, const QRect& available, const QSize& minimum);
};
