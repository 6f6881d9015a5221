#include "geometry/clipper/PolyTree.h"

namespace ClipperLib {

PolyTree::PolyTree() = default;

PolyTree::~PolyTree()
{
    Clear();
}

void PolyTree::Clear()
{
    for (PolyNode* node : AllNodes)
        delete node;
    AllNodes.clear();
    Childs.clear();
}

PolyNode* PolyTree::GetFirst() const
{
    return Childs.empty() ? nullptr : Childs[0];
}

int PolyTree::Total() const
{
    int result = static_cast<int>(AllNodes.size());
    // The frame of a negative offset stays owned but is no contour of the result.
    if (result > 0 && (Childs.empty() || Childs[0] != AllNodes[0]))
        result--;
    return result;
}

} // namespace ClipperLib
