/*
 * Keeps an ordered set of stroke templates in step with their shared mask, source picture,
 * multipliers and OpenGL display lists. Setters store a value and raise render steps on the
 * templates through setNeedRender; nothing is built here. Display lists are keyed by a template's
 * object id, so adding, replacing or changing a template marks its id stale for repainting, and
 * removing one releases its list in the context that made it. Loops over the content go through
 * templates(), which passes over children of other types.
 */
#include "rendering/TStrokesGroup.h"

#include "geometry/vCurveGlCache.h"
#include "model/GraphicsGroupMemento.h"
#include "model/ObjectInfo.h"
#include "model/PartPasses.h"
#include "model/PreviewPictures.h"
#include "model/SparedObjects.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "templates/RenderingProgressNotifier.h"
#include "templates/TStrokesTemplate.h"

#include <QOpenGLContext>

namespace {

const unsigned int DocumentType = 0x1000003u;
const unsigned int SectionBits = 0x1000182u;

// The getters and setters below do not cover the same ids: PropMaskChanged, PropDpi and
// PropNotLockedSibling are answered by this group's getters but have no case in its setters, so
// writing them goes to the base group.
enum : unsigned int {
    PropMaskChanged = 10u,
    PropDpi = 14u,
    PropNotLockedSibling = 0x100002u,
    PropTransparency = 0x13080014u,
    PropTolerance = 0x13080015u,
    PropMaskEnabled = 0x13080016u,
    PropTransparent = 0x13080017u,
    // Template parameters the group's multipliers are baked into.
    PropInterval = 0x11000001u,
    PropAngle = 0x11000002u,
    PropMinWidth = 0x13020013u,
    PropMaxWidth = 0x2020000u
};

// The type test runs before the cast, and the cast can still give null, so callers must check the
// result.
StrokesTemplateData* templateOf(const TGraphicsBase& child)
{
    if (child.isNull() || !StrokesTemplateData::isTemplateType(child->objectType()))
        return nullptr;
    return dynamic_cast<StrokesTemplateData*>(child.vxGraphics::data());
}

// Frees a display list in the context it was made in, now or when that
// context is current again; a context that is gone took its lists along.
void deleteDisplayList(QOpenGLContext* context, quint32 name)
{
    if (name != 0)
        vCurveGlCache::releaseLists(context, QVector<unsigned int>{name});
}

} // namespace

StrokesGroupData::StrokesGroupData() = default;

StrokesGroupData::~StrokesGroupData()
{
    deleteDisplayLists();
}

unsigned int StrokesGroupData::objectType() const
{
    return 0x1004100u;
}

GraphicsData* StrokesGroupData::createData() const
{
    return new StrokesGroupData;
}

// Handles take a non-const pointer, hence the const_cast. A handle kept inside something this
// group owns would hold the group alive in a cycle, which is what clearAll has to undo for curves.
TGraphicsBase StrokesGroupData::selfHandle() const
{
    return TGraphicsBase(const_cast<StrokesGroupData*>(this));
}

// Built afresh on each call, in child order. The pointers are plain ones that hold no reference,
// so use them at once and do not keep them across a change of the children.
QList<StrokesTemplateData*> StrokesGroupData::templates() const
{
    QList<StrokesTemplateData*> result;
    for (const TGraphicsBase& child : children()) {
        if (StrokesTemplateData* t = templateOf(child))
            result.append(t);
    }
    return result;
}

void StrokesGroupData::deleteDisplayLists()
{
    if (displayLists.isEmpty())
        return;
    QVector<unsigned int> names;
    for (quint32 name : qAsConst(displayLists)) {
        if (name != 0)
            names.append(name);
    }
    // All names go to the context that made them, which need not be the current one. The map is
    // emptied afterwards, so a second call, as from the destructor after clearAll, returns at the
    // top.
    vCurveGlCache::releaseLists(displayListContext, names);
    displayLists.clear();
}

