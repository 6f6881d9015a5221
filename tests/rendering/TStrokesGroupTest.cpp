#include "rendering/TStrokesGroup.h"

#include "model/TMaskGraphGroup.h"

#include <gtest/gtest.h>

TEST(StrokesGroup, NewGroupHoldsAnEmptyMaskGroupAndMaskSwitches)
{
    TStrokesGroup group;
    ASSERT_FALSE(group->maskObjects().isNull());
    EXPECT_EQ(group->maskObjects()->objectType(), 0x1000103u);
    EXPECT_EQ(group->maskObjects()->getChildsCount(), 0);
    EXPECT_EQ(group->maskColor(), 0xff000000u);

    group->setChangeState(0);
    group->setMaskRect(QRectF(1, 2, 3, 4));
    group->setMaskEnabled(false);
    EXPECT_EQ(group->pendingRenderSteps(), 0);
    group->setMaskEnabled(true);
    EXPECT_TRUE(group->isMaskChanged());
    EXPECT_EQ(group->maskRect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(group->pendingRenderSteps(), 8);
    EXPECT_EQ(group->changeState(), 2);

    TMaskGraphGroup other;
    group->setMaskObjects(other);
    EXPECT_EQ(group->maskObjects(), TGraphicsGroup(other));
}
