#include "geometry/vCurve.h"
#include "templates/FormCalculator.h"

#include <gtest/gtest.h>

#include <QPolygonF>

// The outline of a one-cell grid made of corner nodes: its sides are
// straight pieces, so their bounds are the bounds of the nodes.
TEST(FormCalculatorOutline, BoundsAreThoseOfTheOutlineSides)
{
    // Top side through a raised middle node, left side through one bulging out.
    const QVector<QPointF> nodes = {{2, 3}, {7, 1}, {12, 3}, {12, 9}, {2, 9}, {-1, 6}};
    FormCalculator form;
    ASSERT_TRUE(form.createGrid(vCurve(nodes, true), 3, 2, 2, 3));
    EXPECT_EQ(form.outlineBounds(), QPolygonF(nodes).boundingRect());
}

TEST(FormCalculatorOutline, NoOutlineGivesANullRectangle)
{
    FormCalculator empty;
    EXPECT_TRUE(empty.outlineBounds().isNull());

    FormCalculator hollow;
    hollow.rowEdges() << vCurve(static_cast<CurveData*>(nullptr)) << vCurve(QVector<QPointF>{}, false);
    EXPECT_TRUE(hollow.outlineBounds().isNull());
}
