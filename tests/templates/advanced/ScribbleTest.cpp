#include "templates/advanced/Scribble.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>
#include <QRect>

#include <cstdlib>
#include <initializer_list>
#include <random>

namespace {

QImage greyPicture(int w, int h, int grey)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(grey, grey, grey));
    return img;
}

// Pixels x0..x1, y0..y1 (inclusive) get the grey.
void paint(QImage& img, int x0, int y0, int x1, int y1, int grey)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            img.setPixel(x, y, qRgb(grey, grey, grey));
}

// The zigzag over a rectangle of pixels: every step-th row from the top
// gives its left end and its right end (one past the last pixel), the right
// ends step / 2 lower.
QPolygonF rectangleZigzag(int x0, int y0, int x1, int y1, int step)
{
    QPolygonF line;
    for (int y = y0; y <= y1; y += step) {
        line << QPointF(x0, y) << QPointF(x1 + 1, y + step / 2);
        if (step == 0)
            break;
    }
    return line;
}

QPolygonF polyline(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

void expectSame(const QList<QPolygonF>& got, const QList<QPolygonF>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), expected[i].size()) << "polyline " << i;
        for (int k = 0; k < got[i].size(); ++k) {
            EXPECT_NEAR(got[i][k].x(), expected[i][k].x(), 1e-9) << "polyline " << i << " point " << k;
            EXPECT_NEAR(got[i][k].y(), expected[i][k].y(), 1e-9) << "polyline " << i << " point " << k;
        }
    }
}

QList<QPolygonF> hatch(const QImage& picture, unsigned lo, unsigned hi, int step, int angle = 0, int grow = 0)
{
    QList<QPolygonF> out;
    scribble(picture, lo, hi, angle, grow, step, 0, 0, 0, 0, out);
    return out;
}

TEST(Scribble, RectanglesStripesAndRampsGiveTheirZigzags)
{
    struct Case {
        QRect area;
        int step;
    };
    const Case cases[] = {{QRect(QPoint(3, 2), QPoint(14, 17)), 4}, {QRect(QPoint(0, 0), QPoint(19, 9)), 3},
                          {QRect(QPoint(5, 6), QPoint(9, 6)), 0},   {QRect(QPoint(2, 1), QPoint(17, 18)), 5},
                          {QRect(QPoint(4, 3), QPoint(11, 15)), 1}, {QRect(QPoint(6, 0), QPoint(19, 19)), 2}};
    for (const Case& c : cases) {
        QImage picture = greyPicture(20, 20, 230);
        paint(picture, c.area.left(), c.area.top(), c.area.right(), c.area.bottom(), 40);
        expectSame(hatch(picture, 0, 100, c.step),
                   {rectangleZigzag(c.area.left(), c.area.top(), c.area.right(), c.area.bottom(), c.step)});
    }

    // Horizontal stripes: each stripe in the band is an area of its own.
    QImage stripes = greyPicture(16, 36, 200);
    QList<QPolygonF> expected;
    for (int top = 0; top < 36; top += 12) {
        paint(stripes, 0, top, 15, top + 5, 50);
        expected << rectangleZigzag(0, top, 15, top + 5, 4);
    }
    expectSame(hatch(stripes, 0, 100, 4), expected);

    // A ramp: the band is a run of columns.
    QImage ramp(256, 12, QImage::Format_RGB32);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 256; ++x)
            ramp.setPixel(x, y, qRgb(x, x, x));
    expectSame(hatch(ramp, 150, 100, 4), {rectangleZigzag(100, 0, 150, 11, 4)});
}

TEST(Scribble, BandsIncludeBothEndsInEitherOrder)
{
    QImage picture = greyPicture(30, 10, 255);
    const int greys[] = {9, 10, 25, 40, 41, 200};
    for (int i = 0; i < 6; ++i)
        paint(picture, 5 * i, 0, 5 * i + 4, 9, greys[i]);
    const QList<QPolygonF> forward = hatch(picture, 10, 40, 3);
    expectSame(forward, {rectangleZigzag(5, 0, 19, 9, 3)});
    expectSame(hatch(picture, 40, 10, 3), forward);

    // Nothing in the band: nothing added, what the output held kept.
    QList<QPolygonF> out{polyline({QPointF(1, 1), QPointF(2, 3)})};
    scribble(picture, 100, 150, 0, 0, 3, 2, 4, 4, 1, out);
    expectSame(out, {polyline({QPointF(1, 1), QPointF(2, 3)})});
    out.clear();
    scribble(QImage(), 0, 255, 0, 0, 3, 0, 0, 0, 0, out);
    EXPECT_TRUE(out.isEmpty());
}

TEST(Scribble, ShortZigzagsAreDropped)
{
    for (int length : {1, 2, 3, 4, 7}) {
        QImage picture = greyPicture(12, 5, 255);
        paint(picture, 2, 2, 2 + length - 1, 2, 0);
        const QList<QPolygonF> out = hatch(picture, 0, 10, 0);
        if (length <= 3)
            EXPECT_TRUE(out.isEmpty()) << length;
        else
            expectSame(out, {polyline({QPointF(2, 2), QPointF(2 + length, 2)})});
    }
}

