/*
 * Checks the context object that a strokes render hands around: the values it starts with, how its
 * above mask merges new regions, and how copies behave. The mask tests feed squares through
 * appendToAboveVectorMask and judge the result by curve count and enclosed area, so they don't
 * depend on where an outline starts or which way it runs. Each test builds its own contexts, so
 * the tests can run in any order.
 */
#include "rendering/RenderStrokesData.h"

#include "geometry/vCurve.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>

namespace {

vCurve square(double x, double y, double side)
{
    // QPolygonF built from a rectangle already repeats its first corner at the end, giving five
    // points.
    return vCurve(QPolygonF(QRectF(x, y, side, side)), true);
}

// Area enclosed by the curves, each taken as a polygon (shoelace formula).
double areaOf(const QList<TGraphicsBase>& curves)
{
    double area = 0.0;
    for (const TGraphicsBase& c : curves) {
        // Flattening to polygons loses nothing here because the squares have straight sides, which
        // is why the tests can compare areas to 1e-9.
        for (const QPolygonF& poly : vCurve(c).getPath().toSubpathPolygons()) {
            double twice = 0.0;
            for (int i = 0; i < poly.size(); ++i) {
                // The index wraps to join the last point to the first; if the polygon already
                // repeats its first point, that extra term is zero.
                const QPointF a = poly.at(i), b = poly.at((i + 1) % poly.size());
                twice += a.x() * b.y() - b.x() * a.y();
            }
            // Taking the absolute value per polygon ignores orientation, so a hole adds its area
            // instead of subtracting it.
            area += std::abs(twice) / 2.0;
        }
    }
    return area;
}

} // namespace

TEST(RenderStrokesData, NewContextAllowsTheDefaultStepsAndHoldsNothing)
{
    const RenderStrokesData ctx;
    // 47 is binary 101111, so of the six low bits only the one worth 16 is off.
    EXPECT_EQ(ctx.stepMask, 47u);
    EXPECT_EQ(ctx.formCalculator, nullptr);
    EXPECT_EQ(ctx.maskData, nullptr);
    EXPECT_TRUE(ctx.sourcePict.isNull());
    EXPECT_TRUE(ctx.basreliefPict.isNull());
    EXPECT_TRUE(ctx.pictTransform.isIdentity());
    EXPECT_TRUE(ctx.formTransform.isIdentity());
    EXPECT_EQ(ctx.intervalMul, 1.0);
    EXPECT_EQ(ctx.resolution, 1.0);
    EXPECT_EQ(ctx.thicknessMul, 1.0);
    EXPECT_EQ(ctx.rotationMul, 0.0);
    EXPECT_TRUE(ctx.canvas.isNull());
    EXPECT_FALSE(ctx.ignoreGroupMask);
    EXPECT_EQ(ctx.vectorMaskBlur, 0.0);
    EXPECT_FALSE(ctx.zMaskEnabled);
    EXPECT_TRUE(ctx.groupEdges.isEmpty() && ctx.aboveVectorMask.isEmpty()
                && ctx.zEdgesPositive.isEmpty() && ctx.zEdgesOther.isEmpty()
                && ctx.zPolygonsPositive.isEmpty() && ctx.zPolygonsOther.isEmpty()
                && ctx.templateVectorMask.isEmpty() && ctx.wrinkles.isEmpty()
                && ctx.gridEdges.isEmpty());
    // With no mask held, no point counts as inside.
    for (const QPointF& p : {QPointF(0, 0), QPointF(1e6, -3), QPointF(0.5, 0.5)})
        EXPECT_FALSE(ctx.containsInAboveVectorMask(p));
}

