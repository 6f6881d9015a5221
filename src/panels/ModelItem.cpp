#include "panels/ModelItem.h"

#include "model/TGraphicsGroup.h"

namespace {

const unsigned int SectionBits = 0x1000182u;
const unsigned int FreeMeshType = 0x1004101u;
const unsigned int TemplateBits = 0x1001100u;

} // namespace

ModelItem::ModelItem(const TGraphicsBase& object, int level, QObject* parent)
    : QObject(parent), _object(object), _level(level), _closed(level >= 1),
      _parent_item(qobject_cast<ModelItem*>(parent))
{
}

ModelItem::~ModelItem() = default;

int ModelItem::objectType() const
{
    return _object.isNull() ? 0 : int(_object->objectType());
}

int ModelItem::objectId() const
{
    return _object.isNull() ? 0 : int(_object->objectId());
}

bool ModelItem::isSection() const
{
    return !_object.isNull() && (_object->objectType() & SectionBits) == SectionBits;
}

bool ModelItem::isFreemesh() const
{
    return !_object.isNull() && _object->objectType() == FreeMeshType;
}

bool ModelItem::isTemplate() const
{
    return !_object.isNull() && (_object->objectType() & TemplateBits) == TemplateBits;
}

int ModelItem::itemsCount() const
{
    if (!isSection() && !isFreemesh())
        return 0;
    return TGraphicsGroup(_object)->getChildsCount();
}

ModelItem* ModelItem::itemAt(int index)
{
    if (index < 0 || index >= itemsCount())
        return nullptr;
    const TGraphicsBase child = TGraphicsGroup(_object)->childAt(index);
    if (child.isNull())
        return nullptr;
    const int id = int(child->objectId());
    ModelItem* item = _children.value(id, nullptr);
    if (!item) {
        item = new ModelItem(child, _level + 1, this);
        _children.insert(id, item);
    }
    item->_parent_item = this;
    return item;
}

bool ModelItem::isShown() const
{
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
    for (ModelItem* item : qAsConst(chain))
        item->_closed = false;
    if (first < 0)
        return false;
    for (int k = first; k < chain.size(); ++k)
        emit chain.at(k)->itemExpanded();
    return true;
}

bool ModelItem::close()
{
    const bool wasOpen = !_closed;
    _closed = true;
    if (wasOpen)
        emit itemClosed();
    return wasOpen;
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
    for (ModelItem* child : qAsConst(_children))
        child->clearItems();
    _children.clear();
    _parent_item = nullptr;
}

ModelItem* ModelItem::findItem(uint id)
{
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
    ModelItem* item = _children.take(int(old_id));
    if (item)
        _children.insert(int(new_id), item);
}
