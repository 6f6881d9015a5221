// The curve and free-mesh graphics items and the quad-tree behind them:
// bounds, the tree's splitting and drawing walk judged against brute-force
// references written here, and the items shown in a real graphics view.

#include "geometry/vCurve.h"
#include "geometry/vNode.h"
#include "legacy/DrawingTreeRec.h"
#include "legacy/vCurveItem.h"
#include "legacy/vDrawingTreeRecItem.h"
#include "legacy/vFreeMeshItem.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <algorithm>
#include <limits>
#include <memory>
#include <random>

namespace {

// A paint device whose engine only records the paths it is asked to draw.
class PathRecorder : public QPaintDevice
{
public:
    PathRecorder() : _engine(this) {}
    QPaintEngine* paintEngine() const override { return &_engine; }
    QList<QPainterPath> paths;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(PathRecorder* owner) : QPaintEngine(AllFeatures), _owner(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPath(const QPainterPath& path) override { _owner->paths.append(path); }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        Type type() const override { return User; }

    private:
        PathRecorder* _owner;
    };
    mutable Engine _engine;
};

// The smallest quadrant of the halving grid under `root` that holds `r`
// (closed), trying quadrants in the order top-left, top-right, bottom-left,
// bottom-right, splitting only nodes at least 20 wide.
QRectF smallestQuadrant(const QRectF& root, const QRectF& r)
{
    auto holds = [](const QRectF& a, const QRectF& b) {
        return b.left() >= a.left() && b.right() <= a.right() && b.top() >= a.top() && b.bottom() <= a.bottom();
    };
    QRectF node = root;
    while (node.width() >= 20.0) {
        const double w = node.width() / 2, h = node.height() / 2;
        bool found = false;
        for (const QPointF& offset : {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h)}) {
            const QRectF q(node.topLeft() + offset, QSizeF(w, h));
            if (holds(q, r)) {
                node = q;
                found = true;
                break;
            }
        }
        if (!found)
            break;
    }
    return node;
}

bool closedMeet(const QRectF& a, const QRectF& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

QPointF meshPoint(const QRectF& rect, const QPointF& uv)
{
    return QPointF(rect.x() + uv.x() * rect.width(), rect.y() + uv.y() * rect.height());
}

// Counts pixels darker than mid grey within the rectangle of the image.
int darkPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++count;
    return count;
}

} // namespace

