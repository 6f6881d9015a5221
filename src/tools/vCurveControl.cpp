/*
 * Holds the state of the curve editor and answers the handle's questions about it. setCurve takes
 * a curve with its transform, clears the selection and works out which form, if any, the curve
 * belongs to. From then on the selection lives as state bits on the curve's own nodes, beside one
 * current node index. Frame and polygon selection bring node positions into the scene through
 * mapNode and the control's scene transform. The handle's methods reach the control through data()
 * and fall back to a fixed answer when there is none or it has no curve.
 */
#include "tools/vCurveControl.h"

#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QImage>
#include <QPainterPath>
#include <QUndoCommand>

namespace {

const unsigned int FreeMeshType = 0x1004101u;
// Compared as a mask, unlike FreeMeshType, which must match exactly: 0x100110a has these bits and
// counts as a template, while 0x1004101 gives 0x1000100 under the mask and does not.
const unsigned int TemplateBits = 0x1001100u;

bool isFreeMesh(const TGraphicsBase& object)
{
    return !object.isNull() && object->objectType() == FreeMeshType;
}

bool isTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && (object->objectType() & TemplateBits) == TemplateBits;
}

bool isOn(const vNode& node)
{
    return (node.state & CurveControlData::OnCurveBit) != 0;
}

bool isSelected(const vNode& node)
{
    return (node.state & CurveControlData::SelectedBit) != 0;
}

} // namespace

TBigPict CurveControlData::_add_node;
TBigPict CurveControlData::_add_node_h;
bool CurveControlData::_cursors_loaded = false;

// The cursor pictures are static and loaded by the first control only; the preferences signal is
// connected for each control, so a change of preferences asks for a workspace redraw.
CurveControlData::CurveControlData(vGLWidget* view) : AbstractToolData(view)
{
    if (!_cursors_loaded)
        _load_cursors();
    connect(vEnvironment::instance(), SIGNAL(preferencesChanged()), this, SLOT(_preferences_changed()));
}

CurveControlData::~CurveControlData()
{
    // A drag cut short (the view went first) leaves its command unpushed.
    delete _pending;
}

void CurveControlData::_load_cursors()
{
    const auto load = [](const QString& path) {
        QImage image(path);
        if (image.isNull())
            image = QImage(15, 15, QImage::Format_ARGB32_Premultiplied);
        return TBigPict(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), 1.0, 1.0, false);
    };
    _add_node = load(QStringLiteral(":/images/resources/add_node.png"));
    _add_node_h = load(QStringLiteral(":/images/resources/add_node_h.png"));
    _cursors_loaded = true;
}

unsigned int CurveControlData::objectType() const
{
    return CurveEditControl;
}

void CurveControlData::controlActivated()
{
    AbstractToolData::controlActivated();
}

// The notice goes out before the base class deactivates the control, so directly connected
// listeners run while it is still active.
void CurveControlData::controlDeactivated()
{
    emit vEnvironment::instance()->curveControlDeactivated();
    AbstractToolData::controlDeactivated();
}

// Stores a handle to the object in itself, so the control stays referenced until releaseSelf, even
// if no other handle is left.
void CurveControlData::holdSelf()
{
    _self = TGraphicsBase(this);
}

void CurveControlData::releaseSelf()
{
    // The last handle may be this one: it goes when the function ends.
    const TGraphicsBase self = std::move(_self);
    // Leaves the member empty whatever the move left in it. It has to come before the local handle
    // dies, because members can't be touched once that handle has gone.
    _self = TGraphicsBase();
}

GraphicsData* CurveControlData::createData() const
{
    return new CurveControlData(view());
}

QRectF CurveControlData::boundingRect()
{
    return _curve.isNull() ? QRectF() : _curve->boundingRect();
}

bool CurveControlData::checkChanges_s()
{
    return _curve.isNull() ? false : _curve->checkChanges_s();
}

void CurveControlData::update_s()
{
    if (!_curve.isNull())
        _bounds = _curve->boundingRect();
}

void CurveControlData::reset_s()
{
    if (!_curve.isNull())
        _curve->checkChanges_s();
}

void CurveControlData::_preferences_changed()
{
    emit vEnvironment::instance()->updateWorkspace();
}

bool CurveControlData::hasMergeTarget() const
{
    return !_merge_target.isNull();
}

QTransform CurveControlData::_scene_tx() const
{
    return transformTo(TGraphicsBase());
}

// Climbs from curve to template to form and gives null as soon as a step fails. A curve owned
// directly by a form also gets null, since a form doesn't pass the template test; mapNode then
// uses the curve transform.
FormCalculator* CurveControlData::_node_form() const
{
    if (_curve.isNull())
        return nullptr;
    const TGraphicsBase owner = _curve->owner();
    if (!isTemplate(owner))
        return nullptr;
    const TGraphicsBase mesh = owner->owner();
    if (!isFreeMesh(mesh))
        return nullptr;
    return TFreeMesh(mesh).formCalculator();
}

