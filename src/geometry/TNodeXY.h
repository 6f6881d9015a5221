#pragma once

#include "model/TGraphicsPersistent.h"

#include <QPointF>

class NodeXYData;

// Handle of a node object of the old stream; curves turn these into vNode values.
class TNodeXY : public TGraphicsPersistent
{
public:
    // A new node at (0, 0).
    TNodeXY();
    explicit TNodeXY(const QPointF& point);
    TNodeXY(double x, double y);
    TNodeXY(const TGraphicsPersistent& other) : TGraphicsPersistent(other) {}
    TNodeXY(const TNodeXY& other) = default;
    TNodeXY& operator=(const TNodeXY& other) = default;
    explicit TNodeXY(NodeXYData* data);

    inline NodeXYData* data() const;
    NodeXYData* operator->() const { return data(); }
};

// A corner node object of the old stream: a node byte and a point.
class NodeXYData : public GraphicsPersistentData
{
public:
    NodeXYData() = default;
    explicit NodeXYData(const QPointF& point) : _point(point) {}

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    // The node byte and the point as two single-precision numbers.
    bool readFromStream(ObjStreamReader* reader) override;

    double hitDistance(const QPointF& point, double unused) const;

    const QPointF& point() const { return _point; }
    void setPoint(const QPointF& point) { _point = point; }
    quint8 nodeByte() const { return _node_byte; }

private:
    quint8 _node_byte = 0;
    QPointF _point;
};

inline TNodeXY::TNodeXY(NodeXYData* data) : TGraphicsPersistent(data) {}
inline NodeXYData* TNodeXY::data() const { return static_cast<NodeXYData*>(_d); }