RenderingProgressNotifier* StrokesGroupData::progressNotifier()
{
    // Made on first use, so that it belongs to the thread that renders, not
    // to a reader thread that made the group.
    if (!_progress_notifier)
        _progress_notifier.reset(new RenderingProgressNotifier);
    return _progress_notifier.get();
}

// ------------------------------------------------------------- properties

int StrokesGroupData::getPropertyInt(unsigned int id, int def)
{
    switch (id) {
    // The same id is also answered by getPropertyBool, where the 1 or 0 given here is true or
    // false; both must stay the inverse of isLockedSibling.
    case PropNotLockedSibling: return isLockedSibling() ? 0 : 1;
    case PropTransparency: return transsparency;
    case PropTolerance: return tolerance();
    default: return GraphicsGroupData::getPropertyInt(id, def);
    }
}

void StrokesGroupData::setPropertyInt(unsigned int id, int value)
{
    switch (id) {
    // Transparency also decides whether the mask is on: 100 turns it off, 99 turns it on, even if
    // PropMaskEnabled had switched it off before. Setting the same value again returns early and
    // leaves the switch as it was.
    case PropTransparency:
        if (transsparency == value)
            return;
        transsparency = value;
        mask_enabled = value < 100;
        maskChanged = true;
        clearMaskRect();
        setNeedRender(RenderContinuity);
        return;
    // The tolerance is stored as the mask's blur radius. It asks for RenderSources where
    // transparency asks only for RenderContinuity, and then calls the virtual updateMask so that a
    // derived group can refresh its own mask.
    case PropTolerance:
        if (tolerance() == value)
            return;
        setTolerance(value);
        maskChanged = true;
        clearMaskRect();
        setNeedRender(RenderSources);
        updateMask(QTransform());
        return;
    default:
        GraphicsGroupData::setPropertyInt(id, value);
        return;
    }
}

bool StrokesGroupData::getPropertyBool(unsigned int id, bool def)
{
    switch (id) {
    case PropMaskChanged: return maskChanged;
    case PropNotLockedSibling: return !isLockedSibling();
    case PropMaskEnabled: return mask_enabled;
    case PropTransparent: return is_transparent;
    default: return GraphicsGroupData::getPropertyBool(id, def);
    }
}

void StrokesGroupData::setPropertyBool(unsigned int id, bool value)
{
    switch (id) {
    // Unlike PropTransparent below, this switch leaves the mask rectangle alone, so it does not by
    // itself make the next build rasterise the vector mask again.
    case PropMaskEnabled:
        if (mask_enabled == value)
            return;
        mask_enabled = value;
        setNeedRender(RenderContinuity);
        return;
    case PropTransparent:
        if (is_transparent == value)
            return;
        is_transparent = value;
        clearMaskRect();
        setNeedRender(RenderContinuity);
        return;
    default:
        GraphicsGroupData::setPropertyBool(id, value);
        return;
    }
}

double StrokesGroupData::getPropertyDouble(unsigned int id, double def)
{
    if (id == PropDpi)
        return dpi;
    return GraphicsGroupData::getPropertyDouble(id, def);
}

// ------------------------------------------------------ render flags, multipliers

void StrokesGroupData::setNeedRender(int step)
{
    // Only the templates present now are flagged. One added later gets RenderSources from addChild
    // or insertChild instead.
    for (StrokesTemplateData* t : templates())
        t->setNeedRender(step);
    _pending_render_steps |= step;
    doChanged_s();
}

void StrokesGroupData::setDetalization(double value)
{
    // Written as a negated comparison so that NaN is caught too: 0.0, -1.0 and NaN all become
    // 0.01. The clamp comes before the equality test, so asking for 0.0 twice flags the templates
    // only once.
    if (!(value >= MinIntervalMul))
        value = MinIntervalMul;
    if (value == _interval_mul)
        return;
    _interval_mul = value;
    setNeedRender(RenderSources);
}

