/*
 * Default functions are empty, setting two of them leaves funcA1 empty, and calculate still
 * answers the origin with functions set.
 */
#include "CurveOpsTestSupport.h"

#include "geometry/TDiffFunc.h"

#include <gtest/gtest.h>

using namespace curvetest;

TEST(DiffFunc, HoldsFourFunctionsAndAnswersTheOrigin)
{
    TDiffFunc f;
    EXPECT_EQ(f.funcA0().count(), 0);
    f.setFuncA0(polyline({{0, 0}, {1, 1}, {2, 0}}));
    f.setFuncB1(polyline({{0, 0}, {3, 3}}));
    // Three points make two segments, which is what count reports.
    EXPECT_EQ(f.funcA0().count(), 2);
    EXPECT_EQ(f.funcA1().count(), 0);
    EXPECT_EQ(f.funcB1().count(), 1);
    EXPECT_EQ(f.funcA0().segments().at(1).endPoint(), QPointF(2, 0));
    EXPECT_EQ(f.calculate(0.5, 0.25), QPointF());
}
