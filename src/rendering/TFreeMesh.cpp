// The free mesh as an object: construction, its outline and corner
// transforms, flags and settings, the unbounded test, the form-rectangle
// validation, and the handle.

#include "rendering/TFreeMesh.h"

#include "geometry/Edge.h"
#include "model/PartPasses.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "view/PaintParams.h"

#include <QColor>
#include <QSet>
#include <QThread>

#include <cmath>

namespace {

// Children of this type carry the free curves that hasFreeCurves looks for and that the form
// rectangle is validated against.
const unsigned int FreeCurveTemplateType = 0x100110au;

void appendNodes(QVector<vNode>& out, const vCurve& curve)
{
    if (!curve.isNull())
        out += curve->nodes();
}

// Goes round the square in one direction. quadToQuad pairs corners by index, so unitSquare and
// mappedCorners must both keep this order; k must be 0 to 3.
QPointF unitCorner(int k)
{
    static const QPointF corners[4] = {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
    return corners[k];
}

QPolygonF unitSquare()
{
    return QPolygonF({unitCorner(0), unitCorner(1), unitCorner(2), unitCorner(3)});
}

// Takes the form non-const because mapping a point may load a cell into the form's cache.
QPolygonF mappedCorners(FormCalculator& form)
{
    QPolygonF quad;
    for (int k = 0; k < 4; ++k)
        quad << form.getNewXY(unitCorner(k).x(), unitCorner(k).y());
    return quad;
}

} // namespace

// ------------------------------------------------------------ construction

FreeMeshData::FreeMeshData()
{
    _init_mesh(QRectF(0, 0, 100, 100));
}

// The rectangle becomes the outline of the first grid; when no grid can be made from it, the mesh
// starts without edges.
FreeMeshData::FreeMeshData(const QRectF& rect)
{
    _init_mesh(rect);
}

FreeMeshData::~FreeMeshData()
{
    // A mesh that was never handed to a handle has the count 0: what the
    // steps below hand to a handle must not free it a second time.
    ref.ref();
    _release_gl_buffers();
    _release_edges();
    rowEdges().clear();
    columnEdges().clear();
    _clear_z_edges();
}

// Only edges that still name this mesh as owner are let go; one that has since been given to
// another owner keeps it. Reading the owner makes a temporary handle to the mesh, which is why the
// destructor raises the count first.
void FreeMeshData::_release_edges()
{
    for (const vCurve& edge : _all_edges(*this)) {
        if (edge->owner().vxGraphics::data() == static_cast<GraphicsData*>(this))
            edge->setOwner(TGraphicsBase());
    }
}

// Single shot with 50 ms: starting the timer again before it fires begins the wait anew, so a
// burst of starts ends in one rebuild.
void FreeMeshData::_init_mesh(const QRectF& rect)
{
    setFormRect(rect);
    _cache_timer.setParent(this);
    _cache_timer.setInterval(50);
    _cache_timer.setSingleShot(true);
    connect(&_cache_timer, &QTimer::timeout, this, &FreeMeshData::_rebuid_cache);
    setCaption(QStringLiteral("Layer"));
}


// The result is a null group for anything but a free strokes template, so callers test isNull
// before using it.
TGraphicsGroup FreeMeshData::_template_curves(const TGraphicsBase& freeTemplate)
{
    if (!TFreeStrokesTemplate::isFreeStrokesTemplate(freeTemplate))
        return TGraphicsGroup(static_cast<GraphicsGroupData*>(nullptr));
    return TFreeStrokesTemplate(freeTemplate).templateCurves();
}

// Gives null for an empty child and for children that are no templates, which lets loops over
// mixed children skip them with one test.
StrokesTemplateData* FreeMeshData::_template_of(const TGraphicsBase& child)
{
    if (child.isNull() || !StrokesTemplateData::isTemplateType(child->objectType()))
        return nullptr;
    return dynamic_cast<StrokesTemplateData*>(child.vxGraphics::data());
}

unsigned int FreeMeshData::objectType() const
{
    return 0x1004101u;
}

// The new object has its own default grid over (0, 0, 100, 100) until something else is loaded
// into it.
GraphicsData* FreeMeshData::createData() const
{
    return new FreeMeshData;
}

// The handle counts a reference, so this must not be used while the count is still 0, as in the
// constructors: dropping the handle would free the mesh.
TGraphicsBase FreeMeshData::_self() const
{
    return TGraphicsBase(const_cast<GraphicsBaseData*>(static_cast<const GraphicsBaseData*>(this)));
}

void FreeMeshData::clearAll()
{
    // The edges hold the mesh as their owner: an edge kept anywhere else
    // would keep the closed mesh alive with it.
    _release_edges();
    // Only after the release above, which finds the edges through these lists.
    rowEdges().clear();
    columnEdges().clear();
    setRowsCount(0);
    setColumnsCount(0);
    StrokesGroupData::clearAll();
}

// The mesh owns these edges, while a render context holds bare pointers to them; such a context
// must not use its lists after this call.
void FreeMeshData::_clear_z_edges()
{
    qDeleteAll(_z_edges_positive);
    qDeleteAll(_z_edges_other);
    _z_edges_positive.clear();
    _z_edges_other.clear();
}

// ------------------------------------------------------------ the grid

void FreeMeshData::_own_edges()
{
    // Without a handle: the constructors come here while the count is 0.
    for (const vCurve& edge : rowEdges()) {
        if (!edge.isNull())
            edge->linkOwner(this);
    }
    for (const vCurve& edge : columnEdges()) {
        if (!edge.isNull())
            edge->linkOwner(this);
    }
}

// To be called once the edges have moved: what was drawn or computed from their old positions no
// longer fits, and the form mask is marked for rebuilding.
void FreeMeshData::_drop_caches()
{
    _drop_drawing_caches();
    _z_scene_positive.clear();
    _z_scene_other.clear();
    _z_unit_positive.clear();
    _z_unit_other.clear();
    _form_mask_dirty = true;
    needUpdatePaintData();
}

// Lists rows first, then columns, leaving out null edges. An edge that occurs more than once is
// recognised by its object, not its shape, and is returned once, so callers do not process it
// twice.
QList<vCurve> FreeMeshData::_all_edges(const FormCalculator& form)
{
    QList<vCurve> result;
    QSet<const GraphicsData*> seen;
    for (const QList<vCurve>* list : {&form.rowEdges(), &form.columnEdges()}) {
        for (const vCurve& edge : *list) {
            if (edge.isNull() || seen.contains(edge.vxGraphics::data()))
                continue;
            seen.insert(edge.vxGraphics::data());
            result.append(edge);
        }
    }
    return result;
}

// Joins the first row, the last column, the last row backwards and the first column backwards into
// one loop. Corners therefore occur twice: four sides of two nodes each give 8 nodes, the count
// isRectForm and isUnbounded test for. With fewer than two row or column edges the curve comes
// back without nodes.
vCurve FreeMeshData::_outline_of(const FormCalculator& form)
{
    vCurve outline(QColor(Qt::black), QColor(0, 0, 0, 0));
    const QList<vCurve>& rows = form.rowEdges();
    const QList<vCurve>& columns = form.columnEdges();
    if (rows.size() < 2 || columns.size() < 2)
        return outline;
    QVector<vNode> nodes;
    appendNodes(nodes, rows.first());
    appendNodes(nodes, columns.last());
    if (!rows.last().isNull()) {
        // Reversed on a clone, since reversing the edge itself would turn it round in the grid.
        const vCurve bottom = rows.last()->clone();
        bottom->reverse();
        appendNodes(nodes, bottom);
    }
    if (!columns.first().isNull()) {
        const vCurve left = columns.first()->clone();
        left->reverse();
        appendNodes(nodes, left);
    }
    outline->nodesRef() = nodes;
    outline->updateCurve();
    return outline;
}

// The cell is dropped first because it was loaded from the former edges. Works on the form it is
// given, so meshToTemplTx can use it on a copy.
void FreeMeshData::_update_bounds(FormCalculator& form)
{
    form.resetCachedCell();
    form.setFormBounds(_outline_of(form)->boundingRect());
    form._init_transform();
}

vCurve FreeMeshData::formCurve() const
{
    return _outline_of(*this);
}

// Expects one position for each node of formCurve, handles included, in the same order. A
// different count returns false and changes nothing; positions equal to the present ones return
// true without dropping any cache.
bool FreeMeshData::moveOutline(const QVector<QPointF>& positions)
{
    const QList<vCurve>& rows = rowEdges();
    const QList<vCurve>& columns = columnEdges();
    if (rows.size() < 2 || columns.size() < 2)
        return false;
    struct Place
    {
        vCurve edge;
        int index;
    };
    QVector<Place> places;
    QVector<int> sideStarts;
    // Must walk the sides exactly as _outline_of does, or positions land on the wrong nodes. On a
    // reversed side of 4 nodes the first place is index 3. A null side still records its start, so
    // there are four starts in any case.
    const auto addSide = [&places, &sideStarts](const vCurve& edge, bool reversed) {
        sideStarts.append(places.size());
        if (edge.isNull())
            return;
        const int n = edge->nodesCount();
        for (int i = 0; i < n; ++i)
            places.append({edge, reversed ? n - 1 - i : i});
    };
    addSide(rows.first(), false);
    addSide(columns.last(), false);
    addSide(rows.last(), true);
    addSide(columns.first(), true);
    if (places.size() != positions.size() || places.isEmpty())
        return false;

    QVector<QPointF> wanted = positions;
    // The old positions are kept apart because they are needed after the nodes have been written:
    // to see what moved and to find the crossings on inner edges.
    QVector<QPointF> from(places.size());
    for (int k = 0; k < places.size(); ++k)
        from[k] = places.at(k).edge->nodes().at(places.at(k).index).position;
    // Each corner stands twice in the outline: the end of one side and the
    // start of the next (the last node and the first for the top left).
    for (int side = 0; side < 4; ++side) {
        const int start = sideStarts.at(side);
        // With four sides of two nodes the starts are 0, 2, 4 and 6, so node 0 is paired with 7, 2
        // with 1, 4 with 3 and 6 with 5.
        const int end = side == 0 ? places.size() - 1 : start - 1;
        // Happens when a side is null: a missing last side starts past the end, and a missing
        // first one leaves the second side without a predecessor.
        if (start >= places.size() || end < 0)
            continue;
        const bool startMoved = wanted.at(start) != from.at(start);
        const bool endMoved = wanted.at(end) != from.at(end);
        // Dragging one of the twins takes the other along, which keeps the corner closed. If both
        // were moved, each keeps the position asked for.
        if (startMoved && !endMoved)
            wanted[end] = wanted.at(start);
        else if (endMoved && !startMoved)
            wanted[start] = wanted.at(end);
    }

    QVector<QPair<QPointF, QPointF>> crossings;
    bool changed = false;
    for (int k = 0; k < places.size(); ++k) {
        if (wanted.at(k) == from.at(k))
            continue;
        changed = true;
        vNode& node = places.at(k).edge->nodesRef()[places.at(k).index];
        if (node.state & CrossingNode)
            crossings.append(qMakePair(from.at(k), wanted.at(k)));
        node.position = wanted.at(k);
    }
    if (!changed)
        return true;

    // An inner edge that ends on a side keeps meeting it: its crossing node
    // and the handles beside it move by the same step.
    QSet<const GraphicsData*> sides;
    // The sides already have their new positions; leaving them out below keeps their nodes from
    // being shifted a second time.
    for (const vCurve& side : {rows.first(), rows.last(), columns.first(), columns.last()})
        if (!side.isNull())
            sides.insert(side.vxGraphics::data());
    for (const vCurve& edge : _all_edges(*this)) {
        if (sides.contains(edge.vxGraphics::data()))
            continue;
        QVector<vNode>& nodes = edge->nodesRef();
        for (int i = 0; i < nodes.size(); ++i) {
            if (!(nodes.at(i).state & CrossingNode))
                continue;
            for (const QPair<QPointF, QPointF>& moved : qAsConst(crossings)) {
                // An exact comparison: a crossing node follows only if it has the very coordinates
                // that the side's node had.
                if (nodes.at(i).position != moved.first)
                    continue;
                const QPointF step = moved.second - moved.first;
                nodes[i].position = moved.second;
                // Moving the handles by the same step keeps the tangent: a node going from (10, 0)
                // to (10, 5) takes its handle from (10, 3) to (10, 8).
                for (const int j : {i - 1, i + 1}) {
                    if (j >= 0 && j < nodes.size() && nodes.at(j).kind() == vNode::Control)
                        nodes[j].position += step;
                }
                // Without stopping here a node could move twice: with steps 10 to 20 and 20 to 30
                // along a side, a node at 10 would end at 30.
                break;
            }
        }
        edge->updateCurve();
        edge->doChanged_s();
    }
    for (const vCurve& side : {rows.first(), rows.last(), columns.first(), columns.last()}) {
        if (!side.isNull()) {
            side->updateCurve();
            side->doChanged_s();
        }
    }
    // Comes after the edges are updated, because the bounds are taken from an outline built of
    // their nodes.
    _update_bounds(*this);
    _drop_caches();
    return true;
}

bool FreeMeshData::setFormCurve(const vCurve& curve, int a, int b, int c, int d)
{
    // The grid is built aside: a curve that gives none leaves the old grid.
    FormCalculator grid;
    // The second and fourth counts change places on the way: 1, 2, 3, 4 arrives at createGrid as
    // 1, 4, 3, 2.
    if (!grid.createGrid(curve, a, d, c, b))
        return false;
    _take_grid(grid.rowEdges(), grid.columnEdges());
    return true;
}

// Replaces the whole grid, inner edges included. If no grid can be made from the rectangle, the
// present one stays.
void FreeMeshData::setFormRect(const QRectF& rect)
{
    const vCurve outline(rect, QColor(Qt::black), QColor(0, 0, 0, 0));
    FormCalculator grid;
    if (!grid.createGrid(outline, 2, 2, 2, 2))
        return;
    _take_grid(grid.rowEdges(), grid.columnEdges());
}

bool FreeMeshData::_take_grid(const QList<vCurve>& rows, const QList<vCurve>& columns)
{
    if (rows.size() < 2 || columns.size() < 2)
        return false;
    // The new edges are tried in a separate calculator, so a set whose indexes cannot be built is
    // refused before the mesh is touched. There is one more edge than cells in each direction: 3
    // row edges and 2 column edges make 2 rows and 1 column.
    FormCalculator check;
    check.rowEdges() = rows;
    check.columnEdges() = columns;
    check.setRowsCount(rows.size() - 1);
    check.setColumnsCount(columns.size() - 1);
    if (!check.updateIndexes())
        return false;
    rowEdges() = rows;
    columnEdges() = columns;
    setRowsCount(rows.size() - 1);
    setColumnsCount(columns.size() - 1);
    _own_edges();
    // The lists and both counts must be in place by now, as the trial above had them before its
    // own call.
    updateIndexes();
    _update_bounds(*this);
    return true;
}

// The table is indexed by column first, then row. Outside it the answer is (-1, -1), so callers
// may ask for neighbours beyond the border.
FormCalculator::Crossing FreeMeshData::_crossing(int c, int r) const
{
    const QVector<QVector<Crossing>>& table = crossingTable();
    if (c < 0 || r < 0 || c >= table.size() || r >= table.at(c).size())
        return Crossing(-1, -1);
    return table.at(c).at(r);
}

// Starts from a null rectangle, which united ignores, so the origin is not drawn in; a mesh
// without edges gives a null rectangle.
QRectF FreeMeshData::boundingRect()
{
    QRectF bounds;
    for (const vCurve& edge : _all_edges(*this))
        bounds = bounds.united(edge->boundingRect());
    return bounds;
}

// ------------------------------------------------ corner transforms, tests

bool FreeMeshData::getAffineTransform(QTransform& out)
{
    // Maps the unit square onto the four mapped corners. The result may be projective in spite of
    // the method's name; isRectForm tests for that. False means that no such mapping exists.
    return QTransform::quadToQuad(unitSquare(), mappedCorners(*this), out);
}

QTransform FreeMeshData::meshToTemplTx()
{
    // Mapping loads cells: a copy does it, so the mesh's own cache stays.
    FormCalculator copy;
    cloneFormCalculatorTo(copy);
    _update_bounds(copy);
    QTransform result;
    // The opposite direction of getAffineTransform: for corners of a square from 0 to 100, (50,
    // 25) becomes (0.5, 0.25). Corners that cannot be mapped give the identity, which callers
    // cannot tell from a real result.
    if (!QTransform::quadToQuad(mappedCorners(copy), unitSquare(), result))
        return QTransform();
    return result;
}

// True for turned and slanted forms as well, since any parallelogram has an affine mapping. The
// determinant test rejects forms collapsed to a line or point, and the type test those that need
// perspective.
bool FreeMeshData::isRectForm()
{
    if (formCurve()->nodesCount() != 8)
        return false;
    QTransform t;
    if (!getAffineTransform(t))
        return false;
    return std::abs(t.determinant()) > 1e-12 && t.type() < QTransform::TxProject;
}

// Compares the outline with the source picture's bounds, allowing less than 0.01 of difference on
// each side. A positive answer is stored and returned from then on without comparing again,
// whereas a negative one is worked out anew at the next call.
bool FreeMeshData::isUnbounded()
{
    if (_unbounded)
        return true;
    const vCurve outline = formCurve();
    if (outline->nodesCount() == 8) {
        const TPict picture = sourcePict();
        if (!picture.isNull()) {
            const QRectF a = outline->boundingRect();
            const QRectF b = picture->boundingRect();
            if (std::abs(a.top() - b.top()) < 0.01 && std::abs(a.bottom() - b.bottom()) < 0.01
                && std::abs(a.left() - b.left()) < 0.01 && std::abs(a.right() - b.right()) < 0.01)
                _unbounded = true;
        }
    }
    return _unbounded;
}

// ------------------------------------------------------ flags and settings

void FreeMeshData::setFlag(int bit, bool on)
{
    // The argument is a bit mask, not a position: with flags at 1, setting 4 gives 5 and clearing
    // 4 gives 1 again.
    if (on)
        _flags |= bit;
    else
        _flags &= ~bit;
}

void FreeMeshData::setZMaskEnbl(bool on)
{
    // An unchanged value returns early, so it costs no render.
    if (on == _z_mask_enabled)
        return;
    _z_mask_enabled = on;
    setNeedRender(RenderSources);
    doChanged_s();
}

bool FreeMeshData::maskByForm() const
{
    // The setting lives in the vector mask interface, which is reached through a non-const call;
    // the cast only serves to read it.
    return const_cast<FreeMeshData*>(this)->vectorMaskIntf()->addFormOutline();
}

void FreeMeshData::setMaskByForm(bool on)
{
    if (on != maskByForm()) {
        vectorMaskIntf()->setAddFormOutline(on);
        _z_mask_dirty = true;
        _form_mask_dirty = true;
        clearMaskRect();
    }
    // Unlike setZMaskEnbl, this asks for a render and reports a change even when the value stays
    // the same.
    setNeedRender(RenderSources);
    doChanged_s();
}

// Only stores the point; it neither asks for a render nor reports a change.
void FreeMeshData::setCenterPoint(const QPointF& point)
{
    _cx = point.x();
    _cy = point.y();
}

// Looks at direct children only and goes by their type, so a free template counts even when it
// holds no curves yet.
bool FreeMeshData::hasFreeCurves() const
{
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        if (!child.isNull() && child->objectType() == FreeCurveTemplateType)
            return true;
    }
    return false;
}

