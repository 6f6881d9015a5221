#pragma once

#include "model/TGraphicsBase.h"
#include "model/vxGraphics.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QVector>

class GraphicsBaseData;
class LrSectionData;
class StrokesTemplateData;
class TGraphicsBase;

// The node behind a row of the project tree model: one per shown object,
// made when a view first asks for its row and kept by object id in its
// parent's cache. The object of a row is always read from the live child
// list; the item only remembers where its object was last seen so that
// finding its row does not scan the list while nothing moved.
class vTreeItem
{
public:
    vTreeItem(const vxGraphics& object, vTreeItem* parent);
    ~vTreeItem();
    vTreeItem(const vTreeItem&) = delete;
    vTreeItem& operator=(const vTreeItem&) = delete;

    // The item of the object shown at `row` (the last child is row 0); null
    // for a leaf or a row past the end.
    vTreeItem* child(int row)
    {
        // The common case inline: the item handed out for the place last
        // time, its object still there.
        const int count = _count();
        const int position = count - 1 - row;
        if (row >= 0 && position >= 0 && position < _by_position.size()) {
            vTreeItem* slot = _by_position.at(position);
            if (slot && slot->_object.data() == _at(position)) {
                slot->_position_hint = position;
                return slot;
            }
        }
        return _child_slow(row);
    }
    int childsCount() const { return _count(); }
    // The row the object is shown at: -1 for a leaf, the child count for an
    // object that is not a child.
    int indexOf(const vxGraphics& object) const;
    // This item's row under its parent (0 for the root); the parent's child
    // count once the object has left the parent.
    int row() const
    {
        if (_parent && _parent->_container && _position_hint >= 0) {
            const int count = _parent->_count();
            if (_position_hint < count && _parent->_at(_position_hint) == _object.data())
                return count - 1 - _position_hint;
        }
        return _row_slow();
    }
    QList<vTreeItem*> childs();
    vTreeItem* parent() const { return _parent; }
    vxGraphics object() const { return _object; }
    const vxGraphics& objectRef() const { return _object; }
    bool isContainer() const { return _container; }
    unsigned int objectType() const { return _type; }
    // The object seen as a template, or null when it is not built as one.
    const StrokesTemplateData* templateData() const { return _template; }

    void setCachedIcon(quint64 key, const QIcon& icon);

    // The decoration last made for the row when it was made under `key`,
    // or null; the icon stays owned by the item.
    const QIcon* cachedIcon(quint64 key) const { return _has_icon && _icon_key == key ? &_icon : nullptr; }
    // The object seen as a section, or null when it is not built as one.
    LrSectionData* sectionData() const { return _section; }

private:
    // Read for every index, parent and row count a view asks for: kept
    // inline, the child list read in place.
    int _count() const
    {
        if (!_container)
            return 0;
        return _list ? _list->size() : _count_slow();
    }
    int _count_slow() const;
    vTreeItem* _child_slow(int row);
    int _row_slow() const;
    const GraphicsData* _at(int position) const
    {
        return _list ? static_cast<const GraphicsData*>(_list->at(position).data()) : _at_slow(position);
    }
    const GraphicsData* _at_slow(int position) const;
    TGraphicsBase _handle_at(int position) const;

    vTreeItem* _parent;
    vxGraphics _object;
    unsigned int _type = 0;
    bool _container;
    // A group's own child list, read in place: asking the group for each
    // child would copy a handle per call.
    const QList<TGraphicsBase>* _list = nullptr;
    const StrokesTemplateData* _template = nullptr;
    LrSectionData* _section = nullptr;
    QHash<quint32, vTreeItem*> _children;
    // The item last handed out for each position: a view asks for the same
    // rows over and over, and while nothing moved the object there is still
    // the item's own, which needs no id lookup.
    QVector<vTreeItem*> _by_position;
    // Items whose id was taken by another object while indexes may still
    // point at them; freed with this item.
    QList<vTreeItem*> _retired;
    mutable int _position_hint = -1;
    QIcon _icon;
    quint64 _icon_key = 0;
    bool _has_icon = false;
};
