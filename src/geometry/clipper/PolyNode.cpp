/*
 * Links contours into a tree and walks it parent first, without recursion. AddChild sets the
 * child's Parent and Index, and GetNext relies on both to find the following node.
 */
#include "geometry/clipper/PolyNode.h"

namespace ClipperLib {

PolyNode::PolyNode() : Parent(nullptr), Index(0), m_IsOpen(false), m_jointype(jtSquare), m_endtype(etClosedPolygon) {}

PolyNode::~PolyNode() = default;

int PolyNode::ChildCount() const
{
    return static_cast<int>(Childs.size());
}

void PolyNode::AddChild(PolyNode& child)
{
    const unsigned cnt = static_cast<unsigned>(Childs.size());
    Childs.push_back(&child);
    child.Parent = this;
    child.Index = cnt;
}

PolyNode* PolyNode::GetNext() const
{
    if (!Childs.empty())
        return Childs[0];
    return GetNextSiblingUp();
}

PolyNode* PolyNode::GetNextSiblingUp() const
{
    // Iterative, so that deep trees cannot exhaust the stack.
    const PolyNode* node = this;
    while (node->Parent) {
        const PolyNode* parent = node->Parent;
        if (node->Index + 1 < parent->Childs.size())
            return parent->Childs[node->Index + 1];
        node = parent;
    }
    return nullptr;
}

bool PolyNode::IsHole() const
{
    // Flips once per ancestor: a child of the root has one and is no hole, its own child has two
    // and is one.
    bool result = true;
    for (const PolyNode* node = Parent; node; node = node->Parent)
        result = !result;
    return result;
}

bool PolyNode::IsOpen() const
{
    return m_IsOpen;
}

} // namespace ClipperLib
