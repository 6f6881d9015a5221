// The numbered interval sets of a template's strokes: initialising, closing
// short gaps, the final visible set, and the edges that other templates cross.

#include "templates/TStrokesTemplate.h"
#include "templates/TemplateStepSupport.h"

#include "geometry/Edge.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"

#include <algorithm>
#include <cmath>

using namespace TemplateSteps;

// Replaces whatever the slot held by one interval over the whole stroke; a curve of 5 pieces gets
// {0, 5}. A negative slot does nothing.
void StrokesTemplateData::initIntervals(int slot)
{
    if (slot < 0)
        return;
    for (const TGraphicsBase& item : getExtractedBasicCurves()) {
        if (!isCurve(item))
            continue;
        const vCurve curve(item);
        const vCurveCalculator calc(curve);
        curve->setAuxValues(slot, vIntervals{0.0, double(calc.count())});
    }
}

// Closes gaps whose ends lie closer than the given straight distance, whatever the length of the
// stroke between them. The test is strict, so a distance of 0 closes nothing.
void StrokesTemplateData::mergeIntervals(int slot, double distance)
{
    if (slot < 0)
        return;
    for (const TGraphicsBase& child : children()) {
        if (!isCurve(child))
            continue;
        const vCurve curve(child);
        vIntervals set = intervalSet(curve, slot);
        // A gap needs two intervals, that is four bounds.
        if (set.size() < 3)
            continue;
        vCurveCalculator calc(curve);
        vIntervals fill;
        // Steps over pairs so that only gaps are tested: {0, 2, 3, 5} has one, from 2 to 3.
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

// Builds the final set from the visible, dash and crossing sets, so it has to run after the steps
// that change those.
void StrokesTemplateData::mergeIntervals()
{
    if (enbl_dotted || edged_strokes) {
        for (const TGraphicsBase& child : children()) {
            if (!isCurve(child))
                continue;
            const vCurve stroke(child);
            const vIntervals visible = intervalSet(stroke, VisibleSet);
            vIntervals dashes = intervalSet(stroke, DashSet);
            vIntervals crossing = intervalSet(stroke, CrossingSet);
            // With neither dashes nor crossings the stroke is solid wherever it is visible.
            if (dashes.isEmpty() && crossing.isEmpty()) {
                stroke->setAuxValues(FinalSet, visible);
                continue;
            }
            // Both sets are clipped before they are joined: visible {0, 4}, dashes {0, 1, 2, 5}
            // and crossing {1.2, 1.8} give {0, 1, 1.2, 1.8, 2, 4}.
            crossing &= visible;
            dashes &= visible;
            dashes += crossing;
            stroke->setAuxValues(FinalSet, dashes);
        }
        return;
    }
    for (const TGraphicsBase& item : getExtractedBasicCurves()) {
        if (isCurve(item))
            vCurve(item)->setAuxValues(FinalSet, intervalSet(vCurve(item), VisibleSet));
    }
}

// Appends to the list without clearing it, so edges of several templates can be gathered under
// different tags. A negative slot takes whole strokes, any other only the pieces in that set.
void StrokesTemplateData::getEdges(QList<Edge>& edges, int tag, int slot)
{
    const QList<TGraphicsBase> curves = getExtractedBasicCurves();
    for (int i = 0; i < curves.size(); ++i) {
        if (!isCurve(curves.at(i)))
            continue;
        const vCurve curve(curves.at(i));
        if (slot < 0) {
            edges += Edge::generateEdges(curve, tag, 0.5, i);
            continue;
        }
        const vIntervals set = intervalSet(curve, slot);
        if (set.isEmpty())
            continue;
        QList<TGraphicsBase> pieces;
        vCurveCalculator(curve).clone(set, pieces, false);
        for (const TGraphicsBase& item : qAsConst(pieces)) {
            const vCurve piece(item);
            // The cut pieces are curves of their own, so the code is passed on; the index i still
            // names the stroke they came from.
            piece->setStrokeCode(curve->strokeCode());
            edges += Edge::generateEdges(piece, tag, 0.5, i);
        }
    }
}