void FreeMeshData::moveMeshToThread(QThread* thread)
{
    // Qt requires this call to be made from the thread the mesh currently lives in.
    QObject::moveToThread(thread);
    // The timer is the mesh's child and moved with it; its connection is made
    // again all the same, so that it is the only one.
    disconnect(&_cache_timer, nullptr, this, nullptr);
    connect(&_cache_timer, &QTimer::timeout, this, &FreeMeshData::_rebuid_cache);
}

// ------------------------------------------------ form rectangle validation

QRectF FreeMeshData::_free_content_rect()
{
    QRectF r;
    for (const TGraphicsBase& curve : vectorMask()) {
        if (curve.isNull())
            continue;
        const QRectF b = curve->boundingRect();
        // A rectangle without area is replaced instead of united, so the empty start value does
        // not count as content.
        r = (r.width() > 0 && r.height() > 0) ? r.united(b) : b;
    }
    // Free curves are stored in unit square coordinates and must be brought back to the mesh
    // before their bounds can be joined with those of the vector mask, which are used as they are.
    const QTransform toMesh = meshToTemplTx().inverted();
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        StrokesTemplateData* t = _template_of(child);
        // Clone templates are left out here and in validateFormRect alike, so the curves measured
        // are the ones that get adjusted.
        if (!t || t->objectType() != FreeCurveTemplateType || t->is_clone_strokes)
            continue;
        const TGraphicsGroup curves = _template_curves(child);
        if (curves.isNull())
            continue;
        const QRectF b = toMesh.mapRect(curves->boundingRect());
        r = (r.width() > 0 && r.height() > 0) ? r.united(b) : b;
    }
    return r;
}

