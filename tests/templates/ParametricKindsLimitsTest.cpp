// The wave, circle, radial and spiral generators at their limits: a group
// interval multiplier of 0, forms too small or flat to hold a line, and wave
// periods of nothing or of everything. Each run must end with finite curves.
#include "templates/TCircleStrokesTemplate.h"
#include "templates/TRadialStrokesTemplate.h"
#include "templates/TSigmoidStrokesTemplate.h"
#include "templates/TSpiralStrokesTemplate.h"

#include "KindTestSupport.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace kindtest;

TEST(WaveTemplate, AnIntervalMultiplierOfZeroDrawsLinesOneTenthApart)
{
    RectForm form(10, 10);
    TSigmoidStrokesTemplate t = make<TSigmoidStrokesTemplate>();
    // With no amplitude the waves are straight lines, so their spacing can be read from the nodes'
    // y alone.
    t->amplitude_start = t->amplitude_end = 0.0;
    t->angle = 0.0;
    // createStrokes is called directly and not through buildStrokes, so the receiving group is
    // supplied here.
    t->source_curves = TGraphicsGroup();
    RenderStrokesData ctx;
    ctx.formCalculator = &form.form;
    ctx.intervalMul = 0.0;
    ctx.rotationMul = 0.0;
    t->createStrokes(&ctx);
    ASSERT_TRUE(allNodesFinite(t.data()));

    // Flat lines turned by the tenth of a degree an angle of 0 stands for,
    // about the middle of the form: turned back, each lies at a whole number
    // of tenths from the middle.
    const QTransform back = QTransform::fromTranslate(-5, -5) * QTransform().rotate(0.1);
    std::set<long> lines;
    for (const vCurve& curve : sceneCurves(t.data(), 10, 10)) {
        for (const vNode& node : curve->nodes()) {
            // The transform first moves the middle of the form to the origin and then undoes the
            // turn, since Qt applies the left factor of a product first.
            const double y = back.map(node.position).y();
            const double tenths = y / 0.1;
            EXPECT_NEAR(tenths, std::round(tenths), 1e-4);
            // Nodes of one line round to the same whole number and fall together in the set, so
            // its size counts distinct lines.
            lines.insert(std::lround(tenths));
        }
    }
    // Every tenth across the form but the two at its very edges.
    EXPECT_GE(int(lines.size()), 99);
    // From -5 to 5 in tenths is -50 to 50, at most 101 lines; leaving out the two at the edges
    // gives the 99 allowed above.
    EXPECT_LE(int(lines.size()), 101);
}

TEST(WaveTemplate, PeriodsOfNothingOrOfEverythingEnd)
{
    struct Case
    {
        const char* name;
        double period;
        // What the period field must hold after the generator has run: a value that is not a
        // positive number is replaced by 0.01, while 1e300 is kept.
        double stored;
    } cases[] = {
        {"zero", 0.0, 0.01},
        {"negative", -3.0, 0.01},
        {"notANumber", std::nan(""), 0.01},
        {"huge", 1e300, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSigmoidStrokesTemplate t = make<TSigmoidStrokesTemplate>();
        t->period = c.period;
        t->source_curves = TGraphicsGroup();
        t->_create_strokes(QRectF(0, 0, 20, 20), 2.0, 30.0);
        EXPECT_EQ(t->period, c.stored);
        EXPECT_TRUE(allNodesFinite(t.data()));
        // Ending early with nothing drawn does not count as a pass.
        EXPECT_GT(t->source_curves->getChildsCount(), 0);
    }
}

TEST(ParametricKinds, FormsTooSmallOrFlatForALineEnd)
{
    struct Kind
    {
        const char* name;
        std::function<TStrokesTemplate()> make;
        // Gives the four generators one signature: the wave's takes an extra angle, passed as 0,
        // while the other three take just the rectangle and the spacing.
        std::function<void(const TStrokesTemplate&, const QRectF&, double)> generate;
    };
    const Kind kinds[] = {
        {"wave", [] { return TStrokesTemplate(make<TSigmoidStrokesTemplate>()); },
         [](const TStrokesTemplate& t, const QRectF& r, double a) { TSigmoidStrokesTemplate(t)->_create_strokes(r, a, 0.0); }},
        {"circle", [] { return TStrokesTemplate(make<TCircleStrokesTemplate>()); },
         [](const TStrokesTemplate& t, const QRectF& r, double a) { TCircleStrokesTemplate(t)->_create_strokes(r, a); }},
        {"radial", [] { return TStrokesTemplate(make<TRadialStrokesTemplate>()); },
         [](const TStrokesTemplate& t, const QRectF& r, double a) { TRadialStrokesTemplate(t)->_create_strokes(r, a); }},
        {"spiral", [] { return TStrokesTemplate(make<TSpiralStrokesTemplate>()); },
         [](const TStrokesTemplate& t, const QRectF& r, double a) { TSpiralStrokesTemplate(t)->_create_strokes(r, a); }},
    };
    struct Form
    {
        const char* name;
        QRectF rect;
        double spacing;
    } forms[] = {
        {"tiny", QRectF(0, 0, 1e-6, 1e-6), 2.83},
        {"tinyWithoutSpacing", QRectF(0, 0, 1e-6, 1e-6), 0.0},
        {"empty", QRectF(), 2.83},
        {"emptyWithoutSpacing", QRectF(), 0.0},
        {"flat", QRectF(0, 0, 10, 0), 0.0},
    };
    for (const Kind& kind : kinds) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(kind.name) + "/" + form.name);
            for (bool rings : {false, true}) {
                const TStrokesTemplate t = kind.make();
                if (rings) {
                    // Only the radial kind has this switch, so for the others the cast yields null
                    // and the second pass is skipped.
                    auto* radial = dynamic_cast<RadialStrokesTemplateData*>(t.data());
                    if (!radial)
                        continue;
                    radial->is_auto = true;
                }
                t->source_curves = TGraphicsGroup();
                kind.generate(t, form.rect, form.spacing);
                EXPECT_TRUE(allNodesFinite(t.data()));
                // Some forms come with a spacing of 0, for which a count of extent divided by
                // spacing would have no limit.
                EXPECT_LE(t->source_curves->getChildsCount(), 100000);
            }
        }
    }
}
