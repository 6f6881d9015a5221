// The raster tracer: its three distance fields against distances computed
// here by brute force, the level-line walk, and the small edge detector.
#include "templates/advanced/Trace.h"

#include "geometry/ScanlinesQImage.h"
#include "templates/advanced/CannyEdges.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace {

const quint32 Inf = Trace::Infinite;

QImage whiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(0xffffffffu);
    return image;
}

// Seeds are opaque black on white, matching the seed colour 0 the tests pass. A position listed
// twice just paints the same pixel again.
QImage seeded(int w, int h, const QVector<QPoint>& seeds)
{
    QImage image = whiteImage(w, h);
    for (const QPoint& p : seeds)
        image.setPixel(p, 0xff000000u);
    return image;
}

// The fields write their distances over the pixels, so the whole 32-bit word is read, top byte
// included. The image must be 32 bits deep, and x is not checked.
quint32 valueAt(const QImage& image, int x, int y)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(y))[x];
}

// scanLine detaches an image that shares its data, so copies taken earlier keep their pixels.
void setValue(QImage& image, int x, int y, quint32 v)
{
    reinterpret_cast<quint32*>(image.scanLine(y))[x] = v;
}

// Both bounds are inclusive and positions may repeat. The generator is passed by reference so that
// each call continues its sequence.
QVector<QPoint> randomSeeds(std::mt19937& random, int count, int x0, int x1, int y0, int y1)
{
    QVector<QPoint> seeds;
    for (int i = 0; i < count; ++i)
        seeds.append(QPoint(std::uniform_int_distribution<int>(x0, x1)(random),
                            std::uniform_int_distribution<int>(y0, y1)(random)));
    return seeds;
}

// Hexagonal distance on a lattice of offset rows: with `oddRight` the odd rows
// sit half a pixel right of the even ones, otherwise half a pixel left.
long hexDistance(const QPoint& a, const QPoint& b, bool oddRight)
{
    // Turns offset rows into slanted axes, where a single formula counts the steps. From (6, 6) to
    // (7, 7) with odd rows to the right, q goes from 3 to 4, so dq = 1, dr = 1 and the distance is
    // (1 + 1 + 2) / 2 = 2; to (5, 7), dq = -1 cancels dr and the distance is 1.
    auto q = [oddRight](const QPoint& p) {
        const int odd = p.y() & 1;
        return oddRight ? p.x() - (p.y() - odd) / 2 : p.x() - (p.y() + odd) / 2;
    };
    const long dq = q(b) - q(a);
    const long dr = b.y() - a.y();
    return (std::labs(dq) + std::labs(dr) + std::labs(dq + dr)) / 2;
}

} // namespace

// ------------------------------------------------------------------ fields

TEST(TraceFields, QuadraticFieldIsTheChessboardDistanceToTheNearestSeed)
{
    // The fixed seed repeats the same images on each run, so a failing trial can be reproduced.
    std::mt19937 random(11);
    for (int trial = 0; trial < 60; ++trial) {
        const int w = std::uniform_int_distribution<int>(3, 40)(random);
        const int h = std::uniform_int_distribution<int>(3, 40)(random);
        // Seeds off the border: the first and last columns are lowered but never
        // spread, the first row never spreads left and the last never right.
        const QVector<QPoint> seeds = randomSeeds(random, 1 + trial % 4, 1, w - 2, 1, h - 2);
        QImage image = seeded(w, h, seeds);
        ScanlinesQImage lines(&image);
        Trace().quadraticConvolution(&lines, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The chessboard distance to a seed is the larger of the two coordinate
                // differences, and the nearest seed wins.
                int best = INT_MAX;
                for (const QPoint& s : seeds)
                    best = std::min(best, std::max(std::abs(x - s.x()), std::abs(y - s.y())));
                // The whole word is compared, so this also requires the top byte to be clear when
                // Trace is built without its opaque flag.
                ASSERT_EQ(valueAt(image, x, y), quint32(best)) << w << "x" << h << " at " << x << "," << y;
            }
        }
    }
}

