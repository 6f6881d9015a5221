/*
 * Repeats a source path as rows of phase-shifted clones, draws them through a display list and
 * lets the mouse change their phase and edges. Edits only set _rows_dirty or _layout_dirty;
 * update_s then rebuilds and places the clones, and paintGl recompiles the list when it is out of
 * date. Hovering sets _hover_part, which decides whether a drag is accepted and what it moves. A
 * hit test records the mode and the strand under the pointer, and click then makes that strand the
 * active one. The vBraid handle forwards to BraidData and marks what its setters make stale.
 */
#include "legacy/vBraid.h"

#include "geometry/GlFunctions.h"
#include "geometry/vCurveGlCache.h"
#include "model/ObjectInfo.h"
#include "model/PartPasses.h"
#include "model/vEnvironment.h"
#include "view/PaintParams.h"

#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>

#include <cmath>

namespace {

constexpr unsigned int BraidType = 0x1000008U;
// Largest distance a hit test may report: anything inside a clone's bounds.
constexpr double HitLimit = 16777215.0;

// The product is taken in 64 bits because two large int counts, such as 100000 and 100000, would
// overflow 32.
bool fitsClones(int countInRow, int rowsCount)
{
    return qint64(countInRow) * qint64(rowsCount) <= BraidData::MaxClones;
}

void loadColour(QOpenGLFunctions_2_1* f, const QColor& c)
{
    f->glColor4f(GLfloat(c.redF()), GLfloat(c.greenF()), GLfloat(c.blueF()), GLfloat(c.alphaF()));
}

void outline(QOpenGLFunctions_2_1* f, const QRectF& r)
{
    f->glBegin(GL_LINE_STRIP);
    f->glVertex2d(r.x(), r.y());
    f->glVertex2d(r.x() + r.width(), r.y());
    f->glVertex2d(r.x() + r.width(), r.y() + r.height());
    f->glVertex2d(r.x(), r.y() + r.height());
    f->glVertex2d(r.x(), r.y());
    f->glEnd();
}

// Closed containment, so that a braid of zero height can still be pointed at.
bool holds(const QRectF& r, const QPointF& p)
{
    const QRectF n = r.normalized();
    return p.x() >= n.left() && p.x() <= n.right() && p.y() >= n.top() && p.y() <= n.bottom();
}

} // namespace

BraidData::BraidData(const vPath& source, double up, double down, int countInRow, int rowsCount)
    : _source_path(source.isNull() ? vPath() : source), _up(up), _down(down)
{
    // The strands per row are settled first and the rows get what is left of the limit: 300 per
    // row and 50 rows become 300 and 10000 / 300 = 33, or 9900 clones. The quotient is at least 1,
    // so the second range is valid too.
    _count_in_row = qBound(1, countInRow, MaxClones);
    _rows_count = qBound(1, rowsCount, MaxClones / _count_in_row);
    // Both are being built into this braid; a handle made now would free it.
    _source_path->linkOwner(this);
    _clones->linkOwner(this);
}

// The display list is given back while _list_context still names the context it was made in; the
// handles are dropped after that, the clones before the source path.
BraidData::~BraidData()
{
    _release_list();
    _clones = TGraphicsGroup(static_cast<GraphicsGroupData*>(nullptr));
    _source_path = vPath(static_cast<PathData*>(nullptr));
    _active_clone = vPath(static_cast<PathData*>(nullptr));
    _hit_clone = vPath(static_cast<PathData*>(nullptr));
}

unsigned int BraidData::objectType() const
{
    return BraidType;
}

// Only the constructor's arguments carry over, so the new data starts at phase 0, in whole mode
// and with both dirty flags set.
GraphicsData* BraidData::createData() const
{
    return new BraidData(_source_path, _up, _down, _count_in_row, _rows_count);
}

bool BraidData::checkChanges_s()
{
    // Clones still to be made or placed are a change of the braid itself.
    bool changed = _rows_dirty != 0 || _layout_dirty != 0;
    for (GraphicsData* part : {static_cast<GraphicsData*>(_source_path.data()),
                               static_cast<GraphicsData*>(_clones.data())}) {
        if (!part)
            continue;
        // Called for both parts even when a change is already known, since the flag is combined
        // only afterwards.
        checkPart(part);
        changed = changed || part->changeState() == 4;
    }
    return changed;
}

