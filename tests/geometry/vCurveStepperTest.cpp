/*
 * Walks curves with vCurveStepper and compares the points it visits with points computed apart
 * from it. The stepper stands on the first point when built, each successful next() moves it by
 * one step of 1/n within a piece, and next() returns false once the curve is used up.
 */
#include "geometry/vCurve.h"
#include "geometry/vCurveStepper.h"

#include "CurveReference.h"

#include <gtest/gtest.h>

namespace {

TEST(vCurveStepper, VisitsEveryPieceInEqualSteps)
{
    // A Bezier piece, a line and a spline piece.
    const QVector<vNode> nodes = {vNode(0, 0, 1), vNode(10, 30, 4), vNode(40, -20, 4), vNode(50, 0, 1),
                                  vNode(60, 10, 1), vNode(70, 0, 3), vNode(80, 15, 3)};
    const vCurve curve(nodes, false);
    const QVector<vSegment> pieces = curve->getSegments();
    ASSERT_EQ(pieces.size(), 4);
    for (int n : {1, 3, 10, 64}) {
        // Expected points: the start, then P(k/n) of each piece by de Casteljau
        // on its Bezier control points.
        QVector<QPointF> expected = {nodes[0].position};
        for (const vSegment& s : pieces) {
            // The piece stores a*t^3 + b*t^2 + c*t + d, so the controls follow from c = 3(p1 - p0)
            // and 2c + b = 3(p2 - p0); the end is the value at t = 1.
            const QPointF p0 = s.d, p1 = s.d + s.c / 3.0, p2 = s.d + (2.0 * s.c + s.b) / 3.0,
                          p3 = s.a + s.b + s.c + s.d;
            for (int k = 1; k <= n; ++k)
                expected.append(curveref::deCasteljau(p0, p1, p2, p3, double(k) / n));
        }
        vCurveStepper stepper(curve, n);
        QVector<QPointF> got = {stepper.point()};
        while (stepper.next()) {
            got.append(stepper.point());
            if (got.size() > 2) {
                EXPECT_EQ(stepper.previousPoint(), got[got.size() - 2]);
            }
        }
        // A joint is visited once, as the end of one piece: n = 10 gives 1 + 10 * 4 = 41 points.
        ASSERT_EQ(got.size(), 1 + n * pieces.size()) << n;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x(), expected[i].x(), 1e-9) << n << " " << i;
            EXPECT_NEAR(got[i].y(), expected[i].y(), 1e-9) << n << " " << i;
        }
        EXPECT_FALSE(stepper.next());
    }
}

TEST(vCurveStepper, CountsAndEmptyCurves)
{
    const vCurve three(QVector<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false);
    int count = 1;
    for (vCurveStepper s(three, 10); s.next();)
        ++count;
    EXPECT_EQ(count, 31);

    const vCurve empty(0);
    vCurveStepper none(empty, 10);
    EXPECT_FALSE(none.next());
    EXPECT_FALSE(none.next());
}

} // namespace
