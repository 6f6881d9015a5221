/*
 * Checks the template that fills a form with parallel straight lines against positions and lengths
 * worked out independently by closed formulas. Most tests follow one path: a template is created
 * with no current document, its parameters are set through property ids or straight into the
 * fields, and buildLines runs the first build step over a square form and collects the source
 * curves. Built lines are recognised by their offset along the normal, so the order in which they
 * are made does not matter. Other tests cover repaired or refused values, clones, the properties
 * code and the saved element.
 */
#include "templates/TLinearStrokesTemplate.h"

#include "TemplateTestSupport.h"

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using namespace templatetest;

namespace {

const double Side = 100.0;
// Drawing units per millimetre: the interval property takes millimetres while the interval field
// holds units, so a property value of 1.0 is stored as 2.83.
const double Mm = 2.83;

TLinearStrokesTemplate newTemplate()
{
    CurrentDocumentScope none{TGraphicsBase()};
    return TLinearStrokesTemplate();
}

// A one-cell form whose four edges are straight lines of length `side`.
struct SquareForm
{
    FormCalculator form;

    explicit SquareForm(double side = Side)
    {
        const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(side, 0), QPointF(side, side),
                                              QPointF(0, side)},
                             true);
        EXPECT_TRUE(form.createGrid(outline, 2, 2, 2, 2));
        form._init_transform();
    }
};

// Builds the sources only and returns them: the lines over the form.
QList<vCurve> buildLines(const TLinearStrokesTemplate& t, FormCalculator& form,
                         RenderStrokesData ctx = RenderStrokesData())
{
    // The context is a copy, so the caller's intervalMul and rotationMul take part in the build
    // while the form pointer and step mask set here stay local.
    ctx.formCalculator = &form;
    ctx.stepMask = 1;
    t.setNeedRender(RenderSources);
    t.buildStrokes(&ctx);
    // Read from source_curves and not from the template's own children, which the tests with a
    // step mask of 63 look at.
    QList<vCurve> lines;
    for (const TGraphicsBase& child : t->source_curves->children())
        lines.append(vCurve(child));
    return lines;
}

// One expected line: its offset along the normal (sin b, cos b) of the
// rotated direction, and the length of its chord through the square.
struct Expected
{
    double offset;
    double length;
    // Set when the line touches the square only at its outermost edge or corner. The closed form
    // does not settle whether cutting keeps such a line, so the caller asks borderLineKept.
    bool onBorder;
};

// The lines k = -n .. n (n - 1 when shifted) at y = spacing k + shift,
// spanning x = -2S .. 2S, turned by -angle about the origin and kept where
// they cross the open square. Closed form: a point P lies on line k when
// P.x sin b + P.y cos b equals its offset; its chord is clipped against the
// square by the parametric (Liang-Barsky) test.
QVector<Expected> expectedLines(double spacing, double vertDisp, double angleDeg)
{
    const double b = angleDeg * M_PI / 180.0;
    const double sn = std::sin(b), cs = std::cos(b);
    // The corners' offsets along the normal bound the lines that can meet the square. At 30
    // degrees they are 0, 50, 86.6 and 136.6, so only offsets between 0 and 136.6 remain.
    const double corners[] = {0.0, Side * sn, Side * cs, Side * (sn + cs)};
    const double lo = *std::min_element(corners, corners + 4);
    const double hi = *std::max_element(corners, corners + 4);
    // For a spacing of 2.83 this gives int(70.67) = 70, hence k from -70 to 70, or to 69 with a
    // shift. The outermost lines then lie beyond 190 units, past the farthest corner at 141.4.
    const int n = int(2.0 * Side / spacing);
    const double shift = spacing * vertDisp / 100.0;
    const int last = shift != 0.0 ? n - 1 : n;
    QVector<Expected> out;
    for (int k = -n; k <= last; ++k) {
        const double y0 = spacing * k + shift;
        const bool border = std::abs(y0 - lo) < 1e-9 || std::abs(y0 - hi) < 1e-9;
        if (!border && !(y0 > lo && y0 < hi))
            continue;
        const QPointF origin(y0 * sn, y0 * cs);
        const QPointF dir(cs, -sn);
        double t0 = -1e9, t1 = 1e9;
        // One entry per side: left, right, top, bottom. A negative p means the line enters past
        // that side as t grows and may raise t0; a positive p means it leaves and may lower t1.
        // For y = 28.3 at angle 0 the left side gives t0 = 0 and the right side t1 = 100.
        const double p[] = {-dir.x(), dir.x(), -dir.y(), dir.y()};
        const double q[] = {origin.x(), Side - origin.x(), origin.y(), Side - origin.y()};
        for (int i = 0; i < 4; ++i) {
            // A line parallel to this side never crosses it, and the division would be by almost
            // nothing. Skipping is enough because the offset test above has already dropped lines
            // outside the square. At 90 degrees the cosine is about 6e-17, which counts as zero
            // here.
            if (std::abs(p[i]) < 1e-15)
                continue;
            const double r = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
        }
        out.append(Expected{y0, t1 - t0, border});
    }
    return out;
}

