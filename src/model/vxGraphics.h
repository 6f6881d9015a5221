#pragma once

#include <QAtomicInteger>
#include <QHash>
#include <QMetaType>
#include <QSharedData>
#include <QString>
#include <QVariant>

#include <memory>

class QDomDocument;
class QDomElement;
class QObject;
class StorageData;
class vxObjectAcceptor;
class vxGraphics;

// Root of every document object. Shared by value handles through the
// atomic count of QSharedData; not a QObject.
//
// Who owns whom: a handle owns the object it points at, and a group owns its
// children through the handles in its list. Nothing owns upward: the link
// from a child to its owner (GraphicsBaseData::owner) does not count, so a
// tree is freed when the last handle from outside it goes, without clearAll.
// Any other member that refers to an object above it in the same tree must
// be non-owning too, or the tree keeps itself alive.
class GraphicsData : public QSharedData
{
public:
    // The count a dying object carries while its destructors run: a handle
    // made to it then (a back link followed, a signal sent with the object)
    // cannot bring the count to zero a second time.
    static constexpr int DyingCount = 1 << 30;

    GraphicsData();
    GraphicsData(const GraphicsData&) = delete;
    GraphicsData& operator=(const GraphicsData&) = delete;

    // Slots 0 to 22, in this order.
    virtual ~GraphicsData();
    virtual unsigned int objectType() const;
    virtual GraphicsData* createData() const;
    virtual void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const;
    virtual bool readData(const QDomElement& element, StorageData* storage);
    virtual bool isLocked() const;
    virtual bool iterate(vxObjectAcceptor* acceptor);
    virtual int getPropertyInt(unsigned int id, int def);
    virtual void setPropertyInt(unsigned int id, int value);
    virtual bool getPropertyBool(unsigned int id, bool def);
    virtual double getPropertyDouble(unsigned int id, double def);
    virtual void setPropertyDouble(unsigned int id, double value);
    virtual void setPropertyBool(unsigned int id, bool value);
    virtual bool getPropertyObject(unsigned int id, vxGraphics& out);
    virtual void setPropertyObject(unsigned int id, const vxGraphics& object);
    virtual void removePropertyObject(unsigned int id);
    virtual QVariant getPropertyVariant(unsigned int id, const QVariant& def);
    virtual void setPropertyVariant(unsigned int id, const QVariant& value);
    virtual bool checkChanges_s();
    virtual void update_s();
    virtual void reset_s();
    virtual void clearAll();

    // Ids are handed out lazily; the counter is shared by every thread that builds objects.
    unsigned int objectId() const;
    bool hasObjectId() const { return _object_id != 0; }

    void doChanged_s() { _change_state = 2; }
    quint8 changeState() const { return _change_state; }
    void setChangeState(quint8 state) { _change_state = state; }

    const QString& caption() const { return _caption; }
    void setCaption(const QString& caption);
    bool isVisible() const { return _visible; }
    void setVisible(bool visible);
    bool lockedFlag() const { return _locked; }
    void setLocked(bool locked);
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);
    bool isEditable() const { return _editable; }
    void setEditable(bool editable);

    // Free-form values by name (for instance "source_object_id"); the holder
    // is created on first use so that plain objects carry no QObject.
    void setDynamicProperty(const char* name, const QVariant& value);
    QVariant dynamicProperty(const char* name) const;
    bool hasDynamicProperties() const { return _dynamic != nullptr; }

    QDomElement createDomElement(const QString& tag, QDomDocument& doc, StorageData* storage) const;
    void writeBasicData(QDomElement& element) const;
    // False when the file cannot be opened or parsed, or when the object
    // could not be read from it.
    bool readDataFromFile(const QString& fileName);
    // False when the file could not be written; the old file is then left as it was.
    bool writeDataToFile(const QString& fileName, const QString& rootTag, StorageData* storage) const;

    static QAtomicInteger<quint32> _last_object_id;

    // Data objects alive in this process, every kind and thread: the measure
    // by which tests show that trees are freed.
    static qint64 liveObjectCount() { return _live_objects.loadRelaxed(); }
    // True while the object's destructors run.
    bool isDying() const { return ref.loadRelaxed() >= DyingCount; }

private:
    QString _caption;
    bool _visible = true;
    bool _locked = false;
    bool _selected = false;
    bool _expanded = false;
    bool _editable = true;
    QHash<unsigned int, double> _properties;
    mutable std::unique_ptr<QObject> _dynamic;
    mutable quint32 _object_id = 0;
    quint8 _change_state = 0;

    static QAtomicInteger<qint64> _live_objects;
};

// Value handle: one pointer to a shared data object, or null.
class vxGraphics
{
public:
    vxGraphics() noexcept = default;
    explicit vxGraphics(GraphicsData* data);
    vxGraphics(const vxGraphics& other);
    vxGraphics(vxGraphics&& other) noexcept;
    ~vxGraphics();
    vxGraphics& operator=(const vxGraphics& other);
    vxGraphics& operator=(vxGraphics&& other) noexcept;
    vxGraphics& operator=(GraphicsData* data);

    bool isNull() const { return _d == nullptr; }
    GraphicsData* data() const { return _d; }
    GraphicsData* operator->() const { return _d; }
    void release();

    bool operator==(const vxGraphics& other) const { return _d == other._d; }
    bool operator!=(const vxGraphics& other) const { return _d != other._d; }

    // Deep copy through XML; null when the class cannot copy itself or the copy could not be read.
    vxGraphics clone() const;
    // Replaces every value the XML carries with the other object's; false when that failed.
    bool assign(const vxGraphics& other) const;
    void setSelected(bool selected) const;
    bool writeDataToFile(const QString& fileName, const QString& rootTag) const;

protected:
    GraphicsData* _d = nullptr;
};

inline uint qHash(const vxGraphics& handle, uint seed = 0) noexcept
{
    return ::qHash(static_cast<const void*>(handle.data()), seed);
}

Q_DECLARE_METATYPE(vxGraphics)
