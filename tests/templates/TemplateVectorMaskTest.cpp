// The vector-mask step: line strokes are limited and thinned by the group's
// rasterised mask, solid shapes are cut by the region of the mask curves.
#include "templates/TStrokesTemplate.h"

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "geometry/vShape.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"
#include "templates/FormCalculator.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/advanced/TTracedAreaTemplate.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Turns millimetres into the units of the form: the default interval of 3 mm becomes 8.49, so
// about a dozen lines fit on a side of 100.
const double Mm = 2.83;
const double Side = 100.0;
const QPointF Centre(50, 50);
const double Radius = 30.0;

QImage uniformGrey(int level)
{
    QImage img(100, 100, QImage::Format_ARGB32);
    img.fill(qRgb(level, level, level));
    return img;
}

vCurve circle()
{
    return vCurve::createCircle(QRectF(Centre.x() - Radius, Centre.y() - Radius, 2 * Radius, 2 * Radius));
}

// Takes any rectangle. The nodes run top left, top right, bottom right, bottom left, and this
// fixed direction is what the solid shape cases reverse.
vCurve square(const QRectF& r)
{
    return vCurve(QVector<QPointF>{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, true);
}

// Slot 0 holds the visible parameter ranges of a stroke and slot 4 the ranges under the mask. A
// slot that does not exist reads as an empty set, so a check for emptiness passes both for a
// cleared slot and for one that was not written.
vIntervals slotOf(const vCurve& c, int slot)
{
    const QVector<QVector<double>>& all = c->allAuxValues();
    return slot < all.size() ? vIntervals(all.at(slot)) : vIntervals();
}

// The width function is itself a curve whose nodes carry the width in y. The tests place a node
// along the stroke by its index, not by its x.
vCurve widthsOf(const vCurve& stroke)
{
    return vCurve(TGraphicsBase(stroke->thicknessFunc()));
}

// Alpha of the image at a position, bilinear between pixel centres, the
// position held inside the image.
double alphaAt(const QImage& image, double x, double y)
{
    auto clampTo = [](double v, int size) { return std::min(std::max(v, 0.0), double(size - 1)); };
    // Pixel centres lie at half positions, hence the shift. For x = 10, u is 9.5, so i = 9 and fx
    // = 0.5, and pixels 9 and 10 count half each.
    const double u = clampTo(x, image.width()) - 0.5;
    const double v = clampTo(y, image.height()) - 0.5;
    const int i = int(std::floor(u));
    const int j = int(std::floor(v));
    const double fx = u - i;
    const double fy = v - j;
    auto a = [&](int px, int py) {
        // The indices need their own clamp: a position of 0 gives u = -0.5 and i = -1, which would
        // read outside the image.
        px = std::min(std::max(px, 0), image.width() - 1);
        py = std::min(std::max(py, 0), image.height() - 1);
        return qAlpha(image.pixel(px, py)) / 255.0;
    };
    return (a(i, j) * (1 - fx) + a(i + 1, j) * fx) * (1 - fy) + (a(i, j + 1) * (1 - fx) + a(i + 1, j + 1) * fx) * fy;
}

// A linear template in a strokes group whose vector mask is rasterised at the
// context's resolution with the group's tolerance, built and then masked.
struct MaskedLines
{
    FormCalculator form;
    RenderStrokesData ctx;
    TStrokesGroup group;
    TLinearStrokesTemplate t;
    // Node widths of every stroke before the mask step.
    QList<QVector<double>> widthsBefore;

    // Prepares everything up to, but not including, the mask step. Each test calls
    // renderVectorMask itself and can then compare the result with widthsBefore.
    MaskedLines(const QList<TGraphicsBase>& mask, int tolerance, double resolution, double intervalMm = 3.0)
    {
        const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(Side, 0), QPointF(Side, Side), QPointF(0, Side)},
                             true);
        // Checks in this constructor are EXPECT, because the fatal ASSERT macros return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(form.createGrid(outline, 2, 2, 2, 2));
        form._init_transform();
        ctx.formCalculator = &form;
        ctx.stepMask = 63;
        ctx.resolution = resolution;
        // One grey over the whole picture keeps the image from adding differences between the
        // nodes of a stroke, so that changes of width can be put down to the mask.
        ctx.sourcePict = TPict(uniformGrey(128), 1.0, 1.0);
        {
            // The member t was already constructed before this body ran, so a fresh template is
            // assigned while the scope object lives. The braces end that scope before the build.
            CurrentDocumentScope none{TGraphicsBase()};
            t = TLinearStrokesTemplate();
        }
        t->interval = intervalMm * Mm;
        t->multiplier = 1.0;
        t->base_width = 0.1;
        t->smooth_width = 0;
        t->bsrf_smoothness = 0;
        group->addTemplate(t);
        // The tolerance has to be set before paintMask, which rasterises the mask with it.
        group->setTolerance(tolerance);
        group->appendVectorMask(mask);
        group->vectorMaskIntf()->paintMask(resolution, QRectF(0, 0, Side, Side), group->vectorMask());
        EXPECT_FALSE(group->maskImage().isNull());
        // The context receives the mask and its blur before the build, so buildStrokes already
        // runs with both in place.
        ctx.templateVectorMask = mask;
        ctx.vectorMaskBlur = tolerance;
        t.buildStrokes(&ctx);
        // Plain numbers are stored, so the mask step cannot alter them later. Entry s belongs to
        // stroke s as long as the step keeps the number and order of the children.
        for (const vCurve& s : strokes()) {
            QVector<double> w;
            for (const vNode& node : widthsOf(s)->nodes())
                w << node.position.y();
            widthsBefore << w;
        }
    }

    QList<vCurve> strokes() const
    {
        QList<vCurve> out;
        for (const TGraphicsBase& item : t->children())
            out << vCurve(item);
        return out;
    }
};

