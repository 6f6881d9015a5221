#include "geometry/vCurve.h"
#include "geometry/vMinSqr.h"
#include "geometry/vSegment.h"

#include <gtest/gtest.h>

#include <QList>
#include <QVector>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

QPointF bezier(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    const double u = 1.0 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

double dist(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Distance from p to a polyline, by brute force over its segments.
double distToPolyline(const QPointF& p, const QVector<QPointF>& line)
{
    double best = 1e300;
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i], b = line[i + 1];
        const QPointF ab = b - a;
        const double m = QPointF::dotProduct(ab, ab);
        double t = m > 0 ? QPointF::dotProduct(p - a, ab) / m : 0.0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, dist(p, a + t * ab));
    }
    return best;
}

// Dense samples of a fitted curve, evaluated from its nodes by de Casteljau
// (corner-control-control-corner runs) or straight lines between corners.
QVector<QPointF> sampleNodes(const vCurve& c)
{
    QVector<QPointF> out;
    const QVector<vNode>& n = c->nodes();
    if (n.isEmpty())
        return out;
    out.append(n[0].position);
    int i = 0;
    while (i + 1 < n.size()) {
        if (n[i + 1].kind() == vNode::Control) {
            for (int k = 1; k <= 200; ++k)
                out.append(bezier(n[i].position, n[i + 1].position, n[i + 2].position,
                                  n[i + 3].position, k / 200.0));
            i += 3;
        } else {
            out.append(n[i + 1].position);
            i += 1;
        }
    }
    return out;
}

int countKind(const vCurve& c, int kind)
{
    int k = 0;
    for (const vNode& n : c->nodes())
        k += n.kind() == kind;
    return k;
}

} // namespace

TEST(vMinSqrTest, KeepsNeitherRepeatedNorCrowdedPoints)
{
    const QVector<QPointF> in{{0, 0}, {0, 0}, {0.05, 0}, {0.5, 0}, {0.5, 0.09}, {2, 0}, {2, 0}};
    vMinSqr fit(in, false);
    const QVector<QPointF> expected{{0, 0}, {0.5, 0}, {2, 0}};
    EXPECT_EQ(fit.points(), expected);
    EXPECT_NEAR(fit.spacing(), 0.5, 1e-12);
    // Widely spaced points leave the spacing at its upper bound.
    vMinSqr wide(QList<QPointF>{{0, 0}, {10, 0}, {20, 5}}, false);
    EXPECT_DOUBLE_EQ(wide.spacing(), 1.0);
    // Points that are not numbers never reach the fit.
    vMinSqr nan(QVector<QPointF>{{0, 0}, {NAN, 1}, {5, INFINITY}, {3, 0}}, false);
    EXPECT_EQ(nan.points().size(), 2);
}

TEST(vMinSqrTest, SmoothingMatchesAMovingAverage)
{
    QVector<QPointF> in;
    for (int i = 0; i < 15; ++i)
        in.append(QPointF(i * 2.0, (i % 3) * 5.0 + i));
    struct Case
    {
        int window;
        bool closed;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{4, false}, Case{6, false},
                          Case{4, true}, Case{7, true}}) {
        vMinSqr fit(in, false);
        fit.smoothen(c.window, c.closed);
        const int n = in.size();
        const int a = std::min(c.window / 2, n / 2);
        for (int i = 0; i < n; ++i) {
            QPointF want = in[i];
            if (a > 0) {
                int lo = i - a + 1, hi = i + a;
                if (!c.closed && i < a) {
                    lo = 0;
                    hi = 2 * i;
                } else if (!c.closed && i > n - 1 - a) {
                    lo = 2 * i - (n - 1);
                    hi = n - 1;
                }
                QPointF sum;
                for (int k = lo; k <= hi; ++k)
                    sum += in[((k % n) + n) % n];
                want = sum / double(hi - lo + 1);
            }
            EXPECT_NEAR(fit.points()[i].x(), want.x(), 1e-9) << c.window << c.closed << i;
            EXPECT_NEAR(fit.points()[i].y(), want.y(), 1e-9) << c.window << c.closed << i;
        }
        if (!c.closed) {
            EXPECT_EQ(fit.points().first(), in.first());
            EXPECT_EQ(fit.points().last(), in.last());
        }
    }
}

