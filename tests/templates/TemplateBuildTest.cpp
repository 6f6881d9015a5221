/*
 * Runs buildStrokes on templates whose sources the test supplies, and checks which steps run and
 * how the sources reach the form. Sources are written in the unit square and the usual form is a
 * square of side 100, so a mapped coordinate is a hundred times the given one. A test raises the
 * sources step, fills a RenderStrokesData with a step mask and, where needed, masks, edges or
 * gathers, builds, and then reads source_curves and the template's children. The context holds
 * plain pointers to the form and the gather edges, which must outlive the build. Some tests call
 * the masking, cross-edge and merging functions directly.
 */
#include "templates/TStrokesTemplate.h"

#include "TemplateTestSupport.h"

#include "geometry/Edge.h"
#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"
#include "geometry/vShape.h"
#include "model/ViewServices.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <QPainterPath>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace templatetest;

namespace {

const double Side = 100.0;

// A kind whose sources are given by the test (in the unit square) and whose
// steps record that they ran. Continuity shows every stroke whose middle lies
// in the left half of the form and hides the others.
class ProbeTemplateData : public StrokesTemplateData
{
public:
    // With 63 the kind itself holds back no step; StepGating lowers the value to test kinds that
    // support less.
    ProbeTemplateData() { enabledSteps = 63; }

    // Lies outside the codes of the concrete kinds, 0x1001101 to 0x100110a, so no special
    // treatment of one of those applies to the probe.
    unsigned int objectType() const override { return 0x10011f0u; }

    void createStrokes(RenderStrokesData*) override
    {
        calls << QStringLiteral("sources");
        // Each run makes new curves, because the build replaces the unit-square coordinates by
        // form coordinates and a curve used twice would be mapped twice.
        for (const std::function<TGraphicsBase()>& make : sources)
            source_curves->add(make());
    }
    void renderThickness(RenderStrokesData*, QList<TGraphicsBase>&) override
    {
        calls << QStringLiteral("thickness");
    }
    void renderContinuity(RenderStrokesData*, const QList<TGraphicsBase>& in,
                          QList<TGraphicsBase>& out) override
    {
        calls << QStringLiteral("continuity");
        for (const TGraphicsBase& item : in) {
            const vCurve curve(item);
            // The strokes have already been mapped here, so the middle is compared with 50 and not
            // with 0.5.
            const bool left = curve->boundingRect().center().x() < Side / 2;
            // Slot 0 holds the visible parts as pairs of curve parameters, where one segment
            // counts as 1. From 0 to the number of segments is the whole curve, and an empty list
            // hides it. The handle made from item shares the curve, so the strokes passed on below
            // carry the values.
            curve->setAuxValues(0, left ? QVector<double>{0.0, double(curve->segmentsCount())} : QVector<double>());
        }
        // Hidden strokes are passed on as well. Leaving them out is the work of buildStrokes, and
        // this is what the shape test relies on.
        out += in;
    }
    void renderColors(RenderStrokesData*, QList<TGraphicsBase>&) override { calls << QStringLiteral("colors"); }
    void renderWrinkles(RenderStrokesData*, QList<TGraphicsBase>& strokes) override
    {
        calls << QStringLiteral("wrinkles");
        // Removing one stroke leaves a trace in the sources, so a test can see that the result of
        // this step is kept and not only that it was called.
        if (!strokes.isEmpty())
            strokes.removeLast();
    }
    double getPropertyDouble(unsigned int id, double def) override
    {
        // Lets a test set the interval in millimetres without a property store. Other ids go to
        // the base class as usual.
        return id == 0x11000001u ? intervalMm : StrokesTemplateData::getPropertyDouble(id, def);
    }

    QStringList calls;
    QList<std::function<TGraphicsBase()>> sources;
    double intervalMm = 0.0;
};

TStrokesTemplate newProbe()
{
    CurrentDocumentScope none{TGraphicsBase()};
    return TStrokesTemplate(new ProbeTemplateData);
}

// The cast is unchecked, so it may be used only on templates that come from newProbe.
ProbeTemplateData* probe(const TStrokesTemplate& t)
{
    return static_cast<ProbeTemplateData*>(t.data());
}

// A halftone kind with given sources, mapped node by node.
class HalftoneProbeData : public HalftoneStrokesTemplateData
{
public:
    // Only the sources are replaced. The type code and the steps stay those of the halftone kind,
    // which is what selects the node by node mapping.
    void createStrokes(RenderStrokesData*) override
    {
        for (const std::function<TGraphicsBase()>& make : sources)
            source_curves->add(make());
    }
    QList<std::function<TGraphicsBase()>> sources;
};

// Returns a maker instead of a curve, and the points are captured by value, so the maker can
// outlive the call and give a new curve at each build.
std::function<TGraphicsBase()> lineAt(QPointF a, QPointF b)
{
    return [a, b]() { return TGraphicsBase(vCurve(a, b)); };
}

std::function<TGraphicsBase()> polyline(QVector<QPointF> points, bool closed)
{
    return [points, closed]() { return TGraphicsBase(vCurve(points, closed)); };
}

// Lists the four corners once, without repeating the first. The curve is closed by the flag given
// to polyline or vCurve.
QVector<QPointF> squareAt(double x0, double y0, double side)
{
    return {QPointF(x0, y0), QPointF(x0 + side, y0), QPointF(x0 + side, y0 + side), QPointF(x0, y0 + side)};
}

struct SquareForm
{
    FormCalculator form;