void StrokesGroupData::setIntensity(double value)
{
    if (value == _thickness_mul)
        return;
    _thickness_mul = value;
    setNeedRender(RenderSources);
}

void StrokesGroupData::setExtRotation(double value)
{
    if (value == _rotation_mul)
        return;
    _rotation_mul = value;
    setNeedRender(RenderSources);
}

void StrokesGroupData::applyExtParams()
{
    // Interval and widths are scaled while the angle is shifted: with multipliers 0.5, 2.0 and
    // 30.0, a template with interval 4.0, widths 1.0 to 3.0 and angle 15.0 ends at 2.0, 2.0 to 6.0
    // and 45.0.
    for (StrokesTemplateData* t : templates()) {
        t->setPropertyDouble(PropInterval, t->getPropertyDouble(PropInterval, 1.0) * _interval_mul);
        t->setPropertyDouble(PropMinWidth, t->getPropertyDouble(PropMinWidth, 0.0) * _thickness_mul);
        t->setPropertyDouble(PropMaxWidth, t->getPropertyDouble(PropMaxWidth, 0.0) * _thickness_mul);
        t->setPropertyDouble(PropAngle, t->getPropertyDouble(PropAngle, 0.0) + _rotation_mul);
        t->doChanged_s();
    }
    // Back to the neutral values, 1.0 for factors and 0.0 for the added angle. Without this the
    // multipliers would count twice, once in the templates and once in the group, and a second
    // call would scale again.
    _interval_mul = 1.0;
    _thickness_mul = 1.0;
    _rotation_mul = 0.0;
}

void StrokesGroupData::setSelectedTemplates(bool selected)
{
    for (StrokesTemplateData* t : templates())
        TGraphicsBase(t).setSelected(selected);
}

// --------------------------------------------------------------- children

void StrokesGroupData::addTemplate(const TStrokesTemplate& strokesTemplate)
{
    addChild(strokesTemplate);
}

void StrokesGroupData::insertTemplate(int index, const TStrokesTemplate& strokesTemplate)
{
    insertChild(index, strokesTemplate);
}

void StrokesGroupData::addTemplates(const QList<TGraphicsBase>& list, bool clone)
{
    for (const TGraphicsBase& item : list) {
        // With clone set, the group receives copies and the objects in the list stay where they
        // are. Null items are skipped either way.
        const TGraphicsBase object = clone && !item.isNull() ? TGraphicsBase(item.clone()) : item;
        if (!object.isNull())
            addChild(object);
    }
}

void StrokesGroupData::addChild(const TGraphicsBase& child)
{
    GraphicsGroupData::addChild(child);
    // The base group may not have taken the child, so the flags are raised only once it is really
    // among the children.
    if (child.isNull() || !contains(child))
        return;
    if (StrokesTemplateData* t = templateOf(child))
        t->setNeedRender(RenderSources);
    staleDisplayLists.insert(child->objectId());
    setDisplayListDirty(true);
}

void StrokesGroupData::insertChild(int index, const TGraphicsBase& child)
{
    GraphicsGroupData::insertChild(index, child);
    if (child.isNull() || !contains(child))
        return;
    if (StrokesTemplateData* t = templateOf(child))
        t->setNeedRender(RenderSources);
    staleDisplayLists.insert(child->objectId());
    setDisplayListDirty(true);
}

void StrokesGroupData::removeTemplate(const TStrokesTemplate& strokesTemplate)
{
    if (strokesTemplate.isNull())
        return;
    // take() removes the map entry and yields 0 for a template that has no list yet, which
    // deleteDisplayList ignores.
    deleteDisplayList(displayListContext, displayLists.take(strokesTemplate->objectId()));
    GraphicsGroupData::removeChild(strokesTemplate);
}