double offsetOf(const QPointF& p, double angleDeg)
{
    const double b = angleDeg * M_PI / 180.0;
    return p.x() * std::sin(b) + p.y() * std::cos(b);
}

// Whether the form mapping cut a piece of mapped length L into
// clamp(int(L), 1, 10) cubic parts through corner and pass-through nodes.
::testing::AssertionResult mappedAsParts(const vCurve& line, double length)
{
    // A length of 100 is cut into 10 parts and gives 31 nodes, 7.4 gives 7 parts and 22 nodes, and
    // 0.3 still gives one part with 4 nodes.
    const int parts = std::max(1, std::min(10, int(length)));
    const QVector<vNode>& nodes = line->nodes();
    if (nodes.size() != 1 + 3 * parts)
        return ::testing::AssertionFailure() << nodes.size() << " nodes for length " << length;
    for (int i = 0; i < nodes.size(); ++i) {
        const int kind = i % 3 == 0 ? vNode::Corner : vNode::PassThrough;
        if (nodes.at(i).kind() != kind)
            return ::testing::AssertionFailure() << "node " << i << " has kind " << nodes.at(i).kind();
    }
    return ::testing::AssertionSuccess();
}

// Whether cutting decides that a line lying exactly on the square's border is kept.
bool borderLineKept(double offset, double angleDeg)
{
    const QTransform turn = QTransform().rotate(-angleDeg);
    // Repeats the span from -200 to 200 and the turn used for the expected lines, then lets
    // cutByRect decide, so the border case follows the cutting code itself.
    vCurve line(turn.map(QPointF(-2 * Side, offset)), turn.map(QPointF(2 * Side, offset)));
    QList<TGraphicsBase> pieces;
    line->cutByRect(QRectF(0, 0, Side, Side), pieces);
    return !pieces.isEmpty();
}

struct LineCase
{
    double intervalMm;
    // Shift as a percentage of the spacing: 25 at a spacing of 5.66 moves the lines by 1.415.
    double vertDisp;
    double angle;
    double intervalMul;
    // Added to the angle in degrees, not multiplied, despite its name.
    double rotationMul;
};

class LinearLines : public ::testing::TestWithParam<LineCase>
{
};

} // namespace

