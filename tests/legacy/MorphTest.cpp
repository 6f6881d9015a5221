// A morph record measures its curves: each keeps its length in its cache.
// Ten steps a piece measure a piece that turns by up to about 60 degrees to
// within a thousandth.

#include "legacy/Morph.h"

#include "geometry/vNode.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <QVector>

#include <cmath>

namespace {

QPointF bezier(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    const double s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

// Length of a chain of cubic pieces (on-curve, control, control, on-curve,
// ...) by a polyline of many steps per piece.
double fineLength(const QVector<QPointF>& points)
{
    double length = 0;
    for (int i = 0; i + 3 < points.size(); i += 3) {
        QPointF previous = points[i];
        const int steps = 20000;
        for (int k = 1; k <= steps; ++k) {
            const QPointF p = bezier(points[i], points[i + 1], points[i + 2], points[i + 3], double(k) / steps);
            length += std::hypot(p.x() - previous.x(), p.y() - previous.y());
            previous = p;
        }
    }
    return length;
}

vCurve cubicChain(const QVector<QPointF>& points)
{
    QVector<vNode> nodes;
    for (int i = 0; i < points.size(); ++i)
        nodes.append(vNode(points[i], i % 3 == 0 ? vNode::Corner : vNode::Control));
    return vCurve(nodes, false);
}

} // namespace

TEST(Morph, MeasuringCachesEachCurvesLength)
{
    const QVector<QVector<QPointF>> chains = {
        // A gentle S of two pieces.
        {{0, 0}, {30, 10}, {60, 10}, {90, 0}, {120, -10}, {150, -10}, {180, 0}},
        // A sixth of a circle of radius 50 as one cubic, then a straight piece as a cubic.
        {{50, 0}, {50, 17.863}, {40.470, 34.370}, {25, 43.301}, {15, 50}, {5, 55}, {-5, 60}},
        // Small and skewed.
        {{1, 1}, {1.8, 2.2}, {2.6, 2.6}, {4, 2.5}},
    };
    QList<vCurve> curves;
    for (const QVector<QPointF>& chain : chains)
        curves.append(cubicChain(chain));
    // Nothing is measured before the morph measures it.
    for (int i = 0; i < chains.size(); ++i)
        ASSERT_GT(std::fabs(curves[i]->cachedLength() - fineLength(chains[i])), 1.0);

    Morph morph(0.25, 0.75, curves);
    EXPECT_EQ(morph.first(), 0.25);
    EXPECT_EQ(morph.second(), 0.75);
    morph._build_params_matrix();
    for (int i = 0; i < chains.size(); ++i) {
        const double expected = fineLength(chains[i]);
        EXPECT_NEAR(curves[i]->cachedLength(), expected, 1e-3 * expected) << "curve " << i;
    }
}
