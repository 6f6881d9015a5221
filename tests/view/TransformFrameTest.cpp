#include "view/TransformFrame.h"

#include <gtest/gtest.h>

#include <QLineF>

#include <array>
#include <cmath>

namespace {

// A projective map solved from four point pairs by Gaussian elimination,
// written here so that the frame is checked against maths of its own.
struct Homography
{
    double h[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    QPointF map(const QPointF& p) const
    {
        const double w = h[6] * p.x() + h[7] * p.y() + h[8];
        return QPointF((h[0] * p.x() + h[1] * p.y() + h[2]) / w, (h[3] * p.x() + h[4] * p.y() + h[5]) / w);
    }

    static Homography solve(const std::array<QPointF, 4>& from, const std::array<QPointF, 4>& to)
    {
        double a[8][9] = {};
        for (int i = 0; i < 4; ++i) {
            const double x = from[i].x(), y = from[i].y(), u = to[i].x(), v = to[i].y();
            const double r1[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
            const double r2[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
            std::copy(r1, r1 + 9, a[2 * i]);
            std::copy(r2, r2 + 9, a[2 * i + 1]);
        }
        for (int c = 0; c < 8; ++c) {
            int best = c;
            for (int r = c + 1; r < 8; ++r)
                if (std::abs(a[r][c]) > std::abs(a[best][c]))
                    best = r;
            std::swap(a[c], a[best]);
            for (int r = 0; r < 8; ++r) {
                if (r == c)
                    continue;
                const double k = a[r][c] / a[c][c];
                for (int j = c; j < 9; ++j)
                    a[r][j] -= k * a[c][j];
            }
        }
        Homography out;
        for (int i = 0; i < 8; ++i)
            out.h[i] = a[i][8] / a[i][i];
        out.h[8] = 1;
        return out;
    }
};

// Unit corners in the frame's order: top-left, top-right, bottom-right, bottom-left.
const std::array<QPointF, 4> UnitSquare = {QPointF(-1000, -1000), QPointF(1000, -1000), QPointF(1000, 1000),
                                           QPointF(-1000, 1000)};

// A frame in perspective: the unit square mapped onto an irregular quad.
const std::array<QPointF, 4> SceneQuad = {QPointF(10, 20), QPointF(130, 5), QPointF(150, 90), QPointF(0, 110)};
const QPointF UnitPivot(200, -300);

struct Fixture
{
    Homography fromUnit = Homography::solve(UnitSquare, SceneQuad);
    TransformFrame frame;

    Fixture()
    {
        frame._top_left = SceneQuad[0];
        frame._top_right = SceneQuad[1];
        frame._bottom_right = SceneQuad[2];
        frame._bottom_left = SceneQuad[3];
        frame._pivot = fromUnit.map(UnitPivot);
    }
};

void expectNear(const QPointF& actual, const QPointF& expected, double tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

void expectCorners(const TransformFrame& f, const std::array<QPointF, 4>& expected, double tolerance,
                   const std::string& what)
{
    expectNear(f._top_left, expected[0], tolerance, what + " top-left");
    expectNear(f._top_right, expected[1], tolerance, what + " top-right");
    expectNear(f._bottom_right, expected[2], tolerance, what + " bottom-right");
    expectNear(f._bottom_left, expected[3], tolerance, what + " bottom-left");
}

// Column (-1 left, 0 middle, +1 right) and row (-1 top, 0 middle, +1 bottom)
// of each scale handle; side lines drag like their middles.
struct HandleCase
{
    TransformFrameControl control;
    int column;
    int row;
};

const HandleCase Handles[] = {
    {TopLeft, -1, -1},   {TopMiddle, 0, -1},   {TopRight, 1, -1},   {MiddleLeft, -1, 0},
    {MiddleRight, 1, 0}, {BottomLeft, -1, 1},  {BottomMiddle, 0, 1}, {BottomRight, 1, 1},
    {TopEdge, 0, -1},    {BottomEdge, 0, 1},   {LeftEdge, -1, 0},    {RightEdge, 1, 0},
};

// The unit rectangle a scale drag must give, as [x0, x1] x [y0, y1]: the
// dragged sides go to the (made proportional) pointer, the opposite ones stay
// or keep their ratio to the pivot, and a dragged side line rebuilds the
// cross extent around the middle.
std::array<double, 4> expectedUnitRect(const HandleCase& h, QPointF q, bool symmetric, bool proportional)
{
    const QPointF anchor(-1000.0 * h.column, -1000.0 * h.row);
    const QPointF handle(1000.0 * h.column, 1000.0 * h.row);
    const QPointF d = handle - anchor;
    if (proportional) {
        double f;
        if (h.row == 0)
            f = (q.x() - anchor.x()) / d.x();
        else if (h.column == 0)
            f = (q.y() - anchor.y()) / d.y();
        else
            f = 0.5 * ((q.x() - anchor.x()) / d.x() + (q.y() - anchor.y()) / d.y());
        q = anchor + f * d;
    }
    std::array<double, 4> r = {-1000, 1000, -1000, 1000};
    auto drag = [&](int side, int axisIndex, double target, double pivot) {
        // axisIndex 0 is x (r[0], r[1]), 1 is y (r[2], r[3]).
        const int moved = 2 * axisIndex + (side > 0 ? 1 : 0);
        const int other = 2 * axisIndex + (side > 0 ? 0 : 1);
        const double start = 1000.0 * side;
        if (symmetric)
            r[other] = pivot + (r[other] - pivot) * (target - pivot) / (start - pivot);
        r[moved] = target;
    };
    const QPointF p = UnitPivot;
    if (h.column != 0)
        drag(h.column, 0, q.x(), p.x());
    if (h.row != 0)
        drag(h.row, 1, q.y(), p.y());
    if (proportional && (h.column == 0) != (h.row == 0)) {
        const double g = h.row != 0 ? h.row * q.y() - 1000 : h.column * q.x() - 1000;
        const double e = std::abs(1000 + (symmetric ? g : g / 2));
        if (h.row != 0) {
            r[0] = -e;
            r[1] = e;
        } else {
            r[2] = -e;
            r[3] = e;
        }
    }
    return r;
}

TEST(TransformFrame, ScaleHandlesMapTheUnitRectangleBackProjectively)
{
    // Pointer targets in unit space; each case is dragged to the first one
    // that lies outward, inward, and past the opposite side.
    const QPointF targets[] = {QPointF(1370, 1240), QPointF(-430, 610), QPointF(-1650, -1420)};
    int checked = 0;
    for (const HandleCase& h : Handles) {
        for (const QPointF& base : targets) {
            for (int mode = 0; mode < 4; ++mode) {
                const bool symmetric = mode & 1;
                const bool proportional = mode & 2;
                Fixture fx;
                // Targets are given for the bottom-right handle; mirror them
                // into the quadrant of the handle.
                const QPointF q(base.x() * (h.column < 0 ? -1 : 1), base.y() * (h.row < 0 ? -1 : 1));
                const QPointF press = fx.fromUnit.map(QPointF(1000.0 * h.column, 1000.0 * h.row));
                fx.frame.prepareTransformations(h.control, press, 2.0);
                fx.frame.setControlPos(fx.fromUnit.map(q), symmetric, proportional, false);

                const std::array<double, 4> r = expectedUnitRect(h, q, symmetric, proportional);
                const std::string what = "control " + std::to_string(h.control) + " mode " + std::to_string(mode)
                    + " target " + std::to_string(base.x());
                if (std::abs(r[1] - r[0]) < 1 || std::abs(r[3] - r[2]) < 1) {
                    expectCorners(fx.frame, SceneQuad, 1e-9, what + " (refused)");
                    continue;
                }
                expectCorners(fx.frame,
                              {fx.fromUnit.map(QPointF(r[0], r[2])), fx.fromUnit.map(QPointF(r[1], r[2])),
                               fx.fromUnit.map(QPointF(r[1], r[3])), fx.fromUnit.map(QPointF(r[0], r[3]))},
                              1e-6, what);
                const double rx = (UnitPivot.x() + 1000) / 2000, ry = (UnitPivot.y() + 1000) / 2000;
                expectNear(fx.frame._pivot,
                           fx.fromUnit.map(QPointF(r[0] + (r[1] - r[0]) * rx, r[2] + (r[3] - r[2]) * ry)), 1e-6,
                           what + " pivot");
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(TransformFrame, WorkedScaleDragsOfAnAxisParallelFrame)
{
    auto framed = [](const QRectF& r) {
        TransformFrame f;
        f._top_left = r.topLeft();
        f._top_right = r.topRight();
        f._bottom_left = r.bottomLeft();
        f._bottom_right = r.bottomRight();
        f._pivot = r.center();
        return f;
    };
    {
        TransformFrame f = framed(QRectF(0, 0, 100, 50));
        f.prepareTransformations(BottomRight, QPointF(100, 50), 1.0);
        f.setControlPos(QPointF(150, 50), false, false, false);
        expectCorners(f, {QPointF(0, 0), QPointF(150, 0), QPointF(150, 50), QPointF(0, 50)}, 1e-9, "plain");
        expectNear(f._pivot, QPointF(75, 25), 1e-9, "plain pivot");
    }
    {
        TransformFrame f = framed(QRectF(0, 0, 100, 50));
        f.prepareTransformations(BottomRight, QPointF(100, 50), 1.0);
        f.setControlPos(QPointF(150, 50), true, false, false);
        expectCorners(f, {QPointF(-50, 0), QPointF(150, 0), QPointF(150, 50), QPointF(-50, 50)}, 1e-9,
                      "symmetric");
    }
    for (bool symmetric : {false, true}) {
        // A quarter of the height upward with the aspect kept.
        TransformFrame f = framed(QRectF(0, 0, 100, 40));
        f.prepareTransformations(TopMiddle, QPointF(50, 0), 1.0);
        f.setControlPos(QPointF(50, -10), symmetric, true, false);
        const double grow = symmetric ? 1.5 : 1.25;
        const QRectF r = f.quad().boundingRect();
        EXPECT_NEAR(r.height(), 40 * grow, 1e-9);
        EXPECT_NEAR(r.width(), 100 * grow, 1e-9);
        EXPECT_NEAR(r.center().x(), 50, 1e-9);
    }
    {
        // 1.26 times the distance from the anchor lands at 1.3 times.
        TransformFrame f = framed(QRectF(0, 0, 100, 50));
        f.prepareTransformations(BottomRight, QPointF(100, 50), 1.0);
        f.setControlPos(QPointF(126, 63), false, false, true);
        expectNear(f._bottom_right, QPointF(130, 65), 1e-9, "stepped");
    }
    {
        // Past the opposite side the frame mirrors; within one unit of it the
        // frame stays as it was.
        TransformFrame f = framed(QRectF(0, 0, 100, 50));
        f.prepareTransformations(TopMiddle, QPointF(50, 0), 1.0);
        f.setControlPos(QPointF(50, 80), false, false, false);
        expectNear(f._top_left, QPointF(0, 80), 1e-9, "mirrored top");
        expectNear(f._bottom_left, QPointF(0, 50), 1e-9, "mirrored bottom");
        const TransformFrame mirrored = f;
        f.prepareTransformations(TopMiddle, f._top_left, 1.0);
        f.setControlPos(QPointF(50, 50.01), false, false, false);
        expectCorners(f, {mirrored._top_left, mirrored._top_right, mirrored._bottom_right, mirrored._bottom_left},
                      0, "collapse refused");
    }
}

TEST(TransformFrame, SideLinesRememberWhereTheyWereGrabbed)
{
    struct Case {
        TransformFrameControl control;
        QPointF press;
        double scale;
        double fraction;
    };
    // Frame (0, 0, 100, 50); grabs within 5 screen pixels of the side count.
    const Case cases[] = {
        {TopEdge, QPointF(75, 2), 1.0, 0.75},
        {TopEdge, QPointF(75, 6), 1.0, 0.5},   // too far at zoom 1
        {TopEdge, QPointF(75, 2), 2.0, 0.75},  // 4 pixels at zoom 2
        {TopEdge, QPointF(75, 3), 2.0, 0.5},   // 6 pixels at zoom 2
        {LeftEdge, QPointF(-1, 10), 1.0, 0.2},
        {RightEdge, QPointF(101, 40), 1.0, 0.8},
        {BottomEdge, QPointF(130, 50), 1.0, 0.5}, // beyond the side's end
    };
    for (const Case& c : cases) {
        TransformFrame f;
        f._top_left = QPointF(0, 0);
        f._top_right = QPointF(100, 0);
        f._bottom_left = QPointF(0, 50);
        f._bottom_right = QPointF(100, 50);
        f._pivot = QPointF(50, 25);
        f.prepareTransformations(c.control, c.press, c.scale);
        EXPECT_NEAR(f._edge_fraction, c.fraction, 1e-12) << c.control << " " << c.press.x();
    }
}

TEST(TransformFrame, ProjectionMovesCornersAndSidesInUnitSpace)
{
    struct Case {
        TransformFrameControl control;
        QPointF target; // unit space
        bool symmetric;
        bool constrained;
    };
    const Case cases[] = {
        {TopLeft, QPointF(-800, -1100), false, false},  {TopLeft, QPointF(-800, -1100), true, false},
        {TopLeft, QPointF(-800, -1100), false, true},   {BottomRight, QPointF(1100, 1150), false, true},
        {BottomLeft, QPointF(-1100, 900), true, false}, {TopMiddle, QPointF(150, -1200), false, false},
        {TopMiddle, QPointF(150, -1200), true, true},   {MiddleRight, QPointF(1100, -250), false, true},
        {BottomEdge, QPointF(-300, 1000), false, false}, {LeftEdge, QPointF(-900, 100), true, false},
    };
    // Corner indices in the frame's order, per side: the side's two corners
    // and the opposite two.
    auto sideCorners = [](TransformFrameControl c) -> std::array<int, 4> {
        switch (c) {
        case TopMiddle:
        case TopEdge:
            return {0, 1, 3, 2};
        case BottomMiddle:
        case BottomEdge:
            return {3, 2, 0, 1};
        case MiddleLeft:
        case LeftEdge:
            return {0, 3, 1, 2};
        default:
            return {1, 2, 0, 3};
        }
    };
    const Homography toUnit = Homography::solve(SceneQuad, UnitSquare);
    for (const Case& c : cases) {
        Fixture fx;
        const QPointF press = fx.frame.getControlPos(c.control);
        fx.frame.prepareTransformations(c.control, press, 1.0);
        fx.frame.setProjectionPos(fx.fromUnit.map(c.target), c.symmetric, c.constrained, false);

        std::array<QPointF, 4> unit = UnitSquare;
        const int corner = c.control == TopLeft ? 0 : c.control == TopRight ? 1 : c.control == BottomRight ? 2
            : c.control == BottomLeft ? 3 : -1;
        if (corner >= 0) {
            QPointF e = c.target - UnitSquare[corner];
            if (c.constrained)
                e = std::abs(e.x()) > std::abs(e.y()) ? QPointF(e.x(), 0) : QPointF(0, e.y());
            unit[corner] += e;
            if (c.symmetric)
                unit[(corner + 2) % 4] -= e;
        } else {
            // The grab point is the middle of the side in the scene, which
            // perspective moves away from the middle in unit space.
            const std::array<int, 4> k = sideCorners(c.control);
            const QPointF grab = toUnit.map((SceneQuad[k[0]] + SceneQuad[k[1]]) / 2);
            QPointF e = c.target - grab;
            const bool horizontalSide = k[0] + k[1] == 1 || k[0] + k[1] == 5;
            if (c.constrained)
                e = horizontalSide ? QPointF(e.x(), 0) : QPointF(0, e.y());
            unit[k[0]] += e;
            unit[k[1]] += e;
            if (c.symmetric) {
                unit[k[2]] -= e;
                unit[k[3]] -= e;
            }
        }
        std::array<QPointF, 4> expected;
        for (int i = 0; i < 4; ++i)
            expected[i] = fx.fromUnit.map(unit[i]);
        const std::string what = "control " + std::to_string(c.control);
        expectCorners(fx.frame, expected, 1e-6, what);
        // The pivot rides along with the quad-to-quad map of the step.
        const Homography step = Homography::solve(UnitSquare, unit);
        expectNear(fx.frame._pivot, fx.fromUnit.map(step.map(UnitPivot)), 1e-6, what + " pivot");
    }
}

TEST(TransformFrame, ProjectionRefusesFoldedAndDegenerateQuads)
{
    struct Case {
        TransformFrameControl control;
        QPointF target;
        bool accepted;
    };
    // Frame (0, 0, 100, 100); the diagonals must cross within 10 to 90 per
    // cent of each.
    const Case cases[] = {
        {TopLeft, QPointF(-10, -10), true},
        {TopLeft, QPointF(30, 30), true},    // crossing at 1/1.4 of the diagonal from the bottom-right
        {TopLeft, QPointF(42, 42), true},    // 50 / 58 = 0.862
        {TopLeft, QPointF(47, 47), false},   // 50 / 53 = 0.943: too near the other diagonal
        {TopLeft, QPointF(50, 50), false},   // onto the other diagonal
        {TopLeft, QPointF(70, 70), false},   // across it
        {TopLeft, QPointF(130, 0), false},   // past the top-right corner: folded
        {TopLeft, QPointF(0, 130), false},   // past the bottom-left corner: folded
        {TopMiddle, QPointF(50, 100), false}, // top side onto the bottom side
        {TopMiddle, QPointF(50, 130), true},  // past it: mirrored, not folded
        {TopMiddle, QPointF(200, 0), true},   // a skew keeps a parallelogram
    };
    for (const Case& c : cases) {
        TransformFrame f;
        f._top_left = QPointF(0, 0);
        f._top_right = QPointF(100, 0);
        f._bottom_left = QPointF(0, 100);
        f._bottom_right = QPointF(100, 100);
        f._pivot = QPointF(50, 50);
        f.prepareTransformations(c.control, f.getControlPos(c.control), 1.0);
        const TransformFrame before = f;
        f.setProjectionPos(c.target, false, false, false);
        const bool unchanged = f._top_left == before._top_left && f._top_right == before._top_right
            && f._bottom_left == before._bottom_left && f._bottom_right == before._bottom_right
            && f._pivot == before._pivot;
        EXPECT_EQ(unchanged, !c.accepted) << c.control << " " << c.target.x() << "," << c.target.y();
    }
}

TEST(TransformFrame, SteppedSideProjectionOnlyStepsAlongTheHandleAxis)
{
    auto square = [] {
        TransformFrame f;
        f._top_left = QPointF(0, 0);
        f._top_right = QPointF(100, 0);
        f._bottom_left = QPointF(0, 100);
        f._bottom_right = QPointF(100, 100);
        f._pivot = QPointF(50, 50);
        return f;
    };
    // The top handle has no horizontal distance from its anchor; stepping
    // must leave the horizontal skew free instead of dividing by zero.
    TransformFrame f = square();
    f.prepareTransformations(TopEdge, QPointF(75, 0), 1.0);
    f.setProjectionPos(QPointF(87, -3), false, false, true);
    // Unit: grab (500, -1000), pointer (740, -1060), which steps to -1000 on
    // the 200-unit grid of the vertical axis.
    expectNear(f._top_left, QPointF(12, 0), 1e-9, "top-left");
    expectNear(f._top_right, QPointF(112, 0), 1e-9, "top-right");
    expectNear(f._bottom_left, QPointF(0, 100), 1e-9, "bottom-left");
    EXPECT_TRUE(std::isfinite(f._pivot.x()) && std::isfinite(f._pivot.y()));

    // Grabbed at three quarters and constrained: a pure skew by the pointer's
    // horizontal offset from the grab point.
    f = square();
    f.prepareTransformations(TopEdge, QPointF(75, 1), 1.0);
    f.setProjectionPos(QPointF(95, 7), false, true, false);
    expectNear(f._top_left, QPointF(20, 0), 1e-9, "skewed top-left");
    expectNear(f._top_right, QPointF(120, 0), 1e-9, "skewed top-right");
    expectNear(f._bottom_right, QPointF(100, 100), 1e-9, "bottom stays");
}

TEST(TransformFrame, RotationTurnsTheStartCornersAboutTheStartPivot)
{
    Fixture fx;
    fx.frame.prepareTransformations(1.0);
    const QPointF c = fx.frame._pivot;
    for (double a : {0.3, -1.2, M_PI}) {
        fx.frame.rotate(a);
        const std::array<QPointF, 4> expected = [&] {
            std::array<QPointF, 4> out;
            for (int i = 0; i < 4; ++i) {
                const QPointF d = SceneQuad[i] - c;
                // y downward: a positive angle turns clockwise on screen.
                out[i] = c + QPointF(d.x() * std::cos(a) - d.y() * std::sin(a), d.x() * std::sin(a) + d.y() * std::cos(a));
            }
            return out;
        }();
        expectCorners(fx.frame, expected, 1e-9, "angle " + std::to_string(a));
        expectNear(fx.frame._pivot, c, 0, "pivot");
    }
    fx.frame.rotate(0);
    expectCorners(fx.frame, SceneQuad, 0, "back to the start");
}

TEST(TransformFrame, TransformFromTheStartQuadFollowsTheCorners)
{
    Fixture fx;
    fx.frame.prepareTransformations(TopRight, fx.frame._top_right, 1.0);
    fx.frame.setProjectionPos(fx.fromUnit.map(QPointF(1300, -900)), false, false, false);
    QTransform t;
    ASSERT_TRUE(fx.frame.getTransform(t));
    const QPolygonF now = fx.frame.quad();
    for (int i = 0; i < 4; ++i)
        expectNear(t.map(SceneQuad[i]), now.at(i), 1e-6, "corner " + std::to_string(i));
}

TEST(TransformFrame, FlipsMirrorAboutThePivotAndReflectionsRename)
{
    TransformFrame f;
    f._top_left = QPointF(0, 0);
    f._top_right = QPointF(100, 10);
    f._bottom_left = QPointF(5, 50);
    f._bottom_right = QPointF(90, 60);
    f._pivot = QPointF(30, 20);
    TransformFrame h = f;
    h.flipHorizontal();
    expectCorners(h, {QPointF(60, 0), QPointF(-40, 10), QPointF(-30, 60), QPointF(55, 50)}, 0, "flip h");
    TransformFrame v = f;
    v.flipVertical();
    expectCorners(v, {QPointF(0, 40), QPointF(100, 30), QPointF(90, -20), QPointF(5, -10)}, 0, "flip v");
    TransformFrame r = f;
    r.horizontalReflection();
    expectCorners(r, {f._top_right, f._top_left, f._bottom_left, f._bottom_right}, 0, "reflect h");
    r = f;
    r.verticalReflection();
    expectCorners(r, {f._bottom_left, f._bottom_right, f._top_right, f._top_left}, 0, "reflect v");
}

TEST(TransformFrame, EqualityComparesCornersFuzzily)
{
    Fixture fx;
    TransformFrame other = fx.frame;
    other._pivot += QPointF(5, 5);
    other._top_right.rx() *= 1 + 1e-14;
    EXPECT_TRUE(fx.frame == other);
    other._bottom_left.ry() += 1e-6;
    EXPECT_FALSE(fx.frame == other);
    // Against zero the difference itself must be negligible.
    TransformFrame zero;
    TransformFrame almost;
    almost._top_left = QPointF(1e-13, 0);
    EXPECT_TRUE(zero == almost);
    almost._top_left = QPointF(1e-11, 0);
    EXPECT_FALSE(zero == almost);
}

TEST(TransformFrame, PointOutsideTriangleAndConstrainedOffsets)
{
    const QPointF a(0, 0), b(10, 0), c(0, 10);
    EXPECT_FALSE(_is_valid(a, b, c, QPointF(2, 2)));
    EXPECT_TRUE(_is_valid(a, b, c, QPointF(8, 8)));
    EXPECT_TRUE(_is_valid(a, b, c, QPointF(-1, 5)));

    struct Case {
        QPointF v;
        bool constrain;
        QPointF out;
    };
    const Case cases[] = {
        {QPointF(3, -4), false, QPointF(3, -4)},
        {QPointF(3, -4), true, QPointF(0, -4)},
        {QPointF(-5, 4), true, QPointF(-5, 0)},
        {QPointF(2, 2), true, QPointF(0, 2)},
    };
    for (const Case& c2 : cases) {
        const QPointF out = _prop_d(c2.v, c2.constrain);
        EXPECT_EQ(out.x(), c2.out.x());
        EXPECT_EQ(out.y(), c2.out.y());
    }
}

} // namespace