// Answers true only for a parallelogram form whose content has an area and reaches outside the
// mesh bounds.
bool FreeMeshData::needValidateFormRect()
{
    if (!isRectForm())
        return false;
    const QRectF r = _free_content_rect();
    return r.width() > 0 && r.height() > 0 && !boundingRect().contains(r);
}

// Grows the form to take in its content while the free curves stay where they are in the mesh. It
// does not test isRectForm itself: the grid is replaced by a rectangular one, so ask
// needValidateFormRect first.
void FreeMeshData::validateFormRect()
{
    const QRectF r = _free_content_rect();
    if (!(r.width() > 0 && r.height() > 0))
        return;
    const QRectF b = boundingRect();
    if (b.contains(r))
        return;
    // Must be taken before setFormRect, while the mapping still belongs to the old form.
    const QTransform back = meshToTemplTx().inverted();
    setFormRect(b.united(r));
    // The left factor applies first: old unit coordinates to the mesh, then to the new unit
    // square. If a form 100 wide grows to 200 from the same left edge, x = 0.5 goes to 50 and then
    // to 0.25.
    const QTransform follow = back * meshToTemplTx();
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        StrokesTemplateData* t = _template_of(child);
        if (!t || t->objectType() != FreeCurveTemplateType || t->is_clone_strokes)
            continue;
        const TGraphicsGroup curves = _template_curves(child);
        if (curves.isNull())
            continue;
        for (const TGraphicsBase& curve : curves->children()) {
            if (curve.isNull())
                continue;
            curve->applyTransform(follow);
            curve->doChanged_s();
            checkPart(curve.vxGraphics::data());
            updatePart(curve.vxGraphics::data());
        }
    }
}

