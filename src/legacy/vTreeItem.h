#pragma once

#include "model/vxGraphics.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QVector>

class GraphicsBaseData;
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
    unsigned int objectType() const { return _type; }
    // The object seen as a template, or null when it is not built as one.
    const StrokesTemplateData* templateData() const { return _template; }

    // The decoration last made for the row, valid while `key` stays the same.
    bool cachedIcon(quint64 key, QIcon& out) const;
    void setCachedIcon(quint64 key, const QIcon& icon);

private:
    int _count() const;
    const GraphicsBaseData* _at(int position) const;
    TGraphicsBase _handle_at(int position) const;

    vTreeItem* _parent;
    vxGraphics _object;
    unsigned int _type = 0;
    bool _container;
    // A group's own child list, read in place: asking the group for each
    // child would copy a handle per call.
    const QList<TGraphicsBase>* _list = nullptr;
    const StrokesTemplateData* _template = nullptr;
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
