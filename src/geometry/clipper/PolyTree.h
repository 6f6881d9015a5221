#pragma once

#include "geometry/clipper/PolyNode.h"

namespace ClipperLib {

class Clipper;
class ClipperOffset;

// Root of an output tree; owns every node in AllNodes.
class PolyTree : public PolyNode {
public:
    PolyTree();
    ~PolyTree() override;
    PolyTree(const PolyTree&) = delete;
    PolyTree& operator=(const PolyTree&) = delete;

    PolyNode* GetFirst() const;
    void Clear();
    int Total() const;

private:
    PolyNodes AllNodes;
    friend class Clipper;
    friend class ClipperOffset;
};

} // namespace ClipperLib