// Every point of the visible set, sampled densely.
template <class F>
void forVisibleSamples(const vCurve& stroke, F&& f)
{
    // Takes 51 samples on each visible piece, both ends included: a piece from 0.2 to 0.7 is read
    // every 0.01. With nothing visible f is not called, so a caller also needs a check that
    // something shows.
    vCurveCalculator calc(stroke);
    const vIntervals visible = slotOf(stroke, 0);
    for (int k = 0; k < visible.pieceCount(); ++k) {
        const vInterval piece = visible.piece(k);
        for (int i = 0; i <= 50; ++i)
            f(calc.getFuncXY(piece.start + (piece.end - piece.start) * i / 50.0));
    }
}

// Adds the straight distance between the two ends of each visible piece, which equals the length
// along the stroke only where the stroke is straight, as the strokes here are.
double visibleLength(const vCurve& stroke)
{
    vCurveCalculator calc(stroke);
    const vIntervals visible = slotOf(stroke, 0);
    double length = 0.0;
    for (int k = 0; k < visible.pieceCount(); ++k)
        length += std::hypot(calc.getFuncXY(visible.piece(k).end).x() - calc.getFuncXY(visible.piece(k).start).x(),
                             calc.getFuncXY(visible.piece(k).end).y() - calc.getFuncXY(visible.piece(k).start).y());
    return length;
}

// Area of the region of closed curves filled odd-even, counted on a grid.
double gridArea(const QList<TGraphicsBase>& curves, const QRectF& box, double step)
{
    // All curves go into one path, so a spot covered by two of them counts as empty. Results that
    // overlap each other would therefore measure too small.
    QPainterPath region;
    region.setFillRule(Qt::OddEvenFill);
    for (const TGraphicsBase& c : curves)
        region.addPath(vCurve(c).getPath());
    int inside = 0;
    // Tests the centre of each cell. With a step of 0.25 a box of 100 by 100 has 400 by 400 cells,
    // each adding 0.0625 to the area.
    for (double y = box.top() + step / 2; y < box.bottom(); y += step)
        for (double x = box.left() + step / 2; x < box.right(); x += step)
            inside += region.contains(QPointF(x, y)) ? 1 : 0;
    return inside * step * step;
}

