/*
 * Implements a graphic object made of other graphic objects, which answers bounds, painting, hit
 * tests, events and change passes by asking its children. The list is edited through add, append,
 * insert, remove, removeAt and clear, which tell the vEnvironment hub and then mark the group
 * changed; addChild, insertChild and removeChild wrap them and also set the child's owner. A
 * child's transform maps its own coordinates into the group's, so points go down through the
 * inverse and rectangles come up through the transform itself. Reading from XML or from the stream
 * fills the list first and assigns owners in one pass at the end.
 */
#include "model/TGraphicsGroup.h"

#include "geometry/GlFunctions.h"
#include "model/CurveServices.h"
#include "model/GraphicsGroupMemento.h"
#include "model/ObjStreamReader.h"
#include "model/ObjectInfo.h"
#include "model/PartPasses.h"
#include "model/RenderParameters.h"
#include "model/SparedObjects.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "model/vxObjectAcceptor.h"
#include "view/PaintParams.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QPolygonF>
#include <QSet>

#include <vector>

namespace {

// The record count that announces a nested group record in the old stream.
const qint32 NestedGroupCount = 28673;
const qint32 CountAfterNestedGroup = 28672;
// The outermost record is read at nesting 0 and the marker is refused at nesting 16, so at most 16
// nested records can sit inside one another.
const int MaxNestedGroupRecords = 16;

// Shared by paintGl and renderTo, which log a null child, skip it and go on with the next one.
void warnNullChild()
{
    qWarning() << "base.isNull()" << TObjects::typeToStr(0);
}

} // namespace

// ------------------------------------------------------------ TGraphicsGroup

TGraphicsGroup::TGraphicsGroup() : TGraphicsBase(new GraphicsGroupData) {}

// The base constructor has already put the new data into a handle, so append can make and drop
// further handles to it without freeing it.
TGraphicsGroup::TGraphicsGroup(const QList<TGraphicsBase>& objects) : TGraphicsBase(new GraphicsGroupData)
{
    data()->append(objects);
}

// A null handle gives false rather than being dereferenced.
bool TGraphicsGroup::getObjectByTag(const QString& tag, TGraphicsBase& out) const
{
    return data() && data()->getObjectByTag(tag, out);
}

// --------------------------------------------------------- GraphicsGroupData

GraphicsGroupData::GraphicsGroupData() = default;

// Children may outlive the group through other handles, so they are told that they are leaving it.
// The hub is not told: that would take a handle to this object, and dropping a handle made during
// destruction would try to free it again.
GraphicsGroupData::~GraphicsGroupData()
{
    const QList<TGraphicsBase> snapshot = _children;
    for (const TGraphicsBase& child : snapshot) {
        if (!child.isNull())
            child->aboutToBeRemoved();
    }
}

unsigned int GraphicsGroupData::objectType() const
{
    return 0x1000100u;
}

GraphicsData* GraphicsGroupData::createData() const
{
    return new GraphicsGroupData;
}

// The const_cast is needed because handles hold non-const data. The handle is counted, so this
// must not be called while no other handle exists, as in a constructor or destructor: dropping the
// result would free the group.
TGraphicsBase GraphicsGroupData::selfHandle() const
{
    return TGraphicsBase(const_cast<GraphicsGroupData*>(this));
}

// Searches downwards from the object rather than up the owner chain, because add and append leave
// owners unset and the chain may not show the real nesting. If A holds B, then B.add(A) starts at
// A, meets B among its children and is refused. Null gives false here, so callers test for null
// themselves.
bool GraphicsGroupData::wouldCreateCycle(const TGraphicsBase& object) const
{
    if (object.isNull())
        return false;
    if (object.data() == this)
        return true;
    // An object without children cannot contain this group, so adding a leaf costs no walk.
    if (object->getChildsCount() <= 0)
        return false;
    // Does this group lie inside the object's subtree? Shared objects make
    // the tree a graph, so each object is looked into once.
    QSet<const GraphicsData*> seen;
    std::vector<GraphicsBaseData*> stack{object.data()};
    while (!stack.empty()) {
        GraphicsBaseData* node = stack.back();
        stack.pop_back();
        const int count = node->getChildsCount();
        for (int i = 0; i < count; ++i) {
            const TGraphicsBase child = node->childAt(i);
            if (child.isNull())
                continue;
            if (child.data() == this)
                return true;
            if (child->getChildsCount() > 0 && !seen.contains(child.data())) {
                seen.insert(child.data());
                stack.push_back(child.data());
            }
        }
    }
    return false;
}

