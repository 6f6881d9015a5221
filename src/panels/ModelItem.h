#pragma once

#include "model/TGraphicsBase.h"

#include <QMap>
#include <QObject>

// One row of the Layers panel's tree: a section, a free mesh or a template of
// the document. Child items are made on first request and kept, so a row
// keeps its open and selected state from one rebuild of the rows to the next.
class ModelItem : public QObject
{
    Q_OBJECT

public:
    explicit ModelItem(const TGraphicsBase& object = TGraphicsBase(), int level = 0, QObject* parent = nullptr);
    ~ModelItem() override;

    const TGraphicsBase& object() const { return _object; }
    void setObject(const TGraphicsBase& object) { _object = object; }

    Q_INVOKABLE int objectType() const;
    Q_INVOKABLE int objectId() const;
    Q_INVOKABLE int level() const { return _level; }
    Q_INVOKABLE bool isSelected() const { return _selected; }
    Q_INVOKABLE bool hasItems() const { return itemsCount() > 0; }
    Q_INVOKABLE int itemsCount() const;
    Q_INVOKABLE ModelItem* itemAt(int index);
    Q_INVOKABLE ModelItem* parentItem() const { return _parent_item; }
    Q_INVOKABLE bool isSection() const;
    Q_INVOKABLE bool isFreemesh() const;
    Q_INVOKABLE bool isTemplate() const;
    Q_INVOKABLE bool isClosed() const { return _closed; }
    Q_INVOKABLE void setClosed(bool closed) { _closed = closed; }
    Q_INVOKABLE bool isShown() const;
    Q_INVOKABLE bool expand();
    Q_INVOKABLE bool close();

    void setSelected(bool selected);
    // Unlinks the subtree; nothing is deleted.
    void clearItems();
    ModelItem* findItem(uint id);
    // Rekeys a child whose object was replaced by another (a kind change).
    void rekeyChild(uint old_id, uint new_id);

signals:
    void previewChanged();
    void selectedChanged();
    void visibleChanged();
    void editCaptionRequest();
    void itemExpanded();
    void itemClosed();

private:
    TGraphicsBase _object;
    int _level = 0;
    bool _selected = false;
    bool _closed = false;
    QMap<int, ModelItem*> _children;
    ModelItem* _parent_item = nullptr;
};