    SquareForm()
    {
        const vCurve outline(squareAt(0, 0, Side), true);
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow. After a failure the test goes on with a form that has no grid.
        EXPECT_TRUE(form.createGrid(outline, 2, 2, 2, 2));
        form._init_transform();
    }
};

// Everything not set here keeps its default, so a test gets masks, edges, wrinkles or gathers only
// if it adds them. The context stores the address of form, so form has to be declared before it
// and stay alive.
RenderStrokesData contextFor(FormCalculator& form, unsigned int stepMask)
{
    RenderStrokesData ctx;
    ctx.formCalculator = &form;
    ctx.stepMask = stepMask;
    return ctx;
}

QList<vCurve> curvesOf(const TGraphicsGroup& group)
{
    QList<vCurve> out;
    // Shapes have another type code and are left out, so a curve wrapped in a shape is not counted
    // here.
    for (const TGraphicsBase& item : group->children())
        if (item->objectType() == 0x1002400u)
            out.append(vCurve(item));
    return out;
}

// Twice the signed area of the node polygon: the mapped pieces of straight
// sides keep their pass-through nodes on the sides.
double area(const vCurve& curve)
{
    const QVector<vNode>& n = curve->nodes();
    double a = 0.0;
    // The index wraps round, so the last node is joined to the first even on an open curve. A
    // square of side 20 sums to 800 and gives 400; the absolute value makes the direction of the
    // outline irrelevant.
    for (int i = 0; i < n.size(); ++i) {
        const QPointF& p = n.at(i).position;
        const QPointF& q = n.at((i + 1) % n.size()).position;
        a += p.x() * q.y() - q.x() * p.y();
    }
    return std::abs(a) / 2.0;
}

} // namespace

// ------------------------------------------------------------- step gating

struct GateCase
{
    const char* name;
    // The bits are not numbered like the render steps. 0x2a contains 32, the number of the colour
    // step, and still runs no colours, while 0x1a lacks that bit and runs them. The step mask
    // below does use the step numbers.
    quint32 enabledSteps;
    unsigned int stepMask;
    int raise; // a render step, 0 for none
    bool basrelief;
    const char* calls;
    // A step that was flagged but could not run keeps its flag, so that a later build with a wider
    // mask can catch up.
    int flagsAfter;
    // True when the template's children are taken anew from the sources. The rows whose mask is 1
    // build sources alone and keep the earlier strokes.
    bool replaced;
};

class StepGating : public ::testing::TestWithParam<GateCase>
{
};

