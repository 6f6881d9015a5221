// Every generator asked the same question: a spacing of nothing, of a
// millionth of a millionth of a millimetre, or of no number at all, and its
// other sizes at their limits. Each must stay within a bounded number of
// lines and nodes (which is what time and memory follow), and hold no node
// that is no number.
#include "templates/TCircleStrokesTemplate.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TRadialStrokesTemplate.h"
#include "templates/TSigmoidStrokesTemplate.h"
#include "templates/TSpiralStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "templates/advanced/TPeanoStrokesTemplate.h"
#include "templates/advanced/TTracedAreaTemplate.h"

#include "KindTestSupport.h"

#include <QImage>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

#if defined(QUILLION_TESTS_UNDER_ASAN)
// The AddressSanitizer runtime provides this; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define QUILLION_COUNTS_ALLOCATION 1
#endif

using namespace kindtest;

namespace {

const double Mm = 2.83;
const double NaN = std::numeric_limits<double>::quiet_NaN();

// What one generation may hold at most. A node with its share of the
// curve's pieces takes about a hundred bytes; two million of them stay far
// inside the memory a desktop gives one drawing and are made in well under
// a second.
const long long MaxLines = 1000000;
const long long MaxNodes = 2000000;
const long long MaxBytes = 300LL * 1024 * 1024;

struct Made
{
    long long lines = 0;
    long long nodes = 0;
    bool finite = true;
};

Made count(const StrokesTemplateData* t)
{
    Made m;
    if (t->source_curves.isNull())
        return m;
    for (const TGraphicsBase& child : t->source_curves->children()) {
        const CurveData* curve = child.isNull() ? nullptr : dynamic_cast<const CurveData*>(child.data());
        if (!curve)
            continue;
        ++m.lines;
        m.nodes += curve->nodesCount();
        for (const vNode& node : curve->nodes())
            m.finite = m.finite && std::isfinite(node.position.x()) && std::isfinite(node.position.y());
    }
    return m;
}

// A 100 x 100 point form over a picture of the same size with a grey ramp
// and speckles, so that the picture-driven kinds find something to draw.
struct Stage
{
    RectForm rect{100, 100};
    TPict picture;
    RenderStrokesData ctx;

