/*
 * Lays out a row of repeated, morphing curves, draws it with fixed-function OpenGL and finds the
 * curve under a point. The handle's methods edit the shared PathData, and those that change the
 * layout set its dirty flag; rebuild then turns the components into output curves and bounds and
 * clears the flag. Painting, hit testing and boundingRect read that output, so they show the state
 * of the last rebuild. The phase stays out of the layout: it is an offset applied while painting
 * and hit testing, so changing it needs no rebuild.
 */
#include "legacy/vPath.h"

#include "geometry/GlFunctions.h"
#include "geometry/vCurveStepper.h"
#include "geometry/vSegment.h"
#include "legacy/vBlend.h"
#include "model/ObjectInfo.h"
#include "view/PaintParams.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

constexpr double NoHitDistance = 16777215.0;
constexpr int StepsPerPiece = 25;

// Where the segment from `from` to `to` meets the vertical edge x = edge
// between top and bottom; false when it does not.
bool crossEdge(const QPointF& from, const QPointF& to, double edge, double top, double bottom,
               QPointF& crossing)
{
    const double dx = to.x() - from.x();
    // A vertical segment has no single crossing, and the division below would be by zero.
    if (dx == 0.0)
        return false;
    const double s = (edge - from.x()) / dx;
    // Written as a negated range test so that a value that is not a number is rejected too.
    // Example: from x 2 to x 6 with the edge at 5, s is 0.75.
    if (!(s >= 0.0 && s <= 1.0))
        return false;
    const double y = from.y() + s * (to.y() - from.y());
    // A flat band (height 0) still meets a path that runs along it.
    const double slack = 1e-9 * std::max(1.0, std::abs(top) + std::abs(bottom));
    if (!(y >= top - slack && y <= bottom + slack))
        return false;
    crossing = QPointF(edge, y);
    return true;
}

} // namespace

PathData::PathData() = default;

PathData::~PathData()
{
    releaseComponents();
    _curves.clear();
}

// A component can be listed in several paths, through appendData or a shallow clone, but points
// back to one owner. Only links to this path are cleared; they would dangle otherwise, as
// components can outlive the path.
void PathData::releaseComponents()
{
    for (const vPathComponent& c : qAsConst(_components)) {
        if (c->ownerData() == this)
            c->setOwner(nullptr);
    }
    _components.clear();
}

unsigned int PathData::objectType() const
{
    return 0x1000503u;
}

GraphicsData* PathData::createData() const
{
    return new PathData;
}

bool PathData::checkChanges_s()
{
    return _dirty != 0;
}

void PathData::update_s()
{
    rebuild();
}

// Drops the pending change without a layout, so the curves and bounds stay as they were.
void PathData::reset_s()
{
    _dirty = 0;
}

// The bounds of the last layout, without the phase offset.
QRectF PathData::boundingRect()
{
    return _bounds;
}

void PathData::rebuild()
{
    _dirty = 0;
    _curves.clear();
    // united() ignores a null rectangle, so the origin does not get into the bounds by itself.
    _bounds = QRectF(0, 0, 0, 0);
    _joined = JoinedLayout();
    if (_components.isEmpty())
        return;
    // Carried from pair to pair: the place where the next repeat starts.
    QPointF position(0.0, 0.0);
    // A lone component is paired with itself, so its scale stays constant over the repeats.
    if (_components.size() == 1) {
        const PathRecData* c = _components.first().data();
        layoutPair(c, c, position);
        _periods = c->count();
    } else {
        // Counts are bounded per entry; their sum over many entries is not.
        qint64 periods = 0;
        // Each component is laid out on the way to its successor. The last one is only a target
        // and its count is not used: counts 3, 4 and 5 give 7 periods.
        for (int i = 0; i + 1 < _components.size(); ++i) {
            const PathRecData* a = _components.at(i).data();
            layoutPair(a, _components.at(i + 1).data(), position);
            periods += a->count();
        }
        _periods = int(std::min<qint64>(periods, std::numeric_limits<int>::max()));
    }
    // The pieces of the separate layout were brought up to date as they were
    // made; only the curve that gathered the joined repeats has changed since.
    if (_joined.grown)
        _curves.first()->updateCurve();
    // Positions that are not numbers never replace the starting infinities, so left stays above
    // right and nothing is added to the bounds.
    if (_joined.owned && _joined.left <= _joined.right) {
        // Every piece of that curve belongs to a repeat (the joints between
        // repeats are single points on them), so its own bounds give the
        // vertical extent of all the repeats' pieces at once; the horizontal
        // one runs from node to node.
        const QRectF pieces = _curves.first()->boundingRect();
        _bounds = _bounds.united(QRectF(_joined.left, pieces.top(), _joined.right - _joined.left, pieces.height()));
    }
}