// The child is already in the list when the hub signal goes out, but its owner is not set yet,
// even when the call comes from addChild.
bool GraphicsGroupData::add(const TGraphicsBase& object)
{
    if (object.isNull() || wouldCreateCycle(object)) {
        qWarning("GraphicsGroupData::add: refused a null object or one that contains the group");
        return false;
    }
    _children.append(object);
    emit vEnvironment::instance()->objectAddedTo(object, selfHandle());
    doChanged_s();
    return true;
}

// Refused objects are skipped and the rest still go in: from a, null, b the group gets a and b and
// the result is false. The change is marked once after the loop, whatever was accepted.
bool GraphicsGroupData::append(const QList<TGraphicsBase>& objects)
{
    bool all = true;
    const TGraphicsBase self = selfHandle();
    for (const TGraphicsBase& object : objects) {
        if (object.isNull() || wouldCreateCycle(object)) {
            qWarning("GraphicsGroupData::append: refused a null object or one that contains the group");
            all = false;
            continue;
        }
        _children.append(object);
        emit vEnvironment::instance()->objectAddedTo(object, self);
    }
    doChanged_s();
    return all;
}

// An index out of range is not an error: with three children, -1 puts the object first and 7 puts
// it last. The signal carries the index as given, so listeners can receive -1 or 7 instead of the
// final position.
bool GraphicsGroupData::insert(int index, const TGraphicsBase& object)
{
    if (object.isNull() || wouldCreateCycle(object)) {
        qWarning("GraphicsGroupData::insert: refused a null object or one that contains the group");
        return false;
    }
    if (index < 0)
        _children.prepend(object);
    else if (index < _children.size())
        _children.insert(index, object);
    else
        _children.append(object);
    emit vEnvironment::instance()->objectInsertedTo(index, object, selfHandle());
    doChanged_s();
    return true;
}

void GraphicsGroupData::remove(const TGraphicsBase& object)
{
    if (object.isNull())
        return;
    // The argument may be a reference into _children, or the list may hold the last handle. This
    // copy keeps the object alive and the reference valid through the removal and the signal.
    const TGraphicsBase keep = object;
    keep->aboutToBeRemoved();
    // The index is looked up only after aboutToBeRemoved, since that call is virtual and may
    // itself alter the list. If the object is listed twice, only its first place is removed.
    const int index = getChildIndex(keep);
    if (index >= 0)
        _children.removeAt(index);
    emit vEnvironment::instance()->objectRemovedFrom(keep, selfHandle());
    doChanged_s();
}

// Takes out one position, which matters when the same object is listed more than once; remove
// would take the first. An index outside the list does nothing. The owner link is left as it was.
void GraphicsGroupData::removeAt(int index)
{
    if (index < 0 || index >= _children.size())
        return;
    const TGraphicsBase child = _children.at(index);
    child->aboutToBeRemoved();
    _children.removeAt(index);
    emit vEnvironment::instance()->objectRemovedFrom(child, selfHandle());
    doChanged_s();
}

void GraphicsGroupData::clear()
{
    // The walk uses a copy because aboutToBeRemoved and the signal run other code that may edit
    // _children. The copy also keeps the children alive until each has been announced. During the
    // signals the list is still full; it is emptied afterwards.
    const QList<TGraphicsBase> snapshot = _children;
    const TGraphicsBase self = selfHandle();
    for (const TGraphicsBase& child : snapshot) {
        child->aboutToBeRemoved();
        emit vEnvironment::instance()->objectRemovedFrom(child, self);
    }
    _children.clear();
    doChanged_s();
}

