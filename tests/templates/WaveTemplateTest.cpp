#include "templates/TSigmoidStrokesTemplate.h"

#include "KindTestSupport.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

using namespace kindtest;

namespace {

struct WaveCase
{
    const char* name;
    double w, h;
    double spacing; // points
    double angle;   // degrees
    double ampStart, ampEnd, period, phase, vertDisp;
};

// The lines of the wave as closed forms: line i lies, before it is turned and
// moved to the middle of the rectangle, on
//   y = y0(i) + amp(i) sin(phase + 2 pi (x + 2S) / L),  -2S <= x <= -2S + periods L,
// with S = max(w, h + both amplitudes), L = S / period, y0(i) = i a + a d / 100,
// and the amplitude running linearly from the first line to the last.
struct WaveReference
{
    double side, length, turn, start, shift, spacing;
    int first, last, span, periods;
    double ampStart, ampEnd;
    QTransform place, back;

    explicit WaveReference(const WaveCase& c)
    {
        side = std::max(c.w, c.h + c.ampStart + c.ampEnd);
        length = side / c.period;
        // `period` raised by whole numbers until the line reaches from -2S to S,
        // that is to 3 period at least; then every period begun.
        periods = int(std::ceil(c.period + std::ceil(2.0 * c.period - 1e-12)));
        spacing = c.spacing;
        turn = c.angle == 0.0 ? 0.1 : c.angle;
        start = c.phase * Pi / 180.0;
        shift = spacing * c.vertDisp / 100.0;
        first = int(-side / spacing);
        const int top = int(side / spacing);
        last = top - (c.vertDisp > 0.0 ? 1 : 0);
        span = top - first;
        ampStart = c.ampStart;
        ampEnd = c.ampEnd;
        place = QTransform().rotate(-turn) * QTransform::fromTranslate(c.w / 2.0, c.h / 2.0);
        back = place.inverted();
    }

    double amplitude(int i) const
    {
        const int k = i - first;
        return span == 0 ? ampStart : ampStart * (1.0 - double(k) / span) + k * ampEnd / span;
    }

    double y(int i, double x) const
    {
        return i * spacing + shift + amplitude(i) * std::sin(start + 2.0 * Pi * (x + 2.0 * side) / length);
    }

    // The distance of a point from the line, to first order.
    double gap(int i, const QPointF& p) const
    {
        const double slope = amplitude(i) * 2.0 * Pi / length
                             * std::cos(start + 2.0 * Pi * (p.x() + 2.0 * side) / length);
        return std::abs(p.y() - y(i, p.x())) / std::sqrt(1.0 + slope * slope);
    }

    double xEnd() const { return -2.0 * side + periods * length; }
};

std::string caseName(const ::testing::TestParamInfo<WaveCase>& info)
{
    return info.param.name;
}

class WaveLines : public ::testing::TestWithParam<WaveCase>
{
};

} // namespace