void StrokesGroupData::removeChild(const TGraphicsBase& child)
{
    GraphicsGroupData::removeChild(child);
    if (child.isNull())
        return;
    const quint32 id = child->objectId();
    deleteDisplayList(displayListContext, displayLists.take(id));
    // The id is dropped from the stale set as well, so no repaint is left pending for a child that
    // is gone.
    staleDisplayLists.remove(id);
}

void StrokesGroupData::changeTemplate(const TStrokesTemplate& replacement, const TStrokesTemplate& replaced)
{
    // An index of -1 stands both for a null `replaced` and for one that is not a child; either way
    // the replacement is appended. Otherwise it takes the freed slot: replacing C in A, B, C, D by
    // R removes index 2 and inserts there, giving A, B, R, D, so the stacking order holds.
    const int index = replaced.isNull() ? -1 : getChildIndex(replaced);
    if (index >= 0) {
        removeAt(index);
        if (!replacement.isNull())
            insert(index, replacement);
    } else if (!replacement.isNull()) {
        add(replacement);
    }
    if (!replacement.isNull()) {
        replacement->setOwner(selfHandle());
        replacement->setCaption(TObjects::typeToCaption(replacement->objectType()));
        replacement->doChanged_s();
    }
    if (!replaced.isNull()) {
        const quint32 id = replaced->objectId();
        deleteDisplayList(displayListContext, displayLists.take(id));
    }
    if (!replacement.isNull())
        staleDisplayLists.insert(replacement->objectId());
    setDisplayListDirty(true);
    if (replaced.isNull())
        return;
    // Templates that took `replaced` as their source are pointed at the replacement, or at null
    // when there is none, and marked stale because what they draw comes from another template now.
    for (StrokesTemplateData* t : templates()) {
        if (t->sourceTemplate != replaced)
            continue;
        t->setSourceTemplate(replacement);
        staleDisplayLists.insert(t->objectId());
    }
}

void StrokesGroupData::clearTemplates()
{
    // The loop runs over a copy of the list because each removal changes the group's own children.
    const QList<TGraphicsBase> snapshot = children();
    for (const TGraphicsBase& child : snapshot)
        removeTemplate(TStrokesTemplate(child));
    setNeedRender(RenderSources);
}

void StrokesGroupData::clearRendered()
{
    for (StrokesTemplateData* t : templates())
        t->clearRendered();
}

// ---------------------------------------------------------------- queries

bool StrokesGroupData::hasRendered()
{
    // One template without children is enough for false: with three templates of which two are
    // built, the group does not count as rendered.
    for (StrokesTemplateData* t : templates()) {
        if (t->getChildsCount() == 0)
            return false;
    }
    return true;
}

bool StrokesGroupData::hasStrokesFromFile() const
{
    for (StrokesTemplateData* t : templates()) {
        if (t->strokesFromFile)
            return true;
    }
    return false;
}

bool StrokesGroupData::hasEdges()
{
    for (StrokesTemplateData* t : templates()) {
        if (t->is_edge)
            return true;
    }
    return false;
}

// All three conditions must hold for the same template, so true here implies hasEdges.
// hasEdgedStrokes, by contrast, does not look at is_edge.
bool StrokesGroupData::hasGlobalEdges()
{
    for (StrokesTemplateData* t : templates()) {
        if (t->is_edge && t->style == 1 && t->edge_global)
            return true;
    }
    return false;
}

bool StrokesGroupData::hasEdgedStrokes()
{
    for (StrokesTemplateData* t : templates()) {
        if (t->style == 1 && t->edged_strokes)
            return true;
    }
    return false;
}

QList<TGraphicsBase> StrokesGroupData::getStrokesMask(const TGraphicsBase& except)
{
    QList<TGraphicsBase> result;
    for (StrokesTemplateData* t : templates()) {
        if (static_cast<GraphicsData*>(t) != except.vxGraphics::data())
            result += t->getStrokesMask();
    }
    return result;
}