// Sets the link on direct children only; nested groups keep the owners of their own children. The
// owner passed in need not be this group.
void GraphicsGroupData::assignOwner(const TGraphicsBase& owner)
{
    for (const TGraphicsBase& child : _children)
        child->setOwner(owner);
}

// Changes the paint order in place with no signal and no change mark, so a caller that needs the
// change noticed must mark it.
void GraphicsGroupData::reverse()
{
    std::reverse(_children.begin(), _children.end());
}

// The owner is set only if add accepted the child, so a refused object keeps the owner it had.
void GraphicsGroupData::addChild(const TGraphicsBase& child)
{
    if (add(child))
        child->setOwner(selfHandle());
}

void GraphicsGroupData::insertChild(int index, const TGraphicsBase& child)
{
    if (insert(index, child))
        child->setOwner(selfHandle());
}

void GraphicsGroupData::removeChild(const TGraphicsBase& child)
{
    if (child.isNull())
        return;
    // Keeps the child alive after remove has dropped the list's handle, so that its owner link can
    // still be cleared.
    const TGraphicsBase keep = child;
    remove(keep);
    keep->setOwner(TGraphicsBase());
}

// Returns the first match, or -1. remove and contains rely on both.
int GraphicsGroupData::getChildIndex(const TGraphicsBase& child) const
{
    for (int i = 0; i < _children.size(); ++i) {
        if (_children.at(i) == child)
            return i;
    }
    return -1;
}

int GraphicsGroupData::getChildsCount() const
{
    return _children.size();
}

// An index out of range gives a null handle, so callers such as the walk in wouldCreateCycle test
// the result.
TGraphicsBase GraphicsGroupData::childAt(int index) const
{
    if (index < 0 || index >= _children.size())
        return TGraphicsBase();
    return _children.at(index);
}

bool GraphicsGroupData::contains(const TGraphicsBase& object) const
{
    return getChildIndex(object) >= 0;
}

bool GraphicsGroupData::contains(unsigned int objectId) const
{
    const QList<TGraphicsBase> snapshot = _children;
    for (const TGraphicsBase& child : snapshot) {
        if (!child.isNull() && child->objectId() == objectId)
            return true;
    }
    return false;
}

// Looks at direct children only and leaves out untouched when nothing matches. The predicate is
// called without a null test.
bool GraphicsGroupData::findObject(TGraphicsBase& out, bool (*cmp)(const TGraphicsBase&))
{
    for (const TGraphicsBase& child : _children) {
        if (cmp(child)) {
            out = child;
            return true;
        }
    }
    return false;
}

// Searches this level completely before going deeper. With the children [group holding "x", "x"]
// the second one is returned, although the nested one comes earlier. A null child answers to the
// tag "null", so out can be a null handle even when the result is true.
bool GraphicsGroupData::getObjectByTag(const QString& tag, TGraphicsBase& out) const
{
    for (const TGraphicsBase& child : _children) {
        const QString caption = child.isNull() ? QStringLiteral("null") : child->caption();
        if (caption == tag) {
            out = child;
            return true;
        }
    }
    for (const TGraphicsBase& child : _children) {
        if (child.isNull() || !TObjects::isContainer(child->objectType()))
            continue;
        auto* group = dynamic_cast<GraphicsGroupData*>(child.data());
        if (group && group->getObjectByTag(tag, out))
            return true;
    }
    return false;
}

// A hidden child is passed over with everything inside it, so a selected object in a hidden
// subgroup does not count.
bool GraphicsGroupData::hasSelected() const
{
    const QList<TGraphicsBase> snapshot = _children;
    for (const TGraphicsBase& child : snapshot) {
        if (child.isNull() || !child->isVisible())
            continue;
        if (child->isSelected())
            return true;
        if (TObjects::isContainer(child->objectType())) {
            auto* group = dynamic_cast<GraphicsGroupData*>(child.data());
            if (group && group->hasSelected())
                return true;
        }
    }
    return false;
}

