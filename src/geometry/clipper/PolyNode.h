#pragma once

#include "geometry/clipper/ClipperTypes.h"

namespace ClipperLib {

class PolyNode;
typedef std::vector<PolyNode*> PolyNodes;

// One contour of an output tree. A node does not own its children: the
// tree root owns every node.
class PolyNode {
public:
    PolyNode();
    virtual ~PolyNode();

    Path Contour;
    PolyNodes Childs;
    PolyNode* Parent;

    PolyNode* GetNext() const;
    bool IsHole() const;
    bool IsOpen() const;
    int ChildCount() const;
    void AddChild(PolyNode& child);
    PolyNode* GetNextSiblingUp() const;

    unsigned Index; // position in the parent's child list
    bool m_IsOpen;
    JoinType m_jointype;
    EndType m_endtype;
};

} // namespace ClipperLib