// One closed shape is enough to send the whole pair to the separate layout, so a continuous path
// can mix both kinds.
void PathData::layoutPair(const PathRecData* a, const PathRecData* b, QPointF& position)
{
    const bool closed = (!a->curve().isNull() && a->curve()->isClosed())
                        || (!b->curve().isNull() && b->curve()->isClosed());
    if (_continuous && !closed)
        layoutJoined(a, b, position);
    else
        layoutSeparate(a, b, position);
}

// Writes count repeats of perPiece nodes each behind the nodes already in the first output curve,
// making that curve if there is none. When it returns early, position and the output stay
// unchanged.
void PathData::layoutJoined(const PathRecData* a, const PathRecData* b, QPointF& position)
{
    vBlend blend(a->curve(), b->curve());
    const int count = a->count();
    const int perPiece = blend.nodesCount();
    if (count < 1 || perPiece == 0)
        return;
    // The repeats are written straight into the output curve.
    const bool first = _curves.isEmpty();
    vCurve out = first ? vCurve() : _curves.first();
    CurveData* data = out.data();
    QVector<vNode>& nodes = data->nodesRef();
    const int begin = nodes.size();
    // Summed in 64 bits so that the limit is tested before anything can overflow an int.
    const qint64 total = qint64(begin) + qint64(count) * perPiece;
    // More nodes than one curve can index are not laid out at all.
    if (total > qint64(std::numeric_limits<int>::max() / int(sizeof(vNode))))
        return;
    if (first)
        _joined.owned = true;
    _joined.grown = true;
    // The resize comes before the pointer is taken, since it may move the nodes; the loop below
    // must not resize again.
    nodes.resize(int(total));
    vNode* written = nodes.data() + begin;
    for (int k = 0; k < count; ++k) {
        // Runs from 0 to just under 1. With count 4 and sx going from 1 to 3, c is 0, 0.25, 0.5,
        // 0.75 and the scale 1, 1.5, 2, 2.5; the full 3 is left to the next pair.
        const double c = double(k) / double(count);
        blend.setScale(QPointF(b->sx() * c + a->sx() * (1.0 - c), b->sy() * c + a->sy() * (1.0 - c)));
        blend.writeBlended(c, position, count, written);
        const double x = written[0].position.x();
        position = written[perPiece - 1].position;
        written += perPiece;
        if (_joined.owned) {
            // The vertical extent comes from the whole curve once it is
            // complete (see rebuild).
            _joined.left = std::min({_joined.left, x, position.x()});
            _joined.right = std::max({_joined.right, x, position.x()});
            continue;
        }
        // Gathered behind a curve of the separate layout: the pieces that
        // join the two are no part of any repeat, so each repeat is measured
        // from its own pieces.
        const int start = int(written - nodes.constData()) - perPiece;
        const int end = start + perPiece - 1;
        QRectF r;
        int index = start;
        vSegment piece;
        while (index < end && data->getSegment(index, piece))
            r = r.united(piece.boundingRect());
        _bounds = _bounds.united(QRectF(x, r.top(), position.x() - x, r.height()));
    }
    if (first) {
        out.setPenColor(_pen_color);
        out.setBrushColor(_brush_color);
        _curves.append(out);
    }
    data->doChanged_s();
}

// Makes one curve per repeat and advances by a mix of both scaled shape sizes. With widths 10 and
// 20, scale 1 and count 2, the steps are 10 and then 15. The height counts as well, so the row
// also moves in y.
void PathData::layoutSeparate(const PathRecData* a, const PathRecData* b, QPointF& position)
{
    vBlend blend(a->curve(), b->curve());
    auto stepOf = [](const PathRecData* c) {
        if (c->curve().isNull())
            return QPointF();
        const QRectF r = c->curve()->boundingRect();
        return QPointF(c->sx() * r.width(), c->sy() * r.height());
    };
    const QPointF stepA = stepOf(a);
    const QPointF stepB = stepOf(b);
    const int count = a->count();
    for (int k = 0; k < count; ++k) {
        const double m = double(k) / double(count);
        const vCurve piece = blend.getBlended(m, position, 0);
        // The step is taken even if the piece turns out empty, which leaves a gap instead of
        // closing up the row.
        position += stepB * m + stepA * (1.0 - m);
        if (piece->nodes().isEmpty())
            continue;
        _curves.append(piece);
        _bounds = _bounds.united(piece->boundingRect());
    }
}

