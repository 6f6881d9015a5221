// The anchor picker as a person uses it: presses on a 28 x 28 picker,
// counted signals, the painted chosen dot, and the anchor points of a
// rectangle computed here from its corners.

#include "dialogs/YCenterSelector.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

namespace {

struct Picker
{
    YCenterSelector selector;
    Picker()
    {
        selector.setFixedSize(28, 28);
        selector.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&selector));
    }
};

TEST(YCenterSelectorTest, PressesChooseTheAnchorUnderThePointerOnce)
{
    Picker p;
    p.selector.setCenter(BottomLeft);
    QList<TransformFrameControl> chosen;
    QObject::connect(&p.selector, &YCenterSelector::signalCenterSelected,
                     [&chosen](TransformFrameControl c) { chosen << c; });
    const struct
    {
        QPoint at;
        unsigned int expected; // 0: nothing happens
        unsigned int center;
    } presses[] = {
        {QPoint(14, 14), Center, Center},
        {QPoint(4, 4), TopLeft, TopLeft},
        // Summed distance 9.5 from the nearest dot centre (4.25, 4.25).
        {QPoint(9, 9), 0, TopLeft},
        // The chosen anchor pressed again.
        {QPoint(4, 4), 0, TopLeft},
        {QPoint(24, 24), BottomRight, BottomRight},
    };
    for (const auto& press : presses) {
        chosen.clear();
        QTest::mouseClick(&p.selector, Qt::LeftButton, Qt::NoModifier, press.at);
        SCOPED_TRACE(press.at.x());
        if (press.expected) {
            ASSERT_EQ(chosen.count(), 1);
            EXPECT_EQ(chosen.first(), TransformFrameControl(press.expected));
        } else {
            EXPECT_EQ(chosen.count(), 0);
        }
        EXPECT_EQ(p.selector.center(), TransformFrameControl(press.center));
    }
}

TEST(YCenterSelectorTest, HitReachIsThePointRadiusPlusOneInSummedDistance)
{
    Picker p;
    // Dot centres at 4.25, 14 and 23.75 on both axes.
    const double centres[] = {4.25, 14.0, 23.75};
    for (int y = 0; y < 28; ++y) {
        for (int x = 0; x < 28; ++x) {
            int within = 0;
            for (double cy : centres)
                for (double cx : centres)
                    within += std::abs(cx - x) + std::abs(cy - y) <= 3.75 ? 1 : 0;
            EXPECT_EQ(p.selector.hit(QPoint(x, y)) != NoControl, within > 0) << x << "," << y;
        }
    }
}

TEST(YCenterSelectorTest, SetCenterPaintsTheDotAndSaysNothing)
{
    Picker p;
    int chosen = 0;
    QObject::connect(&p.selector, &YCenterSelector::signalCenterSelected, [&chosen] { ++chosen; });
    // A fresh picker has the centre chosen: pressing it is no choice.
    QTest::mouseClick(&p.selector, Qt::LeftButton, Qt::NoModifier, QPoint(14, 14));
    EXPECT_EQ(chosen, 0);

    p.selector.setCenter(BottomRight);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(p.selector.center(), BottomRight);
    const QImage picture = p.selector.grab().toImage();
    const QPointF dot = p.selector.point(BottomRight);
    EXPECT_EQ(dot, QPointF(23.75, 23.75));
    // The chosen dot has a dark inner disc, the others stay white inside.
    EXPECT_LT(qGray(picture.pixel(dot.toPoint())), 0x80);
    EXPECT_GT(qGray(picture.pixel(p.selector.point(Center).toPoint())), 0xe0);
}

TEST(YCenterSelectorTest, LocationAndRectangleOfTheNineAnchors)
{
    const QRectF r(10, 20, 100, 50);
    const unsigned int anchors[] = {TopLeft, TopMiddle, TopRight, MiddleLeft, Center, MiddleRight,
                                    BottomLeft, BottomMiddle, BottomRight};
    for (bool flip : {false, true}) {
        for (unsigned int a : anchors) {
            const int column = (a & 0x10) ? 0 : (a & 0x40) ? 2 : 1;
            const int row = (a & 1) ? 0 : (a & 4) ? 2 : 1;
            const double x = r.left() + column * r.width() / 2;
            double y = r.top() + row * r.height() / 2;
            if (flip)
                y = r.bottom() - row * r.height() / 2;
            const TransformFrameControl anchor = TransformFrameControl(a);
            EXPECT_EQ(YCenterSelector::location(r, anchor, flip), QPointF(x, y)) << a << flip;
            // The rectangle placed at that point by the anchor is the original.
            EXPECT_EQ(YCenterSelector::rectangle(QPointF(x, y), r.size(), anchor, flip), r) << a << flip;
        }
    }
}

} // namespace