// ------------------------------------------------------------------ handle

TFreeMesh::TFreeMesh() : TStrokesGroup(new FreeMeshData) {}

TFreeMesh::TFreeMesh(const QRectF& rect) : TStrokesGroup(new FreeMeshData(rect)) {}

TGraphicsPersistent TFreeMesh::createInstance()
{
    return TFreeMesh();
}

// The pointer is the mesh object itself seen as its calculator base. It is valid only as long as
// some handle keeps the mesh, and null for an empty handle.
FormCalculator* TFreeMesh::formCalculator() const
{
    return data();
}

// Const because the handle stays the same; the change is made in the mesh it shares with other
// handles.
void TFreeMesh::setFormCurve(const vCurve& curve, int a, int b, int c, int d) const
{
    if (data())
        data()->setFormCurve(curve, a, b, c, d);
}

vCurve TFreeMesh::formCurve() const
{
    // An empty handle yields a curve without nodes instead of a null one, so the result can be
    // used without a test.
    return data() ? data()->formCurve() : vCurve(QColor(Qt::black), QColor(0, 0, 0, 0));
}

void TFreeMesh::setFormRect(const QRectF& rect) const
{
    if (data())
        data()->setFormRect(rect);
}

QPointF TFreeMesh::getNewXY(const QPointF& point) const
{
    // Without a mesh the point comes back unmapped.
    return data() ? data()->FormCalculator::getNewXY(point.x(), point.y()) : point;
}

