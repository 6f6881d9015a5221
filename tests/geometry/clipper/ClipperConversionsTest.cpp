/*
 * Tests the conversions between Qt polygons and integer Clipper paths, and unitedArea, which turns
 * a painter path into an area without overlaps. polygonToClip multiplies by a scale and rounds,
 * clipToPolygon divides by it, and the optional ok flag reports whether the points could be
 * converted. The area tests do not compare outlines but paint the paths and count the pixels that
 * differ.
 */
#include "geometry/clipper/ClipperConversions.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <cmath>
#include <limits>

using namespace ClipperLib;

namespace {

TEST(ClipperConversions, ScaleAndRoundHalfAwayFromZero)
{
    struct Case {
        double x;
        double scale;
        cInt expected;
    };
    // The product is rounded, not the input: 1.234564 times 100000 is 123456.4 and gives 123456.
    // Halves move away from zero, so 2.5 gives 3 and -2.5 gives -3.
    const Case cases[] = {
        {0.0000005, 1000000, 1}, {-0.0000005, 1000000, -1}, {1.234564, 100000, 123456},
        {2.5, 1, 3},             {-2.5, 1, -3},             {0.49, 1, 0},
    };
    for (const Case& c : cases) {
        const Paths paths = polygonToClip(QPolygonF(QVector<QPointF>{QPointF(c.x, -c.x)}), c.scale);
        ASSERT_EQ(1u, paths.size());
        ASSERT_EQ(1u, paths[0].size());
        EXPECT_EQ(c.expected, paths[0][0].X) << c.x;
        EXPECT_EQ(-c.expected, paths[0][0].Y) << c.x;
        EXPECT_EQ(0, paths[0][0].Z);
    }
}

TEST(ClipperConversions, KeepsEveryPointAndPathInOrder)
{
    const QPolygonF closedLooking({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 0)});
    Paths paths = polygonToClip(closedLooking, 10);
    ASSERT_EQ(1u, paths.size());
    ASSERT_EQ(4u, paths[0].size());
    EXPECT_EQ(IntPoint(0, 0), paths[0][3]);

    // This form appends to the paths it is given. An empty polygon still adds an empty path, so
    // path and polygon indices stay in step.
    polygonToClip(QPolygonF(), paths, 10.0);
    polygonToClip(QPolygonF(QVector<QPointF>{QPointF(-1.25, 2.5)}), paths, 4.0);
    ASSERT_EQ(3u, paths.size());
    EXPECT_TRUE(paths[1].empty());
    EXPECT_EQ(IntPoint(-5, 10), paths[2][0]);

    // The last path was made with scale 4 but is read back with 10, so its -5 becomes -0.5 and not
    // the original -1.25.
    const QList<QPolygonF> back = clipToPolygon(paths, 10);
    ASSERT_EQ(3, back.size());
    EXPECT_EQ(4, back[0].size());
    EXPECT_TRUE(back[1].isEmpty());
    EXPECT_DOUBLE_EQ(1.0, back[0][1].x());
    EXPECT_DOUBLE_EQ(-0.5, back[2][0].x());
    EXPECT_DOUBLE_EQ(1.0, back[2][0].y());

    EXPECT_EQ(1, clipToPolygon(Paths{Path{}}, 5).size());
    EXPECT_TRUE(clipToPolygon(Paths{}, 5).isEmpty());
}