TEST(RenderStrokesData, AboveMaskBecomesTheOutlineOfTheUnion)
{
    // Squares [0,10]² and [5,15]²: union 100 + 100 − 25.
    const double unionArea = 175.0;
    RenderStrokesData ctx;
    ctx.appendToAboveVectorMask({square(0, 0, 10), square(5, 5, 10)});
    ASSERT_EQ(ctx.aboveVectorMask.size(), 1);
    EXPECT_NEAR(areaOf(ctx.aboveVectorMask), unionArea, 1e-9);
    const vCurve outline(ctx.aboveVectorMask.first());
    EXPECT_TRUE(outline->isClosed());
    EXPECT_EQ(outline->penColor(), QColor(Qt::red));
    EXPECT_EQ(outline->brushColor().alpha(), 0);

    // Appending the same region again leaves it as it is.
    ctx.appendToAboveVectorMask({square(0, 0, 10), square(5, 5, 10)});
    ASSERT_EQ(ctx.aboveVectorMask.size(), 1);
    EXPECT_NEAR(areaOf(ctx.aboveVectorMask), unionArea, 1e-9);

    // (7, 7) lies in both squares, so it would fail if overlaps cancelled out; (12, 2) and (2, 12)
    // lie within the bounding box [0,15]² but outside the union.
    const struct
    {
        QPointF p;
        bool inside;
    } probes[] = {{QPointF(2, 2), true},    {QPointF(12, 12), true}, {QPointF(7, 7), true},
                  {QPointF(12, 2), false},  {QPointF(2, 12), false}, {QPointF(-1, 5), false},
                  {QPointF(16, 16), false}};
    for (const auto& probe : probes)
        EXPECT_EQ(ctx.containsInAboveVectorMask(probe.p), probe.inside)
            << probe.p.x() << "," << probe.p.y();
}

TEST(RenderStrokesData, TheHeldOutlineKeepsItsHoles)
{
    // A ring: the square [0,20]² without [5,15]², as a previous union left it.
    RenderStrokesData ctx;
    ctx.appendToAboveVectorMask({square(0, 0, 20)});
    // Appended straight to the list, because passing it through the union would absorb it into the
    // larger square.
    ctx.aboveVectorMask.append(square(5, 5, 10));
    ctx.appendToAboveVectorMask({square(30, 0, 4)});
    ASSERT_EQ(ctx.aboveVectorMask.size(), 3);
    // The hole counts as plus 100, giving 516; a filled hole would leave two curves with 416.
    EXPECT_NEAR(areaOf(ctx.aboveVectorMask), 400.0 + 100.0 + 16.0, 1e-9);
    int holes = 0;
    for (const TGraphicsBase& c : ctx.aboveVectorMask)
        holes += std::abs(areaOf({c}) - 100.0) < 1e-9 ? 1 : 0;
    EXPECT_EQ(holes, 1);

    // Masks given in opposite orientations still unite.
    RenderStrokesData turned;
    // Counted by winding direction, the overlap [5,10]² would come to 1 − 1 = 0 and drop out of
    // the union.
    vCurve reversed = square(5, 5, 10);
    reversed->reverse();
    turned.appendToAboveVectorMask({square(0, 0, 10), reversed});
    ASSERT_EQ(turned.aboveVectorMask.size(), 1);
    EXPECT_NEAR(areaOf(turned.aboveVectorMask), 175.0, 1e-9);
}

TEST(RenderStrokesData, CopiesShareUntilOneSideChanges)
{
    RenderStrokesData ctx;
    // These values differ from the defaults, so a field missed by the copy would show.
    ctx.stepMask = 63;
    ctx.intervalMul = 2.0;
    ctx.zMaskEnabled = true;
    ctx.sourcePict = TPict(QImage(3, 3, QImage::Format_RGB32), 1.0, 1.0);
    ctx.appendToAboveVectorMask({square(0, 0, 10)});
    const TGraphicsBase before = ctx.aboveVectorMask.first();

    RenderStrokesData copy(ctx);
    EXPECT_EQ(copy.stepMask, 63u);
    EXPECT_EQ(copy.intervalMul, 2.0);
    EXPECT_TRUE(copy.zMaskEnabled);
    EXPECT_EQ(copy.sourcePict, ctx.sourcePict);
    EXPECT_EQ(copy.aboveVectorMask, ctx.aboveVectorMask);

    // This square is clear of [0,10]², so the copy gains a second outline while the original must
    // keep its single one.
    copy.appendToAboveVectorMask({square(20, 20, 5)});
    EXPECT_EQ(copy.aboveVectorMask.size(), 2);
    ASSERT_EQ(ctx.aboveVectorMask.size(), 1);
    EXPECT_EQ(ctx.aboveVectorMask.first(), before);
    EXPECT_NEAR(areaOf(ctx.aboveVectorMask), 100.0, 1e-9);

    RenderStrokesData assigned;
    assigned = copy;
    EXPECT_EQ(assigned.aboveVectorMask, copy.aboveVectorMask);
    EXPECT_EQ(assigned.stepMask, 63u);
}