TEST(TraceFields, QuadraticFieldLeavesAnImageWithoutSeedsInfinite)
{
    QImage image = whiteImage(9, 7);
    // Neither white nor the seed colour: any pixel that is not a seed must start at infinity,
    // whatever it held before.
    setValue(image, 4, 3, 0x00fefefeu);
    ScanlinesQImage lines(&image);
    Trace().quadraticConvolution(&lines, 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(valueAt(image, x, y), Inf);
}

TEST(TraceFields, SeedColourIgnoresTheAlphaByte)
{
    QImage image = whiteImage(7, 7);
    // Pixel and seed colour differ in the top byte alone. The pixel must still count as a seed,
    // which puts (5, 1), two columns and two rows away, at distance 2.
    setValue(image, 3, 3, 0x00123456u);
    ScanlinesQImage lines(&image);
    Trace().quadraticConvolution(&lines, 0x77123456u);
    EXPECT_EQ(valueAt(image, 3, 3), 0u);
    EXPECT_EQ(valueAt(image, 5, 1), 2u);
}

// Below and on its row a seed reaches along the lattice whose odd rows sit
// half a pixel right; above it, along the mirrored one. Rows 0 to 2 and the
// last rows of the pairs lack moves the passes have elsewhere, so the band
// compared is the inner one.
TEST(TraceFields, HexagonalFieldIsTheHexDistanceOfItsTwoLattices)
{
    std::mt19937 random(23);
    for (int trial = 0; trial < 200; ++trial) {
        const int w = std::uniform_int_distribution<int>(10, 40)(random);
        const int h = std::uniform_int_distribution<int>(10, 40)(random);
        // Rows are processed in pairs, so an odd height is rounded down: h = 11 gives r = 10, with
        // row 9 the last of the pairs and row 10 the spare one.
        const int r = 2 * (h / 2);
        const QVector<QPoint> seeds = randomSeeds(random, 1 + trial % 3, 3, w - 4, 3, r - 3);
        QImage image = seeded(w, h, seeds);
        ScanlinesQImage lines(&image);
        Trace().hexagonalConvolution(&lines, 0);
        for (int y = 3; y <= r - 3; ++y) {
            for (int x = 3; x <= w - 4; ++x) {
                long best = LONG_MAX;
                // The lattice is chosen per seed, as a pixel can lie below one seed and above
                // another.
                for (const QPoint& s : seeds)
                    best = std::min(best, hexDistance(s, QPoint(x, y), y >= s.y()));
                ASSERT_EQ(long(valueAt(image, x, y)), best) << w << "x" << h << " at " << x << "," << y;
            }
        }
        // The last row of the pairs and an odd image's spare row are never lowered.
        for (int x = 0; x < w; ++x) {
            // Seeds stop at row r - 3, so this test and the one for the spare row only come into
            // play if the seed range is widened.
            if (!seeds.contains(QPoint(x, r - 1))) {
                EXPECT_EQ(valueAt(image, x, r - 1), Inf);
            }
            if (h % 2 == 1 && !seeds.contains(QPoint(x, h - 1))) {
                EXPECT_EQ(valueAt(image, x, h - 1), Inf);
            }
        }
    }
}

TEST(TraceFields, HexagonalNeighboursOfOneSeed)
{
    // An even row reaches down to x - 1 and x, up to x and x + 1.
    QImage image = seeded(14, 14, {QPoint(6, 6)});
    ScanlinesQImage lines(&image);
    Trace().hexagonalConvolution(&lines, 0);
    EXPECT_EQ(valueAt(image, 5, 7), 1u);
    EXPECT_EQ(valueAt(image, 6, 7), 1u);
    // One row down, x + 1 is not a neighbour of an even row, so the way there takes two steps. One
    // row up, the mirrored lattice makes x - 1 the far one instead.
    EXPECT_EQ(valueAt(image, 7, 7), 2u);
    EXPECT_EQ(valueAt(image, 6, 5), 1u);
    EXPECT_EQ(valueAt(image, 7, 5), 1u);
    EXPECT_EQ(valueAt(image, 5, 5), 2u);
    EXPECT_EQ(valueAt(image, 5, 6), 1u);
    EXPECT_EQ(valueAt(image, 7, 6), 1u);
}

TEST(TraceFields, RadialFieldIsTheEuclideanDistanceWithinTwoPercent)
{
    const int radius = 5;
    std::mt19937 random(5);
    double worst = 0.0;
    for (int trial = 0; trial < 60; ++trial) {
        const int w = std::uniform_int_distribution<int>(20, 70)(random);
        const int h = std::uniform_int_distribution<int>(20, 70)(random);
        // Seeds stay inside the part of the image the kernel covers, since pixels within the
        // radius of the border are left infinite.
        const QVector<QPoint> seeds =
            randomSeeds(random, 1 + trial % 3, radius + 1, w - radius - 2, radius + 1, h - radius - 2);
        QImage image = seeded(w, h, seeds);
        ScanlinesQImage lines(&image);
        Trace().radialConvolution(&lines, radius, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const quint32 v = valueAt(image, x, y);
                const bool interior = x > radius && x < w - radius && y > radius && y < h - radius;
                // The frame has to hold infinity exactly; comparing it with a distance would make
                // no sense.
                if (!interior) {
                    ASSERT_EQ(v, Inf) << x << "," << y;
                    continue;
                }
                double best = 1e300;
                for (const QPoint& s : seeds)
                    best = std::min(best, std::hypot(double(x - s.x()), double(y - s.y())));
                // Whole pixels: half a pixel of rounding on top of the kernel's error.
                const double error = std::abs(double(v) - best) - 0.5;
                ASSERT_LE(error, 0.02 * best) << x << "," << y << " holds " << v << " for " << best;
                // The relative error is undefined at a seed, where best is 0.
                if (best > 0.0)
                    worst = std::max(worst, error / best);
            }
        }
    }
    EXPECT_LT(worst, 0.02);
}

