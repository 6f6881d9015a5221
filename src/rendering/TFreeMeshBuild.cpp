// A free mesh in a render and in the document's change cycle: the context
// its templates are built with, transforms folded into the grid, edited edges
// that keep the grid connected, and the form mask that bounds its strokes.

#include "rendering/TFreeMesh.h"

#include "geometry/Edge.h"
#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/ClipperConversions.h"
#include "geometry/clipper/ClipperUtils.h"
#include "model/PartPasses.h"
#include "model/vEnvironment.h"
#include "rendering/ClipPolygon.h"
#include "rendering/RenderStrokesData.h"
#include "templates/TStrokesTemplate.h"

#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

const unsigned int FreeCurveTemplateType = 0x100110au;
// Scene coordinates are multiplied by this to become Clipper integers, so one step is a millionth
// of a unit. Paths have to go in and come back out with the same factor.
const double ClipScale = 1000000.0;
// How far the outline is grown before the cells are united with it: 0.1 units.
const double OutlineGrowth = 100000.0;

// Gives null both for a null handle and for an object that is not a curve, so callers need a
// single test before they use the result.
CurveData* curveOf(const TGraphicsBase& object)
{
    return object.isNull() ? nullptr : dynamic_cast<CurveData*>(object.vxGraphics::data());
}

// The points of one side of the outline, about one per unit of length.
void sampleSide(const vCurve& side, bool first, QPolygonF& out)
{
    vCurveCalculator calc(side);
    const int pieces = calc.count();
    if (pieces == 0)
        return;
    double length = 0.0;
    // The length is the sum of 25 chords per piece, which is close enough because it only sets how
    // many samples are taken.
    for (int k = 0; k < pieces; ++k) {
        QPointF previous = calc.getFuncXY(k);
        for (int i = 1; i <= 25; ++i) {
            const QPointF p = calc.getFuncXY(k + i / 25.0);
            length += QLineF(previous, p).length();
            previous = p;
        }
    }
    // A side from a file may be absurdly long: the samples stay bounded.
    const double bounded = std::isfinite(length) ? std::min(length, double(FreeMeshData::MaxSideSamples)) : 0.0;
    // Rounds down: a length of 250.7 gives n = 250, and a length that is not finite has become 0
    // and takes the short-side branch below.
    const int n = int(bounded);
    // A side shorter than one unit still gives its start point when it opens the outline. A later
    // one adds nothing.
    if (n == 0) {
        if (first)
            out << calc.getFuncXY(0.0);
        return;
    }
    // Later sides skip i = 0, since their start is the corner where the side before them ended.
    // Samples are even in the curve parameter, not in length: with 3 pieces and n = 250, i = 125
    // reads parameter 1.5, and i = n reads the end.
    for (int i = first ? 0 : 1; i <= n; ++i)
        out << calc.getFuncXY(double(i) * pieces / n);
}

// Gives every path the same winding. growPath() relies on it to tell outside from inside, and
// under the non-zero rule overlapping paths of opposite winding would cancel each other.
void makePositive(ClipperLib::Path& path)
{
    if (!ClipperLib::Orientation(path))
        ClipperLib::ReversePath(path);
}

// Each vertex moves along the outward normal of the edge that leaves it; the
// last one's edge runs to the first vertex as already moved.
void growPath(ClipperLib::Path& path)
{
    const size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint& from = path[i];
        const ClipperLib::IntPoint& to = path[(i + 1) % n];
        QLineF edge(QPointF(double(from.X), double(from.Y)), QPointF(double(to.X), double(to.Y)));
        // A vertex repeated has no direction to move in.
        if (edge.length() == 0.0)
            continue;
        // QLineF angles run counter-clockwise with y pointing down, so an edge heading right, (1,
        // 0), turns to (0, -1) and its vertex moves by -100000 in Y. That is outward only for the
        // winding makePositive() leaves, so it must run first.
        edge.setAngle(edge.angle() + 90.0);
        const QLineF unit = edge.unitVector();
        path[i].X += ClipperLib::cInt(std::llround(unit.dx() * OutlineGrowth));
        path[i].Y += ClipperLib::cInt(std::llround(unit.dy() * OutlineGrowth));
    }
}

} // namespace

