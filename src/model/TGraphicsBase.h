#pragma once

#include "model/TGraphicsPersistent.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <QSharedDataPointer>
#include <QTransform>

class ExportParams;
class GraphicsBaseData;
class GraphicsGroupMemento;
class ObjectInfo;
class PaintParams;
class QGraphicsSceneMouseEvent;
class QImage;
class QKeyEvent;
class QPointF;
class QSize;
class QTextStream;

class TGraphicsBase : public TGraphicsPersistent
{
public:
    TGraphicsBase() noexcept = default;
    TGraphicsBase(const vxGraphics& other) : TGraphicsPersistent(other) {}
    explicit TGraphicsBase(GraphicsBaseData* data);

    inline GraphicsBaseData* data() const;
    GraphicsBaseData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TGraphicsBase)

// Base of every graphic object: owner, transform, attached objects and
// values, cached preview.
class GraphicsBaseData : public GraphicsPersistentData
{
public:
    GraphicsBaseData();
    ~GraphicsBaseData() override;

    bool getPropertyObject(unsigned int id, vxGraphics& out) override;
    void setPropertyObject(unsigned int id, const vxGraphics& object) override;
    void removePropertyObject(unsigned int id) override;
    QVariant getPropertyVariant(unsigned int id, const QVariant& def) override;
    void setPropertyVariant(unsigned int id, const QVariant& value) override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    void clearAll() override;
    bool readFromStream(ObjStreamReader* reader) override;

    // Slots 25 to 79, in this order.
    virtual QRectF boundingRect();
    virtual void assign(const TGraphicsBase& other);
    virtual void paintGl(PaintParams* params);
    virtual void paint(QPainter* painter);
    virtual double distance(const QPointF& point, double tolerance);
    virtual void updateGeometry();
    virtual bool isHit(const QPointF& point, double tolerance);
    virtual bool getHitObject(const QPointF& point, ObjectInfo& info);
    virtual bool getHitObjectCmp(const QPointF& point, ObjectInfo& info,
                                 bool (*cmp)(const TGraphicsBase&));
    virtual bool findObject(TGraphicsBase& out, bool (*cmp)(const TGraphicsBase&));
    virtual void aboutToBeRemoved();
    virtual void controlActivated();
    virtual void controlDeactivated();
    virtual void translate(const QPointF& offset);
    virtual void transformChanged();
    virtual bool isTransparentForHit() const;
    virtual bool isUniform() const;
    virtual void resize(const QRectF& rect);
    virtual void rotate(const QPointF& centre, double angle);
    virtual void applyTransform(const QTransform& transform);
    virtual void storeTransform(const QString& name);
    virtual void restoreTransform(const QString& name);
    virtual void setOwner(const TGraphicsBase& owner);
    virtual void removeChild(const TGraphicsBase& child);
    virtual QList<unsigned int> getPropertiesList() const;
    virtual int getChildIndex(const TGraphicsBase& child) const;
    virtual int getChildsCount() const;
    virtual void insertChild(int index, const TGraphicsBase& child);
    virtual void addChild(const TGraphicsBase& child);
    virtual TGraphicsBase childAt(int index) const;
    virtual bool findDragAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out);
    virtual bool canAcceptDrag(QGraphicsSceneMouseEvent* event);
    virtual void beginDrag(QGraphicsSceneMouseEvent* event);
    virtual void drag(QGraphicsSceneMouseEvent* event);
    virtual void endDrag(QGraphicsSceneMouseEvent* event);
    virtual void mouseMove(QGraphicsSceneMouseEvent* event);
    virtual bool findClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out);
    virtual bool canAcceptClick(QGraphicsSceneMouseEvent* event);
    virtual void click(QGraphicsSceneMouseEvent* event);
    virtual bool findDblClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out);
    virtual bool canAcceptDblClick(QGraphicsSceneMouseEvent* event);
    virtual void dblClick(QGraphicsSceneMouseEvent* event);
    virtual bool keyPressed(QKeyEvent* event);
    virtual void keyReleased(QKeyEvent* event);
    virtual bool findHoverAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out);
    virtual bool canAcceptHover(QGraphicsSceneMouseEvent* event);
    virtual void hoverEnter(QGraphicsSceneMouseEvent* event);
    virtual void hoverLeave(QGraphicsSceneMouseEvent* event);
    virtual void hoverMove(QGraphicsSceneMouseEvent* event);
    virtual QImage renderPreview(const QSize& size, RenderParameters* params);
    virtual bool getPreviewPict(TGraphicsBase& out, RenderParameters* params);
    virtual void updatePreviewIcon();
    virtual void clearPreview();
    virtual bool searchInOwners(const TGraphicsBase& object) const;
    virtual void exportEPS(QTextStream* stream, const ExportParams& params);

    // The group that holds this object, or null. The link does not keep the
    // owner alive: once the owner is gone (or while it is being destroyed)
    // this is null.
    TGraphicsBase owner() const;
    GraphicsBaseData* ownerData() const;
    // What setOwner does, without a handle: for an owner that is still being
    // constructed (its count is 0, so a handle made and dropped would free
    // it). Not for kinds that override setOwner.
    void linkOwner(const GraphicsBaseData* owner);
    bool getSelectedOwner(TGraphicsBase& out) const;
    bool isLockedSibling();
    // Whether the object and every owner up the chain are visible. The walk
    // ends at `shownFrom` when that is on the chain: a preview of an object
    // counts it and its owners as shown.
    bool isVisibleInOwners(const GraphicsBaseData* shownFrom = nullptr) const;
    QTransform transformTo(const TGraphicsBase& target) const;

    const QTransform& transform() const { return _transform; }
    void setTransform(const QTransform& transform, bool combine = false);

    bool getPreviewPict(TGraphicsBase& out, const QSize& size, RenderParameters* params);
    // The preview picture, or the shared empty icon when there is none.
    TGraphicsBase previewPict() const;
    const TGraphicsBase& preview() const { return _preview; }
    void setPreview(const TGraphicsBase& picture) { _preview = picture; }

    const QHash<unsigned int, QVariant>& propertyVariants() const { return _variants; }
    const QMap<unsigned int, TGraphicsPersistent>& propertyObjects() const { return _property_objects; }

    void writeFormData(QDomElement& element, QDomDocument& doc, StorageData* storage) const;
    bool readFormData(const QDomElement& element, StorageData* storage);

    bool transformUndo() const { return _transform_undo; }
    void setTransformUndo(bool on) { _transform_undo = on; }

    // Replaces the transform without marking a change (readers).
    void setTransformSilently(const QTransform& transform) { _transform = transform; }

private:
    // A weak back link: the owner's anchor outlives the owner and forgets it
    // when the owner dies, so the child never points at freed memory.
    struct OwnerAnchor;
    OwnerAnchor* ownAnchor() const;
    static void releaseAnchor(OwnerAnchor* anchor);

    OwnerAnchor* _owner = nullptr;
    mutable OwnerAnchor* _anchor = nullptr;
    QTransform _transform;
    QMap<QString, QTransform> _stored_transforms;
    QMap<unsigned int, TGraphicsPersistent> _property_objects;
    TGraphicsBase _preview;
    QHash<unsigned int, QVariant> _variants;
    bool _transform_undo = true;
};

inline TGraphicsBase::TGraphicsBase(GraphicsBaseData* data) : TGraphicsPersistent(data) {}
inline GraphicsBaseData* TGraphicsBase::data() const { return static_cast<GraphicsBaseData*>(_d); }
