#pragma once

#include <QPointF>
#include <QtGlobal>

// One node of a curve: a point and its state. The kind sits in the low three
// bits; only the low eight bits carry meaning, the rest is kept as stored.
struct vNode
{
    // Kinds (state & KindMask). An odd kind lies on the curve.
    enum Kind {
        Corner = 1,      // straight pieces meet it without a tangent condition
        SplineNode = 3,  // Catmull-Rom pieces on both sides use its neighbours
        Control = 4,     // Bezier control point
        PassThrough = 5, // a cubic passes through it at t = 1/3 or 2/3
    };
    enum Flags {
        KindMask = 7,
        Smooth = 8,          // the pieces on both sides share a tangent
        TransformLock = 0x20 // kept in place by transforms
    };

    QPointF position;
    int state = 0;

    vNode() = default;
    vNode(const QPointF& position, int state) : position(position), state(state) {}
    vNode(double x, double y, int state) : position(x, y), state(state) {}

    int kind() const { return state & KindMask; }
    bool isOnCurve() const { return (state & 1) != 0; }

    bool operator==(const vNode& other) const
    {
        return position == other.position && state == other.state;
    }
    bool operator!=(const vNode& other) const { return !(*this == other); }
};

Q_DECLARE_TYPEINFO(vNode, Q_PRIMITIVE_TYPE);
