/*
 * Checks that a curve holding its nodes in packed form gives the same answers as one holding a
 * plain node vector. A table of node lists, each marked with whether packing must accept it,
 * drives the first two tests, which compare a packed curve with an unpacked twin through nodes,
 * pieces, bounds and saved XML. Nodes and pieces are compared by bit pattern, so even a lost sign
 * of zero fails. The remaining tests cover closing a packed curve and the independence of a shared
 * copy from its source.
 */
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vSegment.h"
#include "model/StorageData.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

bool sameBits(double a, double b)
{
    // Comparing bytes tells 0.0 from -0.0, which == would call equal.
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

bool samePoint(const QPointF& a, const QPointF& b)
{
    return sameBits(a.x(), b.x()) && sameBits(a.y(), b.y());
}

bool sameNode(const vNode& a, const vNode& b)
{
    return samePoint(a.position, b.position) && a.state == b.state;
}

bool samePiece(const vSegment& a, const vSegment& b)
{
    return samePoint(a.a, b.a) && samePoint(a.b, b.b) && samePoint(a.c, b.c) && samePoint(a.d, b.d)
           && a.startIndex == b.startIndex && a.type == b.type;
}

QString written(const vCurve& curve, bool compressed)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("Object"));
    // The element has to hang in the document, as toString() writes only what is in its tree.
    doc.appendChild(e);
    StorageData storage;
    storage.compressCurves = compressed;
    curve->writeData(e, doc, &storage);
    return doc.toString();
}

// Widths as the thickness step leaves them: table values and smoothed
// values, a zero, a negative zero and a denormal among them.
QVector<double> widths(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> w(0.0, 3.0);
    QVector<double> out;
    for (int i = 0; i < n; ++i)
        out.append(w(random));
    // The guard keeps short lists clear of the writes to indexes 1 to 3, so the lists of one and
    // two nodes hold random values only.
    if (n > 4) {
        out[1] = 0.0;
        out[2] = -0.0;
        out[3] = std::numeric_limits<double>::denorm_min();
    }
    return out;
}

// packs is the answer pack() must give for nodes. Where it is false, the first test checks the
// refusal and goes no further.
struct PackCase
{
    const char* name;
    QVector<vNode> nodes;
    bool packs;
};

QVector<vNode> atX(double x, const QVector<double>& ys)
{
    QVector<vNode> nodes;
    for (double y : ys)
        nodes.append(vNode(x, y, vNode::Corner));
    return nodes;
}

// The accepted lists have two nodes or more, each with the state Corner and nothing else, whatever
// their x. The refused ones are too short or hold one node with another state.
QVector<PackCase> cases()
{
    QVector<PackCase> list;
    list.append({"widths at x 0", atX(0.0, widths(500, 1)), true});
    list.append({"widths at x -0", atX(-0.0, widths(50, 2)), true});
    list.append({"two nodes", atX(0.25, widths(2, 3)), true});
    QVector<vNode> relief = atX(0.0, widths(300, 4));
    // Gives x several values instead of one shared by the whole list: node 7 gets 0, node 8 gets
    // 0.5 * 3 = 1.5.
    for (int i = 0; i < relief.size(); ++i)
        relief[i].position.setX(i % 7 == 0 ? 0.0 : 0.5 * (i % 5));
    list.append({"relief offsets", relief, true});
    QVector<vNode> signedZero = atX(0.0, widths(20, 5));
    // This x equals its neighbours under ==, so a packing that stored one x for all nodes would
    // lose the sign here, and only the bit comparison would notice.
    signedZero[7].position.setX(-0.0);
    list.append({"one x of -0 among 0", signedZero, true});

    list.append({"one node", atX(0.0, widths(1, 6)), false});
    list.append({"no nodes", QVector<vNode>(), false});
    QVector<vNode> smooth = atX(0.0, widths(10, 7));
    smooth[4].state = vNode::Corner | vNode::Smooth;
    list.append({"a smooth corner", smooth, false});
    QVector<vNode> spline = atX(0.0, widths(10, 8));
    spline[5].state = vNode::SplineNode;
    list.append({"a spline node", spline, false});
    QVector<vNode> high = atX(0.0, widths(10, 9));
    // The extra bit lies above the low byte, and one such node is enough to refuse the list.
    high[0].state = vNode::Corner | 0x100;
    list.append({"state bits kept as stored", high, false});
    return list;
}

} // namespace