TEST(vMinSqrTest, BreaksAtTurningPointsBeyondTheTolerance)
{
    // Up and down in y while x keeps going right: the turn is the y maximum.
    QVector<QPointF> v;
    for (int i = 0; i <= 40; ++i)
        v.append(QPointF(i, 20.0 - std::abs(i - 17) * 1.0));
    vMinSqr fit(v, false);
    QList<int> breaks;
    fit.findIntervals(&breaks, 1.0);
    EXPECT_EQ(breaks, (QList<int>{0, 17, 40}));

    // A zig-zag whose swing stays inside the tolerance breaks nowhere.
    QVector<QPointF> zig;
    for (int i = 0; i <= 40; ++i)
        zig.append(QPointF(i, (i % 2) * 0.8));
    vMinSqr flat(zig, false);
    flat.findIntervals(&breaks, 1.0);
    EXPECT_EQ(breaks, (QList<int>{0, 40}));
    // The same zig-zag beyond the tolerance breaks at its extremes.
    flat.findIntervals(&breaks, 0.3);
    EXPECT_GT(breaks.size(), 10);
    for (int i = 1; i + 1 < breaks.size(); ++i)
        EXPECT_GT(breaks[i], breaks[i - 1]);
}

TEST(vMinSqrTest, SubIntervalsBreakWhereTheBulgeTurns)
{
    // An L: no axis turns back, but the distance from the chord does.
    QVector<QPointF> l;
    for (int i = 0; i <= 10; ++i)
        l.append(QPointF(i, 0));
    for (int i = 1; i <= 10; ++i)
        l.append(QPointF(10, i));
    vMinSqr fit(l, false);
    QList<int> breaks;
    fit.findIntervals(&breaks, 0.5);
    EXPECT_EQ(breaks, (QList<int>{0, 10, 20}));

    const vCurve c = fit.simplify(0.5, 0);
    ASSERT_EQ(c->nodesCount(), 3);
    EXPECT_EQ(countKind(c, vNode::Control), 0);
    EXPECT_EQ(c->nodes()[1].position, QPointF(10, 0));
    EXPECT_EQ(c->nodes()[2].position, QPointF(10, 10));
    EXPECT_FALSE(c->isClosed());

    // A loop back to its start has no chord; it still breaks where it turns.
    QVector<QPointF> loop;
    for (int i = 0; i <= 10; ++i)
        loop.append(QPointF(i, 0));
    for (int i = 9; i >= 1; --i)
        loop.append(QPointF(i, 1.0));
    loop.append(QPointF(0, 0));
    vMinSqr back(loop, false);
    breaks = {0};
    back.findSubIntervals(&breaks, 1.0, 0, loop.size() - 1);
    EXPECT_EQ(breaks, (QList<int>{0, 10}));
}

TEST(vMinSqrTest, PointsFromACubicComeBackAsThatCubic)
{
    struct Case
    {
        QPointF p0, p1, p2, p3;
    };
    const Case cases[] = {
        {{0, 0}, {30, 20}, {70, 30}, {100, 30}},
        {{10, 50}, {40, 40}, {80, 10}, {120, 0}},
        {{0, 0}, {0, 40}, {20, 60}, {60, 60}},
    };
    for (const Case& c : cases) {
        QVector<QPointF> dense, pts;
        for (int i = 0; i <= 2000; ++i)
            dense.append(bezier(c.p0, c.p1, c.p2, c.p3, i / 2000.0));
        for (int i = 0; i <= 300; ++i)
            pts.append(bezier(c.p0, c.p1, c.p2, c.p3, i / 300.0));
        vMinSqr fit(pts, false);
        const vCurve curve = fit.simplify(30.0, 0);
        ASSERT_EQ(curve->nodesCount(), 4) << c.p1.x();
        EXPECT_EQ(countKind(curve, vNode::Control), 2);
        EXPECT_EQ(curve->nodes().first().position, c.p0);
        EXPECT_EQ(curve->nodes().last().position, c.p3);
        const QVector<QPointF> fitted = sampleNodes(curve);
        double worst = 0.0;
        for (const QPointF& p : fitted)
            worst = std::max(worst, distToPolyline(p, dense));
        for (const QPointF& p : dense)
            worst = std::max(worst, distToPolyline(p, fitted));
        EXPECT_LT(worst, 0.1);
    }
}

TEST(vMinSqrTest, DegenerateInput)
{
    // One point: a curve of two corner nodes there.
    vMinSqr one(QVector<QPointF>{{3, 4}}, false);
    const vCurve c1 = one.simplify(1.0, 0);
    ASSERT_EQ(c1->nodesCount(), 2);
    EXPECT_EQ(c1->nodes()[0].position, QPointF(3, 4));
    EXPECT_EQ(c1->nodes()[1].position, QPointF(3, 4));
    EXPECT_EQ(c1->nodes()[1].kind(), vNode::Corner);

    vMinSqr none(QVector<QPointF>{}, false);
    EXPECT_EQ(none.simplify(1.0, 3)->nodesCount(), 0);
    EXPECT_TRUE(none.boundingBox().isNull());
    EXPECT_FALSE(none.setInterval(0, 5));

    // A stretch shorter than 1 adds no node: the curve is the first and last point.
    vMinSqr tiny(QVector<QPointF>{{0, 0}, {0.3, 0}, {0.6, 0}}, false);
    const vCurve c3 = tiny.simplify(1.0, 0);
    ASSERT_EQ(c3->nodesCount(), 2);
    EXPECT_EQ(c3->nodes()[1].position, QPointF(0.6, 0));
}

TEST(vMinSqrTest, SumsOfAStretchAgreeWithADirectResampling)
{
    const QVector<QPointF> pts{{0, 0}, {2, 0}, {2, 3}, {5, 7}};
    vMinSqr fit(pts, false);
    ASSERT_TRUE(fit.setInterval(0, 3));
    // The fit keeps both ends; a collinear polyline puts the control points on the chord.
    QPointF p0, p1, p2, p3;
    ASSERT_TRUE(fit.solve_fix_p0_and_p3_2(&p0, &p1, &p2, &p3));
    EXPECT_EQ(p0, QPointF(0, 0));
    EXPECT_EQ(p3, QPointF(5, 7));

    QVector<QPointF> line;
    for (int i = 0; i <= 20; ++i)
        line.append(QPointF(i * 1.5, i * 0.75));
    vMinSqr straight(line, false);
    ASSERT_TRUE(straight.setInterval(0, 20));
    ASSERT_TRUE(straight.solve_fix_p0_and_p3_2(&p0, &p1, &p2, &p3));
    const QPointF chord = p3 - p0;
    for (const QPointF& p : {p1, p2}) {
        const QPointF q = p - p0;
        EXPECT_NEAR(q.x() * chord.y() - q.y() * chord.x(), 0.0, 1e-6);
    }
    const vCurve c = straight.simplify(0.5, 0);
    EXPECT_EQ(countKind(c, vNode::Control), 0);
    EXPECT_EQ(c->nodes().last().position, line.last());
}

TEST(vMinSqrTest, TailsAndBounds)
{
    QVector<QPointF> pts{{10, 10}, {10.5, 10}, {11, 10}, {50, 40}, {100, 80}, {100.5, 80.2}, {101, 80}};
    vMinSqr fit(pts, false);
    EXPECT_EQ(fit.boundingBox(), QRectF(0, 0, 101, 80.2));
    fit.fixTails();
    // Threshold: diagonal of (0,0)-(101,80.2) over 30, about 4.3.
    EXPECT_EQ(fit.points(), (QVector<QPointF>{{10, 10}, {50, 40}, {101, 80}}));
}

namespace {

// The samples of a stretch as the fitter defines them: each polyline segment
// cut into floor(length / spacing + 1) equal steps, the start of every step
// a sample, numbered e = 1 ... N over the stretch with tau = e / N, and q the
// sample minus the stretch's first point.
struct Sample
{
    double tau;
    QPointF q;
};

std::vector<Sample> samplesOf(const QVector<QPointF>& p, double spacing, int from, int to)
{
    std::vector<QPointF> points;
    for (int j = from + 1; j <= to; ++j) {
        const int steps = int(std::floor(dist(p[j], p[j - 1]) / spacing + 1.0));
        for (int k = 0; k < steps; ++k)
            points.push_back(p[j - 1] + (p[j] - p[j - 1]) * (double(k) / steps));
    }
    std::vector<Sample> out;
    for (size_t e = 0; e < points.size(); ++e)
        out.push_back({double(e + 1) / points.size(), points[e] - p[from]});
    return out;
}

// Gaussian elimination with partial pivoting, one right side per coordinate.
template <int N>
std::array<QPointF, N> solveLinear(std::array<std::array<double, N>, N> a, std::array<QPointF, N> b)
{
    for (int col = 0; col < N; ++col) {
        int pivot = col;
        for (int r = col + 1; r < N; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col]))
                pivot = r;
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        for (int r = col + 1; r < N; ++r) {
            const double f = a[r][col] / a[col][col];
            for (int k = col; k < N; ++k)
                a[r][k] -= f * a[col][k];
            b[r] -= f * b[col];
        }
    }
    std::array<QPointF, N> x;
    for (int r = N - 1; r >= 0; --r) {
        QPointF v = b[r];
        for (int k = r + 1; k < N; ++k)
            v -= a[r][k] * x[k];
        x[r] = v / a[r][r];
    }
    return x;
}

// The equations sum_i w_i * f_r(tau_i) * (sum_k g_k(tau_i) a_k - target(tau_i)) = 0,
// one row per test function f_r, assembled from the samples themselves.
template <int N, class Test, class Basis, class Target>
std::array<QPointF, N> solveOnSamples(const std::vector<Sample>& samples, Test f, Basis g, Target target)
{
    std::array<std::array<double, N>, N> a{};
    std::array<QPointF, N> b{};
    for (const Sample& s : samples)
        for (int r = 0; r < N; ++r) {
            for (int k = 0; k < N; ++k)
                a[r][k] += f(r, s.tau) * g(k, s.tau);
            b[r] += f(r, s.tau) * target(s);
        }
    return solveLinear<N>(a, b);
}

void expectNear(const QPointF& a, const QPointF& b, double tol, const std::string& what)
{
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
}

} // namespace

// The three cubic fits against their equations written out over the
// samples. The fit with both ends fixed (the one `simplify` uses) is plain
// least squares on P0 + a1 t + a2 t^2 + (D - a1 - a2) t^3. The lower sums of
// the other two weight the samples: `solve_fix_p0` is least squares on
// P0 + a1 t + a2 t^2 + a3 t^3 with each sample weighted by 1 / t, and in
// `solve_fix_p0_and_p3` the residual of the fixed-end cubic is orthogonal
// to 1 - t^2 and to 1 - t.
TEST(vMinSqrTest, CubicFitsSolveTheirEquationsOnTheSamples)
{
    QVector<QPointF> wave, arc, zig;
    for (int i = 0; i <= 40; ++i)
        wave.append(QPointF(i * 2.5, 12.0 * std::sin(i * 0.21) + 0.3 * i));
    for (int i = 0; i <= 25; ++i)
        arc.append(QPointF(50 + 40 * std::cos(i * 0.1), 50 + 40 * std::sin(i * 0.1)));
    for (int i = 0; i <= 12; ++i)
        zig.append(QPointF(i * 3.0 + (i % 3) * 0.7, (i % 2) * 4.0 + i * 0.5));

    for (const QVector<QPointF>* line : {&wave, &arc, &zig}) {
        vMinSqr fit(*line, false);
        const QVector<QPointF>& p = fit.points();
        const int last = p.size() - 1;
        ASSERT_TRUE(fit.setInterval(0, last));
        const std::vector<Sample> samples = samplesOf(p, fit.spacing(), 0, last);
        const QPointF p0 = p.first(), delta = p.last() - p.first();
        auto power = [](double t, int k) { return std::pow(t, k); };
        // Control points of P0 + a1 t + a2 t^2 + a3 t^3.
        auto controls = [&](const QPointF& a1, const QPointF& a2, const QPointF& a3) {
            return std::array<QPointF, 3>{p0 + a1 / 3.0, p0 + (2.0 * a1 + a2) / 3.0, p0 + a1 + a2 + a3};
        };
        const double tol = 1e-7 * (1.0 + std::hypot(delta.x(), delta.y()));
        QPointF q0, q1, q2, q3;

        // Both ends fixed, unweighted.
        auto fixedEnd = [](int k, double t) { return k == 0 ? t - t * t * t : t * t - t * t * t; };
        auto fixedEndTarget = [&](const Sample& s) { return s.q - delta * std::pow(s.tau, 3); };
        std::array<QPointF, 2> a = solveOnSamples<2>(samples, fixedEnd, fixedEnd, fixedEndTarget);
        std::array<QPointF, 3> want = controls(a[0], a[1], delta - a[0] - a[1]);
        ASSERT_TRUE(fit.solve_fix_p0_and_p3_2(&q0, &q1, &q2, &q3));
        EXPECT_EQ(q0, p0);
        expectNear(q1, want[0], tol, "fixed ends P1");
        expectNear(q2, want[1], tol, "fixed ends P2");
        EXPECT_EQ(q3, p.last());

        // Start fixed, samples weighted by 1 / t.
        std::array<QPointF, 3> b = solveOnSamples<3>(
            samples, [&](int r, double t) { return power(t, r + 1) / t; }, [&](int k, double t) { return power(t, k + 1); },
            [](const Sample& s) { return s.q; });
        want = controls(b[0], b[1], b[2]);
        ASSERT_TRUE(fit.solve_fix_p0(&q0, &q1, &q2, &q3));
        EXPECT_EQ(q0, p0);
        expectNear(q1, want[0], tol, "fixed start P1");
        expectNear(q2, want[1], tol, "fixed start P2");
        expectNear(q3, want[2], tol, "fixed start P3");

        // Both ends fixed, residual orthogonal to 1 - t^2 and 1 - t.
        a = solveOnSamples<2>(
            samples, [](int r, double t) { return r == 0 ? 1.0 - t * t : 1.0 - t; }, fixedEnd, fixedEndTarget);
        want = controls(a[0], a[1], delta - a[0] - a[1]);
        ASSERT_TRUE(fit.solve_fix_p0_and_p3(&q0, &q1, &q2, &q3));
        EXPECT_EQ(q0, p0);
        expectNear(q1, want[0], tol, "lower sums P1");
        expectNear(q2, want[1], tol, "lower sums P2");
        EXPECT_EQ(q3, p0 + delta);
    }
}