// The order matters. The source comes first because the clones are filled from it and the layout
// reads its bounds; rebuildClones sets _layout_dirty, so a change that marks only the rows is
// still laid out in the same pass; the group is updated last, once its clones are in place.
// _rows_dirty is not cleared here but in paintGl, so until a paint gets that far every update
// rebuilds the clones.
void BraidData::update_s()
{
    if (PathData* source = _source_path.data())
        updatePart(source);
    if (_rows_dirty)
        rebuildClones();
    if (_layout_dirty)
        layoutClones();
    if (GraphicsGroupData* group = _clones.data())
        updatePart(group);
}

void BraidData::reset_s()
{
    if (PathData* source = _source_path.data())
        resetPart(source);
    if (GraphicsGroupData* group = _clones.data())
        resetPart(group);
    _layout_dirty = 0;
}

double BraidData::rowHeight()
{
    // Written as a negated comparison so that a NaN height is measured again as well. Negative or
    // non-finite results are answered as 0.
    if (!(_row_height > 0.0) && _source_path.data())
        _row_height = _source_path->boundingRect().height();
    return std::isfinite(_row_height) ? std::max(_row_height, 0.0) : 0.0;
}

void BraidData::rebuildClones()
{
    GraphicsGroupData* group = _clones.data();
    if (!group || !_source_path.data())
        return;
    // A copy, not a reference: clear() empties the group's own list while the old clones are still
    // needed below.
    const QList<TGraphicsBase> old = group->children();
    group->clear();
    const int total = _count_in_row * _rows_count;
    for (int k = 0; k < total; ++k) {
        vPath clone(static_cast<PathData*>(nullptr));
        // Clones are reused by position, and only when their type matches the source's. Going from
        // 6 to 8 clones refills the first six and makes two new ones.
        if (k < old.size() && old.at(k).data() && old.at(k)->objectType() == _source_path->objectType()) {
            clone = vPath(old.at(k));
            clone.clearData();
            clone.appendData(_source_path);
        } else {
            clone = _source_path.clonePath(0);
        }
        group->addChild(clone);
    }
    // Refilled and new clones both still need their transform and phase from layoutClones.
    _layout_dirty = 1;
    _list_stale = true;
}

void BraidData::layoutClones()
{
    GraphicsGroupData* group = _clones.data();
    if (!group || !_source_path.data())
        return;
    const double h = rowHeight();
    const double y0 = _source_path->boundingRect().top();
    // The strand's vertical scale: (H down - H up) / H, which is down - up
    // for every height, a flat source path included.
    const double s = _down - _up;
    // Chosen so that the source's top lands at h * (i + up) and its bottom at h * (i + down) in
    // row i. With h = 40, top 10, up 0.25 and down 0.75, s is 0.5 and base 10 - 5 = 5; in row 1 ty
    // is 45, so 10 maps to 50 and 50 maps to 70.
    const double base = h * _up - y0 * s;
    const QList<TGraphicsBase>& clones = group->children();
    for (int i = 0; i < _rows_count; ++i) {
        const double ty = base + h * i;
        for (int j = 0; j < _count_in_row; ++j) {
            // Clones are stored row by row, in the order rebuildClones adds them. If the group
            // holds fewer than the counts ask for, the rest are skipped.
            const int k = i * _count_in_row + j;
            if (k >= clones.size())
                break;
            const vPath clone(clones.at(k));
            if (!clone.data())
                continue;
            QTransform t;
            // QTransform applies the later call to points first, so y is scaled and then shifted,
            // and ty itself is not scaled.
            t.translate(0, ty);
            t.scale(1, s);
            clone->setTransform(t);
            // The strands of a row are spread evenly over one period: four of them at phase 0.1
            // get 0.1, 0.35, 0.6 and 0.85.
            clone.setPhase(_phase + double(j) / _count_in_row);
            clone->setDynamicProperty("row_index", i);
        }
    }
    _layout_dirty = 0;
    _list_stale = true;
}

// Runs from the upper edge in the first row to the lower edge in the last. With h = 40, three
// rows, up 0.25 and down 0.75 it starts at y = 10 and is 120 - 10 - 10 = 100 high.
QRectF BraidData::boundingRect()
{
    const double h = rowHeight();
    const double width = _source_path.data() ? _source_path->boundingRect().width() : 0.0;
    return QRectF(0, h * _up, width, h * _rows_count - h * (1.0 - _down) - h * _up);
}

