/*
 * Turns four corner points into one folded, space-filling line. The constructor clamps the level,
 * build() subdivides the root recursively and links the leaves in drawing order, and _first_leaf
 * marks where that list starts. Bounds, node count, spline and GL painting then walk the leaf list
 * and leave the inner cells alone. The list points into the tree that owns the cells, so neither
 * can outlive the other. TPeano is the handle that creates this data and forwards getSpline() to
 * it.
 */
#include "templates/advanced/TPeano.h"

#include "geometry/GlFunctions.h"
#include "geometry/vCurve.h"
#include "view/PaintParams.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Neighbouring points may run leftwards or upwards, which gives a negative width or height until
// the rectangle is normalized.
QRectF spanned(const QPointF& a, const QPointF& b)
{
    return QRectF(a, b).normalized();
}

PeanoData* newPeano(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, int level)
{
    const QPointF corners[4] = {p0, p1, p2, p3};
    return new PeanoData(corners, level);
}

} // namespace

PeanoData::PeanoData()
{
    setCaption(QStringLiteral("Peano"));
}

PeanoData::PeanoData(const QPointF (&corners)[4], int level) : PeanoData()
{
    for (int i = 0; i < 4; ++i)
        _root.p[i] = corners[i];
    _root.level = std::max(0, std::min(level, MaxLevel));
    build(_root, nullptr);
    // build() visits child 0 before its siblings, so the first leaf lies at the end of the chain
    // of first children; at level 0 it is the root itself.
    Cell* first = &_root;
    while (first->child[0])
        first = first->child[0].get();
    _first_leaf = first;
}

PeanoData::~PeanoData() = default;

// Goes depth first and hands the latest leaf from call to call, so a new leaf is hooked behind the
// previous one even when their parents differ. The final leaf keeps a null next, which ends the
// walks. Cells are allocated singly and never move, so these links stay valid.
PeanoData::Cell* PeanoData::build(Cell& cell, Cell* last)
{
    if (cell.level <= 0) {
        if (last)
            last->next = &cell;
        return &cell;
    }
    const double x0 = cell.p[0].x(), y0 = cell.p[0].y();
    const double x1 = cell.p[1].x(), y1 = cell.p[1].y();
    const double x2 = cell.p[2].x(), y2 = cell.p[2].y();
    const double x3 = cell.p[3].x(), y3 = cell.p[3].y();
    // Over the unit square c = d = 0.25 and e = g = -0.25: child 0 runs from (-0.25, -0.25) to
    // (0.25, -0.25), and child 1 starts at (0.75, -0.25), one step of 0.5 further on. Children are
    // centred on the corners, so the curve overruns the given area.
    const double c = (x2 - x0) / 4.0;
    const double d = (y2 - y0) / 4.0;
    const double e = (x3 - x1) / 4.0;
    const double g = (y1 - y3) / 4.0;
    cell.c = c;
    cell.d = d;
    cell.e = e;
    cell.g = g;

    // Each child is the cell's U turned about one of its points, so that the
    // leaf sequences join end to start.
    const QPointF points[4][4] = {
        {{x0 - c, y0 - d}, {x0 + e, y0 - g}, {x0 + c, y0 + d}, {x0 - e, y0 + g}},
        {{x1 - c, y1 - d}, {x1 - e, y1 + g}, {x1 + c, y1 + d}, {x1 + e, y1 - g}},
        {{x2 - c, y2 - d}, {x2 - e, y2 + g}, {x2 + c, y2 + d}, {x2 + e, y2 - g}},
        {{x3 + c, y3 + d}, {x3 - e, y3 + g}, {x3 - c, y3 - d}, {x3 + e, y3 - g}},
    };
    for (int k = 0; k < 4; ++k) {
        cell.child[k].reset(new Cell);
        Cell& child = *cell.child[k];
        for (int i = 0; i < 4; ++i)
            child.p[i] = points[k][i];
        child.level = cell.level - 1;
        last = build(child, last);
    }
    return last;
}

GraphicsData* PeanoData::createData() const
{
    auto* copy = new PeanoData;
    for (int i = 0; i < 4; ++i)
        copy->_root.p[i] = _root.p[i];
    copy->_root.level = _root.level;
    copy->_root.bounds = _root.bounds;
    copy->_root.hasBounds = _root.hasBounds;
    // Must be the copy's own root: a pointer to a leaf of this object would dangle once this
    // object is gone.
    copy->_first_leaf = &copy->_root;
    return copy;
}

QRectF PeanoData::boundingRect()
{
    // Computed once and kept, as the points stay fixed after construction. Two opposite edges
    // cover a leaf's four points, and an edge of zero height still counts, since a QRectF union
    // skips only rectangles with both sizes zero.
    if (!_root.hasBounds) {
        QRectF bounds;
        for (const Cell* leaf = _first_leaf; leaf; leaf = leaf->next)
            bounds |= spanned(leaf->p[0], leaf->p[1]) | spanned(leaf->p[2], leaf->p[3]);
        _root.bounds = bounds;
        _root.hasBounds = true;
    }
    return _root.bounds;
}

int PeanoData::leafCount() const
{
    int count = 0;
    for (const Cell* leaf = _first_leaf; leaf; leaf = leaf->next)
        ++count;
    return count;
}

vCurve PeanoData::getSpline() const
{
    QVector<vNode> nodes;
    nodes.reserve(4 * leafCount());
    for (const Cell* leaf = _first_leaf; leaf; leaf = leaf->next)
        for (const QPointF& p : leaf->p)
            nodes.append(vNode(p, vNode::SplineNode));
    return vCurve(nodes, false);
}

void PeanoData::paintGl(PaintParams* params)
{
    // Only where the given context is the current one: anywhere else a GL
    // call would reach no context or the wrong one.
    if (!params || !params->painter || !params->context || params->context != QOpenGLContext::currentContext())
        return;
    QOpenGLFunctions_2_1* gl = glFunctionsOf(params->context);
    if (!gl)
        return;
    QPainter* painter = params->painter;
    painter->beginNativePainting();
    const QTransform m = painter->transform();
    GLdouble matrix[16];
    glColumnMatrix(m, matrix);
    gl->glPushMatrix();
    gl->glLoadMatrixd(matrix);
    for (const Cell* leaf = _first_leaf; leaf; leaf = leaf->next) {
        gl->glBegin(GL_LINE_STRIP);
        for (const QPointF& p : leaf->p)
            gl->glVertex2d(p.x(), p.y());
        // Without the next leaf's first point there would be a gap between every two leaves.
        if (leaf->next)
            gl->glVertex2d(leaf->next->p[0].x(), leaf->next->p[0].y());
        gl->glEnd();
    }
    gl->glPopMatrix();
    painter->endNativePainting();
}

TPeano::TPeano(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3, int level)
    : TPeano(QPointF(x0, y0), QPointF(x1, y1), QPointF(x2, y2), QPointF(x3, y3), level)
{
}

TPeano::TPeano(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, int level)
    : TGraphicsBase(newPeano(p0, p1, p2, p3, level))
{
}

// The corners go round the edge so that p0-p2 and p1-p3 are the diagonals build() divides.
TPeano::TPeano(const QRectF& rect, int level)
    : TPeano(rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft(), level)
{
}

vCurve TPeano::getSpline() const
{
    return data()->getSpline();
}
