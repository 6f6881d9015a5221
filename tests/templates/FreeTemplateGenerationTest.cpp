// The free template's generation modes against lines, distances and dots
// computed here from the settings.
#include "templates/advanced/TFreeCurveStrokesTemplate.h"

#include "geometry/SmoothPixelGetter.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/FormCalculator.h"
#include "templates/TPict.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// A rectangular one-cell form and a render context over it, its template
// transform mapping the rectangle onto the unit square.
struct Scene
{
    // The context below keeps a raw pointer to this form, so the form is declared first and is
    // destroyed after the context. Both must stay in the same object for as long as a generation
    // runs.
    FormCalculator form;
    RenderStrokesData ctx;
    // The form's rectangle in points; tests turn points into template coordinates by dividing by
    // its width and height.
    QRectF rect;

    explicit Scene(const QRectF& r) : rect(r)
    {
        // The corners run round the rectangle from the top left, and the curve is closed, so the
        // grid is built on a full outline. The checks in this constructor are EXPECTs because an
        // ASSERT returns from its function, which a constructor does not allow.
        const vCurve outline(QVector<QPointF>{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, true);
        EXPECT_TRUE(form.createGrid(outline, 2, 2, 2, 2));
        form._init_transform();
        ctx.formCalculator = &form;
        // Both polygons list their corners in the same order, since quadToQuad pairs them by
        // index. For the rectangle (10, 20, 100, 50) the point (100, 55) maps to (0.9, 0.7).
        QPolygonF from;
        from << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
        QPolygonF to;
        to << QPointF(0, 0) << QPointF(1, 0) << QPointF(1, 1) << QPointF(0, 1);
        EXPECT_TRUE(QTransform::quadToQuad(from, to, ctx.formTransform));
    }
    // A copied context would still point to the form of the scene it was copied from, so copying
    // is ruled out.
    Scene(const Scene&) = delete;
};

// Returns a template in the given generation mode with its other settings as constructed. In these
// tests 0 is the hand mode, 1 the blends, 2 the norm mode, 3 to 5 the level lines, 6 the mask and
// 7 the dots.
TFreeCurveStrokesTemplate newFree(int mode)
{
    // The template is constructed with a null current document; the scope object lives until the
    // function returns.
    CurrentDocumentScope none{TGraphicsBase()};
    TFreeCurveStrokesTemplate t;
    t->type_conv = mode;
    return t;
}

// A straight curve between two points, in template coordinates wherever it is handed to a
// template.
vCurve segment(double x0, double y0, double x1, double y1)
{
    return vCurve(QPointF(x0, y0), QPointF(x1, y1));
}

// The lines of the last generation, in the order they were made. A template without a source group
// gives an empty list, so a test can count lines without checking for null first.
QList<vCurve> sources(const TFreeStrokesTemplate& t)
{
    QList<vCurve> out;
    if (t->source_curves.isNull())
        return out;
    for (const TGraphicsBase& item : t->source_curves->children())
        out.append(vCurve(item));
    return out;
}

// The y of a line whose every point lies at one height; NaN otherwise.
double flatY(const vCurve& curve, double tolerance)
{
    // Each node is compared with the first one, whose height is also the value returned. No
    // comparison with NaN holds, so a curve that is empty or not level makes the EXPECT_NEAR in
    // expectHeights fail.
    const QVector<vNode>& nodes = curve->nodes();
    if (nodes.isEmpty())
        return std::nan("");
    const double y = nodes.first().position.y();
    for (const vNode& node : nodes)
        if (std::abs(node.position.y() - y) > tolerance)
            return std::nan("");
    return y;
}

// Sorting lets a test state which heights must be there without depending on the order in which a
// mode makes its lines.
QVector<double> sortedHeights(const QList<vCurve>& curves, double tolerance)
{
    QVector<double> ys;
    for (const vCurve& curve : curves)
        ys.append(flatY(curve, tolerance));
    std::sort(ys.begin(), ys.end());
    return ys;
}

void expectHeights(const QVector<double>& got, const QVector<double>& want, double tolerance)
{
    // The sizes must agree before the loop indexes both lists. ASSERT leaves only this helper, so
    // the calling test goes on with its remaining checks.
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got.at(i), want.at(i), tolerance) << i;
}

} // namespace

// ------------------------------------------------------------ hand mode

TEST(FreeTemplateHand, DrawsExactlyTheTemplateCurvesWhateverTheInterval)
{
    // From far below to far above an ordinary spacing: two curves must come out as two lines each
    // time, since hand mode draws what the user drew.
    for (double interval : {0.5, 2.83, 40.0}) {
        Scene scene(QRectF(0, 0, 120, 80));
        const TFreeCurveStrokesTemplate t = newFree(0);
        t->interval = interval;
        const vCurve a = segment(0.1, 0.2, 0.9, 0.3);
        const vCurve b = segment(0.2, 0.8, 0.7, 0.6);
        t.addTemplateCurves({a, b});
        t->createStrokes(&scene.ctx);
        const QList<vCurve> out = sources(t);
        ASSERT_EQ(out.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const vCurve& line = out.at(i);
            const vCurve& curve = i == 0 ? a : b;
            const QPointF p0 = curve->nodes().first().position;
            const QPointF p1 = curve->nodes().last().position;
            EXPECT_EQ(line->nodes().first().position, p0);
            EXPECT_NEAR(line->nodes().last().position.x(), p1.x(), 1e-12);
            EXPECT_NEAR(line->nodes().last().position.y(), p1.y(), 1e-12);
            // Four nodes per point of length through the form, on the curve.
            const double length = std::hypot((p1.x() - p0.x()) * 120.0, (p1.y() - p0.y()) * 80.0);
            // The length is rounded to whole points first. Curve a runs 96 points across and 8
            // down, 96.33 long, so it gets 96 * 4 + 1 = 385 nodes; curve b is 62.1 long and gets
            // 249.
            EXPECT_EQ(line->nodesCount(), int(std::floor(length + 0.5)) * 4 + 1);
            for (const vNode& node : line->nodes()) {
                const QPointF d = node.position - p0;
                const QPointF e = p1 - p0;
                // The cross product of the node's offset and the whole chord is zero exactly when
                // the node lies on the line through both ends.
                EXPECT_NEAR(d.x() * e.y() - d.y() * e.x(), 0.0, 1e-12);
            }
        }
        EXPECT_FALSE(t->needSources);
        EXPECT_TRUE(t->needContinuity);
        EXPECT_TRUE(t->needColors);
        EXPECT_EQ(t->sourceRect, QRectF(0, 0, 120, 80));
    }
}

