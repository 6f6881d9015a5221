/*
 * Runs banks of direction filters over small made-up pictures (noise, gratings, a single line) and
 * checks the response images and what is computed from them. Many tests get a finished bank of
 * twelve filters, 15 degrees apart, from one helper, then compare its answers with a brute-force
 * search or a plain formula. Indexes 0 to 11 name the responses, and 12 to 23 name the same
 * responses seen in the opposite sense. Responses are read through their blue channel. Clearing
 * paints into the stored responses, so tests that need the earlier pixels copy them first.
 */
#include "templates/advanced/GaborPack.h"

#include "templates/advanced/GaborTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QThread>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace gabortest;

namespace {

// The filters of a 12-direction bank that the outlines template builds.
std::unique_ptr<GaborPack> processedPack(const QImage& picture, float wavelength = 6,
                                          Gabor::ParityMode parity = Gabor::ParityDark)
{
    // The bank is a QObject and can't be copied, hence the pointer. Twelve steps over 180 degrees
    // put filter k at 15 k degrees.
    auto pack = std::make_unique<GaborPack>(wavelength, 1.0f, parity, Gabor::TraceNormal);
    EXPECT_TRUE(pack->process(picture, 12, 0, 180, false));
    return pack;
}

// Index of the response with the highest value inside the frame and the
// edge band the wrap disturbs, and the runner-up's value.
int strongestDirection(const GaborPack& pack, int inset, int* best, int* second)
{
    // The best value starts at -1 and a peak at 0, so even an entirely black response can be
    // chosen; -1 comes back only for an empty bank.
    int bestIndex = -1;
    *best = *second = -1;
    for (int k = 0; k < pack.count(); ++k) {
        const QImage& r = pack.matrix(k);
        int peak = 0;
        for (int y = inset; y < r.height() - inset; ++y)
            for (int x = inset; x < r.width() - inset; ++x)
                peak = std::max(peak, qBlue(r.pixel(x, y)));
        // The old best moves down to second place before it is replaced. Peaks of 50, 80 and 60
        // give best 80 with second 50, then second 60. On a tie the lower index stays and the
        // second value equals the best.
        if (peak > *best) {
            *second = *best;
            *best = peak;
            bestIndex = k;
        } else if (peak > *second) {
            *second = peak;
        }
    }
    return bestIndex;
}

TEST(GaborPack, TwelveDirectionsWithProgressInSteps)
{
    GaborPack pack(4, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
    QStringList events;
    QObject::connect(&pack, &GaborPack::started, [&] { events << "started"; });
    QObject::connect(&pack, &GaborPack::progress, [&](int p) { events << QString::number(p); });
    QObject::connect(&pack, &GaborPack::finished, [&] { events << "finished"; });
    ASSERT_TRUE(pack.process(noisePicture(24, 20, 2, 0.3), 12, 0, 180, false));
    // The numbers are 99 k / 12 cut to whole numbers for k from 0 to 11, followed by a closing
    // 100: k = 3 gives 24.75 and so 24, k = 7 gives 57.75 and so 57.
    EXPECT_EQ(events.join(' '), "started 0 8 16 24 33 41 49 57 66 74 82 90 100 finished");
    EXPECT_EQ(pack.count(), 12);
    EXPECT_FLOAT_EQ(pack.angleStep(), 15.0f);
    EXPECT_EQ(pack.width(), 24);
    EXPECT_EQ(pack.height(), 20);
    // The last argument of process() was false, so no maximum image is gathered.
    EXPECT_TRUE(pack.maximumImage().isNull());
}

// A count of 0 divides nothing: no steps are refused before any work, and an
// empty bank answers every question with nothing.
TEST(GaborPack, NoStepsAndAnEmptyBankAreHarmless)
{
    GaborPack pack(6, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
    int emitted = 0;
    QObject::connect(&pack, &GaborPack::started, [&] { ++emitted; });
    QObject::connect(&pack, &GaborPack::progress, [&](int) { ++emitted; });
    for (int steps : {0, -3})
        EXPECT_FALSE(pack.process(noisePicture(10, 10, 1, 0.3), steps, 0, 180, true));
    // A start angle that is not a number is refused like a bad step count, before started() or
    // progress() goes out.
    EXPECT_FALSE(pack.process(noisePicture(10, 10, 1, 0.3), 12, std::numeric_limits<float>::quiet_NaN(), 180, false));
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(pack.count(), 0);

    EXPECT_TRUE(pack.matrix(3).isNull());
    EXPECT_EQ(pack.responseIndex(5), -1);
    EXPECT_EQ(pack.getPxAt(0, QPointF(1, 1)), 0.0);
    // The start value (-7, -7) shows whether a call wrote to the position. With no responses it
    // stays as it was, while findMaxAt() does overwrite the index with -1. A caller therefore has
    // to look at the index or the returned value before using the position.
    QPointF position(-7, -7);
    EXPECT_EQ(pack.getMaxAt(4, QPointF(3, 3), position), 0.0);
    EXPECT_EQ(position, QPointF(-7, -7));
    pack.clearNorm(QPointF(2, 2), 1, 2.0);
    pack.ensureClearPainters();
    int index = 5;
    EXPECT_EQ(pack.findMaxAt(QPointF(2, 2), position, index), 0.0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(position, QPointF(-7, -7));
    const QImage icon = pack.getSpotIcon(QPoint(1, 1), 0);
    EXPECT_EQ(icon.size(), QSize(14, 14));
}

// A failing filter stops the bank at once, without finished().
TEST(GaborPack, AFailingFilterStopsTheBank)
{
    // A wavelength of 0 passes the constructor and makes process() fail, leaving no response
    // behind.
    GaborPack pack(0, 1.0f, Gabor::ParityDark, Gabor::TraceNormal);
    bool finished = false;
    QObject::connect(&pack, &GaborPack::finished, [&] { finished = true; });
    EXPECT_FALSE(pack.process(noisePicture(10, 10, 1, 0.3), 12, 0, 180, false));
    EXPECT_FALSE(finished);
    EXPECT_EQ(pack.count(), 0);
}

TEST(GaborPack, IndexesWrapAndOppositeSensesShareAResponse)
{
    auto pack = processedPack(noisePicture(20, 16, 4, 0.3), 3);
    ASSERT_EQ(pack->count(), 12);
    struct Case {
        int index, response;
    };
    // An index is reduced modulo 12 and negative ones count from the end: -1 gives 11, 25 gives 1.
    // The address comparison below shows that matrix() hands out the stored image, not a copy.
    for (const Case& c : {Case{13, 1}, Case{12, 0}, Case{23, 11}, Case{-1, 11}, Case{-12, 0}, Case{25, 1}}) {
        EXPECT_EQ(pack->responseIndex(c.index), c.response) << c.index;
        EXPECT_EQ(&pack->matrix(c.index), &pack->matrix(c.response)) << c.index;
    }
    // Normals, unlike responses, differ between the two senses: i + 12 is half a turn further on,
    // so its normal is the negative one. The normal stands 90 degrees ahead of the filter's
    // direction, so index 0 has (0, 1).
    for (int i = 0; i < 12; ++i) {
        const QPointF a = pack->normal(i), b = pack->normal(i + 12);
        EXPECT_NEAR(a.x(), -b.x(), 1e-12);
        EXPECT_NEAR(a.y(), -b.y(), 1e-12);
        EXPECT_NEAR(std::hypot(a.x(), a.y()), 1.0, 1e-12);
        const double angle = (i * 15 + 90) * M_PI / 180;
        EXPECT_NEAR(a.x(), std::cos(angle), 1e-12);
        EXPECT_NEAR(a.y(), std::sin(angle), 1e-12);
    }
    // Near-zero components are exactly zero.
    EXPECT_EQ(pack->normal(0), QPointF(0, 1));
    EXPECT_EQ(pack->normal(6), QPointF(-1, 0));
}

// Gratings of dark (or light) lines along each direction light up the
// filter of that direction most, on the GPU or the CPU path, and the two
// paths agree.
TEST(GaborPack, AGratingPeaksAtTheFilterOfItsDirection)
{
    struct Case {
        double angle;
        Gabor::ParityMode parity;
    };
    const Case cases[] = {{0, Gabor::ParityDark},    {30, Gabor::ParityDark}, {75, Gabor::ParityLight},
                          {120, Gabor::ParityDark}, {165, Gabor::ParityLight}};
    for (const Case& c : cases) {
        // Each angle is a multiple of 15, so the expected index is the angle divided by 15: 30
        // gives 2, 165 gives 11. An inset of 14 leaves the middle 44 by 44 pixels for the search.
        const QImage picture = gratingPicture(72, 72, c.angle, 6, 0.1, c.parity == Gabor::ParityDark);
        auto gui = processedPack(picture, 6, c.parity);
        int best = 0, second = 0;
        EXPECT_EQ(strongestDirection(*gui, 14, &best, &second), int(c.angle / 15)) << c.angle;
        EXPECT_GT(best, second + 10) << c.angle;
        // A peak at 255 could have been cut off there, and a cut-off peak would no longer tell how
        // far the best direction leads.
        EXPECT_LT(best, 255) << c.angle;

        // Off the GUI thread no context is made: the CPU path finds the same.
        std::unique_ptr<GaborPack> worker;
        // The bank is both made and filled on the worker thread. This thread may read it only once
        // wait() has returned. The two paths may differ by up to 2 grey steps per pixel.
        std::unique_ptr<QThread> thread(QThread::create([&] { worker = processedPack(picture, 6, c.parity); }));
        thread->start();
        ASSERT_TRUE(thread->wait(120000));
        ASSERT_EQ(worker->count(), 12);
        EXPECT_EQ(strongestDirection(*worker, 14, &best, &second), int(c.angle / 15)) << c.angle;
        for (int k = 0; k < 12; ++k)
            EXPECT_LE(maxGreyDiff(worker->matrix(k), gui->matrix(k)), 2) << c.angle << " " << k;
    }
}

// Bilinear between pixel centres, wrapping around the picture.
double referencePx(const QImage& img, double x, double y)
{
    // Pixel centres lie at half units, so (12.5, 7.5) gives fractions of 0 and reads pixel (12, 7)
    // alone. floor() matters left of the first centre: x = 0.1 gives gx = -0.4, x0 = -1 and fx =
    // 0.6, which in a picture 30 wide blends column 29 with column 0. A plain cast would cut -0.4
    // to 0 and make the fraction negative.
    const double gx = x - 0.5, gy = y - 0.5;
    const double x0 = std::floor(gx), y0 = std::floor(gy);
    const double fx = gx - x0, fy = gy - y0;
    auto at = [&](double cx, double cy) {
        return double(qBlue(img.pixel(wrapIndex((long long)cx, img.width()), wrapIndex((long long)cy, img.height()))));
    };
    return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) + fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

TEST(GaborPack, ResponseAtASubPixelPointIsBilinearAndWraps)
{
    auto pack = processedPack(noisePicture(30, 22, 8, 0.2), 3);
    const QImage& r = pack->matrix(4);
    // The points include a pixel centre, both edges, and places more than one picture width or
    // height away, such as (60, 44), which is two of each.
    const QPointF points[] = {{10.5, 11.5}, {10.2, 11.9}, {10.7, 11.1}, {0.1, 0.2},    {29.9, 21.8},
                              {-0.8, 3.3},  {-31.4, 5.6}, {45.25, -7.75}, {60.0, 44.0}, {17.5, 9.0}};
    for (const QPointF& p : points)
        EXPECT_NEAR(pack->getPxAt(4, p), referencePx(r, p.x(), p.y()), 1e-9) << p.x() << "," << p.y();
    // Index 16 is response 4 in the opposite sense, and the point is a pixel centre, so the pixel
    // value must come back exactly.
    EXPECT_EQ(pack->getPxAt(16, QPointF(12.5, 7.5)), double(qBlue(r.pixel(12, 7))));
    EXPECT_EQ(pack->getPxAt(4, QPointF(std::numeric_limits<double>::quiet_NaN(), 3)), 0.0);
}

TEST(GaborPack, MaximumAcrossTheDirectionFindsTheRidge)
{
    // One dark vertical line three pixels wide, its centre at x = 40.5:
    // the filter of 90 degrees (index 6) answers, its normal runs along x.
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(qRgb(160, 160, 160));
    for (int y = 0; y < 60; ++y)
        for (int x = 39; x <= 41; ++x)
            picture.setPixel(x, y, qRgb(110, 110, 110));
    auto pack = processedPack(picture, 6);
    ASSERT_EQ(pack->normal(6), QPointF(-1, 0));

    // The brute-force maximum along the row.
    double bestValue = -1, bestX = 0;
    // Steps of 0.005 place the ridge far more finely than the 0.1 allowed for the climb below.
    for (double x = 33; x <= 48; x += 0.005) {
        const double v = pack->getPxAt(6, QPointF(x, 30));
        if (v > bestValue) {
            bestValue = v;
            bestX = x;
        }
    }
    ASSERT_GT(bestValue, 20);
    // From anywhere on the main lobe (beyond it the carrier's side lobes
    // hold maxima of their own) the climb ends at the ridge, within the
    // precision of its last halved step.
    for (double start : {39.2, 39.8, 40.1, 41.3, 41.7, bestX}) {
        QPointF position;
        const double v = pack->getMaxAt(6, QPointF(start, 30), position);
        EXPECT_NEAR(v, bestValue, 2.0) << start;
        EXPECT_NEAR(position.x(), bestX, 0.1) << start;
        // The normal runs along x, so the climb must leave y alone.
        EXPECT_DOUBLE_EQ(position.y(), 30) << start;
        // The opposite sense climbs to the same ridge.
        const double w = pack->getMaxAt(18, QPointF(start, 30), position);
        EXPECT_NEAR(w, bestValue, 2.0) << start;
        EXPECT_NEAR(position.x(), bestX, 0.1) << start;
    }
    // Within one unit of the border along the normal: nothing, position kept.
    QPointF kept(-1, -1);
    // From x = 0.5 a step of one unit along the normal leaves the picture on the left, and from
    // 79.2 on the right. The third point is well placed in x but lies on the bottom border, y =
    // 60. One variable serves all three calls, so the check after them covers each.
    EXPECT_EQ(pack->getMaxAt(6, QPointF(0.5, 30), kept), 0.0);
    EXPECT_EQ(pack->getMaxAt(6, QPointF(79.2, 30), kept), 0.0);
    EXPECT_EQ(pack->getMaxAt(6, QPointF(40, 60), kept), 0.0);
    EXPECT_EQ(kept, QPointF(-1, -1));

    // No direction is given here: the call has to report the strongest one along with the ridge
    // position and value.
    int index = -1;
    QPointF found;
    EXPECT_NEAR(pack->findMaxAt(QPointF(39.8, 30), found, index), bestValue, 2.0);
    EXPECT_EQ(index, 6);
    EXPECT_NEAR(found.x(), bestX, 0.1);
}

TEST(GaborPack, ClearingBlackensAStrokeAcrossTheDirection)
{
    auto pack = processedPack(noisePicture(40, 40, 12, 1.0), 3);
    // copy() makes deep copies, which the painting below can't reach.
    const QImage before = pack->matrix(0).copy();
    const QImage untouched = pack->matrix(3).copy();
    // Clearing before the painters exist opens them first.
    pack->clearNorm(QPointF(20, 20), 12, 2.0);
    const QImage& after = pack->matrix(0);
    // Index 12's normal is (0, -1): a stroke 2 wide from y 18 to 22, caps
    // to 17 and 23; the core is black whichever way the pixels round.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // The core must be black and the pixels beyond the near box must be unchanged. Those
            // in between are not checked, because the rounding of the stroke's edges decides them.
            const bool core = x == 20 && y >= 18 && y <= 21;
            const bool near = x >= 18 && x <= 21 && y >= 16 && y <= 23;
            if (core) {
                EXPECT_EQ(qBlue(after.pixel(x, y)), 0) << x << "," << y;
            } else if (!near) {
                EXPECT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(pack->matrix(3), untouched);

    // A wider stroke across direction 6 (normal (-1, 0)) runs along x.
    pack->clearNorm(QPointF(20, 10), 6, 3.0);
    // The stroke reaches 3 units to each side of x = 20, from 17 to 23, and its caps add 1.5 more,
    // so the pixels 16 to 23 lie wholly within it.
    for (int x = 16; x <= 23; ++x)
        EXPECT_EQ(qBlue(pack->matrix(6).pixel(x, 10)), 0) << x;
    pack->clearNorm(QPointF(20, 10), 6, std::numeric_limits<double>::quiet_NaN());
}

TEST(GaborPack, ClearingPaintsWhatItsPenPaintsOverErasedAndFreshPixelsAlike)
{
    // A tracer erases across its path again and again: strokes over pixels
    // already black, partly black and untouched, near the borders and past
    // them, must leave each response as the clearing pen drawn by hand does.
    auto pack = processedPack(noisePicture(48, 40, 12, 1.0), 3);
    // These overlapping strokes blacken a patch in response 6, and the next loop one in response
    // 0, so that the comparison meets erased pixels as well as fresh ones.
    for (double y = 6; y < 34; y += 2.5)
        pack->clearNorm(QPointF(16, y), 6, 5.0);
    for (double x = 30; x < 44; x += 2.5)
        pack->clearNorm(QPointF(x, 20), 0, 4.0);
    // The copies are taken after the patches are made, so both sides start from the same pixels.
    std::vector<QImage> expected;
    for (int k = 0; k < pack->count(); ++k)
        expected.push_back(pack->matrix(k).copy());
    int strokes = 0;
    for (double y = -1.9; y < 41.5; y += 1.3) {
        for (double x = -1.7; x < 49.5; x += 1.1) {
            // 7 and 24 share no factor, so the strokes go through all 24 indexes before one
            // repeats; the remainder by 12 then picks the response.
            const int index = (strokes * 7) % 24;
            // The test for 5 comes first: stroke 7 is 1.7 wide, but stroke 35 is 0.5 wide although
            // 7 divides it too.
            const double width = strokes % 5 == 0 ? 0.5 : (strokes % 7 == 0 ? 1.7 : 1.0);
            const QPointF p(x, y);
            pack->clearNorm(p, index, width);
            QImage& image = expected[size_t(index % 12)];
            // The painter lives for one stroke, so it has let go of the image before a later
            // stroke opens another on it.
            QPainter painter(&image);
            painter.setPen(QPen(QBrush(Qt::black), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            // The line runs one width to each side of the point and the square caps add half a
            // width at each end, three widths in all: a width of 1.7 gives a stroke 5.1 long.
            const QPointF c = pack->normal(index) * width;
            painter.drawLine(p - c, p + c);
            ++strokes;
        }
    }
    for (int k = 0; k < pack->count(); ++k)
        EXPECT_EQ(pack->matrix(k), expected[size_t(k)]) << "response " << k;
}

TEST(GaborPack, ASecondRunAppendsAndTheMaximumHoldsTheBrightest)
{
    const QImage picture = noisePicture(24, 18, 21, 0.4);
    GaborPack pack(3, 1.5f, Gabor::ParityLight, Gabor::TraceWide);
    ASSERT_TRUE(pack.process(picture, 4, 0, 180, true));
    EXPECT_EQ(pack.count(), 4);
    EXPECT_FLOAT_EQ(pack.angleStep(), 45.0f);
    for (int y = 0; y < 18; y += 3)
        for (int x = 0; x < 24; x += 2) {
            int brightest = 0;
            for (int k = 0; k < 4; ++k)
                brightest = std::max(brightest, qBlue(pack.matrix(k).pixel(x, y)));
            EXPECT_EQ(qBlue(pack.maximumImage().pixel(x, y)), brightest) << x << "," << y;
        }
    // Painters are open on the first four responses when the second run adds more. Index 6 exists
    // only after that run, so the last check fails if the painters still cover just the old
    // images.
    pack.ensureClearPainters();
    pack.clearNorm(QPointF(5, 5), 1, 2);
    // The range from 10 to 70 counts both ends, so three steps of 20 degrees add four responses
    // and the bank holds eight. From 0 to 180 the end would repeat the start, which is why four
    // steps gave four. The angle step is now that of the latest run.
    ASSERT_TRUE(pack.process(picture, 3, 10, 70, false));
    EXPECT_EQ(pack.count(), 8);
    EXPECT_FLOAT_EQ(pack.angleStep(), 20.0f);
    // The painters reopen on all eight responses.
    pack.clearNorm(QPointF(12, 9), 6, 2);
    EXPECT_EQ(qBlue(pack.matrix(6).pixel(12, 9)), 0);
}

TEST(GaborPack, SpotIconAndStepVectors)
{
    auto pack = processedPack(noisePicture(20, 20, 31, 0.3), 3);
    const QImage icon = pack->getSpotIcon(QPoint(5, 3), 2);
    ASSERT_EQ(icon.size(), QSize(14, 14));
    EXPECT_EQ(icon.format(), QImage::Format_ARGB32);
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 14; ++c) {
            // Rows are directions and columns are y positions, with the requested index 2 and y 3
            // at row 7 and column 7; x stays 5. Both wrap: row 0 is index -5 and so 7, column 0 is
            // y = -4 and so 16. With 14 rows for 12 directions, rows 12 and 13 repeat rows 0 and
            // 1.
            const int k = wrapIndex(2 - 7 + r, 12);
            const int y = wrapIndex(3 - 7 + c, 20);
            EXPECT_EQ(icon.pixel(c, r), qRgb(qBlue(pack->matrix(k).pixel(5, y)), qBlue(pack->matrix(k).pixel(5, y)),
                                             qBlue(pack->matrix(k).pixel(5, y))));
        }
    // The steps match the cosine and sine of 15 i degrees, each rounded to a whole number: 30
    // degrees has (0.87, 0.5) and gives (1, 1), 75 degrees has (0.26, 0.97) and gives (0, 1).
    // Index 12 does not wrap to index 0 but points the opposite way.
    const QPoint steps[] = {{1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 1},
                            {0, 1}, {-1, 1}, {-1, 1}, {-1, 1}, {-1, 0}, {-1, 0}};
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(pack->dirV(i), steps[i]) << i;

    QVector<double> values;
    QVector<QPointF> points;
    // Each direction gives three entries: the pixel one step back, the pixel itself and the one a
    // step ahead. For direction 10 they are (1, 3), (0, 4) and (-1, 5), the last wrapping to (19,
    // 5) in a picture 20 wide.
    pack->getSpotMatrix(QPoint(0, 4), 11, values, points);
    ASSERT_EQ(values.size(), 6);
    // Directions 10 (step (-1, 1)) and 11 (step (-1, 0)), wrapping at the edge.
    EXPECT_EQ(points[0], QPointF(1, 3));
    EXPECT_EQ(points[2], QPointF(19, 5));
    EXPECT_EQ(points[5], QPointF(19, 4));
    EXPECT_EQ(values[1], qBlue(pack->matrix(10).pixel(0, 4)));
}

TEST(GaborPack, ClippingToARectangle)
{
    struct Case {
        QPointF a, b;
        bool inside;
        QPointF ca, cb;
    };
    const QRectF rect(0, 0, 10, 8);
    // The lines from (-5, 1) and (11, -1) lie wholly beyond one side. The line from (-4, 6) to (4,
    // 14) has its ends beyond different sides and crosses x = 0 at y = 10, below the rectangle, so
    // it is found to miss only by working out the crossing. The last line touches the corner (0,
    // 8), which counts as inside.
    const Case cases[] = {
        {{2, 2}, {5, 6}, true, {2, 2}, {5, 6}},
        {{-5, 4}, {15, 4}, true, {0, 4}, {10, 4}},
        {{5, -3}, {5, 20}, true, {5, 0}, {5, 8}},
        {{-2, -2}, {12, 12}, true, {0, 0}, {8, 8}},
        {{-5, 1}, {-1, 7}, false, {}, {}},
        {{11, -1}, {20, 5}, false, {}, {}},
        {{-4, 6}, {4, 14}, false, {}, {}},
        {{-1, 9}, {1, 7}, true, {0, 8}, {1, 7}},
    };
    for (const Case& c : cases) {
        // The call moves the end points in place, so it works on copies.
        QPointF a = c.a, b = c.b;
        EXPECT_EQ(clipLineF(a, b, rect), c.inside) << c.a.x() << "," << c.a.y();
        if (c.inside) {
            EXPECT_NEAR(a.x(), c.ca.x(), 1e-12);
            EXPECT_NEAR(a.y(), c.ca.y(), 1e-12);
            EXPECT_NEAR(b.x(), c.cb.x(), 1e-12);
            EXPECT_NEAR(b.y(), c.cb.y(), 1e-12);
        }
    }
    EXPECT_EQ(getcode(5, 5, 0, 0, 10, 8), 0);
    // A point beyond two sides carries two bits: left of and below the rectangle gives 9, right of
    // and above it gives 6.
    EXPECT_EQ(getcode(-1, 9, 0, 0, 10, 8), 8 | 1);
    EXPECT_EQ(getcode(11, -1, 0, 0, 10, 8), 4 | 2);
}

TEST(GaborPack, GradientLinesKeepLocalMaximaAlongEachLine)
{
    auto pack = processedPack(noisePicture(30, 24, 41, 0.3), 3);
    // A spacing of 0.1 yields no lines at all, while 4.0 does.
    pack->gradientLines(3, 0.1);
    EXPECT_TRUE(pack->gradientLineList().isEmpty());
    pack->gradientLines(3, 4.0);
    ASSERT_FALSE(pack->gradientLineList().isEmpty());
    // The two lists run in parallel: entry i of one is the value at point i of the other, and the
    // loop below relies on it.
    ASSERT_EQ(pack->gradientMaxima().size(), pack->gradientValues().size());
    const QRectF area(0, 0, 29, 23);
    for (const QLineF& l : pack->gradientLineList()) {
        EXPECT_TRUE(area.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(l.p1()));
        EXPECT_TRUE(area.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(l.p2()));
    }
    // Filter 3 lies at 3 times 15 degrees, so the neighbours are taken one unit away at 45
    // degrees.
    const QPointF along(std::cos(45 * M_PI / 180), std::sin(45 * M_PI / 180));
    for (int i = 0; i < pack->gradientMaxima().size(); ++i) {
        const QPointF p = pack->gradientMaxima()[i];
        const double v = pack->gradientValues()[i];
        EXPECT_DOUBLE_EQ(v, pack->getPxAt(3, p));
        // Strictly greater than the point before but only not less than the point after: of two
        // equal neighbours a unit apart, the first can be kept and the second can't.
        EXPECT_GT(v, pack->getPxAt(3, p - along));
        EXPECT_GE(v, pack->getPxAt(3, p + along));
    }
}

} // namespace
