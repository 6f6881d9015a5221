// The group's build passes: which templates are built and in what order, what
// the context carries to them and gets back, that a second build changes
// nothing, and the combined vector mask.
#include "rendering/TStrokesGroup.h"

#include "geometry/TGraphFunc.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "model/ViewServices.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

const double Side = 100.0;

// A kind that logs every run of its driver and, when it makes its lines,
// what the context held then.
struct BuildRecord
{
    int templateMask;
    double blur;
    FormCalculator* form;
    int groupEdges;
};
std::string buildOrder;
QList<BuildRecord> buildLog;

class SpyTemplateData : public StrokesTemplateData
{
public:
    explicit SpyTemplateData(const char* n, double count = 100.0) : name(n), count(count) { enabledSteps = 63; }
    GraphicsData* createData() const override { return new SpyTemplateData(name.c_str(), count); }
    double renderCount() const override { return count; }
    QList<TGraphicsBase> getStrokesMask() override { return strokesMask; }
    void validateParams() override { buildOrder += name; }
    void createStrokes(RenderStrokesData* ctx) override
    {
        buildLog.append(BuildRecord{int(ctx->templateVectorMask.size()), ctx->vectorMaskBlur,
                                    ctx->formCalculator, int(ctx->groupEdges.size())});
        source_curves = TGraphicsGroup(QList<TGraphicsBase>{vCurve(QPointF(10, 50), QPointF(90, 50))});
    }

    std::string name;
    double count;
    QList<TGraphicsBase> strokesMask;
};

TStrokesTemplate spy(const char* name, double count = 100.0)
{
    return TStrokesTemplate(new SpyTemplateData(name, count));
}

SpyTemplateData* spyOf(const TStrokesTemplate& t)
{
    return static_cast<SpyTemplateData*>(t.data());
}

std::string order()
{
    return std::exchange(buildOrder, std::string());
}

void clearFlags(const TStrokesTemplate& t)
{
    t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
}

vCurve square(double x, double y, double side)
{
    return vCurve(QVector<QPointF>{QPointF(x, y), QPointF(x + side, y), QPointF(x + side, y + side),
                                   QPointF(x, y + side)},
                  true);
}

// The area of outlines that neither nest nor overlap (shoelace over the nodes:
// the outlines of boolean operations on polygons are polygons).
double outlineArea(const QList<TGraphicsBase>& curves)
{
    double sum = 0.0;
    for (const TGraphicsBase& item : curves) {
        const QVector<vNode>& nodes = vCurve(item)->nodes();
        double twice = 0.0;
        for (int i = 0; i < nodes.size(); ++i) {
            const QPointF& a = nodes.at(i).position;
            const QPointF& b = nodes.at((i + 1) % nodes.size()).position;
            twice += a.x() * b.y() - b.x() * a.y();
        }
        sum += std::abs(twice) / 2.0;
    }
    return sum;
}

// Grey rising from left to right, so that widths differ along every line.
QImage ramp()
{
    QImage image(100, 100, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, x * 2, x * 2));
    return image;
}

struct Scene
{
    FormCalculator form;
    RenderStrokesData ctx;
    TStrokesGroup group;
    QList<TLinearStrokesTemplate> templates;

    explicit Scene(int count)
    {
        const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(Side, 0), QPointF(Side, Side),
                                              QPointF(0, Side)},
                             true);
        EXPECT_TRUE(form.createGrid(outline, 2, 2, 2, 2));
        form._init_transform();
        ctx.formCalculator = &form;
        ctx.stepMask = 63;
        group->setOwnSourcePict(TPict(ramp(), 1.0, 1.0));
        CurrentDocumentScope none{TGraphicsBase()};
        for (int i = 0; i < count; ++i) {
            TLinearStrokesTemplate t;
            t->interval = 7.0 + i;
            t->angle = 30.0 * i;
            t->smooth_width = 0;
            t->bsrf_smoothness = 0;
            group->addTemplate(t);
            templates.append(t);
        }
    }

    // A soft circle over the middle, rasterised as the renderer does before a build.
    void addCircleMask()
    {
        QPainterPath circle;
        circle.addEllipse(QPointF(50, 50), 35, 35);
        QList<TGraphicsBase> curves;
        vCurve::convertPath(circle, curves, true, QColor(Qt::red), QColor(0, 0, 0, 0), 1.0);
        group->appendVectorMask(curves);
        group->vectorMaskIntf()->paintMask(ctx.resolution, QRectF(), group->getCombinedVectorMask(TGraphicsBase()));
    }

    void build() { group->buildStrokes(&ctx); }
};