// A packed curve answers every reader as the same curve unpacked, bit for
// bit; reading pieces, bounds, lengths and the stored form leaves it packed.
TEST(CurvePacking, PackedCurveAnswersAsTheNodesItWasMadeOf)
{
    for (const PackCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const vCurve plain(c.nodes, false);
        const vCurve packed(c.nodes, false);
        plain->updateCurve();
        packed->updateCurve();
        ASSERT_EQ(packed->pack(), c.packs);
        EXPECT_EQ(packed->isPacked(), c.packs);
        if (!c.packs)
            continue;

        ASSERT_EQ(packed->nodesCount(), c.nodes.size());
        for (int i = 0; i < c.nodes.size(); ++i)
            ASSERT_TRUE(sameNode(packed->nodeAt(i), c.nodes.at(i))) << i;

        const QVector<vSegment> expected = plain->getSegments();
        const QVector<vSegment> pieces = packed->getSegments();
        ASSERT_EQ(pieces.size(), expected.size());
        for (int i = 0; i < pieces.size(); ++i)
            ASSERT_TRUE(samePiece(pieces.at(i), expected.at(i))) << i;
        // getSegment() moves the index it is given, so each curve has its own cursor, and the two
        // must stay in step until both calls return false.
        int a = 0, b = 0;
        vSegment sa, sb;
        for (;;) {
            const bool more = plain->getSegment(a, sa);
            ASSERT_EQ(packed->getSegment(b, sb), more);
            EXPECT_EQ(a, b);
            // This also runs after the last, failing call, so what that call leaves in startIndex
            // must agree too.
            EXPECT_EQ(sa.startIndex, sb.startIndex);
            if (!more)
                break;
            ASSERT_TRUE(samePiece(sa, sb));
        }
        // Past either end, as callers probe it.
        int before = -1, after = c.nodes.size();
        EXPECT_FALSE(packed->getSegment(before, sb));
        EXPECT_FALSE(packed->getSegment(after, sb));

        // The earlier update ran before packing; this one has to work from packed nodes, while
        // plain keeps its first result.
        packed->updateCurve();
        EXPECT_EQ(packed->segmentsCount(), plain->segmentsCount());
        EXPECT_EQ(packed->boundingRect(), plain->boundingRect());
        EXPECT_TRUE(sameBits(packed->getLength(5), plain->getLength(5)));
        EXPECT_TRUE(sameBits(packed->getDraftLength(), plain->getDraftLength()));
        vCurveCalculator fromPlain(plain);
        vCurveCalculator fromPacked(packed);
        // Steps of a 37th of the range mostly fall between whole parameters. A count() of zero
        // would make the step zero and the loop endless, but each accepted case has at least two
        // nodes.
        for (double t = 0.0; t <= fromPlain.count(); t += fromPlain.count() / 37.0)
            ASSERT_TRUE(samePoint(fromPacked.getFuncXY(t), fromPlain.getFuncXY(t))) << t;
        EXPECT_EQ(written(packed, false), written(plain, false));
        EXPECT_EQ(written(packed, true), written(plain, true));
        // nodes() is asked of the clone and not of packed, because that call unpacks the curve it
        // is made on.
        const vCurve copy = packed->clone();
        ASSERT_EQ(copy->nodesCount(), c.nodes.size());
        for (int i = 0; i < c.nodes.size(); ++i)
            ASSERT_TRUE(sameNode(copy->nodes().at(i), c.nodes.at(i))) << i;
        vCurve assigned(0);
        assigned->assign(packed);
        EXPECT_TRUE(assigned->isPacked());
        EXPECT_EQ(written(assigned, true), written(plain, true));
        // This must stand before the call of nodes() below, since it shows that none of the reads
        // so far has unpacked the curve.
        EXPECT_TRUE(packed->isPacked());

        // The node vector unpacks, whole and exact, and is written to as before.
        const QVector<vNode>& nodes = packed->nodes();
        EXPECT_FALSE(packed->isPacked());
        ASSERT_EQ(nodes.size(), c.nodes.size());
        for (int i = 0; i < nodes.size(); ++i)
            ASSERT_TRUE(sameNode(nodes.at(i), c.nodes.at(i))) << i;
        packed->nodesRef()[0].position.setY(9.0);
        packed->updateCurve();
        EXPECT_EQ(packed->getSegments().first().d, QPointF(c.nodes.first().position.x(), 9.0));
        // The copy made while packed kept its own nodes.
        EXPECT_TRUE(sameNode(assigned->nodeAt(0), c.nodes.first()));
    }
}