TEST_P(LinearLines, AreTheParallelLinesThatCrossTheForm)
{
    const LineCase c = GetParam();
    SquareForm square;
    TLinearStrokesTemplate t = newTemplate();
    t->setPropertyDouble(0x11000001u, c.intervalMm);
    t->setPropertyDouble(0x11000002u, c.angle);
    t->setPropertyDouble(0x11000003u, c.vertDisp);
    RenderStrokesData ctx;
    ctx.intervalMul = c.intervalMul;
    ctx.rotationMul = c.rotationMul;
    const QList<vCurve> lines = buildLines(t, square.form, ctx);

    const double angle = c.angle + c.rotationMul;
    // For the case with multiplier 2 and turn -15 the spacing is 1.0 * 2.83 * 2 = 5.66 and the
    // angle is -30 - 15 = -45.
    const QVector<Expected> all = expectedLines(c.intervalMm * Mm * c.intervalMul, c.vertDisp, angle);
    QVector<Expected> expected;
    for (const Expected& e : all)
        if (!e.onBorder || borderLineKept(e.offset, angle))
            expected.append(e);
    ASSERT_GT(expected.size(), 10);
    ASSERT_EQ(lines.size(), expected.size());

    EXPECT_EQ(t->sourceRect, QRectF(0, 0, Side, Side));
    EXPECT_DOUBLE_EQ(t->extent, Side);
    QVector<bool> matched(expected.size(), false);
    for (const vCurve& line : lines) {
        ASSERT_GE(line->nodesCount(), 2);
        const double offset = offsetOf(line->nodes().first().position, angle);
        int found = -1;
        // An expected line that already has a partner is passed over, so two built lines cannot
        // share one. The spacings used are at least 2.83, so no more than one entry can lie within
        // 1e-6.
        for (int i = 0; i < expected.size(); ++i)
            if (!matched.at(i) && std::abs(expected.at(i).offset - offset) < 1e-6)
                found = i;
        ASSERT_GE(found, 0) << "a line at offset " << offset;
        matched[found] = true;
        for (const vNode& node : line->nodes()) {
            EXPECT_NEAR(offsetOf(node.position, angle), offset, 1e-6);
            EXPECT_GE(node.position.x(), -1e-6);
            EXPECT_LE(node.position.x(), Side + 1e-6);
            EXPECT_GE(node.position.y(), -1e-6);
            EXPECT_LE(node.position.y(), Side + 1e-6);
        }
        const QPointF a = line->nodes().first().position, b = line->nodes().last().position;
        const double length = std::hypot(a.x() - b.x(), a.y() - b.y());
        EXPECT_NEAR(length, expected.at(found).length, 1e-6);
        EXPECT_TRUE(mappedAsParts(line, length));
        EXPECT_FALSE(line->isClosed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinearLines,
    ::testing::Values(LineCase{1.0, 0.0, 0.0, 1.0, 0.0},   // y = 2.83 k; y = 0 lies on the border
                      LineCase{1.0, 50.0, 0.0, 1.0, 0.0},  // y = 2.83 k + 1.415
                      LineCase{1.0, 0.0, 30.0, 1.0, 0.0},  LineCase{2.0, 25.0, -45.0, 1.0, 0.0},
                      LineCase{1.5, 10.0, 90.0, 1.0, 0.0}, LineCase{3.0, 0.0, 123.0, 1.0, 0.0},
                      // The context multiplies the interval and adds to the angle.
                      LineCase{1.0, 25.0, -30.0, 2.0, -15.0}, LineCase{1.0, 0.0, 10.0, 1.0, 20.0}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        // Test names may hold only letters, digits and underscores, so a minus sign becomes m:
        // interval 1.0, shift 25, angle -30, multiplier 2 and turn -15 give
        // interval10_shift25_anglem30_mul2_turnm15. New cases must still differ after the cut to
        // whole numbers, since names have to be unique.
        const LineCase& c = info.param;
        std::string name = "interval" + std::to_string(int(c.intervalMm * 10)) + "_shift"
                           + std::to_string(int(c.vertDisp)) + "_angle" + std::to_string(int(c.angle))
                           + "_mul" + std::to_string(int(c.intervalMul)) + "_turn"
                           + std::to_string(int(c.rotationMul));
        std::replace(name.begin(), name.end(), '-', 'm');
        return name;
    });

TEST(LinearTemplate, DispersionMovesEveryLineByAtMostItsAmount)
{
    SquareForm square;
    TLinearStrokesTemplate t = newTemplate();
    t->setPropertyDouble(0x11000003u, 50.0);
    // Less than half the spacing of 2.83, so a moved node still belongs clearly to one line. Line
    // k = 34 lies at 97.635 and stays below 98.04, while k = 35 lies at 100.465 and stays above
    // 100.06.
    t->setPropertyDouble(0x11000004u, 0.4);
    const QList<vCurve> lines = buildLines(t, square.form);
    // y = 2.83 k + 1.415 stays inside for k = 0 .. 34 and outside for the
    // others, however the ends move.
    ASSERT_EQ(lines.size(), 35);
    double largest = 0.0;
    QVector<int> seen;
    for (const vCurve& line : lines) {
        const double y = line->nodes().first().position.y();
        // Rounding recovers the line number despite the movement: y = 4.6 gives (4.6 - 1.415) /
        // 2.83 = 1.13, hence k = 1.
        const int k = int(std::lround((y - 1.415) / Mm));
        EXPECT_FALSE(seen.contains(k));
        seen.append(k);
        for (const vNode& node : line->nodes()) {
            const double moved = std::abs(node.position.y() - (Mm * k + 1.415));
            EXPECT_LE(moved, 0.4 + 1e-9);
            largest = std::max(largest, moved);
        }
        EXPECT_NEAR(line->nodes().first().position.x(), 0.0, 1e-6);
        EXPECT_NEAR(line->nodes().last().position.x(), Side, 1e-6);
    }
    // Without this the test would also pass if dispersion had no effect.
    EXPECT_GT(largest, 1e-3);
}

TEST(LinearTemplate, ASpacingThatIsNoNumberOrNotPositiveDrawsAtOneTenth)
{
    const double odd[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    for (double mul : odd) {
        SCOPED_TRACE(mul);
        SquareForm square;
        TLinearStrokesTemplate t = newTemplate();
        t->setPropertyDouble(0x11000003u, 50.0);
        RenderStrokesData ctx;
        // The spacing is the interval times this value, so it comes out as zero, negative, NaN or
        // infinite and is replaced by 0.1. The shift of 50 percent is taken from the replaced
        // spacing, which gives 0.05.
        ctx.intervalMul = mul;
        const QList<vCurve> lines = buildLines(t, square.form, ctx);
        // y = 0.1 k + 0.05 for k = 0 .. 999.
        ASSERT_EQ(lines.size(), 1000);
        QVector<double> ys;
        for (const vCurve& line : lines) {
            for (const vNode& node : line->nodes()) {
                ASSERT_TRUE(std::isfinite(node.position.x()) && std::isfinite(node.position.y()));
            }
            ys.append(line->nodes().first().position.y());
        }
        std::sort(ys.begin(), ys.end());
        for (int k = 0; k < ys.size(); ++k)
            EXPECT_NEAR(ys.at(k), 0.1 * k + 0.05, 1e-6);
    }
}

TEST(LinearTemplate, ASpacingFinerThanAnyDrawingMakesABoundedNumberOfLines)
{
    TLinearStrokesTemplate t = newTemplate();
    // The generator is called without buildStrokes, so the group that receives the lines is
    // supplied by hand first.
    t->source_curves = TGraphicsGroup();
    // Taken literally, 100 / 1e-12 would ask for 1e14 lines. The generator has to widen the
    // spacing, not merely stop at a limit, or the last line would end far from the opposite edge.
    t->_create_strokes(QRectF(0, 0, Side, Side), 1e-12, 0.0);
    const QList<TGraphicsBase>& lines = t->source_curves->children();
    ASSERT_GT(lines.size(), 1000);
    EXPECT_LE(lines.size(), 50001);
    // Still evenly spread over the whole rectangle (now the unit square).
    QVector<double> ys;
    for (const TGraphicsBase& line : lines)
        ys.append(vCurve(line)->nodes().first().position.y());
    std::sort(ys.begin(), ys.end());
    const double step = ys.at(1) - ys.at(0);
    EXPECT_LT(ys.first(), 2 * step);
    EXPECT_GT(ys.last(), 1.0 - 2 * step);
}

TEST(LinearTemplate, ParametersThatAreNoNumberBuildWithoutStrayPoints)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Angle, shift and dispersion. The interval is absent because its setter refuses NaN and keeps
    // the old value.
    const unsigned int ids[] = {0x11000002u, 0x11000003u, 0x11000004u};
    for (unsigned int id : ids) {
        SCOPED_TRACE(id);
        SquareForm square;
        TLinearStrokesTemplate t = newTemplate();
        t->setPropertyDouble(id, nan);
        RenderStrokesData ctx;
        ctx.formCalculator = &square.form;
        ctx.stepMask = 63;
        t.setNeedRender(RenderSources);
        t.buildStrokes(&ctx);
        for (int i = 0; i < t->getChildsCount(); ++i) {
            const vCurve line(t->childAt(i));
            for (const vNode& node : line->nodes())
                EXPECT_TRUE(std::isfinite(node.position.x()) && std::isfinite(node.position.y()));
        }
        EXPECT_FALSE(t->needSources);
    }
}

TEST(LinearTemplate, AnIntervalOfZeroIsRepairedBeforeTheBuild)
{
    SquareForm square;
    TLinearStrokesTemplate t = newTemplate();
    // Written straight to the field, because the property setter refuses zero and would leave the
    // default in place.
    t->interval = 0.0;
    t->vert_disp = 50.0;
    const QList<vCurve> lines = buildLines(t, square.form);
    // The repaired interval is stored in the template, and the count is that of lines at 2.83 k +
    // 1.415 for k = 0 to 34.
    EXPECT_DOUBLE_EQ(t->interval, Mm);
    EXPECT_EQ(lines.size(), 35);
}

TEST(LinearTemplate, IntervalPropertyIsInMillimetres)
{
    TLinearStrokesTemplate t = newTemplate();
    t->setChangeState(0);
    t->setPropertyDouble(0x11000001u, 1.0);
    EXPECT_DOUBLE_EQ(t->interval, Mm);
    EXPECT_DOUBLE_EQ(t->getPropertyDouble(0x11000001u, -1), 1.0);
    EXPECT_EQ(t->changeState(), 0) << "1 mm is the default: no change";

    t->setPropertyDouble(0x11000001u, 2.0);
    EXPECT_DOUBLE_EQ(t->interval, 2 * Mm);
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));

    const double refused[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()};
    for (double v : refused) {
        TLinearStrokesTemplate u = newTemplate();
        u->setPropertyDouble(0x11000001u, v);
        EXPECT_DOUBLE_EQ(u->interval, Mm) << v;
        EXPECT_EQ(flagsOf(u.data()), 0) << v;
    }

    const struct
    {
        unsigned int id;
        // A pointer to member lets the loop read the stored field directly, so the setter is
        // checked apart from the getter.
        double LinearStrokesTemplateData::*field;
    } plain[] = {{0x11000002u, &LinearStrokesTemplateData::angle},
                 {0x11000003u, &LinearStrokesTemplateData::vert_disp},
                 {0x11000004u, &LinearStrokesTemplateData::dispersion}};
    for (const auto& p : plain) {
        TLinearStrokesTemplate u = newTemplate();
        u->setPropertyDouble(p.id, -12.5);
        EXPECT_DOUBLE_EQ(u.data()->*p.field, -12.5);
        EXPECT_DOUBLE_EQ(u->getPropertyDouble(p.id, 0), -12.5);
        EXPECT_EQ(flagsOf(u.data()), cascade({1}));
        u->setChangeState(0);
        u->needSources = false;
        u->setPropertyDouble(p.id, -12.5);
        EXPECT_EQ(u->changeState(), 0);
        EXPECT_FALSE(u->needSources);
    }
}