// Everything a painter reads of a template's strokes.
struct StrokeState
{
    const void* object;
    QVector<QPointF> nodes;
    QVector<double> widths;
    QVector<QVector<double>> sets;
};

QVector<StrokeState> stateOf(const TStrokesTemplate& t)
{
    QVector<StrokeState> result;
    for (const TGraphicsBase& child : t->children()) {
        StrokeState s{child.vxGraphics::data(), {}, {}, {}};
        if (!child.isNull() && child->objectType() == 0x1002400u) {
            const vCurve curve(child);
            for (const vNode& n : curve->nodes())
                s.nodes.append(n.position);
            if (CurveData* f = dynamic_cast<CurveData*>(curve->thicknessFunc().data()))
                for (const vNode& n : f->nodes())
                    s.widths.append(n.position.y());
            s.sets = curve->allAuxValues();
        }
        result.append(s);
    }
    return result;
}

void expectSameStrokes(const QVector<StrokeState>& a, const QVector<StrokeState>& b, bool sameObjects)
{
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        if (sameObjects) {
            EXPECT_EQ(a.at(i).object, b.at(i).object);
        }
        EXPECT_EQ(a.at(i).nodes, b.at(i).nodes);
        ASSERT_EQ(a.at(i).widths.size(), b.at(i).widths.size());
        for (int k = 0; k < a.at(i).widths.size(); ++k)
            EXPECT_NEAR(a.at(i).widths.at(k), b.at(i).widths.at(k), 1e-12) << "width node " << k;
        EXPECT_EQ(a.at(i).sets, b.at(i).sets);
    }
}

} // namespace

// ---------------------------------------------------------------- building twice

TEST(GroupBuild, ASecondBuildChangesNothingAndAColourChangeRebuildsTheSameStrokes)
{
    Scene scene(3);
    // The top template gives edges that the two below cross; the lowest has
    // dashes and sharp caps, all of which rewrite strokes in place.
    scene.templates[2]->is_edge = true;
    scene.templates[1]->edged_strokes = true;
    scene.templates[1]->crossed_dir = 0;
    scene.templates[0]->edged_strokes = true;
    scene.templates[0]->crossed_dir = 1;
    scene.templates[0]->enbl_dotted = true;
    scene.templates[0]->null_tails_count = 3.0;
    scene.templates[0]->curve_cup_front = 2;
    scene.templates[0]->curve_cup_back = 2;
    scene.addCircleMask();

    scene.build();
    ASSERT_FALSE(scene.group->isNeedRender());
    QVector<QVector<StrokeState>> first;
    for (const TLinearStrokesTemplate& t : qAsConst(scene.templates)) {
        ASSERT_GT(t->getChildsCount(), 0);
        first.append(stateOf(t));
    }

    scene.build();
    for (int i = 0; i < scene.templates.size(); ++i) {
        SCOPED_TRACE("second build, template " + std::to_string(i));
        expectSameStrokes(first.at(i), stateOf(scene.templates.at(i)), true);
    }

    // A colour change rebuilds the templates: the strokes come out as the
    // first build made them, not narrowed or thinned once more.
    for (const TLinearStrokesTemplate& t : qAsConst(scene.templates))
        t.setNeedRender(RenderColors);
    scene.build();
    for (int i = 0; i < scene.templates.size(); ++i) {
        SCOPED_TRACE("after a colour change, template " + std::to_string(i));
        expectSameStrokes(first.at(i), stateOf(scene.templates.at(i)), false);
    }
}

TEST(GroupBuild, RebuildingAnEdgeTemplateRebuildsTheCrossingTemplatesBelowIt)
{
    Scene scene(3);
    scene.templates[1]->is_edge = true;
    scene.templates[0]->edged_strokes = true;
    scene.templates[2]->edged_strokes = true;
    scene.build();
    ASSERT_FALSE(scene.group->isNeedRender());
    const QVector<StrokeState> lowest = stateOf(scene.templates[0]);

    scene.templates[1].setNeedRender(RenderColors);
    // The lowest crosses the edge template and is built again; the top one,
    // above it, sees none of its edges and is left alone.
    const void* topFirst = scene.templates[2]->childAt(0).vxGraphics::data();
    scene.group->staleDisplayLists.clear();
    scene.build();
    EXPECT_FALSE(scene.group->isNeedRender());
    EXPECT_EQ(scene.templates[2]->childAt(0).vxGraphics::data(), topFirst);
    expectSameStrokes(lowest, stateOf(scene.templates[0]), false);
    EXPECT_TRUE(scene.group->staleDisplayLists.contains(scene.templates[0]->objectId()));
    EXPECT_FALSE(scene.group->staleDisplayLists.contains(scene.templates[2]->objectId()));
}

