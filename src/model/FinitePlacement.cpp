#include "model/FinitePlacement.h"

#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/TGraphicsGroup.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"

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

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// What the form moves when the placement is pushed into it, besides its
// templates (which pass it on as any group does).
bool formKeepsFinite(const FreeMeshData& form, const QTransform& t)
{
    for (const QList<vCurve>* edges : {&form.rowEdges(), &form.columnEdges()}) {
        for (const vCurve& edge : *edges) {
            if (!mapsFinitely(edge.vxGraphics::data(), t))
                return false;
        }
    }
    // The centre moves with the grid unless it is the origin, which stands
    // for no centre at all.
    const QPointF centre = form.centerPoint();
    if (!centre.isNull() && !isFinite(t.map(centre)))
        return false;
    if (!form.isMaskPinned())
        return true;
    if (!mapAllFinitely(form.vectorMask(), t) || !mapAllFinitely(form.wrinkles(), t))
        return false;
    // The raster mask lies in the picture's pixels and moves there as the
    // form moves in the scene.
    const TGraphicsGroup& objects = form.maskObjects();
    if (objects.isNull())
        return true;
    bool invertible = false;
    const QTransform toPixels = form.sceneToMaskTx();
    const QTransform follow = toPixels.inverted(&invertible) * t * toPixels;
    return !invertible || mapAllFinitely(objects->children(), follow);
}

} // namespace

bool FinitePlacement::isUsable(const QTransform& t)
{
    const double m[9] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    for (const double v : m) {
        if (!std::isfinite(v))
            return false;
    }
    return t.m33() != 0.0 && std::isfinite(t.determinant()) && t.isInvertible();
}

bool FinitePlacement::keepsEverythingFinite(const GraphicsData* object, const QTransform& transform)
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
        // A picture takes the placement as its own matrix, which the next
        // save writes and the next open must take back.
        if (dynamic_cast<const PictData*>(step.object)) {
            if (!isUsable(t))
                return false;
            continue;
        }
        if (const auto* form = dynamic_cast<const FreeMeshData*>(step.object)) {
            if (!formKeepsFinite(*form, t))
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