TEST(TraceFields, RadialInteriorThatNoSeedReachesHoldsTheDividedInfinity)
{
    QImage image = whiteImage(30, 24);
    ScanlinesQImage lines(&image);
    Trace().radialConvolution(&lines, 5, 0);
    // An unreached interior pixel ends up with a finite value, unlike the untouched frame. A
    // caller that looks for unreached pixels by comparing with Inf would miss these.
    EXPECT_EQ(valueAt(image, 6, 6), 4294967u);
    EXPECT_EQ(valueAt(image, 15, 12), 4294967u);
    // The interior runs from radius + 1 to size - radius - 1. Across 30 columns with radius 5 that
    // is 6 to 24, so 5 and 25 are frame; down 24 rows it is 6 to 18.
    EXPECT_EQ(valueAt(image, 5, 12), Inf);
    EXPECT_EQ(valueAt(image, 25, 12), Inf);
    EXPECT_EQ(valueAt(image, 24, 12), 4294967u);
    EXPECT_EQ(valueAt(image, 15, 5), Inf);
    EXPECT_EQ(valueAt(image, 15, 18), 4294967u);
    EXPECT_EQ(valueAt(image, 15, 19), Inf);
}

TEST(TraceFields, RadiiOutsideTheKernelTableAreBroughtIntoIt)
{
    const QVector<QPoint> seeds{QPoint(40, 35), QPoint(70, 50)};
    QImage capped = seeded(110, 90, seeds);
    QImage large = capped;
    QImage negative = seeded(40, 40, {QPoint(20, 20)});
    QImage one = negative;
    ScanlinesQImage a(&capped), b(&large), c(&negative), d(&one);
    // A radius of 60 must give the same image as MaxRadius, and -3 the same as 1, pixel for pixel.
    Trace().radialConvolution(&a, Trace::MaxRadius, 0);
    Trace().radialConvolution(&b, 60, 0);
    Trace().radialConvolution(&c, -3, 0);
    Trace().radialConvolution(&d, 1, 0);
    EXPECT_EQ(capped, large);
    EXPECT_EQ(negative, one);
}

TEST(TraceFields, OpaqueFlagSetsTheTopByte)
{
    QImage image = seeded(12, 10, {QPoint(5, 5)});
    ScanlinesQImage lines(&image);
    Trace(true).quadraticConvolution(&lines, 0);
    EXPECT_EQ(valueAt(image, 5, 5), 0xff000000u);
    // The distance of 2 stays in the low bytes and the flag only fills the top one, so a reader
    // must mask that byte off to get the distance back.
    EXPECT_EQ(valueAt(image, 7, 5), 0xff000002u);
    // The last row and column stay as the field left them.
    EXPECT_EQ(valueAt(image, 11, 5), 6u);
}

