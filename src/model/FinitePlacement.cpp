#include "model/FinitePlacement.h"

#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/TGraphicsGroup.h"
#include "rendering/TFreeMesh.h"

#include <QSet>
#include <QTransform>
#include <QVector>

#include <cmath>

namespace {

bool mapsFinitely(const GraphicsData* object, const QTransform& t)
{
    const auto* curve = dynamic_cast<const CurveData*>(object);
    if (!curve)
        return true;
    const int n = curve->nodesCount();
    for (int i = 0; i < n; ++i) {
        const QPointF p = t.map(curve->nodeAt(i).position);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}

bool mapAllFinitely(const QList<TGraphicsBase>& curves, const QTransform& t)
{
    for (const TGraphicsBase& curve : curves) {
        if (!mapsFinitely(curve.vxGraphics::data(), t))
            return false;
    }
    return true;
}

} // namespace

bool FinitePlacement::keepsNodesFinite(const GraphicsData* object, const QTransform& transform)
{
    struct Step
    {
        const GraphicsData* object;
        QTransform transform;
    };
    // A walk of its own rather than recursion: trees from files nest
    // thousands deep, and this runs inside the reader's own recursion.
    QVector<Step> pending{{object, transform}};
    QSet<const GraphicsData*> seen;
    while (!pending.isEmpty()) {
        const Step step = pending.takeLast();
        if (!step.object || seen.contains(step.object))
            continue;
        seen.insert(step.object);
        const QTransform& t = step.transform;
        if (dynamic_cast<const CurveData*>(step.object)) {
            if (!mapsFinitely(step.object, t))
                return false;
            continue;
        }
        // A shape hands the placement to its curves as it is.
        if (const auto* shape = dynamic_cast<const ShapeData*>(step.object)) {
            if (!mapAllFinitely(shape->curves(), t))
                return false;
            continue;
        }
        // So do a form's grid edges and, when pinned, its mask curves.
        if (const auto* form = dynamic_cast<const FreeMeshData*>(step.object)) {
            for (const QList<vCurve>* edges : {&form->rowEdges(), &form->columnEdges()}) {
                for (const vCurve& edge : *edges) {
                    if (!mapsFinitely(edge.vxGraphics::data(), t))
                        return false;
                }
            }
            if (form->isMaskPinned()
                && (!mapAllFinitely(form->vectorMask(), t) || !mapAllFinitely(form->wrinkles(), t)))
                return false;
        }
        // Groups, sections, strokes groups and templates hand it to each
        // child after the child's own.
        if (const auto* group = dynamic_cast<const GraphicsGroupData*>(step.object)) {
            for (const TGraphicsBase& child : group->children()) {
                if (!child.isNull())
                    pending.append({child.vxGraphics::data(), child->transform() * t});
            }
        }
    }
    return true;
}