// The straight line a stroke runs along; every node must lie on it.
QLineF straightLineOf(const vCurve& stroke)
{
    const QVector<vNode>& nodes = stroke->nodes();
    EXPECT_GE(nodes.size(), 2);
    const QLineF line(nodes.first().position, nodes.last().position);
    const QPointF d = (line.p2() - line.p1()) / line.length();
    for (const vNode& n : nodes) {
        const QPointF r = n.position - line.p1();
        EXPECT_NEAR(r.x() * d.y() - r.y() * d.x(), 0.0, 1e-6) << "not a straight stroke";
    }
    return line;
}

double along(const QLineF& line, const QPointF& p)
{
    return QPointF::dotProduct(p - line.p1(), line.p2() - line.p1()) / line.length();
}

// A set of a stroke; an empty set stands for the whole stroke.
vIntervals setOrWhole(const vCurve& stroke, int slot)
{
    const QVector<QVector<double>>& sets = stroke->allAuxValues();
    if (sets.size() > slot && !sets.at(slot).isEmpty())
        return vIntervals(sets.at(slot));
    return vIntervals{0.0, double(vCurveCalculator(stroke).count())};
}

TEST(GroupBuild, EdgesOfTheTopTemplateBreakTheTemplateBelowInTheSameBuild)
{
    Scene scene(2);
    const TLinearStrokesTemplate lower = scene.templates[0], upper = scene.templates[1];
    upper->is_edge = true;
    lower->edged_strokes = true;
    lower->crossed_dir = 1;
    scene.build();
    ASSERT_FALSE(scene.group->isNeedRender());

    // The edges are the visible pieces of the upper strokes.
    QList<QLineF> edges;
    for (const TGraphicsBase& child : upper->children()) {
        ASSERT_EQ(child->objectType(), 0x1002400u);
        const vCurve stroke(child);
        straightLineOf(stroke);
        vCurveCalculator calc(stroke);
        const vIntervals visible = setOrWhole(stroke, 0);
        for (int k = 0; k < visible.pieceCount(); ++k)
            edges.append(QLineF(calc.getFuncXY(visible.piece(k).start), calc.getFuncXY(visible.piece(k).end)));
    }
    ASSERT_FALSE(edges.isEmpty());

    // Along a lower stroke, the stretch between two neighbouring crossings
    // closer than five of its intervals leaves the stroke's dash set: the
    // stroke is broken there, by this very build.
    const double reach = lower->interval * 2.83 * 5.0;
    int stretches = 0;
    for (const TGraphicsBase& child : lower->children()) {
        ASSERT_EQ(child->objectType(), 0x1002400u);
        const vCurve stroke(child);
        const QLineF own = straightLineOf(stroke);
        QVector<double> crossings;
        for (const QLineF& edge : qAsConst(edges)) {
            // An edge that only reaches the stroke (both end on the form's
            // outline) touches it without crossing.
            QPointF p;
            const double reached = 1e-6;
            if (own.intersects(edge, &p) == QLineF::BoundedIntersection
                && QLineF(p, edge.p1()).length() > reached && QLineF(p, edge.p2()).length() > reached
                && QLineF(p, own.p1()).length() > reached && QLineF(p, own.p2()).length() > reached)
                crossings.append(along(own, p));
        }
        std::sort(crossings.begin(), crossings.end());
        vCurveCalculator calc(stroke);
        const vIntervals dashes = setOrWhole(stroke, 2);
        for (int j = 0; j + 1 < crossings.size(); ++j) {
            if (crossings.at(j + 1) - crossings.at(j) > 0.9 * reach)
                continue;
            const double middle = (crossings.at(j) + crossings.at(j + 1)) / 2.0;
            for (int k = 0; k < dashes.pieceCount(); ++k) {
                const double a = along(own, calc.getFuncXY(dashes.piece(k).start));
                const double b = along(own, calc.getFuncXY(dashes.piece(k).end));
                EXPECT_FALSE(std::min(a, b) < middle && middle < std::max(a, b))
                    << "stroke " << stroke->objectId() << " unbroken at " << middle;
            }
            ++stretches;
        }
    }
    EXPECT_GT(stretches, 10);
}