TEST(TraceFields, ImagesOfOtherDepthsAreLeftAlone)
{
    QImage image(10, 10, QImage::Format_Grayscale8);
    // All samples are 0, the seed colour passed below, so a routine that ignored the depth would
    // find seeds everywhere.
    image.fill(0);
    const QImage before = image;
    ScanlinesQImage lines(&image);
    Trace trace;
    trace.quadraticConvolution(&lines, 0);
    trace.hexagonalConvolution(&lines, 0);
    trace.radialConvolution(&lines, 5, 0);
    trace.traceEdges(&lines, 2, 0, 10);
    EXPECT_EQ(image, before);
    EXPECT_TRUE(trace.curves().isEmpty());
}

// ------------------------------------------------------------- level lines

namespace {

// A quadratic field around one seed, traced.
QList<vCurve> ringsAround(int w, int h, const QPoint& seed, int step, int offset)
{
    // The field has to be computed before traceEdges, which picks its lines by the distances
    // stored in the pixels.
    QImage image = seeded(w, h, {seed});
    ScanlinesQImage lines(&image);
    Trace trace;
    trace.quadraticConvolution(&lines, 0);
    trace.traceEdges(&lines, step, offset, 10);
    return trace.takeCurves();
}

// The chessboard rings around `seed` that lie wholly inside the columns and
// rows 1 .. size - 2 and have a level the step and offset select.
QVector<int> expectedRings(int w, int h, const QPoint& seed, int step, int offset)
{
    QVector<int> levels;
    // A level counts when level + offset is a multiple of step. For the 41 by 37 image with its
    // seed at (20, 18), the rows limit whole rings to level 17, so step 3 with offset 0 gives 3,
    // 6, 9, 12, 15 and step 4 with offset 3 gives 1, 5, 9, 13, 17.
    for (int level = 1; level < std::max(w, h); ++level) {
        const bool inside = seed.x() - level >= 1 && seed.x() + level <= w - 2 && seed.y() - level >= 1
                            && seed.y() + level <= h - 2;
        if (inside && (level + offset) % step == 0)
            levels.append(level);
    }
    return levels;
}

} // namespace

namespace {

// Selects the levels of one run, as the step and offset handed to traceEdges.
struct RingCase
{
    int step;
    int offset;
};

class TraceRings : public ::testing::TestWithParam<RingCase>
{
};

} // namespace

TEST_P(TraceRings, OneClosedSquareLinePerSelectedLevelAroundASeed)
{
    const RingCase c = GetParam();
    const QPoint seed(20, 18);
    const QList<vCurve> curves = ringsAround(41, 37, seed, c.step, c.offset);
    const QVector<int> levels = expectedRings(41, 37, seed, c.step, c.offset);
    QVector<int> found;
    for (const vCurve& curve : curves) {
        const QVector<vNode>& nodes = curve->nodes();
        ASSERT_GE(nodes.size(), 2);
        const QRectF box = curve->boundingRect();
        // Rings cut by the border of the image are open lines along what is left.
        if (nodes.first().position != nodes.last().position) {
            EXPECT_TRUE(box.top() < 1.5 || box.bottom() > 34.5 || box.left() < 1.5 || box.right() > 38.5);
            continue;
        }
        // The scan meets a ring at its top-left corner, where the line starts
        // and ends; the smoothing over ten pixels pulls in the other corners.
        const QPointF start = nodes.first().position;
        // Valid only for closed rings, whose start is the top-left corner: a start at (15, 13)
        // gives level 5. The next check uses y as well, so a start elsewhere on the ring is
        // caught.
        const int level = int(seed.x() - start.x());
        EXPECT_EQ(start, QPointF(seed.x() - level, seed.y() - level));
        EXPECT_NEAR(box.right() - seed.x(), level, 3.0);
        EXPECT_NEAR(seed.x() - box.left(), level, 3.0);
        EXPECT_NEAR(box.bottom() - seed.y(), level, 3.0);
        EXPECT_NEAR(seed.y() - box.top(), level, 3.0);
        found.append(level);
    }
    // Lines come out in the order the scan meets them, so levels are sorted before comparing.
    // Comparing whole lists also catches a ring that is missing or traced twice.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, levels);
}

