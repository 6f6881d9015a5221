// Grouping of 20,000 templates in 200 forms (10 layers of 20 forms of 100
// templates, settings varied so that each group finds a handful of keys) for
// all eight property groups, against the floor: a plain walk of the same tree
// that reads the same settings of every template for the same eight groups
// and sums them. The floor builds no keys, asks no template for its list of
// groups and fills no map, so it does less than the grouping must.
#include "BenchDocuments.h"

#include "commands/vPropertiesController.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// readSettings must know the same ids. 0x2080000 has no case there and lands in its default, so an
// id added here without a case would silently be read from the template's owner as well.
const unsigned int Groups[] = {0x2010000u, 0x2020000u, 0x2030000u, 0x2040000u,
                               0x2050000u, 0x2060000u, 0x2070000u, 0x2080000u};

struct Tree
{
    TLrSection model{QStringLiteral("model")};

    Tree()
    {
        // Runs on across all forms and layers, from 0 to 19999, so a form does not restart the
        // pattern: the second form begins at n = 100, where n % 3 is 1.
        int n = 0;
        for (int l = 0; l < 10; ++l) {
            TLayer layer;
            // Joined to the tree while still empty; the forms added through this handle afterwards
            // must still reach the tree.
            model->addChild(layer);
            for (int f = 0; f < 20; ++f) {
                TFreeMesh form(QRectF(0, 0, 100, 100));
                layer->addChild(form);
                for (int t = 0; t < 100; ++t, ++n) {
                    TLinearStrokesTemplate strokes;
                    StrokesTemplateData* d = strokes.data();
                    // The differing moduli make the settings vary out of step. For n = 7:
                    // base_width 0.2, uplimit 1, smooth_width 3, color_mode 2, white_max_len 2.0
                    // and bsrf_rise 2.0.
                    d->base_width = 0.1 * (n % 5);
                    d->uplimit = n % 3;
                    d->smooth_width = n % 4;
                    d->color_mode = n % 2 ? 2 : 0;
                    // The product is taken before the OR, so only the low byte varies: 0xff000000,
                    // 0xff000040 or 0xff000080.
                    d->color_argb = 0xff000000u | quint32(n % 3) * 0x40;
                    d->white_max_len = 1.0 + n % 2;
                    d->bsrf_rise = 1.0 + n % 3;
                    form->addTemplate(strokes);
                }
            }
        }
    }
};

// Dereferences t unchecked, so the caller must pass a real template. The sum has no meaning of its
// own; it only makes each read count.
double readSettings(StrokesTemplateData* t, unsigned int group)
{
    const double lock = t->isLockedSibling() ? 1 : 0;
    switch (group) {
    case 0x2010000u: return t->null_in_cut + t->invert_cont + t->uplimit + t->downlimit + lock;
    case 0x2020000u: return t->invert_wdth + t->base_width + t->multiplier + lock;
    case 0x2030000u:
        // When the cups are always round, the constant 2 stands in for both cup settings, which
        // are then not read.
        return (t->alwaysRoundCups() ? 2 : t->curve_cup_front + t->curve_cup_back) + t->thick_cup + t->width_mode
            + t->smooth_width + t->null_tails_count + lock;
    case 0x2040000u: return double(t->color()) + t->color_mode;
    case 0x2050000u:
        return t->enbl_dotted + t->white_down_limit + t->white_min_const_len + t->black_min_constlen
            + t->white_max_len + t->black_max_len + t->dashes_cup + lock + (t->style == 1 && t->edged_dashes);
    case 0x2060000u: return t->enbl_basrelief + t->bsrf_rise + t->bsrf_smoothness + t->bsrf_random + lock;
    case 0x2070000u: return double(t->propertiesCode());
    // Reads the owner instead of the template. A null owner, or one that is not a
    // StrokesGroupData, adds 0.
    default: {
        const TGraphicsBase& owner = t->owner();
        auto* group = owner.isNull() ? nullptr : dynamic_cast<StrokesGroupData*>(owner.data());
        return group ? group->transparency() + group->tolerance() + group->lockedFlag() + group->isTransparentMask()
                           + group->isMaskEnabled()
                     : 0.0;
    }
    }
}

double walk(const TGraphicsGroup& group, unsigned int id)
{
    double sum = 0;
    const QList<TGraphicsBase> children = group->children();
    for (const TGraphicsBase& child : children) {
        const unsigned int type = child->objectType();
        // All the bits of the mask must be set. This test has to come first: such a type also has
        // bit 0x100, so the next branch would take a template for a group and descend into it.
        if ((type & 0x1001100u) == 0x1001100u)
            sum += readSettings(dynamic_cast<StrokesTemplateData*>(child.data()), id);
        else if (type & 0x100u)
            sum += walk(TGraphicsGroup(child), id);
    }
    return sum;
}

void BM_GroupingAllEightGroups(benchmark::State& state)
{
    Tree tree;
    int keys = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the keys of one round over the eight groups,
        // however many iterations run.
        keys = 0;
        for (unsigned int id : Groups) {
            // Made afresh for each group, so no result carries over, and building and destroying
            // the containers is part of the measured time.
            vPropertiesController controller;
            QList<long long> found;
            QMultiMap<long long, TGraphicsBase> objects;
            controller.getControls(TGraphicsGroup(tree.model), id, found, objects);
            keys += found.size();
            benchmark::DoNotOptimize(objects);
        }
    }
    state.counters["keys"] = keys;
}
BENCHMARK(BM_GroupingAllEightGroups)->Unit(benchmark::kMillisecond);

void BM_PlainWalkReadingTheSameSettings(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state) {
        double sum = 0;
        for (unsigned int id : Groups)
            sum += walk(TGraphicsGroup(tree.model), id);
        // Uses the sum, so the compiler cannot drop the walk as dead code.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainWalkReadingTheSameSettings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
