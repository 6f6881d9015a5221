// The numbered interval sets of a template's rendered strokes.

#include "templates/TStrokesTemplate.h"

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"

#include <algorithm>
#include <cmath>

void StrokesTemplateData::mergeIntervals(int slot, double distance)
{
    if (slot < 0)
        return;
    for (const TGraphicsBase& child : children()) {
        if (child.isNull() || child->objectType() != 0x1002400u)
            continue;
        const vCurve curve(child);
        const QVector<QVector<double>>& sets = curve->allAuxValues();
        if (slot >= sets.size() || sets.at(slot).size() < 3)
            continue;
        vIntervals set(sets.at(slot));
        vCurveCalculator calc(curve);
        vIntervals fill;
        for (int k = 0; k + 1 < set.size() - 1; k += 2) {
            const double end = set.at(k + 1);
            const double next = set.at(k + 2);
            const QPointF a = calc.getFuncXY(end);
            const QPointF b = calc.getFuncXY(next);
            if (std::hypot(a.x() - b.x(), a.y() - b.y()) < distance)
                fill += vInterval(std::min(end, next), std::max(end, next));
        }
        if (fill.isEmpty())
            continue;
        set += fill;
        curve->setAuxValues(slot, set);
    }
}
