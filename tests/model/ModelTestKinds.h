#pragma once

// Small object kinds and recorders shared by the object model tests.

#include "model/ObjectInfo.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"

#include <QObject>
#include <QRectF>
#include <QVector>

namespace modeltest {

// A leaf with a settable bounding rectangle that counts the calls the tests look at.
class BoxData : public GraphicsBaseData
{
public:
    static constexpr unsigned int Type = 0x7700001u;

    explicit BoxData(const QRectF& rect = QRectF(), bool* deleted = nullptr) : rect(rect), deleted(deleted) {}
    ~BoxData() override
    {
        if (deleted)
            *deleted = true;
    }

    unsigned int objectType() const override { return Type; }
    GraphicsData* createData() const override { return new BoxData; }
    QRectF boundingRect() override { return rect; }
    void transformChanged() override { ++transformChanges; }
    void aboutToBeRemoved() override { ++removals; }
    void applyTransform(const QTransform& t) override { applied.append(t); }
    bool canAcceptClick(QGraphicsSceneMouseEvent*) override { return acceptsClick; }
    bool canAcceptDblClick(QGraphicsSceneMouseEvent*) override { return acceptsDblClick; }
    bool readData(const QDomElement& element, StorageData* storage) override
    {
        return !failReading && GraphicsBaseData::readData(element, storage);
    }

    QRectF rect;
    bool* deleted = nullptr;
    int transformChanges = 0;
    int removals = 0;
    QVector<QTransform> applied;
    bool acceptsClick = false;
    bool acceptsDblClick = false;
    bool failReading = false;
};

// A box whose copy cannot be read back.
class BrokenCopyData : public BoxData
{
public:
    GraphicsData* createData() const override
    {
        auto* copy = new BoxData;
        copy->failReading = true;
        return copy;
    }
};

// A container that hands hits inside it to its children.
class TransparentGroupData : public GraphicsGroupData
{
public:
    bool isTransparentForHit() const override { return true; }
};

// A group that accepts the clicks the test asks for.
class AcceptingGroupData : public GraphicsGroupData
{
public:
    bool canAcceptClick(QGraphicsSceneMouseEvent*) override { return acceptsClick; }
    bool canAcceptDblClick(QGraphicsSceneMouseEvent*) override { return acceptsDblClick; }
    bool acceptsClick = false;
    bool acceptsDblClick = false;
};

inline TGraphicsBase box(const QRectF& rect, const QString& caption = QString())
{
    TGraphicsBase b(new BoxData(rect));
    b->setCaption(caption);
    return b;
}

inline BoxData* asBox(const TGraphicsBase& object)
{
    return static_cast<BoxData*>(object.data());
}

// Records the hub's group signals in the order they arrive.
class HubRecorder
{
public:
    struct Event
    {
        enum Kind { Added, Inserted, Removed } kind;
        int index;
        TGraphicsBase object;
        TGraphicsBase dest;
        bool stillChild; // for removals: the object was still in the group
    };

    HubRecorder()
    {
        vEnvironment* hub = vEnvironment::instance();
        _connections << QObject::connect(hub, &vEnvironment::objectAddedTo, [this](const TGraphicsBase& o, const TGraphicsBase& d) {
            events.append({Event::Added, -1, o, d, false});
        });
        _connections << QObject::connect(hub, &vEnvironment::objectInsertedTo,
                                         [this](int i, const TGraphicsBase& o, const TGraphicsBase& d) {
                                             events.append({Event::Inserted, i, o, d, false});
                                         });
        _connections << QObject::connect(hub, &vEnvironment::objectRemovedFrom, [this](const TGraphicsBase& o, const TGraphicsBase& d) {
            events.append({Event::Removed, -1, o, d, d->getChildIndex(o) >= 0});
        });
    }
    ~HubRecorder()
    {
        for (const QMetaObject::Connection& c : _connections)
            QObject::disconnect(c);
    }

    QVector<Event> events;

private:
    QVector<QMetaObject::Connection> _connections;
};

} // namespace modeltest