bool GraphicsGroupData::searchInObjectsOwners(const TGraphicsBase& object) const
{
    const QList<TGraphicsBase> snapshot = _children;
    for (const TGraphicsBase& child : snapshot) {
        if (!child.isNull() && child->searchInOwners(object))
            return true;
    }
    return false;
}

// Passes the request down to the plain curves at any depth of nested containers. The curve service
// is an optional function, so without it the curves are left as they are.
void GraphicsGroupData::initCloneSourceId()
{
    const CurveServices& curves = curveServices();
    for (const TGraphicsBase& child : _children) {
        if (child.isNull())
            continue;
        if (isPlainCurveType(child->objectType())) {
            if (curves.initCloneSourceId)
                curves.initCloneSourceId(child.data());
        } else if (TObjects::isContainer(child->objectType())) {
            if (auto* group = dynamic_cast<GraphicsGroupData*>(child.data()))
                group->initCloneSourceId();
        }
    }
}

// Copies only plain curves and nested containers; children of other kinds do not appear in the
// result. The same transform is handed to nested groups, and no group's own transform is mixed in.
// The new groups are filled through append, so the copies are not given an owner here.
TGraphicsGroup GraphicsGroupData::cloneMapped(const QTransform& transform) const
{
    const CurveServices& curves = curveServices();
    QList<TGraphicsBase> list;
    for (const TGraphicsBase& child : _children) {
        if (child.isNull())
            continue;
        if (isPlainCurveType(child->objectType())) {
            if (curves.cloneMapped)
                list.append(curves.cloneMapped(child.data(), transform));
            continue;
        }
        if (!TObjects::isContainer(child->objectType()))
            continue;
        if (auto* group = dynamic_cast<GraphicsGroupData*>(child.data()))
            list.append(group->cloneMapped(transform));
    }
    return TGraphicsGroup(list);
}

// ---------------------------------------------------------------- geometry

QRectF GraphicsGroupData::boundingRect()
{
    // Starts as a null rectangle, which Qt's union ignores, so an empty group returns a null one.
    // Each child's box is mapped into group coordinates first: a 10 by 10 box at the origin, under
    // a transform that moves it by 5 in x, counts as x 5 to 15.
    QRectF r;
    for (const TGraphicsBase& child : _children) {
        if (!child.isNull())
            r |= child->transform().mapRect(child->boundingRect());
    }
    return r;
}

void GraphicsGroupData::rotate(const QPointF& centre, double angle)
{
    const QList<TGraphicsBase> snapshot = _children;
    for (const TGraphicsBase& child : snapshot) {
        if (!child.isNull())
            child->rotate(centre, angle);
    }
    doChanged_s();
}

// Moves the transform from the group into its children: the group ends with the identity and each
// child gets its own transform followed by the given one. For a group moved by 10 holding a child
// moved by 5, passing the group's transform gives the child a move of 15, and the picture stays in
// place. A nested group repeats this with its own children.
void GraphicsGroupData::applyTransform(const QTransform& given)
{
    // A copy: the argument may be this group's own transform, which is reset below.
    const QTransform transform = given;
    setTransformSilently(QTransform());
    for (const TGraphicsBase& child : _children) {
        if (!child.isNull())
            child->applyTransform(child->transform() * transform);
    }
    doChanged_s();
}

void GraphicsGroupData::resize(const QRectF& rect)
{
    const QRectF r = boundingRect();
    QPolygonF from;
    from << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
    QPolygonF to;
    to << rect.topLeft() << rect.topRight() << rect.bottomRight() << rect.bottomLeft();
    // quadToQuad finds the map from the current corners to the wanted ones: a box 10 wide resized
    // to 20 wide gives a scale of 2 in x. It fails when the current box has no width or no height,
    // as for an empty group, and then nothing changes.
    QTransform tx;
    if (QTransform::quadToQuad(from, to, tx))
        applyTransform(tx);
}