// Unlike boundingRect this covers whole rows, whatever up and down are. Sideways it reaches from
// the left of the last clone to the right of the first, and normalizing keeps the width from being
// negative.
QRectF BraidData::braidRect()
{
    const double h = rowHeight();
    const QList<TGraphicsBase> clones = _clones.data() ? _clones->children() : QList<TGraphicsBase>();
    if (clones.isEmpty() || clones.first().isNull() || clones.last().isNull()) {
        // Before the first rebuild the rows of the source path stand in.
        const QRectF source = _source_path.data() ? _source_path->boundingRect() : QRectF();
        return QRectF(source.x(), 0, source.width(), h * _rows_count);
    }
    const QRectF first = clones.first()->transform().mapRect(clones.first()->boundingRect());
    const QRectF last = clones.last()->transform().mapRect(clones.last()->boundingRect());
    return QRectF(last.x(), 0, first.x() + first.width() - last.x(), h * _rows_count).normalized();
}

// A list number has meaning only together with its context, so both are cleared as a pair; a
// second call then releases nothing.
void BraidData::_release_list()
{
    if (_display_list != 0)
        vCurveGlCache::releaseLists(_list_context, {_display_list});
    _display_list = 0;
    _list_context = nullptr;
}

void BraidData::paintGl(PaintParams* params)
{
    if (!params)
        return;
    // Set before the context checks, so the hover bands and outline margins follow the zoom even
    // when nothing can be drawn. A scale of 2 gives 0.5 scene units per pixel.
    if (params->scale > 0.0 && std::isfinite(params->scale))
        _pixel_size = 1.0 / params->scale;
    QOpenGLContext* context = params->context;
    // OpenGL calls go to whichever context is current, so drawing is refused unless that is the
    // one named in params.
    if (!context || QOpenGLContext::currentContext() != context)
        return;
    QOpenGLFunctions_2_1* f = glFunctionsOf(context);
    if (!f)
        return;
    QPainter* painter = params->painter;
    if (painter)
        painter->beginNativePainting();
    vCurveGlCache::track(context);
    if (_list_context != context) {
        // A list of another context means nothing here: it is freed there.
        _release_list();
        _list_context = context;
    }

    f->glMatrixMode(GL_MODELVIEW);
    f->glPushMatrix();
    if (painter) {
        GLfloat m[16];
        glColumnMatrix(painter->combinedTransform(), m);
        // This replaces the matrix instead of multiplying it; the push above and the pop at the
        // end give the caller's matrix back.
        f->glLoadMatrixf(m);
    }

    if (isSelected()) {
        // Dividing by the zoom through _pixel_size keeps the margin at five screen pixels: 2.5
        // units at scale 2.
        const double margin = 5.0 * _pixel_size;
        const QRectF r = boundingRect().adjusted(-margin, -margin, margin, margin);
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (_mode == StrandMode) {
            f->glLineWidth(1);
            loadColour(f, QColor(0, 0, 255, 80));
            outline(f, r);
            if (!_active_clone.isNull()) {
                f->glLineWidth(2);
                const QRectF a = _active_clone->transform().mapRect(_active_clone->boundingRect());
                loadColour(f, QColor(Qt::blue));
                outline(f, a);
                if (_hover_part == HoverUpperEdge || _hover_part == HoverLowerEdge) {
                    // The marker for the hovered edge is drawn two pixels inside the strand, clear
                    // of the outline.
                    const double y = _hover_part == HoverUpperEdge ? a.y() + 2 * _pixel_size
                                                                   : a.y() + a.height() - 2 * _pixel_size;
                    f->glColor4f(0, 0, 1, 1);
                    f->glBegin(GL_LINES);
                    f->glVertex2d(a.x(), y);
                    f->glVertex2d(a.x() + a.width(), y);
                    f->glEnd();
                }
            }
        } else {
            f->glLineWidth(2);
            loadColour(f, QColor(0, 0, 255, 255));
            outline(f, r);
        }
        f->glDisable(GL_BLEND);
    }

    // The clones draw themselves loading their whole matrix, view included,
    // so the list holds the view's transform too and is compiled again when
    // that changes.
    const QTransform view = painter ? painter->transform() : QTransform();
    if (_rows_dirty || _list_stale || _display_list == 0 || view != _list_view) {
        _rows_dirty = 0;
        _list_stale = false;
        _list_view = view;
        // The list number is kept from one compile to the next, as glNewList replaces the old
        // contents. If none can be had it stays 0 and nothing is called below.
        if (_display_list == 0)
            _display_list = f->glGenLists(1);
        if (_display_list != 0) {
            // Each clone is handed a painter of its own that carries only
            // the transform to draw with: the canvas painter is in native
            // mode here and must not be entered again while a list compiles.
            QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
            QPainter proxy(&scratch);
            PaintParams inner;
            inner.context = context;
            inner.scale = params->scale;
            inner.devicePixelRatio = params->devicePixelRatio;
            inner.opacity = params->opacity;
            inner.painter = &proxy;
            f->glNewList(_display_list, GL_COMPILE);
            for (const TGraphicsBase& child : _clones->children()) {
                const vPath clone(child);
                if (!clone.data())
                    continue;
                loadColour(f, clone.penColor());
                f->glPushMatrix();
                // Qt multiplies from left to right, so a point goes through the clone's own
                // transform first and then through the view.
                proxy.setTransform(clone->transform() * view);
                clone->paintGl(&inner);
                f->glPopMatrix();
            }
            f->glEndList();
        }
    }
    f->glLineWidth(1);
    // Outside the block above, so a frame in which nothing changed only replays the stored list.
    if (_display_list != 0)
        f->glCallList(_display_list);

    f->glPopMatrix();
    if (painter)
        painter->endNativePainting();
}

