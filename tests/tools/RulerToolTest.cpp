// The ruler tool: the label's figures in every display unit, and the line on
// a shown view while the pointer drags.

#include "view/InputTestSupport.h"

#include "tools/RulerToolData.h"
#include "tools/vRulerItem.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QUndoStack>

#include <cmath>

using namespace inputtest;

namespace {

struct LabelCase
{
    QLineF line;
    int unit;
    double dpi;
    QString expected;
};

} // namespace

TEST(RulerLabel, LengthAndAngleInTheDisplayUnit)
{
    const QString deg = QStringLiteral("°");
    const LabelCase cases[] = {
        // 72 points are one inch: 25.4 mm.
        {QLineF(0, 0, 72, 0), 1, 72, "25.4mm, 0" + deg},
        {QLineF(0, 0, 72, 0), 2, 72, "1inch, 0" + deg},
        // At 300 dpi an inch is 300 pixels, not a hair less.
        {QLineF(0, 0, 72, 0), 0, 300, "300px, 0" + deg},
        {QLineF(10, 10, 10 + 36, 10), 0, 300, "150px, 0" + deg},
        // 100 pt = 35.2777... mm, to three decimals; 100 / 72 in = 1.38889 to four.
        {QLineF(0, 0, 100, 0), 1, 72, "35.278mm, 0" + deg},
        {QLineF(0, 0, 100, 0), 2, 72, "1.3889inch, 0" + deg},
        // A unit the view does not know leaves points.
        {QLineF(0, 0, 50, 0), 7, 72, "50--, 0" + deg},
        // Screen y grows downwards: straight up is 90°, left 180°, down 270°.
        {QLineF(0, 0, 0, -72), 1, 72, "25.4mm, 90" + deg},
        {QLineF(0, 0, -72, 0), 1, 72, "25.4mm, 180" + deg},
        {QLineF(0, 0, 0, 72), 1, 72, "25.4mm, 270" + deg},
        {QLineF(0, 0, 72, -72), 2, 72, "1.4142inch, 45" + deg},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(RulerItemData::measurementText(c.line, c.unit, c.dpi), c.expected) << c.expected.toStdString();
}

TEST(RulerLabel, AnAngleJustShortOfAFullTurnReadsZero)
{
    // 0.01 below the x axis over 1000: the angle is 360 - 0.00057°, which
    // rounds to a whole turn.
    const QLineF line(0, 0, 1000, 0.01);
    const double angle = 360.0 - std::atan2(0.01, 1000) * 180 / M_PI;
    ASSERT_GE(std::round(angle * 10) / 10, 360.0);
    EXPECT_TRUE(RulerItemData::measurementText(line, 1, 72).endsWith(QStringLiteral(", 0°")));
    // Just past the rounding edge it still reads its own figure.
    const QLineF steeper(0, 0, 100, 0.2);
    EXPECT_TRUE(RulerItemData::measurementText(steeper, 1, 72).endsWith(QStringLiteral(", 359.9°")));
}

TEST(RulerItem, TheMovingEndFollowsUnlessLocked)
{
    vRulerItem item(QPointF(5, 6));
    EXPECT_EQ(item.line(), QLineF(5, 6, 5, 6));
    item.setRulerPoint(QPointF(30, 40));
    EXPECT_EQ(item.line(), QLineF(5, 6, 30, 40));
    item->curve->nodesRef().last().state |= vNode::TransformLock;
    item.setRulerPoint(QPointF(1, 1));
    EXPECT_EQ(item.line(), QLineF(5, 6, 30, 40));
}

TEST(RulerToolOnScreen, TheLineFollowsTheDragAndGoesOnRelease)
{
    CanvasView shown(2.0);
    REQUIRE_CANVAS_VIEW(shown);
    QSettings(QStringLiteral("quillion_config")).setValue(QStringLiteral("measurement"), 1);
    shown.view.appendControl(TGraphicsBase(new RulerItemData(QPointF())));
    // The view makes the ruler by its number.
    shown.view.setTool(AbstractToolData::RulerTool);
    auto* tool = dynamic_cast<RulerToolData*>(shown.view.tool().data());
    ASSERT_NE(tool, nullptr);
    // Activation clears the controls of the view.
    EXPECT_TRUE(shown.view.controls(0).isEmpty());
    EXPECT_EQ(tool->objectType(), 6u);

    // A click without a drag shows nothing.
    shown.click(QPointF(20, 100));
    EXPECT_TRUE(shown.view.controls(0).isEmpty());

    shown.press(QPointF(20, 100));
    shown.move(QPointF(21, 100));
    shown.move(QPointF(60, 100));
    shown.move(QPointF(92, 100));
    ASSERT_EQ(shown.view.controls(0).size(), 1);
    const vRulerItem item(shown.view.controls(0).first());
    EXPECT_EQ(item.line(), QLineF(20, 100, 92, 100));

    // A red line under the drag, drawn in widget pixels.
    const QImage screen = shown.grab();
    int red = 0;
    for (int x = 50; x < 170; ++x) {
        const QColor pixel = screen.pixelColor(x, 200);
        red += pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
    }
    EXPECT_GT(red, 100);

    shown.release(QPointF(92, 100));
    EXPECT_TRUE(shown.view.controls(0).isEmpty());
    EXPECT_EQ(shown.view.undoStack()->count(), 0);
}
