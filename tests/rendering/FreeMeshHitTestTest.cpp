// What a free mesh answers about scene points: the unit-square point under
// them, the nearest grid edge or free curve, whether it is hit at all and by
// its preview; and its strokes taken out in scene coordinates. The meshes are
// straight, so where things lie follows from the corners alone.
#include "rendering/TFreeMesh.h"

#include "rendering/GroupTestSupport.h"

#include "model/ObjectInfo.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/advanced/FormGeneratorData.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"

#include <QImage>
#include <QLineF>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

const double Outside = 16777215.0;

using grouptest::meshThrough;

// Bilinear interpolation in the cell of a 2 x 2 straight mesh: the mesh's
// own map, worked out apart from it.
QPointF bilinear(const QVector<QVector<QPointF>>& g, double u, double v)
{
    const int c = std::min(int(u * 2), 1);
    const int r = std::min(int(v * 2), 1);
    const double s = u * 2 - c;
    const double t = v * 2 - r;
    return (1 - s) * (1 - t) * g[r][c] + s * (1 - t) * g[r][c + 1] + (1 - s) * t * g[r + 1][c]
           + s * t * g[r + 1][c + 1];
}

vCurve line(const QPointF& a, const QPointF& b)
{
    return vCurve(QVector<vNode>{vNode(a, vNode::Corner), vNode(b, vNode::Corner)}, false);
}

QPointF rectMap(const QRectF& r, const QPointF& unit)
{
    return QPointF(r.x() + unit.x() * r.width(), r.y() + unit.y() * r.height());
}

void expectNear(const QPointF& a, const QPointF& b, double tolerance)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

} // namespace

TEST(FreeMeshMapping, APointMappedIntoTheMeshComesBack)
{
    struct Case
    {
        const char* name;
        QVector<QVector<QPointF>> grid;
    };
    const Case cases[] = {
        {"straight", {{{10, 20}, {160, 20}, {310, 20}}, {{10, 120}, {160, 120}, {310, 120}},
                      {{10, 220}, {160, 220}, {310, 220}}}},
        // One skewed quad cut in four: every cell bilinear, the border straight.
        {"skewed", {{{0, 0}, {100, 7.5}, {200, 15}}, {{5, 50}, {100, 56.25}, {195, 62.5}},
                    {{10, 100}, {100, 105}, {190, 110}}}},
    };
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> unit(0.0005, 0.9995);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFreeMesh mesh = meshThrough(c.grid);
        int far = 0;
        for (int i = 0; i < 1000; ++i) {
            const QPointF uv(unit(random), unit(random));
            const QPointF scene = mesh.getNewXY(uv);
            ASSERT_LE(QLineF(scene, bilinear(c.grid, uv.x(), uv.y())).length(), 1e-9);
            const QPointF back = mesh.mapMeshToTemplate(scene);
            if (QLineF(back, uv).length() > 1e-4)
                ++far;
        }
        EXPECT_EQ(far, 0);
    }
}

namespace {

// A one-cell mesh whose four edges are cubic Bezier curves: the top and the
// right bulge outwards, the bottom bulges inwards, the left is an S.
struct CurvedSide
{
    QPointF p[4];
    QPointF at(double t) const
    {
        const double s = 1 - t;
        return s * s * s * p[0] + 3 * s * s * t * p[1] + 3 * s * t * t * p[2] + t * t * t * p[3];
    }
    QPointF tangent(double t) const
    {
        const double s = 1 - t;
        return 3 * s * s * (p[1] - p[0]) + 6 * s * t * (p[2] - p[1]) + 3 * t * t * (p[3] - p[2]);
    }
};

FormCurve curvedEdge(const CurvedSide& side)
{
    FormCurve edge;
    edge.nodes = {vNode(side.p[0], vNode::Corner), vNode(side.p[1], vNode::Control),
                  vNode(side.p[2], vNode::Control), vNode(side.p[3], vNode::Corner)};
    edge.crossings = {0, 3};
    return edge;
}

} // namespace