void PathData::paintGl(PaintParams* params)
{
    // GL calls act on the current context, so painting goes ahead only if that is the one in
    // params.
    if (!params || !params->painter || !params->context
        || params->context != QOpenGLContext::currentContext())
        return;
    QOpenGLFunctions_2_1* gl = glFunctionsOf(params->context);
    if (!gl)
        return;
    QPainter* painter = params->painter;
    painter->beginNativePainting();
    gl->glPushMatrix();
    GLfloat matrix[16];
    glColumnMatrix(painter->transform(), matrix);
    gl->glLoadMatrixf(matrix);

    // The slid curves are wrapped into the bounds: a point left of them is drawn one width further
    // right, and one beyond the right edge one width further left. With bounds 0 to 100 and offset
    // 30, a point at 90 slides to 120 and is drawn at 20.
    const double left = _bounds.x();
    const double width = _bounds.width();
    const double right = left + width;
    const double top = _bounds.y();
    const double bottom = top + _bounds.height();
    const QPointF offset = _offset;
    auto regionOf = [&](double x) { return x < left ? -1 : (x > right ? 1 : 0); };

    gl->glColor4f(GLfloat(_pen_color.redF()), GLfloat(_pen_color.greenF()),
                  GLfloat(_pen_color.blueF()), GLfloat(_pen_color.alphaF()));
    for (const vCurve& curve : qAsConst(_curves)) {
        const QVector<vNode>& nodes = curve->nodes();
        if (nodes.size() < 2)
            continue;
        gl->glBegin(GL_LINE_STRIP);
        vCurveStepper stepper(curve, StepsPerPiece);
        // There is no point before the first, so one is made by mirroring node 1 through node 0.
        // It gives the first sample a segment to test against an edge.
        QPointF previous = 2.0 * nodes.at(0).position - nodes.at(1).position + offset;
        bool first = true;
        int region = 0;
        double shift = 0.0;
        do {
            const QPointF q = stepper.point() + offset;
            const int r = regionOf(q.x());
            if (first || r != region) {
                double edge = 0.0;
                bool hasEdge = true;
                double newShift = 0.0;
                // Going outside crosses the edge of the region entered; coming back in crosses the
                // edge of the region left. A first point inside crosses none.
                if (r == -1) {
                    edge = left;
                    newShift = width;
                } else if (r == 1) {
                    edge = right;
                    newShift = -width;
                } else if (!first) {
                    edge = region == 1 ? right : left;
                } else {
                    hasEdge = false;
                }
                QPointF crossing;
                // The line is cut at the edge and goes on at the opposite one. With bounds 0 to
                // 100 and a step from 98 to 104, the old strip ends at 100 and the new one starts
                // at 0 and goes on to 4.
                if (hasEdge && crossEdge(q, previous, edge, top, bottom, crossing)) {
                    gl->glVertex2d(crossing.x() + shift, crossing.y());
                    gl->glEnd();
                    gl->glBegin(GL_LINE_STRIP);
                    gl->glVertex2d(crossing.x() + newShift, crossing.y());
                } else if (hasEdge) {
                    // No crossing within the band: the strip is still broken, or a line would run
                    // across the whole width.
                    gl->glEnd();
                    gl->glBegin(GL_LINE_STRIP);
                }
                shift = newShift;
                region = r;
                first = false;
            }
            gl->glVertex2d(q.x() + shift, q.y());
            previous = q;
        } while (stepper.next());
        gl->glEnd();
    }
    gl->glPopMatrix();
    painter->endNativePainting();
}

double PathData::distance(const QPointF& point, double tolerance)
{
    ObjectInfo info;
    info.distance = tolerance;
    info.hitMode = 7;
    getHitObject(point, info);
    return info.distance;
}

bool PathData::getHitObject(const QPointF& point, ObjectInfo& info)
{
    const QPointF local = point - _offset;
    // A cheap first test. The call names the base class on purpose: the override in this class
    // calls getHitObject and would recurse without end.
    if (!(GraphicsBaseData::distance(local, info.distance) < info.distance))
        return false;
    double best = NoHitDistance;
    vCurve hit;
    for (const vCurve& curve : qAsConst(_curves)) {
        const QTransform& t = curve->transform();
        // The point is mapped into the curve's own coordinates before measuring.
        const QPointF p = t.isIdentity() ? local : t.inverted().map(local);
        const double d = curve->distance(p, info.distance);
        // With equal distances the earlier curve wins.
        if (d < best) {
            best = d;
            hit = curve;
        }
    }
    if (hit.isNull() || !(best < info.distance))
        return false;
    info.distance = best;
    info.object = hit;
    info.transform = hit->transform();
    return true;
}

