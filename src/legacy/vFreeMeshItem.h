#pragma once

#include "rendering/TFreeMesh.h"

#include <QGraphicsObject>
#include <QList>
#include <QPolygonF>

#include <memory>

class DrawingTreeRec;
class vCurve;

// All strokes of a free mesh drawn in a graphics view through a quad-tree, so
// that a repaint draws only the runs of pieces that meet the visible area.
// The strokes are sorted once at construction and by each _update; between
// two updates the item draws what it stored, whatever the mesh does.
class vFreeMeshItem : public QGraphicsObject
{
public:
    explicit vFreeMeshItem(const TFreeMesh& mesh);
    ~vFreeMeshItem() override;

    // The bounds of the mesh's outline curve, without margin.
    QRectF boundingRect() const override;
    // Draws the nodes that meet the widget's visible rectangle with the
    // painter's pen and brush.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Takes the mesh's strokes again and replaces the tree (the old one is
    // released).
    void _update();
    // Sorts every stroke of the item into the tree under `root`.
    void sectionCurvesToTree(DrawingTreeRec* root);
    // Cuts the curve into runs of consecutive pieces and hands each run to
    // the node chosen for its first piece; a run goes on while its pieces meet
    // that node's rectangle. Pieces outside the root are left out.
    void sectionCurvesToTree(DrawingTreeRec* root, const vCurve& curve);

    const TFreeMesh& mesh() const { return _mesh; }
    const QList<vCurve>& curves() const { return _curves; }
    DrawingTreeRec* tree() const { return _tree.get(); }
    // How far the runs sorted so far reach past the rectangles of their nodes.
    double overhang() const { return _overhang; }

private:
    TFreeMesh _mesh;
    QList<vCurve> _curves;
    std::unique_ptr<DrawingTreeRec> _tree;
    double _overhang = 0.0;
    // The points of the run being sorted, kept between runs for their room.
    QPolygonF _run_points;
};