// ----------------------------------------------------------------- build

QList<Edge> FreeMeshData::_unit_grid_edges()
{
    _unit_grid_lines.clear();
    std::set<int> vertical;
    std::set<int> horizontal;
    // Positions are kept as whole ten-thousandths, so nodes at the same fraction of different
    // edges fall together in the set. An edge of 4 nodes gives 0, 3333, 6667 and 10000. An edge
    // with fewer than two nodes is skipped, which also keeps n - 1 from being zero.
    const auto collect = [](const QList<vCurve>& edges, std::set<int>& keys) {
        for (const vCurve& edge : edges) {
            const int n = edge.isNull() ? 0 : edge->nodesCount();
            for (int i = 0; n > 1 && i < n; ++i)
                keys.insert(int(std::round(i * 10000.0 / (n - 1))));
        }
    };
    // Row edges run along u, so their nodes mark where vertical lines cross the unit square;
    // column edges give the horizontal ones in the same way.
    collect(rowEdges(), vertical);
    collect(columnEdges(), horizontal);

    QList<Edge> result;
    const auto addLine = [&](const QPointF& a, const QPointF& b) {
        const vCurve line(a, b, QColor(Qt::black), QColor(0, 0, 0, 0));
        _unit_grid_lines.append(line);
        result.append(Edge(a, b, 0, 1, 0, line, 0));
    };
    for (int key : vertical) {
        // Keys 0 and 10000 are the sides of the square itself, so only inner lines are made.
        if (key >= 1 && key <= 9999)
            addLine(QPointF(key / 10000.0, 0.0), QPointF(key / 10000.0, 1.0));
    }
    for (int key : horizontal) {
        if (key >= 1 && key <= 9999)
            addLine(QPointF(0.0, key / 10000.0), QPointF(1.0, key / 10000.0));
    }
    return result;
}

void FreeMeshData::buildStrokes(RenderStrokesData* ctx)
{
    if (!ctx)
        return;
    // The fields below are set on a copy, so the caller's context object is not overwritten with
    // this mesh's picture, grid and wrinkles.
    RenderStrokesData context(*ctx);
    context.sourcePict = sourcePict();
    context.formTransform = meshToTemplTx();
    setTransformSilently(QTransform());

    // Templates map through a copy: the mesh's own grid keeps its cache.
    FormCalculator form;
    cloneFormCalculatorTo(form);
    _update_bounds(form);
    // The context holds the bare address of a local, so it is valid only until this method returns
    // and nothing may keep it after the base build.
    context.formCalculator = &form;

    context.pictTransform = context.sourcePict.isNull() ? QTransform()
                                                        : context.sourcePict->transformTo(TGraphicsBase());
    context.gridEdges = _unit_grid_edges();

    context.wrinkles.clear();
    for (const TGraphicsBase& wrinkle : wrinkles()) {
        // The wrinkle step walks them as curves.
        CurveData* curve = curveOf(wrinkle);
        if (!curve)
            continue;
        const vCurve normalized = curve->getNormalizedCurve(10, QTransform());
        for (unsigned int id : {1001u, 1002u})
            normalized->setPropertyVariant(id, curve->getPropertyVariant(id, QVariant(QString())));
        context.wrinkles.append(normalized);
    }

    if (_z_mask_enabled) {
        // getFormMask() makes the same test on the same flag, so whichever runs first after a
        // change rebuilds the z-mask and the other uses the stored result.
        if (_z_mask_dirty) {
            _z_mask_dirty = false;
            createZMask(_z_order, _z_mask_quality);
        }
        context.zMaskEnabled = true;
        context.zEdgesPositive = _z_edges_positive;
        context.zEdgesOther = _z_edges_other;
        context.zPolygonsPositive = _z_unit_positive;
        context.zPolygonsOther = _z_unit_other;
    } else {
        // Set explicitly because the copied context may have arrived with the flag on.
        context.zMaskEnabled = false;
    }

    StrokesGroupData::buildStrokes(&context);
}