// A level of 1 is what the walk used to label its visited pixels with: a step
// of 1, or an offset one below the step, follows it without looping.
INSTANTIATE_TEST_SUITE_P(Levels, TraceRings,
                         ::testing::Values(RingCase{2, 0}, RingCase{3, 0}, RingCase{1, 0}, RingCase{2, 1},
                                           RingCase{4, 3}),
                         [](const ::testing::TestParamInfo<RingCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique within the suite, hence the spelled-out pair, such as
                             // step4offset3.
                             return "step" + std::to_string(info.param.step) + "offset"
                                 + std::to_string(info.param.offset);
                         });

TEST(TraceLines, OffsetZeroGivesTheSeedsThemselvesAsLines)
{
    QImage image = whiteImage(40, 20);
    for (int x = 5; x <= 30; ++x)
        image.setPixel(x, 10, 0xff000000u);
    ScanlinesQImage lines(&image);
    Trace trace;
    trace.quadraticConvolution(&lines, 0);
    // No pixel here is more than 10 away from the seeds, so a step of 100 selects level 0 alone,
    // the seed row itself.
    trace.traceEdges(&lines, 100, 0, 10);
    ASSERT_EQ(trace.curves().size(), 1);
    // The line has no height, and its ends must sit exactly on the first and last seed, so
    // smoothing may not shorten it.
    const QRectF box = trace.curves().first()->boundingRect();
    EXPECT_NEAR(box.left(), 5.0, 1e-9);
    EXPECT_NEAR(box.right(), 30.0, 1e-9);
    EXPECT_NEAR(box.top(), 10.0, 1e-9);
    EXPECT_NEAR(box.bottom(), 10.0, 1e-9);
}

TEST(TraceLines, LevelsNeverStartOnTheBorder)
{
    QImage image = whiteImage(20, 20);
    for (int x = 0; x < 20; ++x)
        image.setPixel(x, 0, 0xff000000u);
    ScanlinesQImage lines(&image);
    Trace trace;
    trace.quadraticConvolution(&lines, 0);
    // Distances in a 20 by 20 image stay below 50, so only level 0 could be selected, and those
    // pixels all lie on row 0, where no line may start.
    trace.traceEdges(&lines, 50, 0, 10);
    EXPECT_TRUE(trace.curves().isEmpty());
}

TEST(TraceLines, WalkIsClosedWithinFourPixelsAndOpenAtFive)
{
    for (int length : {2, 5, 6, 9}) {
        QImage image = whiteImage(20, 10);
        for (int x = 3; x < 3 + length; ++x)
            setValue(image, x, 4, 7u);
        ScanlinesQImage lines(&image);
        QList<QPointF> points;
        ASSERT_TRUE(Trace::tracePath(&lines, 3, 4, points));
        // The walk ends length - 1 pixels from its start. At length 5 that is 4, so the start is
        // repeated as a sixth point; at length 6 it is 5 and the line stays open with six points.
        const bool closed = length - 1 < 5;
        ASSERT_EQ(points.size(), length + (closed ? 1 : 0)) << length;
        EXPECT_EQ(points.first(), QPointF(3, 4));
        EXPECT_EQ(points.at(length - 1), QPointF(3 + length - 1, 4));
        if (closed) {
            EXPECT_EQ(points.last(), QPointF(3, 4));
        }
    }
}

TEST(TraceLines, WalkFollowsTheNeighbourOrderAndEntersNoPixelTwice)
{
    // A block of ones: the value that marked visited pixels before.
    QImage image = whiteImage(10, 10);
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 6; ++x)
            setValue(image, x, y, 1u);
    ScanlinesQImage lines(&image);
    QList<QPointF> points;
    ASSERT_TRUE(Trace::tracePath(&lines, 4, 4, points));
    // Up first, then along the order up, down, left, right and the diagonals.
    const QList<QPointF> expected{QPointF(4, 4), QPointF(4, 3), QPointF(3, 3), QPointF(3, 4), QPointF(3, 5),
                                  QPointF(4, 5), QPointF(5, 5), QPointF(5, 4), QPointF(5, 3)};
    // From (4, 3) the pixel above is white and the one below already visited, so left is next; the
    // same rule then leads round the block to (5, 3), the last of the nine.
    ASSERT_GE(points.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(points.at(i), expected.at(i)) << i;
    // One extra point is allowed for the repeated start of a closed line; anything more would mean
    // that a pixel was entered again.
    EXPECT_LE(points.size(), expected.size() + 1);
}