// A bar over two legs, the split right below the recording row 4: the
// bar's zigzag ends there and each leg gets one of its own (the right one
// first: the last branch found is followed first).
TEST(Scribble, ASplitBelowARecordingRowStartsAZigzagPerBranch)
{
    QImage picture = greyPicture(20, 16, 255);
    paint(picture, 2, 0, 17, 4, 0);
    paint(picture, 2, 5, 5, 15, 0);
    paint(picture, 14, 5, 17, 15, 0);
    expectSame(hatch(picture, 0, 10, 4),
               {polyline({QPointF(2, 0), QPointF(18, 2), QPointF(2, 4), QPointF(18, 6)}),
                polyline({QPointF(14, 8), QPointF(18, 10), QPointF(14, 12), QPointF(18, 14)}),
                polyline({QPointF(2, 8), QPointF(6, 10), QPointF(2, 12), QPointF(6, 14)})});
}

// A U open at the top: one zigzag down the left arm and along the bottom,
// and one down the right arm, found when the scan reaches its top.
TEST(Scribble, AUShapeIsHatchedByTwoExtractions)
{
    QImage picture = greyPicture(20, 16, 255);
    paint(picture, 2, 0, 5, 11, 0);
    paint(picture, 14, 0, 17, 11, 0);
    paint(picture, 2, 12, 17, 15, 0);
    expectSame(hatch(picture, 0, 10, 4),
               {polyline({QPointF(2, 0), QPointF(6, 2), QPointF(2, 4), QPointF(6, 6), QPointF(2, 8), QPointF(6, 10),
                          QPointF(2, 12), QPointF(18, 14)}),
                polyline({QPointF(14, 0), QPointF(18, 2), QPointF(14, 4), QPointF(18, 6), QPointF(14, 8),
                          QPointF(18, 10)})});
}

TEST(Scribble, TicksAndJitter)
{
    QImage picture = greyPicture(20, 20, 255);
    paint(picture, 4, 3, 13, 14, 0);
    const QPolygonF base = rectangleZigzag(4, 3, 13, 14, 4);

    // Ticks without jitter draw no random number.
    std::srand(7);
    const int next = std::rand();
    std::srand(7);
    QList<QPolygonF> ticked;
    scribble(picture, 0, 10, 0, 0, 4, 2, 0, 0, 0, ticked);
    EXPECT_EQ(std::rand(), next);
    QPolygonF expected;
    for (const QPointF& p : base)
        expected << QPointF(p.x(), p.y() - 2) << p << QPointF(p.x(), p.y() + 2);
    expectSame(ticked, {expected});

    // Jittered ticks, then every point jittered: a term of amplitude A is
    // A * 0.01 * (100 - rand() % 200), drawn in that order.
    std::srand(11);
    QList<QPolygonF> jittered;
    scribble(picture, 0, 10, 0, 0, 4, 3, 5, 4, 2, jittered);
    std::srand(11);
    auto term = [](int amplitude) { return amplitude * 0.01 * (100 - std::rand() % 200); };
    QPolygonF withTicks;
    for (const QPointF& p : base) {
        const double up = 3 + term(2);
        const double down = 3 + term(2);
        withTicks << QPointF(p.x(), p.y() - up) << p << QPointF(p.x(), p.y() + down);
    }
    for (QPointF& p : withTicks) {
        const double dx = term(5);
        const double dy = term(4);
        p += QPointF(dx, dy);
    }
    expectSame(jittered, {withTicks});
}

// Chessboard growing and shrinking by brute force: every pixel within the
// radius (inside the image) looked at.
QImage referenceConvolution(const QImage& img, int radius)
{
    const int r = std::min(std::abs(radius), 255);
    QImage out = img.copy();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            bool anyArea = false, allArea = true;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= img.width() || sy >= img.height())
                        continue;
                    const bool area = img.constScanLine(sy)[sx] != 255;
                    anyArea = anyArea || area;
                    allArea = allArea && area;
                }
            const bool keep = radius >= 0 ? anyArea : allArea;
            out.scanLine(y)[x] = keep ? 0 : 255;
        }
    return out;
}

