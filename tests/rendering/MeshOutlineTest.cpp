// Vector output of a free mesh's strokes of variable width: per visible part
// one path of few cubic pieces with cubic round caps, a loop seen whole as a
// ring, thin stretches left out and a loop's parts joined across its seam.
#include "MeshPaintTestSupport.h"

#include "geometry/vCurveCalculator.h"

#include <gtest/gtest.h>

using namespace meshtest;

namespace {

// The mesh's vector output of one template holding the stroke.
QList<Drawn> vectorOutput(const TLinearStrokesTemplate& t)
{
    RenderParameters params;
    params.vectorOutput = true;
    return record(meshOf({t}), 1.0, &params);
}

// A circle of radius 20 round (50, 50) as a stroke with the widths,
// evenly spread along it, seen along `visible`.
vCurve ring(const QVector<double>& widths, const QVector<double>& visible)
{
    vCurve loop = vCurve::createCircle(QRectF(30, 30, 40, 40));
    loop.setBrushColor(Qt::black);
    QVector<QPointF> nodes;
    for (double w : widths)
        nodes.append(QPointF(0.0, w));
    loop.setThicknesFunc(vCurve(nodes, false));
    loop->setAuxValues(6, visible);
    loop->updateCurve();
    return loop;
}

QPointF onCircle(double degrees, double radius)
{
    const double a = degrees * M_PI / 180.0;
    return QPointF(50 + radius * std::cos(a), 50 + radius * std::sin(a));
}

int elementCount(const QList<Drawn>& drawn)
{
    int n = 0;
    for (const Drawn& d : drawn)
        n += d.path.elementCount();
    return n;
}

bool covers(const QList<Drawn>& drawn, const QPointF& p)
{
    for (const Drawn& d : drawn) {
        if (d.path.contains(p))
            return true;
    }
    return false;
}

} // namespace

TEST(MeshOutlineTest, AWholeLoopIsARingWithoutCaps)
{
    const vCurve loop = ring({4, 4, 4, 4, 4}, {0.0, 4.0});
    const QList<Drawn> drawn = vectorOutput(templateOf({loop}));
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_FALSE(drawn.first().polygon);
    for (double degrees = 0; degrees < 360; degrees += 7.5) {
        SCOPED_TRACE(degrees);
        EXPECT_TRUE(covers(drawn, onCircle(degrees, 20.0)));
        EXPECT_TRUE(covers(drawn, onCircle(degrees, 21.5)));
        EXPECT_TRUE(covers(drawn, onCircle(degrees, 18.5)));
        EXPECT_FALSE(covers(drawn, onCircle(degrees, 22.5)));
        EXPECT_FALSE(covers(drawn, onCircle(degrees, 17.5)));
    }
    EXPECT_FALSE(covers(drawn, QPointF(50, 50)));
    // Cubic pieces, far fewer than the points of the raster polygon.
    const QList<Drawn> raster = record(meshOf({templateOf({loop})}), 300.0 / 72.0);
    ASSERT_EQ(raster.size(), 1);
    EXPECT_TRUE(raster.first().polygon);
    // The raster polygon is the same ring, closed at the seam.
    const double k = 300.0 / 72.0;
    for (double degrees = 0; degrees < 360; degrees += 7.5) {
        SCOPED_TRACE(degrees);
        EXPECT_TRUE(raster.first().path.contains(onCircle(degrees, 21.5) * k));
        EXPECT_TRUE(raster.first().path.contains(onCircle(degrees, 18.5) * k));
        EXPECT_FALSE(raster.first().path.contains(onCircle(degrees, 22.5) * k));
    }
    EXPECT_FALSE(raster.first().path.contains(QPointF(50, 50) * k));
    EXPECT_LT(elementCount(drawn), raster.first().path.elementCount() / 2);
}

