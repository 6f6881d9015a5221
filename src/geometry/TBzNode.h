#pragma once

#include "geometry/TNodeXY.h"

class BzNodeData;

class TBzNode : public TNodeXY
{
public:
    // A new Bezier node at (0, 0) with two new control nodes.
    TBzNode();
    TBzNode(const TGraphicsPersistent& other) : TNodeXY(other) {}
    TBzNode(const TBzNode& other) = default;
    TBzNode& operator=(const TBzNode& other) = default;

    inline BzNodeData* data() const;
    BzNodeData* operator->() const { return data(); }

    TNodeXY node0() const;
    TNodeXY node1() const;
};

// A Bezier node object of the old stream: a corner with the two control
// nodes of the piece that ends at it.
class BzNodeData : public NodeXYData
{
public:
    BzNodeData();

    // The corner fields, then the two control nodes as object records; only
    // corner node objects are accepted as control nodes.
    bool readFromStream(ObjStreamReader* reader) override;

    const TNodeXY& node0() const { return _node0; }
    const TNodeXY& node1() const { return _node1; }

private:
    TNodeXY _node0;
    TNodeXY _node1;
};

inline BzNodeData* TBzNode::data() const { return static_cast<BzNodeData*>(_d); }