// ---------------------------------------------------------------- painting

void GraphicsGroupData::paintGl(PaintParams* params)
{
    // The flag tells nested parts that some group above them is selected. It is only added to on
    // the way down and put back at the end, so siblings painted after this group do not inherit
    // its selection.
    const bool savedSelectedOwner = params->selectedOwner;
    params->selectedOwner = params->selectedOwner || isSelected();
    for (const TGraphicsBase& child : _children) {
        if (child.isNull()) {
            warnNullChild();
            continue;
        }
        if (child->isVisible())
            paintPartGl(child, params, params->painter);
    }
    params->selectedOwner = savedSelectedOwner;
}

void GraphicsGroupData::renderTo(QPainter* painter, RenderParameters* params)
{
    if (!painter)
        return;
    const QList<TGraphicsBase> snapshot = _children;
    for (const TGraphicsBase& child : snapshot) {
        if (child.isNull()) {
            warnNullChild();
            continue;
        }
        // previewOf lets a preview draw an object even if it or a group above it is hidden,
        // because the visibility walk stops there.
        if (!child->isVisibleInOwners(params ? params->previewOf : nullptr))
            continue;
        // The child's transform is combined with the one already on the painter, so nesting adds
        // up. Without the save and restore, each child's transform would leak into the next.
        painter->save();
        painter->setTransform(child->transform(), true);
        child->renderTo(painter, params);
        painter->restore();
    }
}

// ---------------------------------------------------------------- hit tests

bool GraphicsGroupData::getHitObject(const QPointF& point, ObjectInfo& info)
{
    TGraphicsBase candidate;
    // On entry info.distance is the search limit. It shrinks with each better candidate, so later
    // children have to be strictly nearer.
    double best = info.distance;
    QTransform candidateTransform;
    // Runs from the last child to the first because the last is painted on top. With a limit of 5,
    // a top child at distance 3 beats a lower one also at 3, but loses to a lower one at 1.
    for (int i = _children.size() - 1; i >= 0; --i) {
        const TGraphicsBase child = _children.at(i);
        if (child.isNull() || !child->isVisible() || child->isLocked() || !child->isEditable())
            continue;
        const QTransform& tx = child->transform();
        const QPointF mapped = tx.isIdentity() ? point : tx.inverted().map(point);
        // The box is tested before the costlier distance, so a point outside a child's box never
        // hits it, however large the limit is.
        if (!child->boundingRect().contains(mapped))
            continue;
        // A child that is transparent for hits is never the answer itself. It is asked for
        // something inside it, and a hit there ends the search at once.
        if (child->isTransparentForHit()) {
            if (child->getHitObject(mapped, info))
                return true;
            continue;
        }
        const double d = child->distance(mapped, best);
        // Written as a negation so that a distance that is not a number is rejected too. A nested
        // group returns the limit itself on a miss, which also fails this test.
        if (!(d < best))
            continue;
        candidate = child;
        best = d;
        candidateTransform = info.transform * tx;
    }
    if (candidate.isNull())
        return false;
    // The record is reset before filling, so nothing from an earlier search remains in its other
    // fields.
    info = ObjectInfo();
    info.object = candidate;
    info.transform = candidateTransform;
    info.distance = best;
    return true;
}

// The group is as near as its nearest hittable child. A miss returns the tolerance unchanged,
// which getHitObject in an enclosing group reads as no improvement.
double GraphicsGroupData::distance(const QPointF& point, double tolerance)
{
    ObjectInfo info;
    info.distance = tolerance;
    if (getHitObject(point, info))
        return info.distance;
    return tolerance;
}