TEST_P(WaveLines, FollowTheirSineAndCoverTheRectangle)
{
    const WaveCase c = GetParam();
    TSigmoidStrokesTemplate t = make<TSigmoidStrokesTemplate>();
    t->amplitude_start = c.ampStart;
    t->amplitude_end = c.ampEnd;
    t->period = c.period;
    t->phase = c.phase;
    t->vert_disp = c.vertDisp;
    t->color_argb = 0x80336699u;
    t->source_curves = TGraphicsGroup();
    t->_create_strokes(QRectF(0, 0, c.w, c.h), c.spacing, c.angle);
    EXPECT_EQ(t->sourceRect, QRectF(0, 0, c.w, c.h));
    EXPECT_TRUE(t->needColors);

    const WaveReference ref(c);
    const QVector<vCurve> curves = sceneCurves(t.data(), c.w, c.h);
    ASSERT_FALSE(curves.isEmpty());
    QVector<bool> seen(ref.last - ref.first + 1, false);
    for (const vCurve& curve : curves) {
        EXPECT_EQ(curve->penColor(), QColor(0x33, 0x66, 0x99));
        // The line it belongs to is the one it stays closest to.
        const QVector<QPointF> points = samplesOf(curve);
        int best = -1;
        double bestError = std::numeric_limits<double>::infinity();
        for (int i = ref.first; i <= ref.last; ++i) {
            double worst = 0.0;
            for (const QPointF& p : points) {
                worst = std::max(worst, ref.gap(i, ref.back.map(p)));
                if (worst > bestError)
                    break;
            }
            if (worst < bestError) {
                bestError = worst;
                best = i;
            }
        }
        ASSERT_GE(best, ref.first);
        EXPECT_LT(bestError, 0.1) << "a piece of line " << best;
        seen[best - ref.first] = true;
        for (const QPointF& p : points) {
            EXPECT_GE(p.x(), -1e-6);
            EXPECT_LE(p.x(), c.w + 1e-6);
            EXPECT_GE(p.y(), -1e-6);
            EXPECT_LE(p.y(), c.h + 1e-6);
        }
    }

    // Every line that passes well inside the rectangle is drawn; none that
    // stays well outside is.
    const QRectF well = QRectF(0, 0, c.w, c.h).adjusted(0.05, 0.05, -0.05, -0.05);
    const QRectF near = QRectF(0, 0, c.w, c.h).adjusted(-0.05, -0.05, 0.05, 0.05);
    int drawn = 0;
    for (int i = ref.first; i <= ref.last; ++i) {
        bool inside = false, close = false;
        for (double x = -2.0 * ref.side; x <= ref.xEnd(); x += ref.length / 400.0) {
            const QPointF p = ref.place.map(QPointF(x, ref.y(i, x)));
            inside = inside || well.contains(p);
            close = close || near.contains(p);
        }
        if (inside) {
            EXPECT_TRUE(seen[i - ref.first]) << "line " << i << " is missing";
            ++drawn;
        } else if (!close) {
            EXPECT_FALSE(seen[i - ref.first]) << "line " << i << " lies outside";
        }
    }
    EXPECT_GT(drawn, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Waves, WaveLines,
    ::testing::Values(
        // An angle of 0 turns the waves by a tenth of a degree.
        WaveCase{"defaults", 100, 100, 2.83, 0.0, 30, 30, 3, 0, 0},
        // Straight first line, amplitude 3 on the last.
        WaveCase{"amplitudeRuns", 100, 60, 5.0, 180.0, 0, 3, 2, 0, 0},
        // Every period begins at y0 + amp.
        WaveCase{"phase90", 80, 100, 4.0, 180.0, 5, 5, 4, 90, 0},
        // Shifted lines, one fewer.
        WaveCase{"shifted", 100, 100, 3.0, 30.0, 4, 1, 1.5, 45, 50},
        WaveCase{"steep", 120, 70, 6.0, -75.0, 8, 2, 0.7, -30, 25}),
    caseName);

TEST(WaveTemplate, ALineAtPeriodStartsSitsAtItsPhase)
{
    // With phase 90 the sample that ends each period lies at y0 + amp: with
    // the lines turned by 180 degrees, at (w/2 - x, h/2 - y0 - amp).
    TSigmoidStrokesTemplate t = make<TSigmoidStrokesTemplate>();
    t->amplitude_start = 2.0;
    t->amplitude_end = 2.0;
    t->period = 4.0;
    t->phase = 90.0;
    t->source_curves = TGraphicsGroup();
    const double w = 100, h = 60, a = 10;
    t->_create_strokes(QRectF(0, 0, w, h), a, 180.0);
    const double side = std::max(w, h + 4.0), length = side / 4.0;
    const QVector<vCurve> curves = sceneCurves(t.data(), w, h);
    int checked = 0;
    for (int q = 0; q < 12; ++q) {
        const double x = w / 2.0 - (-2.0 * side + q * length);
        if (x < 1.0 || x > w - 1.0)
            continue;
        for (int i = -1; i <= 1; ++i) {
            const QPointF expected(x, h / 2.0 - (i * a + 2.0));
            double nearest = std::numeric_limits<double>::infinity();
            for (const vCurve& curve : curves)
                for (const QPointF& p : samplesOf(curve, 60))
                    nearest = std::min(nearest, distance(p, expected));
            EXPECT_LT(nearest, 0.1) << "period end " << q << " of line " << i;
            ++checked;
        }
    }
    EXPECT_GE(checked, 6);
}

TEST(WaveTemplate, RendersTheSameEveryTimeEvenWithDispersion)
{
    TSigmoidStrokesTemplate t = make<TSigmoidStrokesTemplate>();
    t->dispersion = 1.5;
    auto build = [&t]() {
        t->source_curves = TGraphicsGroup();
        t->_create_strokes(QRectF(0, 0, 100, 100), 4.0, 20.0);
        QVector<QVector<vNode>> nodes;
        for (const TGraphicsBase& child : t->source_curves->children())
            nodes.append(vCurve(child)->nodes());
        return nodes;
    };
    const QVector<QVector<vNode>> once = build();
    std::srand(12345);
    EXPECT_EQ(build(), once);

    t->dispersion = 0.0;
    EXPECT_NE(build(), once) << "the dispersion moves the periods";
}

TEST(WaveTemplate, TheContextMultipliesTheIntervalAndTurnsTheWaves)
{
    RectForm square(100, 100);
    TSigmoidStrokesTemplate built = make<TSigmoidStrokesTemplate>();
    built->interval = 4.0;
    built->angle = 10.0;
    built->amplitude_start = built->amplitude_end = 0.0;
    buildSources(built, square.form, 2.0, 35.0);

    TSigmoidStrokesTemplate direct = make<TSigmoidStrokesTemplate>();
    direct->amplitude_start = direct->amplitude_end = 0.0;
    direct->source_curves = TGraphicsGroup();
    direct->_create_strokes(QRectF(0, 0, 100, 100), 8.0, 45.0);
    // Straight lines 8 apart at 45 degrees through the middle of the square.
    const int expected = 2 * int(std::floor(50.0 * std::sqrt(2.0) / 8.0)) + 1;
    EXPECT_EQ(direct->source_curves->getChildsCount(), expected);
    EXPECT_EQ(built->source_curves->getChildsCount(), expected);
    EXPECT_FALSE(built->needSources);
}

TEST(WaveTemplate, ALoneLineTakesTheStartAmplitude)
{
    // A rectangle smaller than one spacing holds the single line k = 0 of K = 0.
    TSigmoidStrokesTemplate t = make<TSigmoidStrokesTemplate>();
    t->amplitude_start = 10.0;
    t->amplitude_end = 0.0;
    t->period = 2.0;
    t->source_curves = TGraphicsGroup();
    t->_create_strokes(QRectF(0, 0, 40, 40), 200.0, 180.0);
    ASSERT_TRUE(allNodesFinite(t.data()));
    const QVector<vCurve> curves = sceneCurves(t.data(), 40, 40);
    ASSERT_FALSE(curves.isEmpty());
    double reach = 0.0;
    for (const vCurve& curve : curves)
        for (const QPointF& p : samplesOf(curve))
            reach = std::max(reach, std::abs(p.y() - 20.0));
    EXPECT_NEAR(reach, 10.0, 0.1);
}
