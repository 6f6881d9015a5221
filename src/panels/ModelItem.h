#pragma once

#include "model/TGraphicsBase.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QVector>

class GraphicsGroupData;

// One row of the Layers panel's tree: a section, a free mesh or a template of
// the document. Child items are made on first request and kept, so a row
// keeps its open and selected state from one rebuild of the rows to the next.
// The flags a row shows and changes live in the document object; every
// change made here marks the document modified.
class ModelItem : public QObject
{
    Q_OBJECT

public:
    explicit ModelItem(const TGraphicsBase& object = TGraphicsBase(), int level = 0, QObject* parent = nullptr);
    ~ModelItem() override;

    const TGraphicsBase& object() const { return _object; }
    void setObject(const TGraphicsBase& object);

    Q_INVOKABLE int objectType() const;
    Q_INVOKABLE int objectId() const;
    Q_INVOKABLE int level() const { return _level; }
    Q_INVOKABLE QString caption() const;
    Q_INVOKABLE void setCaption(const QString& caption);
    Q_INVOKABLE bool isSelected() const { return _selected; }
    Q_INVOKABLE bool hasItems() const { return itemsCount() > 0; }
    Q_INVOKABLE int itemsCount() const;
    Q_INVOKABLE ModelItem* itemAt(int index);
    Q_INVOKABLE ModelItem* parentItem() const { return _parent_item; }
    Q_INVOKABLE bool isSection() const;
    Q_INVOKABLE bool isFreemesh() const;
    Q_INVOKABLE bool isTemplate() const;
    Q_INVOKABLE bool isCloneStrokes() const;
    Q_INVOKABLE QColor color() const;
    Q_INVOKABLE QColor backColor() const;
    Q_INVOKABLE bool isClosed() const { return _closed; }
    Q_INVOKABLE void setClosed(bool closed) { _closed = closed; }
    Q_INVOKABLE bool isShown() const;
    Q_INVOKABLE bool expand();
    Q_INVOKABLE bool close();
    Q_INVOKABLE bool isVisible() const;
    Q_INVOKABLE void setVisible(bool visible);
    Q_INVOKABLE void requestEditCaption();
    Q_INVOKABLE bool isLocked() const;
    Q_INVOKABLE void setLocked(bool locked);
    Q_INVOKABLE bool isPinnedMask() const;
    Q_INVOKABLE void setPinnedMask(bool pinned);
    Q_INVOKABLE bool isMaskTransparent() const;
    Q_INVOKABLE void setMaskTransparent(bool transparent);
    Q_INVOKABLE int halftoneItemsCount() const;
    Q_INVOKABLE int halftoneItemIdAt(int index) const;
    Q_INVOKABLE void removeHalftoneItem(int index);
    Q_INVOKABLE bool isFusionOfTemplates() const;
    Q_INVOKABLE void setFusionOfTemplates(bool fusion);
    Q_INVOKABLE int pageMode() const;
    Q_INVOKABLE void setPageMode(int mode);
    Q_INVOKABLE bool gathersEnabled() const;
    Q_INVOKABLE void setGathersEnabled(bool enabled);

    bool isStrokesGroup() const;
    bool isHalftone() const;
    void setSelected(bool selected);
    // Unlinks the subtree; nothing is deleted.
    void clearItems();
    ModelItem* findItem(uint id);
    // Rekeys a child whose object was replaced by another (a kind change).
    void rekeyChild(uint old_id, uint new_id);
    // A rebuild stamps every item it reaches; the children a rebuild did not
    // reach under a visited item are those whose objects left the group.
    quint32 visitMark() const { return _visit_mark; }
    void setVisitMark(quint32 mark) { _visit_mark = mark; }
    // Takes out the children not stamped with `mark` and hands them back,
    // unlinked, for the caller to delete.
    QList<ModelItem*> takeStaleChildren(quint32 mark);
    // The number of entries in the children map.
    int madeItemsCount() const { return _children.size(); }
    // Emits visibleChanged() here and on the items of every child below.
    void notifyVisibleChangedR();
    // The gathers of `object` changed: when it is this item's object, this
    // row and the rows made below it redraw their previews.
    void gatherChanged(const TGraphicsBase& object);

    // Whether a template's colour differs from the one it had when last
    // asked (or when the item took its object); the new one is then kept.
    bool takeColorChange();

    // The grey behind a template's preview, contrasting with its colour.
    static QColor contrastingGrey(const QColor& color);

signals:
    void previewChanged();
    void selectedChanged();
    void visibleChanged();
    void editCaptionRequest();
    void itemExpanded();
    void itemClosed();

private:
    // Whether anything changed in the subtree.
    bool _set_locked(bool locked);

    void _classify();

    TGraphicsBase _object;
    // The object as a group when it is a section or a free mesh, else null:
    // rows are rebuilt after every command, and the kind never changes.
    GraphicsGroupData* _group = nullptr;
    // The item made for each child index at the last request; an entry is
    // reused while the child at that index is still its object.
    QVector<ModelItem*> _by_index;
    int _level = 0;
    bool _selected = false;
    bool _closed = false;
    QMap<int, ModelItem*> _children;
    ModelItem* _parent_item = nullptr;
    quint32 _visit_mark = 0;
    QRgb _known_color = 0;
};
