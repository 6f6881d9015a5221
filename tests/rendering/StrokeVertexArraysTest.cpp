// The vertex arrays of rendered strokes: round caps, closing pairs and the
// widths of constant, variable and automatic strokes, measured on the arrays
// against the stroke geometry; the store entries of templates and shapes.
#include "rendering/vStrokesProcessor.h"

#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
#include "geometry/vShape.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QPen>

#include <cmath>
#include <functional>

namespace {

const double Tol = 1e-5;
const int CapVertices = 34;

QVector<QPointF> points(const QVector<float>& array)
{
    EXPECT_EQ(array.size() % 3, 0);
    QVector<QPointF> result;
    for (int i = 0; i + 2 < array.size(); i += 3) {
        EXPECT_EQ(array.at(i + 2), 0.0f);
        result.append(QPointF(array.at(i), array.at(i + 1)));
    }
    return result;
}

double dist(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

bool hasNaN(const vStrokesProcessor::VertexArrays& arrays)
{
    for (const QVector<float>& a : arrays)
        for (float f : a)
            if (std::isnan(f))
                return true;
    return false;
}

// Checks the 34 vertices from `first` as a round cap around `centre`: every
// other vertex is the centre, the others lie on the circle of radius h, the
// ninth of them at the tip.
void expectCap(const QVector<QPointF>& v, int first, const QPointF& centre, double h, const QPointF& tipDirection)
{
    ASSERT_LE(first + CapVertices, v.size());
    for (int j = 0; j <= 16; ++j) {
        EXPECT_LT(dist(v.at(first + 2 * j + 1), centre), Tol) << "centre " << j;
        EXPECT_NEAR(dist(v.at(first + 2 * j), centre), h, Tol) << "rim " << j;
    }
    EXPECT_LT(dist(v.at(first + 16), centre + h * tipDirection), Tol);
}

bool startsWithCap(const QVector<QPointF>& v)
{
    if (v.size() < CapVertices)
        return false;
    for (int j = 1; j <= 16; ++j)
        if (dist(v.at(2 * j + 1), v.at(1)) > Tol)
            return false;
    return dist(v.at(0), v.at(1)) > Tol;
}

// A variable-width strip ends its back cap with the last body vertex and the cap's centre.
bool endsWithCap(const QVector<QPointF>& v)
{
    if (v.size() < CapVertices + 2)
        return false;
    const QPointF centre = v.last();
    for (int j = 0; j <= 16; ++j)
        if (dist(v.at(v.size() - 35 + 2 * j), centre) > Tol)
            return false;
    return true;
}

vCurve line(const QPointF& a, const QPointF& b, const QVector<double>& visible)
{
    vCurve c(a, b);
    c->setAuxValues(6, visible);
    return c;
}

vCurve closedSquare(double side)
{
    vCurve c(QVector<QPointF>{QPointF(0, 0), QPointF(side, 0), QPointF(side, side), QPointF(0, side)}, true);
    c->setAuxValues(6, {0.0, double(c.getSegments().size())});
    return c;
}

// A thickness function running linearly from (o0, w0) to (o1, w1) over the stroke.
void setWidths(const vCurve& stroke, double w0, double w1, double o0 = 0.0, double o1 = 0.0)
{
    stroke->setThicknesFunc(vCurve(QPointF(o0, w0), QPointF(o1, w1)));
}

class StrokeVertexArraysTest : public ::testing::Test
{
protected:
    vStrokesProcessor processor;
    vStrokesProcessor::VertexArrays out;
};

TEST_F(StrokeVertexArraysTest, ConstantWidthLineHasRoundCapsAndSidesTwoHalfWidthsApart)
{
    const vCurve stroke = line(QPointF(0, 0), QPointF(10, 0), {0.0, 1.0});
    const double h = 1.0 * 1.415;
    vStrokesProcessor::renderSimpleLineVBO(stroke, &out, 1.0, true);
    ASSERT_EQ(out.size(), 1);
    const QVector<QPointF> v = points(out.first());
    // The normal (D.y, -D.x) of a stroke along +x points to -y; the start tip points backwards.
    expectCap(v, 0, QPointF(0, 0), h, QPointF(-1, 0));
    EXPECT_LT(dist(v.at(0), QPointF(0, -h)), Tol);
    expectCap(v, v.size() - CapVertices, QPointF(10, 0), h, QPointF(1, 0));
    const int body = v.size() - 2 * CapVertices;
    ASSERT_GE(body, 4);
    ASSERT_EQ(body % 2, 0);
    for (int i = CapVertices; i < CapVertices + body; i += 2) {
        EXPECT_NEAR(dist(v.at(i), v.at(i + 1)), 2 * h, Tol);
        EXPECT_NEAR((v.at(i) + v.at(i + 1)).y() / 2, 0.0, Tol);
    }
    // Flat ends: no caps at all.
    out.clear();
    vStrokesProcessor::renderSimpleLineVBO(stroke, &out, 1.0, false);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(points(out.first()).size(), body);
}

TEST_F(StrokeVertexArraysTest, ConstantWidthLineSamplesAPieceBoundaryOnBothPieces)
{
    vCurve stroke(QVector<QPointF>{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)}, false);
    stroke->setAuxValues(6, {0.0, 2.0});
    vStrokesProcessor::renderSimpleLineVBO(stroke, &out, 0.5, false);
    ASSERT_EQ(out.size(), 1);
    const QVector<QPointF> v = points(out.first());
    QVector<QPointF> atCorner;
    for (int i = 0; i + 1 < v.size(); i += 2) {
        if (dist((v.at(i) + v.at(i + 1)) / 2, QPointF(10, 0)) < Tol)
            atCorner.append(v.at(i) - v.at(i + 1));
    }
    // The corner is sampled on each piece with that piece's normal: across
    // the first piece (a vertical pair), then across the second (horizontal).
    ASSERT_GE(atCorner.size(), 2);
    EXPECT_NEAR(std::abs(atCorner.at(atCorner.size() - 2).x()), 0.0, Tol);
    EXPECT_NEAR(std::abs(atCorner.last().y()), 0.0, Tol);
}

TEST_F(StrokeVertexArraysTest, VariableWidthSidesFollowTheSampledWidth)
{
    const vCurve stroke = line(QPointF(0, 0), QPointF(10, 0), {0.0, 1.0});
    setWidths(stroke, 2.0, 4.0);
    vStrokesProcessor::renderStrokeVBO(stroke, &out, 0.0, 2.0, CurveCupRound, CurveCupRound, DashesCupRounded,
                                       ThickCupNone);
    ASSERT_EQ(out.size(), 1);
    const QVector<QPointF> v = points(out.first());
    expectCap(v, 0, QPointF(0, 0), 1.0, QPointF(-1, 0));
    // The back cap, then the last body vertex and the cap's centre close the strip.
    expectCap(v, v.size() - CapVertices - 2, QPointF(10, 0), 2.0, QPointF(1, 0));
    EXPECT_LT(dist(v.last(), QPointF(10, 0)), Tol);
    int pairs = 0;
    for (int i = CapVertices; i < v.size() - CapVertices - 2; i += 2) {
        const QPointF centre = (v.at(i) + v.at(i + 1)) / 2;
        EXPECT_NEAR(centre.y(), 0.0, Tol);
        EXPECT_NEAR(dist(v.at(i), v.at(i + 1)), 2.0 + 2.0 * centre.x() / 10.0, Tol) << centre.x();
        ++pairs;
    }
    // About one sample per pixel of the stroke's length at 2 pixels a unit.
    EXPECT_GE(pairs, 20);
}

TEST_F(StrokeVertexArraysTest, VariableWidthCentreMovesByTheReliefOffset)
{
    const vCurve stroke = line(QPointF(0, 0), QPointF(10, 0), {0.0, 1.0});
    setWidths(stroke, 1.0, 1.0, 0.5, 0.5);
    vStrokesProcessor::renderStrokeVBO(stroke, &out, 0.0, 1.0, CurveCupNone, CurveCupNone, DashesCupFlat,
                                       ThickCupNone);
    ASSERT_EQ(out.size(), 1);
    const QVector<QPointF> v = points(out.first());
    ASSERT_GE(v.size(), 4);
    for (int i = 0; i + 1 < v.size(); i += 2)
        EXPECT_NEAR((v.at(i) + v.at(i + 1)).y() / 2, -0.5, Tol); // along the normal (0, -1)
}

TEST_F(StrokeVertexArraysTest, AutoStrokeSamplesByLengthWithCapsAndSampledWidths)
{
    const vCurve stroke = line(QPointF(0, 0), QPointF(10, 0), {0.0, 1.0});
    setWidths(stroke, 1.0, 3.0);
    vStrokesProcessor::renderAutoStrokeVBO(stroke, &out, 0.0, 0.0, true, ThickCupNone);
    ASSERT_EQ(out.size(), 1);
    const QVector<QPointF> v = points(out.first());
    // Ten steps of one unit: the sample at the start is skipped, so the strip
    // begins one step in, with its cap there.
    ASSERT_EQ(v.size(), 2 * CapVertices + 2 * 10);
    expectCap(v, 0, QPointF(1, 0), (1.0 + 2.0 * 0.1) / 2, QPointF(-1, 0));
    expectCap(v, v.size() - CapVertices, QPointF(10, 0), 3.0 / 2, QPointF(1, 0));
    for (int i = CapVertices; i < v.size() - CapVertices; i += 2) {
        const QPointF centre = (v.at(i) + v.at(i + 1)) / 2;
        EXPECT_NEAR(dist(v.at(i), v.at(i + 1)), 1.0 + 2.0 * centre.x() / 10.0, Tol);
    }
}

struct ClosedCase
{
    const char* name;
    std::function<void(const vCurve&, vStrokesProcessor::VertexArrays*)> build;
    double width; // full width the sides are apart
};

class ClosedStrokeTest : public StrokeVertexArraysTest, public ::testing::WithParamInterface<ClosedCase>
{
};

TEST_P(ClosedStrokeTest, WholeClosedStrokeEndsWithItsFirstPairAndHasNoCaps)
{
    const vCurve stroke = closedSquare(10.0);
    setWidths(stroke, 2.0, 2.0);
    GetParam().build(stroke, &out);
    ASSERT_EQ(out.size(), 1);
    const QVector<float>& a = out.first();
    ASSERT_GE(a.size(), 12);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a.at(a.size() - 6 + i), a.at(i)) << i;
    const QVector<QPointF> v = points(a);
    EXPECT_FALSE(startsWithCap(v));
    for (int i = 0; i + 1 < v.size(); i += 2)
        EXPECT_NEAR(dist(v.at(i), v.at(i + 1)), GetParam().width, Tol) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Builders, ClosedStrokeTest,
    ::testing::Values(
        ClosedCase{"constant",
                   [](const vCurve& c, vStrokesProcessor::VertexArrays* o) {
                       vStrokesProcessor::renderSimpleLineVBO(c, o, 1.0, true);
                   },
                   2 * 1.415},
        ClosedCase{"variable",
                   [](const vCurve& c, vStrokesProcessor::VertexArrays* o) {
                       vStrokesProcessor::renderStrokeVBO(c, o, 0.0, 1.0, CurveCupRound, CurveCupRound,
                                                          DashesCupRounded, ThickCupNone);
                   },
                   2.0},
        ClosedCase{"automatic",
                   [](const vCurve& c, vStrokesProcessor::VertexArrays* o) {
                       vStrokesProcessor::renderAutoStrokeVBO(c, o, 0.0, 0.0, true, ThickCupNone);
                   },
                   2.0}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

struct DashCase
{
    int dashesCup;
    bool caps[6]; // front and back of each of the three pieces
};

class DashCapsTest : public StrokeVertexArraysTest, public ::testing::WithParamInterface<DashCase>
{
};

TEST_P(DashCapsTest, InnerEndsGetCapsOnlyWithRoundDashCaps)
{
    const vCurve stroke = line(QPointF(0, 0), QPointF(30, 0), {0.0, 0.2, 0.4, 0.6, 0.8, 1.0});
    setWidths(stroke, 2.0, 2.0);
    vStrokesProcessor::renderStrokeVBO(stroke, &out, 0.0, 1.0, CurveCupRound, CurveCupSharp,
                                       DashesCup(GetParam().dashesCup), ThickCupNone);
    ASSERT_EQ(out.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QVector<QPointF> v = points(out.at(i));
        EXPECT_EQ(startsWithCap(v), GetParam().caps[2 * i]) << "piece " << i;
        EXPECT_EQ(endsWithCap(v), GetParam().caps[2 * i + 1]) << "piece " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(DashesCup, DashCapsTest,
                         ::testing::Values(DashCase{1, {true, true, true, true, true, true}},
                                           DashCase{0, {true, false, false, false, false, true}}));

struct OneCapCase
{
    const char* name;
    CurveCup front;
    CurveCup back;
};

void PrintTo(const OneCapCase& c, std::ostream* os)
{
    *os << c.name;
}

class OneRoundEnd : public StrokeVertexArraysTest, public ::testing::WithParamInterface<OneCapCase>
{
};

// Each end reads its own setting: a round cap at one end only is one fan of
// 34 vertices there and nothing at the other end. The widths differ at the
// two ends (2 at the front, 4 at the back), so the fan shows which end it is at.
TEST_P(OneRoundEnd, GivesExactlyOneFanAtThatEnd)
{
    const OneCapCase& c = GetParam();
    TLinearStrokesTemplate t;
    const vCurve stroke = line(QPointF(0, 0), QPointF(10, 0), {0.0, 1.0});
    setWidths(stroke, 2.0, 4.0);
    t->addChild(stroke);
    ASSERT_FALSE(t->isSimpleThickness());

    t->curve_cup_front = CurveCupNone;
    t->curve_cup_back = CurveCupNone;
    processor.renderTemplateVBO(t);
    ASSERT_EQ(processor.vertexArrays.value(t->objectId()).size(), 1);
    const int body = points(processor.vertexArrays.value(t->objectId()).first()).size();
    ASSERT_GE(body, 4);

    t->curve_cup_front = c.front;
    t->curve_cup_back = c.back;
    processor.renderTemplateVBO(t);
    ASSERT_EQ(processor.vertexArrays.value(t->objectId()).size(), 1);
    const QVector<QPointF> v = points(processor.vertexArrays.value(t->objectId()).first());
    if (c.front == CurveCupRound) {
        EXPECT_EQ(v.size(), body + CapVertices);
        expectCap(v, 0, QPointF(0, 0), 1.0, QPointF(-1, 0));
        EXPECT_FALSE(endsWithCap(v));
    } else {
        // The back fan is followed by the last body vertex and the fan's centre.
        EXPECT_EQ(v.size(), body + CapVertices + 2);
        EXPECT_FALSE(startsWithCap(v));
        expectCap(v, v.size() - CapVertices - 2, QPointF(10, 0), 2.0, QPointF(1, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Caps, OneRoundEnd,
                         ::testing::Values(OneCapCase{"front_only", CurveCupRound, CurveCupNone},
                                           OneCapCase{"back_only", CurveCupNone, CurveCupRound}),
                         [](const ::testing::TestParamInfo<OneCapCase>& info) { return std::string(info.param.name); });

TEST_F(StrokeVertexArraysTest, VariableWidthEdgeCases)
{
    // A sharp end whose width has run out gets no cap; one with width left does.
    vCurve tapered = line(QPointF(0, 0), QPointF(10, 0), {0.0, 1.0});
    setWidths(tapered, 0.0, 2.0);
    vStrokesProcessor::renderStrokeVBO(tapered, &out, 0.0, 1.0, CurveCupSharp, CurveCupSharp, DashesCupFlat,
                                       ThickCupNone);
    ASSERT_EQ(out.size(), 1);
    EXPECT_FALSE(startsWithCap(points(out.first())));
    EXPECT_TRUE(endsWithCap(points(out.first())));

    // An interval that starts where it ends gives no array, front cap or not.
    out.clear();
    const vCurve dot = line(QPointF(0, 0), QPointF(10, 0), {0.5, 0.5});
    setWidths(dot, 2.0, 2.0);
    vStrokesProcessor::renderStrokeVBO(dot, &out, 0.0, 1.0, CurveCupRound, CurveCupRound, DashesCupRounded,
                                       ThickCupNone);
    EXPECT_TRUE(out.isEmpty());

    // Bounds beyond the stroke (a damaged set) are kept on it: the walk ends.
    const vCurve wild = line(QPointF(0, 0), QPointF(10, 0), {-3.0, 7.0});
    setWidths(wild, 2.0, 2.0);
    vStrokesProcessor::renderStrokeVBO(wild, &out, 0.0, 1.0, CurveCupRound, CurveCupRound, DashesCupRounded,
                                       ThickCupNone);
    vStrokesProcessor::renderSimpleLineVBO(wild, &out, 1.0, true);
    vStrokesProcessor::renderAutoStrokeVBO(wild, &out, 0.0, 0.0, true, ThickCupNone);
    EXPECT_EQ(out.size(), 3);
    EXPECT_FALSE(hasNaN(out));
}

TEST_F(StrokeVertexArraysTest, FilledOutlineSamplesTheClosedCurveAndNeverMakesNaN)
{
    const vCurve square = closedSquare(10.0);
    vStrokesProcessor::renderFilledVBO(square, &out, 1, QTransform());
    ASSERT_EQ(out.size(), 1);
    const QVector<QPointF> v = points(out.first());
    // round(40 x 1) x 10 samples plus the closing one, all on the outline.
    ASSERT_EQ(v.size(), 401);
    EXPECT_LT(dist(v.first(), v.last()), Tol);
    for (const QPointF& p : v) {
        const double edge = std::min({std::abs(p.x()), std::abs(p.x() - 10), std::abs(p.y()), std::abs(p.y() - 10)});
        EXPECT_LT(edge, Tol);
    }

    // No points, or no length: no NaN.
    out.clear();
    vStrokesProcessor::renderFilledVBO(vCurve(), &out, 1, QTransform());
    vStrokesProcessor::renderFilledVBO(vCurve(QPointF(3, 4), QPointF(3, 4)), &out, 1, QTransform());
    vStrokesProcessor::renderFilledVBO(vCurve(QVector<QPointF>{QPointF(3, 4)}, true), &out, 1, QTransform());
    ASSERT_EQ(out.size(), 3);
    EXPECT_FALSE(hasNaN(out));
    EXPECT_TRUE(out.at(0).isEmpty());
    EXPECT_EQ(out.at(1), (QVector<float>{3.0f, 4.0f, 0.0f}));
}

TEST_F(StrokeVertexArraysTest, TemplateWithoutStrokesGetsAnEmptyEntry)
{
    TLinearStrokesTemplate t;
    processor.renderTemplateVBO(t);
    ASSERT_TRUE(processor.vertexArrays.contains(t->objectId()));
    EXPECT_TRUE(processor.vertexArrays.value(t->objectId()).isEmpty());
}

TEST_F(StrokeVertexArraysTest, TemplateDispatchByKindAndWidth)
{
    // Strokes without a thickness function (as a file gives them): a
    // constant-width template draws them at its width, a variable-width one
    // as the thin line the exports draw, an automatic one not at all.
    const auto strokeWithout = [] { return line(QPointF(0, 0), QPointF(10, 0), {0.0, 1.0}); };
    TLinearStrokesTemplate constant;
    constant->multiplier = constant->base_width;
    constant->addChild(strokeWithout());
    TLinearStrokesTemplate variable;
    variable->addChild(strokeWithout());
    TAutoWireFrameStrokesTemplate outlines;
    outlines->addChild(strokeWithout());
    for (const TStrokesTemplate& t : {TStrokesTemplate(constant), TStrokesTemplate(variable), TStrokesTemplate(outlines)})
        processor.renderTemplateVBO(t);
    EXPECT_EQ(processor.vertexArrays.value(constant->objectId()).size(), 1);
    EXPECT_EQ(processor.vertexArrays.value(variable->objectId()).size(), 1);
    EXPECT_TRUE(processor.vertexArrays.value(outlines->objectId()).isEmpty());

    // With functions, the variable-width and automatic builders draw them too.
    for (const TStrokesTemplate& t : {TStrokesTemplate(variable), TStrokesTemplate(outlines)}) {
        setWidths(vCurve(t->childAt(0)), 1.0, 1.0);
        processor.renderTemplateVBO(t);
        EXPECT_EQ(processor.vertexArrays.value(t->objectId()).size(), 1);
    }
    // Building drops the template's raster overlay.
    variable->rasterOverlay = QImage(4, 4, QImage::Format_ARGB32);
    variable->rasterOverlayValid = true;
    processor.renderTemplateVBO(variable);
    EXPECT_FALSE(variable->rasterOverlayValid);
    EXPECT_TRUE(variable->rasterOverlay.isNull());
}

TEST_F(StrokeVertexArraysTest, SolidTemplateEntriesAreReplacedNotPiledUp)
{
    TLinearStrokesTemplate t;
    t->style = 2;
    const auto shapeOf = [](double x) {
        return vShape(vCurve(QVector<QPointF>{QPointF(x, 0), QPointF(x + 5, 0), QPointF(x + 5, 5)}, true),
                      QPen(), QBrush(Qt::black), 1.0);
    };
    int previousShape = -1;
    for (int render = 0; render < 4; ++render) {
        // Every build makes new shapes with new ids.
        t->clear();
        const vShape shape = shapeOf(render);
        t->addChild(shape);
        t->addChild(closedSquare(3.0));
        processor.renderTemplateVBO(t);
        EXPECT_EQ(processor.vertexArrays.size(), 2) << render;
        EXPECT_EQ(processor.vertexArrays.value(shape->objectId()).size(), 1);
        EXPECT_EQ(processor.vertexArrays.value(t->objectId()).size(), 1);
        if (previousShape >= 0) {
            EXPECT_FALSE(processor.vertexArrays.contains(quint32(previousShape)));
        }
        previousShape = int(shape->objectId());
    }

    // A halftone's own outlines are not filled here; its shapes still are.
    THalftoneStrokesTemplate halftone;
    halftone->style = 2;
    const vShape shape = shapeOf(0);
    halftone->addChild(shape);
    halftone->addChild(closedSquare(3.0));
    processor.renderTemplateVBO(halftone);
    EXPECT_TRUE(processor.vertexArrays.value(halftone->objectId()).isEmpty());
    EXPECT_EQ(processor.vertexArrays.value(shape->objectId()).size(), 1);
}

TEST_F(StrokeVertexArraysTest, TraceFollowsThePolylineOfLongCurves)
{
    vStrokesProcessor::renderFilledTraceVBO(vCurve(QPointF(0, 0), QPointF(3, 0)), &out);
    EXPECT_TRUE(out.isEmpty());
    vStrokesProcessor::renderFilledTraceVBO(vCurve(QPointF(0, 0), QPointF(10, 0)), &out);
    ASSERT_EQ(out.size(), 1);
    const QVector<QPointF> v = points(out.first());
    ASSERT_EQ(v.size(), 10);
    for (int j = 0; j < v.size(); ++j)
        EXPECT_LT(dist(v.at(j), QPointF(j, 0)), Tol);
}

} // namespace
