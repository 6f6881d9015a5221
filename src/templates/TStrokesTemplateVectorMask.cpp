// Cutting a template's curves and shapes by a vector mask.

#include "templates/TStrokesTemplate.h"

#include "geometry/vCurve.h"
#include "geometry/vShape.h"

#include <QPainterPath>

bool StrokesTemplateData::intersectCurveMask(const vCurve& curve, const QPainterPath& mask,
                                             QList<TGraphicsBase>& out)
{
    if (curve.isNull())
        return false;
    const QPainterPath path = curve.getPath();
    if (!mask.intersects(path))
        return false;
    if (mask.contains(path)) {
        out.append(curve);
        return true;
    }
    const int before = out.size();
    vCurve::convertPath(mask.intersected(path), out, true, curve->penColor(), curve->brushColor(), 1.0);
    return out.size() > before;
}

bool StrokesTemplateData::intersectShapeMask(const vShape& shape, const QPainterPath& mask, vShape& out)
{
    if (shape.isNull())
        return false;
    QList<TGraphicsBase> pieces;
    bool any = false;
    for (const TGraphicsBase& curve : shape.curves()) {
        if (!curve.isNull() && curve->objectType() == 0x1002400u && intersectCurveMask(vCurve(curve), mask, pieces))
            any = true;
    }
    if (!any)
        return false;
    out = vShape(pieces, shape.pen(), shape.brush(), 1.0);
    return true;
}
