/*
 * Declares a counted handle and the data behind it for a graphic object that holds an ordered list
 * of children. The handle adds no state; its arrow operator leads to the data, where the list and
 * the behaviour live. The data overrides the virtual methods of the base so that they work on the
 * children, and adds list operations and mementos. Code that needs parent links uses addChild,
 * insertChild and removeChild, or calls assignOwner after the plain list operations.
 */
#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QSharedDataPointer>

class GraphicsGroupData;
class GraphicsGroupMemento;

class TGraphicsGroup : public TGraphicsBase
{
public:
    // Creates a new empty group.
    TGraphicsGroup();
    // Accepts any handle without checking its kind. data() casts statically, so the object must be
    // known to be a group before the arrow is used.
    TGraphicsGroup(const vxGraphics& other) : TGraphicsBase(other) {}
    explicit TGraphicsGroup(GraphicsGroupData* data);
    // A new group holding the objects (announced, owners left alone).
    explicit TGraphicsGroup(const QList<TGraphicsBase>& objects);

    // Hides the base version so that the arrow operator gives access to the group's own methods
    // without a cast.
    inline GraphicsGroupData* data() const;
    GraphicsGroupData* operator->() const { return data(); }

    bool getObjectByTag(const QString& tag, TGraphicsBase& out) const;
};

// Lets a group handle be stored in a QVariant.
Q_DECLARE_METATYPE(TGraphicsGroup)

// A graphic object with an ordered list of children (first painted first).
class GraphicsGroupData : public GraphicsBaseData
{
public:
    GraphicsGroupData();
    ~GraphicsGroupData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    bool iterate(vxObjectAcceptor* acceptor) override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;
    void clearAll() override;
    bool readFromStream(ObjStreamReader* reader) override;
    void renderTo(QPainter* painter, RenderParameters* params) override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;
    double distance(const QPointF& point, double tolerance) override;
    bool getHitObject(const QPointF& point, ObjectInfo& info) override;
    bool getHitObjectCmp(const QPointF& point, ObjectInfo& info,
                         bool (*cmp)(const TGraphicsBase&)) override;
    bool findObject(TGraphicsBase& out, bool (*cmp)(const TGraphicsBase&)) override;
    void resize(const QRectF& rect) override;
    void rotate(const QPointF& centre, double angle) override;
    void applyTransform(const QTransform& transform) override;
    void removeChild(const TGraphicsBase& child) override;
    int getChildIndex(const TGraphicsBase& child) const override;
    int getChildsCount() const override;
    void insertChild(int index, const TGraphicsBase& child) override;
    void addChild(const TGraphicsBase& child) override;
    TGraphicsBase childAt(int index) const override;
    bool findDragAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;
    bool findClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;
    bool findDblClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;
    bool keyPressed(QKeyEvent* event) override;
    bool findHoverAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;

    // Slots 80 and 81.
    virtual QSharedDataPointer<GraphicsGroupMemento> createMemento();
    // Restores the children recorded by createMemento, including those of nested containers. A
    // null memento is ignored.
    virtual void setMemento(const QSharedDataPointer<GraphicsGroupMemento>& memento);

    // List operations. add, append and insert leave the child's owner alone;
    // each is announced through the hub and marks the group changed. Each
    // refuses (returns false, changes nothing) a null object and an object
    // that is this group or one of its owners, since the tree would then
    // contain itself.
    bool add(const TGraphicsBase& object);
    bool append(const QList<TGraphicsBase>& objects);
    bool insert(int index, const TGraphicsBase& object);
    // remove, removeAt and clear warn the child before it leaves the list and do not touch its
    // owner link; removeChild also clears the link.
    void remove(const TGraphicsBase& object);
    void removeAt(int index);
    void clear();
    void assignOwner(const TGraphicsBase& owner);
    void reverse();

    // Returns a reference to the live list. Take a copy before calling anything that may add or
    // remove children, or the loop over it breaks.
    const QList<TGraphicsBase>& children() const { return _children; }
    bool contains(const TGraphicsBase& object) const;
    bool contains(unsigned int objectId) const;
    bool getObjectByTag(const QString& tag, TGraphicsBase& out) const;
    bool hasSelected() const;
    bool searchInObjectsOwners(const TGraphicsBase& object) const;
    void initCloneSourceId();
    TGraphicsGroup cloneMapped(const QTransform& transform) const;

    // Whether adding the object would make the tree contain itself.
    bool wouldCreateCycle(const TGraphicsBase& object) const;

    // The group only stores this number and the dirty flag; clearAll is the one place in the class
    // that deletes the list.
    unsigned int displayList() const { return _display_list; }
    void setDisplayList(unsigned int list) { _display_list = list; }
    bool isDisplayListDirty() const { return _display_list_dirty; }
    void setDisplayListDirty(bool dirty) { _display_list_dirty = dirty; }
    // When set, a parent that reads this group from a stream takes over its children and drops the
    // group itself.
    bool mergeOnStreamRead() const { return _merge_on_stream_read; }
    void setMergeOnStreamRead(bool merge) { _merge_on_stream_read = merge; }

private:
    TGraphicsBase selfHandle() const;
    bool readStreamObjects(ObjStreamReader* reader, qint32 count);
    bool readGroupRecord(ObjStreamReader* reader, int nesting);

    // The list operations keep null handles and cycles out, but the same object may appear more
    // than once.
    QList<TGraphicsBase> _children;
    // Zero means that there is no display list, and clearAll then skips the deletion.
    unsigned int _display_list = 0;
    // Starts as true, because nothing has been drawn into a list yet.
    bool _display_list_dirty = true;
    bool _merge_on_stream_read = false;
};

// These two bodies stand after GraphicsGroupData because converting between it and its base needs
// the complete class, not just the forward declaration.
inline TGraphicsGroup::TGraphicsGroup(GraphicsGroupData* data) : TGraphicsBase(data) {}
inline GraphicsGroupData* TGraphicsGroup::data() const { return static_cast<GraphicsGroupData*>(_d); }
