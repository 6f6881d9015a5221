/*
 * Links each shown object to its parent and children in the tree and translates between child
 * positions and rows, which run in opposite directions. Children are created on demand; a lookup
 * tries the item last seen at the position, then the item stored under the object's id, and only
 * then makes a new one. Each item owns the children it made, so deleting the root frees the whole
 * tree.
 */
#include "legacy/vTreeItem.h"

#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "templates/TStrokesTemplate.h"

namespace {

GraphicsBaseData* baseOf(const vxGraphics& object)
{
    return static_cast<GraphicsBaseData*>(object.data());
}

} // namespace

vTreeItem::vTreeItem(const vxGraphics& object, vTreeItem* parent)
    : _parent(parent), _object(object), _type(object.isNull() ? 0u : object->objectType()),
      _container(!object.isNull() && TObjects::isContainer(_type) && !baseOf(object)->isUniform())
{
    // A container that is not built as a group leaves `_list` null, and its children are then read
    // through the slower virtual-style calls of its base data.
    if (_container) {
        if (auto* group = dynamic_cast<GraphicsGroupData*>(object.data()))
            _list = &group->children();
    }
    if (StrokesTemplateData::isTemplateType(_type))
        _template = dynamic_cast<const StrokesTemplateData*>(object.data());
    // Looked up once: the row's icon asks on every read whether the object
    // is a section.
    if (!object.isNull() && (_type & 0x1000182u) == 0x1000182u)
        _section = dynamic_cast<LrSectionData*>(object.data());
}

vTreeItem::~vTreeItem()
{
    qDeleteAll(_children);
    qDeleteAll(_retired);
}

int vTreeItem::_count_slow() const
{
    return baseOf(_object)->getChildsCount();
}

const GraphicsData* vTreeItem::_at_slow(int position) const
{
    return baseOf(_object)->childAt(position).data();
}

TGraphicsBase vTreeItem::_handle_at(int position) const
{
    return _list ? _list->at(position) : baseOf(_object)->childAt(position);
}

vTreeItem* vTreeItem::_child_slow(int row)
{
    const int count = _count();
    if (row < 0 || row >= count)
        return nullptr;
    // Rows count from the end of the list: with five children, row 0 is position 4 and row 4 is
    // position 0.
    const int position = count - 1 - row;
    if (_by_position.size() != count)
        _by_position.resize(count);
    vTreeItem*& slot = _by_position[position];
    // The item keeps its object alive, so no other object can be at its
    // address: the same address is the same object.
    if (slot && slot->_object.data() == _at(position)) {
        slot->_position_hint = position;
        return slot;
    }
    const TGraphicsBase object = _handle_at(position);
    if (object.isNull())
        return nullptr;
    const quint32 id = object->objectId();
    // An object that moved within the list is found again by its id, so it keeps its item together
    // with the cached icon and its own children.
    vTreeItem* item = _children.value(id);
    if (item && item->_object != object) {
        // Set aside instead of deleted, since a view's index may still hold its address.
        _retired.append(item);
        item = nullptr;
    }
    if (!item) {
        item = new vTreeItem(object, this);
        _children.insert(id, item);
    }
    item->_position_hint = position;
    slot = item;
    return item;
}

int vTreeItem::indexOf(const vxGraphics& object) const
{
    if (!_container)
        return -1;
    const int count = _count();
    const GraphicsData* wanted = object.data();
    for (int p = 0; p < count; ++p) {
        if (_at(p) == wanted)
            return count - 1 - p;
    }
    return count;
}

int vTreeItem::_row_slow() const
{
    if (!_parent)
        return 0;
    if (!_parent->_container)
        return -1;
    const int count = _parent->_count();
    if (_position_hint >= 0 && _position_hint < count && _parent->_at(_position_hint) == _object.data())
        return count - 1 - _position_hint;
    const int found = _parent->indexOf(_object);
    // Remembers the position for the next call, or -1 when the object is not in the list, so that
    // a stale place is not tried again.
    _position_hint = found >= 0 && found < count ? count - 1 - found : -1;
    return found;
}

QList<vTreeItem*> vTreeItem::childs()
{
    QList<vTreeItem*> items;
    const int count = childsCount();
    items.reserve(count);
    for (int row = 0; row < count; ++row) {
        if (vTreeItem* item = child(row))
            items.append(item);
    }
    return items;
}

void vTreeItem::setCachedIcon(quint64 key, const QIcon& icon)
{
    _icon = icon;
    _icon_key = key;
    _has_icon = true;
}