// Looks for a hit that the predicate accepts, going one level down each time the nearest hit is
// rejected. There is no way back up: if the nearest child is rejected and nothing inside it fits,
// its siblings are not tried.
bool GraphicsGroupData::getHitObjectCmp(const QPointF& point, ObjectInfo& info,
                                        bool (*cmp)(const TGraphicsBase&))
{
    TGraphicsBase current = selfHandle();
    // Maps the coordinates of the current object to those of this group, and starts as the
    // identity because the search begins here.
    QTransform t;
    for (;;) {
        // Each level gets a fresh record with the caller's limit, so info is written only on
        // success.
        ObjectInfo record;
        record.distance = info.distance;
        if (!current->getHitObject(t.inverted().map(point), record))
            return false;
        const TGraphicsBase hit = record.object;
        if (hit.isNull())
            return false;
        if (cmp(hit)) {
            info = record;
            return true;
        }
        // A rejected object that answers with itself has nothing further
        // inside to descend into.
        if (hit == current || hit->getChildsCount() <= 0)
            return false;
        // The hit's own transform goes first, then those of the levels above. After a hit moved by
        // 10 and one inside it moved by 5, t moves by 15, and the point x = 20 is tested as x = 5.
        t = hit->transform() * t;
        current = hit;
    }
}

// ------------------------------------------------------------ input routing

bool GraphicsGroupData::findDragAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    // The group offers itself before its children, and children are asked in list order, so the
    // one painted first wins if several accept. The click, double click and hover searches below
    // follow the same scheme.
    if (canAcceptDrag(event)) {
        out = selfHandle();
        return true;
    }
    for (const TGraphicsBase& child : _children) {
        if (!child.isNull() && child->findDragAcceptor(event, out))
            return true;
    }
    return false;
}

bool GraphicsGroupData::findClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    if (canAcceptClick(event)) {
        out = selfHandle();
        return true;
    }
    for (const TGraphicsBase& child : _children) {
        if (!child.isNull() && child->findClickAcceptor(event, out))
            return true;
    }
    return false;
}

bool GraphicsGroupData::findDblClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    if (canAcceptDblClick(event)) {
        out = selfHandle();
        return true;
    }
    for (const TGraphicsBase& child : _children) {
        if (!child.isNull() && child->findDblClickAcceptor(event, out))
            return true;
    }
    return false;
}

bool GraphicsGroupData::findHoverAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    if (canAcceptHover(event)) {
        out = selfHandle();
        return true;
    }
    for (const TGraphicsBase& child : _children) {
        if (!child.isNull() && child->findHoverAcceptor(event, out))
            return true;
    }
    return false;
}

// The event goes to the children in list order and stops at the first that reports it as handled.
// The group does nothing with the key itself.
bool GraphicsGroupData::keyPressed(QKeyEvent* event)
{
    for (const TGraphicsBase& child : _children) {
        if (!child.isNull() && child->keyPressed(event))
            return true;
    }
    return false;
}

// ------------------------------------------------------------------- walks

bool GraphicsGroupData::iterate(vxObjectAcceptor* acceptor)
{
    // The acceptor sees the group before its children. A true result means stop, and each level
    // passes it up at once, which ends the whole walk.
    if (GraphicsData::iterate(acceptor))
        return true;
    // The request is used up here, so it skips the inside of this group only; returning false lets
    // the walk go on with the next sibling.
    if (acceptor->skipChildren) {
        acceptor->skipChildren = false;
        return false;
    }
    const QList<TGraphicsBase> snapshot = _children;
    for (const TGraphicsBase& child : snapshot) {
        if (!child.isNull() && child->iterate(acceptor))
            return true;
    }
    return false;
}

// Does not return at the first changed child, because checkPart has to run on the remaining
// children as well.
bool GraphicsGroupData::checkChanges_s()
{
    bool changed = false;
    const QList<TGraphicsBase> snapshot = _children;
    for (const TGraphicsBase& child : snapshot) {
        if (child.isNull())
            continue;
        checkPart(child.data());
        if (child->changeState() == 4)
            changed = true;
    }
    return changed;
}