void TFreeMesh::setFlag(int bit, bool on) const
{
    if (data())
        data()->setFlag(bit, on);
}

bool TFreeMesh::flag(int bit) const
{
    return data() && data()->flag(bit);
}

QTransform TFreeMesh::meshToTemplTx() const
{
    return data() ? data()->meshToTemplTx() : QTransform();
}

bool TFreeMesh::applyFormData(const FormGeneratorData& generated) const
{
    return data() && data()->applyFormData(generated);
}

int TFreeMesh::rowsCount() const
{
    return data() ? data()->FormCalculator::rowsCount() : 0;
}

int TFreeMesh::colsCount() const
{
    return data() ? data()->columnsCount() : 0;
}

// The list is a copy, so adding to it leaves the grid alone, but its handles lead to the mesh's
// own edges.
QList<vCurve> TFreeMesh::rowsEdges() const
{
    return data() ? data()->rowEdges() : QList<vCurve>();
}

QList<vCurve> TFreeMesh::colsEdges() const
{
    return data() ? data()->columnEdges() : QList<vCurve>();
}

void TFreeMesh::removeEdge(const vCurve& curve) const
{
    if (data())
        data()->removeEdge(curve);
}

bool TFreeMesh::isRectForm() const
{
    return data() && data()->isRectForm();
}

