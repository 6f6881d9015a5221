#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "support/ThreadCpuClock.h"

#include "CurveReference.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

using curveref::dist;

namespace {

void expectNear(const QPointF& a, const QPointF& b, double tol, const std::string& what = {})
{
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
}

// A wavy open curve of `pieces` Bezier pieces with its control points kept for the references.
struct Wave
{
    vCurve curve{0};
    QVector<std::array<QPointF, 4>> controls;

    explicit Wave(int pieces, unsigned seed = 9, double scale = 50.0)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        QVector<vNode> nodes = {vNode(0, 0, 1)};
        QPointF p(0, 0);
        for (int i = 0; i < pieces; ++i) {
            const QPointF c1 = p + QPointF(scale * 0.3, scale * u(rng));
            const QPointF c2 = p + QPointF(scale * 0.7, scale * u(rng));
            const QPointF e = p + QPointF(scale, scale * 0.3 * u(rng));
            nodes << vNode(c1, 4) << vNode(c2, 4) << vNode(e, 1);
            controls.append({p, c1, c2, e});
            p = e;
        }
        curve = vCurve(nodes, false);
    }
    QPointF at(int piece, double t) const
    {
        const auto& c = controls[piece];
        return curveref::deCasteljau(c[0], c[1], c[2], c[3], t);
    }
    QPointF derivative(int piece, double t) const
    {
        const auto& c = controls[piece];
        // Derivative of a Bezier: 3 times the quadratic Bezier of the control differences.
        const QPointF a = 3.0 * (c[1] - c[0]), b = 3.0 * (c[2] - c[1]), d = 3.0 * (c[3] - c[2]);
        return (1 - t) * (1 - t) * a + 2 * (1 - t) * t * b + t * t * d;
    }
};

TEST(vCurveCalculatorEvaluation, ParameterRules)
{
    const Wave w(4);
    vCurveCalculator calc(w.curve);
    ASSERT_EQ(calc.count(), 4);
    struct Case { double x; int piece; double t; };
    const Case cases[] = {
        {0.0, 0, 0.0}, {0.3, 0, 0.3}, {1.0, 0, 1.0}, {2.75, 2, 0.75}, {4.0, 3, 1.0},
        {4.0 - 0.00005, 3, 1.0}, // snapped to the end
        {-0.5, 0, -0.5},         // extrapolates piece 0
        {-1.5, 3, -0.5},         // wraps to the last piece
        {4.5, 0, 0.5},           // wraps to the first
        {-9.25, 0, -0.25},       // below -n: piece 0
    };
    for (const Case& c : cases)
        expectNear(calc.getFuncXY(c.x), w.at(c.piece, c.t), 1e-9, std::to_string(c.x));

    // Plain selection: whole numbers are piece ends, indices wrap without snapping.
    expectNear(calc.getDerivative(2.0), w.derivative(1, 1.0), 1e-9);
    expectNear(calc.getDerivative(2.5), w.derivative(2, 0.5), 1e-9);
    expectNear(calc.getDerivative(-7.25), w.derivative(1, -0.25), 1e-9); // -7 wraps to piece 1
    const QPointF d = w.derivative(1, 0.5);
    expectNear(calc.getNormalAt(1.5, 2.0), QPointF(d.y(), -d.x()) * (2.0 / std::hypot(d.x(), d.y())), 1e-9);
    EXPECT_NEAR(calc.getAngle(1.5), std::atan2(d.y(), d.x()) + (d.x() < 0 && d.y() < 0 ? 2 * M_PI : 0), 1e-12);
    vCurveCalculator empty;
    EXPECT_EQ(empty.getFuncXY(1.0), QPointF());
    EXPECT_EQ(empty.getDerivative(1.0), QPointF());
    EXPECT_EQ(empty.curvature(0.5), 0.0);
}

TEST(vCurveCalculatorEvaluation, AnglesAndCurvature)
{
    const vCurve square(QVector<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, false);
    vCurveCalculator calc(square);
    EXPECT_NEAR(calc.getAngle(0.5), 0.0, 1e-12);
    EXPECT_NEAR(calc.getAngle(1.5), M_PI / 2, 1e-12);
    EXPECT_NEAR(calc.getAngle(2.5), M_PI, 1e-12);
    EXPECT_NEAR(calc.getAngle(3.5), -M_PI / 2, 1e-12);
    QVector<double> gaps = {99};
    calc.getDerivativeGapsT(gaps, 0.1);
    EXPECT_EQ(gaps, (QVector<double>{99, 1, 2, 3}));

    // A circle of radius 10 from four Bezier quarters: curvature close to 1/10.
    const double k = 0.5522847498 * 10;
    const QVector<vNode> nodes = {vNode(10, 0, 1), vNode(10, k, 4), vNode(k, 10, 4), vNode(0, 10, 1)};
    vCurveCalculator arc{vCurve(nodes, false)};
    EXPECT_NEAR(arc.curvature(0.5), 0.1, 1e-3);
}