// ------------------------------------------------------------- transform

void FreeMeshData::applyTransform(const QTransform& given)
{
    // A copy: the argument may be the mesh's own transform, which is reset below.
    const QTransform t = given;
    if (transform().isIdentity() && t.isIdentity())
        return;
    // Only `t` moves the curves; whatever the mesh's own transform held is dropped here. A caller
    // that wants it folded into the grid has to pass it as the argument.
    setTransformSilently(QTransform());
    forEachPlacedCurve(t, true, [](const TGraphicsBase& curve, const QTransform& by) {
        curve->applyTransform(curve->transform() * by);
    });
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        if (StrokesTemplateData* strokes = _template_of(child))
            strokes->setTransform(strokes->transform() * t, false);
    }
    followPlacement(t);
}

bool FreeMeshData::_raster_mask_follows(const QTransform& t, const QTransform& pictureMoved,
                                        QTransform& follow) const
{
    const TGraphicsGroup& objects = maskObjects();
    if (!isMaskPinned() || objects.isNull() || objects->getChildsCount() == 0)
        return false;
    // The raster mask lies in the picture's pixels: a pinned one moves there
    // as far as the form moves over the picture. The picture is placed as it
    // is now, after whatever moved it along; the form's move is taken back
    // by the picture's first, so a form that goes where its picture goes
    // keeps its mask's pixels.
    bool invertible = false;
    const QTransform toPixels = sceneToMaskTx();
    const QTransform fromPixels = toPixels.inverted(&invertible);
    if (!invertible)
        return false;
    const QTransform pictureBack = pictureMoved.inverted(&invertible);
    if (!invertible)
        return false;
    // Read from left to right: pixels to scene, the picture's move undone, the form's move, back
    // to pixels. With a picture drawn at twice its size that stays put, a form move of 10 units
    // right gives 2x + 10 and then x + 5, so 5 pixels. If the picture moved by the same 10, the
    // two middle factors cancel and the result is the identity.
    follow = fromPixels * pictureBack * t * toPixels;
    return true;
}

void FreeMeshData::forEachPlacedCurve(const QTransform& t, bool rasterMask, const PlacedCurveVisitor& visit,
                                      const QTransform& pictureMoved) const
{
    for (const vCurve& edge : _all_edges(*this))
        visit(edge, t);
    // Without the pin only the grid edges move, and the mask curves and wrinkles stay where they
    // are.
    if (!isMaskPinned())
        return;
    for (const QList<TGraphicsBase>* curves : {&vectorMask(), &wrinkles()}) {
        for (const TGraphicsBase& curve : *curves) {
            if (!curve.isNull())
                visit(curve, t);
        }
    }
    QTransform follow;
    if (!rasterMask || !_raster_mask_follows(t, pictureMoved, follow))
        return;
    for (const TGraphicsBase& curve : maskObjects()->children()) {
        if (curveOf(curve))
            visit(curve, follow);
    }
}

void FreeMeshData::followPlacement(const QTransform& t, const QTransform& pictureMoved)
{
    for (const vCurve& edge : _all_edges(*this))
        updatePart(edge.vxGraphics::data());
    // A centre at exactly (0, 0) stays there whatever the transform; (50, 50) moved by (10, 0)
    // becomes (60, 50).
    if (_cx != 0.0 || _cy != 0.0) {
        const QPointF centre = t.map(QPointF(_cx, _cy));
        _cx = centre.x();
        _cy = centre.y();
    }
    updateMask(t);
    setNeedRender(RenderSources);
    // Transform types are ordered, so this is true for scaling, rotation, shear and projection. A
    // pure shift keeps the strip maps.
    if (t.type() > QTransform::TxTranslate)
        _drop_drawing_caches();
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        if (child.isNull() || child->objectType() != FreeCurveTemplateType)
            continue;
        const TGraphicsGroup curves = _template_curves(child);
        if (curves.isNull())
            continue;
        for (const TGraphicsBase& curve : curves->children()) {
            if (curve.isNull())
                continue;
            // These curves are marked, checked and updated here, in that order, for each user
            // curve of a free-curve template.
            curve->doChanged_s();
            checkPart(curve.vxGraphics::data());
            updatePart(curve.vxGraphics::data());
        }
    }
    // A mask that keeps its pixels while its picture moves still lies
    // elsewhere in the scene.
    QTransform follow;
    if (_raster_mask_follows(t, pictureMoved, follow) && (!follow.isIdentity() || !pictureMoved.isIdentity()))
        rasterMaskChanged();
    if (_z_mask_enabled) {
        // The stored scene polygons are carried along at once, so they match the moved mesh until
        // the z-mask, marked stale below, is rebuilt. The unit-square polygons do not depend on
        // the placement and need no mapping.
        for (QPolygonF& polygon : _z_scene_positive)
            polygon = t.map(polygon);
        for (QPolygonF& polygon : _z_scene_other)
            polygon = t.map(polygon);
    }
    _z_mask_dirty = true;
    _form_mask_dirty = true;
    clearMaskRect();
    doChanged_s();
}

