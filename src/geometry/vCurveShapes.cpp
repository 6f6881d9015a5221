// The closed standard outlines the form and mask tools start from.

#include "geometry/vCurve.h"

namespace {

// Control distance of a quarter ellipse as a share of its radius.
const double QuarterControlFactor = 0.55197;

const int SmoothCorner = vNode::Corner | vNode::Smooth;

} // namespace

// Builds the ellipse inscribed in r from four cubic quarters, starting at the middle of the left
// side and passing the top first. For a 200 by 100 rectangle at the origin, kx is 55.197 and ky
// 27.5985, so the first quarter runs from (0, 50) through controls (0, 22.4015) and (44.803, 0) to
// (100, 0). The start node is repeated at the end so that the last quarter has its end point.
vCurve vCurve::createCircle(const QRectF& r)
{
    const double x = r.x();
    const double y = r.y();
    const double w = r.width();
    const double h = r.height();
    const double cx = x + w / 2.0;
    const double cy = y + h / 2.0;
    const double kx = QuarterControlFactor * w / 2.0;
    const double ky = QuarterControlFactor * h / 2.0;
    vCurve curve(13);
    curve->nodesRef() += QVector<vNode>{
        vNode(x, cy, SmoothCorner),          vNode(x, cy - ky, vNode::Control),
        vNode(cx - kx, y, vNode::Control),   vNode(cx, y, SmoothCorner),
        vNode(cx + kx, y, vNode::Control),   vNode(x + w, cy - ky, vNode::Control),
        vNode(x + w, cy, SmoothCorner),      vNode(x + w, cy + ky, vNode::Control),
        vNode(cx + kx, y + h, vNode::Control), vNode(cx, y + h, SmoothCorner),
        vNode(cx - kx, y + h, vNode::Control), vNode(x, cy + ky, vNode::Control),
        vNode(x, cy, SmoothCorner),
    };
    curve->setClosed(true);
    return curve;
}

// Five corners, the first repeated, make the fourth side a piece of its own.
vCurve vCurve::createRect(const QRectF& r)
{
    const double x = r.x();
    const double y = r.y();
    const double w = r.width();
    const double h = r.height();
    vCurve curve(13);
    curve->nodesRef() += QVector<vNode>{
        vNode(x, y, vNode::Corner),     vNode(x + w, y, vNode::Corner), vNode(x + w, y + h, vNode::Corner),
        vNode(x, y + h, vNode::Corner), vNode(x, y, vNode::Corner),
    };
    curve->setClosed(true);
    return curve;
}