TEST(vCurveCalculatorEvaluation, NodeIndexOfAParameter)
{
    const QVector<vNode> nodes = {vNode(0, 0, 1), vNode(1, 1, 4), vNode(2, 1, 4), vNode(3, 0, 1), vNode(4, 0, 1)};
    vCurveCalculator calc{vCurve(nodes, false)};
    EXPECT_EQ(calc.truncParamToNodeIx(-0.1), 0);
    EXPECT_EQ(calc.truncParamToNodeIx(0.5), 0);
    EXPECT_EQ(calc.truncParamToNodeIx(1.2), 3);
    EXPECT_EQ(calc.truncParamToNodeIx(2.0), 3);
    EXPECT_EQ(calc.truncParamToNodeIx(std::nan("")), 0);
}

TEST(vCurveCalculatorSearch, DistanceToAPointAgreesWithBruteForce)
{
    const Wave w(5);
    vCurveCalculator calc(w.curve);
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> ux(-20, 270), uy(-80, 80);
    for (int i = 0; i < 30; ++i) {
        const QPointF p(ux(rng), uy(rng));
        double best = 1e300, bestX = 0;
        for (int k = 0; k < 5; ++k) {
            for (int j = 0; j <= 2000; ++j) {
                const double d = dist(w.at(k, j / 2000.0), p);
                if (d < best) {
                    best = d;
                    bestX = k + j / 2000.0;
                }
            }
        }
        double limit = 1000.0, x = -1;
        QPointF nearest;
        ASSERT_TRUE(calc.getDistaceTo(p, limit, x, nearest));
        // The refined search of a piece settles to 0.01 in its parameter.
        EXPECT_GE(limit, best - 1e-3);
        EXPECT_LE(limit, best + 0.05);
        EXPECT_NEAR(dist(nearest, p), limit, 1e-9);
        EXPECT_NEAR(dist(calc.getFuncXY(x), nearest), 0.0, 1e-6);
        (void)bestX;
        double tight = best * 0.5;
        EXPECT_FALSE(calc.getDistaceTo(p, tight, x, nearest) && best > 1e-6);
    }
}

TEST(vCurveCalculatorSearch, IndentWalksArcLength)
{
    const Wave w(6);
    vCurveCalculator calc(w.curve);
    auto arc = [&](double from, double to) {
        // Dense arc length between two global parameters.
        double length = 0;
        QPointF prev = calc.getFuncXY(from);
        const int steps = 20000;
        for (int i = 1; i <= steps; ++i) {
            const QPointF cur = calc.getFuncXY(from + (to - from) * i / steps);
            length += dist(prev, cur);
            prev = cur;
        }
        return length;
    };
    for (double t0 : {0.0, 0.4, 2.2, 4.9}) {
        for (double length : {0.5, 7.0, 60.0, -3.0, -45.0}) {
            double t = -1;
            calc.getIndentT(t0, length, t, 0.01);
            if (length > 0 ? t >= 6.0 : t <= 0.0)
                continue; // ran to an end
            // Chords undershoot the arc: the arc walked is at least the length asked, minus the precision.
            const double walked = arc(std::min(t0, t), std::max(t0, t));
            EXPECT_GE(walked, std::abs(length) - 0.01 - 1e-6) << t0 << " " << length;
            EXPECT_LE(walked, std::abs(length) * 1.005 + 0.01) << t0 << " " << length;
        }
    }
    double t = -1;
    calc.getIndentT(0.0, 0.0, t, 0.01);
    EXPECT_EQ(t, 0.0);
    calc.getIndentT(0.0, 1e6, t, 0.01);
    EXPECT_EQ(t, 6.0);
    calc.getIndentT(3.0, -1e6, t, 0.01);
    EXPECT_EQ(t, 0.0);
}