TEST(TraceLines, LineRunsFromOneFarEndThroughTheStartToTheOther)
{
    // A V whose apex the scan meets first: the first walk takes the left
    // branch, the second the right one, and the line joins them at the apex.
    QImage image = whiteImage(24, 12);
    // The level is written directly, with no field computed. A step of 8 selects the 8s but not
    // the white background, whose value leaves a remainder of 7.
    setValue(image, 10, 2, 8u);
    for (int k = 1; k <= 6; ++k) {
        setValue(image, 10 - k, 2 + k, 8u);
        setValue(image, 10 + k, 2 + k, 8u);
    }
    ScanlinesQImage lines(&image);
    Trace trace;
    trace.traceEdges(&lines, 8, 0, 1);
    ASSERT_EQ(trace.curves().size(), 1);
    const vCurve line = trace.curves().first();
    // The first walk's branch ends the line, because the second walk is put in front of it in
    // reverse.
    EXPECT_EQ(line->nodes().first().position, QPointF(16, 8));
    EXPECT_EQ(line->nodes().last().position, QPointF(4, 8));
}

// ------------------------------------------------------- helpers and edges

TEST(TraceHelpers, PreparationRoutinesMarkAsDescribed)
{
    // The colour is set once inside and once in the corner, to tell the treatment of matching
    // pixels from that of the border. Each block below works on its own copy, so no routine sees
    // another's result.
    QImage image = whiteImage(6, 5);
    setValue(image, 2, 2, 0x00abcdefu);
    setValue(image, 0, 0, 0x00abcdefu);
    {
        QImage copy = image;
        ScanlinesQImage lines(&copy);
        Trace::prepareImage32bits(&lines, 0x00abcdefu);
        EXPECT_EQ(valueAt(copy, 2, 2), 0x0fffffffu);
        // The border is cleared even where the colour matches.
        EXPECT_EQ(valueAt(copy, 0, 0), 0u);
        EXPECT_EQ(valueAt(copy, 3, 2), 0u);
    }
    {
        QImage copy = image;
        ScanlinesQImage lines(&copy);
        Trace::cleanImageSceleton32bits(&lines, 0x00abcdefu);
        // The reverse of the preparation above: the colour becomes 0 and other inner pixels the
        // large value. The border is 0 here too.
        EXPECT_EQ(valueAt(copy, 2, 2), 0u);
        EXPECT_EQ(valueAt(copy, 3, 2), 0x0fffffffu);
        EXPECT_EQ(valueAt(copy, 0, 2), 0u);
    }
    {
        QImage copy = whiteImage(3, 1);
        setValue(copy, 0, 0, 6u);
        setValue(copy, 1, 0, 7u);
        setValue(copy, 2, 0, 0u);
        ScanlinesQImage lines(&copy);
        // Multiples of the level get the large value, and 0 counts as one, so seeds are marked as
        // well. The image is a single row, so border pixels are not skipped here.
        Trace::levelConvolution(&lines, 3);
        EXPECT_EQ(valueAt(copy, 0, 0), 0x0fffffffu);
        EXPECT_EQ(valueAt(copy, 1, 0), 0u);
        EXPECT_EQ(valueAt(copy, 2, 0), 0x0fffffffu);
    }
    {
        QImage copy = whiteImage(2, 1);
        setValue(copy, 0, 0, 0xff808080u);
        ScanlinesQImage lines(&copy);
        // Grey 128 lies within 100 to 200 and becomes 255, while white lies outside and becomes 0;
        // both come out opaque.
        Trace::tolerance(&lines, 100, 200, 255, 0);
        EXPECT_EQ(valueAt(copy, 0, 0), 0xffffffffu);
        EXPECT_EQ(valueAt(copy, 1, 0), 0xff000000u);
    }
    // The sign does not rule a value out: -14 counts as used, while 0 and 15 do not.
    EXPECT_TRUE(Trace::used(3));
    EXPECT_TRUE(Trace::used(-14));
    EXPECT_FALSE(Trace::used(0));
    EXPECT_FALSE(Trace::used(15));
}