double BraidData::distance(const QPointF& point, double tolerance)
{
    return _clones.data() ? _clones->distance(point, tolerance) : tolerance;
}

bool BraidData::getHitObject(const QPointF& point, ObjectInfo& info)
{
    return _clones.data() && _clones->getHitObject(point, info);
}

bool BraidData::getHitObjectCmp(const QPointF& point, ObjectInfo& info, bool (*cmp)(const TGraphicsBase&))
{
    return _clones.data() && _clones->getHitObjectCmp(point, info, cmp);
}

// When the transform cannot be inverted, the scene point comes back unchanged.
QPointF BraidData::_to_braid(const QPointF& scene) const
{
    bool invertible = false;
    const QTransform inverse = transformTo(TGraphicsBase()).inverted(&invertible);
    return invertible ? inverse.map(scene) : scene;
}

bool BraidData::findDragAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    if (!canAcceptDrag(event))
        return false;
    out = TGraphicsBase(this);
    return true;
}

// The answer rests on the hover state alone and not on the event, so the hover calls must have run
// before a drag can start.
bool BraidData::canAcceptDrag(QGraphicsSceneMouseEvent*)
{
    return _hover_part != HoverNone;
}

// Keeps the strand's bounds in its own coordinates, before its transform, along with the phase and
// pointer position that _phase_drag measures from.
void BraidData::beginDrag(QGraphicsSceneMouseEvent* event)
{
    _drag_rect = _active_clone.isNull() ? QRectF() : _active_clone->boundingRect();
    _drag_phase = _phase;
    _drag_position = event ? event->scenePos() : QPointF();
}

void BraidData::drag(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return;
    if (_hover_part == HoverBraid)
        _phase_drag(event);
    else
        _edge_drag(event);
    doChanged_s();
}

void BraidData::_phase_drag(QGraphicsSceneMouseEvent* event)
{
    if (!_source_path.data())
        return;
    bool invertible = false;
    const QTransform inverse = (_source_path->transform() * transformTo(TGraphicsBase())).inverted(&invertible);
    if (!invertible)
        return;
    // The move is counted from the start of the drag and not from the last event, which is why it
    // is added to _drag_phase below and never to _phase.
    const double dx = inverse.map(event->scenePos()).x() - inverse.map(_drag_position).x();
    if (dx == 0.0 || !std::isfinite(dx))
        return;
    const int periods = _source_path.periods();
    const double width = _source_path->boundingRect().width();
    // No width or no periods laid out yet: there is nothing to slide by.
    if (periods <= 0 || !(width > 0.0))
        return;
    const double period = width / periods;
    // Whole periods drop out: with a width of 300 and 3 periods, a move of 130 leaves 30 of 100, a
    // shift of 0.3.
    const double f = std::fmod(dx, period) / period;
    double p = _drag_phase + f;
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        // Without Shift the phase snaps to tenths of the gap between strands. Four strands give 40
        // steps, so 0.36 becomes 14 / 40 = 0.35.
        const double steps = _count_in_row * 10.0;
        p = std::trunc(p * steps) / steps;
    }
    _phase = p - std::trunc(p);
    _rows_dirty = 1;
}

