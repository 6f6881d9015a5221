/*
 * Shrinks the window first and then shifts it, comparing frameless geometry with an area already
 * reduced by the frame.
 */
#include "app/ScreenFit.h"

#include <algorithm>

QRect ScreenFit::fitted(const QRect& window, const QMargins& frame, const QRect& available, const QSize& minimum)
{
    const QRect area = available.marginsRemoved(frame);
    if (area.width() <= 0 || area.height() <= 0 || area.contains(window))
        return window;
    const QSize size(std::max(std::min(window.width(), area.width()), minimum.width()),
                     std::max(std::min(window.height(), area.height()), minimum.height()));
    // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 1919, a window 800
    // wide at 1500 moves to 1920 - 800 = 1120. The outer max lets the left edge win when the
    // minimum is wider than the area.
    const int x = std::max(area.left(), std::min(window.left(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(window.top(), area.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}
