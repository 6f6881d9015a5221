// Where a window goes to lie inside the free area of its screen, frame and all.

#include "app/ScreenFit.h"

#include <gtest/gtest.h>

namespace screenfittest {

TEST(ScreenFit, TheFrameEndsInsideTheFreeAreaWithTheWindowAsLargeAsItFits)
{
    const QRect screen(0, 0, 1920, 1080);
    const QMargins frame(4, 20, 4, 5);
    struct Case
    {
        const char* name;
        QRect window;
        QMargins frame;
        QRect available;
        QSize minimum;
        QRect expected;
    };
    const Case cases[] = {
        {"already inside", {100, 100, 800, 600}, frame, screen, {0, 0}, {100, 100, 800, 600}},
        {"no frame yet, the whole screen", {0, 0, 1500, 1080}, {}, screen, {0, 0}, {0, 0, 1500, 1080}},
        // The title bar would sit 20 px above the screen: the window comes
        // down by as much and loses the frame's height.
        {"frame known, top left", {0, 0, 1500, 1080}, frame, screen, {0, 0}, {4, 20, 1500, 1080 - 25}},
        {"beyond the right edge", {1000, 50, 1500, 800}, frame, screen, {0, 0}, {1920 - 4 - 1500, 50, 1500, 800}},
        {"left of the screen", {-300, 200, 800, 600}, frame, screen, {0, 0}, {4, 200, 800, 600}},
        {"larger than the screen", {-50, -50, 4000, 3000}, frame, screen, {0, 0}, {4, 20, 1920 - 8, 1080 - 25}},
        {"under a panel at the top", {0, 0, 1500, 1080}, frame, {0, 30, 1920, 1050}, {0, 0},
         {4, 50, 1500, 1050 - 25}},
        {"on a second screen", {1800, 0, 1000, 700}, frame, {1920, 0, 1280, 1024}, {0, 0},
         {1924, 20, 1000, 700}},
        {"a minimum above the free height", {0, 0, 1500, 1080}, frame, screen, {400, 1100}, {4, 20, 1500, 1100}},
        {"no room at all", {0, 0, 800, 600}, {20, 20, 20, 20}, {0, 0, 30, 30}, {0, 0}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect fitted = ScreenFit::fitted(c.window, c.frame, c.available, c.minimum);
        EXPECT_EQ(fitted, c.expected);
        // Wherever the minimum leaves room, the frame ends inside the area.
        if (c.available.width() > c.frame.left() + c.frame.right() + c.minimum.width()
            && c.available.height() > c.frame.top() + c.frame.bottom() + c.minimum.height()) {
            EXPECT_TRUE(c.available.contains(fitted.marginsAdded(c.frame)));
        }
    }
}

} // namespace screenfittest