TEST(FreeMeshMapping, CurvedBordersAnswerInsideAndOutsideOnTheBorderItself)
{
    const CurvedSide top{{{0, 0}, {30, -35}, {70, -35}, {100, 0}}};
    const CurvedSide bottom{{{0, 100}, {30, 80}, {70, 80}, {100, 100}}};
    const CurvedSide left{{{0, 0}, {-25, 30}, {20, 70}, {0, 100}}};
    const CurvedSide right{{{100, 0}, {135, 30}, {135, 70}, {100, 100}}};
    FormGeneratorData data;
    data.lastRow = 1;
    data.lastColumn = 1;
    data.rows = {curvedEdge(top), curvedEdge(bottom)};
    data.columns = {curvedEdge(left), curvedEdge(right)};
    TFreeMesh mesh;
    ASSERT_TRUE(mesh.applyFormData(data));

    // The inward side of each edge, as it runs: the top and the right turn the
    // tangent clockwise on screen (y down), the bottom and the left the other way.
    struct Edge
    {
        const char* name;
        const CurvedSide* side;
        double turn;
    };
    const Edge edges[] = {{"top", &top, 1}, {"right", &right, 1}, {"bottom", &bottom, -1}, {"left", &left, -1}};
    const double offset = 0.05;
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        int wrongInside = 0;
        int wrongOutside = 0;
        int farBack = 0;
        for (int i = 2; i <= 98; ++i) {
            const double t = i / 100.0;
            const QPointF d = e.side->tangent(t);
            const double length = std::hypot(d.x(), d.y());
            const QPointF inward = e.turn * QPointF(-d.y() / length, d.x() / length);
            const QPointF border = e.side->at(t);
            const QPointF inside = mesh.mapMeshToTemplate(border + offset * inward);
            if (inside == QPointF(Outside, Outside))
                ++wrongInside;
            else if (QLineF(mesh.getNewXY(inside), border + offset * inward).length() > 0.02)
                ++farBack;
            if (mesh.mapMeshToTemplate(border - offset * inward) != QPointF(Outside, Outside))
                ++wrongOutside;
        }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(wrongOutside, 0);
        EXPECT_EQ(farBack, 0);
    }
}

TEST(FreeMeshMapping, PointsOutsideTheOutlineHaveNoTemplatePoint)
{
    const TFreeMesh mesh(QRectF(10, 20, 300, 200));
    for (const QPointF& p : {QPointF(5, 100), QPointF(315, 100), QPointF(100, 15), QPointF(100, 230),
                             QPointF(-1e6, 3e7), QPointF(NAN, 50)})
        EXPECT_EQ(mesh.mapMeshToTemplate(p), QPointF(Outside, Outside)) << p.x() << " " << p.y();
    EXPECT_EQ(TFreeMesh(static_cast<FreeMeshData*>(nullptr)).mapMeshToTemplate(QPointF(50, 50)),
              QPointF(Outside, Outside));
}

TEST(FreeMeshHits, NearestEdgeRowsBeforeColumns)
{
    const TFreeMesh mesh(QRectF(0, 0, 200, 100));
    struct Case
    {
        QPointF point;
        double limit;
        int row;    // index of the row edge expected, or -1
        int column; // index of the column edge expected, or -1
        double distance;
    };
    const Case cases[] = {
        {QPointF(10, 10), 50, 0, -1, 10},  // as near the top as the left side: the row wins
        {QPointF(4, 40), 50, -1, 0, 4},    {QPointF(100, 97), 50, 1, -1, 3},
        {QPointF(193, 50), 50, -1, 1, 7},  {QPointF(100, 50), 20, -1, -1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x()) + " " + std::to_string(c.point.y()));
        double distance = c.limit;
        double t = -1;
        QPointF nearest(-1, -1);
        vCurve curve(QPointF(0, 0), QPointF(1, 1));
        const bool found = mesh.hitToFormCurve(c.point, distance, t, nearest, curve);
        EXPECT_EQ(found, c.row >= 0 || c.column >= 0);
        EXPECT_NEAR(distance, c.distance, 1e-6);
        if (c.row >= 0)
            EXPECT_EQ(curve, mesh.rowsEdges().at(c.row));
        else if (c.column >= 0)
            EXPECT_EQ(curve, mesh.colsEdges().at(c.column));
        else
            EXPECT_TRUE(curve.isNull());
        if (found) {
            EXPECT_NEAR(QLineF(nearest, c.point).length(), c.distance, 1e-6);
        }
    }
}