QPointF CurveControlData::mapNode(const QPointF& position) const
{
    if (FormCalculator* form = _node_form())
        return form->getNewXY(position.x(), position.y());
    return _curve_tx.map(position);
}

// Empty without a view. The handles are made unchecked, which holds because the view is asked for
// controls of this type only.
QList<vCurveControl> CurveControlData::_controls() const
{
    QList<vCurveControl> out;
    if (!view())
        return out;
    for (const TGraphicsBase& control : view()->controls(CurveEditControl))
        out << vCurveControl(control);
    return out;
}

// Needs a curve, as it is dereferenced without a test; beginDrag and drag return early when there
// is none.
QString CurveControlData::_details_text(int nodeIx) const
{
    return QStringLiteral("<curve id='%1' node_ix='%2'/>").arg(_curve->objectId()).arg(nodeIx);
}

// Resets what depended on the former curve, then finds the form. The selection bits sit on the
// nodes of the curve itself, so bits left from an earlier edit have to be cleared here or they
// would show up as selected.
void CurveControlData::setCurve(const vCurve& curve, const QTransform& transform)
{
    _curve = curve;
    _curve_tx = transform;
    _closed_copy = !_curve.isNull() && _curve->isClosed();
    _current_node_ix = -1;
    if (!_curve.isNull()) {
        for (vNode& node : _curve->nodesRef())
            node.state &= ~SelectedBit;
    }
    // Starts from an empty form handle, so a curve without an owner, or one in a template that
    // lies outside a form, leaves _form null; users of _form test for that.
    _form = TFreeMesh(vxGraphics());
    _is_vector_mask = false;
    if (_curve.isNull())
        return;
    // The change notices of an edit name the curve by its id: handing it out
    // now keeps an edit and its undo from leaving an id behind in the file.
    _curve->objectId();
    // Two ways lead to a form: the curve is its direct child, and may then be one of its vector
    // masks, or it belongs to a template whose owner is the form.
    const TGraphicsBase owner = _curve->owner();
    if (isFreeMesh(owner)) {
        _form = TFreeMesh(owner);
        _is_vector_mask = _form->vectorMask().contains(_curve);
    } else if (isTemplate(owner)) {
        const TGraphicsBase mesh = owner->owner();
        if (isFreeMesh(mesh))
            _form = TFreeMesh(mesh);
    }
}

// Tests node positions in scene coordinates. Without `keep` a node loses its bit before the test,
// so nodes outside the frame end up unselected. The current node is the last one hit: hits at 2
// and 5 leave 5.
void CurveControlData::selectByFrame(const QRectF& rect, bool keep)
{
    if (_curve.isNull())
        return;
    const QTransform toScene = _scene_tx();
    QVector<vNode>& nodes = _curve->nodesRef();
    for (int i = 0; i < nodes.size(); ++i) {
        vNode& node = nodes[i];
        if (!keep)
            node.state &= ~SelectedBit;
        if (rect.contains(toScene.map(mapNode(node.position)))) {
            node.state |= SelectedBit;
            _current_node_ix = i;
        }
    }
}

void CurveControlData::selectByPolygon(const QPolygonF& polygon, bool keep)
{
    if (_curve.isNull())
        return;
    const QTransform toScene = _scene_tx();
    QVector<vNode>& nodes = _curve->nodesRef();
    for (int i = 0; i < nodes.size(); ++i) {
        vNode& node = nodes[i];
        if (!keep)
            node.state &= ~SelectedBit;
        // With the winding rule an area that the lasso encircles twice still counts as inside; the
        // odd-even rule would leave it out.
        if (polygon.containsPoint(toScene.map(mapNode(node.position)), Qt::WindingFill)) {
            node.state |= SelectedBit;
            _current_node_ix = i;
        }
    }
}

void CurveControlData::unselectNodes()
{
    _current_node_ix = -1;
    if (_curve.isNull())
        return;
    for (vNode& node : _curve->nodesRef())
        node.state &= ~SelectedBit;
}

// ------------------------------------------------------------------ handle

vCurveControl::vCurveControl(vGLWidget* view) : vAbstractTool(new CurveControlData(view)) {}

// The base class's data() is named in full because this method hides it. The cast gives null for
// an object of another kind, which is what the callers below test for.
CurveControlData* vCurveControl::data() const
{
    return dynamic_cast<CurveControlData*>(vxGraphics::data());
}

void vCurveControl::setCurve(const vCurve& curve, const QTransform& transform) const
{
    if (CurveControlData* d = data())
        d->setCurve(curve, transform);
}

vCurve vCurveControl::curve() const
{
    CurveControlData* d = data();
    return d ? d->curve() : vCurve(TGraphicsBase());
}

QTransform vCurveControl::curveTx() const
{
    CurveControlData* d = data();
    return d ? d->curveTx() : QTransform();
}