// ---- handle ----

vPath::vPath() : TGraphicsBase(new PathData) {}

vPath::vPath(const vCurve& curve, int count) : vPath()
{
    const QPointF& s = data()->_default_scale;
    appendComponent(curve, count, s.x(), s.y());
}

// The returned handle shares the stored record, so a later setCount or setScale on it marks this
// path for a rebuild through the owner link.
vPathComponent vPath::appendComponent(const vCurve& curve, int count, double sx, double sy) const
{
    PathData* d = data();
    vPathComponent component(new PathRecData(curve, count, sx, sy));
    component->setOwner(d);
    d->_components.append(component);
    d->_dirty = 1;
    return component;
}

bool vPath::removeComponent(const vPathComponent& component) const
{
    PathData* d = data();
    d->_dirty = 1;
    for (int i = 0; i < d->_components.size(); ++i) {
        if (d->_components.at(i).data() == component.data()) {
            const vPathComponent removed = d->_components.takeAt(i);
            // The same record may be listed more than once; the owner link is kept until its last
            // entry is gone.
            if (removed->ownerData() == d && !d->_components.contains(removed))
                removed->setOwner(nullptr);
            return true;
        }
    }
    return false;
}

QList<vPathComponent> vPath::components() const
{
    return data()->_components;
}

QList<vCurve> vPath::curves() const
{
    return data()->_curves;
}

// The shared records keep the owner they had. The other path's curves and bounds replace this
// path's own until the next rebuild.
void vPath::appendData(const vPath& other) const
{
    PathData* d = data();
    const PathData* o = other.data();
    if (o != d) {
        d->_components += o->_components;
        d->_curves = o->_curves;
        d->_bounds = o->_bounds;
    } else {
        // Appends a temporary copy, so the list is not read while it grows: A, B becomes A, B, A,
        // B.
        d->_components += QList<vPathComponent>(d->_components);
    }
    d->_dirty = 1;
}

void vPath::clearData() const
{
    PathData* d = data();
    d->releaseComponents();
    d->_curves.clear();
    d->_dirty = 1;
}

void vPath::setContinuous(bool continuous) const
{
    PathData* d = data();
    if (d->_continuous == continuous)
        return;
    d->_continuous = continuous;
    d->_dirty = 1;
}

bool vPath::isContinuous() const
{
    return data()->_continuous;
}

// Does not mark the path dirty: paintGl reads this colour directly, while a joined output curve
// takes it when it is next laid out.
void vPath::setPenColor(const QColor& color) const
{
    data()->_pen_color = color;
}

QColor vPath::penColor() const
{
    return data()->_pen_color;
}

void vPath::setBrushColor(const QColor& color) const
{
    data()->_brush_color = color;
}

QColor vPath::brushColor() const
{
    return data()->_brush_color;
}

// The offset is worked out from the first component as it is now, so set the phase after the
// components. With sx 2, phase 0.25 and a first-to-last node span of 40, it is 20. Without
// components the phase is kept and the offset is 0.
void vPath::setPhase(double phase) const
{
    PathData* d = data();
    // A phase that is not a number would leave nothing drawable.
    if (!std::isfinite(phase))
        return;
    d->_phase = phase;
    double span = 0.0;
    double sx = 1.0;
    if (!d->_components.isEmpty()) {
        const PathRecData* first = d->_components.first().data();
        sx = first->sx();
        if (!first->curve().isNull()) {
            const QVector<vNode>& nodes = first->curve()->nodes();
            if (!nodes.isEmpty())
                span = std::abs(nodes.last().position.x() - nodes.first().position.x());
        }
    }
    d->_offset = QPointF(sx * phase * span, 0.0);
}

double vPath::phase() const
{
    return data()->_phase;
}

int vPath::periods() const
{
    return data()->_periods;
}

// The phase is not copied, so the clone starts at 0. Shared entries keep their present owner,
// while copied ones belong to the clone.
vPath vPath::clonePath(int depth) const
{
    const PathData* d = data();
    vPath copy;
    PathData* c = copy.data();
    c->_continuous = d->_continuous;
    c->_default_scale = d->_default_scale;
    c->_pen_color = d->_pen_color;
    c->_brush_color = d->_brush_color;
    c->_dirty = 1;
    if (depth < 2) {
        c->_components = d->_components;
        c->_curves = d->_curves;
        c->_bounds = d->_bounds;
    } else {
        for (const vPathComponent& p : d->_components)
            copy.appendComponent(p->curve(), p->count(), p->sx(), p->sy());
    }
    return copy;
}
