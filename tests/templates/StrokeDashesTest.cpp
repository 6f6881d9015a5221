// Dashes cut by the dash picture and sharp caps, measured on straight strokes
// whose arc length is worked out here from their end points.

#include "StrokePostTestSupport.h"

#include "geometry/vCurveCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace strokepost;

namespace {

// Checks the dash and cap steps of a linear strokes template against results worked out separately
// here. The dash tests build strokes over a one-colour picture, so one picture value fixes the
// dash and gap lengths, and then measure the pieces left in the strokes' interval sets. The cap
// test skips the build: it adds a hand-made stroke and compares its width function after
// renderSharpCups with the taper from expectedWidths. The main test of each group runs from a
// table whose rows hold both the settings and the expected outcome.
const double DashMm = 2.83465;

struct DashCase
{
    const char* name;
    QRgb source;
    bool dashPicture;
    QRgb dashColour;
    bool invertDotted;
    int whiteDownLimit;
    int uplimit;
    double blackMax, blackMin, whiteMax, whiteMin;
    double compensate; // below 0: none
    // The picture value lies between these (bilinear reads of a white
    // picture may land one level below white).
    double valueLow;
    double valueHigh;
    // When set, one dash must cover the whole stroke, and the value band above is not used for any
    // length check.
    bool solid;
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of raw bytes.
void PrintTo(const DashCase& c, std::ostream* os)
{
    *os << c.name;
}

class Dashes : public ::testing::TestWithParam<DashCase>
{
};

// Arc length along a straight stroke between two parameters.
double lengthBetween(const vCurve& stroke, double a, double b)
{
    // The chord between the two points equals the arc only because the stroke is straight; a bent
    // stroke would measure too short.
    vCurveCalculator calc(stroke);
    return distance(calc.getFuncXY(a), calc.getFuncXY(b));
}

} // namespace

TEST_P(Dashes, AlternateDashesAndGapsOfTheLengthsThePictureGives)
{
    const DashCase c = GetParam();
    SquareForm square;
    RenderStrokesData ctx = contextFor(square.form, uniformPicture(QColor::fromRgb(c.source)));
    TLinearStrokesTemplate t = linesAt(0.0, 3.0);
    t->enbl_dotted = true;
    if (c.dashPicture)
        t->dashes_pict = uniformPicture(QColor::fromRgb(c.dashColour));
    t->invert_dotted = c.invertDotted;
    t->white_down_limit = c.whiteDownLimit;
    t->black_max_len = c.blackMax;
    t->black_min_constlen = c.blackMin;
    t->white_max_len = c.whiteMax;
    t->white_min_const_len = c.whiteMin;
    build(t, ctx);
    // After the build: the continuity step reads the limits as well.
    t->uplimit = c.uplimit;
    const QList<vCurve> strokes = strokesOf(t);
    // Without strokes the loops below would check nothing and the test would pass.
    ASSERT_GT(strokes.size(), 10);
    if (c.compensate >= 0.0)
        for (const vCurve& s : strokes)
            s.setCompensateFunc(vCurve(QPointF(0.0, c.compensate), QPointF(1.0, c.compensate)));

    // Set 2 has to be filled first, because renderDashes only cuts what is already there and
    // leaves an empty set empty. The merge comes last, as set 6 is read from its result.
    t->initIntervals(2);
    t->renderSharpCups(&ctx);
    t->renderDashes(&ctx);
    t->mergeIntervals();

    // Dashes shrink as the value grows, so the shortest dash comes from valueHigh. With limits 2.0
    // and 0.5, value 0 gives 2.0 * 2.83465 = 5.67, and 127/128 gives about 0.512 * 2.83465 = 1.45.
    const double dashLow = (c.blackMin + (c.blackMax - c.blackMin) * (1.0 - c.valueHigh)) * DashMm;
    const double dashHigh = (c.blackMin + (c.blackMax - c.blackMin) * (1.0 - c.valueLow)) * DashMm;
    // Gaps grow with the value, so low pairs with low here. With limits 1.5 and 0.3, value 0 gives
    // 0.3 * 2.83465 = 0.85 and 127/128 gives about 4.23.
    const double gapLow = (c.whiteMin + (c.whiteMax - c.whiteMin) * c.valueLow) * DashMm;
    const double gapHigh = (c.whiteMin + (c.whiteMax - c.whiteMin) * c.valueHigh) * DashMm;
    const double tolerance = 1e-6;
    for (const vCurve& stroke : strokes) {
        const double n = vCurveCalculator(stroke).count();
        const double L = lengthBetween(stroke, 0.0, n);
        ASSERT_NEAR(L, Side, 1e-9);
        const vIntervals shown = setOf(stroke, 6);
        // No mask hides anything in these cases, so merging must leave the dashes exactly as they
        // were cut.
        EXPECT_EQ(setOf(stroke, 2), shown);
        if (c.solid) {
            EXPECT_EQ(shown, (vIntervals{0.0, n}));
            continue;
        }
        ASSERT_GE(shown.pieceCount(), 2);
        EXPECT_EQ(shown.first(), 0.0) << "a dash comes first";
        for (int i = 0; i < shown.pieceCount(); ++i) {
            const vInterval dash = shown.piece(i);
            const double length = lengthBetween(stroke, dash.start, dash.end);
            EXPECT_LE(length, dashHigh + tolerance) << "dash " << i;
            // The last dash has no lower bound because the stroke may end inside it, and no gap
            // between dashes follows it.
            if (i + 1 < shown.pieceCount()) {
                EXPECT_GE(length, dashLow - tolerance) << "dash " << i;
                const double gap = lengthBetween(stroke, dash.end, shown.piece(i + 1).start);
                EXPECT_GE(gap, gapLow - tolerance) << "gap " << i;
                EXPECT_LE(gap, gapHigh + tolerance) << "gap " << i;
            }
        }
        // The stroke's end cuts off the last dash or the last gap.
        const double rest = lengthBetween(stroke, shown.last(), n);
        EXPECT_LE(rest, gapHigh + tolerance);
    }
}

// The expected values follow (level - lower limit) / (256 - lower limit), with levels below the
// limit giving 0: white under limit 128 gives (255 - 128) / 128 = 127/128, and one level less
// gives 126/128. In the solid case a dash of 35.0 * 2.83465 = 99.21 and a gap of 0.85 add up to
// 100.06.
INSTANTIATE_TEST_SUITE_P(
    Pictures, Dashes,
    ::testing::Values(
        DashCase{"black_picture", qRgb(0, 0, 0), false, 0, false, 128, 0, 2.0, 0.5, 1.5, 0.3, -1, 0.0, 0.0, false},
        DashCase{"black_dash_picture_over_a_white_one", qRgb(255, 255, 255), true, qRgb(0, 0, 0), false, 128, 0,
                 2.0, 0.5, 1.5, 0.3, -1, 0.0, 0.0, false},
        DashCase{"white_picture", qRgb(255, 255, 255), false, 0, false, 128, 0, 2.0, 0.5, 1.5, 0.3, -1,
                 126.0 / 128.0, 127.0 / 128.0, false},
        DashCase{"white_picture_no_lower_limit", qRgb(255, 255, 255), false, 0, false, 0, 0, 3.0, 0.25, 2.0, 0.5,
                 -1, 254.0 / 256.0, 255.0 / 256.0, false},
        DashCase{"black_read_inverted", qRgb(0, 0, 0), false, 0, true, 128, 0, 2.0, 0.5, 1.5, 0.3, -1,
                 127.0 / 128.0, 127.0 / 128.0, false},
        // A compensation of one half pulls black halfway to white: trunc(127.5).
        DashCase{"compensation_half", qRgb(0, 0, 0), false, 0, false, 0, 0, 2.0, 0.5, 1.5, 0.3, 0.5,
                 127.0 / 256.0, 127.0 / 256.0, false},
        // An upper limit at full brightness reads as white, not as no number.
        DashCase{"upper_limit_at_full_brightness", qRgb(255, 255, 255), false, 0, false, 128, 255, 2.0, 0.5,
                 1.5, 0.3, -1, 127.0 / 128.0, 127.0 / 128.0, false},
        DashCase{"shorter_than_a_dash_and_a_gap", qRgb(0, 0, 0), false, 0, false, 128, 0, 35.0, 0.5, 1.5,
                 0.3, -1, 0.0, 0.0, true}),
    [](const ::testing::TestParamInfo<DashCase>& info) { return std::string(info.param.name); });

TEST(Dashes, AnEmptyDashSetStaysEmptyAndLengthsThatAreNoNumberStillEnd)
{
    SquareForm square;
    RenderStrokesData ctx = contextFor(square.form, uniformPicture(Qt::black));
    TLinearStrokesTemplate t = linesAt(0.0, 10.0);
    t->enbl_dotted = true;
    build(t, ctx);
    const QList<vCurve> strokes = strokesOf(t);
    ASSERT_GE(strokes.size(), 2);
    // Run without initIntervals on purpose, so set 2 is still empty when the dashes are cut.
    t->renderDashes(&ctx);
    for (const vCurve& s : strokes)
        EXPECT_TRUE(setOf(s, 2).isEmpty());

    // A dash length that is no number would never reach the end of the stroke.
    t->black_min_constlen = std::numeric_limits<double>::quiet_NaN();
    t->initIntervals(2);
    t->renderDashes(&ctx);
    for (const vCurve& s : strokes) {
        const vIntervals dashes = setOf(s, 2);
        // size() counts both ends of a dash, so the bound of 400 stands for 200 dashes, one per
        // 0.5 of a length of 100.
        EXPECT_LT(dashes.size(), 2 * 100 / 0.5) << "no more dashes than gaps of the shortest length fit";
        for (double bound : dashes)
            EXPECT_TRUE(std::isfinite(bound));
    }
}

// ---------------------------------------------------------- sharp caps

namespace {

// Differs slightly from DashMm, so the two are not interchangeable: a cap length of 3.0 becomes
// 8.49 here.
const double CapMm = 2.83;
const int Pieces = 10;      // of the stroke, each 10 long
// Five width pieces per stroke piece, so stroke parameter g falls at width index 5 * g.
const int WidthPieces = 50; // of its width function
const double Width = 2.0;

struct CapCase
{
    const char* name;
    // Only the value 2 tapers an end; the cases with 0 and 1 expect that end's widths to stay as
    // they are.
    int front;
    int back;
    double lengthMm;
    // Shown stretches in stroke parameters. The taper starts from the first and last bound only,
    // so inner gaps do not matter; an empty mask means the stroke's own ends.
    vIntervals mask;
    bool changes;
};

void PrintTo(const CapCase& c, std::ostream* os)
{
    *os << c.name;
}

class SharpCaps : public ::testing::TestWithParam<CapCase>
{
};

vCurve straightStroke()
{
    QVector<QPointF> points;
    for (int i = 0; i <= Pieces; ++i)
        points.append(QPointF(10.0 * i, 0.0));
    vCurve stroke(points, false);
    QVector<vNode> widths;
    for (int k = 0; k <= WidthPieces; ++k)
        widths.append(vNode(0.0, Width, vNode::Corner));
    stroke->setThicknesFunc(vCurve(widths, false));
    return stroke;
}

// The taper worked out on the straight stroke: parameters are tenths of its
// length. A cap whose taper has no length gives its point width 0.
QVector<double> expectedWidths(const CapCase& c)
{
    QVector<double> w(WidthPieces + 1, Width);
    // The negated comparison also returns the untouched widths for a length that is not a number.
    if (!(std::abs(c.lengthMm) > 1e-12))
        return w;
    const double e = c.lengthMm * CapMm;
    const double ratio = double(WidthPieces) / Pieces;
    // Lengths of no more than the walk's precision do not move the cap.
    const double step = e > 0.01 ? e / 10.0 : 0.0;
    if (c.front == 2) {
        const double g = c.mask.isEmpty() ? 0.0 : c.mask.first();
        // The clamp keeps a long cap on the stroke: 50.0 gives a step of 14.15, cut to 10, so the
        // ramp spans all 50 width pieces and node 25 gets width 1.0. With the mask starting at 2.3
        // and length 2.0, m is 11.5 and o is 14.33, so node 11 gets 0 and node 12 gets 2 * 0.5 /
        // 2.83 = 0.35.
        const double m = g * ratio, o = std::min(double(Pieces), g + step) * ratio;
        for (int k = 0; k <= WidthPieces; ++k) {
            if (k < m)
                w[k] = 0.0;
            else if (k <= o)
                w[k] *= o > m ? (k - m) / (o - m) : 0.0;
        }
    }
    if (c.back == 2) {
        const double g = c.mask.isEmpty() ? double(Pieces) : c.mask.last();
        // Mirrors the front: a mask ending at 7.6 with length 2.0 gives t = 38 and h = 35.17, so
        // node 36 gets 2 * 2 / 2.83 = 1.41 and nodes from 38 on get 0.
        const double t = g * ratio, h = std::max(0.0, g - step) * ratio;
        for (int k = 0; k <= WidthPieces; ++k) {
            if (k >= std::floor(t) + 1)
                w[k] = 0.0;
            else if (h <= k && k <= t)
                w[k] *= t > h ? (t - k) / (t - h) : 0.0;
        }
    }
    return w;
}

} // namespace

TEST_P(SharpCaps, TaperTheWidthsToAPointOverTheCapLength)
{
    const CapCase c = GetParam();
    TLinearStrokesTemplate t = linesAt(0.0, 1.0);
    t->curve_cup_front = c.front;
    t->curve_cup_back = c.back;
    t->null_tails_count = c.lengthMm;
    const vCurve stroke = straightStroke();
    stroke->setAuxValues(4, c.mask);
    // Has no width function; the cap step must pass over it without creating one.
    const vCurve bare(QPointF(0, 5), QPointF(100, 5));
    t->add(stroke);
    t->add(bare);
    // Taken before the caps run and read afterwards, so the check relies on the taper being
    // written into these same nodes.
    const vCurve function(TGraphicsBase(stroke->thicknessFunc()));
    ASSERT_EQ(vCurveCalculator(function).count(), WidthPieces);

    t->renderSharpCups(nullptr);

    const QVector<double> expected = expectedWidths(c);
    const QVector<vNode>& nodes = function->nodes();
    ASSERT_EQ(nodes.size(), expected.size());
    bool changed = false;
    for (int k = 0; k < nodes.size(); ++k) {
        const double y = nodes.at(k).position.y();
        ASSERT_TRUE(std::isfinite(y)) << "node " << k;
        EXPECT_NEAR(y, expected.at(k), 0.01) << "node " << k;
        EXPECT_EQ(nodes.at(k).position.x(), 0.0);
        // Compared exactly, so a case that expects no change fails even on a drift smaller than
        // the 0.01 tolerance.
        changed = changed || y != Width;
    }
    EXPECT_EQ(changed, c.changes);
    EXPECT_TRUE(TGraphicsBase(bare->thicknessFunc()).isNull());
}

// In cannot_advance, 0.002 * 2.83 = 0.0057 is below the walk's 0.01, so nodes 10 and 40 drop
// straight to 0 with no ramp. With the mask at {10.0, 10.0} the front cap starts at the stroke's
// end and every width becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Caps, SharpCaps,
    ::testing::Values(CapCase{"front", 2, 1, 3.0, {}, true}, CapCase{"back", 0, 2, 3.0, {}, true},
                      CapCase{"both_at_the_mask_ends", 2, 2, 2.0, {2.3, 4.0, 5.0, 7.6}, true},
                      CapCase{"longer_than_the_stroke", 2, 1, 50.0, {}, true},
                      CapCase{"no_length", 2, 2, 0.0, {}, false},
                      CapCase{"length_within_rounding_of_zero", 2, 2, 1e-13, {}, false},
                      CapCase{"round_caps", 1, 0, 3.0, {}, false},
                      // A cap that cannot advance from its start: no division by zero.
                      CapCase{"cannot_advance", 2, 2, 0.002, {2.0, 8.0}, true},
                      CapCase{"cannot_advance_past_the_end", 2, 1, 3.0, {10.0, 10.0}, true}),
    [](const ::testing::TestParamInfo<CapCase>& info) { return std::string(info.param.name); });