TEST(CurveItem, BoundsGrowByOneUnitAndThePathFollowsThePieces)
{
    // A closed rectangle outline over (0, 0, 10, 5).
    const vCurve box(QVector<QPointF>{{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true);
    vCurveItem boxItem(box, nullptr, QPen(Qt::black));
    EXPECT_EQ(boxItem.boundingRect(), QRectF(-1, -1, 12, 7));

    // Corner, two controls, corner, corner: one cubic whose Bezier points are
    // the nodes themselves, then a straight piece.
    const QVector<QPointF> p{{0, 0}, {10, 20}, {30, 20}, {40, 0}, {60, 10}};
    const vCurve curve(QVector<vNode>{vNode(p[0], vNode::Corner), vNode(p[1], vNode::Control),
                                      vNode(p[2], vNode::Control), vNode(p[3], vNode::Corner),
                                      vNode(p[4], vNode::Corner)},
                       false);
    vCurveItem item(curve, nullptr, QPen(Qt::red, 2));
    const QPainterPath& path = item.path();
    ASSERT_EQ(path.elementCount(), 5);
    EXPECT_TRUE(path.elementAt(0).isMoveTo());
    EXPECT_EQ(path.elementAt(1).type, QPainterPath::CurveToElement);
    EXPECT_TRUE(path.elementAt(4).isLineTo());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QPointF(path.elementAt(i)), p[i]) << i;
    EXPECT_EQ(vCurveItem::createPainterPath(curve), path);

    // The item keeps its path until _update, and its bounds follow the curve.
    curve->nodesRef()[4].position = QPointF(60, 50);
    curve->doChanged_s();
    EXPECT_EQ(QPointF(item.path().elementAt(4)), p[4]);
    item._update();
    EXPECT_EQ(QPointF(item.path().elementAt(4)), QPointF(60, 50));
    EXPECT_DOUBLE_EQ(item.boundingRect().bottom(), 51.0);
    EXPECT_EQ(vCurveItem::createPainterPath(vCurve(static_cast<CurveData*>(nullptr))).elementCount(), 0);
}

TEST(DrawingTree, LeavesAndTheNodeChosenForARectangle)
{
    struct Case
    {
        const char* what;
        QRectF root;
        QRectF piece;
        QRectF node;    // expected node rectangle; null when none
        bool leaf;
    };
    const Case cases[] = {
        {"a root under 20 wide is a leaf and takes every piece", QRectF(0, 0, 19.5, 100), QRectF(1, 1, 2, 2),
         QRectF(0, 0, 19.5, 100), true},
        {"40 x 10 splits into 20-wide quadrants, theirs are leaves", QRectF(0, 0, 40, 10), QRectF(1, 1, 1, 1),
         QRectF(0, 0, 10, 2.5), true},
        {"a piece across the middle stays in the root", QRectF(0, 0, 40, 10), QRectF(15, 1, 10, 1),
         QRectF(0, 0, 40, 10), false},
        {"a piece across a 20-wide node's middle stays there", QRectF(0, 0, 40, 10), QRectF(25, 6, 10, 1),
         QRectF(20, 5, 20, 5), false},
        {"a horizontal piece of zero height is held by its extent", QRectF(0, 0, 80, 80), QRectF(3, 7, 5, 0),
         QRectF(0, 0, 10, 10), true},
        {"a vertical piece of zero width on a quadrant's edge", QRectF(0, 0, 80, 80), QRectF(40, 50, 0, 10),
         QRectF(30, 50, 10, 10), true},
        {"a piece outside the root", QRectF(0, 0, 40, 10), QRectF(39, 1, 2, 1), QRectF(), false},
        {"a piece with NaN bounds", QRectF(0, 0, 40, 10), QRectF(qQNaN(), 1, 2, 1), QRectF(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingTreeRec root(c.root);
        DrawingTreeRec* node = root.selectTreeRec(c.piece);
        if (c.node.isNull()) {
            EXPECT_EQ(node, nullptr);
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->rect(), c.node);
        EXPECT_EQ(node->isLeaf(), c.leaf);
        EXPECT_EQ(node->rect(), smallestQuadrant(c.root, c.piece));
    }
    // The 20-wide quadrants of 40 x 10 are no leaves; the empty node is none.
    DrawingTreeRec root(QRectF(0, 0, 40, 10));
    root.selectTreeRec(QRectF(1, 1, 1, 1));
    ASSERT_NE(root.child(DrawingTreeRec::TopLeft), nullptr);
    EXPECT_FALSE(root.child(DrawingTreeRec::TopLeft)->isLeaf());
    EXPECT_EQ(root.child(DrawingTreeRec::TopLeft)->rect(), QRectF(0, 0, 20, 5));
    EXPECT_FALSE(DrawingTreeRec().isLeaf());
    EXPECT_EQ(DrawingTreeRec().selectTreeRec(QRectF(0, 0, 0, 0)), nullptr);
}

// Sorting a stroke chooses node after node through a chain that starts at
// the deepest node it holds; every choice must be the one made from the root.
// The walk mixes neighbouring pieces, jumps, pieces on middle lines (zero
// width or height, where the root prefers one side), pieces outside the root
// and non-finite ones.
TEST(DrawingTree, ChoicesThroughAChainAreThoseFromTheRoot)
{
    const QRectF rootRect(0, 0, 640, 640);
    DrawingTreeRec root(rootRect);
    DrawingTreeRec::Chain chain;
    QRandomGenerator random(5656);
    QVector<QRectF> pieces;
    QPointF at(300, 300);
    for (int i = 0; i < 4000; ++i) {
        if (i % 97 == 0)
            at = QPointF(random.bounded(640.0), random.bounded(640.0));
        at += QPointF(random.bounded(8.0) - 4.0, random.bounded(8.0) - 4.0);
        pieces.append(QRectF(at, QSizeF(random.bounded(6.0), random.bounded(6.0))));
    }
    for (double middle : {320.0, 160.0, 480.0, 80.0, 40.0, 20.0}) {
        pieces.append(QRectF(middle, 100, 0, 7));
        pieces.append(QRectF(100, middle, 7, 0));
        pieces.append(QRectF(middle, middle, 0, 0));
        pieces.append(QRectF(middle - 1, 33, 2, 2));
    }
    pieces.append(QRectF(630, 630, 20, 5));
    pieces.append(QRectF(qQNaN(), 3, 1, 1));
    pieces.append(QRectF(3, 3, qInf(), 1));
    // The same pieces again, in another order: the chain meets them from
    // other nodes.
    QVector<QRectF> shuffled = pieces;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(56));
    pieces += shuffled;
    for (int i = 0; i < pieces.size(); ++i) {
        const QRectF& r = pieces.at(i);
        DrawingTreeRec* chained = root.selectTreeRec(r, chain);
        DrawingTreeRec* fromRoot = root.selectTreeRec(r);
        ASSERT_EQ(chained, fromRoot) << "piece " << i << ": " << r.x() << " " << r.y() << " " << r.width() << " "
                                     << r.height();
        if (fromRoot) {
            ASSERT_EQ(fromRoot->rect(), smallestQuadrant(rootRect, r)) << "piece " << i;
        }
    }
    // A chain started on another tree starts again on this one.
    DrawingTreeRec other(QRectF(0, 0, 64, 64));
    EXPECT_EQ(other.selectTreeRec(QRectF(1, 1, 1, 1), chain), other.selectTreeRec(QRectF(1, 1, 1, 1)));
    EXPECT_EQ(root.selectTreeRec(QRectF(1, 1, 1, 1), chain), root.selectTreeRec(QRectF(1, 1, 1, 1)));
}

TEST(DrawingTree, BoundsThatNeverShrinkBelowALeafStillEnd)
{
    // Infinite or NaN bounds contain nothing; enormous finite bounds stop
    // splitting at the depth limit instead of halving a thousand times.
    const double inf = std::numeric_limits<double>::infinity();
    for (const QRectF& bounds : {QRectF(0, 0, inf, 10), QRectF(-inf, -inf, inf, inf), QRectF(0, 0, qQNaN(), 10)}) {
        DrawingTreeRec root(bounds);
        EXPECT_EQ(root.selectTreeRec(QRectF(1, 1, 1, 1)), nullptr);
        EXPECT_EQ(root.selectTreeRec(bounds), nullptr);
    }
    DrawingTreeRec huge(QRectF(0, 0, 1e300, 1e300));
    DrawingTreeRec* node = huge.selectTreeRec(QRectF(1, 1, 1, 1));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isLeaf());
    EXPECT_EQ(node->depth(), DrawingTreeRec::MaxDepth);
    EXPECT_DOUBLE_EQ(node->rect().width(), 1e300 / std::pow(2.0, DrawingTreeRec::MaxDepth));
}

TEST(DrawingTree, DrawingVisitsOnlyTheNodesThatMeetTheView)
{
    // Small squares scattered over 640 x 640, each one path in the node the
    // tree chose; the reference node is the brute-force smallest quadrant.
    const QRectF rootRect(0, 0, 640, 640);
    DrawingTreeRec root(rootRect);
    QRandomGenerator random(56);
    QVector<QRectF> pieces;
    for (int i = 0; i < 3000; ++i) {
        const double size = 1.0 + random.bounded(29.0);
        const QRectF r(random.bounded(640.0 - size), random.bounded(640.0 - size), size, size);
        pieces.append(r);
        DrawingTreeRec* node = root.selectTreeRec(r);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->rect(), smallestQuadrant(rootRect, r));
        QPainterPath path;
        path.addRect(r);
        node->appendPath(path);
    }
    for (const QRectF& view : {QRectF(100, 120, 90, 60), QRectF(-50, -50, 60, 700), QRectF(600, 600, 100, 100),
                               QRectF(700, 0, 10, 10), QRectF(320, 0, 0, 640)}) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(view.x()).arg(view.y()).arg(view.width()).arg(view.height()).toStdString());
        PathRecorder device;
        {
            QPainter painter(&device);
            root.drawTree(&painter, view);
        }
        QMultiMap<double, QRectF> drawn;
        for (const QPainterPath& path : device.paths)
            drawn.insert(path.boundingRect().x(), path.boundingRect());
        int expected = 0;
        for (const QRectF& piece : pieces) {
            // Drawn exactly when its node and every node above it meet the view;
            // the nodes above contain it, so its own node decides.
            const bool shown = closedMeet(smallestQuadrant(rootRect, piece), view);
            expected += shown ? 1 : 0;
            EXPECT_EQ(drawn.values(piece.x()).contains(piece), shown);
            if (closedMeet(piece, view)) {
                EXPECT_TRUE(shown) << "a piece in view was left out";
            }
        }
        EXPECT_EQ(device.paths.size(), expected);
    }
}

