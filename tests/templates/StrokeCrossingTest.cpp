// Interval sets, edges and crossed strokes of a template: the expected
// crossings are worked out here from the straight lines themselves.

#include "StrokePostTestSupport.h"

#include "geometry/Edge.h"
#include "geometry/SmoothPixelGetter.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vSegment.h"
#include "support/ThreadCpuClock.h"
#include "templates/StrokeRenderWork.h"

#include <QLineF>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>

using namespace strokepost;

namespace {

// Checks how one set of strokes is crossed by the edges of another, and the interval sets, edge
// lists, curve lengths and picture values that this work rests on. The crossing tests build a
// group template and an own template, hand the group's cross edges over through the render
// context, then cross and merge the own strokes. Results are compared with a reference that
// intersects the same straight lines by plain algebra and shares none of the templates' crossing
// code. The later tests set up small curves by hand, where lengths and intervals can be worked out
// on paper.
const int CrossingCode = 16777201;

// ------------------------------------------------ straight-line reference

struct Line
{
    QPointF a;
    QPointF b;
    QPointF at(double s) const { return a + s * (b - a); }
};

// Takes the end nodes only, which is enough because the strokes compared here are straight.
Line lineOf(const vCurve& c)
{
    return Line{c->nodes().first().position, c->nodes().last().position};
}

// Where two segments cross, as fractions along each.
bool crossing(const Line& u, const Line& v, double& s, double& t)
{
    // Solves u.a + s r = v.a + t q with cross products. For u from (0,0) to (10,0) and v from
    // (4,-5) to (4,5), den is 100, s = 40 / 100 = 0.4 and t = 50 / 100 = 0.5.
    const QPointF r = u.b - u.a;
    const QPointF q = v.b - v.a;
    const double den = r.x() * q.y() - r.y() * q.x();
    // Parallel lines have no single crossing; s and t stay unset here, so callers must look at the
    // result first.
    if (std::abs(den) < 1e-12)
        return false;
    const QPointF w = v.a - u.a;
    s = (w.x() * q.y() - w.y() * q.x()) / den;
    t = (w.x() * r.y() - w.y() * r.x()) / den;
    return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

// The two indexes point into the lists given to allCrossings, and both fractions run from a line's
// first node to its last.
struct Cross
{
    int own;
    int group;
    double s; // along the own line
    double t; // along the group line
    QPointF at;
};

QVector<Cross> allCrossings(const QList<Line>& own, const QList<Line>& group)
{
    QVector<Cross> out;
    for (int i = 0; i < own.size(); ++i)
        for (int j = 0; j < group.size(); ++j) {
            double s, t;
            if (crossing(own.at(i), group.at(j), s, t))
                out.append(Cross{i, j, s, t, own.at(i).at(s)});
        }
    return out;
}

QVector<Cross> alongOwn(const QVector<Cross>& all, int own)
{
    QVector<Cross> v;
    for (const Cross& c : all)
        if (c.own == own)
            v.append(c);
    // Sorted along the line, so that entries next to each other bound one stretch with no crossing
    // inside it.
    std::sort(v.begin(), v.end(), [](const Cross& x, const Cross& y) { return x.s < y.s; });
    return v;
}

// The crossing `step` places further along the group line of `c`.
bool alongGroup(const QVector<Cross>& all, const Cross& c, int step, QPointF& at)
{
    // Finds the place of `c` among the crossings of its group line by the own index alone, which
    // works because two straight lines meet at most once. A negative step goes back towards the
    // line's first node. Past either end the result is false and `at` keeps its old value.
    QVector<Cross> v;
    for (const Cross& x : all)
        if (x.group == c.group)
            v.append(x);
    std::sort(v.begin(), v.end(), [](const Cross& x, const Cross& y) { return x.t < y.t; });
    for (int k = 0; k < v.size(); ++k) {
        if (v.at(k).own != c.own)
            continue;
        if (k + step < 0 || k + step >= v.size())
            return false;
        at = v.at(k + step).at;
        return true;
    }
    return false;
}

struct Piece
{
    QPointF from;
    QPointF to;
};

// In `dir`, 2 takes side A, 0 lets the angle decide and other values take side B. Lb and Lw are
// percentages for black and white. `makesPieces` is stated by hand so that a reference which
// wrongly finds nothing cannot agree with an equally empty result.
struct CrossCase
{
    const char* name;
    double groupAngle;
    double groupMm;
    double ownMm;
    int dir;
    int grey;
    double Lb;
    double Lw;
    bool makesPieces;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const CrossCase& c, std::ostream* os)
{
    *os << c.name;
}

// The automatic crossing worked out on the lines: the pieces, and per own
// line the parameter ranges (fractions of the line) it hides.
QVector<Piece> automaticPieces(const QList<Line>& own, const QList<Line>& group, const CrossCase& c,
                               QVector<QVector<QPair<double, double>>>& hidden)
{
    const QVector<Cross> all = allCrossings(own, group);
    const double B = c.grey / 255.0;
    // `frac` is the share cut from each end, mixed by brightness, and `k` the share that stays.
    // With grey 100, Lb 40 and Lw 20, B is 0.392, frac 0.339 and k 0.322, which is also 0.392 *
    // 0.2 + 0.608 * 0.4.
    const double frac = B * (0.5 - c.Lw / 200.0) + (1.0 - B) * (0.5 - c.Lb / 200.0);
    const double k = 1.0 - 2.0 * frac;
    QVector<Piece> out;
    hidden = QVector<QVector<QPair<double, double>>>(own.size());
    for (int i = 0; i < own.size(); ++i) {
        const QVector<Cross> v = alongOwn(all, i);
        for (int j = 0; j + 1 < v.size(); ++j) {
            const Cross& q = v.at(j);
            const Cross& p = v.at(j + 1);
            const QPointF X1 = q.at, X2 = p.at;
            QPointF P, A, Bc;
            // A is a point beside X2 along its group line. If there is no next crossing, half the
            // step to the previous one is turned round: with X2 at x = 10 and the previous
            // crossing at x = 4, A lies at x = 13. Failing both, half a step is borrowed from the
            // group line through X1.
            bool hasA = true, hasB = true;
            if (alongGroup(all, p, 1, P))
                A = P;
            else if (alongGroup(all, p, -1, P))
                A = X2 - 0.5 * (P - X2);
            else if (alongGroup(all, q, 1, P))
                A = X2 + 0.5 * (P - X1);
            else if (alongGroup(all, q, -1, P))
                A = X2 - 0.5 * (P - X1);
            else
                hasA = false;
            // The same search for the point beside X1, now trying the group line of X1 first and
            // that of X2 last.
            if (alongGroup(all, q, 1, P))
                Bc = P;
            else if (alongGroup(all, q, -1, P))
                Bc = X1 - 0.5 * (P - X1);
            else if (alongGroup(all, p, 1, P))
                Bc = X1 + 0.5 * (P - X2);
            else if (alongGroup(all, p, -1, P))
                Bc = X1 - 0.5 * (P - X2);
            else
                hasB = false;
            if (!hasA && !hasB)
                continue;
            // Straight lines: the arc length is the distance.
            if (distance(X1, X2) > c.ownMm * Mm * 2.0)
                continue;
            // Noted only after the length test, so a stretch too long to be crossed stays visible.
            hidden[i].append({q.s, p.s});
            bool sideA = c.dir == 2;
            if (c.dir == 0) {
                // An angle under 90 degrees between X1->B and X1->X2.
                const QPointF u = Bc - X1, w = X2 - X1;
                // Only the sign of the dot product matters; exactly 0, a right angle, goes to side
                // B.
                sideA = u.x() * w.x() + u.y() * w.y() > 0.0;
            }
            if (sideA ? !hasA : !hasB)
                continue;
            // The piece is centred on the middle of the own stretch and points at the middle of
            // the chosen side. With X1 (0,0), X2 (10,0), Bc (0,10), side B and k 0.5, M is (5,0),
            // N is (0,5), and the piece runs from (7.5,-2.5) to (2.5,2.5).
            const QPointF M = (X1 + X2) / 2.0;
            const QPointF N = sideA ? (X2 + A) / 2.0 : (X1 + Bc) / 2.0;
            out.append(Piece{M - (N - M) * k, M + (N - M) * k});
        }
    }
    return out;
}

bool samePiece(const vCurve& curve, const Piece& p, double tolerance)
{
    // Either end may come first, since the reference does not settle in which direction a piece is
    // drawn.
    const Line l = lineOf(curve);
    return (distance(l.a, p.from) < tolerance && distance(l.b, p.to) < tolerance)
        || (distance(l.a, p.to) < tolerance && distance(l.b, p.from) < tolerance);
}

double widthAtStart(const vCurve& stroke)
{
    // The thickness function is itself a curve, whose node heights are widths.
    const vCurve function(TGraphicsBase(stroke->thicknessFunc()));
    return function->nodes().first().position.y();
}

class AutomaticCrossing : public ::testing::TestWithParam<CrossCase>
{
};

} // namespace

TEST_P(AutomaticCrossing, PutsAPieceAcrossEveryCellInPlaceOfTheStretchAlongTheStroke)
{
    const CrossCase c = GetParam();
    SquareForm square;
    // One grey all over gives every piece the same share `k`, so the reference need not sample the
    // picture.
    const TPict grey = uniformPicture(QColor(c.grey, c.grey, c.grey));
    RenderStrokesData ctx = contextFor(square.form, grey);
    TLinearStrokesTemplate group = linesAt(c.groupAngle, c.groupMm);
    TLinearStrokesTemplate own = linesAt(90.0, c.ownMm);
    group->is_edge = true;
    own->edged_strokes = true;
    own->crossed_dir = c.dir;
    own->length_black = c.Lb;
    own->length_white = c.Lw;
    build(group, ctx);
    build(own, ctx);

    QList<Line> groupLines, ownLines;
    for (const vCurve& s : strokesOf(group))
        groupLines.append(lineOf(s));
    // The lines are taken before crossing, because createCrossedStrokes puts new pieces into the
    // same template.
    const QList<vCurve> before = strokesOf(own);
    for (const vCurve& s : before)
        ownLines.append(lineOf(s));
    ASSERT_GT(ownLines.size(), 10);
    ASSERT_GT(groupLines.size(), 5);

    // The order matters: the group's edges must be in the context before the own strokes are
    // crossed, and the merge comes last because it forms the final set from the others.
    group->createCrossEdges();
    ctx.groupEdges += group->crossEdges;
    own->createCrossedStrokes(&ctx);
    own->mergeIntervals();

    QVector<QVector<QPair<double, double>>> hidden;
    const QVector<Piece> expected = automaticPieces(ownLines, groupLines, c, hidden);
    EXPECT_EQ(!expected.isEmpty(), c.makesPieces);
    // On a square grid every own line crosses every group line: one piece
    // between each two neighbouring group lines.
    if (c.groupAngle == 0.0 && c.makesPieces) {
        // For example, 12 own lines over 6 group lines give 12 * 5 = 60 pieces.
        EXPECT_EQ(expected.size(), ownLines.size() * (groupLines.size() - 1));
    }
    const QList<vCurve> after = strokesOf(own);
    ASSERT_EQ(after.size(), expected.size() + before.size());

    // The pieces come first, each matching one expected piece.
    const double width = widthAtStart(before.first());
    // Each expected piece may be used once, so two equal pieces cannot both match it and hide a
    // missing one.
    QVector<bool> matched(expected.size(), false);
    for (int i = 0; i < expected.size(); ++i) {
        const vCurve piece = after.at(i);
        EXPECT_EQ(piece->strokeCode(), CrossingCode);
        // Set 0 holds what is visible, 2 the dashes, 5 the crossing parts and 6 the merged result.
        // A straight piece has one segment, so its whole length is 0 to 1.
        for (int slot : {0, 1, 5})
            EXPECT_EQ(setOf(piece, slot), (vIntervals{0.0, 1.0})) << "slot " << slot;
        EXPECT_EQ(setOf(piece, 6), (vIntervals{0.0, 1.0}));
        const vCurve function(TGraphicsBase(piece->thicknessFunc()));
        ASSERT_FALSE(function.isNull());
        ASSERT_EQ(function->nodesCount(), 2);
        // Equal widths at both nodes mean that the piece does not taper, and it takes the width
        // with which the first stroke starts.
        EXPECT_NEAR(function->nodes().at(0).position.y(), width, 1e-9);
        EXPECT_NEAR(function->nodes().at(1).position.y(), width, 1e-9);
        int found = -1;
        for (int e = 0; e < expected.size(); ++e)
            if (!matched.at(e) && samePiece(piece, expected.at(e), 1e-6))
                found = e;
        ASSERT_GE(found, 0) << "a piece from (" << lineOf(piece).a.x() << ", " << lineOf(piece).a.y()
                            << ") to (" << lineOf(piece).b.x() << ", " << lineOf(piece).b.y() << ")";
        matched[found] = true;
    }

    // Then the strokes, in their order, without the stretches the pieces replace.
    for (int i = 0; i < before.size(); ++i) {
        const vCurve stroke = after.at(expected.size() + i);
        EXPECT_EQ(stroke, before.at(i));
        EXPECT_EQ(stroke->strokeCode(), -1);
        // Stroke parameters count segments, so fractions of the line are multiplied by `n` before
        // they are compared.
        const double n = vCurveCalculator(stroke).count();
        vIntervals visible{0.0, n};
        for (const auto& range : hidden.at(i))
            visible -= vInterval(range.first * n, range.second * n);
        EXPECT_TRUE(sameSet(setOf(stroke, 0), visible, 1e-4)) << "stroke " << i;
        EXPECT_TRUE(sameSet(setOf(stroke, 2), visible, 1e-4)) << "stroke " << i;
        // This kind of crossing shortens the visible set and leaves the crossing set of the
        // strokes empty; the along-stroke kind below does the reverse.
        EXPECT_TRUE(setOf(stroke, 5).isEmpty());
        EXPECT_TRUE(sameSet(setOf(stroke, 6), visible, 1e-4)) << "stroke " << i;
    }
}

// The greys 0 and 255 single out one length each: 0 with Lb 100 gives k = 1, and 255 with Lw 90
// gives k = 0.9. In the last case crossings lie 3 mm apart, over the limit of 2 * 1 mm.
INSTANTIATE_TEST_SUITE_P(
    Grids, AutomaticCrossing,
    ::testing::Values(CrossCase{"square_cells_side_A", 0.0, 1.0, 1.0, 2, 100, 40.0, 20.0, true},
                      CrossCase{"tall_cells_side_B", 0.0, 1.5, 1.0, 3, 200, 30.0, 70.0, true},
                      CrossCase{"slanted_group_automatic_side", 30.0, 1.0, 1.0, 0, 60, 40.0, 20.0, true},
                      CrossCase{"slanted_other_way", -25.0, 1.2, 1.5, 0, 255, 10.0, 90.0, true},
                      CrossCase{"black_keeps_length_black", 0.0, 1.0, 1.0, 3, 0, 100.0, 0.0, true},
                      // Crossings further apart than two intervals make no piece.
                      CrossCase{"cells_too_tall", 0.0, 3.0, 1.0, 2, 100, 40.0, 20.0, false}),
    [](const ::testing::TestParamInfo<CrossCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------- along-stroke crossing

namespace {

// The picture is black in all these cases, so `invertDotted` and `whiteDownLimit` alone decide the
// value that mixes Lb and Lw.
struct AlongCase
{
    const char* name;
    double groupMm;
    double ownMm;
    bool invertDotted; // on a black picture: value 0 off, near 1 on
    int whiteDownLimit;
    double Lb;
    double Lw;
};

void PrintTo(const AlongCase& c, std::ostream* os)
{
    *os << c.name;
}

class AlongStrokeCrossing : public ::testing::TestWithParam<AlongCase>
{
};

// The value of a black pixel: its grey is 0, or 255 under `invert_dotted`.
double blackValue(const AlongCase& c)
{
    const double z = c.invertDotted ? 255.0 : 0.0;
    if (z <= c.whiteDownLimit)
        return 0.0;
    // Dividing by 256 less the limit keeps the value below 1: an inverted black with limit 128
    // gives 127 / 128.
    return (z - c.whiteDownLimit) / (256.0 - c.whiteDownLimit);
}

} // namespace

TEST_P(AlongStrokeCrossing, KeepsACentredPartOfEveryStretchBetweenCrossings)
{
    const AlongCase c = GetParam();
    SquareForm square;
    RenderStrokesData ctx = contextFor(square.form, uniformPicture(Qt::black));
    TLinearStrokesTemplate group = linesAt(0.0, c.groupMm);
    TLinearStrokesTemplate own = linesAt(90.0, c.ownMm);
    group->is_edge = true;
    own->edged_strokes = true;
    own->crossed_dir = 1;
    own->invert_dotted = c.invertDotted;
    own->white_down_limit = c.whiteDownLimit;
    own->length_black = c.Lb;
    own->length_white = c.Lw;
    build(group, ctx);
    build(own, ctx);
    QList<Line> groupLines, ownLines;
    for (const vCurve& s : strokesOf(group))
        groupLines.append(lineOf(s));
    const QList<vCurve> strokes = strokesOf(own);
    for (const vCurve& s : strokes)
        ownLines.append(lineOf(s));

    group->createCrossEdges();
    ctx.groupEdges += group->crossEdges;
    own->createCrossedStrokes(&ctx);
    own->mergeIntervals();
    // Compares the strokes themselves in order, not only their number: this crossing changes
    // interval sets and nothing else in the list.
    ASSERT_EQ(strokesOf(own), strokes) << "no strokes are made or dropped";

    const QVector<Cross> all = allCrossings(ownLines, groupLines);
    const double B = blackValue(c);
    // A value of exactly 0 bypasses the formula and cuts nothing. Otherwise `frac` comes off each
    // end: with Lb 40, Lw 20 and a value of 255 / 256 it is about 0.4, so a stretch from 0.2 to
    // 0.3 keeps 0.24 to 0.26.
    const double frac = B == 0.0 ? 0.0 : (1.0 - B) * (0.5 - c.Lb / 200.0) + B * (0.5 - c.Lw / 200.0);
    const double reach = c.ownMm * Mm * 5.0;
    for (int i = 0; i < strokes.size(); ++i) {
        const vCurve& stroke = strokes.at(i);
        const double n = vCurveCalculator(stroke).count();
        QVector<Cross> v = alongOwn(all, i);
        ASSERT_FALSE(v.isEmpty());
        // The stroke's end closes the last stretch.
        v.append(Cross{i, -1, 1.0, 0.0, ownLines.at(i).b});
        vIntervals kept;
        vIntervals dashes{0.0, n};
        for (int j = 0; j + 1 < v.size(); ++j) {
            // A stretch that is too long is neither cut from the dashes nor added to the kept
            // parts, so it still shows whole.
            if (distance(v.at(j).at, v.at(j + 1).at) > reach)
                continue;
            const double o = v.at(j).s * n, w = v.at(j + 1).s * n;
            const double d = frac * (w - o);
            // With frac at 0.5 both ends meet and rounding could swap them; min and max keep the
            // interval in order.
            kept += vInterval(std::min(o + d, w - d), std::max(o + d, w - d));
            dashes -= vInterval(o, w);
        }
        EXPECT_TRUE(sameSet(setOf(stroke, 5), kept, 1e-4)) << "stroke " << i;
        EXPECT_TRUE(sameSet(setOf(stroke, 2), dashes, 1e-4)) << "stroke " << i;
        EXPECT_EQ(setOf(stroke, 0), (vIntervals{0.0, n})) << "the visible set stays";
        // The whole stroke is visible here, so the final set is simply the dashes joined with the
        // kept parts.
        vIntervals shown = dashes;
        shown += kept;
        EXPECT_TRUE(sameSet(setOf(stroke, 6), shown, 1e-4)) << "stroke " << i;
    }
}

// Two cases have both lengths at 0 and opposite results: limit 255 makes the value 0, so all is
// kept, while limit 0 makes frac 0.5, so nothing is. In the last case crossings are 4 mm apart,
// over 5 * 0.5 mm.
INSTANTIATE_TEST_SUITE_P(
    Pictures, AlongStrokeCrossing,
    ::testing::Values(AlongCase{"bright_keeps_length_white", 1.0, 1.0, true, 0, 40.0, 20.0},
                      AlongCase{"bright_above_the_lower_limit", 1.5, 1.0, true, 128, 30.0, 60.0},
                      // A value of exactly 0 keeps every stretch whole.
                      AlongCase{"dark_keeps_everything", 1.0, 1.0, false, 0, 40.0, 20.0},
                      AlongCase{"below_the_lower_limit", 1.0, 1.0, true, 255, 0.0, 0.0},
                      AlongCase{"nothing_kept", 1.0, 1.0, true, 0, 0.0, 0.0},
                      // Crossings further apart than five intervals are left alone.
                      AlongCase{"stretches_too_long", 4.0, 0.5, true, 0, 40.0, 20.0}),
    [](const ::testing::TestParamInfo<AlongCase>& info) { return std::string(info.param.name); });

TEST(AlongStrokeCrossing, WithoutCrossingsLeavesTheDashAndCrossingSetsAlone)
{
    SquareForm square;
    RenderStrokesData ctx = contextFor(square.form, uniformPicture(Qt::black));
    TLinearStrokesTemplate own = linesAt(90.0, 1.0);
    own->edged_strokes = true;
    build(own, ctx);
    const QList<vCurve> strokes = strokesOf(own);
    ASSERT_FALSE(strokes.isEmpty());
    // Planted values that would be lost if either kind of crossing reset the sets before finding
    // that there are no edges.
    strokes.first()->setAuxValues(2, {1.0, 2.0});
    strokes.first()->setAuxValues(5, {3.0, 4.0});
    for (int dir : {0, 1}) {
        own->crossed_dir = dir;
        own->createCrossedStrokes(&ctx);
        EXPECT_EQ(strokesOf(own), strokes);
        EXPECT_EQ(setOf(strokes.first(), 2), (vIntervals{1.0, 2.0}));
        EXPECT_EQ(setOf(strokes.first(), 5), (vIntervals{3.0, 4.0}));
        // The second stroke was given no dash set, and none may be created for it either.
        EXPECT_TRUE(setOf(strokes.at(1), 2).isEmpty());
    }
}

// ------------------------------------------------------ short pieces

TEST(CrossedStrokes, DropShortVisiblePiecesAfterTheFirst)
{
    // A line 100 long in one piece: parameters are hundredths of its length.
    const struct
    {
        const char* name;
        bool edged;
        double intervalMm;
        int dir;
        vIntervals visible;
        vIntervals want;
    } cases[] = {
        {"second_piece_short", true, 2.0, 4, {0.0, 0.1, 0.5, 0.52, 0.8, 1.0}, {0.0, 0.1, 0.8, 1.0}},
        {"first_piece_stays", true, 2.0, 4, {0.0, 0.01, 0.5, 1.0}, {0.0, 0.01, 0.5, 1.0}},
        {"pieces_long_enough", true, 0.5, 4, {0.0, 0.1, 0.5, 0.52, 0.8, 1.0}, {0.0, 0.1, 0.5, 0.52, 0.8, 1.0}},
        {"no_interval", true, 0.0, 4, {0.0, 0.1, 0.5, 0.5001, 0.8, 1.0}, {0.0, 0.1, 0.5, 0.5001, 0.8, 1.0}},
        {"crossing_off", false, 2.0, 4, {0.0, 0.1, 0.5, 0.52, 0.8, 1.0}, {0.0, 0.1, 0.5, 0.52, 0.8, 1.0}},
        // A crossing with no group edges changes nothing more.
        {"with_automatic_crossing", true, 2.0, 0, {0.0, 0.1, 0.5, 0.52, 0.8, 1.0}, {0.0, 0.1, 0.8, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLinearStrokesTemplate t = linesAt(0.0, c.intervalMm);
        // Set by hand in scene units, as the template is never built in this test.
        t->interval = c.intervalMm * Mm;
        t->edged_strokes = c.edged;
        t->crossed_dir = c.dir;
        const vCurve line(QPointF(0, 10), QPointF(100, 10));
        line->setAuxValues(0, c.visible);
        t->source_curves->add(line);
        t->add(line);
        RenderStrokesData ctx;
        t->createCrossedStrokes(&ctx);
        EXPECT_EQ(setOf(line, 0), c.want);
        // Dropping a piece shortens the visible set; the stroke itself remains and no new one is
        // made.
        EXPECT_EQ(t->getChildsCount(), 1);
    }
}

// ------------------------------------------------------ interval sets

TEST(IntervalSets, InitialiseTheWholeStrokeAndMergeIntoTheFinalSet)
{
    TLinearStrokesTemplate t = linesAt(0.0, 1.0);
    // Three nodes make two segments, so a whole stroke is 0 to 2 and cannot be mistaken for a
    // plain 0 to 1.
    const vCurve line(QVector<QPointF>{QPointF(0, 0), QPointF(50, 0), QPointF(100, 0)}, false);
    t->source_curves->add(line);
    t->add(line);
    t->initIntervals(2);
    EXPECT_EQ(setOf(line, 2), (vIntervals{0.0, 2.0}));

    // With both switches off, the dash and crossing sets are ignored even when filled. With one
    // on, they are joined and clipped to the visible set, unless both are empty. The last case
    // joins to 0 to 1 and 1.7 to 2, which 0.2 to 1.8 clips to 0.2 to 1 and 1.7 to 1.8.
    const struct
    {
        const char* name;
        bool dotted;
        bool edged;
        vIntervals dashes;
        vIntervals crossing;
        vIntervals want;
    } cases[] = {
        {"both_off_copies_visible", false, false, {0.0, 0.5}, {1.0, 1.2}, {0.2, 1.8}},
        {"no_dash_or_crossing_set", true, false, {}, {}, {0.2, 1.8}},
        {"dashes_within_visible", true, false, {0.0, 0.5, 1.0, 2.0}, {}, {0.2, 0.5, 1.0, 1.8}},
        {"crossing_within_visible", false, true, {}, {1.5, 2.0}, {1.5, 1.8}},
        {"dashes_and_crossing", true, true, {0.0, 0.5}, {0.4, 1.0, 1.7, 2.0}, {0.2, 1.0, 1.7, 1.8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t->enbl_dotted = c.dotted;
        t->edged_strokes = c.edged;
        line->setAuxValues(0, {0.2, 1.8});
        line->setAuxValues(2, c.dashes);
        line->setAuxValues(5, c.crossing);
        t->mergeIntervals();
        EXPECT_EQ(setOf(line, 6), c.want);
    }
}

TEST(IntervalSets, MergingLeavesAGapOfExactlyTheDistanceOpen)
{
    TLinearStrokesTemplate t = linesAt(0.0, 1.0);
    // A length of 64 makes the gap from 0.25 to 0.5 exactly 16, with no rounding to blur the
    // comparison at the limit.
    const vCurve line(QPointF(0, 0), QPointF(64, 0));
    t->add(line);
    line->setAuxValues(0, {0.0, 0.25, 0.5, 1.0});
    t->mergeIntervals(0, 16.0);
    EXPECT_EQ(setOf(line, 0), (vIntervals{0.0, 0.25, 0.5, 1.0}));
    t->mergeIntervals(0, 16.5);
    EXPECT_EQ(setOf(line, 0), (vIntervals{0.0, 1.0}));
    // Only gaps between intervals are closed: even a huge distance does not stretch a lone
    // interval to the stroke's ends.
    line->setAuxValues(0, {0.25, 0.5});
    t->mergeIntervals(0, 1000.0);
    EXPECT_EQ(setOf(line, 0), (vIntervals{0.25, 0.5}));
}

TEST(IntervalSets, EdgesFollowTheWholeStrokeOrTheVisiblePiecesWithTheirStrokeCode)
{
    TLinearStrokesTemplate t = linesAt(0.0, 1.0);
    const vCurve a(QPointF(0, 10), QPointF(100, 10));
    const vCurve b(QPointF(0, 20), QPointF(100, 20));
    const vCurve c(QPointF(0, 30), QPointF(100, 30));
    a->setStrokeCode(7);
    a->setAuxValues(0, {0.0, 0.25, 0.5, 0.75});
    c->setAuxValues(0, {0.0, 1.0});
    // `b` is left without a visible set on purpose; it must appear in the first list and be absent
    // from the second.
    for (const vCurve& s : {a, b, c})
        t->source_curves->add(s);

    QList<Edge> whole;
    // The second argument comes back as each edge's tag and the stroke's place as its item. A last
    // argument of -1 follows whole strokes; otherwise it is the number of the interval set to
    // follow.
    t->getEdges(whole, 3, -1);
    QVector<double> covered(3, 0.0);
    for (const Edge& e : whole) {
        EXPECT_EQ(e.tag, 3);
        ASSERT_TRUE(e.item >= 0 && e.item < 3);
        EXPECT_NEAR(e.left.y(), 10.0 * (e.item + 1), 1e-9);
        // Widths are added up because a stroke may be split into several edges; their sum does not
        // depend on how.
        covered[e.item] += e.right.x() - e.left.x();
    }
    for (double length : covered)
        EXPECT_NEAR(length, 100.0, 1e-6);

    // The list starts with one blank edge to show that getEdges appends, which is why the loop
    // below begins at 1.
    QList<Edge> visible{Edge()};
    t->getEdges(visible, 0, 0);
    ASSERT_GT(visible.size(), 1);
    EXPECT_EQ(visible.first().tag, Edge().tag) << "appended to what the list held";
    covered.fill(0.0);
    for (int i = 1; i < visible.size(); ++i) {
        const Edge& e = visible.at(i);
        EXPECT_EQ(e.tag, 0);
        ASSERT_TRUE(e.item == 0 || e.item == 2) << "the stroke without a visible set gives none";
        // A cut piece must carry the code of the stroke it came from, although it is a curve of
        // its own.
        EXPECT_EQ(e.curve->strokeCode(), e.item == 0 ? 7 : -1);
        EXPECT_FALSE(e.curve == (e.item == 0 ? a : c)) << "the edges follow cut pieces";
        covered[e.item] += e.right.x() - e.left.x();
    }
    EXPECT_NEAR(covered[0], 50.0, 1e-6);
    EXPECT_NEAR(covered[2], 100.0, 1e-6);
}

// ------------------------------------------------------ free helpers

TEST(CurveLengthBetween, SumsWholeAndPartialPiecesInEitherOrder)
{
    // Straight pieces of lengths 10, 20 and 50: each parameter runs evenly.
    const vCurve path(QVector<QPointF>{QPointF(0, 0), QPointF(10, 0), QPointF(10, 20), QPointF(40, 60)}, false);
    const vCurveCalculator calc(path);
    ASSERT_EQ(calc.count(), 3);
    const double lengths[] = {10.0, 20.0, 50.0};
    // The reference length from the start to `t`, with `t` held to the curve. From 0.5 to 2.5 it
    // gives (10 + 20 + 25) - 5 = 50.
    auto upTo = [&](double t) {
        t = std::max(0.0, std::min(3.0, t));
        double sum = 0.0;
        for (int k = 0; k < 3; ++k)
            sum += lengths[k] * std::max(0.0, std::min(1.0, t - k));
        return sum;
    };
    // Covers swapped ends, bounds on a node, empty ranges and parameters beyond either end, where
    // only the part on the curve counts.
    const double pairs[][2] = {{0.2, 0.7}, {0.7, 0.2}, {0.5, 2.5}, {2.5, 0.5}, {1.0, 2.0},
                               {0.0, 3.0}, {1.25, 1.25}, {2.0, 2.0}, {-1.0, 1.5}, {2.5, 7.0}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(QString("%1 %2").arg(p[0]).arg(p[1]).toStdString());
        const double expected = std::abs(upTo(p[1]) - upTo(p[0]));
        EXPECT_NEAR(curveLengthBetween(calc, 5, p[0], p[1]), expected, 1e-9);
    }
    EXPECT_EQ(curveLengthBetween(vCurveCalculator(), 5, 0.0, 1.0), 0.0);
}

TEST(CurveLengthBetween, ParametersFarOffTheCurveCountOnlyItsPieces)
{
    const vCurve path(QVector<QPointF>{QPointF(0, 0), QPointF(10, 0), QPointF(10, 20)}, false);
    const vCurveCalculator calc(path);
    // Stepping through every whole parameter between such bounds would hardly end, so the time is
    // limited too. CPU time of the thread is measured so that a busy machine does not fail the
    // test.
    const testsupport::ThreadCpuClock clock;
    EXPECT_NEAR(curveLengthBetween(calc, 5, -1e15, 1e15), 30.0, 1e-9);
    // Half of the first piece and all of the second: 5 + 20.
    EXPECT_NEAR(curveLengthBetween(calc, 5, 0.5, 1e18), 25.0, 1e-9);
    EXPECT_EQ(curveLengthBetween(calc, 5, 0.0, std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_LT(clock.elapsed(), std::chrono::seconds(5));
}

namespace {

struct ValueCase
{
    const char* name;
    QRgb colour;
    QPointF at; // scene point; the picture lies at 1:1 from the origin
    // This inverts the channels before the grey is formed, `invertDotted` the grey afterwards. The
    // rounding differs: the same colour gives 128 one way and 255 - 126 = 129 the other.
    bool channelInvert;
    bool invertDotted;
    // A grey at or below this gives 0; above it the value is (grey - limit) / (256 - limit), so
    // 126 over a limit of 100 gives 26 / 156.
    int whiteDownLimit;
    // Makes `downlimit` take the place of `uplimit`: with it set, 200 and 55 give the same 160 as
    // an `uplimit` of 55 without it.
    bool invertCont;
    int uplimit;
    int downlimit;
    double blend;
    double expected;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class DashPictureValue : public ::testing::TestWithParam<ValueCase>
{
};

} // namespace

TEST_P(DashPictureValue, ScalesTheGreyBetweenTheLimits)
{
    const ValueCase c = GetParam();
    TLinearStrokesTemplate t = linesAt(0.0, 1.0);
    t->channel_invert = c.channelInvert;
    t->invert_dotted = c.invertDotted;
    t->white_down_limit = c.whiteDownLimit;
    t->invert_cont = c.invertCont;
    t->uplimit = c.uplimit;
    t->downlimit = c.downlimit;
    StrokeRenderWork work(t.data());
    work.image = QImage(20, 20, QImage::Format_ARGB32);
    work.image.fill(c.colour);
    // QRect takes both corners as inside, so this covers 19 by 19 pixels and leaves out the last
    // row and column of the picture. A point at x = 19.5 therefore counts as outside.
    work.sampleRect = QRect(QPoint(0, 0), QPoint(18, 18));
    SmoothPixelGetter getter(&work.image, 0);
    // Points as far off as 1e300 do not fit an integer pixel position, yet must give the same
    // value as any other point outside.
    const double value = dashPictureValue(work, c.at, getter, c.blend);
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_DOUBLE_EQ(value, c.expected);
}

// Expected values from the grey g = (11 r + 16 g + 5 b) >> 5 of the colour.
INSTANTIATE_TEST_SUITE_P(
    Values, DashPictureValue,
    ::testing::Values(
        ValueCase{"black", qRgb(0, 0, 0), {5.5, 5.5}, false, false, 0, false, 0, 255, 0.0, 0.0},
        ValueCase{"white", qRgb(255, 255, 255), {5.5, 5.5}, false, false, 0, false, 0, 255, 0.0, 255.0 / 256.0},
        // grey (11*200 + 16*100 + 5*50) >> 5 = 126
        ValueCase{"colour", qRgb(200, 100, 50), {5.5, 5.5}, false, false, 0, false, 0, 255, 0.0, 126.0 / 256.0},
        ValueCase{"below_the_lower_limit", qRgb(200, 100, 50), {5.5, 5.5}, false, false, 126, false, 0, 255, 0.0, 0.0},
        ValueCase{"above_the_lower_limit", qRgb(200, 100, 50), {5.5, 5.5}, false, false, 100, false, 0, 255, 0.0, 26.0 / 156.0},
        // lim = 255 - 55 = 200: trunc(126 * 255 / 200) = 160
        ValueCase{"upper_limit", qRgb(200, 100, 50), {5.5, 5.5}, false, false, 0, false, 55, 255, 0.0, 160.0 / 256.0},
        ValueCase{"upper_limit_reached", qRgb(250, 250, 250), {5.5, 5.5}, false, false, 0, false, 55, 255, 0.0, 255.0 / 256.0},
        ValueCase{"lower_window_limit_when_inverted", qRgb(200, 100, 50), {5.5, 5.5}, false, false, 0, true, 200, 55, 0.0, 160.0 / 256.0},
        ValueCase{"inverted_grey", qRgb(200, 100, 50), {5.5, 5.5}, false, true, 0, false, 0, 255, 0.0, 129.0 / 256.0},
        // ~(200, 100, 50) = (55, 155, 205): (605 + 2480 + 1025) >> 5 = 128
        ValueCase{"inverted_channels", qRgb(200, 100, 50), {5.5, 5.5}, true, false, 0, false, 0, 255, 0.0, 128.0 / 256.0},
        // blend 0.5 pulls 126 to trunc(126 + 129 * 0.5) = 190
        ValueCase{"blend_halfway", qRgb(200, 100, 50), {5.5, 5.5}, false, false, 0, false, 0, 255, 0.5, 190.0 / 256.0},
        ValueCase{"blend_none", qRgb(200, 100, 50), {5.5, 5.5}, false, false, 0, false, 0, 255, -0.5, 126.0 / 256.0},
        // Outside the sample rectangle: blue 128, a grey of 20, or 235 inverted.
        ValueCase{"outside", qRgb(255, 255, 255), {19.5, 5.5}, false, false, 0, false, 0, 255, 0.0, 20.0 / 256.0},
        ValueCase{"outside_inverted", qRgb(255, 255, 255), {5.5, -1.5}, true, false, 0, false, 0, 255, 0.0, 235.0 / 256.0},
        ValueCase{"far_outside", qRgb(255, 255, 255), {1e300, -1e300}, false, false, 0, false, 0, 255, 0.0, 20.0 / 256.0},
        // An upper limit at full brightness leaves no range: white.
        ValueCase{"no_range_left", qRgb(200, 100, 50), {5.5, 5.5}, false, false, 100, false, 255, 255, 0.0, 155.0 / 156.0}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });
