#include "templates/TRadialStrokesTemplate.h"

#include "KindTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

using namespace kindtest;

namespace {

struct RayCase
{
    const char* name;
    double w, h;
    double cx, cy; // millimetres
    double r0;
    double spacing;
    double vertDisp;
    double dispersion;
    bool ragged;
};

std::string rayName(const ::testing::TestParamInfo<RayCase>& info)
{
    return info.param.name;
}

// A ray from `from` to `to` (distances from the centre) in the unit direction.
struct Ray
{
    double angle; // of the direction, by the kind's own convention
    QPointF direction;
    double from, to;
};

// Where the line centre + t direction runs inside `r`: [t0, t1], empty when t0 >= t1.
void clip(const QPointF& centre, const QPointF& d, const QRectF& r, double& t0, double& t1)
{
    t0 = -std::numeric_limits<double>::infinity();
    t1 = std::numeric_limits<double>::infinity();
    const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
    const double q[] = {centre.x() - r.left(), r.right() - centre.x(), centre.y() - r.top(),
                        r.bottom() - centre.y()};
    for (int i = 0; i < 4; ++i) {
        if (std::abs(p[i]) < 1e-15) {
            if (q[i] < 0)
                t0 = t1 = 0.0;
            continue;
        }
        const double s = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, s);
        else
            t1 = std::min(t1, s);
    }
}

// Checks the generated pieces against the expected rays: each piece lies on
// one ray, from where the ray starts or enters the rectangle to where it
// ends or leaves it, and every ray that crosses the rectangle has its piece.
void expectRays(const StrokesTemplateData* t, const RayCase& c, const QPointF& centre,
                const QVector<Ray>& rays, bool sineAngle)
{
    const QRectF r(0, 0, c.w, c.h);
    QVector<int> found(rays.size(), 0);
    for (const vCurve& piece : sceneCurves(t, c.w, c.h)) {
        ASSERT_EQ(piece->nodesCount(), 2);
        QPointF near = piece->nodes().first().position, far = piece->nodes().last().position;
        if (distance(near, centre) > distance(far, centre))
            std::swap(near, far);
        const QPointF d = far - centre;
        const double angle = sineAngle ? std::atan2(d.x(), -d.y()) : std::atan2(d.y(), d.x());
        int k = -1;
        for (int i = 0; i < rays.size(); ++i)
            if (angleGap(angle, rays.at(i).angle) < 1e-6)
                k = i;
        ASSERT_GE(k, 0) << "a piece at angle " << angle;
        ++found[k];
        const Ray& ray = rays.at(k);
        double t0 = 0, t1 = 0;
        clip(centre, ray.direction, r, t0, t1);
        // Along the ray: an inner radius below 0 starts behind the centre.
        const QPointF n = near - centre;
        EXPECT_NEAR(n.x() * ray.direction.x() + n.y() * ray.direction.y(), std::max(ray.from, t0), 1e-6);
        EXPECT_NEAR(distance(far, centre), std::min(ray.to, t1), 1e-6);
        // On the ray's own line through the centre.
        EXPECT_NEAR(n.x() * ray.direction.y() - n.y() * ray.direction.x(), 0.0, 1e-6);
    }
    for (int i = 0; i < rays.size(); ++i) {
        double t0 = 0, t1 = 0;
        clip(centre, rays.at(i).direction, r, t0, t1);
        const double from = std::max(rays.at(i).from, t0), to = std::min(rays.at(i).to, t1);
        if (to - from > 1e-3) {
            EXPECT_EQ(found.at(i), 1) << "ray " << i;
        } else if (to - from < -1e-3) {
            EXPECT_EQ(found.at(i), 0) << "ray " << i;
        }
    }
}

class RadialFan : public ::testing::TestWithParam<RayCase>
{
};

class RadialRings : public ::testing::TestWithParam<RayCase>
{
};

TRadialStrokesTemplate radialFor(const RayCase& c, bool rings)
{
    TRadialStrokesTemplate t = make<TRadialStrokesTemplate>();
    t->cx = c.cx;
    t->cy = c.cy;
    t->r0 = c.r0;
    t->vert_disp = c.vertDisp;
    t->dispersion = c.dispersion;
    t->auto_rnd = c.ragged;
    t->is_auto = rings;
    t->color_argb = 0xff405060u;
    t->source_curves = TGraphicsGroup();
    t->_create_strokes(QRectF(0, 0, c.w, c.h), c.spacing);
    return t;
}

} // namespace

TEST_P(RadialFan, HasRoundTwoPiROverARaysOneStepApart)
{
    const RayCase c = GetParam();
    const TRadialStrokesTemplate t = radialFor(c, false);
    EXPECT_EQ(t->sourceRect, QRectF(0, 0, c.w, c.h));

    // M = round(2 pi R / a) rays, 2 pi / M apart, the first straight up and
    // the rest clockwise, stopping a thousandth of a radian short of a turn.
    const QPointF centre(c.w / 2.0 + c.cx * CentreMm, c.h / 2.0 - c.cy * CentreMm);
    const double outer = farthestCorner(centre, QRectF(0, 0, c.w, c.h));
    const double count = std::round(2.0 * Pi * outer / c.spacing);
    const double step = 2.0 * Pi / count;
    const double start = c.r0 * CentreMm;
    QVector<Ray> rays;
    for (int k = 0; k * step < 2.0 * Pi - 0.001; ++k) {
        const double alpha = k * step;
        const double theta = alpha + step * c.vertDisp / 100.0 + c.dispersion * std::sin((k + alpha) * 1974.0);
        const double ragged = c.ragged ? 0.9 * start * std::sin((k + alpha) * 29384.0) : 0.0;
        rays.append(Ray{theta, QPointF(std::sin(theta), -std::cos(theta)), start + ragged, outer});
    }
    ASSERT_EQ(rays.size(), int(count));
    expectRays(t.data(), c, centre, rays, true);
    for (const TGraphicsBase& piece : t->source_curves->children())
        EXPECT_EQ(vCurve(piece)->penColor(), QColor(0x40, 0x50, 0x60));
    if (std::string(c.name) == "centred") {
        EXPECT_EQ(t->source_curves->getChildsCount(), int(count));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fans, RadialFan,
    ::testing::Values(RayCase{"centred", 100, 80, 0, 0, 0, 2.83, 0, 0, false},
                      // Each ray turns by one step.
                      RayCase{"turnedByAStep", 100, 80, 0, 0, 0, 2.83, 100, 0, false},
                      // The centre offset and the inner radius are millimetres of 2.83465 points.
                      RayCase{"offCentreWithHole", 90, 120, 10, -7, 5, 4.0, 30, 0, false},
                      RayCase{"raggedAndDispersed", 100, 100, -3, 2, 6, 5.0, 0, 0.02, true},
                      RayCase{"outsideCentre", 60, 40, 20, 10, 0, 3.0, 0, 0, false}),
    rayName);

TEST_P(RadialRings, DoubleWhileTheirSpacingGrowsToTheInterval)
{
    const RayCase c = GetParam();
    const TRadialStrokesTemplate t = radialFor(c, true);

    // Ring 0 has 4 rays a quarter turn apart; ring j adds the 2^(j+1) rays
    // that halve the gaps, starting at r0 + n a / (2 pi) for its n = 4 2^j
    // rays; the next ring follows while 1.5 times that is below R. The whole
    // is then turned by d 8 pi / (200 n) for the last ring's n.
    const QPointF centre(c.w / 2.0 + c.cx * CentreMm, c.h / 2.0 - c.cy * CentreMm);
    const double outer = farthestCorner(centre, QRectF(0, 0, c.w, c.h));
    struct Planned
    {
        double angle, from;
    };
    QVector<Planned> planned;
    int n = 4;
    for (;; n *= 2) {
        const double v = c.r0 + n * c.spacing / (2.0 * Pi);
        for (int w = 0; w < n; w += n == 4 ? 1 : 2) {
            const double from = c.ragged ? v * (1.0 + 0.25 * std::sin(v + w)) : v;
            planned.append(Planned{(w + 1) * 2.0 * Pi / n, from});
        }
        if (!(1.5 * v < outer))
            break;
    }
    const double turn = c.vertDisp > 0.0 ? c.vertDisp * 8.0 * Pi / (200.0 * n) : 0.0;
    QVector<Ray> rays;
    for (const Planned& p : planned) {
        const double g = p.angle + turn;
        rays.append(Ray{g, QPointF(std::cos(g), std::sin(g)), p.from, outer});
    }
    ASSERT_EQ(rays.size(), n);
    expectRays(t.data(), c, centre, rays, false);
    if (std::string(c.name) == "upToSixteen") {
        EXPECT_EQ(n, 16);
        EXPECT_EQ(t->source_curves->getChildsCount(), 4 + 4 + 8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rings, RadialRings,
    ::testing::Values(RayCase{"upToSixteen", 53, 53, 0, 0, 0, 10.0, 0, 0, false},
                      RayCase{"manyRings", 100, 80, 0, 0, 0, 2.83, 0, 0, false},
                      RayCase{"turnedAndRagged", 100, 100, 2, 3, 4, 3.0, 60, 0, true},
                      RayCase{"offsetStart", 120, 70, -6, 0, -3, 4.0, 0, 0, false}),
    rayName);

TEST(RadialTemplate, TheFormGivesTheRectangleAndTheContextTheInterval)
{
    RectForm form(100, 80);
    TRadialStrokesTemplate t = make<TRadialStrokesTemplate>();
    t->interval = 3.0;
    t->angle = 25.0; // not used
    buildSources(t, form.form, 2.0, 40.0);
    EXPECT_EQ(t->sourceRect, QRectF(0, 0, 100, 80));
    EXPECT_EQ(t->source_curves->getChildsCount(), int(std::round(2.0 * Pi * std::hypot(50.0, 40.0) / 6.0)));
}

TEST(RadialTemplate, AnIntervalOfZeroOrAFineOneEnds)
{
    RectForm form(10, 10);
    const double outer = std::hypot(5.0, 5.0);
    for (bool rings : {false, true}) {
        SCOPED_TRACE(rings);
        TRadialStrokesTemplate t = make<TRadialStrokesTemplate>();
        t->is_auto = rings;
        t->source_curves = TGraphicsGroup();
        RenderStrokesData ctx;
        ctx.formCalculator = &form.form;
        ctx.intervalMul = 0.0;
        t->createStrokes(&ctx);
        ASSERT_TRUE(allNodesFinite(t.data()));
        // An interval of a tenth of a point: round(2 pi R / 0.1) rays, or rings
        // that double until 1.5 n 0.1 / (2 pi) reaches R; here every ring
        // starts inside the square's inscribed circle but the last, which
        // starts beyond its corners.
        int expected = int(std::round(2.0 * Pi * outer / 0.1));
        if (rings) {
            int n = 4;
            while (1.5 * n * 0.1 / (2.0 * Pi) < outer)
                n *= 2;
            ASSERT_LT((n / 2) * 0.1 / (2.0 * Pi), 5.0);
            ASSERT_GT(n * 0.1 / (2.0 * Pi), outer);
            expected = n / 2;
        }
        EXPECT_EQ(t->source_curves->getChildsCount(), expected);

        // A spacing far finer than any drawing gives a bounded number of rays.
        t->_create_strokes(QRectF(0, 0, 10, 10), 1e-12);
        EXPECT_GT(t->source_curves->getChildsCount(), 1000);
        EXPECT_LE(t->source_curves->getChildsCount(), rings ? 65536 : 100000);
        EXPECT_TRUE(allNodesFinite(t.data()));
    }
}