TEST(CannyEdges, MorphologyIsTheFiveWideMinimumAndMaximum)
{
    std::mt19937 random(3);
    // Unequal sides make a mix-up of width and height show up in the results.
    const int w = 13, h = 9;
    QVector<uchar> in(w * h);
    for (uchar& v : in)
        v = uchar(random() % 256);
    QVector<uchar> eroded(w * h), dilated(w * h), rows(w * h);
    canny::erode(in.constData(), eroded.data(), w, h);
    canny::dilate(in.constData(), dilated.data(), w, h);
    canny::erode_1d_h(in.constData(), rows.data(), w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Neutral start values: any sample can lower 255 or raise 0.
            uchar low = 255, high = 0, rowLow = 255;
            // The window is clipped at the edges instead of padded, so a corner pixel sees 3 by 3
            // samples and an inner one 5 by 5.
            for (int v = std::max(0, y - 2); v <= std::min(h - 1, y + 2); ++v)
                for (int u = std::max(0, x - 2); u <= std::min(w - 1, x + 2); ++u) {
                    low = std::min(low, in.at(v * w + u));
                    high = std::max(high, in.at(v * w + u));
                }
            for (int u = std::max(0, x - 2); u <= std::min(w - 1, x + 2); ++u)
                rowLow = std::min(rowLow, in.at(y * w + u));
            EXPECT_EQ(eroded.at(y * w + x), low);
            EXPECT_EQ(dilated.at(y * w + x), high);
            EXPECT_EQ(rows.at(y * w + x), rowLow);
        }
    }
}

TEST(CannyEdges, ThresholdsFollowTheHistogram)
{
    // 100 non-zero pixels: 10 at 200, 30 at 100, 60 at 20; 50 zeros.
    QVector<uchar> image;
    // fill takes the value first and the count second, the constructor used below takes them the
    // other way round.
    image.fill(200, 10);
    image += QVector<uchar>(30, 100);
    image += QVector<uchar>(60, 20);
    image += QVector<uchar>(50, 0);
    int high = 0, low = 0;
    canny::estimate_threshold(image.constData(), image.size(), 1, 0.1, high, low);
    // The share is taken of the non-zero pixels: 0.1 of 100 is met by the ten at 200, so the
    // threshold falls just below them. Counting the zeros would need 15 pixels and bring it down
    // to 99.
    EXPECT_EQ(high, 199);
    // 0.8 * 219 is 175.2, cut to 175.
    EXPECT_EQ(low, int(0.8 * (199 + 20)));
    canny::estimate_threshold(image.constData(), image.size(), 1, 0.3, high, low);
    // A share of 0.3 needs 30 pixels; the ten at 200 are too few, so the threshold drops below the
    // next grey, 100.
    EXPECT_EQ(high, 99);
}

TEST(CannyEdges, SquareGivesItsOutlineOnly)
{
    QImage picture(80, 60, QImage::Format_ARGB32);
    picture.fill(0xff000000u);
    for (int y = 20; y < 40; ++y)
        for (int x = 25; x < 55; ++x)
            picture.setPixel(x, y, 0xffffffffu);
    const QImage edges = Trace::testCanny(picture, 11.0);
    ASSERT_EQ(edges.size(), picture.size());
    int count = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            if (edges.pixel(x, y) != 0xffffffffu)
                continue;
            ++count;
            // Distances to the nearer side, measured from the outermost white pixels, columns 25
            // and 54 and rows 20 and 39. An edge may lie up to two pixels to either side of these.
            const int dx = std::min(std::abs(x - 25), std::abs(x - 54));
            const int dy = std::min(std::abs(y - 20), std::abs(y - 39));
            const bool nearSide = (dx <= 2 && y >= 17 && y <= 42) || (dy <= 2 && x >= 22 && x <= 57);
            EXPECT_TRUE(nearSide) << x << "," << y;
        }
    }
    // The sides, less a few pixels at the corners.
    EXPECT_GE(count, 80);
}