namespace {

// Element by element, types and coordinates exactly.
void expectSamePath(const QPainterPath& got, const QPainterPath& want)
{
    ASSERT_EQ(got.elementCount(), want.elementCount());
    for (int i = 0; i < want.elementCount(); ++i) {
        EXPECT_EQ(got.elementAt(i).type, want.elementAt(i).type) << "element " << i;
        EXPECT_EQ(QPointF(got.elementAt(i)), QPointF(want.elementAt(i))) << "element " << i;
    }
}

} // namespace

// A stroke of two cubic pieces that bulge past their end nodes: the first
// fits a leaf, the second reaches past it but still meets it, so the one run
// is the curve's own painter path and reaches past the leaf by the overhang.
TEST(FreeMeshItem, CubicPiecesOfOneRunMakeTheCurvesOwnPath)
{
    const TFreeMesh mesh(QRectF(0, 0, 160, 160));
    vFreeMeshItem item(mesh);
    QVector<vNode> nodes;
    const QVector<QPointF> points{{1, 1}, {3, 9}, {6, -2}, {8, 4}, {9, 8}, {12, 6}, {13, 2}};
    for (int i = 0; i < points.size(); ++i)
        nodes.append(vNode(points[i] + QPointF(0, 4), i % 3 == 0 ? vNode::Corner : vNode::Control));
    const vCurve curve(nodes, false);
    curve->updateCurve();
    DrawingTreeRec tree(QRectF(0, 0, 160, 160));
    item.sectionCurvesToTree(&tree, curve);
    DrawingTreeRec* leaf = tree.selectTreeRec(QRectF(1, 5, 1, 1));
    ASSERT_NE(leaf, nullptr);
    ASSERT_TRUE(leaf->isLeaf());
    ASSERT_EQ(leaf->paths().size(), 1);
    expectSamePath(leaf->paths().first(), vCurveItem::createPainterPath(curve));
    EXPECT_EQ(leaf->paths().first().elementCount(), 1 + 2 * 3);
    EXPECT_DOUBLE_EQ(leaf->rect().width(), 10.0);
    EXPECT_NEAR(item.overhang(), 13.0 - 10.0, 1e-12) << "the second piece ends 3 units past the leaf";
}

