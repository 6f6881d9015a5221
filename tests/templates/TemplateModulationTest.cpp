// The picture steps of a template: widths and relief offsets sampled from the
// pictures, breaks where the continuity picture leaves its window, colours.
// Every expected value is worked out here from the pixels themselves.

#include "templates/TStrokesTemplate.h"

#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"
#include "model/TempSettings.h"
#include "model/ViewServices.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QColor>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Expected widths and offsets are worked out in the template's own units and multiplied by this at
// the end, the scale in which thickness function nodes hold them. A base width of 0.1 over white
// becomes 0.1 * 255 / 256 * 2.83, about 0.2819.
const double Mm = 2.83;
// Width samples per device pixel of stroke length.
const double SamplesPerPixel = 1.0;

// Both smoothings are set to zero so that a node holds exactly its own sample. With a window left
// on, neighbours would be averaged in and the per-pixel expectations would fail. Other settings
// keep the constructor's values, and several tests rely on those, such as a multiplier of 1.0 and
// a base width of 0.1.
TLinearStrokesTemplate newTemplate()
{
    // The scope object lives until the function returns, so the template is constructed while the
    // current document is an empty handle.
    CurrentDocumentScope none{TGraphicsBase()};
    TLinearStrokesTemplate t;
    t->smooth_width = 0;
    t->bsrf_smoothness = 0;
    return t;
}

// The weights 11, 16 and 5 add up to 32, so the shift by 5 divides by their sum and a grey pixel g
// comes back as exactly g. Pure green gives 16 * 255 / 32, cut to 127.
int greyOf(QRgb v, bool invert)
{
    // Flipping the bits turns each channel c into 255 - c. Alpha is flipped too, but it is not
    // read below.
    if (invert)
        v = ~v;
    return (11 * int(qRed(v)) + 16 * int(qGreen(v)) + 5 * int(qBlue(v))) >> 5;
}

QImage image(int w, int h, const std::function<QRgb(int, int)>& colour)
{
    // QImage leaves new pixels uninitialised; the loops write every one of them. The 32-bit format
    // keeps each colour exact, which the comparisons need.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, colour(x, y));
    return img;
}

QRgb greyPixel(int g)
{
    // qRgb keeps the low 8 bits of each channel and sets alpha to 255, so callers keep g within
    // 0..255, many of them by masking with & 255.
    return qRgb(g, g, g);
}

// Pixel indices a mapped coordinate may truncate to: one, or both neighbours
// when it lies within rounding of a pixel border.
QVector<int> truncated(double q, int last)
{
    // With q = 12.0 the result is 12 and 11, as the tested code may have arrived at 11.9999999999.
    // With q = 11.99999999 it is 11 and 12. With q = 11.5 it is 11 alone. The first entry is
    // clamped to the picture.
    const int k = int(std::floor(q));
    QVector<int> c{qBound(0, k, last)};
    if (q - k < 1e-7 && k - 1 >= 0)
        c << k - 1;
    if (k + 1 - q < 1e-7 && k + 1 <= last)
        c << k + 1;
    return c;
}

// A picture laid over the scene rectangle (0, 0, sceneW, sceneH): the scene
// point's pixel by the picture's own size.
struct Overlay
{
    // Aggregate initialised in this order. The scene size is given apart from the image, since a
    // relief or thickness picture may have another pixel size than the area it covers.
    QImage img;
    double sceneW;
    double sceneH;

    // Gives each colour the tested code may have read at p: usually one, up to four when both
    // coordinates lie on pixel borders. Callers work out an expected value from each and accept a
    // match with any.
    QVector<QRgb> pixelsAt(const QPointF& p, bool rounded) const
    {
        // The far edge of the scene maps to the last pixel's index, hence width - 1. Adding 0.5
        // before truncation picks the nearest pixel, as relief samples need; width samples
        // truncate plainly. For 64 columns over 256 points, x = 128 gives 31.5 plain, so column
        // 31, but 32.0 rounded, which lies on a border and allows 32 or 31.
        const double qx = p.x() / sceneW * (img.width() - 1) + (rounded ? 0.5 : 0.0);
        const double qy = p.y() / sceneH * (img.height() - 1) + (rounded ? 0.5 : 0.0);
        QVector<QRgb> out;
        for (int x : truncated(qx, img.width() - 1))
            for (int y : truncated(qy, img.height() - 1))
                out << img.pixel(x, y);
        return out;
    }
};

bool nearAny(double actual, const QVector<double>& expected, double tolerance)
{
    // A NaN in actual compares false with everything, so it fails the check instead of slipping
    // through. An empty list fails as well.
    for (double e : expected)
        if (std::abs(actual - e) <= tolerance)
            return true;
    return false;
}

QString listed(const QVector<double>& values)
{
    // Seventeen significant digits are enough to tell any two doubles apart, so a failure message
    // shows differences close to the 1e-9 tolerance.
    QStringList s;
    for (double v : values)
        s << QString::number(v, 'g', 17);
    return s.join(QLatin1Char(' '));
}

QVector<double> slot(const vCurve& c, int number)
{
    // The tests use three slots of a stroke: 0 holds the visible set that renderContinuity writes,
    // 1 is expected to hold the whole range, and 3 is the form set given as input. A set is a flat
    // list of start and end pairs, counted in pieces along the stroke.
    return c->auxValues(number);
}

vCurve constantFunction(double width)
{
    // A function node holds the width in y and the sideways offset in x, so two equal nodes mean
    // one width all along and no offset. The width is given with the Mm factor already applied.
    return vCurve(QVector<vNode>{vNode(0, width, vNode::Corner), vNode(0, width, vNode::Corner)}, false);
}

vCurve functionOf(const vCurve& stroke)
{
    return vCurve(TGraphicsBase(stroke->thicknessFunc()));
}

// A render context over a picture of the given pixels at `pictRes` pixels a
// point, placed at the document origin.
RenderStrokesData contextOver(const QImage& source, double pictRes, double resolution)
{
    RenderStrokesData ctx;
    // The two densities set the area the picture covers: 8 pixels at 8.0 / 256 pixels a point span
    // 256 points. The resolution is independent of that and sets how many samples a stroke gets.
    ctx.sourcePict = TPict(source, pictRes, pictRes);
    ctx.resolution = resolution;
    return ctx;
}

} // namespace

// ------------------------------------------------------------------ widths

struct WidthCase
{
    // One combination of width settings. The test body repeats the same arithmetic for each, so a
    // new case needs no new expected numbers.
    const char* name;
    // 0 uses the grey as it is, 1 squares it, 2 applies the inverse square curve; see the loop in
    // the test.
    int widthMode;
    // 0 scales the extra width over the whole darkness range, 1 gives none below uplimit and
    // scales over the rest, 2 gives none at all.
    int nullInCut;
    int uplimit;
    // Swaps which end is wide: light pixels then give the wide strokes. channelInvert differs from
    // it in acting on the pixel before the width mode curve is applied, so the two do not simply
    // cancel out in modes 1 and 2.
    bool invertWidth;
    bool channelInvert;
    bool compensate;
};

class WidthsOverRamp : public ::testing::TestWithParam<WidthCase>
{
};

