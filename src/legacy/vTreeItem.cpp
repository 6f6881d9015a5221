#include "legacy/vTreeItem.h"

#include "model/TGraphicsBase.h"
#include "model/TObjects.h"

namespace {

GraphicsBaseData* baseOf(const vxGraphics& object)
{
    return static_cast<GraphicsBaseData*>(object.data());
}

} // namespace

vTreeItem::vTreeItem(const vxGraphics& object, vTreeItem* parent)
    : _parent(parent), _object(object),
      _container(!object.isNull() && TObjects::isContainer(object->objectType()) && !baseOf(object)->isUniform())
{
}

vTreeItem::~vTreeItem()
{
    qDeleteAll(_children);
    qDeleteAll(_retired);
}

int vTreeItem::childsCount() const
{
    if (!_container)
        return 0;
    return baseOf(_object)->getChildsCount();
}

vTreeItem* vTreeItem::child(int row)
{
    if (!_container)
        return nullptr;
    GraphicsBaseData* group = baseOf(_object);
    const int count = group->getChildsCount();
    if (row < 0 || row >= count)
        return nullptr;
    const int position = count - 1 - row;
    const TGraphicsBase object = group->childAt(position);
    if (object.isNull())
        return nullptr;
    const quint32 id = object->objectId();
    vTreeItem* item = _children.value(id);
    if (item && item->_object != object) {
        _retired.append(item);
        item = nullptr;
    }
    if (!item) {
        item = new vTreeItem(object, this);
        _children.insert(id, item);
    }
    item->_position_hint = position;
    return item;
}

int vTreeItem::indexOf(const vxGraphics& object) const
{
    if (!_container)
        return -1;
    GraphicsBaseData* group = baseOf(_object);
    const int count = group->getChildsCount();
    for (int p = 0; p < count; ++p) {
        if (group->childAt(p) == object)
            return count - 1 - p;
    }
    return count;
}

int vTreeItem::row() const
{
    if (!_parent)
        return 0;
    if (!_parent->_container)
        return -1;
    GraphicsBaseData* group = baseOf(_parent->_object);
    const int count = group->getChildsCount();
    if (_position_hint >= 0 && _position_hint < count && group->childAt(_position_hint) == _object)
        return count - 1 - _position_hint;
    const int found = _parent->indexOf(_object);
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

bool vTreeItem::cachedIcon(quint64 key, QIcon& out) const
{
    if (!_has_icon || _icon_key != key)
        return false;
    out = _icon;
    return true;
}

void vTreeItem::setCachedIcon(quint64 key, const QIcon& icon)
{
    _icon = icon;
    _icon_key = key;
    _has_icon = true;
}
