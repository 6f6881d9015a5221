/*
 * Backs the rows of a tree shown in QML: a row wraps a document object, reads its flags on request
 * and writes changes straight back. Rows below a section or free mesh are made by itemAt when
 * first asked for, then found again through two caches, one by child index and one by object id.
 * When objects leave or are replaced, takeStaleChildren and rekeyChild bring those caches back in
 * line. Most setters compare before they write, so that an unchanged value does not mark the
 * document modified.
 */
#include "panels/ModelItem.h"

#include "commands/commChangeObject.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QQmlEngine>

namespace {

// The names ending in Bits are masks tested with hasBits, those ending in Type are compared whole.
// A type can match more than one: 0x1001106 also holds all of TemplateBits, and 0x1004101 all of
// StrokesGroupBits.
const unsigned int SectionBits = 0x1000182u;
const unsigned int FreeMeshType = 0x1004101u;
const unsigned int TemplateBits = 0x1001100u;
const unsigned int StrokesGroupBits = 0x1004100u;
const unsigned int HalftoneType = 0x1001106u;
const unsigned int MaskTransparentProperty = 0x13080017u;
// The strokes group's "update pending" switch among its boolean properties.
const unsigned int UpdatePendingProperty = 10u;

// All of `bits` must be present, not just some: 0x1001106 & 0x1001100 gives 0x1001100 and passes,
// while 0x1004101 & 0x1001100 gives 0x1000100 and fails.
bool hasBits(unsigned int type, unsigned int bits)
{
    return (type & bits) == bits;
}

// Every change a row makes to the document is one the user must be asked
// about on closing, and one the crash copy must hold.
void markModified()
{
    emit vEnvironment::instance()->setHasChanges();
}

} // namespace

// Level 0 starts open and deeper levels start closed. A parent that is not a ModelItem still owns
// the row, but leaves `_parent_item` null, which ends the upward walks.
ModelItem::ModelItem(const TGraphicsBase& object, int level, QObject* parent)
    : QObject(parent), _object(object), _level(level), _closed(level >= 1),
      _parent_item(qobject_cast<ModelItem*>(parent))
{
    // QML receives items from method calls; they stay ours to delete.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    _classify();
}

ModelItem::~ModelItem() = default;

// The parent's map still holds this row under the old id. If the new object has another id,
// rekeyChild must follow on the parent, or itemAt misses the row by id once the index cache is
// dropped and makes a second one.
void ModelItem::setObject(const TGraphicsBase& object)
{
    _object = object;
    _classify();
}

void ModelItem::_classify()
{
    // `_group` is a raw pointer into `_object`, so it has to be worked out again whenever that
    // changes. The index cache goes too, as it described the previous object's children.
    _group = (isSection() || isFreemesh()) ? dynamic_cast<GraphicsGroupData*>(_object.data()) : nullptr;
    _by_index.clear();
    _known_color = color().rgba();
}

int ModelItem::objectType() const
{
    return _object.isNull() ? 0 : int(_object->objectType());
}

int ModelItem::objectId() const
{
    return _object.isNull() ? 0 : int(_object->objectId());
}

QString ModelItem::caption() const
{
    if (_object.isNull())
        return QStringLiteral("null");
    const QString& own = _object->caption();
    // An empty caption falls back to the type's name, so setting an empty one brings that name
    // back.
    return own.isEmpty() ? TObjects::typeToCaption(_object->objectType()) : own;
}

void ModelItem::setCaption(const QString& caption)
{
    if (_object.isNull())
        return;
    // Read before the write below; afterwards the two captions could no longer be told apart.
    const bool changed = _object->caption() != caption;
    _object->setCaption(caption);
    _object->doChanged_s();
    if (changed)
        markModified();
    emit previewChanged();
}

bool ModelItem::isSection() const
{
    return !_object.isNull() && hasBits(_object->objectType(), SectionBits);
}

bool ModelItem::isFreemesh() const
{
    return !_object.isNull() && _object->objectType() == FreeMeshType;
}

bool ModelItem::isTemplate() const
{
    return !_object.isNull() && hasBits(_object->objectType(), TemplateBits);
}

bool ModelItem::isStrokesGroup() const
{
    // The bits alone also let a free mesh through (0x1004101 holds 0x1004100), so the cast has the
    // last word.
    return !_object.isNull() && hasBits(_object->objectType(), StrokesGroupBits) &&
           dynamic_cast<StrokesGroupData*>(_object.data());
}