TEST(FreeMeshHits, NearestFreeCurveIsMeasuredInTheUnitSquare)
{
    const QRectF rect(0, 0, 200, 100);
    const TFreeMesh mesh(rect);
    const TFreeCurveStrokesTemplate free;
    const vCurve across = line(QPointF(0.1, 0.5), QPointF(0.9, 0.5));
    free.addTemplateCurve(across);
    mesh->addChild(free);

    double distance = 20;
    double t = -1;
    QPointF nearest;
    vCurve curve(static_cast<CurveData*>(nullptr));
    TStrokesTemplate found;
    ASSERT_TRUE(mesh.hitToCurve(QPointF(100, 58), distance, t, nearest, curve, found));
    EXPECT_EQ(curve, across);
    EXPECT_EQ(found, TStrokesTemplate(free));
    expectNear(nearest, QPointF(100, 50), 1e-6);
    EXPECT_NEAR(distance, 8, 1e-6);

    // Locked, hidden or a clone: not a candidate.
    const auto none = [&]() {
        double d = 20;
        vCurve c(static_cast<CurveData*>(nullptr));
        TStrokesTemplate s;
        return !mesh.hitToCurve(QPointF(100, 58), d, t, nearest, c, s) && c.isNull();
    };
    free->setLocked(true);
    EXPECT_TRUE(none());
    free->setLocked(false);
    free->setVisible(false);
    EXPECT_TRUE(none());
    free->setVisible(true);
    free->is_clone_strokes = true;
    EXPECT_TRUE(none());
}

// On a form twice as wide as high, the curve nearest in the scene wins,
// whatever the distances in the unit square: of two template curves the one
// 12 points away beats the one 20 away listed before it, and a mask curve
// 1.5 points away beats a template curve 28.5 away.
TEST(FreeMeshHits, TheNearestCurveInTheSceneWins)
{
    const QRectF rect(0, 0, 200, 100);
    const TFreeMesh mesh(rect);
    const TFreeCurveStrokesTemplate free;
    const vCurve upright = line(QPointF(0.6, 0.1), QPointF(0.6, 0.9));
    const vCurve level = line(QPointF(0.1, 0.62), QPointF(0.9, 0.62));
    free.addTemplateCurve(upright);
    free.addTemplateCurve(level);
    mesh->addChild(free);
    const vCurve mask = line(QPointF(20, 80), QPointF(180, 80));
    mesh->appendVectorMask(mask);
    struct Case
    {
        QPointF point;
        vCurve expected;
        double distance;
    };
    for (const Case& c : {Case{QPointF(100, 50), level, 12}, Case{QPointF(100, 78.5), mask, 1.5}}) {
        SCOPED_TRACE(c.point.y());
        double distance = 30;
        double t = -1;
        QPointF nearest;
        vCurve curve(static_cast<CurveData*>(nullptr));
        TStrokesTemplate found;
        ASSERT_TRUE(mesh.hitToCurve(c.point, distance, t, nearest, curve, found));
        EXPECT_EQ(curve, c.expected);
        EXPECT_NEAR(distance, c.distance, 1e-6);
        EXPECT_NEAR(QLineF(nearest, c.point).length(), c.distance, 1e-6);
    }
}

TEST(FreeMeshHits, EditableMaskCurvesAreFoundAndTakenByTheMesh)
{
    const TFreeMesh mesh(QRectF(0, 0, 200, 100));
    const vCurve mask = line(QPointF(150, 0), QPointF(150, 100));
    const vCurve wrinkle = line(QPointF(20, 80), QPointF(120, 80));
    mesh->appendVectorMask(mask);
    mesh->appendWrinkle(wrinkle);
    mask->setOwner(TGraphicsBase());
    struct Case
    {
        QPointF point;
        vCurve expected;
        double distance;
    };
    for (const Case& c : {Case{QPointF(146, 50), mask, 4}, Case{QPointF(60, 83), wrinkle, 3}}) {
        double distance = 10;
        double t = -1;
        QPointF nearest;
        vCurve curve(static_cast<CurveData*>(nullptr));
        TStrokesTemplate found = TFreeCurveStrokesTemplate();
        ASSERT_TRUE(mesh.hitToCurve(c.point, distance, t, nearest, curve, found));
        EXPECT_EQ(curve, c.expected);
        EXPECT_TRUE(found.isNull());
        EXPECT_NEAR(distance, c.distance, 1e-6);
        EXPECT_EQ(curve->owner(), TGraphicsBase(mesh));
    }
    mask->setEditable(false);
    double distance = 10;
    double t = -1;
    QPointF nearest;
    vCurve curve(static_cast<CurveData*>(nullptr));
    TStrokesTemplate found;
    EXPECT_FALSE(mesh.hitToCurve(QPointF(146, 50), distance, t, nearest, curve, found));
    EXPECT_TRUE(curve.isNull());
}

