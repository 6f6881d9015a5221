#pragma once

#include "geometry/TNodeXY.h"

class SplNodeData;

class TSplNode : public TNodeXY
{
public:
    // A new spline node at (0, 0).
    TSplNode();
    TSplNode(const TGraphicsPersistent& other) : TNodeXY(other) {}
    TSplNode(const TSplNode& other) = default;
    TSplNode& operator=(const TSplNode& other) = default;

    inline SplNodeData* data() const;
    SplNodeData* operator->() const { return data(); }
};

// A spline node object of the old stream.
class SplNodeData : public NodeXYData
{
public:
    SplNodeData() = default;

    // The corner fields, then four numbers the curve has no use for.
    bool readFromStream(ObjStreamReader* reader) override;
};

inline SplNodeData* TSplNode::data() const { return static_cast<SplNodeData*>(_d); }