TPict StrokesGroupData::sourcePict() const
{
    if (!_own_pict.isNull())
        return _own_pict;
    // A group kept in a plain layer or group takes the picture of the section
    // holding those, as it would standing in the section itself.
    TGraphicsBase section = owner();
    // An owner counts as a section only if it has all the bits of SectionBits. Another strokes
    // group, type 0x1004100, masks to 0x1000100 and is passed over, so the walk goes on to its
    // owner.
    while (!section.isNull() && (section->objectType() & SectionBits) != SectionBits)
        section = section->owner();
    if (!section.isNull()) {
        const TPict inherited = TLrSection(section).sourcePict(true);
        if (!inherited.isNull())
            return inherited;
    }
    // Reached when no section was found and also when the section has no picture. The type is
    // checked first because the current document may be of another kind.
    const TGraphicsBase document = currentDocument();
    if (document.isNull() || document->objectType() != DocumentType)
        return TPict();
    return vDocument(document).documentPict();
}

void StrokesGroupData::setOwnSourcePict(const TGraphicsBase& picture)
{
    // Null passes this test and clears the own picture, after which sourcePict falls back to the
    // section or document; dpi then keeps its last value.
    if (!picture.isNull() && !isPictureType(picture->objectType()))
        return;
    _own_pict = TPict(picture);
    // The group's resolution is its own picture's, as a read gives it.
    if (!_own_pict.isNull())
        dpi = _own_pict.resolutionDPI();
}

// ------------------------------------------------------------- paint data

void StrokesGroupData::needUpdatePaintData()
{
    // Marks drawing data only. No render step is raised, so the strokes are repainted as they are
    // and not built again.
    for (StrokesTemplateData* t : templates())
        staleDisplayLists.insert(t->objectId());
    setDisplayListDirty(true);
    doChanged_s();
}

void StrokesGroupData::needUpdatePaintData(const TGraphicsBase& strokesTemplate)
{
    if (strokesTemplate.isNull())
        return;
    staleDisplayLists.insert(strokesTemplate->objectId());
    setDisplayListDirty(true);
    doChanged_s();
}

void StrokesGroupData::vectorMaskChanged()
{
    setNeedRender(RenderContinuity);
    needUpdatePaintData();
}

void StrokesGroupData::updateMask(const QTransform&) {}

QList<TGraphicsBase> StrokesGroupData::getFormMask()
{
    return QList<TGraphicsBase>();
}

// ------------------------------------------------ passes, hits, transforms

bool StrokesGroupData::checkChanges_s()
{
    bool changed = GraphicsGroupData::checkChanges_s();
    for (StrokesTemplateData* t : templates()) {
        // The template's state is refreshed before it is read on the next line; the other order
        // would test the state of the previous pass.
        checkPart(t);
        if (t->changeState() != 4)
            continue;
        changed = true;
        const quint32 id = t->objectId();
        if (displayLists.contains(id))
            staleDisplayLists.insert(id);
    }
    return changed;
}

void StrokesGroupData::update_s()
{
    GraphicsGroupData::update_s();
    if (!is_transparent || hasEdges())
        maskChanged = true;
}

void StrokesGroupData::clearAll()
{
    deleteDisplayLists();
    // The mask objects are held here alone, and their children hold them as
    // owner. Taken out before they are cleared: a file may put this group
    // among them.
    const TGraphicsGroup mask = MaskData::maskObjects;
    MaskData::maskObjects = TMaskGraphGroup();
    SparedObjects::clear(mask);
    // Wrinkles and the vector mask's curves read from a file name this group
    // as their owner: any of them kept anywhere else would keep the closed
    // group alive with it.
    for (const QList<TGraphicsBase>* curves : {&(MaskData::wrinkles), &vectorMask()}) {
        // Only curves that name this very group as owner are released; a curve owned by something
        // else keeps its owner. The lists themselves are not emptied by this loop.
        for (const TGraphicsBase& curve : *curves) {
            if (!curve.isNull() && curve->owner().vxGraphics::data() == static_cast<GraphicsData*>(this))
                curve->setOwner(TGraphicsBase());
        }
    }
    GraphicsGroupData::clearAll();
}