TEST(vCurveCalculatorSearch, IndentNearTheEndStopsInsteadOfSpinning)
{
    // A long line: within 1e-4 of the end the point snaps to the end, a jump
    // of 100 points here, so the halving step can never land short of it.
    vCurveCalculator calc{vCurve(QPointF(0, 0), QPointF(1e6, 0))};
    for (double t0 : {1 - 1.5e-4, 1 - 1.01e-4, 1 - 3e-4}) {
        const testsupport::ThreadCpuClock clock;
        double t = -1;
        calc.getIndentT(t0, 60.0, t, 0.01);
        EXPECT_LT(clock.elapsed(), std::chrono::seconds(2));
        EXPECT_GE(t, t0);
        EXPECT_LE(t, 1.0);
        if (t < 1.0) {
            EXPECT_NEAR(calc.getFuncXY(t).x() - calc.getFuncXY(t0).x(), 60.0, 0.011) << t0;
        }
    }
    // Far out along a long curve the step can stop moving the parameter.
    QVector<QPointF> points;
    for (int i = 0; i <= 5000; ++i)
        points.append(QPointF(i * 1e5, (i % 2) * 1e5));
    vCurveCalculator many{vCurve(points, false)};
    double t = -1;
    many.getIndentT(4999.5, 1e4, t, 0.01);
    EXPECT_GE(t, 4999.5);
    EXPECT_LE(t, 5000.0);
}

TEST(vCurveCalculatorSearch, IndentThatCannotMoveKeepsTheLastPlace)
{
    // Within 1e-4 of the end every parameter evaluates to the end point, so
    // walking back 0.05 from the end of a line 1000 long cannot land on
    // 0.99995 exactly; it stays in that last stretch instead of running off
    // to the start. The same holds on the last piece of a longer curve.
    struct Case
    {
        const char* name;
        vCurve curve;
        double n;
    };
    const Case cases[] = {
        {"one line", vCurve(QPointF(0, 0), QPointF(1000, 0)), 1.0},
        {"last of three", vCurve(QVector<QPointF>{{-500, 0}, {-200, 0}, {0, 0}, {1000, 0}}, false), 3.0},
    };
    for (const Case& c : cases) {
        vCurveCalculator calc(c.curve);
        double t = -1;
        calc.getIndentT(c.n, -0.05, t, 0.01);
        EXPECT_NEAR(t, c.n - 0.00005, 0.00005 + 1e-9) << c.name;
        EXPECT_LT(t, c.n) << c.name;
    }

    // On a line so long that the smallest step moves the point by more than
    // the length asked, the walk cannot move at all: it stays put rather
    // than jumping to an end, never walking farther than asked.
    vCurveCalculator huge{vCurve(QPointF(0, 0), QPointF(1e15, 0))};
    for (double length : {100.03, -100.03}) {
        double t = -1;
        huge.getIndentT(0.5, length, t, 0.01);
        EXPECT_LE(std::abs(t - 0.5) * 1e15, std::abs(length) + 0.01) << length;
    }
}

TEST(vCurveCalculatorSearch, IndentAtThePrecisionLimit)
{
    // On a line 10 long the parameter 0.1 is the point (1, 0) exactly, so the
    // remaining distance after the first step is exactly 0.25 when 1.25 is asked.
    vCurveCalculator calc{vCurve(QPointF(0, 0), QPointF(10, 0))};
    const double below = std::nextafter(0.25, 0.0);
    const double above = std::nextafter(0.25, 1.0);
    struct Case
    {
        const char* name;
        double length, precision;
        bool moves;
        bool stopsAtFirstStep;
    };
    const Case cases[] = {
        {"length equal to the precision: no walk", 0.25, 0.25, false, false},
        {"backwards, equal: no walk", -0.25, 0.25, false, false},
        {"length just above the precision", above, 0.25, true, false},
        {"remainder equal to the precision stops", 1.25, 0.25, true, true},
        {"remainder just above the precision goes on", 1.25, below, true, false},
    };
    for (const Case& c : cases) {
        const double t0 = c.length < 0 ? 0.5 : 0.0;
        double t = -1;
        calc.getIndentT(t0, c.length, t, c.precision);
        const double walked = std::abs(t - t0) * 10.0;
        if (!c.moves) {
            EXPECT_EQ(t, t0) << c.name;
            continue;
        }
        EXPECT_NE(t, t0) << c.name;
        EXPECT_LE(std::abs(walked - std::abs(c.length)), c.precision + 1e-12) << c.name;
        if (c.stopsAtFirstStep) {
            EXPECT_EQ(t, 0.1) << c.name;
        } else if (c.length > 1) {
            EXPECT_GT(t, 0.1) << c.name;
        }
    }
}

