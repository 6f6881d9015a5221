/*
 * Checks TNodeXY handles: construction from nothing, coordinates, a point or another handle, the
 * distance to a point, and the plain node data that spline and Bezier nodes create.
 */
#include "geometry/TBzNode.h"
#include "geometry/TNodeXY.h"
#include "geometry/TSplNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

TEST(TNodeXY, HandlesAndDistance)
{
    const TNodeXY origin;
    EXPECT_EQ(origin->point(), QPointF(0, 0));
    EXPECT_EQ(origin->objectType(), 0x1000800u);
    const TNodeXY at(3.0, 4.0);
    EXPECT_EQ(at->point(), QPointF(3, 4));
    // The 3-4-5 triangle gives 5, and the second argument of 123 has no effect here.
    EXPECT_DOUBLE_EQ(at->hitDistance(QPointF(0, 0), 123.0), 5.0);
    EXPECT_EQ(TNodeXY(QPointF(1, 2))->point(), QPointF(1, 2));
    const TNodeXY shared(static_cast<const TGraphicsPersistent&>(at));
    EXPECT_EQ(shared.data(), at.data());

    // Every node kind reports the one code and makes a plain node from it.
    const TSplNode spline;
    const TBzNode bezier;
    for (const TNodeXY& node : {TNodeXY(spline), TNodeXY(bezier)}) {
        EXPECT_EQ(node->objectType(), 0x1000800u);
        // The caller owns what createData returns, so the unique_ptr frees it.
        std::unique_ptr<GraphicsData> fresh(node->createData());
        EXPECT_EQ(typeid(*fresh), typeid(NodeXYData));
    }
    ASSERT_FALSE(bezier.node0().isNull());
    ASSERT_FALSE(bezier.node1().isNull());
    EXPECT_NE(bezier.node0().data(), bezier.node1().data());
}

} // namespace
