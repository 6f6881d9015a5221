#pragma once

#include "model/vxGraphics.h"

#include <QHash>
#include <QIcon>
#include <QList>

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
    vTreeItem* child(int row);
    int childsCount() const;
    // The row the object is shown at: -1 for a leaf, the child count for an
    // object that is not a child.
    int indexOf(const vxGraphics& object) const;
    // This item's row under its parent (0 for the root); the parent's child
    // count once the object has left the parent.
    int row() const;
    QList<vTreeItem*> childs();
    vTreeItem* parent() const { return _parent; }
    vxGraphics object() const { return _object; }
    const vxGraphics& objectRef() const { return _object; }
    bool isContainer() const { return _container; }

    // The decoration last made for the row, valid while `key` stays the same.
    bool cachedIcon(quint64 key, QIcon& out) const;
    void setCachedIcon(quint64 key, const QIcon& icon);

private:
    vTreeItem* _parent;
    vxGraphics _object;
    bool _container;
    QHash<quint32, vTreeItem*> _children;
    // Items whose id was taken by another object while indexes may still
    // point at them; freed with this item.
    QList<vTreeItem*> _retired;
    mutable int _position_hint = -1;
    QIcon _icon;
    quint64 _icon_key = 0;
    bool _has_icon = false;
};