void GraphicsGroupData::update_s()
{
    for (const TGraphicsBase& child : _children) {
        if (!child.isNull())
            updatePart(child.data());
    }
}

void GraphicsGroupData::reset_s()
{
    for (const TGraphicsBase& child : _children) {
        if (!child.isNull())
            resetPart(child.data());
    }
}

void GraphicsGroupData::clearAll()
{
    // A child's clearAll may clear this group too (a strokes group's mask
    // group that holds the strokes group): walk a copy of the list.
    const QList<TGraphicsBase> snapshot = _children;
    for (const TGraphicsBase& child : snapshot) {
        SparedObjects::clear(child);
    }
    // A display list can only be deleted with a GL context at hand. Without one the number is kept
    // rather than zeroed, so it is not forgotten while the list may still exist.
    if (_display_list != 0 && vEnvironment::glWidget()) {
        if (QOpenGLFunctions_2_1* gl = glFunctionsOf(QOpenGLContext::currentContext())) {
            gl->glDeleteLists(_display_list, 1);
            _display_list = 0;
        }
    }
    // Comes after the children's own clearing, since it announces their removal and drops the
    // group's handles to them.
    clear();
    GraphicsBaseData::clearAll();
}

// ------------------------------------------------------------------ memento

QSharedDataPointer<GraphicsGroupMemento> GraphicsGroupData::createMemento()
{
    // Records which children the group has and in what order, not their contents. The handles in
    // the copied list keep the children alive, so one removed later can still come back.
    QSharedDataPointer<GraphicsGroupMemento> memento(new GraphicsGroupMemento);
    memento->children = _children;
    for (const TGraphicsBase& child : _children) {
        if (child.isNull() || !TObjects::isContainer(child->objectType()))
            continue;
        // Nested containers are stored under their object id, which setMemento uses to find the
        // matching record again.
        if (auto* group = dynamic_cast<GraphicsGroupData*>(child.data()))
            memento->mementos.insert(child->objectId(), group->createMemento());
    }
    return memento;
}

void GraphicsGroupData::setMemento(const QSharedDataPointer<GraphicsGroupMemento>& memento)
{
    if (!memento)
        return;
    // Swaps the list in directly: no hub signals, no aboutToBeRemoved, no change mark and no owner
    // update. Callers have to do whatever they need of these.
    _children = memento->children;
    for (const TGraphicsBase& child : _children) {
        if (child.isNull() || !TObjects::isContainer(child->objectType()))
            continue;
        auto* group = dynamic_cast<GraphicsGroupData*>(child.data());
        const auto it = memento->mementos.constFind(child->objectId());
        // A nested group without a stored record keeps its present children.
        if (group && it != memento->mementos.constEnd())
            group->setMemento(it.value());
    }
}

// --------------------------------------------------------------- persistence

void GraphicsGroupData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphicsBaseData::writeData(element, doc, storage);
    // The element is written even for an empty group. Each child becomes an element named after
    // its type, in list order, which is the order readData restores.
    QDomElement objects = doc.createElement(QStringLiteral("Objects"));
    for (const TGraphicsBase& child : _children) {
        if (child.isNull())
            continue;
        const unsigned int type = child->objectType();
        objects.appendChild(child->createDomElement(TObjects::typeToStr(type), doc, storage));
    }
    element.appendChild(objects);
}