// ------------------------------------------------------------- order and context

TEST(GroupBuild, OrdinaryTemplatesTopDownThenClonesInListOrder)
{
    TStrokesGroup group;
    const TStrokesTemplate a = spy("a"), b = spy("b"), c = spy("c"), d = spy("d"), e = spy("e");
    for (const TStrokesTemplate& t : {a, b, c, d, e})
        group->addTemplate(t);
    // b and d reuse the strokes of a; c is locked but has no strokes yet.
    b->setSourceTemplate(a);
    d->setSourceTemplate(a);
    c->setLocked(true);
    RenderStrokesData ctx;
    group->buildStrokes(&ctx);
    EXPECT_EQ(order(), "ecabd");
    buildLog.clear();

    // Nothing dirty: nothing built, yet the group reports a finished build.
    int finished = 0;
    const QMetaObject::Connection counting = QObject::connect(
        vEnvironment::instance(), &vEnvironment::strokesRenderFinished, [&finished] { ++finished; });
    group->staleDisplayLists.clear();
    group->buildStrokes(&ctx);
    EXPECT_EQ(order(), "");
    EXPECT_TRUE(group->strokesBuilt);
    QObject::disconnect(counting);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(group->staleDisplayLists.isEmpty());

    // A locked template with strokes keeps them; a locked clone is built; a
    // source whose lines change takes its clones with it.
    for (const TStrokesTemplate& t : {a, b, c, d, e})
        t->setNeedRender(RenderColors);
    clearFlags(b);
    clearFlags(d);
    a->setNeedRender(RenderSources);
    d->setLocked(true);
    group->buildStrokes(&ctx);
    EXPECT_EQ(order(), "eabd");
    EXPECT_TRUE(c->needColors);
    buildLog.clear();
}

TEST(GroupBuild, TheContextCarriesTheGroupsSettingsAndComesBackAsItWas)
{
    TStrokesGroup group;
    const TStrokesTemplate low = spy("l"), high = spy("h");
    group->addTemplate(low);
    group->addTemplate(high);
    group->setDetalization(2.0);
    group->setIntensity(0.5);
    group->setExtRotation(15.0);
    group->setTolerance(4);
    group->setMaskEnabled(true);
    const TPict picture(ramp(), 2.0, 2.0);
    group->setOwnSourcePict(picture);
    group->appendVectorMask(square(0, 0, 50));

    FormCalculator form;
    RenderStrokesData ctx;
    ctx.formCalculator = &form;
    ctx.sourcePict = TPict(ramp(), 1.0, 1.0);
    const Edge outside(QPointF(0, 0), QPointF(1, 1), 0, 1, 0, vCurve(), 0);
    ctx.groupEdges = {outside};
    ctx.vectorMaskBlur = 0.5;
    buildLog.clear();
    group->buildStrokes(&ctx);

    ASSERT_EQ(order(), "hl");
    ASSERT_EQ(buildLog.size(), 2);
    for (const BuildRecord& r : qAsConst(buildLog)) {
        EXPECT_EQ(r.templateMask, 1);
        EXPECT_DOUBLE_EQ(r.blur, 4.0);
        EXPECT_EQ(r.form, &form);
        EXPECT_EQ(r.groupEdges, 1);
    }
    buildLog.clear();
    EXPECT_DOUBLE_EQ(group->dpi, 72.0);
    EXPECT_EQ(ctx.maskData, group->maskData());
    EXPECT_DOUBLE_EQ(ctx.intervalMul, 2.0);
    EXPECT_DOUBLE_EQ(ctx.thicknessMul, 0.5);
    EXPECT_DOUBLE_EQ(ctx.rotationMul, 15.0);
    EXPECT_EQ(ctx.sourcePict, picture);
    EXPECT_EQ(ctx.groupEdges.size(), 1);
    EXPECT_TRUE(ctx.templateVectorMask.isEmpty());
    EXPECT_DOUBLE_EQ(ctx.vectorMaskBlur, 0.5);
    EXPECT_EQ(ctx.formCalculator, &form);

    // Without a form, or when the renderer says so, the raster mask stays out.
    low.setNeedRender(RenderColors);
    ctx.formCalculator = nullptr;
    group->buildStrokes(&ctx);
    EXPECT_EQ(ctx.maskData, nullptr);
    low.setNeedRender(RenderColors);
    ctx.formCalculator = &form;
    ctx.ignoreGroupMask = true;
    group->buildStrokes(&ctx);
    EXPECT_EQ(ctx.maskData, nullptr);
    EXPECT_DOUBLE_EQ(group->dpi, 144.0);
    buildLog.clear();
}