TEST(vCurveCalculatorSearch, LineCrossings)
{
    // A circle-like closed curve of four spline nodes.
    const QVector<vNode> nodes = {vNode(10, 0, 3), vNode(0, 10, 3), vNode(-10, 0, 3), vNode(0, -10, 3)};
    const vCurve ring(nodes, true);
    vCurveCalculator calc(ring);
    struct Case { QPointF a, b; };
    const Case cases[] = {{{-20, 1}, {20, 2}}, {{0, -20}, {1, 20}}, {{-20, -20}, {20, 20}}, {{-20, 7}, {20, 6.5}}};
    for (const Case& c : cases) {
        const QPointF dir = c.b - c.a;
        auto side = [&](double x) {
            const QPointF v = calc.getFuncXY(x) - c.a;
            return dir.x() * v.y() - dir.y() * v.x() >= 0 ? 1 : -1;
        };
        // Reference: side changes between dense samples.
        int expected = 0;
        for (int i = 1; i <= 40000; ++i)
            expected += side((i - 1) / 10000.0) != side(i / 10000.0);
        QList<double> params = {-1};
        ASSERT_TRUE(calc.getLineIntersections(c.a, c.b, params));
        ASSERT_EQ(params.size() - 1, expected);
        for (int i = 1; i < params.size(); ++i) {
            const double x = params[i];
            EXPECT_NE(side(x), side(x - 1e-4)) << x;
        }
    }
    QList<double> untouched = {5.0};
    EXPECT_FALSE(calc.getLineIntersections(QPointF(100, 100), QPointF(200, 100), untouched));
    EXPECT_EQ(untouched, QList<double>{5.0});
}

TEST(vCurveCalculatorCutting, CloneBetweenParameters)
{
    const Wave w(4);
    vCurveCalculator calc(w.curve);
    struct Case
    {
        double from, to;
        int pieces;
        std::vector<std::pair<int, double>> ends; // reference (piece, t) of the cut's start and end
    };
    const Case cases[] = {
        {1.0, 1.0, 0, {}},
        {2.5, 0.5, 0, {}},
        {0.5, 2.5, 3, {{0, 0.5}, {2, 0.5}}},
        {0.7, 0.2, 1, {{0, 0.7 + 1e-10}, {0, 0.2 - 1e-10}}},
        {1.0, 2.0, 1, {{1, 1e-10}, {1, 1 - 1e-10}}},
        {0.0, 4.0, 4, {{0, 0.0}, {3, 1.0}}},
        {3.5, 5.5, 3, {{3, 0.5}, {1, 0.5}}}, // wraps into the first pieces
    };
    for (const Case& c : cases) {
        const vCurve cut = calc.clone(c.from, c.to);
        const QVector<vSegment> pieces = cut->getSegments();
        ASSERT_EQ(pieces.size(), c.pieces) << c.from << " " << c.to;
        if (c.pieces == 0)
            continue;
        EXPECT_FALSE(cut->isClosed());
        expectNear(pieces.first().startPoint(), w.at(c.ends[0].first, c.ends[0].second), 1e-9, std::to_string(c.from));
        expectNear(pieces.last().endPoint(), w.at(c.ends[1].first, c.ends[1].second), 1e-9, std::to_string(c.to));
    }
    // The middle of a cut runs exactly along the source.
    const vCurve mid = calc.clone(0.5, 2.5);
    vCurveCalculator midCalc(mid);
    for (double t : {0.1, 0.5, 0.9})
        expectNear(midCalc.getFuncXY(0 + t), w.at(0, 0.5 + 0.5 * t), 1e-9);
    for (double t : {0.1, 0.5, 0.9})
        expectNear(midCalc.getFuncXY(1 + t), w.at(1, t), 1e-9);

    w.curve->setCloneSourceId(17);
    EXPECT_EQ(vCurveCalculator(w.curve).clone(0.2, 0.4)->cloneSourceId(), 17);
    EXPECT_EQ(calc.clone(std::nan(""), 1.0)->nodesCount(), 0);
    EXPECT_EQ(calc.clone(0.0, 1e300)->nodesCount(), 0);
}

