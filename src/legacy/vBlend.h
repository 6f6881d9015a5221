#pragma once

#include "geometry/vNode.h"

#include <algorithm>

#include <QPointF>
#include <QVector>

class vCurve;

// Two curves resampled on one common set of parameters so that their nodes
// pair one to one; any mix of the two is then a node-by-node interpolation.
class vBlend
{
public:
    vBlend() = default;
    vBlend(const vCurve& a, const vCurve& b);

    // A new curve: the mix at factor x moved so that it starts at `start`.
    // With spread s >= 1 the factor rises by 1 / (nodes * s) from node to
    // node, so `s` consecutive pieces pass smoothly from one shape to the next.
    vCurve getBlended(double x, const QPointF& start, int spread) const;
    // The nodes getBlended makes, appended to `nodes`: for layouts that
    // gather many blends into one curve.
    void appendBlended(double x, const QPointF& start, int spread, QVector<vNode>& nodes) const;
    // The same nodes written from `out` on, which must have room for
    // nodesCount() of them; answers how many were written.
    int writeBlended(double x, const QPointF& start, int spread, vNode* out) const;
    // Nodes in one blended curve (0 when there is nothing to blend).
    int nodesCount() const { return std::min(_a.size(), _b.size()); }

    const QVector<vNode>& nodesA() const { return _a; }
    const QVector<vNode>& nodesB() const { return _b; }
    const QPointF& scale() const { return _scale; }
    void setScale(const QPointF& scale) { _scale = scale; }

private:
    QVector<vNode> _a;
    QVector<vNode> _b;
    QPointF _scale = QPointF(1.0, 1.0);
};
