#pragma once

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
    const int order[] = {1, 8, 2, 4, 32};
    const int flag[] = {Sources, Continuity, Basrelief, Thickness, Colors};
    int result = 0;
    for (int step : steps) {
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
    QStringList names;
    const char* n[] = {"sources", "continuity", "basrelief", "thickness", "colors"};
    for (int i = 0; i < 5; ++i)
        if (flags & (1 << i))
            names << QString::fromLatin1(n[i]);
    return names.join(QLatin1Char(' '));
}

} // namespace templatetest
