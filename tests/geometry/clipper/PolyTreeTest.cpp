/*
 * Links a few nodes into a tree by hand, then checks the parent and index links, the pre-order
 * walk and the hole flags that follow from depth.
 */
#include "geometry/clipper/PolyTree.h"

#include <gtest/gtest.h>

using namespace ClipperLib;

namespace {

TEST(PolyTree, NodesLinksTraversalAndHoles)
{
    PolyNode fresh;
    EXPECT_TRUE(fresh.Contour.empty());
    EXPECT_EQ(0, fresh.ChildCount());
    EXPECT_EQ(nullptr, fresh.Parent);
    EXPECT_EQ(0u, fresh.Index);
    EXPECT_FALSE(fresh.IsOpen());
    EXPECT_EQ(nullptr, fresh.GetNext());

    // root: a (a1 (a1x), a2), b
    PolyNode a, a1, a1x, a2, b;
    // Declared after the nodes, so it is destroyed before the nodes it links to.
    PolyTree root;
    root.AddChild(a);
    root.AddChild(b);
    a.AddChild(a1);
    a.AddChild(a2);
    a1.AddChild(a1x);
    EXPECT_EQ(1u, b.Index);
    EXPECT_EQ(&a, a2.Parent);
    EXPECT_EQ(2, a.ChildCount());

    const PolyNode* order[] = {&a, &a1, &a1x, &a2, &b};
    const PolyNode* n = root.GetFirst();
    for (const PolyNode* expected : order) {
        ASSERT_EQ(expected, n);
        n = n->GetNext();
    }
    EXPECT_EQ(nullptr, n);
    // a1x has no later sibling, so the search climbs to a1 and takes its sibling a2; from b it
    // ends at the root with null.
    EXPECT_EQ(&a2, a1x.GetNextSiblingUp());
    EXPECT_EQ(nullptr, b.GetNextSiblingUp());

    // The flag alternates with each level, so the root, one level above the outer contours, reads
    // as a hole.
    EXPECT_FALSE(a.IsHole());
    EXPECT_TRUE(a1.IsHole());
    EXPECT_FALSE(a1x.IsHole());
    EXPECT_TRUE(root.IsHole());

    // The root owns no node here: Total counts owned nodes only.
    EXPECT_EQ(0, root.Total());
    root.Clear();
    EXPECT_EQ(nullptr, root.GetFirst());
}

} // namespace