// Renders one straight stroke over the ramp, then walks the nodes: the index gives the position on
// the stroke, the position gives the pixel, and the pixel is taken through mode curve, inversion,
// cut and compensation in that order.
TEST_P(WidthsOverRamp, EveryNodeHoldsTheWidthOfItsPixel)
{
    const WidthCase c = GetParam();
    // Every column another colour, so that each sample's pixel shows.
    const QImage ramp = image(256, 8, [](int x, int y) {
        return qRgb(x, 255 - x, (x * 7 + y * 13) & 255);
    });
    RenderStrokesData ctx = contextOver(ramp, 1.0, 0.37);
    ctx.thicknessMul = 1.3;
    TLinearStrokesTemplate t = newTemplate();
    t->multiplier = 1.5;
    t->base_width = 0.2;
    t->width_mode = c.widthMode;
    t->null_in_cut = c.nullInCut;
    t->uplimit = c.uplimit;
    t->invert_wdth = c.invertWidth;
    t->channel_invert = c.channelInvert;

    const QPointF a(0.5, 4.3), b(250.2, 4.3);
    vCurve stroke(a, b);
    // The compensating curve runs from 0.5 at the start to 2 at the end, so its factor at position
    // s is 0.5 + 1.5 * s, which is what the expectation multiplies by.
    if (c.compensate)
        stroke->setCompensateFunc(vCurve(QPointF(0, 0.5), QPointF(1, 2)));
    QList<TGraphicsBase> strokes{stroke};
    t->renderThickness(&ctx, strokes);
    ASSERT_EQ(strokes.size(), 1);

    const vCurve f = functionOf(stroke);
    ASSERT_FALSE(f.isNull());
    // Here 0.37 * 249.7 = 92.389, so 92 nodes are expected.
    const int N = int(std::lround(0.37 * (b.x() - a.x()) * SamplesPerPixel));
    ASSERT_EQ(f->nodesCount(), N);

    const Overlay overlay{ramp, 256, 8};
    // The picture steers only the range between base width and multiplier, both scaled by
    // thicknessMul: 1.3 * 1.3 = 1.69 on top of a base of 0.26.
    const double W = 1.3 * (1.5 - 0.2), W0 = 1.3 * 0.2;
    for (int i = 0; i < N; ++i) {
        // Samples start at the stroke's beginning and stop one step short of its end: the last of
        // 92 sits at 91 / 92. Dividing by N - 1 instead would shift every sample but the first.
        const double s = double(i) / N;
        const QPointF p = a + (b - a) * s;
        QVector<double> expected;
        for (QRgb v : overlay.pixelsAt(p, false)) {
            int g = greyOf(v, c.channelInvert);
            // A grey of 128 becomes 64 when squared and 192 with the inverse curve. The cut to a
            // whole number is part of the expected result, since the steps after it work on the
            // integer.
            if (c.widthMode == 1)
                g = int(std::pow(g / 256.0, 2) * 256);
            else if (c.widthMode == 2)
                g = int((1 - std::pow(1 - g / 256.0, 2)) * 256);
            // From here d is the share of extra width, 0 to 255. Without inversion it is the
            // darkness, so black gives the full width.
            const int d = c.invertWidth ? g : 255 - g;
            double w = 0;
            // With a limit of 100, d = 99 gives no extra width, d = 100 gives zero by the formula
            // and d = 255 gives the whole of W. Mode 2 matches neither branch and leaves w at 0.
            if (c.nullInCut == 0)
                w = W * d / 255;
            else if (c.nullInCut == 1)
                w = d < c.uplimit ? 0 : W * (d - c.uplimit) / (255 - c.uplimit);
            // Compensation acts on the extra width alone, before the base width is added, so the
            // base stays the same along the whole stroke.
            if (c.compensate)
                w *= 0.5 + 1.5 * s;
            expected << (W0 + w) * 255 / 256 * Mm;
        }
        const vNode& node = f->nodes().at(i);
        EXPECT_TRUE(nearAny(node.position.y(), expected, 1e-9))
            << "node " << i << " " << node.position.y() << " not in " << listed(expected).toStdString();
        // Relief is not switched on here, so no node may carry a sideways offset.
        EXPECT_EQ(node.position.x(), 0.0);
        EXPECT_EQ(node.kind(), vNode::Corner);
    }
}

// The name field becomes part of the test's name. GoogleTest wants such names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, WidthsOverRamp,
    ::testing::Values(WidthCase{"linear", 0, 0, 0, false, false, false},
                      WidthCase{"square", 1, 0, 0, false, false, false},
                      WidthCase{"inverseSquare", 2, 0, 0, false, false, false},
                      WidthCase{"cutBelowLimit", 0, 1, 100, false, false, false},
                      WidthCase{"cutInverted", 0, 1, 100, true, false, false},
                      WidthCase{"channelInverted", 2, 1, 60, false, true, false},
                      WidthCase{"noExtraWidth", 0, 2, 0, false, false, false},
                      WidthCase{"compensated", 0, 0, 0, false, false, true},
                      WidthCase{"allAtOnce", 1, 1, 30, true, true, true}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

// A stroke of several pieces, zigzag so that a sample placed on the wrong
// piece lands elsewhere: sample i sits at x = i n / N along the n pieces, on
// piece k at t = x - k for x in (k, k + 1]. The sample count is a multiple of
// the piece count, so samples fall exactly on the joints too.
TEST(TemplateThickness, SamplesOfAStrokeOfManyPiecesReadTheirOwnPixels)
{
    // Colours change along both axes, so a sample that is off in either direction reads another
    // pixel.
    const QImage mosaic = image(64, 48, [](int x, int y) {
        return qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 29) & 255, (x * 13 + y * 7) & 255);
    });
    struct Piece
    {
        // The four points of a cubic Bezier piece. Straight pieces are written the same way so
        // that one evaluation below serves all of them.
        QPointF p[4];
    };
    // Placing the inner points at the thirds makes the cubic move evenly: parameter s lands at a +
    // (b - a) * s, just as on a straight segment.
    auto straight = [](QPointF a, QPointF b) { return Piece{{a, a + (b - a) / 3, a + 2 * (b - a) / 3, b}}; };
    const QVector<Piece> zigzag{straight({2, 3}, {60, 20}), straight({60, 20}, {10, 40}),
                                Piece{{{10, 40}, {20, 47}, {45, 30}, {50, 45}}}, straight({50, 45}, {30, 5})};
    // The same four pieces as nodes. A straight piece adds one corner, the curved one adds two
    // control nodes and a corner, seven nodes in all. This list and zigzag must be changed
    // together.
    QVector<vNode> nodes{vNode(zigzag.first().p[0], vNode::Corner)};
    nodes << vNode(zigzag[0].p[3], vNode::Corner) << vNode(zigzag[1].p[3], vNode::Corner)
          << vNode(zigzag[2].p[1], vNode::Control) << vNode(zigzag[2].p[2], vNode::Control)
          << vNode(zigzag[2].p[3], vNode::Corner) << vNode(zigzag[3].p[3], vNode::Corner);
    vCurve stroke(nodes, false);
    const int n = zigzag.size();
    const int N = 100 * n;
    // Solved backwards from the measured length so that resolution times length comes to 400
    // samples, 100 on each piece. Samples 100, 200 and 300 then fall on the joints.
    const double resolution = N / (stroke.getLength(5) * SamplesPerPixel);

    RenderStrokesData ctx = contextOver(mosaic, 1.0, resolution);
    TLinearStrokesTemplate t = newTemplate();
    t->multiplier = 1.0;
    t->base_width = 0.1;
    QList<TGraphicsBase> strokes{stroke};
    t->renderThickness(&ctx, strokes);
    const vCurve f = functionOf(stroke);
    ASSERT_EQ(f->nodesCount(), N);

    const Overlay overlay{mosaic, 64, 48};
    for (int i = 0; i < N; ++i) {
        const double x = double(i) * n / N;
        // A joint belongs to the piece before it: x = 1.0 gives piece 0 at s = 1, while x = 1.01
        // gives piece 1 at s = 0.01. The start of the stroke would come out as -1 and is set to 0.
        const int k = x <= 0 ? 0 : std::min(int(std::ceil(x)) - 1, n - 1);
        const Piece& piece = zigzag[k];
        const double s = x - k;
        // Repeated linear interpolation (de Casteljau): three points on the control polygon's
        // sides, then two between those, then the point on the curve.
        const QPointF a = piece.p[0] + (piece.p[1] - piece.p[0]) * s;
        const QPointF b = piece.p[1] + (piece.p[2] - piece.p[1]) * s;
        const QPointF c = piece.p[2] + (piece.p[3] - piece.p[2]) * s;
        const QPointF d = a + (b - a) * s;
        const QPointF point = d + (b + (c - b) * s - d) * s;
        QVector<double> expected;
        // The width mode and cut are left as the constructor sets them, and this plain linear
        // scale from 0.1 to 1.0 holds for such a template alone.
        for (QRgb v : overlay.pixelsAt(point, false))
            expected << (0.1 + 0.9 * (255 - greyOf(v, false)) / 255) * 255 / 256 * Mm;
        EXPECT_TRUE(nearAny(f->nodes().at(i).position.y(), expected, 1e-9))
            << "sample " << i << " on piece " << k << " at " << s;
    }
}