void vCurveControl::selectByFrame(const QRectF& rect, bool keep) const
{
    if (CurveControlData* d = data())
        d->selectByFrame(rect, keep);
}

void vCurveControl::selectByPolygon(const QPolygonF& polygon, bool keep) const
{
    if (CurveControlData* d = data())
        d->selectByPolygon(polygon, keep);
}

void vCurveControl::unselectNodes() const
{
    if (CurveControlData* d = data())
        d->unselectNodes();
}

// The first selected on-curve node wins; selected handles count only when there is none, and then
// the last one is taken. With handle 1 and on-curve node 3 selected the answer is 3, with handles
// 1 and 4 it is 4, and with no selection -1.
int vCurveControl::selectedNodeIx() const
{
    CurveControlData* d = data();
    if (!d || d->curve().isNull())
        return -1;
    const QVector<vNode>& nodes = d->curve()->nodes();
    int last = -1;
    for (int i = 0; i < nodes.size(); ++i) {
        if (!isSelected(nodes.at(i)))
            continue;
        if (isOn(nodes.at(i)))
            return i;
        last = i;
    }
    return last;
}

bool vCurveControl::isSelectedNodeOn() const
{
    CurveControlData* d = data();
    if (!d || d->curve().isNull())
        return false;
    // Goes by the current index, not by the selection bits. The range test is needed because the
    // index is kept apart from the nodes and may lie past the end after nodes were removed.
    const int ix = d->currentNodeIx();
    const QVector<vNode>& nodes = d->curve()->nodes();
    return ix >= 0 && ix < nodes.size() && isOn(nodes.at(ix));
}

bool vCurveControl::hasSelectedNodeOn() const
{
    CurveControlData* d = data();
    if (!d || d->curve().isNull())
        return false;
    const QVector<vNode>& nodes = d->curve()->nodes();
    const bool closed = d->curve()->isClosed();
    for (int i = 0; i < nodes.size(); ++i) {
        // The ends of an open curve don't count, so an open curve with only its first node
        // selected answers false; on a closed curve that node counts.
        if (!closed && (i == 0 || i == nodes.size() - 1))
            continue;
        if (isSelected(nodes.at(i)) && isOn(nodes.at(i)))
            return true;
    }
    return false;
}

// Handles are ignored, and with no on-curve node selected the answer is true.
// allSelectedNodeIsUnsmooth does likewise, so both are true for an empty selection and both false
// for a mix of smooth and unsmooth nodes.
bool vCurveControl::allSelectedNodeIsSmooth() const
{
    CurveControlData* d = data();
    if (!d || d->curve().isNull())
        return true;
    for (const vNode& node : d->curve()->nodes()) {
        if (isSelected(node) && isOn(node) && !(node.state & CurveControlData::SmoothBit))
            return false;
    }
    return true;
}

bool vCurveControl::allSelectedNodeIsUnsmooth() const
{
    CurveControlData* d = data();
    if (!d || d->curve().isNull())
        return true;
    for (const vNode& node : d->curve()->nodes()) {
        if (isSelected(node) && isOn(node) && (node.state & CurveControlData::SmoothBit))
            return false;
    }
    return true;
}

bool vCurveControl::isHoveredNode() const
{
    CurveControlData* d = data();
    if (!d || !d->isHovered() || d->curve().isNull())
        return false;
    const int ix = d->hoveredNodeIx();
    return ix >= 0 && ix < d->curve()->nodesCount();
}

bool vCurveControl::hasHoveredCurve() const
{
    CurveControlData* d = data();
    return d && d->isCurveHovered();
}

// Without a control the answer is false and `t` keeps the value the caller gave it.
bool vCurveControl::getHitCurveT(const QPointF& point, double& t) const
{
    CurveControlData* d = data();
    return d && d->getHitCurveT(point, t);
}

void vCurveControl::setHitT0(double t) const
{
    if (CurveControlData* d = data())
        d->_hit_t0 = t;
}

void vCurveControl::setHitT1(double t) const
{
    if (CurveControlData* d = data())
        d->_hit_t1 = t;
}

// Without a control this gives -1.0, the same value the field starts with, so callers can treat
// both cases alike.
double vCurveControl::hitT0() const
{
    CurveControlData* d = data();
    return d ? d->_hit_t0 : -1.0;
}

double vCurveControl::hitT1() const
{
    CurveControlData* d = data();
    return d ? d->_hit_t1 : -1.0;
}

void vCurveControl::setAddEnbl(bool on) const
{
    if (CurveControlData* d = data()) {
        d->_add_enabled = on;
        d->doChanged_s();
    }
}

CurveControlNotifier* vCurveControl::notifier() const
{
    CurveControlData* d = data();
    return d ? d->notifier() : nullptr;
}

bool vCurveControl::removeSelectedNodes() const
{
    CurveControlData* d = data();
    return d && d->removeSelectedNodes();
}

bool vCurveControl::removeCurve() const
{
    CurveControlData* d = data();
    return d && d->removeCurve();
}