bool StrokesGroupData::getHitObject(const QPointF& point, ObjectInfo& info)
{
    const bool hit = GraphicsGroupData::getHitObject(point, info);
    if (hit) {
        // The base search reports what it found inside the group. The result is overwritten so
        // that the caller gets the whole group, at distance 0 and with the group's transform.
        info.object = selfHandle();
        info.distance = 0.0;
        info.transform = transform();
    }
    return hit;
}

bool StrokesGroupData::isTransparentForHit() const
{
    return true;
}

void StrokesGroupData::transformChanged()
{
    // The steps are raised on the templates directly and not through the group's setNeedRender, so
    // pendingRenderSteps stays as it was and the group is not marked changed here.
    for (StrokesTemplateData* t : templates()) {
        t->setNeedRender(RenderBasrelief);
        t->setNeedRender(RenderContinuity);
        t->setNeedRender(RenderThickness);
        t->setNeedRender(RenderColors);
    }
}

void StrokesGroupData::applyTransform(const QTransform& given)
{
    // A copy: the argument may be the group's own transform, which is reset below.
    const QTransform t = given;
    if (transform().type() == QTransform::TxNone && t.type() == QTransform::TxNone)
        return;
    // The group's own placement is dropped, not composed into the templates.
    setTransformSilently(QTransform());
    // In Qt's multiplication order the template's own transform applies first and `t` after it:
    // with a shift of 10 in x and a `t` that scales by 2, the template's origin lands at x = 20.
    for (StrokesTemplateData* strokesTemplate : templates())
        strokesTemplate->setTransform(strokesTemplate->transform() * t, false);
    setNeedRender(RenderSources);
    doChanged_s();
}

// `out` is written only on acceptance, so a refused event leaves the caller's handle untouched.
bool StrokesGroupData::acceptAsSelf(bool accepted, TGraphicsBase& out) const
{
    if (!accepted)
        return false;
    out = selfHandle();
    return true;
}

bool StrokesGroupData::findDragAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    return acceptAsSelf(canAcceptDrag(event), out);
}

bool StrokesGroupData::findClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    return acceptAsSelf(canAcceptClick(event), out);
}

bool StrokesGroupData::findDblClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    return acceptAsSelf(canAcceptDblClick(event), out);
}

bool StrokesGroupData::findHoverAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out)
{
    return acceptAsSelf(canAcceptHover(event), out);
}

QSharedDataPointer<GraphicsGroupMemento> StrokesGroupData::createMemento()
{
    QSharedDataPointer<GraphicsGroupMemento> memento(new GraphicsGroupMemento);
    // Holds handles to the children, not copies of them: restoring brings back which templates
    // there were and their order, not their earlier settings.
    memento->children = children();
    return memento;
}

void StrokesGroupData::setMemento(const QSharedDataPointer<GraphicsGroupMemento>& memento)
{
    // An equal list means there is nothing to restore, so the base group is not called at all.
    if (!memento || memento->children == children())
        return;
    // The children alone: a group's memento carries no snapshots of them.
    QSharedDataPointer<GraphicsGroupMemento> list(new GraphicsGroupMemento);
    list->children = memento->children;
    GraphicsGroupData::setMemento(list);
}

// ------------------------------------------------------------------ handle

TStrokesGroup::TStrokesGroup() : TGraphicsGroup(new StrokesGroupData) {}

// Const applies to the handle alone; the flag is set in the group's data, where other handles to
// the same group see it.
void TStrokesGroup::setMoveEnabled(bool enabled) const
{
    data()->enbl_move = enabled;
}