QList<TGraphicsBase> curvesOfShapes(const QList<TGraphicsBase>& list)
{
    QList<TGraphicsBase> out;
    for (const TGraphicsBase& item : list) {
        // 0x1002407 is the object type of a vShape. Such an item is replaced by its curves, and
        // others pass through as they are.
        if (item->objectType() == 0x1002407u)
            out += vShape(item).curves();
        else
            out += item;
    }
    return out;
}

} // namespace

// --------------------------------------------------------------- line strokes

TEST(TemplateVectorMask, CircleMaskKeepsEveryVisibleSampleInsideTheCircle)
{
    // The allowed reach from the centre follows from these pairs: 30.05 without tolerance, 36 for
    // tolerance 4 at resolution 1, and 33 for tolerance 4 at resolution 2, where six mask pixels
    // are three units.
    const struct
    {
        int tolerance;
        double resolution;
    } cases[] = {{0, 1.0}, {0, 2.0}, {4, 1.0}, {4, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << " resolution " << c.resolution);
        MaskedLines lines({circle()}, c.tolerance, c.resolution);
        lines.t.renderVectorMask(&lines.ctx);
        // A blurred mask reaches past the curve by its ramp, in mask pixels,
        // plus the pixels the sharp edge covers and the reach of interpolation.
        const double reach = Radius + (c.tolerance > 0 ? (c.tolerance + 2.0) / c.resolution : 0.05);
        int crossing = 0;
        for (const vCurve& s : lines.strokes()) {
            const double y = s->boundingRect().center().y();
            forVisibleSamples(s, [&](const QPointF& p) {
                EXPECT_LE(std::hypot(p.x() - Centre.x(), p.y() - Centre.y()), reach) << p.x() << "," << p.y();
            });
            const vIntervals visible = slotOf(s, 0);
            const vIntervals masked = slotOf(s, 4);
            // Subtracting the masked ranges from the visible ones must leave nothing, which means
            // that the visible set lies wholly inside the set in slot 4.
            vIntervals outside = visible;
            outside -= masked;
            EXPECT_TRUE(outside.isEmpty());
            // Lines fall into three bands. Those nearer than 29 to the centre must show nearly
            // their whole chord, those more than one unit past the reach must be hidden, and lines
            // between the two are held only to the reach. At an offset of 24.53 the chord is 34.5,
            // so at least 32.5 must be visible.
            if (std::abs(y - Centre.y()) < Radius - 1.0) {
                ++crossing;
                const double chord = 2.0 * std::sqrt(Radius * Radius - (y - Centre.y()) * (y - Centre.y()));
                EXPECT_GE(visibleLength(s), chord - 2.0) << "line at " << y;
            } else if (std::abs(y - Centre.y()) > reach + 1.0) {
                EXPECT_TRUE(visible.isEmpty()) << "line at " << y;
            }
        }
        // Lines every 8.49 from y = 0 put seven of them, from 25.47 to 76.41, within 29 of the
        // centre. The count keeps the test from passing when no line meets the circle.
        EXPECT_GE(crossing, 6);
    }
}

