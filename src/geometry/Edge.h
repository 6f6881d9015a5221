#pragma once

#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"

#include <QList>
#include <QPointF>
#include <QVector>

class QPolygonF;
class QRectF;
class TGraphicsBase;

// One straight piece of a flattened curve, its end points stored left to
// right so that edges can be swept in order of their left end.
class Edge
{
public:
    // One crossing of two curves. The first side is the one with the smaller tag.
    struct IntersectionInfo
    {
        int index = -1;            // position in its vector, set by indexIntersections
        double pos1 = -1.0;        // position along the first curve, in edge units
        double pos2 = -1.0;
        double count1 = 0.0;       // edge (or piece) count belonging to pos1
        double count2 = 0.0;
        QPointF point;
        vCurve curve1 = vCurve(static_cast<CurveData*>(nullptr));
        vCurve curve2 = vCurve(static_cast<CurveData*>(nullptr));
        int tag1 = -1;
        int tag2 = -1;
        // Compared unsigned, so -1 orders after every real id.
        unsigned int id1 = 0;
        unsigned int id2 = 0;
        int next2 = -1;
        int prev2 = -1;
        int next1 = -1;
        int prev1 = -1;
        int item2 = -1;
        int item1 = -1;
    };

    Edge();
    Edge(const QPointF& p1, const QPointF& p2, int edgeIndex, int edgeCount, int tag,
         const vCurve& curve, int item);
    Edge(const QPointF& p1, const QPointF& p2, int edgeIndex, int edgeCount, int owner1,
         int owner2, int polygon, int tag);

    // Stores the points left to right; `reversed` tells whether they were swapped.
    void setPoints(const QPointF& a, const QPointF& b);

    static QList<Edge> generateEdges(const vCurve& curve, int tag, double density, int item);
    static QList<Edge> generateEdges(const QList<TGraphicsBase>& curves, int tag, double density);
    // Only the edges whose box meets `rect`.
    static QList<Edge> generateEdges(const vCurve& curve, const QRectF& rect, int tag,
                                     double density, int item);
    static QList<Edge> generateEdgesLines(const vCurve& curve, int tag, int item);

    static bool getIntersections(const QList<Edge>& edges, QVector<IntersectionInfo>& out,
                                 bool skipSameTag);
    static bool getIntersectionsRect(const vCurve& rectCurve, const vCurve& curve, int rectTag,
                                     int curveTag, int rectItem, int curveItem,
                                     QVector<IntersectionInfo>& out);
    static bool getIntersectionsPolygons(QList<Edge*> edges, const QList<QPolygonF>& polygons,
                                         QVector<IntersectionInfo>& out, double margin);
    static void indexIntersections(QVector<IntersectionInfo>& records);

    static bool __cmp_curve_e(const IntersectionInfo* a, const IntersectionInfo* b);
    static bool __cmp_curve_c(const IntersectionInfo* a, const IntersectionInfo* b);

    // Start and end in the curve's own direction.
    QPointF startPoint() const { return reversed ? right : left; }
    QPointF endPoint() const { return reversed ? left : right; }

    int edgeIndex = -1;
    int edgeCount = 0;
    bool reversed = false;
    QPointF left;
    QPointF right;
    double minY = 0.0;
    double maxY = 0.0;
    vCurve curve = vCurve(static_cast<CurveData*>(nullptr));
    int tag = 0;
    int owner1 = -1;
    int owner2 = -1;
    int sortedPos = -1;
    int polygon = -1;
    int item = -1;
    vIntervals covered;
};

bool __sort_edges_asc(const Edge* a, const Edge* b);