// A run of straight pieces is handed to its node as a whole; it must be the
// path the pieces drawn one by one make (a repeated point adds no line), with
// the same bounds, and a run that goes on with curved pieces likewise.
TEST(FreeMeshItem, RunsOfStraightAndMixedPiecesMakeTheCurvesOwnPath)
{
    struct Case
    {
        const char* what;
        QVector<vNode> nodes;
        int elements;
    };
    const auto corner = [](double x, double y) { return vNode(QPointF(x, y), vNode::Corner); };
    const auto control = [](double x, double y) { return vNode(QPointF(x, y), vNode::Control); };
    const Case cases[] = {
        {"straight pieces, one of them of no length",
         {corner(1, 1), corner(3, 2), corner(3, 2), corner(5, 3), corner(8, 8), corner(9, 2)},
         5},
        {"straight pieces, then a curved one, then a straight one",
         {corner(1, 1), corner(3, 2), corner(4, 4), control(6, 9), control(7, 1), corner(8, 4), corner(9, 5)},
         1 + 2 + 3 + 1},
        {"a curved piece, then straight ones",
         {corner(1, 1), control(2, 8), control(4, 0), corner(5, 5), corner(7, 2), corner(9, 9)}, 1 + 3 + 2},
    };
    const TFreeMesh mesh(QRectF(0, 0, 160, 160));
    vFreeMeshItem item(mesh);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vCurve curve(c.nodes, false);
        curve->updateCurve();
        DrawingTreeRec tree(QRectF(0, 0, 160, 160));
        item.sectionCurvesToTree(&tree, curve);
        DrawingTreeRec* leaf = tree.selectTreeRec(QRectF(1, 1, 1, 1));
        ASSERT_NE(leaf, nullptr);
        ASSERT_TRUE(leaf->isLeaf());
        ASSERT_EQ(leaf->paths().size(), 1);
        const QPainterPath want = vCurveItem::createPainterPath(curve);
        expectSamePath(leaf->paths().first(), want);
        EXPECT_EQ(leaf->paths().first().elementCount(), c.elements);
        EXPECT_EQ(leaf->paths().first().boundingRect(), want.boundingRect());
        EXPECT_EQ(leaf->paths().first().controlPointRect(), want.controlPointRect());
    }
}

