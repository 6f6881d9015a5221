/*
 * Reads a spline node as a corner node followed by four numbers, which are consumed only to leave
 * the stream behind the object.
 */
#include "geometry/TSplNode.h"

#include "model/ObjStreamReader.h"

TSplNode::TSplNode() : TNodeXY(new SplNodeData()) {}

bool SplNodeData::readFromStream(ObjStreamReader* reader)
{
    if (!NodeXYData::readFromStream(reader))
        return false;
    float ignored = 0.0f;
    for (int i = 0; i < 4; ++i) {
        if (!reader->readSingle(ignored))
            return false;
    }
    return true;
}