TEST(TemplateVectorMask, SoftMaskScalesWidthsByTheSampledAlpha)
{
    const int tolerance = 6;
    for (double resolution : {1.0, 1.5}) {
        SCOPED_TRACE(resolution);
        MaskedLines lines({circle()}, tolerance, resolution);
        const QImage image = lines.group->maskImage();
        // Qt applies the left factor first, so a point is scaled and then moved by the scaled
        // corner of the mask: pixel = (point - corner) * resolution. With a corner at 10 and
        // resolution 1.5, x = 30 maps to 45 - 15 = 30.
        const QTransform toPixels = QTransform::fromScale(resolution, resolution)
                                    * QTransform::fromTranslate(-lines.group->maskRect().left() * resolution,
                                                                -lines.group->maskRect().top() * resolution);
        lines.t.renderVectorMask(&lines.ctx);

        const QList<vCurve> strokes = lines.strokes();
        ASSERT_EQ(strokes.size(), lines.widthsBefore.size());
        int thinned = 0;
        int runs = 0;
        for (int s = 0; s < strokes.size(); ++s) {
            const vCurve& stroke = strokes.at(s);
            vCurveCalculator calc(stroke);
            const QVector<vNode>& nodes = widthsOf(stroke)->nodes();
            const int k = nodes.size();
            ASSERT_EQ(k, lines.widthsBefore.at(s).size());
            ASSERT_GE(k, 2);
            // Spreads the width nodes evenly over the parameter range, first and last node on its
            // ends. On a curve whose count is 1, 101 nodes lie 0.01 apart. The check for two nodes
            // above keeps the divisor from being zero.
            const double step = double(calc.count()) / (k - 1);
            double firstStart = -1.0;
            for (int i = 0; i < k; ++i) {
                const QPointF p = toPixels.map(calc.getFuncXY(i * step));
                const double a = alphaAt(image, p.x(), p.y());
                const double before = lines.widthsBefore.at(s).at(i);
                const double after = nodes.at(i).position.y();
                // Where the mask is fully clear the width stays as it was instead of dropping to
                // zero; such places are hidden through the visible ranges.
                if (a > 0.0) {
                    EXPECT_NEAR(after, before * a, 1e-9 * before) << "stroke " << s << " node " << i;
                    if (a < 0.999)
                        ++thinned;
                    // Only the first node under the mask sets this, since -1 cannot be a
                    // parameter. With a step of 0.01, node 20 and alpha 0.25 the run opens at 0.20
                    // + 0.75 * 0.01 = 0.2075: the fainter the node, the later the start.
                    if (firstStart < 0.0)
                        firstStart = i * step + (1.0 - a) * step;
                } else {
                    EXPECT_EQ(after, before) << "stroke " << s << " node " << i;
                }
            }
            const vIntervals masked = slotOf(stroke, 4);
            if (firstStart >= 0.0 && !masked.isEmpty()) {
                // A run opens (1 - alpha) of a node step past the first node under the mask.
                EXPECT_NEAR(masked.first(), firstStart, 1e-9);
                ++runs;
            }
        }
        // Strokes that miss the mask skip the checks above, so these counts prove that the soft
        // edge and the starts of runs were really met.
        EXPECT_GT(thinned, 20);
        EXPECT_GE(runs, 6);
    }
}