TEST(LinearTemplate, PropertiesCodeKeysTheFourParameters)
{
    TLinearStrokesTemplate t = newTemplate();
    t->angle = 30.0;
    t->interval = 2 * Mm;
    t->vert_disp = 50.0;
    t->dispersion = 0.5;
    // The type code times 1e8 is about 1.68e15 and is reduced modulo 2^32. The parameters then add
    // 30,000,000 for the angle, 56,600 for the interval, 50,000 for the shift and 50 for the
    // dispersion.
    const quint64 wrapped = (quint64(0x1001101u) * 100000000ull) % 4294967296ull;
    const double expected = std::trunc(double(wrapped) + 30.0 * 1e6 + 2 * Mm * 1e4 + 50.0 * 1e3 + 0.5 * 100);
    EXPECT_EQ(t->propertiesCode(), qint64(expected));

    TLinearStrokesTemplate same = newTemplate();
    same->angle = 30.0;
    same->interval = 2 * Mm;
    same->vert_disp = 50.0;
    same->dispersion = 0.5;
    EXPECT_EQ(same->propertiesCode(), t->propertiesCode());
    same->angle = 31.0;
    EXPECT_NE(same->propertiesCode(), t->propertiesCode());
}

TEST(LinearTemplate, AClonesLinesHaveTheSourcesAngleAndIntervalAndItsOwnShift)
{
    TLinearStrokesTemplate source = newTemplate();
    source->angle = 30.0;
    source->interval = 2 * Mm;
    source->vert_disp = 10.0;

    CurrentDocumentScope none{TGraphicsBase()};
    TLinearStrokesTemplate clone(source->cloneStrokes());
    ASSERT_FALSE(clone.isNull());
    // The clone's values are made to differ from the source's, so the build can be seen to replace
    // angle and interval while leaving the shift alone.
    clone->angle = 0.0;
    clone->interval = Mm;
    clone->vert_disp = 50.0;
    clone->dispersion = 0.0;

    const QList<unsigned int> ids = clone->getPropertiesList();
    EXPECT_TRUE(ids.contains(0x11000003u));
    EXPECT_FALSE(ids.contains(0x11000001u) || ids.contains(0x11000002u) || ids.contains(0x11000004u));
    const QList<unsigned int> own = source->getPropertiesList();
    EXPECT_EQ(own.mid(own.size() - 4),
              (QList<unsigned int>{0x11000002u, 0x11000001u, 0x11000004u, 0x11000003u}));

    SquareForm square;
    const QList<vCurve> lines = buildLines(clone, square.form);
    EXPECT_DOUBLE_EQ(clone->angle, 30.0);
    EXPECT_DOUBLE_EQ(clone->interval, 2 * Mm);
    EXPECT_DOUBLE_EQ(clone->vert_disp, 50.0);
    // Spacing 5.66 with the clone's own 50 percent puts the lines at 5.66 k + 2.83; the source's
    // 10 percent would shift them by only 0.566.
    const QVector<Expected> expected = expectedLines(2 * Mm, 50.0, 30.0);
    ASSERT_EQ(lines.size(), expected.size());
    for (const vCurve& line : lines) {
        const double offset = offsetOf(line->nodes().first().position, 30.0);
        const bool known = std::any_of(expected.begin(), expected.end(),
                                       [offset](const Expected& e) { return std::abs(e.offset - offset) < 1e-6; });
        EXPECT_TRUE(known) << offset;
    }
}