void FreeMeshData::updateMask(const QTransform&) {}

// ------------------------------------------------------------- form mask

bool FreeMeshData::_slow_updates_disabled() const
{
    // With no project handler the slow updates count as allowed.
    const QObject* controller = vEnvironment::projectHandlerObject();
    return controller && controller->property("_dsbl_slow_update").toBool();
}

QList<TGraphicsBase> FreeMeshData::getFormMask()
{
    if (!_form_mask_dirty)
        return _form_mask;
    _form_mask.clear();
    _form_mask_dirty = false;
    // While slow updates are disabled, a mesh with a z-mask gets the plain outline instead. The
    // z-mask's own dirty flag is then left alone, so a later build still rebuilds it.
    if (_z_mask_enabled && !_slow_updates_disabled()) {
        if (_z_mask_dirty) {
            _z_mask_dirty = false;
            createZMask(_z_order, _z_mask_quality);
        }
        _form_mask = _z_form_mask;
    } else {
        _build_form_mask(_form_mask, QList<ClipPolygon*>());
    }
    return _form_mask;
}

void FreeMeshData::_build_form_mask(QList<TGraphicsBase>& out, const QList<ClipPolygon*>& cells) const
{
    QPolygonF outline;
    if (rowEdges().size() >= 2 && columnEdges().size() >= 2) {
        // Reversing is done on clones, because the mesh's own edges must keep running left to
        // right and downwards. The four sides then form one ring: top, right, bottom backwards,
        // left backwards.
        const vCurve bottom = rowEdges().last().isNull() ? vCurve() : rowEdges().last()->clone();
        const vCurve left = columnEdges().first().isNull() ? vCurve() : columnEdges().first()->clone();
        bottom->reverse();
        left->reverse();
        sampleSide(rowEdges().first(), true, outline);
        sampleSide(columnEdges().last(), false, outline);
        sampleSide(bottom, false, outline);
        sampleSide(left, false, outline);
    }

    ClipperLib::Paths paths = polygonToClip(outline, ClipScale);
    if (!paths.empty()) {
        // A self-crossing outline is first split into simple paths, since growing needs a definite
        // outside for each one.
        ClipperLib::SimplifyPolygons(paths, ClipperLib::pftNonZero);
        for (ClipperLib::Path& path : paths) {
            makePositive(path);
            growPath(path);
        }
    }
    for (const ClipPolygon* cell : cells) {
        // The cells' paths go in as they are, so they must already be in ClipScale integers.
        if (cell)
            paths.insert(paths.end(), cell->paths.begin(), cell->paths.end());
    }
    // With one winding for all, the union only adds area: even a path that was a hole is filled
    // rather than cut out.
    for (ClipperLib::Path& path : paths)
        makePositive(path);

    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    // On failure nothing is added to `out`.
    if (!clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return;
    QPainterPath path;
    for (const QPolygonF& polygon : clipToPolygon(united, ClipScale))
        path.addPolygon(polygon);
    vCurve::convertPath(path, out, true, QColor(Qt::red), QColor(0, 0, 0, 0), 1.0);
}

// ---------------------------------------------------------- change cycle

bool FreeMeshData::checkChanges_s()
{
    // Called first and kept in a variable, so the edges are checked even when the base class
    // already reports a change.
    const bool group = StrokesGroupData::checkChanges_s();
    QList<vCurve> changed;
    for (const vCurve& edge : _all_edges(*this)) {
        checkPart(edge.vxGraphics::data());
        // Edited edges are gathered before any is followed. _follow_edge() marks the partners it
        // moves as changed, and following those in the same loop would let moved edges push their
        // neighbours in turn.
        if (edge->changeState() == 4)
            changed.append(edge);
    }
    if (!changed.isEmpty()) {
        // The crossing table must match the current nodes before _follow_edge() looks up which
        // node of a partner to move.
        updateIndexes();
        for (const vCurve& edge : qAsConst(changed))
            _follow_edge(edge);
        setNeedRender(RenderSources);
    }
    bool edges = false;
    // A second pass over the whole grid, because following may have changed edges that were
    // untouched in the first one.
    for (const vCurve& edge : _all_edges(*this)) {
        checkPart(edge.vxGraphics::data());
        if (edge->changeState() != 4)
            continue;
        _z_mask_dirty = true;
        _form_mask_dirty = true;
        updatePart(edge.vxGraphics::data());
        edges = true;
    }
    return group || edges;
}

void FreeMeshData::_follow_edge(const vCurve& edge)
{
    const int row = rowEdges().indexOf(edge);
    if (row >= 0) {
        const int count = edge->nodesCount();
        if (count == 0)
            return;
        // A crossing pair holds the node number in the row edge, then the one in the column edge.
        // For (3, 2), node 2 of the column edge moves to where node 3 of this row edge lies. The
        // second limit guards against fewer edges than the cell count implies.
        for (int c = 0; c <= columnsCount() && c < columnEdges().size(); ++c) {
            const Crossing x = _crossing(c, row);
            const vCurve& partner = columnEdges().at(c);
            if (x.first < 0 || x.second < 0 || partner.isNull())
                continue;
            // The remainder wraps a number past the last node: with 4 nodes, 4 reads node 0.
            partner->moveNodeTo(x.second, edge->nodes().at(x.first % count).position);
            partner->doChanged_s();
        }
        return;
    }
    const int column = columnEdges().indexOf(edge);
    if (column < 0)
        return;
    for (int r = 0; r <= FormCalculator::rowsCount() && r < rowEdges().size(); ++r) {
        const Crossing x = _crossing(column, r);
        const vCurve& partner = rowEdges().at(r);
        // The mirror case, where the column edge leads and the row edge's node moves. A node
        // number past the end of the column edge is skipped here instead of wrapped.
        if (x.first < 0 || x.second < 0 || partner.isNull() || x.second >= edge->nodesCount())
            continue;
        partner->moveNodeTo(x.first, edge->nodes().at(x.second).position);
        partner->doChanged_s();
    }
}

void FreeMeshData::update_s()
{
    bool edited = false;
    for (const vCurve& edge : _all_edges(*this)) {
        if (edge->changeState() > 3)
            edited = true;
        updatePart(edge.vxGraphics::data());
    }
    _form_mask_dirty = edited;
    // Bounds and crossing indexes are renewed from the updated edges before the base class runs
    // its own update.
    _update_bounds(*this);
    updateIndexes();
    StrokesGroupData::update_s();
}

void FreeMeshData::reset_s()
{
    StrokesGroupData::reset_s();
    for (const vCurve& edge : _all_edges(*this))
        resetPart(edge.vxGraphics::data());
}

// --------------------------------------------------------------- preview

bool FreeMeshData::_has_rendered_strokes()
{
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        StrokesTemplateData* t = _template_of(child);
        if (t && t->itemsCount() > 0)
            return true;
    }
    return false;
}

void FreeMeshData::updatePreviewIcon()
{
    // With no strokes in any template the preview is cleared, so an earlier picture does not
    // linger on an empty mesh.
    if (_has_rendered_strokes())
        GraphicsBaseData::updatePreviewIcon();
    else
        setPreview(TGraphicsBase());
}