bool GraphicsGroupData::readData(const QDomElement& element, StorageData* storage)
{
    // The base part is read before the old children are cleared, so a failure here leaves them in
    // place.
    if (!GraphicsBaseData::readData(element, storage))
        return false;
    // Gives the nested reads one shared place for depth and for the depthExceeded flag when the
    // caller supplied none.
    StorageData local;
    if (!storage)
        storage = &local;
    const QDomElement objects = element.firstChildElement(QStringLiteral("Objects"));
    clear();
    // The reader refuses elements at the depth limit; the whole read fails
    // then rather than quietly dropping the deepest objects.
    if (storage->depth >= StorageData::maxDepth && !objects.firstChildElement().isNull()) {
        qWarning("GraphicsGroupData::readData: objects nested too deeply");
        storage->depthExceeded = true;
        return false;
    }
    for (QDomElement e = objects.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Reading a child that is itself a group comes back into readData, so depthExceeded is
        // tested after each object to carry a failure deep inside up to the outermost call.
        const TGraphicsPersistent object = vEnvironment::readObject(e, storage);
        if (storage->depthExceeded)
            return false;
        // Only graphic objects can be children; a node or any other kind
        // in this place is dropped, as a child that does not read is.
        if (!dynamic_cast<GraphicsBaseData*>(object.data()))
            continue;
        if (!add(TGraphicsBase(object)))
            return false;
    }
    // Done once the list is complete, because add leaves owners alone.
    assignOwner(selfHandle());
    doChanged_s();
    return true;
}

// Reads up to count objects into the list. On a failure the objects already added stay there, so
// the caller must treat the group as incomplete.
bool GraphicsGroupData::readStreamObjects(ObjStreamReader* reader, qint32 count)
{
    const TGraphicsBase self = selfHandle();
    for (qint32 i = 0; i < count; ++i) {
        TGraphicsPersistent object;
        if (!reader->readObject(object))
            return false;
        auto* base = dynamic_cast<GraphicsBaseData*>(object.data());
        if (!base) {
            qWarning("GraphicsGroupData::readFromStream: skipped a child that is no graphic object");
            continue;
        }
        auto* group = dynamic_cast<GraphicsGroupData*>(base);
        // A group marked for merging is only a wrapper: its children join this list at its
        // position and the wrapper itself is dropped. Reading back this very group is refused,
        // since append would then be walking the list it is extending.
        if (group && TObjects::isContainer(group->objectType()) && group->mergeOnStreamRead()) {
            if (group == this || !append(group->children()))
                return false;
            continue;
        }
        if (!add(TGraphicsBase(object)))
            return false;
    }
    return true;
}

bool GraphicsGroupData::readFromStream(ObjStreamReader* reader)
{
    return readGroupRecord(reader, 0);
}

// A group record carries no base part: its caption is the one after its objects.
bool GraphicsGroupData::readGroupRecord(ObjStreamReader* reader, int nesting)
{
    // The first number is either the marker of a nested record or the plain number of objects, and
    // it decides the layout of the rest.
    qint32 count = 0;
    if (!reader->readInt(count))
        return false;
    if (count == NestedGroupCount) {
        // A nested plain group record whose children belong to this group,
        // then further objects up to the first one that cannot be read.
        // Nested records take no object record, so their own depth is bounded here.
        if (nesting >= MaxNestedGroupRecords)
            return false;
        TGraphicsGroup nested;
        if (!nested->readGroupRecord(reader, nesting + 1))
            return false;
        // A copy is needed because children() returns a reference to the list that clear is about
        // to empty.
        const QList<TGraphicsBase> moved = nested->children();
        // Clearing first means the children leave the temporary group before they join this one.
        // Otherwise its destructor would tell them they are being removed after they had already
        // moved here.
        nested->clear();
        if (!append(moved) || !readStreamObjects(reader, CountAfterNestedGroup))
            return false;
    } else {
        // The count comes from the stream, so it is checked before reserve uses it to allocate
        // memory.
        if (count < 0 || !reader->fits(count, 8))
            return false;
        _children.reserve(_children.size() + count);
        if (!readStreamObjects(reader, count))
            return false;
        // Records of version 104000 and below end after their objects, and the group's caption is
        // then left unchanged.
        if (reader->version() > 104000) {
            QString caption;
            if (!reader->readString(caption))
                return false;
            setCaption(caption);
        }
    }
    // Replaces owner links that still point to a merged or temporary group.
    assignOwner(selfHandle());
    doChanged_s();
    return true;
}