TEST(LinearTemplate, ACloneWhoseSourceIsMissingBuildsAsATemplateOfItsOwn)
{
    SquareForm square;
    TLinearStrokesTemplate t = newTemplate();
    // Marks the template as a clone without giving it a source. It must already list the angle as
    // its own property, and the build must drop the mark and use its own interval.
    t->is_clone_strokes = true;
    t->vert_disp = 50.0;
    EXPECT_TRUE(t->getPropertiesList().contains(0x11000002u));

    RenderStrokesData ctx;
    ctx.formCalculator = &square.form;
    ctx.stepMask = 63;
    t.setNeedRender(RenderSources);
    t.buildStrokes(&ctx);
    EXPECT_FALSE(t->is_clone_strokes);
    EXPECT_EQ(t->source_curves->getChildsCount(), 35);
    EXPECT_EQ(t->getChildsCount(), 35);
}

TEST(LinearTemplate, WritesAndReadsItsFourParameters)
{
    TLinearStrokesTemplate t = newTemplate();
    t->angle = -37.25;
    t->interval = 4.5;
    t->vert_disp = 12.5;
    t->dispersion = 0.75;
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("LinearStrokesTmpl"));
    StorageData storage;
    t->writeData(element, doc, &storage);
    EXPECT_EQ(element.attribute(QStringLiteral("angle")).toDouble(), -37.25);
    EXPECT_EQ(element.attribute(QStringLiteral("interval")).toDouble(), 4.5);

    TLinearStrokesTemplate back = newTemplate();
    ASSERT_TRUE(back->readData(element, &storage));
    EXPECT_DOUBLE_EQ(back->angle, -37.25);
    EXPECT_DOUBLE_EQ(back->interval, 4.5);
    EXPECT_DOUBLE_EQ(back->vert_disp, 12.5);
    EXPECT_DOUBLE_EQ(back->dispersion, 0.75);

    // Missing attributes take the defaults.
    TLinearStrokesTemplate bare = newTemplate();
    // Set away from the defaults first, to show that readData writes the defaults instead of
    // leaving the fields as they were.
    bare->angle = 5.0;
    bare->interval = 9.0;
    ASSERT_TRUE(bare->readData(doc.createElement(QStringLiteral("LinearStrokesTmpl")), &storage));
    EXPECT_DOUBLE_EQ(bare->angle, 0.0);
    EXPECT_DOUBLE_EQ(bare->interval, Mm);
    EXPECT_DOUBLE_EQ(bare->vert_disp, 0.0);
    EXPECT_DOUBLE_EQ(bare->dispersion, 0.0);
}