void BraidData::_edge_drag(QGraphicsSceneMouseEvent* event)
{
    if (_active_clone.isNull())
        return;
    const double t = _drag_rect.top();
    const double h = _drag_rect.height();
    // A flat strand has no height to measure the move against.
    if (!(h > 0.0) || !std::isfinite(h))
        return;
    bool invertible = false;
    // The inverse uses the strand's present transform, so y minus the old edge is the part of the
    // move not yet laid out. That is why the results are added to _up and _down on each event.
    const QTransform inverse = (_active_clone->transform() * transformTo(TGraphicsBase())).inverted(&invertible);
    double y = 0.0;
    if (invertible) {
        y = inverse.map(event->scenePos()).y();
    } else {
        // A strand of zero height maps every point to one line; the
        // pointer's distance from that line counts at scale 1.
        const double offset = _to_braid(event->scenePos()).y() - _active_clone->transform().dy();
        y = (_hover_part == HoverLowerEdge ? t + h : t) + offset;
    }
    double dTop = 0.0, dBottom = 0.0;
    if (_hover_part == HoverUpperEdge)
        dTop = y - t;
    else if (_hover_part == HoverLowerEdge)
        dBottom = y - (t + h);
    double l = _down - _up;
    // With up equal to down the factor would be 0 and no drag could open the strand again. The
    // sign is kept, so a strand turned upside down stays that way.
    if (std::fabs(l) < 0.01)
        l = l >= 0.0 ? 0.01 : -0.01;
    // l / h turns the strand's own units into a fraction of the row: with l = 0.5 and h = 40, a
    // move of 8 changes the edge by 0.1.
    _up += dTop * l / h;
    _down += dBottom * l / h;
    // Shift moves the opposite edge by the same amount the other way, so the middle between up and
    // down stays put.
    if (event->modifiers() & Qt::ShiftModifier) {
        _up -= dBottom * l / h;
        _down -= dTop * l / h;
    }
    _rows_dirty = 1;
}

// Beyond answering, this prepares the click: a hit on an unselected braid chooses whole mode, and
// a hit on a selected one chooses strand mode and remembers the strand. A miss changes nothing.
bool BraidData::_hit_test(QGraphicsSceneMouseEvent* event)
{
    if (!event || !_clones.data())
        return false;
    ObjectInfo info;
    info.distance = HitLimit;
    info.hitMode = 7;
    if (!_clones->getHitObject(_to_braid(event->scenePos()), info))
        return false;
    if (isSelected()) {
        _hit_clone = vPath(info.object);
        _mode = StrandMode;
    } else {
        _mode = WholeMode;
    }
    return true;
}

bool BraidData::findClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    if (!_hit_test(event))
        return false;
    out = TGraphicsBase(this);
    return true;
}

bool BraidData::canAcceptClick(QGraphicsSceneMouseEvent* event)
{
    return _hit_test(event);
}

// Relies on an earlier _hit_test for the mode and for _hit_clone. Selecting here, after that test,
// is what makes the first click take the whole braid and the next one a strand.
void BraidData::click(QGraphicsSceneMouseEvent*)
{
    setSelected(true);
    _active_clone = _hit_clone;
    doChanged_s();
    vEnvironment::notifySelectionChanged(TGraphicsBase(this), false);
}

bool BraidData::findDblClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    if (!event || !_clones.data())
        return false;
    ObjectInfo info;
    info.distance = HitLimit;
    info.hitMode = 7;
    if (!_clones->getHitObject(_to_braid(event->scenePos()), info))
        return false;
    // A selected braid passes the double click to the object hit inside it, an unselected one
    // takes it itself. Mode and _hit_clone are left alone, so _hit_test is not used here.
    if (isSelected())
        out = info.object;
    else
        out = TGraphicsBase(this);
    return true;
}

// Escape goes back one step at a time, from strand mode to whole mode and then to unselected. True
// is returned only when a step was taken.
bool BraidData::keyPressed(QKeyEvent* event)
{
    if (!event || event->key() != Qt::Key_Escape || !isSelected())
        return false;
    if (_mode == StrandMode)
        _mode = WholeMode;
    else if (_mode == WholeMode)
        setSelected(false);
    else
        return false;
    doChanged_s();
    return true;
}

bool BraidData::findHoverAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    if (!canAcceptHover(event))
        return false;
    out = TGraphicsBase(this);
    return true;
}

bool BraidData::canAcceptHover(QGraphicsSceneMouseEvent* event)
{
    if (!event || !isSelected())
        return false;
    // The whole bounding rectangle counts, gaps between strands included, unlike the click test,
    // which asks the clones.
    return holds(boundingRect(), _to_braid(event->scenePos()));
}