// On an empty handle the answer is false and out keeps its former value.
bool TFreeMesh::getAffineTransform(QTransform& out) const
{
    return data() && data()->getAffineTransform(out);
}

void TFreeMesh::setZMaskEnbl(bool on) const
{
    if (data())
        data()->setZMaskEnbl(on);
}

bool TFreeMesh::isZMaskEnbl() const
{
    return data() && data()->isZMaskEnbl();
}

int TFreeMesh::zOrder() const
{
    return data() ? data()->zOrder() : 0;
}

int TFreeMesh::zMaskQuality() const
{
    // An empty handle reports quality 1, not 0 as the order and the counts do.
    return data() ? data()->zMaskQuality() : 1;
}

void TFreeMesh::createZMask(int order, int quality) const
{
    if (data())
        data()->createZMask(order, quality);
}

void TFreeMesh::writeEdges(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    if (data())
        data()->writeEdges(element, doc, storage);
}

bool TFreeMesh::readEdges(const QDomElement& element, StorageData* storage) const
{
    return data() && data()->readEdges(element, storage);
}

bool TFreeMesh::getSegByRowNode(unsigned int id, int node, int& col, int& row) const
{
    return data() && data()->getSegByRowNode(id, node, col, row);
}

QPointF TFreeMesh::centerPoint() const
{
    return data() ? data()->centerPoint() : QPointF();
}