bool ModelItem::isHalftone() const
{
    return !_object.isNull() && _object->objectType() == HalftoneType &&
           dynamic_cast<HalftoneStrokesTemplateData*>(_object.data());
}

bool ModelItem::isCloneStrokes() const
{
    if (!isTemplate())
        return false;
    const auto* data = dynamic_cast<StrokesTemplateData*>(_object.data());
    return data && data->is_clone_strokes;
}

QColor ModelItem::color() const
{
    const auto* data = isTemplate() ? dynamic_cast<StrokesTemplateData*>(_object.data()) : nullptr;
    return data ? QColor::fromRgba(data->color()) : QColor(Qt::black);
}

// Asking uses the change up: the new colour becomes the one to compare with, and a second call
// returns false until the colour changes again.
bool ModelItem::takeColorChange()
{
    if (!isTemplate())
        return false;
    const QRgb now = color().rgba();
    if (now == _known_color)
        return false;
    _known_color = now;
    return true;
}

QColor ModelItem::contrastingGrey(const QColor& color)
{
    // Inverts the mean of the channels into a lightness from 10 to 240. Black gives 240 and white
    // 10; pure yellow has the mean 170, so 230 * 85 / 255 + 10 = 86.67, cut to 86.
    const int g = (color.red() + color.green() + color.blue()) / 3;
    const int lightness = int(230.0 * (255 - g) / 255.0 + 10.0);
    return QColor::fromHsl(0, 0, lightness);
}

QColor ModelItem::backColor() const
{
    if (isTemplate() && dynamic_cast<StrokesTemplateData*>(_object.data()))
        return contrastingGrey(color());
    return vDocument().color();
}

int ModelItem::itemsCount() const
{
    return _group ? _group->getChildsCount() : 0;
}

// Returns null for a null child too, although itemsCount counts it, so callers must test the
// result even for an index in range.
ModelItem* ModelItem::itemAt(int index)
{
    if (!_group || index < 0 || index >= _group->getChildsCount())
        return nullptr;
    const TGraphicsBase& child = _group->children().at(index);
    if (child.isNull())
        return nullptr;
    // Fast path: the slot is trusted only while the group still has the same object at this index.
    // The parent link is set again because clearItems on the row may have cut it.
    if (index < _by_index.size()) {
        ModelItem* known = _by_index.at(index);
        if (known && known->_object.data() == child.data()) {
            known->_parent_item = this;
            return known;
        }
    } else {
        // The new slots are filled with null. Asking for index 3 first makes four slots with 0 to
        // 2 empty, hence the null test above.
        _by_index.resize(index + 1);
    }
    const int id = int(child->objectId());
    // A child that moved within its group misses by index but is found by id, and so keeps its
    // open and selected state.
    ModelItem* item = _children.value(id, nullptr);
    if (!item) {
        // Made as a QObject child of this row, the new one is deleted with it unless someone
        // deletes it earlier.
        item = new ModelItem(child, _level + 1, this);
        _children.insert(id, item);
    }
    item->_parent_item = this;
    _by_index[index] = item;
    return item;
}

bool ModelItem::isShown() const
{
    // Levels 0 and 1 always show, even below a closed root. A level 2 row needs its parent open, a
    // level 3 row both its parent and its grandparent.
    if (_level <= 1 || !_parent_item)
        return true;
    return _parent_item->isShown() && !_parent_item->_closed;
}

bool ModelItem::expand()
{
    // The highest closed item of the chain and everything below it announce the opening.
    QList<ModelItem*> chain;
    for (ModelItem* item = this; item; item = item->_parent_item)
        chain.prepend(item);
    int first = -1;
    for (int k = 0; k < chain.size(); ++k) {
        if (chain.at(k)->_closed) {
            first = k;
            break;
        }
    }
    // All flags are cleared before the first signal, so a handler that asks isShown() sees the
    // whole chain open.
    for (ModelItem* item : qAsConst(chain))
        item->_closed = false;
    if (first < 0)
        return false;
    // With a chain of open, closed, open, closed, `first` is 1 and the last three announce. The
    // open one among them does so too, since its rows were hidden until now.
    for (int k = first; k < chain.size(); ++k)
        emit chain.at(k)->itemExpanded();
    return true;
}

// Only this row's flag changes. Rows below keep theirs, so opening it again shows the subtree as
// it was left.
bool ModelItem::close()
{
    const bool wasOpen = !_closed;
    _closed = true;
    if (wasOpen)
        emit itemClosed();
    return wasOpen;
}

bool ModelItem::isVisible() const
{
    if (_parent_item && !_parent_item->isVisible())
        return false;
    return !_object.isNull() && _object->isVisible();
}

