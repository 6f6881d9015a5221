#pragma once

#include "model/TGraphicsGroup.h"

// An ordered set of stroke templates rendered together.
class StrokesGroupData : public GraphicsGroupData
{
public:
    StrokesGroupData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    // Hits are looked for inside the group, not on the group as one object.
    bool isTransparentForHit() const override;
};

class TStrokesGroup : public TGraphicsGroup
{
public:
    // Creates a new, empty strokes group.
    TStrokesGroup();
    TStrokesGroup(const vxGraphics& other) : TGraphicsGroup(other) {}
    explicit TStrokesGroup(StrokesGroupData* data) : TGraphicsGroup(data) {}

    StrokesGroupData* data() const { return static_cast<StrokesGroupData*>(_d); }
    StrokesGroupData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TStrokesGroup)