    Stage()
    {
        QImage image(100, 100, QImage::Format_ARGB32);
        std::mt19937 rng(32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const int g = rng() % 5 == 0 ? 255 - (x + y) : (x * 255) / 99;
                image.setPixel(x, y, qRgb(g, g, g));
            }
        picture = TPict(image, 1.0, 1.0);
        ctx.formCalculator = &rect.form;
        ctx.sourcePict = picture;
        QPolygonF from;
        from << QPointF(0, 0) << QPointF(100, 0) << QPointF(100, 100) << QPointF(0, 100);
        QPolygonF to;
        to << QPointF(0, 0) << QPointF(1, 0) << QPointF(1, 1) << QPointF(0, 1);
        EXPECT_TRUE(QTransform::quadToQuad(from, to, ctx.formTransform));
    }
};

struct Generator
{
    std::string name;
    std::function<TStrokesTemplate()> make;
    // Sets the spacing (in points) or the size the question is about.
    std::function<void(const TStrokesTemplate&, double)> set;
    // How a result is counted: the source curves, or the halftone's cells.
    bool cells = false;
};

TStrokesTemplate freeTemplate(int mode, int smoothness)
{
    TFreeCurveStrokesTemplate t = make<TFreeCurveStrokesTemplate>();
    t->type_conv = mode;
    t->smoothness = smoothness;
    t.addTemplateCurves({vCurve(QPointF(0.1, 0.2), QPointF(0.9, 0.25)), vCurve(QPointF(0.1, 0.5), QPointF(0.9, 0.6)),
                         vCurve(QPointF(0.1, 0.8), QPointF(0.9, 0.7))});
    return TStrokesTemplate(t);
}

void setFreeInterval(const TStrokesTemplate& t, double v)
{
    dynamic_cast<FreeStrokesTemplateData*>(t.data())->interval = v;
}

void setLinearInterval(const TStrokesTemplate& t, double v)
{
    dynamic_cast<LinearStrokesTemplateData*>(t.data())->interval = v;
}

std::vector<Generator> generators()
{
    std::vector<Generator> out = {
        {"linear", [] { return TStrokesTemplate(make<TLinearStrokesTemplate>()); }, setLinearInterval},
        {"wave", [] { return TStrokesTemplate(make<TSigmoidStrokesTemplate>()); }, setLinearInterval},
        {"circle", [] { return TStrokesTemplate(make<TCircleStrokesTemplate>()); }, setLinearInterval},
        {"radial", [] { return TStrokesTemplate(make<TRadialStrokesTemplate>()); }, setLinearInterval},
        {"radial rings",
         [] {
             TRadialStrokesTemplate t = make<TRadialStrokesTemplate>();
             t->is_auto = true;
             return TStrokesTemplate(t);
         },
         setLinearInterval},
        {"spiral", [] { return TStrokesTemplate(make<TSpiralStrokesTemplate>()); }, setLinearInterval},
        {"halftone",
         [] {
             THalftoneStrokesTemplate t = make<THalftoneStrokesTemplate>();
             t.insertBasicItemTo(0, vCurve(QVector<QPointF>{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)}, true));
             return TStrokesTemplate(t);
         },
         [](const TStrokesTemplate& t, double v) {
             auto* h = dynamic_cast<HalftoneStrokesTemplateData*>(t.data());
             h->cell_size = h->cell_height = v / Mm;
         },
         true},
        {"traced area",
         [] {
             TTracedAreaTemplate t = make<TTracedAreaTemplate>();
             t->uplimit = 100;
             t->downlimit = 255;
             t->clearing_level = 0;
             return TStrokesTemplate(t);
         },
         [](const TStrokesTemplate& t, double v) {
             // Its only size: the smallest outline kept.
             dynamic_cast<TracedAreaTemplateData*>(t.data())->clearing_level = std::isfinite(v) ? int(v) : INT_MIN;
         }},
        {"peano",
         [] { return TStrokesTemplate(make<TPeanoStrokesTemplate>()); },
         [](const TStrokesTemplate& t, double v) {
             // The depth of the curve is its spacing: none, or all there is.
             dynamic_cast<PeanoStrokesTemplateData*>(t.data())->level = v > 1.0 ? INT_MAX : INT_MIN;
         }},
    };
    const char* const freeModes[] = {"hand", "blend", "norm", "quad levels", "hex levels", "circle levels", "mask",
                                     "dots"};
    for (int mode = 0; mode <= 7; ++mode)
        out.push_back({std::string("free ") + freeModes[mode], [mode] { return freeTemplate(mode, 20); },
                       setFreeInterval});
    out.push_back({"free hard blend", [] { return freeTemplate(1, 0); }, setFreeInterval});
    // The ridge mode of the outlines reads no spacing.
    const char* const outlineModes[] = {"hand", "grey levels", "", "scribbles"};
    for (int mode : {0, 1, 3})
        out.push_back({std::string("outlines ") + outlineModes[mode],
                       [mode] {
                           TAutoWireFrameStrokesTemplate t = make<TAutoWireFrameStrokesTemplate>();
                           t->outline_type = mode;
                           t->complexity = 255;
                           t->clearing_level = 0;
                           return TStrokesTemplate(t);
                       },
                       [](const TStrokesTemplate& t, double v) {
                           // Its spacing is in millimetres.
                           dynamic_cast<AutoWireFrameStrokesTemplateData*>(t.data())->interval = v / Mm;
                       }});
    return out;
}

} // namespace

TEST(GeneratorBounds, EveryGeneratorStaysBoundedAtItsLimits)
{
    struct Question
    {
        const char* name;
        double value; // in points
    };
    const Question questions[] = {
        {"nothing", 0.0},          {"a millionth of a millionth of a millimetre", 1e-12 * Mm},
        {"no number", NaN},        {"negative", -5.0},
        {"infinite", std::numeric_limits<double>::infinity()},
    };
    for (const Generator& g : generators()) {
        for (const Question& q : questions) {
            SCOPED_TRACE(g.name + ", spacing " + q.name);
            Stage stage;
            const TStrokesTemplate t = g.make();
            g.set(t, q.value);
            t->source_curves = TGraphicsGroup();
#if defined(QUILLION_COUNTS_ALLOCATION)
            const size_t before = __sanitizer_get_current_allocated_bytes();
#endif
            t->createStrokes(&stage.ctx);
            const Made m = count(t.data());
            const long long lines = g.cells ? t->itemsCount() : m.lines;
            EXPECT_LE(lines, MaxLines);
            EXPECT_LE(m.nodes, MaxNodes);
            EXPECT_TRUE(m.finite);
#if defined(QUILLION_COUNTS_ALLOCATION)
            const long long held = (long long)__sanitizer_get_current_allocated_bytes() - (long long)before;
            EXPECT_LE(held, MaxBytes);
#endif
        }
    }
}