TEST(ClipperConversions, RefusesPointsThatHaveNoIntegerCoordinate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The finite entries fail through the scale: 5e12 times 1000000 is 5e18, above the 2^62 limit
    // of about 4.61e18.
    const QPointF bad[] = {QPointF(nan, 0), QPointF(0, nan), QPointF(inf, 0), QPointF(0, -inf),
                           QPointF(5e12, 0), QPointF(0, -5e12)};
    for (const QPointF& p : bad) {
        bool ok = true;
        // One path is present beforehand so that the size of 2 proves the refused polygon still
        // added its own. That path is empty although its first point was good.
        Paths paths{Path{{1, 1}}};
        polygonToClip(QPolygonF(QVector<QPointF>{QPointF(1, 1), p}), paths, 1000000, &ok);
        EXPECT_FALSE(ok) << p.x() << "," << p.y();
        ASSERT_EQ(2u, paths.size()) << "one path per polygon, even when refused";
        EXPECT_TRUE(paths[1].empty());
    }
    // The largest magnitudes below the limit still convert.
    bool ok = false;
    const Paths fine = polygonToClip(QPolygonF(QVector<QPointF>{QPointF(4.0e12, -4.0e12)}), 1000000, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(cInt(4000000000000000000LL), fine[0][0].X);
    // Set to true first, so that the false below must come from the call with the infinite scale.
    ok = true;
    polygonToClip(QPolygonF(QVector<QPointF>{QPointF(1, 1)}), std::numeric_limits<double>::infinity(), &ok);
    EXPECT_FALSE(ok);
}

// Pixels a path covers, filled without antialiasing on a 200 x 200 picture.
QImage coverage(const QPainterPath& path)
{
    QImage image(200, 200, QImage::Format_Grayscale8);
    // A new QImage has undefined contents, so the black background has to be set.
    image.fill(0);
    QPainter painter(&image);
    painter.fillPath(path, Qt::white);
    return image;
}

// Counts pixels that fall on different sides of mid-grey. Both images must have the same size, as
// the loops follow the first one.
int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += (qGray(a.pixel(x, y)) > 127) != (qGray(b.pixel(x, y)) > 127);
    return count;
}

TEST(ClipperConversions, UnitedAreaCoversWhatThePathCoversWithoutOverlapUnderEitherRule)
{
    // A brush stroke that crosses itself: the stroker's pieces overlap and
    // only the winding rule fills them as one area.
    QPainterPath loop;
    loop.moveTo(20, 100);
    loop.cubicTo(200, -40, 200, 240, 100, 20);
    QPainterPathStroker stroker;
    stroker.setWidth(18);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath stroke = stroker.createStroke(loop);

    // Two squares overlapping under odd-even: the overlap is a hole.
    QPainterPath squares;
    squares.setFillRule(Qt::OddEvenFill);
    squares.addRect(20, 20, 100, 100);
    squares.addRect(70, 70, 100, 100);

    // A ring drawn as one winding path: the inner circle runs the other way.
    QPainterPath ring;
    ring.setFillRule(Qt::WindingFill);
    ring.addEllipse(QPointF(100, 100), 80, 80);
    QPainterPath inner;
    inner.addEllipse(QPointF(100, 100), 40, 40);
    // Reversing the inner circle makes the windings cancel to zero inside it, which leaves a hole
    // under the winding rule.
    ring.addPath(inner.toReversed());

    for (const QPainterPath& path : {stroke, squares, ring}) {
        const QImage wanted = coverage(path);
        QPainterPath united = unitedArea(path);
        ASSERT_FALSE(united.isEmpty());
        // The outline pixels may fall either way; nothing inside may.
        const int tolerance = int(path.length());
        // The two rules agree only where no point is wound twice, so passing under both shows that
        // the pieces were really merged.
        for (Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill}) {
            united.setFillRule(rule);
            EXPECT_LE(differingPixels(wanted, coverage(united)), tolerance) << rule;
        }
    }
    // The crossing stroke really overlaps itself: odd-even on its own
    // outline leaves holes that the united area does not.
    QPainterPath evenOdd = stroke;
    evenOdd.setFillRule(Qt::OddEvenFill);
    // Guards the test itself: without a real overlap in the stroke, the comparison above would
    // prove little.
    EXPECT_GT(differingPixels(coverage(stroke), coverage(evenOdd)), 200);
    EXPECT_TRUE(unitedArea(QPainterPath()).isEmpty());
}

} // namespace