TEST(FreeMeshHits, TheMeshIsHitInsideItsOutlineWhenATemplateCanBeEdited)
{
    const TFreeMesh mesh(QRectF(0, 0, 200, 100));
    const auto hit = [&](const QPointF& p, int mode) {
        ObjectInfo info;
        info.result = 9;
        info.hitMode = mode;
        const bool result = mesh->getHitObject(p, info);
        if (result) {
            EXPECT_EQ(info.object, TGraphicsBase(mesh));
            EXPECT_EQ(info.result, 0);
        }
        return result;
    };
    // No template yet.
    EXPECT_FALSE(hit(QPointF(100, 50), 0));
    TLinearStrokesTemplate strokes;
    mesh->addChild(strokes);
    EXPECT_TRUE(hit(QPointF(100, 50), 0));
    EXPECT_TRUE(hit(QPointF(199, 1), 0));
    EXPECT_FALSE(hit(QPointF(201, 50), 0));
    EXPECT_FALSE(hit(QPointF(100, -1), 0));
    // Without a source picture the mask mode is the normal test.
    EXPECT_TRUE(hit(QPointF(100, 50), ObjectInfo::HitByVectorMask));
    // Without a preview the preview mode finds nothing.
    EXPECT_FALSE(hit(QPointF(100, 50), ObjectInfo::HitByPreview));
    strokes->setLocked(true);
    EXPECT_FALSE(hit(QPointF(100, 50), 0));
}