void BraidData::hoverEnter(QGraphicsSceneMouseEvent*)
{
    _hover_part = HoverBraid;
}

void BraidData::hoverLeave(QGraphicsSceneMouseEvent*)
{
    _hover_part = HoverNone;
    doChanged_s();
}

void BraidData::hoverMove(QGraphicsSceneMouseEvent* event)
{
    if (_mode == WholeMode) {
        _hover_part = HoverBraid;
        doChanged_s();
        return;
    }
    if (_mode != StrandMode || !event || _active_clone.isNull())
        return;
    const QRectF a = _active_clone->transform().mapRect(_active_clone->boundingRect());
    const QPointF p = _to_braid(event->scenePos());
    // Six screen pixels whatever the zoom: 3 units at scale 2.
    const double band = 6.0 * _pixel_size;
    const QRectF upper(a.x(), a.y(), a.width(), band);
    const QRectF lower(a.x(), a.y() + a.height() - band, a.width(), band);
    // Tested first, so where the two bands overlap on a thin strand the upper edge wins. Changes
    // are announced only when the part differs, which spares repaints while the pointer stays in
    // one band.
    if (holds(upper, p)) {
        if (_hover_part != HoverUpperEdge) {
            _hover_part = HoverUpperEdge;
            doChanged_s();
        }
    } else if (holds(lower, p)) {
        if (_hover_part != HoverLowerEdge) {
            _hover_part = HoverLowerEdge;
            doChanged_s();
        }
    } else if (_hover_part != HoverNone) {
        // Away from both edges a drag slides the phase again. HoverNone is left as it is, so only
        // hoverEnter or an edge band ends it in strand mode.
        _hover_part = HoverBraid;
        doChanged_s();
    }
}

// ------------------------------------------------------------------ handle

vBraid::vBraid(const vPath& source, double up, double down, int countInRow, int rowsCount)
    : TGraphicsBase(new BraidData(source, up, down, countInRow, rowsCount))
{
}

// Hands out the braid's own group by reference. Like the other members here it uses data()
// unchecked, so the handle must not be null.
TGraphicsGroup& vBraid::paths() const
{
    return data()->_clones;
}

vPath vBraid::path() const
{
    return data()->_source_path;
}

QRectF vBraid::braidRect() const
{
    return data()->braidRect();
}

double vBraid::up() const
{
    return data()->_up;
}

// Moving an edge changes only transforms, so the layout alone is marked and the clones are kept.
// No range is enforced: up may lie above down or outside 0 to 1.
void vBraid::setUp(double up) const
{
    data()->_up = up;
    data()->_layout_dirty = 1;
    data()->doChanged_s();
}

double vBraid::down() const
{
    return data()->_down;
}

void vBraid::setDown(double down) const
{
    data()->_down = down;
    data()->_layout_dirty = 1;
    data()->doChanged_s();
}

double vBraid::phase() const
{
    return data()->_phase;
}

void vBraid::setPhase(double phase) const
{
    // Truncation goes toward zero, so the sign stays: 1.25 becomes 0.25 and -1.25 becomes -0.25.
    data()->_phase = phase - std::trunc(phase);
    data()->_rows_dirty = 1;
    data()->doChanged_s();
}

int vBraid::countInRow() const
{
    return data()->_count_in_row;
}

void vBraid::setCountInRow(int count) const
{
    // The limit depends on the other count: with 200 rows at most 50 strands fit in a row. Setting
    // the present value again still causes a rebuild, which setRowsCount avoids.
    if (count < 1 || !fitsClones(count, data()->_rows_count))
        return;
    data()->_count_in_row = count;
    data()->_rows_dirty = 1;
    data()->_layout_dirty = 1;
    data()->doChanged_s();
}

int vBraid::rowsCount() const
{
    return data()->_rows_count;
}

void vBraid::setRowsCount(int count) const
{
    if (count < 1 || count == data()->_rows_count || !fitsClones(data()->_count_in_row, count))
        return;
    data()->_rows_count = count;
    data()->_rows_dirty = 1;
    data()->_layout_dirty = 1;
    data()->doChanged_s();
}

vBraid vBraid::cloneBraid(int depth) const
{
    const BraidData* d = data();
    // The braid itself uses up one level of depth, so depth 3 copies the source with clonePath(2).
    const vPath source = depth < 2 ? d->_source_path : d->_source_path.clonePath(depth - 1);
    return vBraid(source, d->_up, d->_down, d->_count_in_row, d->_rows_count);
}
