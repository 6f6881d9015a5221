#pragma once

#include <QPointF>
#include <QtCore/qcontainerfwd.h>

class vCurve;
struct vNode;

// Replaces a curve of many small pieces (a traced contour, a polyline of
// samples) by fewer cubic pieces that follow it within an angle tolerance.
class vReduce
{
public:
    // Tolerance in radians; density in steps per unit of length. A closed
    // curve comes back closed, its closing stretch reduced with the rest.
    static vCurve reduceCurve(const vCurve& curve, double tolerance, double density);
    static vCurve reduceCurve(const QList<QPointF>& points, double tolerance, double density);
    // The nodes of reduceCurve(vCurve(points, false), tolerance, density),
    // without the curves around them: sampled sides come here by the million.
    static QVector<vNode> reducePoints(const QVector<QPointF>& points, double tolerance, double density);
    // Runs of three or more collinear segments stay one straight piece.
    static vCurve reduceCurve(const QVector<QPointF>& polyline, double tolerance, double density);
};
