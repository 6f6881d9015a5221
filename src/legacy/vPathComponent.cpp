/*
 * Holds one path entry and passes its changes on to the path that owns it. The setters store the
 * new value first and then call ownerChanged, which marks the owner dirty and announces the
 * change.
 */
#include "legacy/vPathComponent.h"

#include "legacy/vPath.h"

#include <algorithm>

PathRecData::PathRecData() = default;

PathRecData::PathRecData(const vCurve& curve, int count, double sx, double sy)
    : _curve(curve), _count(std::clamp(count, 0, MaxCount)), _sx(sx), _sy(sy)
{
}

PathRecData::~PathRecData()
{
    _owner = nullptr;
    _curve.release();
}

unsigned int PathRecData::objectType() const
{
    return 0x502u;
}

// The copy has no owner until it is given one.
GraphicsData* PathRecData::createData() const
{
    return new PathRecData(_curve, _count, _sx, _sy);
}

TGraphicsPersistent PathRecData::owner() const
{
    // A path already being destroyed counts as gone, so no new handle is made to it.
    if (!_owner || _owner->isDying())
        return TGraphicsPersistent();
    return TGraphicsPersistent(_owner);
}

void PathRecData::ownerChanged()
{
    if (_owner && !_owner->isDying()) {
        _owner->setDirty();
        _owner->doChanged_s();
    }
}

void PathRecData::setCurve(const vCurve& curve)
{
    _curve = curve;
    ownerChanged();
}

void PathRecData::setCount(int count)
{
    _count = std::clamp(count, 0, MaxCount);
    ownerChanged();
}

void PathRecData::setScale(double sx, double sy)
{
    _sx = sx;
    _sy = sy;
    ownerChanged();
}