// Setting one node's width in place answers as the node vector written to
// would, and leaves a packed curve packed: the mask step thins a width per
// device pixel that way.
TEST(CurvePacking, SettingAWidthKeepsTheCurvePackedAndTouchesThatNodeOnly)
{
    for (const PackCase& c : cases()) {
        if (!c.packs)
            continue;
        SCOPED_TRACE(c.name);
        // The unpacked round is the control: setNodeY() has to work on both forms and leave either
        // as it was.
        for (bool pack : {true, false}) {
            const vCurve curve(c.nodes, false);
            if (pack) {
                ASSERT_TRUE(curve->pack());
            }
            QVector<vNode> expected = c.nodes;
            const int n = expected.size();
            for (int i : {0, n / 2, n - 1}) {
                // Quarters are exact in a double. With 500 nodes the three values are -1.5, 61 and
                // 123.25; with two nodes the last one is simply set twice.
                const double y = 0.25 * i - 1.5;
                curve->setNodeY(i, y);
                expected[i].position.setY(y);
            }
            EXPECT_EQ(curve->isPacked(), pack);
            ASSERT_EQ(curve->nodesCount(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(sameNode(curve->nodeAt(i), expected.at(i))) << i;
            // Built from the edited nodes, the reference has never seen the old widths, so any
            // bound or text left over from before setNodeY() shows as a difference.
            const vCurve reference(expected, false);
            curve->updateCurve();
            reference->updateCurve();
            EXPECT_EQ(curve->boundingRect(), reference->boundingRect());
            EXPECT_EQ(written(curve, false), written(reference, false));
        }
    }
}

// Closing needs the node vector: a packed curve is unpacked first, and a
// closed curve is not packed.
TEST(CurvePacking, ClosedCurvesAreNotPacked)
{
    const QVector<vNode> nodes = atX(0.0, widths(40, 11));
    const vCurve curve(nodes, false);
    ASSERT_TRUE(curve->pack());
    curve->setClosed(true);
    EXPECT_FALSE(curve->isPacked());
    EXPECT_EQ(curve->nodesCount(), nodes.size());
    // Forty corners give 39 pieces when open and 40 when closed, the last one leading back to the
    // first node.
    EXPECT_EQ(curve->getSegments().size(), nodes.size());
    EXPECT_FALSE(curve->pack());
    curve->setClosed(false);
    EXPECT_TRUE(curve->pack());
}

// A shared copy holds the curve's nodes, colours, place, width function
// (still packed) and pieces, and keeps them whatever the curve goes through
// afterwards: a width set, its nodes unpacked and moved, its pieces replaced.
TEST(CurvePacking, ASharedCopyKeepsWhatTheCurveHeldWhenCopied)
{
    const QVector<vNode> widthNodes = atX(0.0, widths(200, 12));
    const vCurve function(widthNodes, false);
    ASSERT_TRUE(function->pack());
    const QVector<vNode> path{vNode(0, 0, vNode::Corner), vNode(5, 1, vNode::Corner), vNode(10, 0, vNode::Corner)};
    const vCurve curve(path, false, QColor(10, 20, 30), QColor(40, 50, 60));
    curve->setThicknesFunc(function);
    curve->setAuxValues(6, {0.0, 1.5});
    curve->setTransform(QTransform::fromTranslate(3, 4));

    const vCurve copy = curve->sharedCopy();
    ASSERT_NE(copy.data(), curve.data());
    const vCurve copiedFunction(copy->thicknessFunc());
    ASSERT_FALSE(copiedFunction.isNull());
    // The width function must be an object of its own: were the pointer shared, the changes made
    // to function below would appear in the copy.
    EXPECT_NE(copiedFunction.data(), function.data());
    EXPECT_TRUE(copiedFunction->isPacked());

    // Changes the source function in both ways, first in place while packed, then through the node
    // vector.
    function->setNodeY(0, 9.0);
    function->nodesRef()[1].position.setY(8.0);
    curve->nodesRef()[1].position = QPointF(7, 7);
    curve->setAuxValues(6, {0.0, 0.5});
    curve->setPenColor(Qt::red);

    ASSERT_EQ(copy->nodesCount(), path.size());
    for (int i = 0; i < path.size(); ++i)
        EXPECT_TRUE(sameNode(copy->nodeAt(i), path.at(i))) << i;
    ASSERT_EQ(copiedFunction->nodesCount(), widthNodes.size());
    for (int i = 0; i < widthNodes.size(); ++i)
        ASSERT_TRUE(sameNode(copiedFunction->nodeAt(i), widthNodes.at(i))) << i;
    EXPECT_EQ(copy->auxValues(6), QVector<double>({0.0, 1.5}));
    EXPECT_EQ(copy->penColor(), QColor(10, 20, 30));
    EXPECT_EQ(copy->brushColor(), QColor(40, 50, 60));
    EXPECT_EQ(copy->transform(), QTransform::fromTranslate(3, 4));
    EXPECT_FALSE(copy->isClosed());
    EXPECT_TRUE(copy->hasThicknessFunc());
    copy->updateCurve();
    EXPECT_EQ(copy->segmentsCount(), 2);
}