void ModelItem::setVisible(bool visible)
{
    if (_object.isNull())
        return;
    // Compares the object's own flag rather than isVisible(), which also asks the ancestors: below
    // a hidden parent, switching a row on is still a change.
    const bool changed = _object->isVisible() != visible;
    _object->setVisible(visible);
    _object->doChanged_s();
    if (changed)
        markModified();
    notifyVisibleChangedR();
    emit vEnvironment::instance()->updateWorkspace();
    // A form's mask hides the strokes below it only while the form is seen:
    // those are drawn again, uncut or cut as before.
    if (changed)
        emit vEnvironment::instance()->startRender();
}

void ModelItem::notifyVisibleChangedR()
{
    emit visibleChanged();
    emit vEnvironment::instance()->visibleChanged();
    const int n = itemsCount();
    // Going through itemAt makes the rows that do not exist yet, so the walk covers the whole
    // subtree and not just the rows already shown.
    for (int k = 0; k < n; ++k) {
        if (ModelItem* child = itemAt(k))
            child->notifyVisibleChangedR();
    }
}

void ModelItem::requestEditCaption()
{
    emit editCaptionRequest();
}

bool ModelItem::isLocked() const
{
    return !_object.isNull() && _object->isLocked();
}

void ModelItem::setLocked(bool locked)
{
    if (_set_locked(locked))
        markModified();
}

bool ModelItem::_set_locked(bool locked)
{
    if (_object.isNull())
        return false;
    bool changed = _object->isLocked() != locked;
    _object->setLocked(locked);
    _object->doChanged_s();
    // Unlocking a row inside a locked parent makes it reachable: the direct
    // parent opens with it, the levels above keep their lock.
    if (!locked && _parent_item && !_parent_item->_object.isNull()) {
        const TGraphicsBase& parent = _parent_item->_object;
        // The parent's lock is read before it is cleared on the next line, so that opening the
        // parent alone still counts as a change.
        changed = parent->isLocked() || changed;
        parent->setLocked(false);
        parent->doChanged_s();
    }
    // The call stands left of `||` on purpose: the other way round, the first change would
    // short-circuit and leave the remaining children untouched.
    for (ModelItem* child : qAsConst(_children))
        changed = child->_set_locked(locked) || changed;
    emit previewChanged();
    return changed;
}

bool ModelItem::isPinnedMask() const
{
    return isStrokesGroup() && TStrokesGroup(_object)->isMaskPinned();
}

void ModelItem::setPinnedMask(bool pinned)
{
    if (!isStrokesGroup())
        return;
    vEnvironment* hub = vEnvironment::instance();
    emit hub->applyTransform();
    // Baking the group's transform and the switch are one step for the user.
    vGLWidget* view = vEnvironment::glWidget();
    // The command is made before the group is touched and ended after both changes, so it brackets
    // them. Without a view nothing is executed, and the document is marked directly.
    auto* command =
        view ? new commChangeObject(pinned ? QStringLiteral("pin mask") : QStringLiteral("unpin mask"), _object, view)
             : nullptr;
    TStrokesGroup group(_object);
    group->applyTransform(group->transform());
    group->setMaskPinned(pinned);
    if (command) {
        command->endTransaction();
        view->execute(command, true);
    } else {
        markModified();
    }
    emit previewChanged();
}

bool ModelItem::isMaskTransparent() const
{
    if (isSection())
        return TLrSection(_object).isMaskTransparent();
    if (isStrokesGroup())
        return TStrokesGroup(_object)->isTransparentMask();
    return false;
}

void ModelItem::setMaskTransparent(bool transparent)
{
    if (isSection()) {
        const TLrSection section(_object);
        if (section.isMaskTransparent() != transparent) {
            section.setMaskIsTransparent(transparent);
            markModified();
        }
    } else if (isStrokesGroup()) {
        StrokesGroupData* group = TStrokesGroup(_object).data();
        if (group->isTransparentMask() != transparent) {
            group->setPropertyBool(MaskTransparentProperty, transparent);
            group->setPropertyBool(UpdatePendingProperty, true);
            markModified();
        }
    }
    emit previewChanged();
}

int ModelItem::halftoneItemsCount() const
{
    if (!isHalftone())
        return 0;
    const TGraphicsGroup items = THalftoneStrokesTemplate(_object).basicItems();
    return items.isNull() ? 0 : items->getChildsCount();
}