TEST(DrawingTree, ATreeItemGoesWithItsTreeAndDrawsOnlyTheMiddle)
{
    QGraphicsScene scene;
    auto tree = std::make_unique<DrawingTreeRec>(QRectF(0, 0, 400, 400));
    // One square in a node within the outer band, one in the middle.
    for (const QRectF& r : {QRectF(20, 20, 20, 20), QRectF(180, 180, 40, 40)}) {
        QPainterPath path;
        path.addRect(r);
        tree->selectTreeRec(r)->appendPath(path);
    }
    auto* item = new vDrawingTreeRecItem(tree.get());
    scene.addItem(item);
    EXPECT_EQ(item->boundingRect(), QRectF(0, 0, 400, 400));

    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        painter.setPen(Qt::NoPen);
        item->paint(&painter, &option, nullptr);
    }
    EXPECT_EQ(darkPixels(image, QRect(185, 185, 30, 30)), 30 * 30);
    EXPECT_EQ(darkPixels(image, QRect(0, 0, 100, 100)), 0);

    // The tree goes first: the item goes with it and leaves the scene.
    tree.reset();
    EXPECT_TRUE(scene.items().isEmpty());
}

TEST(FreeMeshItem, ShowsItsStrokesWhereTheMeshLiesInAGraphicsView)
{
    // Horizontal strokes (pieces of zero height) at v = 0.25 and 0.75, a
    // vertical one at u = 0.5 and a diagonal, on a mesh over (20, 30, 300, 200).
    const QRectF rect(20, 30, 300, 200);
    const TFreeMesh mesh(rect);
    TLinearStrokesTemplate strokes;
    mesh->addChild(strokes);
    const QVector<QPair<QPointF, QPointF>> lines{{{0.1, 0.25}, {0.9, 0.25}},
                                                 {{0.1, 0.75}, {0.9, 0.75}},
                                                 {{0.5, 0.1}, {0.5, 0.9}},
                                                 {{0.05, 0.05}, {0.3, 0.6}}};
    for (const auto& line : lines)
        strokes->add(vCurve(QVector<QPointF>{line.first, line.second}, false));

    auto* item = new vFreeMeshItem(mesh);
    EXPECT_EQ(item->boundingRect(), rect);
    EXPECT_EQ(item->curves().size(), lines.size());
    QGraphicsScene scene;
    scene.addItem(item);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setRenderHint(QPainter::Antialiasing, false);
    view.resize(400, 300);
    view.setSceneRect(0, 0, 400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.viewport()->grab().toImage();
    ASSERT_EQ(image.size(), QSize(400, 300));

    // Each stroke is dark along its length, sampled at interior points.
    for (const auto& line : lines) {
        const QPointF a = meshPoint(rect, line.first), b = meshPoint(rect, line.second);
        for (double t = 0.1; t < 0.95; t += 0.1) {
            const QPoint p = (a + t * (b - a)).toPoint();
            EXPECT_GT(darkPixels(image, QRect(p - QPoint(1, 1), QSize(3, 3))), 0) << p.x() << " " << p.y();
        }
    }
    // Away from every stroke nothing is drawn.
    EXPECT_EQ(darkPixels(image, QRect(200, 110, 60, 30)), 0);
    EXPECT_EQ(darkPixels(image, QRect(0, 0, 400, 25)), 0);
    EXPECT_EQ(darkPixels(image, QRect(330, 0, 70, 300)), 0);
}

TEST(FreeMeshItem, RunsSplitAtTheRootAndAReplacedTreeIsReleased)
{
    const QRectF rect(0, 0, 160, 160);
    const TFreeMesh mesh(rect);
    TLinearStrokesTemplate strokes;
    mesh->addChild(strokes);
    // Inside one leaf from u = 0.01 to 0.05: one path with the whole stroke.
    strokes->add(vCurve(QVector<QPointF>{{0.01, 0.01}, {0.03, 0.04}, {0.05, 0.02}}, false));
    vFreeMeshItem item(mesh);
    ASSERT_NE(item.tree(), nullptr);
    DrawingTreeRec* leaf = item.tree()->selectTreeRec(QRectF(1, 1, 1, 1));
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(leaf->isLeaf());
    ASSERT_EQ(leaf->paths().size(), 1);
    EXPECT_EQ(leaf->paths().first().elementCount(), 3);

    // A run goes on while its pieces meet its node's rectangle, even past
    // it; the pieces outside the root are left out and the next piece inside
    // starts a new run.
    DrawingTreeRec root(rect);
    const vCurve out(
        QVector<QPointF>{{10, 10}, {18, 18}, {170, 18}, {175, 20}, {150, 20}, {140, 30}, {145, 35}}, false);
    item.sectionCurvesToTree(&root, out);
    PathRecorder device;
    {
        QPainter painter(&device);
        root.drawTree(&painter, rect);
    }
    ASSERT_EQ(device.paths.size(), 2);
    QList<QPointF> starts;
    for (const QPainterPath& path : device.paths) {
        EXPECT_EQ(path.elementCount(), 3);
        starts << QPointF(path.elementAt(0));
    }
    EXPECT_TRUE(starts.contains(QPointF(10, 10)));
    EXPECT_TRUE(starts.contains(QPointF(150, 20)));
    // The first run reaches 150 units past its 10-wide leaf.
    EXPECT_DOUBLE_EQ(item.overhang(), 150.0);

    // _update replaces the tree; the item drawing the old one goes with it.
    QGraphicsScene scene;
    scene.addItem(new vDrawingTreeRecItem(item.tree()));
    item._update();
    EXPECT_TRUE(scene.items().isEmpty());
    EXPECT_EQ(item.tree()->rect(), rect);
}
