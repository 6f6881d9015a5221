/*
 * Creates corner nodes and reads them from the old stream. Each handle constructor here allocates
 * a fresh record, and the record's reader fills in the byte and the point.
 */
#include "geometry/TNodeXY.h"

#include "model/ObjStreamReader.h"

#include <cmath>

TNodeXY::TNodeXY() : TGraphicsPersistent(new NodeXYData()) {}

TNodeXY::TNodeXY(const QPointF& point) : TGraphicsPersistent(new NodeXYData(point)) {}

TNodeXY::TNodeXY(double x, double y) : TGraphicsPersistent(new NodeXYData(QPointF(x, y))) {}

unsigned int NodeXYData::objectType() const
{
    return 0x1000800u;
}

GraphicsData* NodeXYData::createData() const
{
    return new NodeXYData();
}

bool NodeXYData::readFromStream(ObjStreamReader* reader)
{
    float x = 0.0f;
    float y = 0.0f;
    if (!reader->readByte(_node_byte) || !reader->readSingle(x) || !reader->readSingle(y))
        return false;
    // A point that is no number would poison every piece built on it.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    // Reached only after every check, so a failed read keeps the old point, though _node_byte may
    // already have changed.
    _point = QPointF(x, y);
    return true;
}

double NodeXYData::hitDistance(const QPointF& point, double) const
{
    return std::hypot(point.x() - _point.x(), point.y() - _point.y());
}