// Thickness runs before continuity, although continuity is flagged first. Colours run even when
// nothing is flagged, provided the kind and the mask allow them. Relief leaves a flag behind only
// when it is switched on for the template: a sources-only build leaves Basrelief set in the row
// with relief and cleared in the one without.
TEST_P(StepGating, RunsWhatTheFlagsAskTheKindSupportsAndTheContextAllows)
{
    const GateCase c = GetParam();
    SquareForm square;
    TStrokesTemplate t = newProbe();
    ProbeTemplateData* d = probe(t);
    d->enabledSteps = c.enabledSteps;
    d->enbl_basrelief = c.basrelief;
    d->sources = {lineAt(QPointF(0.1, 0.5), QPointF(0.4, 0.5))};
    // Sources built beforehand, so that every case has some.
    RenderStrokesData first = contextFor(square.form, 1);
    t.setNeedRender(RenderSources);
    t.buildStrokes(&first);
    // The sources-only build leaves the later flags raised. They are cleared by hand, so that only
    // the step raised below counts.
    d->needSources = d->needContinuity = d->needBasrelief = d->needThickness = d->needColors = false;
    d->calls.clear();
    // A stroke that no step of the probe would produce. If it is still the only child after the
    // build, the children were not replaced.
    const vCurve earlier(QPointF(0, 0), QPointF(1, 1));
    d->clear();
    d->add(earlier);
    if (c.raise != 0)
        t.setNeedRender(c.raise);
    // Comes after setNeedRender, which marks the template changed itself. From here on a state of
    // 2 is the work of buildStrokes.
    d->setChangeState(0);

    RenderStrokesData ctx = contextFor(square.form, c.stepMask);
    t.buildStrokes(&ctx);
    EXPECT_EQ(d->calls.join(QLatin1Char(' ')), QString::fromLatin1(c.calls));
    EXPECT_EQ(flagNames(flagsOf(d)), flagNames(c.flagsAfter));
    if (c.replaced) {
        EXPECT_EQ(d->children(), d->source_curves->children());
        EXPECT_EQ(d->changeState(), 2);
        EXPECT_TRUE(d->isDisplayListDirty());
    } else {
        EXPECT_EQ(d->children(), QList<TGraphicsBase>{earlier});
        EXPECT_EQ(d->changeState(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gates, StepGating,
    ::testing::Values(
        GateCase{"everything", 63, 63, 1, false, "sources thickness continuity colors", 0, true},
        GateCase{"default mask", 63, 47, 1, false, "sources thickness continuity colors", 0, true},
        GateCase{"sources only", 63, 1, 1, false, "sources", Continuity | Thickness | Colors, false},
        GateCase{"sources only, relief", 63, 1, 1, true, "sources",
                 Continuity | Basrelief | Thickness | Colors, false},
        GateCase{"no sources bit", 63, 0x2e, 1, false, "thickness continuity colors", Sources, true},
        GateCase{"colours", 63, 63, 32, false, "colors", 0, true},
        GateCase{"continuity", 63, 63, 8, false, "thickness continuity colors", 0, true},
        GateCase{"kind without continuity", 0x38, 63, 8, false, "thickness colors", Continuity, true},
        GateCase{"kind without relief", 0x1a, 63, 2, false, "thickness colors", 0, true},
        GateCase{"context without thickness", 63, 0x29, 4, false, "colors", Thickness, true},
        GateCase{"nothing flagged", 63, 63, 0, false, "colors", 0, true},
        GateCase{"kind without colours", 0x2a, 63, 32, false, "", Colors, true}),
    [](const ::testing::TestParamInfo<GateCase>& info) {
        std::string name = info.param.name;
        // Test names may not contain spaces or commas, so "sources only, relief" becomes
        // "sources_only__relief". The names have to stay different from each other after this.
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
        return name;
    });

TEST(TemplateBuild, TheTemplatesOwnTransformGoesIntoItsContent)
{
    SquareForm square;
    TStrokesTemplate t = newProbe();
    const vCurve stroke(QPointF(0, 0), QPointF(10, 0));
    t->add(stroke);
    t->setTransform(QTransform::fromTranslate(5, 7));
    // The new transform has flagged continuity and the steps after it, but a mask of 1 keeps them
    // from running, so the stroke added above is not replaced.
    RenderStrokesData ctx = contextFor(square.form, 1);
    t.buildStrokes(&ctx);
    EXPECT_TRUE(t->transform().isIdentity());
    // The shift may end up in the nodes or in the stroke's own transform. Their sum is checked, so
    // either way is accepted.
    EXPECT_EQ(stroke->nodes().first().position + stroke->transform().map(QPointF()), QPointF(5, 7));
}

TEST(TemplateBuild, AShapeIsRenderedOnlyWhenAllItsCurvesStayVisible)
{
    SquareForm square;
    TStrokesTemplate t = newProbe();
    ProbeTemplateData* d = probe(t);
    // The squares have their middles at x = 20 and x = 80. The first shape lies wholly in the left
    // half; the second has one curve on each side, and the hidden one takes the whole shape with
    // it.
    d->sources = {
        [] { return TGraphicsBase(vShape(vCurve(squareAt(0.1, 0.1, 0.2), true), QPen(Qt::red), QBrush(Qt::blue), 1.0)); },
        [] {
            return TGraphicsBase(vShape(QList<TGraphicsBase>{vCurve(squareAt(0.1, 0.6, 0.2), true),
                                                             vCurve(squareAt(0.7, 0.6, 0.2), true)},
                                        QPen(Qt::green), QBrush(Qt::yellow), 1.0));
        }};
    RenderStrokesData ctx = contextFor(square.form, 63);
    t.setNeedRender(RenderSources);
    t.buildStrokes(&ctx);

    // The mapped sources are shapes again, each in the place of its first curve.
    const QList<TGraphicsBase>& mapped = d->source_curves->children();
    ASSERT_EQ(mapped.size(), 2);
    EXPECT_EQ(vShape(mapped.at(0)).count(), 1);
    EXPECT_EQ(vShape(mapped.at(1)).count(), 2);
    // The mapped source carries the default pen and not the red one it was made with.
    EXPECT_EQ(vShape(mapped.at(0)).pen(), vShape::createInstance().pen());

    ASSERT_EQ(d->getChildsCount(), 1);
    const vShape kept(d->childAt(0));
    ASSERT_EQ(kept->objectType(), 0x1002407u);
    ASSERT_EQ(kept.count(), 1);
    // A side of 0.2 becomes 20 on the form, which gives an area of 400.
    EXPECT_NEAR(area(vCurve(kept.curves().first())), 400.0, 1e-6);
    EXPECT_EQ(flagsOf(d), 0);
}

// --------------------------------------------------------------- mapping

TEST(TemplateBuild, EachPieceBecomesUpToTenCubicPartsByItsMappedLength)
{
    const struct
    {
        double unitLength;
        int parts;
    } cases[] = {{0.004, 1}, {0.055, 5}, {0.099, 9}, {0.37, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitLength);
        SquareForm square;
        TStrokesTemplate t = newProbe();
        probe(t)->sources = {lineAt(QPointF(0.2, 0.5), QPointF(0.2 + c.unitLength, 0.5))};
        RenderStrokesData ctx = contextFor(square.form, 1);
        t.setNeedRender(RenderSources);
        t.buildStrokes(&ctx);
        const QList<vCurve> lines = curvesOf(t->source_curves);
        ASSERT_EQ(lines.size(), 1);
        const QVector<vNode>& nodes = lines.first()->nodes();
        // Neighbouring parts share their end node, so each part adds three nodes to the first one:
        // 5 parts make 16 nodes.
        ASSERT_EQ(nodes.size(), 1 + 3 * c.parts);
        for (int i = 0; i < nodes.size(); ++i) {
            EXPECT_EQ(nodes.at(i).kind(), i % 3 == 0 ? int(vNode::Corner) : int(vNode::PassThrough));
            // On a straight line the nodes are spaced evenly, a third of a part from each other.
            const double x = 20.0 + 100.0 * c.unitLength * i / (3.0 * c.parts);
            EXPECT_NEAR(nodes.at(i).position.x(), x, 1e-9);
            EXPECT_NEAR(nodes.at(i).position.y(), 50.0, 1e-9);
        }
    }
}

// The line runs from x = 10 to x = 85 on the form. Cut at 50 it gives pieces of 40 and 35, each
// long enough for 10 parts, so 20 parts and 61 nodes. Uncut it is one piece with 10 parts and 31
// nodes.
TEST(TemplateBuild, GridEdgesCutTheSourcesWhereTheyCross)
{
    const struct
    {
        const char* name;
        bool tied;
        int nodes;
    } cases[] = {{"grid edge with a place along its curve", true, 61},
                 {"edge without an edge index", false, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SquareForm square;
        TStrokesTemplate t = newProbe();
        probe(t)->sources = {lineAt(QPointF(0.1, 0.5), QPointF(0.85, 0.5))};
        RenderStrokesData ctx = contextFor(square.form, 1);
        // Both edges lie on x = 0.5 and reach beyond the unit square, so the crossing is the same.
        // They differ in whether the edge knows its place along a curve; the second has -1 there
        // and cuts nothing.
        if (c.tied)
            ctx.gridEdges = Edge::generateEdges(vCurve(QPointF(0.5, -1), QPointF(0.5, 2)), 0, 0.5, -1);
        else
            ctx.gridEdges = {Edge(QPointF(0.5, -1), QPointF(0.5, 2), -1, 0, 0, 0, -1, 0)};
        t.setNeedRender(RenderSources);
        t.buildStrokes(&ctx);
        const QList<vCurve> lines = curvesOf(t->source_curves);
        ASSERT_EQ(lines.size(), 1);
        const QVector<vNode>& nodes = lines.first()->nodes();
        EXPECT_EQ(nodes.size(), c.nodes);
        bool cornerAtCrossing = false;
        for (const vNode& node : nodes) {
            ASSERT_TRUE(std::isfinite(node.position.x()) && std::isfinite(node.position.y()));
            // Uncut, the corners lie 7.5 apart, at 47.5 and 55 around the crossing, so a corner at
            // 50 can only come from the cut.
            if (node.kind() == vNode::Corner && std::abs(node.position.x() - 50.0) < 1e-6)
                cornerAtCrossing = true;
        }
        EXPECT_EQ(cornerAtCrossing, c.tied);
    }
}

// Whether the source was marked closed does not matter, only whether the mapped ends coincide. In
// the third row the ends are 0.0005 apart, which is 0.05 on the form and already enough to keep
// the curve open.
TEST(TemplateBuild, AMappedCurveIsClosedOnlyWhenItsEndsMeet)
{
    const struct
    {
        const char* name;
        QVector<QPointF> points;
        bool closed;
        bool wantClosed;
    } cases[] = {
        {"closed square", squareAt(0.2, 0.2, 0.2), true, true},
        {"open path back to its start", {QPointF(0.2, 0.2), QPointF(0.4, 0.2), QPointF(0.4, 0.4), QPointF(0.2, 0.2)}, false, true},
        {"open path ending close to its start", {QPointF(0.2, 0.2), QPointF(0.4, 0.2), QPointF(0.4, 0.4), QPointF(0.2, 0.2005)}, false, false},
        {"open line", {QPointF(0.2, 0.2), QPointF(0.4, 0.2)}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SquareForm square;
        TStrokesTemplate t = newProbe();
        probe(t)->sources = {polyline(c.points, c.closed)};
        RenderStrokesData ctx = contextFor(square.form, 1);
        t.setNeedRender(RenderSources);
        t.buildStrokes(&ctx);
        const QList<vCurve> curves = curvesOf(t->source_curves);
        ASSERT_EQ(curves.size(), 1);
        EXPECT_EQ(curves.first()->isClosed(), c.wantClosed);
    }
}

TEST(TemplateBuild, MappedCurvesKeepColoursAndCompensateFunction)
{
    SquareForm square;
    TStrokesTemplate t = newProbe();
    const TGraphFunc compensate = vCurve(QPointF(0, 1), QPointF(1, 1));
    // A curve with its own two colours and a function attached. Mapping builds new nodes, so these
    // properties have to be carried over to the result.
    probe(t)->sources = {[compensate] {
        vCurve c(QPointF(0.1, 0.3), QPointF(0.6, 0.3), QColor(Qt::red), QColor(Qt::blue));
        c.setCompensateFunc(compensate);
        return TGraphicsBase(c);
    }};
    RenderStrokesData ctx = contextFor(square.form, 1);
    t.setNeedRender(RenderSources);
    t.buildStrokes(&ctx);
    const QList<vCurve> curves = curvesOf(t->source_curves);
    ASSERT_EQ(curves.size(), 1);
    EXPECT_EQ(curves.first()->penColor(), QColor(Qt::red));
    EXPECT_EQ(curves.first()->brushColor(), QColor(Qt::blue));
    EXPECT_EQ(curves.first().compensateFunc(), compensate);
}

TEST(TemplateBuild, HalftoneSourcesAreMappedNodeByNodeAndNeverMasked)
{
    SquareForm square;
    CurrentDocumentScope none{TGraphicsBase()};
    auto* d = new HalftoneProbeData;
    TStrokesTemplate t(d);
    d->sources = {polyline({QPointF(0.1, 0.1), QPointF(0.9, 0.1), QPointF(0.5, 0.8)}, true)};
    RenderStrokesData ctx = contextFor(square.form, 1);
    // A mask that covers only a corner of the triangle. For other kinds it would cut the curve;
    // here the three nodes come back as plain corners at a hundred times their unit coordinates.
    ctx.templateVectorMask = {vCurve::createRect(QRectF(0, 0, 20, 20))};
    t.setNeedRender(RenderSources);
    t.buildStrokes(&ctx);
    const QList<vCurve> curves = curvesOf(t->source_curves);
    ASSERT_EQ(curves.size(), 1);
    const QVector<QPointF> want = {QPointF(10, 10), QPointF(90, 10), QPointF(50, 80)};
    ASSERT_EQ(curves.first()->nodesCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(curves.first()->nodes().at(i).position.x(), want.at(i).x(), 1e-9);
        EXPECT_NEAR(curves.first()->nodes().at(i).position.y(), want.at(i).y(), 1e-9);
        EXPECT_EQ(curves.first()->nodes().at(i).kind(), int(vNode::Corner));
    }
}

// ------------------------------------------------------------- vector masks

TEST(TemplateBuild, VectorMasksCutTheSourcesUnlessBlurred)
{
    // Reaches 10 beyond the form on three sides, so the lines can be cut only at x = 50.
    const QRectF leftHalf(-10, -10, 60, 120);
    const struct
    {
        const char* name;
        bool templateMask;
        bool aboveMask;
        double blur;
        // The range in which the result has to lie. Equal values mean that nothing may be left:
        // the template's own mask keeps the left half and the masks above take that same half
        // away.
        double minX, maxX;
    } cases[] = {
        {"template mask", true, false, 0.0, 0.0, 50.0},
        {"blurred template mask", true, false, 5.0, 0.0, 100.0},
        {"masks above only", false, true, 0.0, 50.0, 100.0},
        {"template mask less the masks above", true, true, 0.0, 0.0, 0.0},
        {"no mask", false, false, 0.0, 0.0, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SquareForm square;
        TStrokesTemplate t = newProbe();
        probe(t)->sources = {lineAt(QPointF(0, 0.2), QPointF(1, 0.2)), lineAt(QPointF(0, 0.5), QPointF(1, 0.5)),
                             lineAt(QPointF(0, 0.8), QPointF(1, 0.8))};
        RenderStrokesData ctx = contextFor(square.form, 1);
        // A blurred mask has no sharp outline to cut along, so with a blur of 5 the lines keep
        // their full length.
        ctx.vectorMaskBlur = c.blur;
        if (c.templateMask)
            ctx.templateVectorMask = {vCurve::createRect(leftHalf)};
        if (c.aboveMask)
            ctx.aboveVectorMask = {vCurve::createRect(leftHalf)};
        t.setNeedRender(RenderSources);
        t.buildStrokes(&ctx);

        const QList<vCurve> curves = curvesOf(t->source_curves);
        if (c.maxX <= c.minX) {
            EXPECT_TRUE(curves.isEmpty());
            continue;
        }
        // The node checks alone would also pass if too much were cut away. One curve at y = 50
        // therefore has to fill the whole allowed range.
        bool middleSpans = false;
        for (const vCurve& curve : curves) {
            for (const vNode& node : curve->nodes()) {
                EXPECT_GE(node.position.x(), c.minX - 1e-6);
                EXPECT_LE(node.position.x(), c.maxX + 1e-6);
            }
            const QRectF b = curve->boundingRect();
            if (std::abs(b.center().y() - 50.0) < 1e-6 && std::abs(b.left() - c.minX) < 1e-4
                && std::abs(b.right() - c.maxX) < 1e-4)
                middleSpans = true;
        }
        EXPECT_TRUE(middleSpans);
    }
}

TEST(TemplateBuild, CurvesAndShapesAreCutByAMaskPath)
{
    QPainterPath mask;
    mask.addRect(QRectF(0, 0, 50, 100));
    const vCurve inside(squareAt(10, 10, 20), true);
    const vCurve across(squareAt(40, 10, 20), true);
    const vCurve outside(squareAt(70, 10, 20), true);

    QList<TGraphicsBase> out;
    EXPECT_TRUE(StrokesTemplateData::intersectCurveMask(inside, mask, out));
    ASSERT_EQ(out.size(), 1);
    // A curve wholly inside the mask is handed on as the same object and not as a copy.
    EXPECT_EQ(out.first(), TGraphicsBase(inside));

    out.clear();
    EXPECT_TRUE(StrokesTemplateData::intersectCurveMask(across, mask, out));
    ASSERT_EQ(out.size(), 1);
    // The square reaches from x = 40 to 60 and the mask ends at 50, so 10 by 20 remains.
    EXPECT_NEAR(area(vCurve(out.first())), 200.0, 1e-6);

    out.clear();
    EXPECT_FALSE(StrokesTemplateData::intersectCurveMask(outside, mask, out));
    EXPECT_TRUE(out.isEmpty());

    vShape cut;
    EXPECT_FALSE(StrokesTemplateData::intersectShapeMask(vShape(outside, QPen(Qt::red), QBrush(Qt::blue), 1.0), mask, cut));
    // Only the second curve meets the mask, so the cut shape has one curve left. Pen and brush
    // come from the source shape, while the opacity of 0.5 does not: the result has 1.0.
    const vShape both(QList<TGraphicsBase>{outside, across}, QPen(Qt::red), QBrush(Qt::blue), 0.5);
    ASSERT_TRUE(StrokesTemplateData::intersectShapeMask(both, mask, cut));
    EXPECT_EQ(cut.count(), 1);
    EXPECT_EQ(cut.pen(), QPen(Qt::red));
    EXPECT_EQ(cut.brush(), QBrush(Qt::blue));
    EXPECT_DOUBLE_EQ(cut.opacity(), 1.0);
}

// ----------------------------------------------------------------- gathers

namespace {

// The z-mask of a folded mesh, in unit-square coordinates: the positive
// cells' piece covers the left half, the other cells' piece the right half.
struct Gathers
{
    QVector<Edge> positive, other;
    QList<QPolygonF> positivePolygons, otherPolygons;

    Gathers()
    {
        // Both pieces stretch 0.1 beyond the unit square and touch at x = 0.5, so that line is the
        // only outline a source inside the square can cross.
        positivePolygons = {QPolygonF(QRectF(-0.1, -0.1, 0.6, 1.2))};
        otherPolygons = {QPolygonF(QRectF(0.5, -0.1, 0.6, 1.2))};
        outline(positivePolygons.first(), 0, positive);
        outline(otherPolygons.first(), 0, other);
    }

    static void outline(QPolygonF polygon, int index, QVector<Edge>& edges)
    {
        // A polygon made from a rectangle repeats its first point at the end. It is removed, since
        // the wrapping index below joins the last corner to the first and would otherwise add an
        // edge of no length.
        if (polygon.isClosed())
            polygon.removeLast();
        for (int i = 0; i < polygon.size(); ++i)
            edges.append(Edge(polygon.at(i), polygon.at((i + 1) % polygon.size()), 0, 1, 0, 0, index, 256));
    }

    // The context receives addresses of the edges stored here. This object must outlive the
    // context, and its edge vectors must not grow after the call, as that could move the edges.
    void fill(RenderStrokesData& ctx)
    {
        ctx.zMaskEnabled = true;
        ctx.zEdgesPositive.clear();
        ctx.zEdgesOther.clear();
        for (Edge& e : positive)
            ctx.zEdgesPositive.append(&e);
        for (Edge& e : other)
            ctx.zEdgesOther.append(&e);
        ctx.zPolygonsPositive = positivePolygons;
        ctx.zPolygonsOther = otherPolygons;
    }

    // The build may write to the edges it is lent, as they belong to the mesh. Their polygon field
    // has to read 0 again afterwards.
    bool untouched() const
    {
        for (const Edge& e : positive)
            if (e.polygon != 0)
                return false;
        for (const Edge& e : other)
            if (e.polygon != 0)
                return false;
        return true;
    }
};

} // namespace

// The lines stay whole, and slot 3 records which part lies on the chosen side. Page 0 takes the
// full length, 1 the positive cells, 2 the other cells and 3 nothing.
TEST(TemplateBuild, GathersMarkThePartsOfTheChosenSideInTheFormSet)
{
    const struct
    {
        int page;
        vIntervals want;
    } cases[] = {{0, {0.0, 10.0}}, {1, {0.0, 5.0}}, {2, {5.0, 10.0}}, {3, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        SquareForm square;
        Gathers gathers;
        TStrokesTemplate t = newProbe();
        probe(t)->sources = {lineAt(QPointF(0, 0.3), QPointF(1, 0.3)), lineAt(QPointF(0, 0.6), QPointF(1, 0.6))};
        t->page_b = c.page;
        RenderStrokesData ctx = contextFor(square.form, 1);
        gathers.fill(ctx);
        t.setNeedRender(RenderSources);
        t.buildStrokes(&ctx);

        EXPECT_TRUE(gathers.untouched());
        const QList<vCurve> lines = curvesOf(t->source_curves);
        ASSERT_EQ(lines.size(), 2);
        for (const vCurve& line : lines) {
            // 10 parts over the 100 wide form: the parameter is a tenth of x.
            ASSERT_EQ(line->nodesCount(), 31);
            // The fold at x = 50 is parameter 5 of 10, so page 1 gives 0 to 5 and page 2 gives 5
            // to 10.
            const vIntervals form(line->auxValues(3));
            ASSERT_EQ(form.size(), c.want.size());
            for (int i = 0; i < form.size(); ++i)
                EXPECT_NEAR(form.at(i), c.want.at(i), 1e-6);
        }
    }
}

// For solid sources the chosen side is cut out of the outline itself. The square covers 20 to 80,
// so its area is 60 by 60, or 3600, and the fold at 50 leaves 1800 on either side.
TEST(TemplateBuild, GathersCutSolidSourcesAndGiveTheMeshItsEdgesBack)
{
    const struct
    {
        int page;
        double area;
    } cases[] = {{0, 3600.0}, {1, 1800.0}, {2, 1800.0}, {3, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        SquareForm square;
        Gathers gathers;
        TStrokesTemplate t = newProbe();
        // Style 2 marks the template as solid, which switches from recording intervals to cutting.
        t->style = 2;
        t->page_b = c.page;
        probe(t)->sources = {polyline(squareAt(0.2, 0.2, 0.6), true)};
        RenderStrokesData ctx = contextFor(square.form, 1);
        gathers.fill(ctx);
        t.setNeedRender(RenderSources);
        t.buildStrokes(&ctx);

        EXPECT_TRUE(gathers.untouched());
        double total = 0.0;
        // The areas are added up because a cut may leave more than one curve.
        for (const vCurve& curve : curvesOf(t->source_curves))
            total += area(curve);
        EXPECT_NEAR(total, c.area, 1e-3);
    }
}

// ----------------------------------------------------------------- the rest

TEST(TemplateBuild, WrinklesRunOnTheBasicCurvesWhenTheTemplateAllowsThem)
{
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        SquareForm square;
        TStrokesTemplate t = newProbe();
        ProbeTemplateData* d = probe(t);
        d->wrinkles_enbl = enabled;
        d->sources = {lineAt(QPointF(0.1, 0.2), QPointF(0.9, 0.2)), lineAt(QPointF(0.1, 0.4), QPointF(0.9, 0.4))};
        // Wrinkles belong to the sources pass: a mask of 1 is enough for them to run.
        RenderStrokesData ctx = contextFor(square.form, 1);
        ctx.wrinkles = {vCurve(QPointF(50, 0), QPointF(50, 100))};
        t.setNeedRender(RenderSources);
        t.buildStrokes(&ctx);
        EXPECT_EQ(d->calls.contains(QStringLiteral("wrinkles")), enabled);
        // The probe removes one of its two lines, so 1 shows that the changed list replaced the
        // sources.
        EXPECT_EQ(d->source_curves->getChildsCount(), enabled ? 1 : 2);
    }
}

TEST(TemplateBuild, FormCornersRectIsTheExtentOfTheCorners)
{
    // Without a form the result is an empty rectangle.
    EXPECT_EQ(StrokesTemplateData::formCornersRect(nullptr), QRectF());
    SquareForm square;
    EXPECT_EQ(StrokesTemplateData::formCornersRect(&square.form), QRectF(0, 0, Side, Side));

    const QPointF tl(10, 20), tr(110, 0), br(130, 140), bl(0, 120);
    FormCalculator skewed;
    ASSERT_TRUE(skewed.createGrid(vCurve(QVector<QPointF>{tl, tr, br, bl}, true), 2, 2, 2, 2));
    // The corners span 0 to 130 in x and 0 to 140 in y, so the expected rectangle is 130 by 140,
    // starting at the origin.
    const double xs[] = {tl.x(), tr.x(), br.x(), bl.x()}, ys[] = {tl.y(), tr.y(), br.y(), bl.y()};
    const double w = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
    const double h = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
    EXPECT_EQ(StrokesTemplateData::formCornersRect(&skewed), QRectF(0, 0, w, h));
}

TEST(TemplateBuild, CrossEdgesFollowOnlyTheVisiblePartsOfEdgeTemplates)
{
    TStrokesTemplate t = newProbe();
    const vCurve a(QPointF(0, 10), QPointF(100, 10));
    const vCurve b(QPointF(0, 20), QPointF(100, 20));
    // Pairs of start and end on a curve with one segment, so the visible parts run from x = 0 to
    // 25 and from 50 to 75. The second curve has an empty list, is hidden and must give no edges.
    a->setAuxValues(0, {0.0, 0.25, 0.5, 0.75});
    b->setAuxValues(0, {});
    t->source_curves->add(a);
    t->source_curves->add(b);
    t->add(a);
    t->add(b);

    // A template that is not marked as an edge gives no cross edges, whatever its strokes show.
    t->createCrossEdges();
    EXPECT_TRUE(t->crossEdges.isEmpty());

    t->is_edge = true;
    t->createCrossEdges();
    ASSERT_FALSE(t->crossEdges.isEmpty());
    double covered = 0.0;
    for (const Edge& e : t->crossEdges) {
        EXPECT_EQ(e.tag, 0);
        // Item 0 is the first curve; an edge of the hidden second curve would carry another
        // number.
        EXPECT_EQ(e.item, 0);
        const double mid = (e.left.x() + e.right.x()) / 2;
        // Checks the middle of each edge, so that an edge ending exactly on an interval border
        // does not fail through rounding.
        EXPECT_TRUE((mid > 0 && mid < 25) || (mid > 50 && mid < 75)) << mid;
        covered += e.right.x() - e.left.x();
    }
    EXPECT_NEAR(covered, 50.0, 1e-6);

    // The gap between the two pieces is 25 long: an interval of 10 mm closes it.
    probe(t)->intervalMm = 10.0;
    t->createCrossEdges();
    // The merge is written back to the curve, so slot 0 itself now holds one interval from 0 to
    // 0.75.
    EXPECT_EQ(vIntervals(a->auxValues(0)), (vIntervals{0.0, 0.75}));
    covered = 0.0;
    for (const Edge& e : t->crossEdges)
        covered += e.right.x() - e.left.x();
    EXPECT_NEAR(covered, 75.0, 1e-6);
}

TEST(TemplateBuild, MergingClosesOnlyGapsShorterThanTheDistance)
{
    const struct
    {
        double distance;
        vIntervals want;
    } cases[] = {{9.9, {0.0, 0.2, 0.25, 0.5, 0.9, 1.0}},
                 {10.5, {0.0, 0.5, 0.9, 1.0}},
                 {80.5, {0.0, 1.0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        TStrokesTemplate t = newProbe();
        const vCurve line(QPointF(0, 0), QPointF(200, 0));
        // Slot 2 is used to show that the slot number is respected and that the merge is not tied
        // to the visible parts in slot 0.
        line->setAuxValues(2, {0.0, 0.2, 0.25, 0.5, 0.9, 1.0});
        t->add(line);
        t->mergeIntervals(2, c.distance);
        EXPECT_EQ(vIntervals(line->auxValues(2)), c.want);
    }
}