TEST(ScribbleConvolution, GrowsAndShrinksInChessboardDistanceAlike)
{
    struct Case {
        int w, h, radius;
        double share;
    };
    // Odd sizes, single rows and columns, areas touching every edge (the
    // last row and column too), radii beyond the picture and beyond 255.
    const Case cases[] = {{13, 11, 1, 0.2},  {13, 11, 2, 0.1},  {13, 11, -1, 0.8}, {13, 11, -2, 0.85},
                          {9, 7, 3, 0.05},   {9, 7, -3, 0.95},  {1, 9, 2, 0.2},    {9, 1, -1, 0.7},
                          {1, 1, 4, 1.0},    {2, 2, -1, 0.75},  {16, 12, 0, 0.5},  {7, 6, 300, 0.05},
                          {7, 6, -300, 0.9}, {25, 20, 5, 0.02}, {25, 20, -4, 0.97}};
    std::mt19937 rng(17);
    for (const Case& c : cases) {
        std::bernoulli_distribution area(c.share);
        QImage img(c.w, c.h, QImage::Format_Grayscale8);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                img.scanLine(y)[x] = area(rng) ? 0 : 255;
        QImage got = img.copy();
        convolution(got, c.radius);
        EXPECT_EQ(got, referenceConvolution(img, c.radius)) << c.w << "x" << c.h << " r=" << c.radius;
    }

    // A single pixel grown by 2 is a 5 x 5 square; a 3 x 3 square shrunk by 1 is one pixel.
    QImage dot(11, 11, QImage::Format_Grayscale8);
    dot.fill(255);
    dot.scanLine(5)[5] = 0;
    convolution(dot, 2);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(dot.constScanLine(y)[x], std::abs(x - 5) <= 2 && std::abs(y - 5) <= 2 ? 0 : 255);
    QImage square(11, 11, QImage::Format_Grayscale8);
    square.fill(255);
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x)
            square.scanLine(y)[x] = 0;
    convolution(square, -1);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(square.constScanLine(y)[x], x == 5 && y == 5 ? 0 : 255);

    QImage colour = greyPicture(5, 5, 0);
    const QImage before = colour.copy();
    convolution(colour, 2);
    EXPECT_EQ(colour, before);
}

TEST(Scribble, GrowingAndShrinkingTheArea)
{
    QImage picture = greyPicture(20, 20, 255);
    paint(picture, 5, 4, 9, 12, 0);
    expectSame(hatch(picture, 0, 10, 4, 0, 2), {rectangleZigzag(3, 2, 11, 14, 4)});
    expectSame(hatch(picture, 0, 10, 4, 0, -1), {rectangleZigzag(6, 5, 8, 11, 4)});
    // An area at the edge grows into the margin around the picture.
    QImage edge = greyPicture(20, 20, 255);
    paint(edge, 0, 4, 4, 12, 0);
    expectSame(hatch(edge, 0, 10, 4, 0, 2), {rectangleZigzag(-2, 2, 6, 14, 4)});
}

// Hatching at 90 degrees is hatching the picture turned by hand, brought
// back: working pixel (x', y') is picture pixel (y', H - 1 - x'), and a
// working point (x', y') the picture point (y', H - x').
TEST(Scribble, AnAngleTurnsTheRows)
{
    const int w = 23, h = 17;
    QImage picture = greyPicture(w, h, 255);
    paint(picture, 3, 2, 9, 14, 30);
    paint(picture, 12, 5, 20, 8, 60);
    paint(picture, 15, 9, 17, 15, 60);
    QImage turned = greyPicture(h, w, 255);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x)
            turned.setPixel(x, y, picture.pixel(y, h - 1 - x));
    QList<QPolygonF> expected = hatch(turned, 0, 100, 3);
    ASSERT_GE(expected.size(), 2);
    for (QPolygonF& line : expected)
        for (QPointF& p : line)
            p = QPointF(p.y(), h - p.x());
    expectSame(hatch(picture, 0, 100, 3, 90), expected);
}

// The margins of a turned picture are no picture pixels: a band that takes
// in white hatches the picture, not the corners around it.
TEST(Scribble, TurnedMarginsAreNeverHatched)
{
    const QImage white = greyPicture(30, 20, 255);
    for (int angle : {30, -50, 135}) {
        const QList<QPolygonF> out = hatch(white, 200, 255, 2, angle);
        ASSERT_FALSE(out.isEmpty()) << angle;
        for (const QPolygonF& line : out)
            for (const QPointF& p : line)
                EXPECT_TRUE(QRectF(-2.5, -2.5, 35, 25).contains(p)) << angle << ": " << p.x() << "," << p.y();
    }
}

TEST(Scribble, PathsAreHatchedInTheirOwnCoordinates)
{
    QPainterPath path;
    path.addRect(QRectF(10, 10, 20, 12));
    for (int angle : {0, 90, 30}) {
        QList<QPolygonF> out{polyline({QPointF(-5, -5), QPointF(100, 100)})};
        scribble(path, angle, 2, 4, 0, 0, 0, 0, out);
        ASSERT_GE(out.size(), 2) << angle;
        // What the output held stays as it was.
        EXPECT_EQ(out.first(), (polyline({QPointF(-5, -5), QPointF(100, 100)})));
        for (int i = 1; i < out.size(); ++i)
            for (const QPointF& p : out[i])
                EXPECT_TRUE(QRectF(6, 6, 28, 20).contains(p)) << angle << ": " << p.x() << "," << p.y();
    }
    // At 0 degrees the white outline 2 wide takes one pixel off every side.
    QList<QPolygonF> flat;
    scribble(path, 0, 2, 4, 0, 0, 0, 0, flat);
    ASSERT_EQ(flat.size(), 1);
    EXPECT_EQ(flat[0].first(), QPointF(11, 11));

    QList<QPolygonF> none;
    scribble(QPainterPath(), 0, 0, 4, 0, 0, 0, 0, none);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