TEST(vCurveCalculatorCutting, CloneByIntervals)
{
    const Wave w(4);
    w.curve.setPenColor(Qt::red);
    w.curve.setBrushColor(Qt::blue);
    w.curve.setThickness(2.5);
    w.curve.setRoundCups(true);
    {
        vCurveCalculator calc(w.curve);
        QList<TGraphicsBase> out;
        EXPECT_TRUE(calc.clone(vIntervals{0.5, 1.5, 2.0, 2.0, 3.0, 3.9, 4.0}, out, false));
        ASSERT_EQ(out.size(), 2); // the empty interval gives no curve; the single bound is ignored
        const vCurve first(out[0]);
        EXPECT_EQ(first.penColor(), QColor(Qt::red));
        EXPECT_EQ(first.brushColor(), QColor(Qt::blue));
        EXPECT_EQ(first.thickness(), 2.5);
        EXPECT_TRUE(first.roundCups());
        QList<TGraphicsBase> none;
        EXPECT_FALSE(calc.clone(vIntervals{1.0, 1.0}, none, false));
    }

    // Function mode: each cut gets its share of the thickness function.
    const vCurve func(QVector<vNode>{vNode(0, 1, 3), vNode(1, 3, 3), vNode(2, 2, 3), vNode(3, 5, 3),
                                     vNode(4, 4, 3), vNode(5, 1, 3), vNode(6, 2, 3), vNode(7, 3, 3),
                                     vNode(8, 1, 3)},
                      false);
    w.curve.setThicknesFunc(func);
    vCurveCalculator calc(w.curve);
    vCurveCalculator funcCalc(func);
    QList<TGraphicsBase> out;
    EXPECT_TRUE(calc.clone(vIntervals{0.5, 3.5}, out, false));
    ASSERT_EQ(out.size(), 1);
    const vCurve cut(out[0]);
    EXPECT_EQ(cut.thickness(), 0.0);
    ASSERT_FALSE(cut.thicknessFunc().isNull());
    const vCurve part(cut.thicknessFunc());
    // Ratio 8 / 4: the function's range 1..7, in round(6) = 6 steps.
    ASSERT_EQ(part->nodesCount(), 7);
    for (int j = 0; j <= 6; ++j) {
        expectNear(part->nodes()[j].position, funcCalc.getFuncXY(1.0 + j), 1e-9);
        EXPECT_EQ(part->nodes()[j].state, 3);
    }
    QList<TGraphicsBase> shortOut;
    calc.clone(vIntervals{0.5, 0.75}, shortOut, false);
    ASSERT_EQ(shortOut.size(), 1);
    EXPECT_EQ(vCurve(vCurve(shortOut[0]).thicknessFunc())->nodesCount(), 6);

    // Plain flag: colours, thickness and caps, no function.
    QList<TGraphicsBase> plain;
    EXPECT_TRUE(calc.clone(vIntervals{0.5, 3.5}, plain, true));
    EXPECT_TRUE(vCurve(plain[0]).thicknessFunc().isNull());
    EXPECT_EQ(vCurve(plain[0]).thickness(), 2.5);

    // Bounds that are no numbers cut nothing.
    QList<TGraphicsBase> bad;
    calc.clone(vIntervals(QVector<double>{std::nan(""), 1.0}), bad, true);
    EXPECT_TRUE(bad.isEmpty());
}

TEST(vCurveCalculatorWalk, SamplesAreEvenlySpacedByArcLength)
{
    const Wave w(20, 3, 10.0);
    vCurveCalculator calc(w.curve);
    const double spacing = 0.1;
    QVector<QPointF> points, normals;
    QVector<double> params;
    const int count = calc.walkByLength(spacing, [&](const QPointF& p, const QPointF& n, double x) {
        points.append(p);
        normals.append(n);
        params.append(x);
    });
    ASSERT_EQ(count, points.size());
    double worst = 0;
    const double length = w.curve->getLength(2000);
    EXPECT_NEAR(count, length / spacing, 0.02 * length / spacing);
    for (int i = 0; i < points.size(); ++i) {
        const QPointF exact = calc.getFuncXY(params[i]);
        expectNear(points[i], exact, 1e-9);
        const QPointF d = calc.getDerivative(params[i] == 0 ? 0 : params[i]);
        EXPECT_NEAR(std::hypot(normals[i].x(), normals[i].y()), 1.0, 1e-9);
        EXPECT_NEAR(QPointF::dotProduct(normals[i], d), 0.0, 1e-6 * std::hypot(d.x(), d.y()));
        if (i > 0) {
            EXPECT_GT(params[i], params[i - 1]);
            // Arc length between the samples by a fine polyline.
            double arc = 0;
            QPointF prev = points[i - 1];
            for (int j = 1; j <= 200; ++j) {
                const QPointF cur = calc.getFuncXY(params[i - 1] + (params[i] - params[i - 1]) * j / 200);
                arc += dist(prev, cur);
                prev = cur;
            }
            worst = std::max(worst, std::abs(arc - spacing));
        }
    }
    EXPECT_LT(worst, 0.05 * spacing);
    EXPECT_EQ(calc.walkByLength(0.0, [](const QPointF&, const QPointF&, double) {}), 0);
    EXPECT_EQ(vCurveCalculator().walkByLength(1.0, [](const QPointF&, const QPointF&, double) {}), 0);
}

} // namespace