int ModelItem::halftoneItemIdAt(int index) const
{
    // This check also covers a null item list, whose count is 0; the line that dereferences
    // basicItems() relies on it.
    if (index < 0 || index >= halftoneItemsCount())
        return 0;
    const TGraphicsBase item = THalftoneStrokesTemplate(_object).basicItems()->childAt(index);
    return item.isNull() ? 0 : int(item->objectId());
}

void ModelItem::removeHalftoneItem(int index)
{
    if (index < 0 || index >= halftoneItemsCount())
        return;
    THalftoneStrokesTemplate(_object).removeBasicItemAt(index);
    markModified();
    emit previewChanged();
}

bool ModelItem::isFusionOfTemplates() const
{
    return isSection() && TLrSection(_object).isFusionTemplates();
}

void ModelItem::setFusionOfTemplates(bool fusion)
{
    if (!isSection())
        return;
    const TLrSection section(_object);
    if (section.isFusionTemplates() != fusion) {
        section.setFusionOfTemplates(fusion);
        markModified();
    }
    emit previewChanged();
    emit vEnvironment::instance()->updateWorkspace();
}

int ModelItem::pageMode() const
{
    const auto* data = isTemplate() ? dynamic_cast<StrokesTemplateData*>(_object.data()) : nullptr;
    // -1 marks a row that has no page mode, as distinct from mode 0.
    return data ? int(data->page_b) : -1;
}

void ModelItem::setPageMode(int mode)
{
    auto* data = isTemplate() ? dynamic_cast<StrokesTemplateData*>(_object.data()) : nullptr;
    if (!data)
        return;
    if (data->page_b != mode) {
        data->page_b = mode;
        // Only the first step: the later ones follow from it when it runs.
        data->needSources = true;
        data->doChanged_s();
        markModified();
    }
    emit previewChanged();
    emit vEnvironment::instance()->updateWorkspace();
}

bool ModelItem::gathersEnabled() const
{
    if (isFreemesh())
        return TFreeMesh(_object).isZMaskEnbl();
    // A template answers for the mesh that owns it, though setGathersEnabled accepts the mesh's
    // own row only.
    if (isTemplate()) {
        const TGraphicsBase owner = _object->owner();
        if (!owner.isNull() && owner->objectType() == FreeMeshType)
            return TFreeMesh(owner).isZMaskEnbl();
    }
    return false;
}

void ModelItem::setGathersEnabled(bool enabled)
{
    if (!isFreemesh())
        return;
    const TFreeMesh mesh(_object);
    if (mesh.isZMaskEnbl() != enabled) {
        mesh.setZMaskEnbl(enabled);
        markModified();
    }
    gatherChanged(_object);
}

void ModelItem::gatherChanged(const TGraphicsBase& object)
{
    // Compares the data pointers, so the call can be sent to unrelated rows, which ignore it.
    if (object.isNull() || _object.isNull() || object.data() != _object.data())
        return;
    for (ModelItem* child : qAsConst(_children))
        emit child->previewChanged();
    emit previewChanged();
}

void ModelItem::setSelected(bool selected)
{
    if (_selected == selected)
        return;
    _selected = selected;
    emit selectedChanged();
}

void ModelItem::clearItems()
{
    // The recursion comes first, while the map still lists the children. The unlinked rows remain
    // QObject children of the row that made them.
    for (ModelItem* child : qAsConst(_children))
        child->clearItems();
    _children.clear();
    _by_index.clear();
    _parent_item = nullptr;
}

ModelItem* ModelItem::findItem(uint id)
{
    // Depth first, through rows already made. A row with a null object has id 0 and is therefore
    // what an id of 0 finds.
    if (uint(objectId()) == id)
        return this;
    for (ModelItem* child : qAsConst(_children)) {
        if (ModelItem* found = child->findItem(id))
            return found;
    }
    return nullptr;
}

void ModelItem::rekeyChild(uint old_id, uint new_id)
{
    // take() returns null for an unknown id, and nothing is inserted then. A row already kept
    // under the new id would be replaced in the map.
    ModelItem* item = _children.take(int(old_id));
    if (item)
        _children.insert(int(new_id), item);
}

QList<ModelItem*> ModelItem::takeStaleChildren(quint32 mark)
{
    QList<ModelItem*> stale;
    // The index cache may point at rows the caller is about to delete, so it is emptied even when
    // nothing turns out stale.
    _by_index.clear();
    for (auto it = _children.begin(); it != _children.end();) {
        if (it.value()->_visit_mark != mark) {
            stale.append(it.value());
            it = _children.erase(it);
        } else {
            ++it;
        }
    }
    return stale;
}
