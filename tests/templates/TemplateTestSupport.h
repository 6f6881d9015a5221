/*
 * Packs the five render flags of a template into one integer so that a whole flag state can be
 * compared or printed at once. flagsOf reads the state a template is in, cascade works out a state
 * from step numbers, and flagNames turns either into words, so all three depend on the bit values
 * of Flag. Apart from these, setEveryLinearField writes through the template's data pointer, which
 * changes the caller's template although it is passed as const.
 */
#pragma once

#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace templatetest {

// The render flags as one word, in the order the build runs them.
enum Flag { Sources = 1, Continuity = 2, Basrelief = 4, Thickness = 8, Colors = 16 };

inline int flagsOf(const StrokesTemplateData* t)
{
    return (t->needSources ? Sources : 0) | (t->needContinuity ? Continuity : 0)
        | (t->needBasrelief ? Basrelief : 0) | (t->needThickness ? Thickness : 0)
        | (t->needColors ? Colors : 0);
}

// The flags that the steps raise, each step raising itself and every later one
// of sources, continuity, bas-relief, thickness, colours.
inline int cascade(std::initializer_list<int> steps)
{
    // Step numbers do not follow the bits of Flag, so the two arrays are paired by index. Step 2
    // is found at index 2 and raises 4 | 8 | 16 = 28; a number not in the table raises nothing.
    const int order[] = {1, 8, 2, 4, 32};
    const int flag[] = {Sources, Continuity, Basrelief, Thickness, Colors};
    int result = 0;
    for (int step : steps) {
        // 47 is the sum of the five step numbers, 1 + 8 + 2 + 4 + 32, and counts as a start from
        // sources.
        const int s = step == 47 ? 1 : step;
        for (int i = 0; i < 5; ++i) {
            if (order[i] != s)
                continue;
            for (int j = i; j < 5; ++j)
                result |= flag[j];
        }
    }
    return result;
}

inline QString flagNames(int flags)
{
    // The names must keep the bit order of Flag, since name i is chosen by bit 1 << i. No flags
    // give an empty string.
    QStringList names;
    const char* n[] = {"sources", "continuity", "basrelief", "thickness", "colors"};
    for (int i = 0; i < 5; ++i)
        if (flags & (1 << i))
            names << QString::fromLatin1(n[i]);
    return names.join(QLatin1Char(' '));
}

// Every field of the linear kind and its base away from both defaults.
inline void setEveryLinearField(const TLinearStrokesTemplate& t, const TPict& grain, const TPict& relief)
{
    StrokesTemplateData* d = t.data();
    t->setCaption(QStringLiteral("every field"));
    t->angle = 17.5;
    t->interval = 7.25;
    t->vert_disp = 12.5;
    t->dispersion = 0.75;
    d->enbl_dotted = true;
    d->enbl_width = false;
    d->enbl_basrelief = true;
    d->channel_mask = 0xa5u;
    d->channel_invert = true;
    d->channel_mode = 2;
    d->color_mode = 2;
    d->color_argb = 0xff336699u;
    d->uplimit = 20;
    d->downlimit = 240;
    d->invert_cont = true;
    d->invert_wdth = true;
    d->multiplier = 1.6;
    d->base_width = 0.2;
    d->static_stroke = true;
    d->black_max_len = 3.0;
    d->black_min_constlen = 0.4;
    d->white_max_len = 1.5;
    d->white_min_const_len = 0.3;
    d->white_down_limit = 100;
    d->invert_dotted = true;
    d->dashes_cup = 2;
    d->null_tails_count = 1.5;
    d->is_edge = true;
    d->edge_global = false;
    d->edged_dashes = true;
    d->edged_strokes = true;
    d->edge_mul = 1.25;
    d->random_continuity = false;
    d->bsrf_rise = 1.5;
    d->bsrf_smoothness = 3;
    d->bsrf_random = 0.25;
    d->bsrf_front = 1;
    d->dashes_orientation = 1;
    d->page_b = 1;
    d->width_mode = 1;
    d->smooth_width = 3;
    d->min_length = 0.05;
    d->null_in_cut = 0;
    d->curve_cup_front = 2;
    d->curve_cup_back = 0;
    d->thick_cup = 1;
    d->crossed_dir = 1;
    d->length_black = 25.0;
    d->length_white = 15.0;
    d->wrinkles_enbl = false;
    d->continuity_pict = grain;
    d->thickness_pict = grain;
    d->dashes_pict = relief;
    d->basrelief_pict = relief;
}

} // namespace templatetest
