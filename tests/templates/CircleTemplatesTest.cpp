#include "templates/TCircleStrokesTemplate.h"
#include "templates/TSpiralStrokesTemplate.h"

#include "KindTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

using namespace kindtest;

namespace {

struct RingCase
{
    const char* name;
    double w, h;
    double cx, cy; // millimetres
    double spacing;
    double vertDisp;
};

std::string ringName(const ::testing::TestParamInfo<RingCase>& info)
{
    return info.param.name;
}

QPointF centreOf(const RingCase& c)
{
    return QPointF(c.w / 2.0 + c.cx * CentreMm, c.h / 2.0 - c.cy * CentreMm);
}

// On-curve nodes: corners, spline nodes and pass-through points.
QVector<QPointF> onCurve(const vCurve& curve)
{
    QVector<QPointF> out;
    for (const vNode& node : curve->nodes())
        if (node.isOnCurve())
            out.append(node.position);
    return out;
}

class CircleRings : public ::testing::TestWithParam<RingCase>
{
};

} // namespace

TEST_P(CircleRings, AreTheRadiiAnIntervalApartOutToTheFarthestCorner)
{
    const RingCase c = GetParam();
    TCircleStrokesTemplate t = make<TCircleStrokesTemplate>();
    t->cx = c.cx;
    t->cy = c.cy;
    t->vert_disp = c.vertDisp;
    t->color_argb = 0xff102030u;
    t->source_curves = TGraphicsGroup();
    const QRectF r(0, 0, c.w, c.h);
    t->_create_strokes(r, c.spacing);
    EXPECT_EQ(t->sourceRect, r);

    // Radii h (1 + d / 50) + k a while below the farthest corner of the form;
    // each drawn inside the form shrunk by half a point.
    const QPointF centre = centreOf(c);
    const double outer = farthestCorner(centre, r);
    const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QVector<double> radii;
    for (int k = 0;; ++k) {
        const double rho = c.spacing / 2.0 * (1.0 + c.vertDisp / 50.0) + k * c.spacing;
        if (rho >= outer)
            break;
        radii.append(rho);
    }
    ASSERT_GT(radii.size(), 3);

    const QVector<vCurve> curves = sceneCurves(t.data(), c.w, c.h);
    QVector<QVector<vCurve>> byRadius(radii.size());
    for (const vCurve& curve : curves) {
        EXPECT_EQ(curve->penColor(), QColor(0x10, 0x20, 0x30));
        const QVector<QPointF> points = onCurve(curve);
        ASSERT_GE(points.size(), 2);
        const double size = distance(points.first(), centre);
        int match = -1;
        for (int k = 0; k < radii.size(); ++k)
            if (std::abs(std::abs(radii.at(k)) - size) < 0.01)
                match = k;
        ASSERT_GE(match, 0) << "a curve of radius " << size;
        for (const QPointF& p : points)
            EXPECT_NEAR(distance(p, centre), size, 1e-4 * (1.0 + size));
        for (const QPointF& p : samplesOf(curve)) {
            EXPECT_GE(p.x(), inner.left() - 1e-6);
            EXPECT_LE(p.x(), inner.right() + 1e-6);
            EXPECT_GE(p.y(), inner.top() - 1e-6);
            EXPECT_LE(p.y(), inner.bottom() + 1e-6);
        }
        byRadius[match].append(curve);
    }

    int whole = 0, arcs = 0;
    for (int k = 0; k < radii.size(); ++k) {
        const double rho = radii.at(k);
        const double size = std::abs(rho);
        const QVector<vCurve>& found = byRadius.at(k);
        SCOPED_TRACE(rho);
        const bool fits = centre.x() - size > inner.left() + 1e-6 && centre.x() + size < inner.right() - 1e-6
                          && centre.y() - size > inner.top() + 1e-6 && centre.y() + size < inner.bottom() - 1e-6;
        if (fits) {
            ++whole;
            ASSERT_EQ(found.size(), 1);
            const vCurve& circle = found.first();
            EXPECT_TRUE(circle->isClosed());
            ASSERT_EQ(circle->nodesCount(), 180);
            for (int j = 0; j < 180; ++j) {
                const double theta = (j + 90) * 2.0 * Pi / 180.0;
                const vNode& node = circle->nodes().at(j);
                EXPECT_EQ(node.kind(), vNode::SplineNode);
                EXPECT_NEAR(node.position.x(), centre.x() + rho * std::sin(theta), 1e-9);
                EXPECT_NEAR(node.position.y(), centre.y() + rho * std::cos(theta), 1e-9);
            }
            // The top of the circle comes first (the bottom for a negative radius).
            EXPECT_NEAR(circle->nodes().first().position.y(), centre.y() - rho, 1e-9);
        } else if (size > nearestPoint(centre, inner) + 1e-3 && size < farthestCorner(centre, inner) - 1e-3) {
            ++arcs;
            EXPECT_FALSE(found.isEmpty());
            for (const vCurve& arc : found)
                EXPECT_FALSE(arc->isClosed());
        } else if (size > farthestCorner(centre, inner) + 1e-3 || size < nearestPoint(centre, inner) - 1e-3) {
            EXPECT_TRUE(found.isEmpty());
        }
    }
    EXPECT_GT(arcs, 0);
    if (std::string(c.name) != "outsideCentre") {
        EXPECT_GT(whole, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rings, CircleRings,
    ::testing::Values(RingCase{"centred", 100, 100, 0, 0, 2.83, 0},
                      // The first radius is the interval.
                      RingCase{"firstAtInterval", 120, 80, 0, 0, 4.0, 50},
                      // Up and to the left: positive cy moves the centre up.
                      RingCase{"offCentre", 100, 100, -5, 8, 3.0, 10},
                      // Negative first radius: the circle of its size is drawn.
                      RingCase{"negativeStart", 90, 110, 3, -4, 5.0, -120},
                      RingCase{"outsideCentre", 60, 40, 20, 0, 3.0, 0}),
    ringName);

TEST(CircleTemplate, TheFormGivesTheRectangleAndTheContextTheInterval)
{
    RectForm form(100, 60);
    TCircleStrokesTemplate built = make<TCircleStrokesTemplate>();
    built->interval = 3.0;
    built->angle = 40.0; // not used
    buildSources(built, form.form, 2.0, 15.0);
    EXPECT_EQ(built->sourceRect, QRectF(0, 0, 100, 60));

    TCircleStrokesTemplate direct = make<TCircleStrokesTemplate>();
    direct->source_curves = TGraphicsGroup();
    direct->_create_strokes(QRectF(0, 0, 100, 60), 6.0);
    // Radii 3 + 6k below the corner distance, each a closed circle below
    // 29.5 and four arcs, two arcs or nothing beyond.
    int expected = 0;
    for (double rho = 3.0; rho < std::hypot(50.0, 30.0); rho += 6.0) {
        if (rho < 29.5)
            expected += 1;
        else if (rho < 49.5)
            expected += 2;
        else if (rho < std::hypot(49.5, 29.5))
            expected += 4;
    }
    EXPECT_EQ(direct->source_curves->getChildsCount(), expected);
    EXPECT_EQ(built->source_curves->getChildsCount(), expected);
}

TEST(CircleTemplate, AnIntervalOfZeroDrawsRadiiOneTenthApart)
{
    RectForm form(10, 10);
    TCircleStrokesTemplate t = make<TCircleStrokesTemplate>();
    t->source_curves = TGraphicsGroup();
    RenderStrokesData ctx;
    ctx.formCalculator = &form.form;
    ctx.intervalMul = 0.0;
    t->createStrokes(&ctx);
    ASSERT_TRUE(allNodesFinite(t.data()));
    // Radii 0.05 + 0.1 k: those below the inner corner distance 4.5 sqrt 2 are drawn.
    QVector<int> seen;
    for (const vCurve& curve : sceneCurves(t.data(), 10, 10)) {
        const double size = distance(curve->nodes().first().position, QPointF(5, 5));
        const int k = int(std::lround((size - 0.05) / 0.1));
        EXPECT_NEAR(size, 0.05 + 0.1 * k, 1e-6);
        if (!seen.contains(k))
            seen.append(k);
    }
    const int expected = int(std::floor((4.5 * std::sqrt(2.0) - 0.05) / 0.1)) + 1;
    EXPECT_EQ(seen.size(), expected);
}

TEST(CircleTemplate, FineIntervalsAndFarShiftsStayBounded)
{
    struct Case
    {
        double spacing;
        double vertDisp;
        int most;
    } cases[] = {
        // Spread to some thousands of circles over the corner distance.
        {1e-12, 0.0, 5001},
        // A first radius millions of intervals inside out: only the circles
        // that can reach the form are made, each at most once.
        {2.83, -1e12, int(2.0 * 14.2 / 2.83) + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertDisp);
        TCircleStrokesTemplate t = make<TCircleStrokesTemplate>();
        t->vert_disp = c.vertDisp;
        t->source_curves = TGraphicsGroup();
        t->_create_strokes(QRectF(0, 0, 20, 20), c.spacing);
        ASSERT_TRUE(allNodesFinite(t.data()));
        QVector<double> sizes;
        for (const vCurve& curve : sceneCurves(t.data(), 20, 20))
            sizes.append(distance(curve->nodes().first().position, QPointF(10, 10)));
        std::sort(sizes.begin(), sizes.end());
        // The arcs of one circle meet the form's sides at its own radius.
        int distinct = 0;
        for (int i = 0; i < sizes.size(); ++i)
            if (i == 0 || sizes.at(i) - sizes.at(i - 1) > 1e-4)
                ++distinct;
        EXPECT_GT(distinct, 2);
        EXPECT_LE(distinct, c.most);
    }
}

// ------------------------------------------------------------------ spiral

namespace {

class SpiralTurns : public ::testing::TestWithParam<RingCase>
{
};

} // namespace

TEST_P(SpiralTurns, GrowByTheIntervalPerTurnAndCoverTheForm)
{
    const RingCase c = GetParam();
    TSpiralStrokesTemplate t = make<TSpiralStrokesTemplate>();
    t->cx = c.cx;
    t->cy = c.cy;
    t->vert_disp = c.vertDisp;
    t->source_curves = TGraphicsGroup();
    const QRectF r(0, 0, c.w, c.h);
    t->_create_strokes(r, c.spacing);
    EXPECT_EQ(t->sourceRect, r);
    const QVector<vCurve> curves = sceneCurves(t.data(), c.w, c.h);
    ASSERT_FALSE(curves.isEmpty());

    // An Archimedean spiral: at polar angle phi (x = sin phi, y = cos phi)
    // the radius is a/2 + a (phi - phi0) / (2 pi), up to whole turns; the
    // node steps lag it by at most pi a / (40 rho).
    const QPointF centre = centreOf(c);
    const double a = c.spacing;
    const double phi0 = c.vertDisp * Pi / 50.0;
    QVector<QPointF> all;
    for (const vCurve& curve : curves) {
        EXPECT_FALSE(curve->isClosed());
        for (const QPointF& p : onCurve(curve)) {
            const double rho = distance(p, centre);
            const double phi = std::atan2(p.x() - centre.x(), p.y() - centre.y());
            const double turnsOff = (rho - a / 2.0 - a * wrapped(phi - phi0) / (2.0 * Pi)) / a;
            const double off = std::abs(turnsOff - std::round(turnsOff)) * a;
            EXPECT_LT(off, Pi * a / (40.0 * rho) + 1e-3) << "node at radius " << rho;
        }
        for (const QPointF& p : samplesOf(curve, 3)) {
            EXPECT_TRUE(r.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(p));
            all.append(p);
        }
    }

    // Every point of the form lies within half a turn of the spiral, but
    // where the nearer turn may be cut off by the border or have ended before
    // the farthest corner.
    const double outer = farthestCorner(centre, r);
    for (double x = 0.5; x < c.w; x += c.w / 23.0) {
        for (double y = 0.5; y < c.h; y += c.h / 19.0) {
            const QPointF q(x, y);
            const QRectF away = r.adjusted(a / 2.0 + 0.1, a / 2.0 + 0.1, -a / 2.0 - 0.1, -a / 2.0 - 0.1);
            if (distance(q, centre) < a || distance(q, centre) > outer - a || !away.contains(q))
                continue;
            double nearest = std::numeric_limits<double>::infinity();
            for (const QPointF& p : all)
                nearest = std::min(nearest, distance(p, q));
            EXPECT_LT(nearest, a / 2.0 + 0.3) << "at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Spirals, SpiralTurns,
                         ::testing::Values(RingCase{"centred", 60, 60, 0, 0, 2.83, 0},
                                           RingCase{"turnedStart", 80, 50, 0, 0, 4.0, 25},
                                           RingCase{"offCentre", 60, 70, 4, -3, 3.0, -10},
                                           RingCase{"cornerCentre", 40, 40, 7.05, 7.05, 2.0, 0}),
                         ringName);

TEST(SpiralTemplate, AnIntervalOfZeroOrATinyFormEnd)
{
    RectForm form(10, 10);
    TSpiralStrokesTemplate zero = make<TSpiralStrokesTemplate>();
    zero->source_curves = TGraphicsGroup();
    RenderStrokesData ctx;
    ctx.formCalculator = &form.form;
    ctx.intervalMul = 0.0;
    zero->createStrokes(&ctx);
    ASSERT_TRUE(allNodesFinite(zero.data()));
    // Turns a tenth of a point apart out to the corners: about
    // 20 R^2 / (pi a) = 20 * 50 / (0.1 pi) nodes, a few of them cut off.
    int nodes = 0;
    for (const vCurve& curve : sceneCurves(zero.data(), 10, 10))
        nodes += curve->nodesCount();
    EXPECT_GT(nodes, 2000);
    EXPECT_LT(nodes, 3 * 3300);

    // Half an interval already reaches past the corners: no turn at all.
    TSpiralStrokesTemplate tiny = make<TSpiralStrokesTemplate>();
    tiny->source_curves = TGraphicsGroup();
    tiny->_create_strokes(QRectF(0, 0, 1e-6, 1e-6), 2.83);
    EXPECT_EQ(tiny->source_curves->getChildsCount(), 0);
    tiny->_create_strokes(QRectF(), 2.83);
    EXPECT_EQ(tiny->source_curves->getChildsCount(), 0);
}

TEST(SpiralTemplate, AFineIntervalIsSpreadToABoundedNumberOfNodes)
{
    TSpiralStrokesTemplate t = make<TSpiralStrokesTemplate>();
    t->source_curves = TGraphicsGroup();
    t->_create_strokes(QRectF(0, 0, 20, 20), 1e-12);
    ASSERT_TRUE(allNodesFinite(t.data()));
    int nodes = 0;
    for (const TGraphicsBase& child : t->source_curves->children())
        nodes += vCurve(child)->nodesCount();
    // Cutting turns each spline piece into three nodes.
    EXPECT_GT(nodes, 100000);
    EXPECT_LE(nodes, 3 * 2000000);
}

TEST(SpiralTemplate, TheFormGivesTheRectangleAndTheContextTheInterval)
{
    RectForm form(50, 40);
    TSpiralStrokesTemplate built = make<TSpiralStrokesTemplate>();
    built->interval = 2.0;
    std::srand(99);
    buildSources(built, form.form, 2.5, 30.0);
    EXPECT_EQ(built->sourceRect, QRectF(0, 0, 50, 40));

    TSpiralStrokesTemplate direct = make<TSpiralStrokesTemplate>();
    direct->source_curves = TGraphicsGroup();
    direct->_create_strokes(QRectF(0, 0, 50, 40), 5.0);
    EXPECT_EQ(built->source_curves->getChildsCount(), direct->source_curves->getChildsCount());
    EXPECT_GT(direct->source_curves->getChildsCount(), 1);
}