void TFreeMesh::setCenterPoint(const QPointF& point) const
{
    if (data())
        data()->setCenterPoint(point);
}

// Moves the shared object, so it affects the other handles to this mesh too.
void TFreeMesh::moveToThread(QThread* thread) const
{
    if (data())
        data()->moveMeshToThread(thread);
}

bool TFreeMesh::hasFreeCurves() const
{
    return data() && data()->hasFreeCurves();
}

bool TFreeMesh::isUnbounded() const
{
    return data() && data()->isUnbounded();
}

bool TFreeMesh::maskByForm() const
{
    return data() && data()->maskByForm();
}

void TFreeMesh::setMaskByForm(bool on) const
{
    if (data())
        data()->setMaskByForm(on);
}

void TFreeMesh::validateFormRect() const
{
    if (data())
        data()->validateFormRect();
}

bool TFreeMesh::needValidateFormRect() const
{
    return data() && data()->needValidateFormRect();
}

void TFreeMesh::insertRight(int c, const vCurve&) const
{
    if (data())
        data()->insertRight(c);
}

void TFreeMesh::insertLeft(int c, const vCurve&) const
{
    if (data())
        data()->insertLeft(c);
}

void TFreeMesh::insertUnder(int r, const vCurve&) const
{
    if (data())
        data()->insertUnder(r);
}

void TFreeMesh::insertAbove(int r, const vCurve&) const
{
    if (data())
        data()->insertAbove(r);
}

// False on an empty handle, with out left as it was; check the result before passing the nodes on
// to setRowSectorUnit.
bool TFreeMesh::getRowSectorUnit(int col, int row, QVector<vNode>& out) const
{
    return data() && data()->getRowSectorUnit(col, row, out);
}

void TFreeMesh::setRowSectorUnit(int col, int row, const QVector<vNode>& unit) const
{
    if (data())
        data()->setRowSectorUnit(col, row, unit);
}