struct CountCase
{
    // A polyline with the resolution it is rendered at. The resolution may be zero, NaN or
    // infinite, which must still lead to a usable function.
    const char* name;
    QVector<QPointF> points;
    double resolution;
};

class ThicknessSampleCount : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(ThicknessSampleCount, FollowsResolutionAndLengthAndKeepsTheFunctionObject)
{
    const CountCase c = GetParam();
    // The colour plays no part in this test; the white picture just gives the sampler something to
    // read.
    RenderStrokesData ctx = contextOver(image(64, 64, [](int, int) { return greyPixel(255); }), 1.0,
                                        c.resolution);
    TLinearStrokesTemplate t = newTemplate();
    vCurve stroke(c.points, false);
    // A function left from an earlier build is reused, whatever its size.
    vCurve earlier(QVector<QPointF>(5000, QPointF(3, 3)), false);
    // 5000 nodes are far more than any case here asks for, so the reused function has to shrink,
    // not merely be filled in.
    stroke->setThicknesFunc(earlier);
    QList<TGraphicsBase> strokes{stroke};
    t->renderThickness(&ctx, strokes);

    double length = 0;
    for (int i = 1; i < c.points.size(); ++i)
        length += std::hypot(c.points[i].x() - c.points[i - 1].x(), c.points[i].y() - c.points[i - 1].y());
    // The polyline measures 19 + 29 + 40 = 88 points, which at 4.1667 a point gives 366.67 and so
    // 367 nodes. The tiny stroke rounds to 0, and NaN and infinity have no count at all; those
    // fall back to 2, the fewest nodes a function gets.
    const double wanted = std::round(c.resolution * length * SamplesPerPixel);
    const int expected = std::isfinite(wanted) && wanted > 2 ? int(wanted) : 2;
    ASSERT_EQ(strokes.size(), 1);
    // The same object has to come back, since other holders of the earlier function would
    // otherwise keep a stale one.
    EXPECT_EQ(functionOf(stroke).data(), earlier.data());
    EXPECT_EQ(earlier->nodesCount(), expected);
    // A width per device pixel is kept packed.
    EXPECT_TRUE(earlier->isPacked());
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, ThicknessSampleCount,
    ::testing::Values(
        CountCase{"straight", {QPointF(1, 1), QPointF(41, 31)}, 1.0},
        CountCase{"polyline", {QPointF(1, 1), QPointF(20, 1), QPointF(20, 30), QPointF(60, 30)}, 4.1666666666666667},
        CountCase{"tiny", {QPointF(5, 5), QPointF(5.1, 5)}, 1.0},
        CountCase{"noResolution", {QPointF(1, 1), QPointF(60, 1)}, 0.0},
        CountCase{"nanResolution", {QPointF(1, 1), QPointF(60, 1)}, std::numeric_limits<double>::quiet_NaN()},
        CountCase{"infiniteResolution", {QPointF(1, 1), QPointF(60, 1)}, std::numeric_limits<double>::infinity()}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// With multiplier and base width equal there is nothing for the picture to steer, so sampling is
// skipped and a two-node function is enough. The picture is black, which would otherwise ask for
// the full width.
TEST(TemplateThickness, EqualWidthsGiveTwoNodesOfTheBaseWidth)
{
    RenderStrokesData ctx = contextOver(image(16, 16, [](int, int) { return greyPixel(0); }), 1.0, 1.0);
    ctx.thicknessMul = 2.0;
    TLinearStrokesTemplate t = newTemplate();
    t->multiplier = 0.3;
    t->base_width = 0.3;
    vCurve stroke(QPointF(1, 1), QPointF(15, 9));
    QList<TGraphicsBase> strokes{stroke};
    t->renderThickness(&ctx, strokes);
    const vCurve f = functionOf(stroke);
    ASSERT_EQ(f->nodesCount(), 2);
    // This shortcut carries no 255 / 256 factor, unlike sampled widths: each node holds 2.0 * 0.3
    // * 2.83 = 1.698.
    for (const vNode& node : f->nodes())
        EXPECT_EQ(node.position, QPointF(0, 2.0 * 0.3 * Mm));
}

// A stroke leaves the list when no function can be built for it: it has a single node, or its
// thickness function is switched off and it brings none of its own.
TEST(TemplateThickness, DropsStrokesThatEndWithoutAFunction)
{
    RenderStrokesData ctx = contextOver(image(16, 16, [](int, int) { return greyPixel(90); }), 1.0, 1.0);
    TLinearStrokesTemplate t = newTemplate();
    vCurve kept(QPointF(1, 1), QPointF(15, 9));
    vCurve single(QVector<QPointF>{QPointF(3, 3)}, false);
    vCurve switchedOff(QPointF(1, 2), QPointF(15, 2));
    switchedOff->setThicknessFuncEnbl(false);
    vCurve switchedOffWithOwn(QPointF(1, 3), QPointF(15, 3));
    switchedOffWithOwn->setThicknessFuncEnbl(false);
    // A function the stroke already carries keeps it in the list even when switched off, and it
    // must stay the same object, not be rebuilt from the picture.
    const vCurve own = constantFunction(7.0);
    switchedOffWithOwn->setThicknesFunc(own);
    QList<TGraphicsBase> strokes{kept, single, switchedOff, switchedOffWithOwn};
    t->renderThickness(&ctx, strokes);
    // The survivors also keep their order.
    EXPECT_EQ(strokes, (QList<TGraphicsBase>{kept, switchedOffWithOwn}));
    EXPECT_EQ(functionOf(switchedOffWithOwn).data(), own.data());
}

// The smoothing windows: sqrt(interval multiplier) x smooth_width x 10 over the
// widths and sqrt(interval multiplier) x bsrf_smoothness over the offsets, in
// samples at 2.83 a pixel: at one a pixel, 1 / 2.83 of that many, truncated.
TEST(TemplateThickness, SmoothingWindowsFollowTheIntervalMultiplier)
{
    // Large jumps from column to column make any averaging visible, and a window wrong by one
    // sample changes the result.
    const QImage noise = image(128, 8, [](int x, int) { return greyPixel((x * 97) & 255); });
    const QImage relief = image(128, 8, [](int x, int) { return greyPixel((x * 31) & 255); });
    struct Case
    {
        // The last two fields are the windows expected from the first three. For 4.0 with width
        // smoothing 1: 2 * 1 * 10 / 2.83 = 7.07, so 7; with relief smoothing 3: 2 * 3 / 2.83 =
        // 2.12, so 2. A multiplier of zero, below zero or NaN means no smoothing.
        double intervalMul;
        int smoothWidth;
        int smoothRelief;
        int widthWindow;
        int reliefWindow;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {{4.0, 1, 3, 7, 2}, {2.25, 2, 5, 10, 2}, {9.0, 3, 8, 31, 8}, {1.0, 0, 0, 0, 0},
                          {0.0, 2, 2, 0, 0},  {-1.0, 2, 2, 0, 0}, {nan, 2, 2, 0, 0}};
    for (const Case& c : cases) {
        // Everything but the two smoothing values is the same in each run, including the
        // pseudo-random jitter, which repeats from render to render. Without that, two runs could
        // not be compared node by node.
        auto run = [&](int smoothWidth, int smoothRelief) {
            RenderStrokesData ctx = contextOver(noise, 1.0, 1.0);
            ctx.intervalMul = c.intervalMul;
            ctx.basreliefPict = TPict(relief, 1.0, 1.0);
            TLinearStrokesTemplate t = newTemplate();
            t->enbl_basrelief = true;
            t->bsrf_random = 0.5; // no level snapping
            t->smooth_width = smoothWidth;
            t->bsrf_smoothness = smoothRelief;
            vCurve stroke(QPointF(2, 4), QPointF(120, 4));
            QList<TGraphicsBase> strokes{stroke};
            t->renderThickness(&ctx, strokes);
            return functionOf(stroke);
        };
        const vCurve smoothed = run(c.smoothWidth, c.smoothRelief);
        // The reference is the raw result averaged by hand with the expected window, widths in y
        // and offsets in x. That pins down the windows and leaves the averaging routine itself to
        // its own tests.
        const vCurve reference = run(0, 0);
        if (c.widthWindow > 0)
            reference->averanging(c.widthWindow, AverangingY);
        if (c.reliefWindow > 0)
            reference->averanging(c.reliefWindow, AverangingX);
        ASSERT_EQ(smoothed->nodesCount(), reference->nodesCount());
        for (int i = 0; i < smoothed->nodesCount(); ++i) {
            ASSERT_EQ(smoothed->nodes().at(i).position, reference->nodes().at(i).position)
                << "interval multiplier " << c.intervalMul << " node " << i;
        }
    }
}

// ------------------------------------------------------------- bas-relief

TEST(TemplateBasrelief, OffsetsFollowTheReliefPictureWithJitterAndMoveTheWidthSample)
{
    // Three pictures of three sizes: each is read by its own size.
    const QImage source = image(256, 8, [](int, int) { return greyPixel(255); });
    // Both pictures cover the source's 256 x 8 points. The thickness picture has 40 rows over 8
    // points, so a shift of about 0.2 points across the stroke already reads another row and
    // another width.
    const QImage relief = image(64, 4, [](int x, int y) { return greyPixel((x * 4 + y * 9) & 255); });
    const QImage widths = image(16, 40, [](int x, int y) { return qRgb(y * 6, y * 6, (x * 3) & 255); });
    RenderStrokesData ctx = contextOver(source, 1.0, 0.4);
    TLinearStrokesTemplate t = newTemplate();
    t->enbl_basrelief = true;
    t->bsrf_rise = 3.0;
    t->bsrf_random = 0.7;
    t->null_in_cut = 0;
    t->basrelief_pict = TPict(relief, 1.0, 1.0);
    t->thickness_pict = TPict(widths, 1.0, 1.0);

    // The second line runs backwards, so its normal points the other way and a mistake in the
    // offset's sign shows.
    const QVector<QLineF> lines{QLineF(10.3, 4.0, 240.7, 4.0), QLineF(200.1, 3.0, 20.9, 3.0)};
    QList<TGraphicsBase> strokes;
    for (const QLineF& l : lines)
        strokes << vCurve(l);
    // Handles kept for comparison: rendering must neither drop nor reorder these strokes.
    const QList<TGraphicsBase> given = strokes;
    t->renderThickness(&ctx, strokes);
    ASSERT_EQ(strokes, given);

    const Overlay reliefs{relief, 256, 8};
    const Overlay widthPixels{widths, 256, 8};
    const double W = 1.0 - 0.1, W0 = 0.1;
    // Declared outside the stroke loop, because the sequence runs on from one stroke to the next
    // with one step for every node. Adding, removing or reordering lines changes the jitter of all
    // later nodes.
    qint32 seed = 100174;
    for (int k = 0; k < lines.size(); ++k) {
        const QLineF l = lines[k];
        const vCurve f = functionOf(vCurve(strokes[k]));
        const int N = int(std::lround(0.4 * l.length() * SamplesPerPixel));
        ASSERT_EQ(f->nodesCount(), N);
        // Turned clockwise from the direction, y pointing down.
        const QPointF normal(l.dy() / l.length(), -l.dx() / l.length());
        for (int i = 0; i < N; ++i) {
            const QPointF p = l.pointAt(double(i) / N);
            // The product is formed in unsigned arithmetic, where wrapping is defined; signed
            // overflow would not be. The result is taken as signed again, so the remainder below
            // can be negative.
            seed = qint32(quint32(seed) * 273419u + 7331341u);
            // The remainder lies within -9999..9999, which keeps the jitter just under 0.7 *
            // 0.283, about 0.198, to either side.
            const double jitter = 0.7 * 0.283 * 0.0001 * (seed % 10000);
            QVector<double> offsets;
            for (QRgb v : reliefs.pixelsAt(p, true))
                offsets << (3.0 * greyOf(v, false) / 255 + jitter) * Mm;
            const vNode& node = f->nodes().at(i);
            ASSERT_TRUE(nearAny(node.position.x(), offsets, 1e-9))
                << "stroke " << k << " node " << i << " offset " << node.position.x() << " not in "
                << listed(offsets).toStdString();

            // The node's own offset is used, divided by Mm to get back to scene points, because
            // near a pixel border several offsets are acceptable and the width was read at the one
            // actually chosen. The shift is at most about 3.2 points, so samples stay within the
            // picture's height of 8.
            const QPointF sample = p + node.position.x() / Mm * normal;
            QVector<double> expected;
            for (QRgb v : widthPixels.pixelsAt(sample, false))
                expected << (W0 + W * (255 - greyOf(v, false)) / 255) * 255 / 256 * Mm;
            EXPECT_TRUE(nearAny(node.position.y(), expected, 1e-9))
                << "stroke " << k << " node " << i << " width " << node.position.y();
        }
    }
}

struct LevelCase
{
    // Whether offsets snap depends on how many different levels occur, not on the number of bands:
    // the three-level case has four bands, with 120 twice.
    const char* name;
    QVector<int> greys; // levels across the picture, left to right
    bool snapped;
};

class ReliefLevels : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(ReliefLevels, FewLevelsAreKeptExactlyAndManyAreLeftAlone)
{
    const LevelCase c = GetParam();
    const int bands = c.greys.size();
    // Each band is 16 pixels wide; the picture grows with the number of levels but is stretched
    // over the same area.
    const QImage relief = image(bands * 16, 4, [&](int x, int) { return greyPixel(c.greys[x / 16]); });
    // Eight pixels at 8.0 / 256 a point cover 256 x 256 points, the area the relief picture is
    // laid over as well.
    RenderStrokesData ctx = contextOver(image(8, 8, [](int, int) { return greyPixel(255); }), 8.0 / 256, 0.5);
    ctx.basreliefPict = TPict(relief, 1.0, 1.0);
    TLinearStrokesTemplate t = newTemplate();
    t->enbl_basrelief = true;
    t->bsrf_rise = 2.0;
    const QLineF line(3.3, 120.0, 251.9, 120.0);
    vCurve stroke(line);
    QList<TGraphicsBase> strokes{stroke};
    t->renderThickness(&ctx, strokes);

    const vCurve f = functionOf(stroke);
    const int N = f->nodesCount();
    ASSERT_EQ(N, int(std::lround(0.5 * line.length() * SamplesPerPixel)));
    const Overlay reliefs{relief, 256, 256};
    QVector<double> levels;
    // Snapped offsets are rounded to thousandths. Grey 40 gives 2.0 * 40 / 255 * 2.83 = 0.88784,
    // so its level is 0.888.
    for (int g : c.greys)
        levels << std::lround(2.0 * g / 255 * Mm * 1000) / 1000.0;
    const double spacing = line.length() / N;
    int changes = 0;
    for (int i = 0; i < N; ++i) {
        const double x = f->nodes().at(i).position.x();
        if (i > 0 && x != f->nodes().at(i - 1).position.x())
            ++changes;
        const QPointF p = line.pointAt(double(i) / N);
        QVector<double> raw;
        for (QRgb v : reliefs.pixelsAt(p, true))
            raw << 2.0 * greyOf(v, false) / 255 * Mm;
        // Above the limit on levels, each offset stays at the value of its own pixel, without the
        // rounding to thousandths.
        if (!c.snapped) {
            EXPECT_TRUE(nearAny(x, raw, 1e-12)) << "node " << i;
            continue;
        }
        EXPECT_TRUE(levels.contains(x)) << "node " << i << " offset " << x;
        // Away from a band border the stroke sits on its own band's level.
        const double band = p.x() / 256 * (relief.width() - 1) + 0.5;
        // The nearest band border in relief pixels. The distance is turned back into points below
        // and must exceed eight samples before the exact level is demanded; closer in, either
        // neighbour's level will do. The picture's left and right edges count as borders too.
        const double border = std::round(band / 16) * 16;
        if (std::abs(band - border) * 256 / (relief.width() - 1) > 8 * spacing) {
            const int own = qBound(0, int(band) / 16, bands - 1);
            EXPECT_EQ(x, levels[own]) << "node " << i;
        }
    }
    if (c.snapped) {
        int levelChanges = 0;
        for (int k = 1; k < bands; ++k)
            levelChanges += c.greys[k] != c.greys[k - 1] ? 1 : 0;
        // Each border where the grey changes must show, and may take at most two steps. More would
        // mean that the offset flickers between levels along the stroke.
        EXPECT_GE(changes, levelChanges);
        EXPECT_LE(changes, 2 * levelChanges);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ReliefLevels,
    ::testing::Values(LevelCase{"twoLevels", {40, 200}, true},
                      LevelCase{"threeLevels", {10, 120, 250, 120}, true},
                      LevelCase{"nineLevels", {0, 30, 60, 90, 120, 150, 180, 210, 240}, true},
                      LevelCase{"tenLevels", {0, 25, 50, 75, 100, 125, 150, 175, 200, 225}, false}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// Keys count thousandths. 0.0625 is exact in binary, so 62.5 is a true half and must go to 63, and
// to -63 below zero. NaN and values too large for an int give 0 rather than an undefined
// conversion.
TEST(TemplateBasrelief, OffsetKeysRoundHalvesAwayFromZero)
{
    struct Case
    {
        double x;
        int key;
    };
    const Case cases[] = {{0.0625, 63}, {-0.0625, -63}, {0.0624, 62}, {1.0, 1000}, {-0.0004, 0},
                          {std::numeric_limits<double>::quiet_NaN(), 0}, {1e300, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(StrokesTemplateData::_b_key(c.x), c.key) << c.x;
}

TEST(TemplateBasrelief, MaskAndAboveTest)
{
    QImage mask(4, 4, QImage::Format_ARGB32);
    mask.fill(qRgba(0, 0, 0, 255));
    mask.setPixel(1, 1, qRgba(0, 0, 0, 10)); // nearly transparent: inside the mask is off there
    QImage above(4, 4, QImage::Format_ARGB32);
    above.fill(qRgba(0, 0, 0, 0));
    // The one pixel of this picture that is not transparent; a shifted point that lands on it must
    // be refused.
    above.setPixel(0, 0, qRgba(0, 0, 0, 250));
    const QRectF rect(0, 0, 4, 4);
    struct Case
    {
        // The point, the shift used for the lookup in the above picture, the pixel value that
        // decides outside the rectangle, and whether the above picture is consulted at all.
        double x, y, dx, dy;
        unsigned int value;
        bool useAbove;
        bool result;
    };
    // Outside the rectangle the value decides: 239 passes and 240 does not. Inside, the mask's
    // alpha does. The shift is subtracted: (2.2, 2.7) less (2, 2) hits the opaque pixel (0, 0),
    // less (1, 1) hits a transparent one, and (3.9, 3.9) less (-5, -5) leaves the picture and
    // passes.
    const Case cases[] = {
        {9, 9, 0, 0, 239, false, true},   {9, 9, 0, 0, 240, false, false}, {2.5, 2.5, 0, 0, 0, false, true},
        {1.5, 1.2, 0, 0, 0, false, false}, {2.2, 2.7, 2, 2, 0, true, false}, {2.2, 2.7, 1, 1, 0, true, true},
        {3.9, 3.9, -5, -5, 0, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrokesTemplateData::_is_contain_mask_and_above(c.x, c.y, c.dx, c.dy, rect, mask, above,
                                                                   c.value, c.useAbove),
                  c.result)
            << c.x << "," << c.y;
}

// -------------------------------------------------------------- continuity

struct BandCase
{
    // A black band of the given width in a white picture. Its width decides whether the gap it
    // makes is long enough to survive.
    const char* name;
    int bandWidth; // pixels
    bool invert;   // the window then holds the band instead of the white
};

class ContinuityBand : public ::testing::TestWithParam<BandCase>
{
};

TEST_P(ContinuityBand, BreaksWithinOneSampleOfTheBandAndJoinsShortGaps)
{
    const BandCase c = GetParam();
    const int left = 100;
    const QImage picture = image(256, 8, [&](int x, int) {
        return greyPixel(x >= left && x < left + c.bandWidth ? 0 : 255);
    });
    RenderStrokesData ctx = contextOver(picture, 1.0, 1.0);
    TLinearStrokesTemplate t = newTemplate();
    // The window is measured in darkness, so white (0) lies within 0..100 and black (255) lies
    // outside. Inverting the window swaps the two.
    t->uplimit = 0;
    t->downlimit = 100;
    t->invert_cont = c.invert;
    const QPointF a(0.5, 4), b(250.5, 4);
    vCurve stroke(a, b);
    // With a narrowed window a stroke without a thickness function is dropped, so one well above
    // the minimum width is supplied.
    stroke->setThicknesFunc(constantFunction(50));
    QList<TGraphicsBase> out;
    t->renderContinuity(&ctx, QList<TGraphicsBase>{stroke}, out);
    ASSERT_EQ(out.size(), 1);

    // About one sample every 0.1 point: P = trunc(1 x length x 10).
    const int samples = int(std::trunc(stroke.getLength(5) * 10));
    const double step = (b.x() - a.x()) / samples;
    const double e = 1e-9;
    // Column 100 begins where x / 256 * 255 reaches 100, at x = 100.39, not at 100.
    const double bandStart = left * 256.0 / 255;
    const double bandEnd = (left + c.bandWidth) * 256.0 / 255;
    auto xAt = [&](double s) { return a.x() + (b.x() - a.x()) * s; };
    const QVector<double> visible = slot(stroke, 0);
    EXPECT_EQ(slot(stroke, 1), (QVector<double>{0, 1}));
    // Gaps of fewer than 25 samples are closed. One column is about 11 samples and two are about
    // 21, so both are joined; four columns make about 41 and break the stroke.
    const bool gapJoined = (bandEnd - bandStart) / step + 1 < 25;
    // A visible piece runs from its first visible sample to its last. Its start therefore lies up
    // to one step inside the band and its end up to one step before the band's end.
    if (c.invert) {
        ASSERT_EQ(visible.size(), 2) << listed(visible).toStdString();
        EXPECT_GE(xAt(visible[0]), bandStart - e);
        EXPECT_LT(xAt(visible[0]), bandStart + step + e);
        EXPECT_LT(xAt(visible[1]), bandEnd + e);
        EXPECT_GE(xAt(visible[1]), bandEnd - step - e);
    } else if (gapJoined) {
        EXPECT_EQ(visible, (QVector<double>{0, 1}));
    } else {
        ASSERT_EQ(visible.size(), 4) << listed(visible).toStdString();
        // The first piece ends on the last sample before the band and the second starts on the
        // first sample after it; the outer ends stay exactly 0 and 1.
        EXPECT_EQ(visible[0], 0.0);
        EXPECT_LT(xAt(visible[1]), bandStart + e);
        EXPECT_GE(xAt(visible[1]), bandStart - step - e);
        EXPECT_GE(xAt(visible[2]), bandEnd - e);
        EXPECT_LT(xAt(visible[2]), bandEnd + step + e);
        EXPECT_EQ(visible[3], 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, ContinuityBand,
                         ::testing::Values(BandCase{"oneColumnGapJoined", 1, false},
                                           BandCase{"twoColumnsGapJoined", 2, false},
                                           BandCase{"fourColumnsBreak", 4, false},
                                           BandCase{"wideBandBreak", 30, false},
                                           BandCase{"windowOnTheBand", 30, true}),
                         [](const ::testing::TestParamInfo<BandCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TemplateContinuity, FullWindowWithoutGathersShowsEveryStrokeWhole)
{
    // Black everywhere, so a picture that was consulted with a narrowed window would hide the
    // strokes. The constructor's window is left as it is and lets everything through.
    RenderStrokesData ctx = contextOver(image(16, 16, [](int, int) { return greyPixel(0); }), 1.0, 1.0);
    TLinearStrokesTemplate t = newTemplate();
    vCurve polyline(QVector<QPointF>{QPointF(1, 1), QPointF(5, 1), QPointF(5, 9), QPointF(900, 900)}, false);
    vCurve straight(QPointF(-50, -50), QPointF(-40, -40)); // off the picture, no function
    vCurve single(QVector<QPointF>{QPointF(3, 3)}, false);
    QList<TGraphicsBase> out;
    t->renderContinuity(&ctx, QList<TGraphicsBase>{polyline, single, straight}, out);
    // Neither a missing function nor a place off the picture matters here. A stroke with a single
    // node is still left out, as it has no piece to show.
    EXPECT_EQ(out, (QList<TGraphicsBase>{polyline, straight}));
    // Bounds count pieces, so a polyline of four nodes is whole at 0 to 3.
    EXPECT_EQ(slot(polyline, 0), (QVector<double>{0, 3}));
    EXPECT_EQ(slot(straight, 0), (QVector<double>{0, 1}));
}

TEST(TemplateContinuity, DropsStrokesOffThePictureWithoutAFunctionOrBelowTheMinimumWidth)
{
    TempSettings settings;
    // The minimum is given before the Mm factor: 0.5 stands for 1.415 in the function's scale. The
    // thin stroke lies 0.01 below that.
    QSettings(QStringLiteral("quillion_config")).setValue(QStringLiteral("thicknessMin"), QStringLiteral("0.5"));
    RenderStrokesData ctx = contextOver(image(64, 64, [](int, int) { return greyPixel(255); }), 1.0, 1.0);
    TLinearStrokesTemplate t = newTemplate();
    // Narrowing the window is what makes the picture and the function count; with the
    // constructor's window strokes lacking either are shown whole.
    t->downlimit = 200;
    vCurve off(QPointF(-30, 10), QPointF(-2, 10));
    off->setThicknesFunc(constantFunction(5));
    vCurve bare(QPointF(3, 10), QPointF(60, 10));
    vCurve thin(QPointF(3, 20), QPointF(60, 20));
    thin->setThicknesFunc(constantFunction(0.5 * Mm - 0.01));
    vCurve wide(QPointF(3, 30), QPointF(60, 30));
    // Exactly the minimum width, which is still kept.
    wide->setThicknesFunc(constantFunction(0.5 * Mm));
    QList<TGraphicsBase> out;
    t->renderContinuity(&ctx, QList<TGraphicsBase>{off, bare, thin, wide}, out);
    EXPECT_EQ(out, (QList<TGraphicsBase>{wide}));
    EXPECT_EQ(slot(wide, 0), (QVector<double>{0, 1}));

    // Thickness still gives the stroke off the picture white samples: the base width.
    QList<TGraphicsBase> strokes{off};
    t->null_in_cut = 0;
    t->renderThickness(&ctx, strokes);
    // White has darkness 0 and so adds nothing to the base width.
    for (const vNode& node : functionOf(off)->nodes())
        EXPECT_NEAR(node.position.y(), t->base_width * 255 / 256 * Mm, 1e-12);
}

TEST(TemplateContinuity, GathersNarrowTheVisibleSetToTheFormSet)
{
    // An all-white picture hides nothing, so whatever is missing from the result was taken away by
    // the form set.
    RenderStrokesData ctx = contextOver(image(64, 64, [](int, int) { return greyPixel(255); }), 1.0, 1.0);
    ctx.zMaskEnabled = true;
    TLinearStrokesTemplate t = newTemplate();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        QVector<double> formSet;
        QVector<double> visible; // empty: the stroke is dropped
    };
    // An empty form set drops the stroke, it does not mean unrestricted. A pair with a NaN bound
    // goes as a whole, while the sound pair before it stays.
    const Case cases[] = {
        {{0.2, 0.6}, {0.2, 0.6}},
        {{0.1, 0.3, 0.5, 0.7}, {0.1, 0.3, 0.5, 0.7}},
        {{}, {}},
        // A damaged piece of the form set is left out, never carried on.
        {{nan, 0.5}, {}},
        {{0.1, 0.3, nan, 0.7}, {0.1, 0.3}},
    };
    for (const Case& c : cases) {
        vCurve stroke(QPointF(3, 10), QPointF(60, 10));
        stroke->setThicknesFunc(constantFunction(5));
        stroke->setAuxValues(3, c.formSet);
        QList<TGraphicsBase> out;
        t->renderContinuity(&ctx, QList<TGraphicsBase>{stroke}, out);
        if (c.visible.isEmpty()) {
            EXPECT_TRUE(out.isEmpty());
            continue;
        }
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(slot(stroke, 0), c.visible) << listed(c.formSet).toStdString();
    }
}

TEST(TemplateContinuity, AClosedStrokeIsSampledOnceMore)
{
    // A ring whose first and last nodes coincide is sampled at U = P + 1
    // steps, so its breaks lie on multiples of n / (P + 1).
    const QImage picture = image(128, 128, [](int x, int) { return greyPixel(x < 45 ? 255 : 0); });
    RenderStrokesData ctx = contextOver(picture, 1.0, 0.2);
    TLinearStrokesTemplate t = newTemplate();
    t->downlimit = 100;
    const QVector<QPointF> square{QPointF(10, 10), QPointF(50, 10), QPointF(50, 50), QPointF(10, 50),
                                  QPointF(10, 10)};
    vCurve ring(square, false);
    ring->setThicknesFunc(constantFunction(5));
    QList<TGraphicsBase> out;
    t->renderContinuity(&ctx, QList<TGraphicsBase>{ring}, out);
    ASSERT_EQ(out.size(), 1);
    const int P = int(std::trunc(0.2 * ring.getLength(5) * 10));
    const QVector<double> visible = slot(ring, 0);
    ASSERT_EQ(visible.size(), 4) << listed(visible).toStdString();
    EXPECT_EQ(visible[0], 0.0);
    EXPECT_EQ(visible[3], 4.0);
    for (double bound : {visible[1], visible[2]}) {
        // With a length of 160, P is 320 and there are 321 steps. The top break is at step 70,
        // bound 70 * 4 / 321 = 0.872. On an open stroke's grid of 320 that would be step 69.78,
        // which is why the second check asks for a value that is not whole.
        const double j = bound * (P + 1) / 4;
        EXPECT_NEAR(j, std::round(j), 1e-9) << bound;
        const double jOpen = bound * P / 4;
        EXPECT_GT(std::abs(jOpen - std::round(jOpen)), 1e-3) << bound;
    }
    // The break lies within one step of the picture's dark edge on the top side.
    const double edge = 45 * 128.0 / 127;
    // The top side is piece 0, 40 points long from x = 10, so a bound b on it lies at 10 + 40 * b.
    EXPECT_LT(10 + 40 * visible[1], edge + 1e-9);
    EXPECT_GE(10 + 40 * visible[1], edge - 4.0 / (P + 1) * 40 - 1e-9);
}

// --------------------------------------------------------------- colours

TEST(TemplateColors, ModesGiveTheirPenAndBrush)
{
    struct Case
    {
        // Modes 0 to 2 set both colours; any other value must leave the stroke's colours
        // untouched.
        int mode;
        QColor pen;
        QColor brush;
    };
    const QColor before(10, 20, 30);
    const Case cases[] = {
        {0, QColor(0, 0, 0, 0), QColor(0, 0, 0)},
        {1, QColor(0, 0, 0, 0), QColor(255, 255, 255)},
        {2, QColor(0, 0, 0), QColor(0x12, 0x34, 0x56)},
        {3, before, before},
        {-1, before, before},
    };
    for (const Case& c : cases) {
        TLinearStrokesTemplate t = newTemplate();
        t->color_mode = c.mode;
        t->color_argb = 0x40123456u; // its alpha is not used
        vCurve stroke(QPointF(0, 0), QPointF(1, 1));
        stroke->setPenColor(before);
        stroke->setBrushColor(before);
        QList<TGraphicsBase> strokes{stroke};
        // No pictures are set: colours come from the template alone.
        RenderStrokesData ctx;
        t->renderColors(&ctx, strokes);
        EXPECT_EQ(stroke->penColor(), c.pen) << "mode " << c.mode;
        EXPECT_EQ(stroke->brushColor(), c.brush) << "mode " << c.mode;
        EXPECT_EQ(stroke->brushColor().alpha(), c.mode <= 2 && c.mode >= 0 ? 255 : before.alpha());
    }
}

// ------------------------------------------------------- damaged settings

// A lower limit at full darkness (or beyond) leaves no range to scale the
// extra width over: such samples get the base width, never a division by zero.
TEST(TemplateThickness, LowerLimitAtOrBeyondFullDarknessGivesFiniteWidths)
{
    const QImage ramp = image(256, 4, [](int x, int) { return greyPixel(x); });
    // 255 would divide by zero and 300 by a negative number. 254 leaves a range of one level, so
    // black alone gets the full extra width. -20 scales over 275, and white gets 20 / 275 of the
    // extra width.
    for (int limit : {255, 254, 300, -20}) {
        RenderStrokesData ctx = contextOver(ramp, 1.0, 0.5);
        TLinearStrokesTemplate t = newTemplate();
        t->null_in_cut = 1;
        t->uplimit = limit;
        vCurve stroke(QPointF(0.2, 2), QPointF(255.7, 2));
        QList<TGraphicsBase> strokes{stroke};
        t->renderThickness(&ctx, strokes);
        const Overlay overlay{ramp, 256, 4};
        const vCurve f = functionOf(stroke);
        // More than two nodes shows that the picture was really sampled and the equal-widths
        // shortcut was not taken.
        ASSERT_GT(f->nodesCount(), 2);
        for (int i = 0; i < f->nodesCount(); ++i) {
            const QPointF p = QLineF(0.2, 2, 255.7, 2).pointAt(double(i) / f->nodesCount());
            QVector<double> expected;
            for (QRgb v : overlay.pixelsAt(p, false)) {
                const int d = 255 - greyOf(v, false);
                const double w = d < limit || limit >= 255 ? 0.0 : 0.9 * (d - limit) / (255 - limit);
                expected << (0.1 + w) * 255 / 256 * Mm;
            }
            const double y = f->nodes().at(i).position.y();
            ASSERT_TRUE(std::isfinite(y)) << "limit " << limit << " node " << i;
            EXPECT_TRUE(nearAny(y, expected, 1e-9)) << "limit " << limit << " node " << i;
        }
    }
}

// A thickness picture of another size than the source picture is stretched
// over the same area by its own pixel size.
TEST(TemplateThickness, PictureOfAnotherSizeIsMappedByItsOwnSize)
{
    const QImage source = image(256, 8, [](int, int) { return greyPixel(255); });
    // Smaller than the source, larger, and the same size.
    for (QSize size : {QSize(32, 3), QSize(512, 16), QSize(256, 8)}) {
        const QImage widths = image(size.width(), size.height(), [](int x, int y) {
            return greyPixel((x * 5 + y * 40) & 255);
        });
        RenderStrokesData ctx = contextOver(source, 1.0, 0.3);
        TLinearStrokesTemplate t = newTemplate();
        t->null_in_cut = 0;
        t->thickness_pict = TPict(widths, 3.0, 3.0); // its own bounds do not matter
        const QLineF line(1.5, 6.2, 254.5, 1.3);
        vCurve stroke(line);
        QList<TGraphicsBase> strokes{stroke};
        t->renderThickness(&ctx, strokes);
        // The scene size comes from the source picture's 256 x 8 points, the pixel size from the
        // thickness picture.
        const Overlay overlay{widths, 256, 8};
        const vCurve f = functionOf(stroke);
        for (int i = 0; i < f->nodesCount(); ++i) {
            QVector<double> expected;
            for (QRgb v : overlay.pixelsAt(line.pointAt(double(i) / f->nodesCount()), false))
                expected << (0.1 + 0.9 * (255 - greyOf(v, false)) / 255) * 255 / 256 * Mm;
            EXPECT_TRUE(nearAny(f->nodes().at(i).position.y(), expected, 1e-9))
                << size.width() << "x" << size.height() << " node " << i;
        }
    }
}

// A picture one pixel wide or high has an empty pixel rectangle; it still
// covers the source picture's area, and nothing beyond it.
TEST(TemplateThickness, PictureOnePixelWideOrHighStillModulates)
{
    struct Case
    {
        // The source picture's size in pixels, which at one pixel a point is also its area in
        // points.
        QSize pixels;
        QLineF line; // crosses the picture's area and leaves it
    };
    const Case cases[] = {{QSize(1, 64), QLineF(0.5, -10, 0.5, 70)},
                          {QSize(64, 1), QLineF(-10, 0.3, 70, 0.3)},
                          {QSize(1, 1), QLineF(-0.5, 0.5, 1.5, 0.5)}};
    for (const Case& c : cases) {
        const QImage source = image(c.pixels.width(), c.pixels.height(), [](int x, int y) {
            return greyPixel((x + y) * 4);
        });
        RenderStrokesData ctx = contextOver(source, 1.0, 4.0);
        TLinearStrokesTemplate t = newTemplate();
        t->null_in_cut = 0;
        vCurve stroke(c.line);
        QList<TGraphicsBase> strokes{stroke};
        t->renderThickness(&ctx, strokes);
        // With one column or row, size - 1 is 0, so every point in that direction maps to pixel 0.
        const Overlay overlay{source, double(c.pixels.width()), double(c.pixels.height())};
        const vCurve f = functionOf(stroke);
        int inside = 0;
        for (int i = 0; i < f->nodesCount(); ++i) {
            const QPointF p = c.line.pointAt(double(i) / f->nodesCount());
            QVector<double> expected;
            // The borders belong to the picture on all four sides; past them samples read as white
            // and give the base width.
            if (p.x() >= 0 && p.x() <= c.pixels.width() && p.y() >= 0 && p.y() <= c.pixels.height()) {
                ++inside;
                for (QRgb v : overlay.pixelsAt(p, false))
                    expected << (0.1 + 0.9 * (255 - greyOf(v, false)) / 255) * 255 / 256 * Mm;
            } else {
                expected << 0.1 * 255 / 256 * Mm;
            }
            EXPECT_TRUE(nearAny(f->nodes().at(i).position.y(), expected, 1e-9))
                << c.pixels.width() << "x" << c.pixels.height() << " node " << i;
        }
        // Without this the test could pass on outside samples alone, whose width does not depend
        // on the picture.
        EXPECT_GT(inside, 2);

        // Continuity sees the picture too: black there breaks nothing off the
        // picture, white there shows the stroke.
        for (int grey : {0, 255}) {
            // One flat colour for each run. Parts of the stroke off the picture are not visible in
            // either, so with black nothing is left and the stroke is dropped.
            RenderStrokesData flat = contextOver(
                image(c.pixels.width(), c.pixels.height(), [&](int, int) { return greyPixel(grey); }), 1.0, 4.0);
            t->downlimit = 100;
            vCurve probe(c.line);
            probe->setThicknesFunc(constantFunction(5));
            QList<TGraphicsBase> out;
            t->renderContinuity(&flat, QList<TGraphicsBase>{probe}, out);
            EXPECT_EQ(out.size(), grey == 255 ? 1 : 0) << c.pixels.width() << "x" << c.pixels.height();
        }
    }
}

TEST(TemplateThickness, DamagedStrokesAndPicturesNeitherCrashNorLeakNaNIntoSets)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    RenderStrokesData ctx = contextOver(image(32, 32, [](int x, int) { return greyPixel(x * 8); }), 1.0, 1.0);
    ctx.zMaskEnabled = true;
    TLinearStrokesTemplate t = newTemplate();
    t->enbl_basrelief = true;
    t->downlimit = 200;
    // The NaN in the middle node spoils both pieces next to it, and with them the stroke's length.
    vCurve broken(QVector<QPointF>{QPointF(1, 1), QPointF(nan, 5), QPointF(20, 9)}, false);
    broken->setAuxValues(3, QVector<double>{0, 2});
    vCurve fine(QPointF(2, 3), QPointF(30, 3));
    // Here the geometry is sound and the form set is damaged instead.
    fine->setAuxValues(3, QVector<double>{nan, 1});
    QList<TGraphicsBase> strokes{broken, fine};
    t->renderThickness(&ctx, strokes);
    QList<TGraphicsBase> out;
    t->renderContinuity(&ctx, strokes, out);
    // Either stroke may be dropped, and an empty result is accepted; what counts is that a set
    // which is written holds finite bounds.
    for (const TGraphicsBase& item : out) {
        for (double bound : slot(vCurve(item), 0))
            EXPECT_TRUE(std::isfinite(bound));
    }
    // A picture without pixels gives no visible sample and white widths.
    RenderStrokesData empty = contextOver(QImage(), 1.0, 1.0);
    vCurve stroke(QPointF(2, 3), QPointF(30, 3));
    QList<TGraphicsBase> one{stroke};
    // Relief is off here, so that just the missing source picture is tested.
    t->enbl_basrelief = false;
    t->renderThickness(&empty, one);
    ASSERT_EQ(one.size(), 1);
    for (const vNode& node : functionOf(stroke)->nodes())
        EXPECT_NEAR(node.position.y(), 0.1 * 255 / 256 * Mm, 1e-12);
    out.clear();
    // The window is still narrowed to 200 from above, so the picture is consulted and, having no
    // pixels, shows nothing.
    t->renderContinuity(&empty, one, out);
    EXPECT_TRUE(out.isEmpty());
}
