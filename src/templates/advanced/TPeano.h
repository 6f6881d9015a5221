#pragma once

#include "model/TGraphicsBase.h"

#include <QPointF>
#include <QRectF>

#include <memory>

class vCurve;

// A space-filling curve over a quadrilateral: a tree of cells, each holding
// four points, subdivided by replacing every point with a turned half-size
// copy of its cell around it. Over a square with its corners in reading order
// round the edge it is the Hilbert curve. Not a document object.
class PeanoData : public GraphicsBaseData
{
public:
    // Subdivisions beyond this would hold millions of cells: the curve of
    // the deepest level a template offers is the largest one built.
    static constexpr int MaxLevel = 8;

    struct Cell
    {
        QPointF p[4];
        int level = 0;
        std::unique_ptr<Cell> child[4];
        // The next cell of the leaf sequence; not owned.
        Cell* next = nullptr;
        // Quarter-diagonal steps.
        double c = 0.0;
        double d = 0.0;
        double e = 0.0;
        double g = 0.0;
        QRectF bounds;
        bool hasBounds = false;
    };

    PeanoData();
    // `corners` in order; the level is held between 0 and MaxLevel.
    PeanoData(const QPointF (&corners)[4], int level);
    ~PeanoData() override;

    // A new curve object holding the root cell alone, without its subdivision.
    GraphicsData* createData() const override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;

    // One spline node for each leaf point, leaf after leaf.
    vCurve getSpline() const;
    int leafCount() const;
    const Cell& root() const { return _root; }

private:
    // Builds the cell's subdivision and returns the last leaf under it; `last`
    // is the leaf before it in the sequence.
    static Cell* build(Cell& cell, Cell* last);

    Cell _root;
    Cell* _first_leaf = nullptr;
};

class TPeano : public TGraphicsBase
{
public:
    TPeano(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3, int level);
    TPeano(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, int level);
    // The corners (left, top), (right, top), (right, bottom), (left, bottom).
    TPeano(const QRectF& rect, int level);

    PeanoData* data() const { return static_cast<PeanoData*>(_d); }
    PeanoData* operator->() const { return data(); }

    vCurve getSpline() const;
};