// One segment gives two samples, and the one at t = 1 carries no weight in
// the fixed-end forms: no fit can be had, and nothing is written.
TEST(vMinSqrTest, FitsOfTooFewSamplesFailAndWriteNothing)
{
    vMinSqr fit(QVector<QPointF>{{0, 0}, {0.2, 0.1}}, false);
    ASSERT_TRUE(fit.setInterval(0, 1));
    ASSERT_EQ(samplesOf(fit.points(), fit.spacing(), 0, 1).size(), 2u);
    using Solver = bool (vMinSqr::*)(QPointF*, QPointF*, QPointF*, QPointF*);
    for (Solver solve : {&vMinSqr::solve_fix_p0_and_p3_2, &vMinSqr::solve_fix_p0, &vMinSqr::solve_fix_p0_and_p3}) {
        QPointF a(7, 7), b(7, 7), c(7, 7), d(7, 7);
        EXPECT_FALSE((fit.*solve)(&a, &b, &c, &d));
        for (const QPointF& p : {a, b, c, d})
            EXPECT_EQ(p, QPointF(7, 7));
    }
}

// Each limit the fitting states, exactly at the limit and just inside it.
TEST(vMinSqrTest, LimitsHoldExactlyWhereStated)
{
    // A point at a squared distance of exactly 0.01 is kept; nearer, dropped.
    EXPECT_EQ(vMinSqr(QVector<QPointF>{{0, 0}, {0.06, 0.08}}, false).points().size(), 2);
    EXPECT_EQ(vMinSqr(QVector<QPointF>{{0, 0}, {std::nextafter(0.1, 0.0), 0}}, false).points().size(), 1);

    // An axis that swings by exactly the tolerance does not move; a hair more does.
    for (double swing : {0.5, 0.5 + 1e-9}) {
        QVector<QPointF> zig;
        for (int i = 0; i <= 40; ++i)
            zig.append(QPointF(i, (i % 2) * swing));
        zig.last().setY(0);
        vMinSqr fit(zig, false);
        QList<int> breaks;
        fit.findIntervals(&breaks, 0.5);
        if (swing == 0.5)
            EXPECT_EQ(breaks, (QList<int>{0, 40}));
        else
            EXPECT_GT(breaks.size(), 10);
    }

    // A stretch whose chord is exactly 1 gets its end node; a shorter one
    // adds none and the next stretch goes on from the last node.
    for (double end : {1.0, std::nextafter(1.0, 0.0)}) {
        vMinSqr fit(QVector<QPointF>{{0, 0}, {0.5, 0}, {end, 0}, {0, 10}}, false);
        QList<int> breaks;
        fit.findIntervals(&breaks, 0.1);
        ASSERT_EQ(breaks, (QList<int>{0, 2, 3}));
        const vCurve c = fit.simplify(0.1, 0);
        QVector<QPointF> corners;
        for (const vNode& n : c->nodes())
            if (n.kind() == vNode::Corner)
                corners.append(n.position);
        if (end == 1.0)
            EXPECT_EQ(corners, (QVector<QPointF>{{0, 0}, {1, 0}, {0, 10}}));
        else
            EXPECT_EQ(corners, (QVector<QPointF>{{0, 0}, {0, 10}}));
    }

    // Tails: the threshold is 300 / 30 = 10 here; a point exactly 10 from an
    // end stays, a nearer one goes.
    for (double gap : {10.0, 9.5}) {
        vMinSqr fit(QVector<QPointF>{{100, 100}, {100 + gap, 100}, {140, 170}, {180 - gap, 240}, {180, 240}}, false);
        fit.fixTails();
        EXPECT_EQ(fit.points().size(), gap == 10.0 ? 5 : 3) << gap;
        EXPECT_EQ(fit.points().first(), QPointF(100, 100));
        EXPECT_EQ(fit.points().last(), QPointF(180, 240));
    }
}