TEST(FreeMeshHits, PreviewPixelsAreHitWhereTheyAreNotBackground)
{
    // The preview spans the mesh's bounds: 200 x 100 scene units on 40 x 20
    // pixels, the right half drawn.
    const TFreeMesh mesh(QRectF(0, 0, 200, 100));
    EXPECT_FALSE(mesh.hitToPreview(QPointF(150, 50)));
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(QColor(255, 255, 255, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    mesh->setPreview(TPict(image, 1.0, 1.0));
    struct Case
    {
        QPointF point;
        bool hit;
    };
    for (const Case& c : {Case{QPointF(150, 50), true}, Case{QPointF(50, 50), false}, Case{QPointF(104, 10), true},
                          Case{QPointF(96, 10), false}, Case{QPointF(250, 50), false}, Case{QPointF(150, -20), false}})
        EXPECT_EQ(mesh.hitToPreview(c.point), c.hit) << c.point.x() << " " << c.point.y();
}

TEST(FreeMeshEject, StrokesComeOutInSceneCoordinates)
{
    const QRectF rect(10, 20, 300, 200);
    const TFreeMesh mesh(rect);
    TLinearStrokesTemplate strokes;
    mesh->addChild(strokes);
    const vCurve plain(QVector<vNode>{vNode(QPointF(0.1, 0.2), vNode::Corner), vNode(QPointF(0.5, 0.4), 3),
                                      vNode(QPointF(0.9, 0.2), vNode::Corner)},
                       false, QColor(Qt::blue), QColor(Qt::yellow));
    const vCurve single(QVector<vNode>{vNode(QPointF(0.5, 0.5), vNode::Corner)}, false);
    strokes->add(plain);
    strokes->add(single);

    for (TFreeMesh::EjectMode mode : {TFreeMesh::EjectNodes, TFreeMesh::EjectOutlines}) {
        SCOPED_TRACE(int(mode));
        const QList<vCurve> out = mesh.ejectCurves(mode);
        // The single node is dropped; without widths both modes give the nodes.
        ASSERT_EQ(out.size(), 1);
        ASSERT_EQ(out.first()->nodesCount(), 3);
        for (int i = 0; i < 3; ++i) {
            expectNear(out.first()->nodes().at(i).position, rectMap(rect, plain->nodes().at(i).position), 1e-9);
            EXPECT_EQ(out.first()->nodes().at(i).state, plain->nodes().at(i).state);
        }
        EXPECT_EQ(out.first()->penColor(), QColor(Qt::blue));
        EXPECT_EQ(out.first()->brushColor(), QColor(Qt::yellow));
    }
    for (int mode : {2, -1, 100})
        EXPECT_TRUE(mesh.ejectCurves(TFreeMesh::EjectMode(mode)).isEmpty()) << mode;
}

TEST(FreeMeshEject, AClosedStrokeComesOutClosedAndAsLong)
{
    // A square and a triangle in the unit square, corners only: on a straight
    // mesh their length is the sum of the mapped sides, the closing one too.
    const QRectF rect(10, 20, 300, 200);
    const TFreeMesh mesh(rect);
    TLinearStrokesTemplate strokes;
    mesh->addChild(strokes);
    const QVector<QVector<QPointF>> shapes = {{{0.2, 0.2}, {0.6, 0.2}, {0.6, 0.7}, {0.2, 0.7}},
                                              {{0.1, 0.9}, {0.5, 0.1}, {0.9, 0.8}}};
    for (const QVector<QPointF>& points : shapes) {
        QVector<vNode> nodes;
        for (const QPointF& p : points)
            nodes.append(vNode(p, vNode::Corner));
        strokes->add(vCurve(nodes, true));
    }
    for (TFreeMesh::EjectMode mode : {TFreeMesh::EjectNodes, TFreeMesh::EjectOutlines}) {
        SCOPED_TRACE(int(mode));
        const QList<vCurve> out = mesh.ejectCurves(mode);
        ASSERT_EQ(out.size(), shapes.size());
        for (int k = 0; k < shapes.size(); ++k) {
            const QVector<QPointF>& points = shapes.at(k);
            double expected = 0.0;
            for (int i = 0; i < points.size(); ++i)
                expected += QLineF(rectMap(rect, points.at(i)), rectMap(rect, points.at((i + 1) % points.size()))).length();
            EXPECT_TRUE(out.at(k)->isClosed());
            EXPECT_NEAR(out.at(k)->getLength(64), expected, expected * 1e-6);
        }
    }
}

TEST(FreeMeshEject, AStrokeWithWidthsComesOutAsItsOutline)
{
    // A straight stroke along u, 0.1 wide: its outline is a band 0.05 to each
    // side, which the straight mesh stretches by its size.
    const QRectF rect(0, 0, 200, 100);
    const TFreeMesh mesh(rect);
    TLinearStrokesTemplate strokes;
    mesh->addChild(strokes);
    const QVector<double> xs{0.2, 0.5, 0.8};
    QVector<vNode> nodes;
    for (double x : xs)
        nodes.append(vNode(QPointF(x, 0.5), vNode::Corner));
    const vCurve stroke(nodes, false);
    const vCurve widths(QVector<vNode>{vNode(QPointF(0, 0.1), vNode::Corner), vNode(QPointF(1, 0.1), vNode::Corner)},
                        false);
    stroke.setThicknesFunc(widths);
    ASSERT_TRUE(stroke.hasThicknessFunc());
    strokes->add(stroke);

    const QList<vCurve> out = mesh.ejectCurves(TFreeMesh::EjectOutlines);
    ASSERT_EQ(out.size(), 1);
    const vCurve outline = out.first();
    EXPECT_TRUE(outline->isClosed());
    ASSERT_EQ(outline->nodesCount(), 6);
    // Side A runs along the stroke on one side, side B back along the other.
    QVector<QPointF> expected;
    for (double x : xs)
        expected.append(rectMap(rect, QPointF(x, 0.45)));
    for (int i = xs.size() - 1; i >= 0; --i)
        expected.append(rectMap(rect, QPointF(xs.at(i), 0.55)));
    for (int i = 0; i < 6; ++i)
        expectNear(outline->nodes().at(i).position, expected.at(i), 1e-9);
    for (int i : {0, 2, 3, 5})
        EXPECT_EQ(outline->nodes().at(i).state, vNode::Corner);
}
