#pragma once

#include "geometry/vCurve.h"
#include "model/TGraphicsPersistent.h"
#include "model/vxGraphics.h"

class PathData;

// One entry of a path: the shape of one period, how many times it repeats
// and its scale.
class PathRecData : public GraphicsData
{
public:
    // Repeats beyond this would allocate without bound; the layout makes
    // a dozen nodes per repeat.
    static constexpr int MaxCount = 100000;

    PathRecData();
    PathRecData(const vCurve& curve, int count, double sx, double sy);
    ~PathRecData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;

    // The path this entry belongs to, or null once that path is gone. The
    // link does not keep the path alive (the path holds its entries).
    TGraphicsPersistent owner() const;
    PathData* ownerData() const { return _owner; }
    void setOwner(PathData* owner) { _owner = owner; }

    const vCurve& curve() const { return _curve; }
    int count() const { return _count; }
    double sx() const { return _sx; }
    double sy() const { return _sy; }

    // These change what the owning path shows: it is marked for a rebuild.
    void setCurve(const vCurve& curve);
    // Kept within 0..MaxCount.
    void setCount(int count);
    void setScale(double sx, double sy);

private:
    void ownerChanged();

    PathData* _owner = nullptr;
    vCurve _curve;
    int _count = 0;
    double _sx = 1.0;
    double _sy = 1.0;
};

class vPathComponent : public vxGraphics
{
public:
    vPathComponent() noexcept = default;
    vPathComponent(const vxGraphics& other) : vxGraphics(other) {}
    explicit vPathComponent(PathRecData* data) : vxGraphics(data) {}

    PathRecData* data() const { return static_cast<PathRecData*>(_d); }
    PathRecData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(vPathComponent)