// The lines lie 28.3 apart, at 0, 28.3, 56.6 and 84.9, while the mask is a strip from y = 40.5 to
// 42.5. The nearest line is 12.2 away, well past a blur of 3 pixels at resolution 1.
TEST(TemplateVectorMask, StrokesOutsideTheMaskVanishAndKeepTheirWidths)
{
    // A blurred mask leaves the strokes uncut until the step.
    MaskedLines lines({square(QRectF(40, 40.5, 20, 2))}, 3, 1.0, 10.0);
    lines.t.renderVectorMask(&lines.ctx);
    const QList<vCurve> strokes = lines.strokes();
    // Strokes that miss the mask stay in the template as children; they vanish by having no
    // visible range left.
    ASSERT_FALSE(strokes.isEmpty());
    for (int s = 0; s < strokes.size(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(slotOf(strokes.at(s), 0).isEmpty());
        EXPECT_TRUE(slotOf(strokes.at(s), 4).isEmpty());
        const QVector<vNode>& nodes = widthsOf(strokes.at(s))->nodes();
        for (int i = 0; i < nodes.size(); ++i)
            ASSERT_EQ(nodes.at(i).position.y(), lines.widthsBefore.at(s).at(i));
    }
}

namespace {

// One straight stroke across the middle of the form, visible whole, with a
// width function of the given number of nodes (negative: none).
vCurve probeStroke(int widthNodes)
{
    vCurve stroke(QPointF(0, 50), QPointF(100, 50));
    stroke->updateCurve();
    // No build runs here, so the visible set is written by hand. Parameters 0 to 1 span the whole
    // two-point stroke.
    stroke->setAuxValues(0, vIntervals{0.0, 1.0});
    // Zero and a negative number are different cases: zero attaches a width function without
    // nodes, a negative number attaches none at all.
    if (widthNodes >= 0) {
        QVector<vNode> nodes;
        for (int i = 0; i < widthNodes; ++i)
            nodes << vNode(0.0, 2.0, vNode::Corner);
        stroke->setThicknesFunc(vCurve(nodes, false));
    }
    return stroke;
}

struct MaskedGroup
{
    TStrokesGroup group;
    RenderStrokesData ctx;

    // Sets up just what a direct call of the mask step needs, with no form and no picture. Without
    // paint the group has mask curves but no mask image.
    explicit MaskedGroup(bool paint)
    {
        group->appendVectorMask(QList<TGraphicsBase>{square(QRectF(0, 0, 100, 100))});
        if (paint)
            group->vectorMaskIntf()->paintMask(1.0, QRectF(0, 0, 100, 100), group->vectorMask());
        ctx.templateVectorMask = group->vectorMask();
    }
};

} // namespace

namespace {

// A straight stroke from a to b, visible whole, with a width function of
// many nodes of width 2.
vCurve straightStroke(const QPointF& a, const QPointF& b, int widthNodes)
{
    vCurve stroke(a, b);
    stroke->updateCurve();
    stroke->setAuxValues(0, vIntervals{0.0, 1.0});
    QVector<vNode> nodes;
    for (int i = 0; i < widthNodes; ++i)
        nodes << vNode(0.0, 2.0, vNode::Corner);
    stroke->setThicknesFunc(vCurve(nodes, false));
    return stroke;
}

} // namespace

// The mask image covers the mask's rectangle only, the curves' bounds with a
// narrow margin. Beyond it the mask hides everything: strokes that pass the
// rectangle level with the points where the curve touches its edges must not
// show there (they did, as a cross of faint bands through the mask's box).
TEST(TemplateVectorMask, MaskHidesEverythingBeyondItsFeatherAlsoLevelWithItsBox)
{
    const struct
    {
        QPointF centre;
        double radius;
    } circles[] = {{QPointF(50, 50), 30.0}, {QPointF(35, 62), 12.0}};
    // In units of the form this is 15 at resolution 0.5, 7.5 at 1 and 3.75 at 2, so the large
    // circle may show up to 45, 37.5 and 33.75 from its centre.
    const double reachPixels = 5.0 + 1.0 + 1.5; // the feather, its last pixel and the interpolation
    for (const auto& c : circles) {
        for (double resolution : {0.5, 1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "circle " << c.radius << " resolution " << resolution);
            const vCurve outline = vCurve::createCircle(
                QRectF(c.centre.x() - c.radius, c.centre.y() - c.radius, 2 * c.radius, 2 * c.radius));
            TStrokesGroup group;
            // No tolerance is set on this group, so reachPixels has to cover the feather that the
            // group has by default.
            group->appendVectorMask(QList<TGraphicsBase>{outline});
            group->vectorMaskIntf()->paintMask(resolution, QRectF(0, 0, 100, 100), group->vectorMask());
            ASSERT_FALSE(group->maskImage().isNull());
            RenderStrokesData ctx;
            ctx.templateVectorMask = group->vectorMask();
            ctx.resolution = resolution;
            TLinearStrokesTemplate t;
            {
                CurrentDocumentScope none{TGraphicsBase()};
                t = TLinearStrokesTemplate();
            }
            // The template must belong to the group, because the step is skipped for a template
            // without an owner group and the strokes would stay fully visible.
            group->addTemplate(t);

            // Rows and columns of strokes reaching far past the form, among
            // them the ones through the circle's centre and its extreme points.
            const int nodes = 361;
            QList<TGraphicsBase> strokes;
            QList<bool> throughCentre;
            for (double o = -c.radius - 4.0; o <= c.radius + 4.0; o += 1.0) {
                // Each stroke is 260 long and has 361 width nodes, one every 0.72 units, dense
                // enough to land on the soft edge. The large circle gets 69 offsets from -34 to
                // 34, so 138 strokes.
                strokes << straightStroke(QPointF(-80, c.centre.y() + o), QPointF(180, c.centre.y() + o), nodes);
                strokes << straightStroke(QPointF(c.centre.x() + o, -80), QPointF(c.centre.x() + o, 180), nodes);
                // Two entries per round, one for the row and one for the column, keep this list
                // parallel to strokes. The offsets are whole numbers, which doubles hold exactly,
                // so the comparison with 0.0 does hit.
                throughCentre << (o == 0.0) << (o == 0.0);
            }
            const QList<TGraphicsBase> probes = strokes;
            t->renderVectorMask(&ctx, strokes);
            // The step edits the strokes in place and must keep the list and its order, as the
            // loop below uses the same index for strokes and throughCentre.
            ASSERT_EQ(strokes, probes);

            const double reach = c.radius + reachPixels / resolution;
            auto distance = [&](const QPointF& p) { return std::hypot(p.x() - c.centre.x(), p.y() - c.centre.y()); };
            for (int s = 0; s < strokes.size(); ++s) {
                const vCurve stroke(strokes.at(s));
                int outside = 0;
                QPointF worst;
                forVisibleSamples(stroke, [&](const QPointF& p) {
                    if (distance(p) > reach) {
                        if (outside++ == 0)
                            worst = p;
                    }
                });
                EXPECT_EQ(outside, 0) << "stroke " << s << " shows at " << worst.x() << "," << worst.y();

                // Widths change only under the mask and its soft edge.
                vCurveCalculator calc(stroke);
                const QVector<vNode>& widths = widthsOf(stroke)->nodes();
                ASSERT_EQ(widths.size(), nodes);
                const double step = double(calc.count()) / (nodes - 1);
                int thinnedOutside = 0;
                for (int i = 0; i < nodes; ++i) {
                    // The last node takes the exact end of the range, so that rounding in i * step
                    // cannot carry the parameter past it.
                    const QPointF p = calc.getFuncXY(i == nodes - 1 ? double(calc.count()) : i * step);
                    if (distance(p) > reach && widths.at(i).position.y() != 2.0)
                        ++thinnedOutside;
                }
                EXPECT_EQ(thinnedOutside, 0) << "stroke " << s;

                // Guards against a step that passes by hiding everything: the strokes through the
                // centre must still show the diameter less 2, so 58 and 22.
                if (throughCentre.at(s)) {
                    EXPECT_GE(visibleLength(stroke), 2.0 * c.radius - 2.0) << "stroke " << s;
                }
            }
        }
    }
}

// The mask covers the whole form, so the stroke is hidden for its lack of widths and not for its
// place. A single node is the delicate case, because a node spacing of count / (nodes - 1) would
// divide by zero.
TEST(TemplateVectorMask, StrokesWithoutAUsableWidthFunctionEndInvisibleWithoutNaN)
{
    for (int widthNodes : {-1, 0, 1}) {
        SCOPED_TRACE(widthNodes);
        MaskedGroup masked(true);
        TLinearStrokesTemplate t;
        masked.group->addTemplate(t);
        QList<TGraphicsBase> strokes{probeStroke(widthNodes)};
        t->renderVectorMask(&masked.ctx, strokes);
        ASSERT_EQ(strokes.size(), 1);
        const vCurve s(strokes.first());
        EXPECT_TRUE(slotOf(s, 0).isEmpty());
        EXPECT_TRUE(slotOf(s, 4).isEmpty());
        // There is no first node to read for -1 and 0. For one node the comparison also rules out
        // NaN, which equals nothing.
        if (widthNodes > 0) {
            EXPECT_EQ(widthsOf(s)->nodes().first().position.y(), 2.0);
        }
    }
}

TEST(TemplateVectorMask, StepIsSkippedWithoutGroupImageOrForTracedAreas)
{
    // Each row departs from a working setup in one respect, so a failure names the condition that
    // no longer stops the step.
    const struct
    {
        const char* name;
        bool inGroup;
        bool painted;
        bool traced;
    } cases[] = {
        {"no owner group", false, true, false},
        {"mask never rasterised", true, false, false},
        {"traced area", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mask lies away from the strokes: a step that ran would drop or hide them.
        TStrokesGroup group;
        group->appendVectorMask(QList<TGraphicsBase>{square(QRectF(0, 0, 10, 10))});
        if (c.painted)
            group->vectorMaskIntf()->paintMask(1.0, QRectF(0, 0, 100, 100), group->vectorMask());
        RenderStrokesData ctx;
        ctx.templateVectorMask = group->vectorMask();
        TStrokesTemplate t;
        {
            CurrentDocumentScope none{TGraphicsBase()};
            // Both branches are wrapped in the base handle because the conditional operator needs
            // one common type.
            t = c.traced ? TStrokesTemplate(TTracedAreaTemplate()) : TStrokesTemplate(TLinearStrokesTemplate());
        }
        if (c.inGroup)
            group->addTemplate(t);
        const vCurve stroke = probeStroke(5);
        QList<TGraphicsBase> strokes;
        if (c.traced)
            strokes << vShape(square(QRectF(50, 50, 20, 20)), QPen(), QBrush(), 1.0);
        else
            strokes << stroke;
        const QList<TGraphicsBase> before = strokes;
        t->renderVectorMask(&ctx, strokes);
        EXPECT_EQ(strokes, before);
        // Equal lists do not reveal edits made inside a stroke, as the previous strokes keep
        // comparing equal after their widths change. The slots are therefore read as well.
        EXPECT_EQ(slotOf(stroke, 0), (vIntervals{0.0, 1.0}));
        EXPECT_TRUE(slotOf(stroke, 4).isEmpty());
    }
}

// ------------------------------------------------------------- solid shapes

TEST(TemplateVectorMask, SolidShapesAreCutToTheRegionOfTheMaskCurves)
{
    // The two squares share the area from 30 to 50 in both directions, so their union is 3200 -
    // 400 = 2800. A plain odd-even fill would leave 2400, far outside the 1 % allowed below, so
    // the first case tells the two rules apart.
    const QRectF a(10, 10, 40, 40);
    const QRectF b(30, 30, 40, 40);
    const double overlap = 20.0 * 20.0;
    const struct
    {
        const char* name;
        QList<QRectF> mask;
        bool reverseLast;
        double area;
    } cases[] = {
        {"overlapping squares unite", {a, b}, false, 2 * 1600.0 - overlap},
        {"drawn in opposite directions", {a, b}, true, 2 * 1600.0 - overlap},
        {"a square inside a square is a hole", {QRectF(10, 10, 80, 80), QRectF(30, 30, 20, 20)}, false,
         6400.0 - 400.0},
        {"a hole drawn the other way", {QRectF(10, 10, 80, 80), QRectF(30, 30, 20, 20)}, true, 6400.0 - 400.0},
        {"an island in the hole fills again", {QRectF(10, 10, 80, 80), QRectF(20, 20, 60, 60), QRectF(40, 40, 10, 10)},
         false, 6400.0 - 3600.0 + 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<TGraphicsBase> mask;
        for (const QRectF& r : c.mask)
            mask << square(r);
        // Turns only the last curve around. The expected area equals that of the row before, since
        // the direction of drawing must not decide between union and hole.
        if (c.reverseLast)
            vCurve(mask.last())->reverse();
        CurrentDocumentScope none{TGraphicsBase()};
        TLinearStrokesTemplate t;
        t->style = 2;
        RenderStrokesData ctx;
        ctx.templateVectorMask = mask;
        // The shape covers the whole form, so what is left after the cut is the region of the mask
        // itself and its area can be compared directly.
        const vShape cover(square(QRectF(0, 0, 100, 100)), QPen(), QBrush(Qt::black), 1.0);
        QList<TGraphicsBase> strokes{cover};
        t->renderVectorMaskSolidTmpl(&ctx, strokes);
        ASSERT_EQ(strokes.size(), 1);
        EXPECT_EQ(strokes.first()->objectType(), 0x1002407u);
        EXPECT_NEAR(gridArea(curvesOfShapes(strokes), QRectF(0, 0, 100, 100), 0.25), c.area, 0.01 * c.area);
    }
}

TEST(TemplateVectorMask, SolidCurvesInsideStayCrossingOnesAreCutOthersDrop)
{
    CurrentDocumentScope none{TGraphicsBase()};
    TLinearStrokesTemplate t;
    t->style = 2;
    RenderStrokesData ctx;
    ctx.templateVectorMask = {square(QRectF(0, 0, 50, 100))};
    const vCurve inside = square(QRectF(10, 10, 20, 20));
    const vCurve across = square(QRectF(40, 10, 20, 20));
    const vCurve outside = square(QRectF(70, 10, 20, 20));
    // The mask ends at x = 50, so the first square is inside, the second crosses and the third
    // lies beyond. The empty group and the null item must be dropped without failing, which leaves
    // two results.
    QList<TGraphicsBase> strokes{inside, across, outside, TGraphicsGroup(), TGraphicsBase()};
    t->renderVectorMaskSolidTmpl(&ctx, strokes);
    ASSERT_EQ(strokes.size(), 2);
    // A curve wholly inside is handed on as the same item instead of being rebuilt.
    EXPECT_EQ(strokes.at(0), TGraphicsBase(inside));
    const vCurve cut(strokes.at(1));
    ASSERT_EQ(cut->objectType(), 0x1002400u);
    EXPECT_TRUE(cut->isClosed());
    const QRectF bounds = cut->boundingRect();
    EXPECT_NEAR(bounds.left(), 40.0, 1e-6);
    EXPECT_NEAR(bounds.right(), 50.0, 1e-6);
    // The square from 40 to 60 keeps its half up to x = 50, which is 10 wide and 20 high.
    EXPECT_NEAR(gridArea({cut}, QRectF(0, 0, 100, 100), 0.25), 200.0, 2.0);

    // A blurred mask leaves solid strokes alone; so does a mask the free
    // template generates itself, which leaves nothing to keep.
    QList<TGraphicsBase> again{inside, across, outside};
    ctx.vectorMaskBlur = 2.0;
    t->renderVectorMaskSolidTmpl(&ctx, again);
    EXPECT_EQ(again.size(), 3);
    // The blur goes back to zero first, so that the empty result can come only from fromMask. The
    // list is still whole, because the blurred call left it alone.
    ctx.vectorMaskBlur = 0.0;
    t->fromMask = true;
    t->renderVectorMaskSolidTmpl(&ctx, again);
    EXPECT_TRUE(again.isEmpty());
}

TEST(TemplateVectorMask, HandleReplacesTheRenderedShapesOfASolidTemplate)
{
    MaskedGroup masked(true);
    // The painted image covers the whole form, while the curves in the context cover the left
    // half. Losing the right-hand shape thus shows that solid shapes are cut by the curves and not
    // by the image.
    masked.ctx.templateVectorMask = {square(QRectF(0, 0, 50, 100))};
    TLinearStrokesTemplate t;
    {
        CurrentDocumentScope none{TGraphicsBase()};
        t = TLinearStrokesTemplate();
    }
    t->style = 2;
    masked.group->addTemplate(t);
    t->append({vShape(square(QRectF(10, 10, 20, 20)), QPen(), QBrush(), 1.0),
               vShape(square(QRectF(60, 10, 20, 20)), QPen(), QBrush(), 1.0)});
    // Called on the handle, the step takes the template's own children and puts the result back in
    // their place, unlike the calls above that work on a list passed in.
    t.renderVectorMask(&masked.ctx);
    ASSERT_EQ(t->getChildsCount(), 1);
    EXPECT_NEAR(vShape(t->childAt(0)).curves().first()->boundingRect().left(), 10.0, 1e-6);
}