TEST(FreeTemplateHand, CurvesArePiecesInsideTheUnitSquare)
{
    Scene scene(QRectF(0, 0, 100, 100));
    const TFreeCurveStrokesTemplate t = newFree(0);
    // Half of this curve lies left of the form. One line from x = 0 to x = 0.5 must remain: the
    // outer part is cut off, and the curve is not dropped as a whole.
    t.addTemplateCurve(segment(-0.5, 0.5, 0.5, 0.5));
    t->createStrokes(&scene.ctx);
    const QList<vCurve> out = sources(t);
    ASSERT_EQ(out.size(), 1);
    const QRectF box = out.first()->boundingRect();
    EXPECT_NEAR(box.left(), 0.0, 1e-9);
    EXPECT_NEAR(box.right(), 0.5, 1e-9);
}

// ------------------------------------------------------------ the blends

namespace {

// The distances from the first curve at which the smooth blend puts its
// lines along an allocation path of length L.
QVector<double> blendDistances(double pathLength, double interval, double vertDisp)
{
    QVector<double> out;
    // The number of gaps is rounded to the nearest whole number and the spacing then stretched or
    // squeezed to fit. A path of 40 at interval 4.5 gives 8.89, so 9 gaps of 4.44.
    const long long n = (long long)std::floor(pathLength / interval + 0.5);
    // Reached when the path is shorter than half an interval. Returning here also keeps the
    // division below away from zero.
    if (n == 0)
        return out;
    const double spacing = pathLength / n;
    // The shift is a percentage of the interval as set, not of the fitted spacing: at interval 5 a
    // vertDisp of 50 moves the first line by 2.5 points.
    const double step = interval * vertDisp / 100.0;
    // With no shift there is a line on both ends of the path, n + 1 in all. Counting by k instead
    // of adding up the spacing keeps the last line from being lost to rounding.
    if (step == 0.0) {
        for (long long k = 0; k <= n; ++k)
            out.append(k * spacing);
        return out;
    }
    // A shifted family starts at the shift and stops short of the path's end; the small margin
    // drops a line that rounding would put just before it. For a path of 40 at interval 5, a shift
    // of 2.5 gives 2.5 to 37.5, eight lines, and a shift of -2.5 gives one more at -2.5.
    for (double d = step; d < pathLength - 1e-4; d += spacing)
        out.append(d);
    return out;
}

// One setting of the smooth blend. The name becomes part of the test's name, so it must be unique
// within the suite.
struct BlendCase
{
    const char* name;
    // In points, while curveYs is in template coordinates on a form 100 points high.
    double interval;
    // Percent of the interval; a negative value starts the family before the first curve.
    double vertDisp;
    QVector<double> curveYs; // template y of the straight curves
};

// An empty fixture that only carries the parameter; each test builds its own scene and template.
class FreeTemplateBlend : public ::testing::TestWithParam<BlendCase>
{
};

} // namespace

TEST_P(FreeTemplateBlend, LinesLieAnIntervalApartAlongTheAllocationPath)
{
    const BlendCase c = GetParam();
    const double height = 100.0;
    Scene scene(QRectF(0, 0, 200, height));
    const TFreeCurveStrokesTemplate t = newFree(1);
    t->interval = c.interval;
    t->vert_disp = c.vertDisp;
    // Level curves with the same ends, one above the other, make the allocation path a straight
    // vertical line. Its length is then simply the height between the first and the last curve,
    // which is why curveYs has to be in rising order.
    for (double y : c.curveYs)
        t.addTemplateCurve(segment(0.1, y, 0.9, y));
    t->createStrokes(&scene.ctx);

    const double path = (c.curveYs.last() - c.curveYs.first()) * height;
    QVector<double> want;
    // Distances are in points from the first curve, so dividing by the form's height brings them
    // back to template coordinates. A distance of 2.5 below a curve at 0.2 is expected at 0.225.
    for (double d : blendDistances(path, c.interval, c.vertDisp))
        want.append(c.curveYs.first() + d / height);
    const QList<vCurve> out = sources(t);
    expectHeights(sortedHeights(out, 1e-9), want, 1e-9);
    for (const vCurve& line : out) {
        // Since all curves share their ends, a blended line must span the same width, extrapolated
        // lines included.
        EXPECT_NEAR(line->boundingRect().left(), 0.1, 1e-9);
        EXPECT_NEAR(line->boundingRect().right(), 0.9, 1e-9);
    }
}