TEST(GroupBuild, RenderCountAndNeedRenderOverTheTemplates)
{
    TStrokesGroup group;
    EXPECT_EQ(group->renderCount(), 0);
    EXPECT_FALSE(group->isNeedRender());
    const TStrokesTemplate a = spy("a", 100.0), b = spy("b", 100.0), c = spy("c", 50.7);
    for (const TStrokesTemplate& t : {a, b, c}) {
        group->addTemplate(t);
        clearFlags(t);
    }
    EXPECT_EQ(group->renderCount(), 250);
    EXPECT_FALSE(group->isNeedRender());
    b->needThickness = true;
    EXPECT_TRUE(group->isNeedRender());
}

// ---------------------------------------------------------- combined vector mask

struct MaskCase
{
    const char* name;
    QRectF groupMask;  // empty: none
    QRectF first;
    QRectF second;     // empty: one strokes mask only
    double area;       // computed from the rectangles by hand
};

class CombinedMask : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(CombinedMask, IsTheGroupMaskCutToTheUnionOfTheStrokesMasks)
{
    const MaskCase& c = GetParam();
    TStrokesGroup group;
    const TStrokesTemplate masked = spy("m"), other = spy("o"), asked = spy("x");
    spyOf(masked)->strokesMask = {vCurve(c.first)};
    if (!c.second.isEmpty())
        spyOf(other)->strokesMask = {vCurve(c.second)};
    // The template asked about has a strokes mask of its own, which it does not see.
    spyOf(asked)->strokesMask = {vCurve(QRectF(0, 0, 1000, 1000))};
    for (const TStrokesTemplate& t : {masked, other, asked})
        group->addTemplate(t);
    if (!c.groupMask.isEmpty())
        group->appendVectorMask(vCurve(c.groupMask));

    const QList<TGraphicsBase> combined = group->getCombinedVectorMask(asked);
    EXPECT_NEAR(outlineArea(combined), c.area, 1e-6 * c.area);
}

INSTANTIATE_TEST_SUITE_P(
    GroupBuild, CombinedMask,
    ::testing::Values(
        // Overlapping 40-squares offset by 20: 2 * 1600 - 400.
        MaskCase{"overlapping", QRectF(0, 0, 200, 200), QRectF(10, 10, 40, 40), QRectF(30, 30, 40, 40), 2800.0},
        MaskCase{"disjoint", QRectF(0, 0, 200, 200), QRectF(10, 10, 40, 40), QRectF(100, 100, 30, 30), 2500.0},
        // The group mask cuts the union: x 0..40 of the square at 10..50 and of 30..70.
        MaskCase{"cut", QRectF(0, 0, 40, 200), QRectF(10, 10, 40, 40), QRectF(30, 30, 40, 40), 30 * 40 + 10 * 20.0},
        MaskCase{"strokes only", QRectF(), QRectF(10, 10, 40, 40), QRectF(), 1600.0}),
    [](const ::testing::TestParamInfo<MaskCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(GroupBuild, CombinedMaskOfOneSideAloneIsThatSidesCurves)
{
    TStrokesGroup group;
    const TStrokesTemplate t = spy("t");
    group->addTemplate(t);
    EXPECT_TRUE(group->getCombinedVectorMask(TGraphicsBase()).isEmpty());

    const vCurve maskCurve = square(0, 0, 10);
    group->appendVectorMask(maskCurve);
    const QList<TGraphicsBase> own = group->getCombinedVectorMask(TGraphicsBase());
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.first(), group->vectorMask().first());

    group->clearVectorMask();
    const vCurve strokesCurve = square(5, 5, 10);
    spyOf(t)->strokesMask = {strokesCurve};
    EXPECT_EQ(group->getCombinedVectorMask(TGraphicsBase()), QList<TGraphicsBase>{strokesCurve});
    EXPECT_TRUE(group->getCombinedVectorMask(t).isEmpty());
}