TEST(MeshOutlineTest, AThinStretchIsLeftOutAndTheLoopJoinedAcrossItsSeam)
{
    // Widths along the circle's four quarters: a stretch of no width in the
    // middle of the second quarter, the seam (at angle 0) wide.
    QVector<double> widths;
    for (int i = 0; i <= 40; ++i)
        widths.append(i >= 14 && i <= 16 ? 0.0 : 4.0);
    const vCurve loop = ring(widths, {0.0, 4.0});
    const vCurveCalculator calc(loop);
    ASSERT_EQ(calc.count(), 4);
    const QList<Drawn> drawn = vectorOutput(templateOf({loop}));
    // One piece running across the seam.
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_TRUE(covers(drawn, onCircle(0.0, 20.0)));
    EXPECT_TRUE(covers(drawn, onCircle(-30.0, 20.0)));
    EXPECT_TRUE(covers(drawn, onCircle(30.0, 20.0)));
    // Where the stroke has no width nothing is drawn, and the caps on both
    // sides of the gap bulge towards it.
    const vCurveCalculator c(loop);
    const QPointF gap = vCurveCalculator(loop).getFuncXY(1.5);
    EXPECT_FALSE(covers(drawn, gap));
    EXPECT_TRUE(covers(drawn, vCurveCalculator(loop).getFuncXY(1.2)));
    EXPECT_TRUE(covers(drawn, vCurveCalculator(loop).getFuncXY(1.8)));
}

TEST(MeshOutlineTest, CapsOnlyAtTheStrokesOwnEndsWithoutDashCaps)
{
    // Eight pieces from x = 10 to 90 (10 a piece), 6 wide, seen along
    // [0, 3] and [4, 8]: x 10..40 and 50..90.
    const QVector<double> visible{0.0, 3.0, 4.0, 8.0};
    TLinearStrokesTemplate t = templateOf({piecewiseStroke({10, 50}, {90, 50}, 8, 6.0, &visible)});
    t->curve_cup_front = 1;
    t->curve_cup_back = 1;
    t->dashes_cup = 0;
    const QList<Drawn> drawn = vectorOutput(t);
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_TRUE(covers(drawn, QPointF(8, 50)));
    EXPECT_TRUE(covers(drawn, QPointF(92, 50)));
    EXPECT_FALSE(covers(drawn, QPointF(41, 50)));
    EXPECT_FALSE(covers(drawn, QPointF(49, 50)));
    EXPECT_TRUE(covers(drawn, QPointF(39, 52.5)));
    EXPECT_TRUE(covers(drawn, QPointF(51, 47.5)));
    // The round cap bulges to 0.9525 of the half width beyond the end.
    EXPECT_TRUE(covers(drawn, QPointF(10 - 0.94 * 3, 50)));
    EXPECT_FALSE(covers(drawn, QPointF(10 - 0.97 * 3, 50)));
    // Each part is a few pieces: two straight sides and two cubic caps.
    for (const Drawn& d : drawn)
        EXPECT_LT(d.path.elementCount(), 30);
}

TEST(MeshOutlineTest, AStrokeThinAtItsEndLosesTheLastStretchAndGetsItsCapThere)
{
    // Four pieces from x = 10 to 90, 4 wide, the width falling to nothing
    // at the very end.
    vCurve stroke = piecewiseStroke({10, 50}, {90, 50}, 4, 4.0, nullptr);
    QVector<QPointF> widths{{0, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 0}};
    stroke.setThicknesFunc(vCurve(widths, false));
    TLinearStrokesTemplate t = templateOf({stroke});
    const QList<Drawn> drawn = vectorOutput(t);
    ASSERT_EQ(drawn.size(), 1);
    const QRectF box = drawn.first().path.boundingRect();
    // The stretch up to the thin end is gone; the stroke ends short of x =
    // 90 with a round cap, whose width is that of the new end.
    EXPECT_LT(box.right(), 90.0);
    EXPECT_GT(box.right(), 80.0);
    EXPECT_LT(box.left(), 10.0 - 1.5);
}