// Some counts to check against: fewLines divides 40 points by 15, rounds 2.67 to 3 gaps and draws
// four lines at a spacing of 13.33. In shiftBeyondANarrowGap the first line lies 4 points before
// the first curve while the first gap is only 2 points wide, so it is extrapolated by two whole
// gaps to 0.16.
INSTANTIATE_TEST_SUITE_P(
    Families, FreeTemplateBlend,
    ::testing::Values(BlendCase{"evenSplit", 5.0, 0.0, {0.2, 0.6}},
                      BlendCase{"roundedCount", 4.5, 0.0, {0.2, 0.6}},
                      BlendCase{"halfShift", 5.0, 50.0, {0.2, 0.6}},
                      BlendCase{"quarterShift", 4.0, 25.0, {0.1, 0.7}},
                      // The line on the inner curve is drawn once.
                      BlendCase{"innerCurve", 5.0, 0.0, {0.2, 0.4, 0.6}},
                      BlendCase{"innerCurveShifted", 5.0, 50.0, {0.2, 0.4, 0.6}},
                      BlendCase{"fewLines", 15.0, 0.0, {0.2, 0.6}},
                      // Lines before the first curve are extrapolated from the first
                      // gap, also more than a gap away.
                      BlendCase{"negativeShift", 5.0, -50.0, {0.2, 0.6}},
                      BlendCase{"shiftBeyondANarrowGap", 5.0, -80.0, {0.2, 0.22, 0.6}}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST(FreeTemplateBlendEdges, OneCurveDrawsItselfOrSpansTheExpandedFamily)
{
    Scene scene(QRectF(0, 0, 100, 100));
    const TFreeCurveStrokesTemplate t = newFree(1);
    t->interval = 10.0;
    t.addTemplateCurve(segment(0.3, 0.5, 0.7, 0.5));
    t->createStrokes(&scene.ctx);
    // A single curve leaves no path to divide, so the interval plays no part and the curve itself
    // is the only line.
    expectHeights(sortedHeights(sources(t), 1e-12), {0.5}, 1e-12);

    // The added lines lie a chord's length (0.4) on either side.
    t->is_expand_curves = true;
    // The same template is generated again, so the line of the first run must be replaced, not
    // added to. The family now runs from 0.1 to 0.9, which is 80 points: eight gaps of 10 and nine
    // lines.
    t->createStrokes(&scene.ctx);
    QVector<double> want;
    for (int k = 0; k <= 8; ++k)
        want.append(0.1 + k * 0.1);
    expectHeights(sortedHeights(sources(t), 1e-9), want, 1e-9);
}

TEST(FreeTemplateBlendEdges, APathShorterThanHalfAnIntervalGeneratesNothing)
{
    Scene scene(QRectF(0, 0, 100, 100));
    const TFreeCurveStrokesTemplate t = newFree(1);
    t->interval = 10.0;
    // The curves lie 4 points apart: 4 / 10 + 0.5 = 0.9, which rounds down to no gaps. Not even
    // the curves themselves are drawn then, unlike the case of a single curve.
    t.addTemplateCurves({segment(0.1, 0.5, 0.9, 0.5), segment(0.1, 0.54, 0.9, 0.54)});
    t->createStrokes(&scene.ctx);
    EXPECT_TRUE(sources(t).isEmpty());
}

TEST(FreeTemplateBlendEdges, UnevenGapsShareOneSpacingAlongThePath)
{
    // Gaps of 10 and 30 points: the lines go on across the inner curve at
    // the spacing of the whole path, the carry taken into the next gap.
    Scene scene(QRectF(0, 0, 100, 100));
    const TFreeCurveStrokesTemplate t = newFree(1);
    t->interval = 5.0;
    // Any smoothness but 0 takes the smooth blend here; the hard blend, with smoothness 0, is
    // tested on its own below.
    t->smoothness = 3;
    t.addTemplateCurves({segment(0.1, 0.2, 0.9, 0.2), segment(0.1, 0.3, 0.9, 0.3), segment(0.1, 0.6, 0.9, 0.6)});
    t->createStrokes(&scene.ctx);
    QVector<double> want;
    // The path is 40 points long, so eight gaps of 5. The line at 0.3 falls on the inner curve and
    // may appear only once, which the size check in expectHeights makes sure of.
    for (int k = 0; k <= 8; ++k)
        want.append(0.2 + k * 0.05);
    expectHeights(sortedHeights(sources(t), 1e-9), want, 1e-9);
}

TEST(FreeTemplateHardBlend, LinesFollowTheBackboneAndSkipTheLastCurve)
{
    struct Case
    {
        double vertDisp;
        QVector<double> ys;
    };
    for (const Case& c : {Case{0.0, {0.2, 0.3, 0.4, 0.5}}, Case{50.0, {0.25, 0.35, 0.45, 0.55}}}) {
        Scene scene(QRectF(0, 0, 100, 100));
        const TFreeCurveStrokesTemplate t = newFree(1);
        t->smoothness = 0;
        t->interval = 10.0;
        t->vert_disp = c.vertDisp;
        // The second curve has a node in its middle: its two pieces make the lines.
        const vCurve a = segment(0.1, 0.2, 0.9, 0.2);
        const vCurve b(QVector<QPointF>{QPointF(0.1, 0.6), QPointF(0.5, 0.6), QPointF(0.9, 0.6)}, false);
        t.addTemplateCurves({a, b});
        t->createStrokes(&scene.ctx);
        const QList<vCurve> out = sources(t);
        // Heights may be off by 1e-3, a tenth of a point here, because the hard blend finds its
        // places by stepping along the backbone. Each line must still be level to 1e-9.
        expectHeights(sortedHeights(out, 1e-9), c.ys, 1e-3);
        for (const vCurve& line : out) {
            // Curve a has one piece and curve b two, so two pieces show that the lines take the
            // division of the curve with more of them.
            EXPECT_EQ(line.getSegments().size(), 2);
            EXPECT_NEAR(line->nodes().first().position.x(), 0.1, 1e-12);
            EXPECT_NEAR(line->nodes().last().position.x(), 0.9, 1e-12);
        }
    }
}

TEST(FreeTemplateHelpers, MovingAverageIsTheTrailingMeanOfTheOriginals)
{
    // The ranges cover an empty list, a single point, and windows both below two and larger than
    // half the list.
    for (int count = 0; count <= 9; ++count) {
        for (int window = 0; window <= 6; ++window) {
            QVector<QPointF> points;
            for (int i = 0; i < count; ++i)
                points.append(QPointF(i * i % 7, 3.0 - i));
            // averangePoints overwrites its argument, so the expected means need the values from
            // before the call.
            const QVector<QPointF> original = points;
            averangePoints(points, window);
            // The window is capped at half the number of points: nine points with a window of 6
            // are averaged over 4.
            const int w = std::min(count / 2, window);
            for (int i = 0; i < count; ++i) {
                // A window of two or more covers the last w points, fewer near the start: with w =
                // 4 point 8 takes points 5 to 8 and point 1 takes points 0 and 1. A window below
                // two does not switch averaging off; the mean then runs from the first point up to
                // this one.
                const int from = w >= 2 ? std::max(0, i - w + 1) : 0;
                QPointF sum;
                for (int j = from; j <= i; ++j)
                    sum += original.at(j);
                const QPointF mean = sum / double(i - from + 1);
                EXPECT_NEAR(points.at(i).x(), mean.x(), 1e-12) << count << " " << window << " " << i;
                EXPECT_NEAR(points.at(i).y(), mean.y(), 1e-12);
            }
        }
    }
}

TEST(FreeTemplateHelpers, ExpansionAddsALineBeforeTheFirstAndAfterTheLastCurve)
{
    // With one curve there is no neighbour to give a direction, so the curve's own chord, turned
    // by a right angle, is used: added for the line before it and subtracted for the line after
    // it.
    QList<TGraphicsBase> one{segment(0.3, 0.5, 0.7, 0.6)};
    FreeStrokesTemplateData::_do_expand_curves(one);
    ASSERT_EQ(one.size(), 3);
    // The chord (0.4, 0.1) turned: (0.1, -0.4).
    EXPECT_EQ(vCurve(one.at(0))->nodes().first().position, QPointF(0.4, 0.1));
    // QPointF compares with a small tolerance, so sums such as 0.7 + 0.1 can be checked with
    // EXPECT_EQ.
    EXPECT_EQ(vCurve(one.at(0))->nodes().last().position, QPointF(0.8, 0.2));
    EXPECT_EQ(vCurve(one.at(2))->nodes().first().position, QPointF(0.2, 0.9));
    EXPECT_EQ(vCurve(one.at(2))->nodes().last().position, QPointF(0.6, 1.0));

    // With two curves each end moves away from the matching end of the neighbouring curve by a
    // distance of 1. The starts (0, 0.2) and (0, 0.5) push the new lines to y = 0.2 - 1 = -0.8 and
    // y = 0.5 + 1 = 1.5.
    QList<TGraphicsBase> two{segment(0.0, 0.2, 1.0, 0.2), segment(0.0, 0.5, 1.0, 0.2)};
    FreeStrokesTemplateData::_do_expand_curves(two);
    ASSERT_EQ(two.size(), 4);
    // Unit vectors between the ends; the last ends coincide and stay.
    EXPECT_EQ(vCurve(two.at(0))->nodes().first().position, QPointF(0.0, -0.8));
    EXPECT_EQ(vCurve(two.at(0))->nodes().last().position, QPointF(1.0, 0.2));
    EXPECT_EQ(vCurve(two.at(3))->nodes().first().position, QPointF(0.0, 1.5));
    EXPECT_EQ(vCurve(two.at(3))->nodes().last().position, QPointF(1.0, 0.2));

    // There is nothing to expand from, so the list must come back empty.
    QList<TGraphicsBase> none;
    FreeStrokesTemplateData::_do_expand_curves(none);
    EXPECT_TRUE(none.isEmpty());
}

// ------------------------------------------------------------- cleaning

TEST(FreeTemplateCleaning, DegeneratePiecesAndCurvesGoOnce)
{
    Scene scene(QRectF(0, 0, 100, 100));
    const TFreeCurveStrokesTemplate t = newFree(0);
    // The two middle nodes coincide, which makes a piece of no length. Cleaning removes one of
    // them, so three of the four nodes remain.
    const vCurve repeated(QVector<QPointF>{QPointF(0.1, 0.1), QPointF(0.5, 0.1), QPointF(0.5, 0.1),
                                           QPointF(0.9, 0.2)},
                          false);
    // All nodes of this curve coincide, so nothing is left to draw. The whole curve is taken out
    // of the template and loses its owner.
    const vCurve point(QVector<QPointF>{QPointF(0.3, 0.3), QPointF(0.3, 0.3)}, false);
    t.addTemplateCurves({repeated, point});
    t->createStrokes(&scene.ctx);
    ASSERT_EQ(t.templateCurves()->children(), QList<TGraphicsBase>{repeated});
    EXPECT_TRUE(point->owner().isNull());
    EXPECT_EQ(repeated->nodesCount(), 3);
    // Cleaning marks the curve with this property, so the work is done once per curve and not at
    // every generation.
    EXPECT_EQ(repeated->dynamicProperty("__checked").toInt(), 1);
    // A checked curve is not cleaned again.
    repeated->nodesRef().append(vNode(QPointF(0.9, 0.2), vNode::Corner));
    repeated->doChanged_s();
    t->createStrokes(&scene.ctx);
    EXPECT_EQ(repeated->nodesCount(), 4);
}

// ------------------------------------------------------------ norm mode

TEST(FreeTemplateNorm, ParallelCurvesGiveOneLinePerRung)
{
    // Parity picks lines by the index of their rung: 0 takes all of them, 1 the odd ones and 2 the
    // even ones.
    struct Case
    {
        int parity;
        QVector<int> rungs;
    };
    for (const Case& c : {Case{0, {0, 1, 2, 3, 4}}, Case{1, {1, 3}}, Case{2, {0, 2, 4}}}) {
        Scene scene(QRectF(0, 0, 100, 100));
        const TFreeCurveStrokesTemplate t = newFree(2);
        t->interval = 10.0;
        t->parity = c.parity;
        // Gap 40 points: rungs 0, 1/4, ..., 1 at every station.
        t.addTemplateCurves({segment(0.1, 0.2, 0.9, 0.2), segment(0.1, 0.6, 0.9, 0.6)});
        t->createStrokes(&scene.ctx);
        QVector<double> want;
        // Four intervals of 10 fit into the gap of 40 points, so rung r lies at r quarters of it;
        // rung 3 is at 0.2 + 0.3 = 0.5.
        for (int r : c.rungs)
            want.append(0.2 + 0.4 * r / 4.0);
        const QList<vCurve> out = sources(t);
        expectHeights(sortedHeights(out, 1e-6), want, 1e-6);
        for (const vCurve& line : out) {
            EXPECT_NEAR(line->boundingRect().left(), 0.1, 1e-9);
            EXPECT_NEAR(line->boundingRect().right(), 0.9, 1e-9);
            // Lines from the first to the last station carry full weight throughout.
            const vCurve weights(TGraphicsBase(line.compensateFunc()));
            ASSERT_FALSE(weights.isNull());
            for (const vNode& node : weights->nodes()) {
                EXPECT_NEAR(node.position.y(), 1.0, 1e-9);
            }
        }
    }
}

TEST(FreeTemplateNorm, LinesStartingInsideTheLadderTaperIn)
{
    // The curves meet at the left: no rung there, lines start further right.
    Scene scene(QRectF(0, 0, 100, 100));
    const TFreeCurveStrokesTemplate t = newFree(2);
    t->interval = 5.0;
    t->averaning = 0;
    // At the right the curves are 60 points apart, twelve intervals of 5, and at the left they
    // meet. The number of rungs therefore grows along the form, and new lines have to start on the
    // way.
    t.addTemplateCurves({segment(0.1, 0.5, 0.9, 0.2), segment(0.1, 0.5, 0.9, 0.8)});
    t->createStrokes(&scene.ctx);
    const QList<vCurve> out = sources(t);
    // Without this the loop below could pass over an empty or tiny set and prove nothing.
    ASSERT_GT(out.size(), 4);
    int tapered = 0;
    for (const vCurve& line : out) {
        const vCurve weights(TGraphicsBase(line.compensateFunc()));
        ASSERT_FALSE(weights.isNull());
        const double first = weights->nodes().first().position.y();
        // A line that starts at full weight, such as one present from its first station, is not
        // counted as tapered; only a lower first weight is.
        if (first < 0.99) {
            ++tapered;
            // The tail rises by fifteenths.
            EXPECT_NEAR(first * 15.0, std::round(first * 15.0), 1e-9);
        }
    }
    EXPECT_GT(tapered, out.size() / 2);
}

// --------------------------------------------------------- level lines

namespace {

// A level-line mode with its shift, which is again a percentage of the interval.
struct LevelLineCase
{
    const char* name;
    int mode;
    double vertDisp;
};

// Carries the parameter only, as the blend fixture does.
class FreeTemplateLevels : public ::testing::TestWithParam<LevelLineCase>
{
};

} // namespace

TEST_P(FreeTemplateLevels, LinesFollowTheDistanceFromTheCurveAtTheInterval)
{
    const LevelLineCase c = GetParam();
    // A curve across the whole form: every level is a pair of straight lines.
    Scene scene(QRectF(0, 0, 60, 40));
    const TFreeCurveStrokesTemplate t = newFree(c.mode);
    t->interval = 4.0;
    t->vert_disp = c.vertDisp;
    t.addTemplateCurve(segment(0.0, 0.5, 1.0, 0.5));
    t->createStrokes(&scene.ctx);

    // Levels (k + shift) x 4 points from the curve at y = 20 of 40, inside the raster.
    QVector<double> want;
    const double shift = c.vertDisp / 100.0;
    // Levels lie on both sides of the curve. With no shift the distances are 0, 4, 8, 12 and 16
    // points, and with a shift of 50 they are 2, 6, 10, 14 and 18. The form ends 20 points from
    // the curve, so the limit of 19.5 leaves out a level on the very edge.
    for (int k = 0; k <= 10; ++k) {
        const double d = (k + shift) * 4.0;
        if (d < 19.5) {
            want.append(0.5 + d / 40.0);
            want.append(0.5 - d / 40.0);
        }
    }
    std::sort(want.begin(), want.end());
    // The level at distance 0 was appended twice, once for each side, but is one line on the
    // curve. unique drops only neighbouring repeats, so the sort has to come first. Nine heights
    // remain without a shift and ten with one.
    want.erase(std::unique(want.begin(), want.end()), want.end());
    // Within a pixel, a tenth of a point.
    expectHeights(sortedHeights(sources(t), 0.1 / 40.0), want, 0.1 / 40.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, FreeTemplateLevels,
                         ::testing::Values(LevelLineCase{"quad", 3, 0.0}, LevelLineCase{"hex", 4, 0.0},
                                           LevelLineCase{"circle", 5, 0.0}, LevelLineCase{"quadHalf", 3, 50.0},
                                           LevelLineCase{"circleHalf", 5, 50.0}),
                         [](const ::testing::TestParamInfo<LevelLineCase>& info) { return std::string(info.param.name); });

TEST(FreeTemplateLevelsLimit, ALargeFormTracesAtACappedResolution)
{
    // 3000 x 3000 points at ten pixels a point would be 900 million pixels.
    Scene scene(QRectF(0, 0, 3000, 3000));
    const TFreeCurveStrokesTemplate t = newFree(3);
    // A wide interval keeps the expected list short: the curve is 1500 points from either edge, so
    // the next level, at 1800, is already outside.
    t->interval = 600.0;
    t.addTemplateCurve(segment(0.0, 0.5, 1.0, 0.5));
    t->createStrokes(&scene.ctx);
    // A line may stray by 0.01, or 30 points, from its first node and still count as level, since
    // each pixel is coarse here. The first node gives the height, and that must be right to three
    // points.
    const QVector<double> ys = sortedHeights(sources(t), 0.01);
    // Levels 0, 600, 1200 points on either side; a pixel is now about a point.
    expectHeights(ys, {0.5 - 1200.0 / 3000, 0.5 - 600.0 / 3000, 0.5, 0.5 + 600.0 / 3000, 0.5 + 1200.0 / 3000},
                  3.0 / 3000);
}

// -------------------------------------------------------- mask and dots

TEST(FreeTemplateMask, MaskModeTakesTheMaskAndKeepsTheUsersCurves)
{
    Scene scene(QRectF(0, 0, 100, 50));
    const TFreeCurveStrokesTemplate t = newFree(6);
    const vCurve drawn = segment(0.1, 0.2, 0.9, 0.8);
    t.addTemplateCurve(drawn);
    // The mask is given in the form's own points, not in template coordinates.
    const vCurve mask(QVector<QPointF>{QPointF(10, 10), QPointF(60, 10), QPointF(60, 40), QPointF(10, 40)}, true);
    scene.ctx.templateVectorMask = {mask};
    t->createStrokes(&scene.ctx);
    EXPECT_TRUE(t->fromMask);
    EXPECT_EQ(t.templateCurves()->children(), QList<TGraphicsBase>{drawn});
    EXPECT_EQ(drawn->owner(), TGraphicsBase(t));
    const QList<vCurve> out = sources(t);
    ASSERT_EQ(out.size(), 1);
    // The line is a separate curve, so mapping it into the unit square leaves the mask in the
    // context as it was.
    EXPECT_NE(out.first().data(), mask.data());
    // Each mask point divided by the form's 100 by 50 points: (60, 40) becomes (0.6, 0.8).
    const QVector<QPointF> want{QPointF(0.1, 0.2), QPointF(0.6, 0.2), QPointF(0.6, 0.8), QPointF(0.1, 0.8)};
    ASSERT_EQ(out.first()->nodesCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out.first()->nodes().at(i).position.x(), want.at(i).x(), 1e-12);
        EXPECT_NEAR(out.first()->nodes().at(i).position.y(), want.at(i).y(), 1e-12);
    }

    // Back to the hand mode, the drawn curve is still there; a new generation clears the flag.
    t->type_conv = 0;
    t->createStrokes(&scene.ctx);
    EXPECT_FALSE(t->fromMask);
    ASSERT_EQ(sources(t).size(), 1);
}

TEST(FreeTemplateMask, GroupBuildDrawsCopiesOfTheGroupsOwnMask)
{
    Scene scene(QRectF(0, 0, 100, 100));
    scene.ctx.stepMask = 1;
    TStrokesGroup group;
    const TFreeCurveStrokesTemplate t = newFree(6);
    const vCurve drawn = segment(0.1, 0.2, 0.9, 0.8);
    t.addTemplateCurve(drawn);
    group->addTemplate(t);
    const vCurve mask(QVector<QPointF>{QPointF(20, 20), QPointF(70, 20), QPointF(70, 60), QPointF(20, 60)}, true);
    group->appendVectorMask(mask);
    // This build runs through the group instead of a direct createStrokes, with the template
    // marked as needing its sources.
    t.setNeedRender(RenderSources);
    group->buildStrokes(&scene.ctx);
    const QList<vCurve> out = sources(t);
    ASSERT_EQ(out.size(), 1);
    EXPECT_NE(out.first().data(), mask.data());
    // Unlike the mask taken from the context in the test above, the group's own mask arrives with
    // its nodes unchanged, not divided by the form's size.
    EXPECT_EQ(out.first()->nodes(), mask->nodes());
    // The group keeps this curve, so a build may put no helper values on it; whatever the strokes
    // need belongs on the copy.
    EXPECT_TRUE(mask->allAuxValues().isEmpty());
    EXPECT_EQ(t.templateCurves()->children(), QList<TGraphicsBase>{drawn});
}

namespace {

// The dots' numbers, written from their definition.
struct Lcg
{
    // The whole state of the sequence. Unsigned arithmetic wraps at 64 bits by definition, so the
    // same start gives the same numbers on every platform.
    quint64 state;
    int draw()
    {
        state = state * 1103515245ull + 12345ull;
        // Takes 15 bits from the middle of the state, because the low bits of such a generator
        // repeat after short periods, and reduces them to 0 to 999.
        return int(((state >> 16) & 0x7fffu) % 1000u);
    }
};

TPict plainPicture(QRgb colour, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return TPict(image, 1.0, 1.0);
}

// The dot centres the mode places over `rect` on a picture of one grey.
QVector<QPointF> expectedDots(const QRectF& rect, double interval, double grey, int contrast)
{
    // The start value is the form's area cut to a whole number, 20000 for 200 by 100 points. The
    // dots thus depend on the form and the settings alone, not on time or on earlier runs.
    Lcg random{quint64(rect.width() * rect.height())};
    QVector<QPointF> out;
    // Cells are visited row by row from the top left, and the numbers are drawn in that order, so
    // swapping the loops would change every dot. A cell that is only partly inside still counts,
    // since only its corner has to lie before the edge.
    for (int row = 0; rect.top() + row * interval < rect.bottom(); ++row) {
        const double y = rect.top() + row * interval;
        for (int column = 0; rect.left() + column * interval < rect.right(); ++column) {
            const double x = rect.left() + column * interval;
            const int r1 = random.draw();
            // Darker pictures and lower contrast keep more cells. White at contrast 0 compares r1
            // / 1000 with 0.102, so about one cell in ten gets a dot; at contrast 100 the limit is
            // 0.002 and at -100 it is 0.202. Black makes the left side 0 and keeps every cell.
            if (!(grey * r1 / 1000.0 < (51.0 - 0.5 * contrast) / 500.0))
                continue;
            // Drawn only for a cell that gets a dot, so one decision changes the numbers of all
            // later cells. Separate statements fix the order of the two draws, which is
            // unspecified between the arguments of one call.
            const int r2 = random.draw();
            const int r3 = random.draw();
            // The offset runs from half a cell forward to just under half a cell back, so a dot
            // lies around the cell's top left corner and can fall slightly outside the form.
            out.append(QPointF(x + (0.5 - r2 / 1000.0) * interval, y + (0.5 - r3 / 1000.0) * interval));
        }
    }
    return out;
}

// One point per dot, in the order of generation, so that it can be compared index by index with
// expectedDots.
QVector<QPointF> dotStarts(const TFreeStrokesTemplate& t)
{
    QVector<QPointF> out;
    for (const vCurve& dot : sources(t))
        out.append(dot->nodes().first().position);
    return out;
}

} // namespace

TEST(FreeTemplateDots, DensityFollowsThePictureAndTheContrast)
{
    struct Case
    {
        QRgb colour;
        double grey;
        int contrast;
        double share; // of the cells, roughly
    };
    const QList<Case> cases{{0xffffffffu, 1.0, 0, 0.10},
                            {0xff000000u, 0.0, 0, 1.0},
                            {0xffffffffu, 1.0, 100, 0.002},
                            {0xffffffffu, 1.0, -100, 0.20}};
    for (const Case& c : cases) {
        const QRectF r(0, 0, 200, 100);
        Scene scene(r);
        scene.ctx.sourcePict = plainPicture(c.colour, 200, 100);
        const TFreeCurveStrokesTemplate t = newFree(7);
        t->interval = 1.0;
        t->contrast = c.contrast;
        const vCurve drawn = segment(0.1, 0.2, 0.9, 0.8);
        t.addTemplateCurve(drawn);
        t->createStrokes(&scene.ctx);

        // The expected dots are in points and the generated ones in template coordinates, hence
        // the divisions by 200 and 100 below. The exact comparison covers the order of the draws
        // as well as the positions.
        const QVector<QPointF> want = expectedDots(r, 1.0, c.grey, c.contrast);
        const QVector<QPointF> got = dotStarts(t);
        ASSERT_EQ(got.size(), want.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got.at(i).x(), want.at(i).x() / 200.0, 1e-12);
            EXPECT_NEAR(got.at(i).y(), want.at(i).y() / 100.0, 1e-12);
        }
        const double cells = 200.0 * 100.0;
        // A rough check on the share itself, independent of the generator written above: for white
        // at contrast 0 it allows 0.10 give or take 0.015.
        EXPECT_NEAR(got.size() / cells, c.share, 0.01 + c.share * 0.05) << c.contrast;
        // Each dot is a line a hundred-thousandth of a point long, mapped.
        const vCurve first = sources(t).first();
        EXPECT_EQ(first->nodesCount(), 2);
        EXPECT_NEAR(first->nodes().last().position.x() - first->nodes().first().position.x(), 1e-5 / 200.0, 1e-15);
        // The user's curves stay.
        EXPECT_EQ(t.templateCurves()->children(), QList<TGraphicsBase>{drawn});
    }
}

TEST(FreeTemplateDots, SameInputsGiveTheSameDotsOnEveryThread)
{
    const QRectF r(0, 0, 120, 90);
    const TPict picture = plainPicture(0xff808080u, 120, 90);
    // Every call has a scene of its own, and each thread works on a different template, so the two
    // runs share only the picture. The template is a handle, so the serial and the parallel run
    // use the same one, one after the other.
    auto run = [&](TFreeCurveStrokesTemplate t, QVector<QPointF>& out) {
        Scene scene(r);
        scene.ctx.sourcePict = picture;
        for (int i = 0; i < 20; ++i) {
            t->createStrokes(&scene.ctx);
            const QVector<QPointF> dots = dotStarts(t);
            if (i == 0)
                out = dots;
            else if (dots != out)
                out.clear();
        }
    };
    const TFreeCurveStrokesTemplate a = newFree(7);
    const TFreeCurveStrokesTemplate b = newFree(7);
    b->interval = 1.5;
    QVector<QPointF> serialA, serialB, parallelA, parallelB;
    run(a, serialA);
    run(b, serialB);
    // These must come before the threads start: a failed ASSERT returns from the test, and
    // destroying a thread that has not been joined ends the whole program.
    ASSERT_FALSE(serialA.isEmpty());
    ASSERT_FALSE(serialB.isEmpty());
    std::thread first([&]() { run(a, parallelA); });
    std::thread second([&]() { run(b, parallelB); });
    // The parallel results may be read only after both joins.
    first.join();
    second.join();
    EXPECT_EQ(parallelA, serialA);
    EXPECT_EQ(parallelB, serialB);
}

TEST(FreeTemplateDots, DotsCoverTheFormWhereItLies)
{
    const QRectF r(200, 300, 80, 60);
    Scene scene(r);
    // The picture is large enough to cover the form where it lies, from (200, 300) to (280, 360),
    // and black puts a dot in every cell: 80 / 4 = 20 columns by 60 / 4 = 15 rows.
    scene.ctx.sourcePict = plainPicture(0xff000000u, 400, 400);
    const TFreeCurveStrokesTemplate t = newFree(7);
    t->interval = 4.0;
    t->createStrokes(&scene.ctx);
    const QVector<QPointF> got = dotStarts(t);
    ASSERT_EQ(got.size(), 20 * 15);
    // Each dot lies within half a cell of its cell's corner.
    for (const QPointF& p : got) {
        // The first column's corner is at 0 and a dot may lie up to 2 points, half a cell, before
        // it. The last corner is at 76 of 80 points, so no dot passes the right edge.
        EXPECT_GE(p.x(), -2.0 / 80.0);
        EXPECT_LE(p.x(), 1.0);
        EXPECT_GE(p.y(), -2.0 / 60.0);
        EXPECT_LE(p.y(), 1.0);
    }
    EXPECT_EQ(t->sourceRect, r);
}

// ------------------------------------------------------- strokes mask

TEST(FreeTemplateStrokesMask, OutlineRunsBackAlongTheLastCurveAndOnAlongTheFirst)
{
    Scene scene(QRectF(10, 20, 100, 50));
    const TFreeCurveStrokesTemplate t = newFree(0);
    t.addTemplateCurves({segment(0.1, 0.2, 0.9, 0.2), segment(0.1, 0.8, 0.9, 0.7)});
    t->createStrokes(&scene.ctx);
    // No outline is given until the template is made a strokes mask, even after a generation.
    EXPECT_TRUE(t->getStrokesMask().isEmpty());
    t.setStrokesMask(true);
    EXPECT_TRUE(t.isStrokesMask());
    const QList<TGraphicsBase> mask = t->getStrokesMask();
    ASSERT_EQ(mask.size(), 1);
    const vCurve outline(mask.first());
    EXPECT_FALSE(outline->isClosed());
    // The curves' ends mapped into the form: the last curve's end (0.9, 0.7) lies at (10 + 90, 20
    // + 35) = (100, 55). The last curve is walked from its end to its start and the first from
    // start to end, so the outline goes round the area without crossing itself.
    const QVector<QPointF> want{QPointF(100, 55), QPointF(20, 60), QPointF(20, 30), QPointF(100, 30)};
    ASSERT_EQ(outline->nodesCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(outline->nodes().at(i).position.x(), want.at(i).x(), 1e-9);
        EXPECT_NEAR(outline->nodes().at(i).position.y(), want.at(i).y(), 1e-9);
    }
}

// ----------------------------------------------------------------- clones

TEST(FreeTemplateClone, CloneDrawsFromItsSourcesCurvesWithItsOwnShift)
{
    Scene scene(QRectF(0, 0, 100, 100));
    const TFreeCurveStrokesTemplate source = newFree(1);
    source->interval = 10.0;
    source->averaning = 4;
    source->vert_disp = 0.0;
    source.addTemplateCurves({segment(0.1, 0.2, 0.9, 0.2), segment(0.1, 0.6, 0.9, 0.6)});
    // Made in hand mode on purpose, so that the blend mode found later can only have come from the
    // source template.
    const TFreeCurveStrokesTemplate clone = newFree(0);
    clone->is_clone_strokes = true;
    clone->sourceTemplate = source;
    clone->vert_disp = 50.0;
    clone->contrast = 33;
    clone->createStrokes(&scene.ctx);
    // The clone works on the source's own curves, not on copies. Mode, interval and averaning are
    // also taken over during createStrokes, while vert_disp and contrast stay the clone's.
    EXPECT_EQ(clone.templateCurves(), source.templateCurves());
    EXPECT_EQ(clone->type_conv, 1);
    EXPECT_EQ(clone->interval, 10.0);
    EXPECT_EQ(clone->averaning, 4);
    EXPECT_EQ(clone->vert_disp, 50.0);
    EXPECT_EQ(clone->contrast, 33);
    // The clone's shift of 50 percent moves the lines by 5 points; with the source's shift of 0
    // they would lie at 0.2, 0.3 and so on up to 0.6.
    expectHeights(sortedHeights(sources(clone), 1e-9), {0.25, 0.35, 0.45, 0.55}, 1e-9);
}

// ------------------------------------------------------ inside a free mesh

TEST(FreeTemplateInMesh, StrokesMaskAndHardBlendFollowTheMeshGrid)
{
    CurrentDocumentScope none{TGraphicsBase()};
    const TFreeMesh mesh(QRectF(10, 20, 100, 50));
    const TFreeCurveStrokesTemplate t = newFree(1);
    mesh->addTemplate(t);
    t.addTemplateCurves({segment(0.1, 0.2, 0.9, 0.2), segment(0.1, 0.8, 0.9, 0.8)});
    t.setStrokesMask(true);
    // Before any generation the mask already lies on the mesh.
    const QList<TGraphicsBase> mask = t->getStrokesMask();
    ASSERT_EQ(mask.size(), 1);
    const QVector<vNode>& nodes = vCurve(mask.first())->nodes();
    ASSERT_EQ(nodes.size(), 4);
    EXPECT_NEAR(nodes.at(0).position.x(), 100.0, 1e-9);
    EXPECT_NEAR(nodes.at(0).position.y(), 60.0, 1e-9);
    EXPECT_NEAR(nodes.at(3).position.x(), 100.0, 1e-9);
    EXPECT_NEAR(nodes.at(3).position.y(), 30.0, 1e-9);

    // The hard blend measures its backbone through the mesh, whatever the context holds.
    t->smoothness = 0;
    t->interval = 7.5;
    // This context gets the mesh's calculator but no form transform, so a right spacing has to
    // come from the mesh. On its height of 50 points an interval of 7.5 is 0.15 in template
    // coordinates.
    RenderStrokesData ctx;
    ctx.formCalculator = mesh.formCalculator();
    t->createStrokes(&ctx);
    // 30 points between the curves: lines at 0, 7.5, 15 and 22.5 points.
    expectHeights(sortedHeights(sources(t), 1e-9), {0.2, 0.35, 0.5, 0.65}, 1e-3);
}

TEST(FreeTemplateInMesh, TheMeshGrowsToHoldTheTemplateCurves)
{
    CurrentDocumentScope none{TGraphicsBase()};
    const TFreeMesh mesh(QRectF(0, 0, 100, 100));
    const TFreeCurveStrokesTemplate t = newFree(0);
    mesh->addTemplate(t);
    // The curve ends at x = 1.5, half a form's width beyond the right edge.
    const vCurve outside = segment(0.5, 0.5, 1.5, 0.8);
    t.addTemplateCurve(outside);
    EXPECT_TRUE(mesh.hasFreeCurves());
    // Adding the curve only marks the form as outdated; the rectangle grows when validateFormRect
    // is called, which also clears the mark.
    EXPECT_TRUE(mesh.needValidateFormRect());
    mesh.validateFormRect();
    EXPECT_FALSE(mesh.needValidateFormRect());
    // The curve keeps its place in the scene: (50, 50) to (150, 80) on the grown form.
    const QPointF a = mesh.getNewXY(outside->nodes().first().position);
    const QPointF b = mesh.getNewXY(outside->nodes().last().position);
    EXPECT_NEAR(a.x(), 50.0, 1e-6);
    EXPECT_NEAR(a.y(), 50.0, 1e-6);
    EXPECT_NEAR(b.x(), 150.0, 1e-6);
    EXPECT_NEAR(b.y(), 80.0, 1e-6);
}

// ------------------------------------------------------------ bounds

TEST(FreeTemplateBounds, ASpacingFarBelowAnyDrawingStaysBounded)
{
    // The count of lines has a lower bound too, so that a mode cannot pass by drawing nothing.
    struct Case
    {
        int mode;
        int smoothness;
        int minCurves;
        int maxCurves;
    };
    // The smooth blend and the norm mode stop at 20000 lines, the dots at a
    // million cells; the hard blend cannot step along its backbone by less
    // than its tolerance and draws its first line only.
    for (const Case& c : {Case{1, 20, 15000, 20000}, Case{1, 0, 1, 1}, Case{2, 20, 15000, 20001},
                          Case{7, 20, 50000, 150000}}) {
        Scene scene(QRectF(0, 0, 10, 10));
        scene.ctx.sourcePict = plainPicture(0xffffffffu, 10, 10);
        const TFreeCurveStrokesTemplate t = newFree(c.mode);
        t->smoothness = c.smoothness;
        // The curves are 4 points apart, so this spacing would ask for four thousand million
        // lines. For the dots, a tenth of a million cells, the share that white gets at contrast
        // 0, is about 100000 and lies well inside the limits.
        t->interval = 1e-9;
        t.addTemplateCurves({segment(0.1, 0.2, 0.9, 0.2), segment(0.1, 0.6, 0.9, 0.6)});
        t->createStrokes(&scene.ctx);
        const int made = sources(t).size();
        EXPECT_GE(made, c.minCurves) << c.mode << " " << c.smoothness;
        EXPECT_LE(made, c.maxCurves) << c.mode << " " << c.smoothness;
    }
}

namespace {

// Nodes over all lines together, the figure the blend's budget is set on.
long long nodesOf(const QList<vCurve>& curves)
{
    long long n = 0;
    for (const vCurve& curve : curves)
        n += curve->nodesCount();
    return n;
}

} // namespace

// A spacing that is no positive number places no blend line, whether set on
// the data or read from anywhere else; the tiniest positive one stops at
// 20000 lines, and all lines together hold at most two million nodes (what
// a blend may take in time and memory), counted before they are built.
TEST(FreeTemplateBounds, BlendsOfNoSpacingDrawNothingAndTinySpacingsStayWithinTheBudgets)
{
    for (int smoothness : {20, 0}) {
        SCOPED_TRACE(smoothness == 0 ? "hard blend" : "smooth blend");
        // NaN is tried along with 0 and a negative number because it fails every comparison, so a
        // check for values of zero or less would let it through.
        for (double bad : {0.0, -2.0, std::nan("")}) {
            Scene scene(QRectF(0, 0, 100, 100));
            const TFreeCurveStrokesTemplate t = newFree(1);
            t->smoothness = smoothness;
            t.addTemplateCurves({segment(0.1, 0.2, 0.9, 0.2), segment(0.1, 0.6, 0.9, 0.6)});
            // Lines of an earlier build go too.
            t->interval = 10.0;
            t->createStrokes(&scene.ctx);
            EXPECT_FALSE(sources(t).isEmpty());
            t->interval = bad;
            t->createStrokes(&scene.ctx);
            EXPECT_TRUE(sources(t).isEmpty()) << bad;
        }
    }
    for (double tiny : {1e-9, 1e-12 * 2.83}) {
        Scene scene(QRectF(0, 0, 100, 100));
        const TFreeCurveStrokesTemplate t = newFree(1);
        t->smoothness = 20;
        t->vert_disp = 0.0;
        t->interval = tiny;
        t.addTemplateCurves({segment(0.1, 0.2, 0.9, 0.2), segment(0.1, 0.6, 0.9, 0.6)});
        t->createStrokes(&scene.ctx);
        const QList<vCurve> lines = sources(t);
        // With no shift the lines lie on both curves and between: N + 1 of them.
        EXPECT_EQ(lines.size(), 20000);
        // At 20000 lines this budget leaves 100 nodes per line on average.
        EXPECT_LE(nodesOf(lines), 2000000);
    }

    // The hard blend's lines follow the pieces of the curve they walk: two
    // curves of 20000 pieces at a tiny spacing would ask for hundreds of lines
    // of 20001 nodes each.
    Scene scene(QRectF(0, 0, 100, 100));
    const TFreeCurveStrokesTemplate t = newFree(1);
    t->smoothness = 0;
    // A path of 40 points at 0.05 is 800 gaps, and with 20001 nodes to a line that would be about
    // 16 million nodes. Only 99 such lines fit into two million.
    t->interval = 0.05;
    QVector<QPointF> upper;
    QVector<QPointF> lower;
    for (int i = 0; i <= 20000; ++i) {
        upper.append(QPointF(0.1 + 0.8 * i / 20000.0, 0.2));
        lower.append(QPointF(0.1 + 0.8 * i / 20000.0, 0.6));
    }
    t.addTemplateCurves({vCurve(upper, false), vCurve(lower, false)});
    t->createStrokes(&scene.ctx);
    const QList<vCurve> lines = sources(t);
    EXPECT_GE(lines.size(), 1);
    EXPECT_LE(nodesOf(lines), 2000000);
}

TEST(FreeTemplateBounds, ANonPositiveIntervalFromAFileIsRepairedBeforeGenerating)
{
    // The same bad values draw nothing when a blend is run through createStrokes directly; here
    // the template's own buildStrokes puts a usable interval in place first.
    for (double bad : {0.0, -3.0, std::nan("")}) {
        Scene scene(QRectF(0, 0, 100, 100));
        scene.ctx.stepMask = 1;
        scene.ctx.sourcePict = plainPicture(0xff000000u, 100, 100);
        const TFreeCurveStrokesTemplate t = newFree(7);
        t->interval = bad;
        t.setNeedRender(RenderSources);
        t.buildStrokes(&scene.ctx);
        // The repaired value is written back to the setting, not just used for this run. 100 /
        // 2.83 is 35.3, and the partly covered last cell counts, which makes 36 each way.
        EXPECT_EQ(t->interval, 2.83);
        // A dot in every cell of black: 36 rows of 36.
        EXPECT_EQ(sources(t).size(), 36 * 36);
    }
}
