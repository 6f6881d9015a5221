#include "model/FinitePlacement.h"

#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QTransform>
#include <QVector>

#include <cmath>

namespace {

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// A curve's nodes under the placement: a matrix that cannot be undone
// flattens them, one that is not finite loses them.
bool curveBreaks(const CurveData& curve, const QTransform& t)
{
    if (!FinitePlacement::isUsable(t))
        return true;
    const int n = curve.nodesCount();
    for (int i = 0; i < n; ++i) {
        if (!isFinite(t.map(curve.nodeAt(i).position)))
            return true;
    }
    return false;
}

StrokesTemplateData* templateOf(const TGraphicsBase& child)
{
    if (child.isNull() || !StrokesTemplateData::isTemplateType(child->objectType()))
        return nullptr;
    return dynamic_cast<StrokesTemplateData*>(child.vxGraphics::data());
}

void visitTemplates(const StrokesGroupData& group, const QTransform& t, const FinitePlacement::PartVisitor& visit)
{
    for (const TGraphicsBase& child : group.children()) {
        if (templateOf(child))
            visit(child, child->transform() * t, FinitePlacement::Part::Matrix);
    }
}

struct Step
{
    TGraphicsBase object;
    QTransform placed;
    // The same path with the identity in place of the placement checked.
    QTransform bare;
    FinitePlacement::Part kind;
};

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

const GraphicsData* FinitePlacement::rasterMaskPicture(const GraphicsData* object)
{
    const auto* form = dynamic_cast<const FreeMeshData*>(object);
    return form ? form->sourcePict().vxGraphics::data() : nullptr;
}

void FinitePlacement::forEachPart(const GraphicsData* object, const QTransform& t, bool rasterMasks,
                                  const PartVisitor& visit, const QTransform& pictureMoved)
{
    if (const auto* shape = dynamic_cast<const ShapeData*>(object)) {
        for (const TGraphicsBase& curve : shape->curves()) {
            if (dynamic_cast<const CurveData*>(curve.vxGraphics::data()))
                visit(curve, curve->transform() * t, Part::Curve);
        }
        return;
    }
    if (const auto* form = dynamic_cast<const FreeMeshData*>(object)) {
        form->forEachPlacedCurve(
            t, rasterMasks,
            [&](const TGraphicsBase& curve, const QTransform& by) {
                if (dynamic_cast<const CurveData*>(curve.vxGraphics::data()))
                    visit(curve, curve->transform() * by, Part::Curve);
            },
            pictureMoved);
        visitTemplates(*form, t, visit);
        return;
    }
    // A strokes group's children are its templates, which keep the
    // placement until they build; anything else a file put there stays.
    if (const auto* strokes = dynamic_cast<const StrokesGroupData*>(object)) {
        visitTemplates(*strokes, t, visit);
        return;
    }
    const auto* group = dynamic_cast<const GraphicsGroupData*>(object);
    if (!group)
        return;
    // A layer's pictures and vector mask lie in the layer as its children do.
    if (const auto* section = dynamic_cast<const LrSectionData*>(object)) {
        for (const TGraphicsBase* picture : {&section->ownSourcePict(), &section->ownBasreliefPict()}) {
            if (dynamic_cast<const PictData*>(picture->vxGraphics::data()))
                visit(*picture, (*picture)->transform() * t, Part::Matrix);
        }
        for (const TGraphicsBase& curve : section->vectorMask()) {
            if (dynamic_cast<const CurveData*>(curve.vxGraphics::data()))
                visit(curve, curve->transform() * t, Part::Curve);
        }
    }
    for (const TGraphicsBase& child : group->children()) {
        if (!child.isNull())
            visit(child, child->transform() * t, Part::Child);
    }
}

bool FinitePlacement::keepsEverythingFinite(const GraphicsData* object, const QTransform& transform,
                                            bool rasterMasks, const Skip& skip, const PictureMoves& moved)
{
    if (!object)
        return true;
    // A walk of its own rather than recursion: trees from files nest
    // thousands deep, and this runs inside the reader's own recursion.
    QVector<Step> pending;
    QSet<const GraphicsData*> seen{object};
    // The layers' own pictures this walk moves, with the placement and the
    // identity in its place: a form below takes its raster mask's pixels
    // from them.
    QHash<const GraphicsData*, QPair<QTransform, QTransform>> picturesMoved;
    auto walkInto = [&](const GraphicsData* holder, const QTransform& placed, const QTransform& bare) {
        QTransform pictureMovedPlaced;
        QTransform pictureMovedBare;
        if (rasterMasks) {
            if (const GraphicsData* picture = rasterMaskPicture(holder)) {
                const auto it = picturesMoved.constFind(picture);
                if (it != picturesMoved.constEnd()) {
                    pictureMovedPlaced = it->first;
                    pictureMovedBare = it->second;
                } else if (moved) {
                    pictureMovedPlaced = pictureMovedBare = moved(picture);
                }
            }
        }
        QVector<Step> withPlacement;
        forEachPart(
            holder, placed, rasterMasks,
            [&](const TGraphicsBase& part, const QTransform& t, Part kind) {
                withPlacement.append({part, t, QTransform(), kind});
            },
            pictureMovedPlaced);
        int i = 0;
        forEachPart(
            holder, bare, rasterMasks,
            [&](const TGraphicsBase& part, const QTransform& t, Part) {
                if (i < withPlacement.size() && withPlacement[i].object == part)
                    withPlacement[i].bare = t;
                ++i;
            },
            pictureMovedBare);
        if (rasterMasks && dynamic_cast<const LrSectionData*>(holder)) {
            for (const Step& step : qAsConst(withPlacement)) {
                const GraphicsData* at = step.object.vxGraphics::data();
                if (step.kind == Part::Matrix && dynamic_cast<const PictData*>(at) && !seen.contains(at)
                    && !(skip && skip(at)) && !picturesMoved.contains(at))
                    picturesMoved.insert(at, qMakePair(placed, bare));
            }
        }
        // Last in, first out: the first part is looked at first.
        for (int k = withPlacement.size() - 1; k >= 0; --k)
            pending.append(withPlacement[k]);
    };
    // The object itself: a curve's nodes, a picture's matrix, a form's centre.
    if (const auto* curve = dynamic_cast<const CurveData*>(object)) {
        if (curveBreaks(*curve, transform) && !curveBreaks(*curve, QTransform()))
            return false;
    } else if (dynamic_cast<const PictData*>(object)) {
        if (!isUsable(transform))
            return false;
    } else if (const auto* form = dynamic_cast<const FreeMeshData*>(object)) {
        // The origin stands for no centre at all.
        const QPointF centre = form->centerPoint();
        if (!centre.isNull() && !isFinite(transform.map(centre)))
            return false;
    }
    walkInto(object, transform, QTransform());
    while (!pending.isEmpty()) {
        const Step step = pending.takeLast();
        const GraphicsData* at = step.object.vxGraphics::data();
        if (!at || seen.contains(at) || (skip && skip(at)))
            continue;
        seen.insert(at);
        if (const auto* curve = dynamic_cast<const CurveData*>(at)) {
            if (curveBreaks(*curve, step.placed) && !curveBreaks(*curve, step.bare))
                return false;
            continue;
        }
        if (step.kind == Part::Matrix || dynamic_cast<const PictData*>(at)) {
            if (!isUsable(step.placed) && isUsable(step.bare))
                return false;
            // A template's strokes take its matrix when it builds, which
            // checks that push itself.
            continue;
        }
        if (const auto* form = dynamic_cast<const FreeMeshData*>(at)) {
            const QPointF centre = form->centerPoint();
            if (!centre.isNull() && !isFinite(step.placed.map(centre)) && isFinite(step.bare.map(centre)))
                return false;
        }
        walkInto(at, step.placed, step.bare);
    }
    return true;
}
