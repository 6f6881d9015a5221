#include "geometry/TBzNode.h"

#include "model/ObjStreamReader.h"

#include <typeinfo>

namespace {

// A control node must be a plain corner node object; a back-reference to any
// other kind (or to a node still being read) has no point to give.
bool readControlNode(ObjStreamReader* reader, TNodeXY& node)
{
    TGraphicsPersistent object;
    if (!reader->readObject(object) || object.isNull())
        return false;
    const GraphicsPersistentData* data = object.data();
    if (object->objectType() != 0x1000800u || typeid(*data) != typeid(NodeXYData))
        return false;
    node = TNodeXY(object);
    return true;
}

} // namespace

TBzNode::TBzNode() : TNodeXY(new BzNodeData()) {}

TNodeXY TBzNode::node0() const
{
    return data()->node0();
}

TNodeXY TBzNode::node1() const
{
    return data()->node1();
}

BzNodeData::BzNodeData() = default;

bool BzNodeData::readFromStream(ObjStreamReader* reader)
{
    if (!NodeXYData::readFromStream(reader))
        return false;
    return readControlNode(reader, _node0) && readControlNode(reader, _node1);
}
