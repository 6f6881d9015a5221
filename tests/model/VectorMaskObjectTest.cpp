/*
 * Exercises the curve list of VectorMaskObject and the image painted from it: union and
 * difference, list operations, holes cut by nesting, painting with and without blur, locking and
 * XML. TestMask counts change announcements, which tells edits that took effect from refused ones.
 * Expected areas come from the oracle helpers, which measure densely sampled outlines, and
 * expected pixels from the scale and the margin around the curves. Curves enter by handle, so
 * several tests compare data pointers to see whether the mask kept the very same object.
 */
#include "model/VectorMaskObject.h"

#include "geometry/vCurve.h"
#include "geometry/vNode.h"
#include "geometry/vShape.h"
#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "support/CurveOracles.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QPainterPath>
#include <QTransform>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace oracle;

namespace {

// The count runs on through a test, so checks compare running totals unless the test resets it.
class TestMask : public VectorMaskObject
{
public:
    int changes = 0;
    void vectorMaskChanged() override { ++changes; }
};

// The pen colour expected on curves the mask holds: alpha ff, then red ff, in ARGB order.
const QColor Red = QColor::fromRgba(0xffff0000u);

vCurve reversedCircle(const QPointF& c, double r)
{
    // The same outline drawn the other way round.
    QVector<vNode> nodes = circle(c, r)->nodes();
    // With corners C0, C1 and control points a to d, the list C0 a b C1 c d reverses to d c C1 b a
    // C0. Moving the last node to the front gives C0 d c C1 b a, the same pieces run backwards.
    std::reverse(nodes.begin(), nodes.end());
    // Start on the corner node again: a closed list must not open with control points.
    nodes.prepend(nodes.takeLast());
    vCurve curve(nodes, false);
    curve->setClosed(true);
    return curve;
}

// Counts fully opaque pixels and leaves out partly covered ones, so a soft edge adds nothing to
// the result.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) == 255;
    }
    return count;
}

} // namespace

TEST(VectorMaskObject, UnitesAndSubtractsCurves)
{
    TestMask mask;
    // Measured from the sampled curve rather than as pi r squared, so it does not matter how
    // closely the curve follows a true circle. The sign of the area depends on the drawing
    // direction, hence fabs.
    const double disc = std::fabs(signedArea(dense(circle(QPointF(), 50), 2000)));
    ASSERT_TRUE(mask.addVectorMask(circle(QPointF(0, 0), 50)));
    EXPECT_EQ(mask.changes, 1);
    ASSERT_EQ(mask.vectorMask().size(), 1);
    EXPECT_NEAR(area(mask.vectorMask()), disc, 0.002 * disc);

    ASSERT_TRUE(mask.addVectorMask(circle(QPointF(200, 0), 50)));
    // The centres are 200 apart and the radii 50, so the discs do not touch and the union keeps
    // two outlines.
    ASSERT_EQ(mask.vectorMask().size(), 2);
    EXPECT_NEAR(area(mask.vectorMask()), 2 * disc, 0.004 * disc);

    // A hole in the first disc: the mask keeps outer outline and hole.
    const vCurve hole = circle(QPointF(0, 0), 20);
    ASSERT_TRUE(mask.subVectorMask(hole));
    EXPECT_EQ(mask.changes, 3);
    ASSERT_EQ(mask.vectorMask().size(), 3);
    // The hole is about 0.16 of a disc (400 / 2500), far above the tolerance of 0.004, so a lost
    // hole would show.
    const double holeArea = std::fabs(signedArea(dense(hole, 2000)));
    EXPECT_NEAR(area(mask.vectorMask()), 2 * disc - holeArea, 0.004 * disc);
    // The rebuilt curves are mask curves too.
    for (const TGraphicsBase& c : mask.vectorMask())
        EXPECT_EQ(vCurve(c)->penColor(), Red);
    // The operand itself is recoloured, which a caller that goes on using the curve will see.
    EXPECT_EQ(hole->penColor(), Red);
}

TEST(VectorMaskObject, AFailedEditLeavesTheMaskAsItWas)
{
    TestMask mask;
    const vCurve disc = circle(QPointF(0, 0), 50);
    mask.appendVectorMask(disc);
    ASSERT_EQ(mask.changes, 1);
    const vCurve huge = polygon({{0, 0}, {1e16, 0}, {1e16, 1e16}});
    EXPECT_FALSE(mask.addVectorMask(huge));
    EXPECT_FALSE(mask.subVectorMask(huge));
    ASSERT_EQ(mask.vectorMask().size(), 1);
    // Compares pointers: a refused edit must keep the same curve object, not an equal rebuilt one.
    EXPECT_EQ(mask.vectorMask().first().data(), disc.data());
    EXPECT_EQ(mask.changes, 1);
}

TEST(VectorMaskObject, ListOperations)
{
    TestMask mask;
    const vCurve a = circle(QPointF(), 5), b = circle(QPointF(1, 1), 5);
    // Nothing but curves enters the mask.
    mask.appendVectorMask(TGraphicsBase());
    mask.appendVectorMask(vShape::createInstance());
    EXPECT_EQ(mask.changes, 0);
    // The null entry is dropped, and the whole list makes one announcement rather than one per
    // curve.
    mask.appendVectorMask(QList<TGraphicsBase>{a, TGraphicsBase(), b});
    EXPECT_EQ(mask.changes, 1);
    ASSERT_EQ(mask.vectorMask().size(), 2);
    EXPECT_EQ(b->penColor(), Red);

    // Any other mode keeps the curves as the shape built them and still announces a change.
    EXPECT_TRUE(mask.editVectorMask(vCurve(), 5));
    EXPECT_EQ(mask.changes, 2);
    EXPECT_EQ(mask.vectorMask().at(1).data(), b.data());

    const QRectF bounds = mask.maskBoundingRect();
    // The first circle spans -5 to 5 and the second -4 to 6, so together they reach from -5 to 6.
    EXPECT_NEAR(bounds.left(), -5, 1e-9);
    EXPECT_NEAR(bounds.right(), 6, 1e-9);
    mask.clearVectorMask();
    EXPECT_EQ(mask.changes, 3);
    EXPECT_TRUE(mask.vectorMask().isEmpty());
    EXPECT_EQ(mask.maskBoundingRect(), QRectF(0, 0, 0, 0));
}

TEST(VectorMaskObject, FillPathCutsHolesByNesting)
{
    struct Case
    {
        const char* name;
        QList<TGraphicsBase> curves;
        // Expected coverage at x = 0, 25, 55, 85 on the axis (radii 100, 70, 40 around the origin).
        bool inside[4];
    };
    // A point is covered when an odd number of circles surrounds it. With three nested, x = 25
    // lies in all three (filled), 55 in two (hole) and 85 in one (filled). The small disc at (85,
    // 200) ends at y = 190 and never reaches the axis.
    const Case cases[] = {
        {"ring, same direction", {circle(QPointF(), 100), circle(QPointF(), 70)}, {false, false, false, true}},
        {"ring, opposite directions", {circle(QPointF(), 100), reversedCircle(QPointF(), 70)}, {false, false, false, true}},
        {"three nested", {circle(QPointF(), 40), circle(QPointF(), 100), reversedCircle(QPointF(), 70)}, {true, true, false, true}},
        {"separate discs", {circle(QPointF(), 40), circle(QPointF(85, 200), 10)}, {true, true, false, false}},
    };
    const double xs[4] = {0, 25, 55, 85};
    TestMask mask;
    for (const Case& c : cases) {
        const QPainterPath path = mask.getVectorMaskPath(c.curves);
        // Under the winding rule an inner outline cuts a hole when it runs against the outer one.
        // The path must therefore turn curves according to their nesting, which is why the cases
        // mix directions.
        EXPECT_EQ(path.fillRule(), Qt::WindingFill);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(path.contains(QPointF(xs[i], 0.5)), c.inside[i]) << c.name << " x " << xs[i];
    }
}

TEST(VectorMaskObject, EditsKeepTheHolesTheNestingShows)
{
    // Nested mask curves whatever their direction: the mask shows rings, and
    // a union or difference with another disc changes only that disc's area.
    auto disc = [](double r) { return std::fabs(signedArea(dense(circle(QPointF(), r), 2000))); };
    struct Case
    {
        const char* name;
        QList<vCurve> curves;
        bool unite;
        vCurve edit;
        double area;
    };
    // The expected areas are plain sums because the edit discs cross no outline. The added disc
    // spans x from 170 to 230, clear of the radius 50, and the cut disc spans 25 to 45, inside the
    // band from 20 to 50.
    const Case cases[] = {
        {"ring drawn one way, add a disc apart", {circle(QPointF(), 50), circle(QPointF(), 20)}, true,
         circle(QPointF(200, 0), 30), disc(50) - disc(20) + disc(30)},
        {"hole listed first, add a disc apart", {circle(QPointF(), 20), circle(QPointF(), 50)}, true,
         circle(QPointF(200, 0), 30), disc(50) - disc(20) + disc(30)},
        {"ring drawn both ways, add a disc apart", {circle(QPointF(), 50), reversedCircle(QPointF(), 20)}, true,
         circle(QPointF(200, 0), 30), disc(50) - disc(20) + disc(30)},
        {"ring drawn one way, cut a disc from its band", {circle(QPointF(), 50), circle(QPointF(), 20)}, false,
         circle(QPointF(35, 0), 10), disc(50) - disc(20) - disc(10)},
        {"disc, hole and centre drawn one way, add a disc apart",
         {circle(QPointF(), 50), circle(QPointF(), 35), circle(QPointF(), 15)}, true, circle(QPointF(200, 0), 30),
         disc(50) - disc(35) + disc(15) + disc(30)},
    };
    for (const Case& c : cases) {
        TestMask mask;
        QList<TGraphicsBase> list;
        for (const vCurve& curve : c.curves)
            list.append(curve);
        mask.appendVectorMask(list);
        // Taken before the edit, which replaces the curves in the mask; the point check below
        // compares against this path.
        const QPainterPath before = mask.getVectorMaskPath(mask.vectorMask());
        ASSERT_TRUE(c.unite ? mask.addVectorMask(c.edit) : mask.subVectorMask(c.edit)) << c.name;
        EXPECT_NEAR(area(mask.vectorMask()), c.area, 0.002 * c.area) << c.name;

        // Point by point: the mask after the edit is the mask before it with
        // the disc added or taken away (away from every outline).
        const QPainterPath after = mask.getVectorMaskPath(mask.vectorMask());
        QList<QVector<QPointF>> outlines;
        for (const vCurve& curve : c.curves)
            outlines.append(dense(curve, 40));
        const QVector<QPointF> edit = dense(c.edit, 40);
        outlines.append(edit);
        int checked = 0;
        for (double x = -60; x <= 240; x += 3) {
            for (double y = -60; y <= 60; y += 3) {
                const QPointF p(x + 0.3, y + 0.7);
                // The outlines are sampled with 40 steps and deviate slightly from the true
                // curves, so points within 0.1 of one are not compared.
                bool near = false;
                for (const auto& o : outlines)
                    near = near || distanceToPolyline(o, p) < 0.1;
                if (near)
                    continue;
                ++checked;
                const bool inEdit = winding(edit, p) != 0;
                const bool expected = c.unite ? before.contains(p) || inEdit : before.contains(p) && !inEdit;
                ASSERT_EQ(after.contains(p), expected) << c.name << " at " << p.x() << "," << p.y();
            }
        }
        // The grid has 101 by 41 positions, 4141 in all; this floor shows that skipping points
        // near outlines did not empty the check.
        EXPECT_GT(checked, 3500) << c.name;
        // The centre: a hole in the rings, filled again inside the third circle.
        EXPECT_EQ(after.contains(QPointF(0.3, 0.7)), c.curves.size() == 3) << c.name;
    }

    // An edit that combines nothing leaves the curves as they are, directions included.
    TestMask mask;
    const vCurve outer = circle(QPointF(), 50), inner = circle(QPointF(), 20);
    mask.appendVectorMask(QList<TGraphicsBase>{outer, inner});
    EXPECT_TRUE(mask.editVectorMask(vCurve(), 5));
    ASSERT_EQ(mask.vectorMask().size(), 2);
    EXPECT_EQ(mask.vectorMask().at(0).data(), outer.data());
    EXPECT_EQ(mask.vectorMask().at(1).data(), inner.data());
}

TEST(VectorMaskObject, PaintsNestedCirclesAsRings)
{
    TestMask mask;
    const QList<TGraphicsBase> curves{circle(QPointF(300, 200), 100), circle(QPointF(300, 200), 70),
                                      circle(QPointF(300, 200), 40)};
    const double scale = 2.0;
    mask.paintMask(scale, QRectF(), curves);
    const QImage image = mask.maskImage();
    ASSERT_FALSE(image.isNull());
    // Margin of 2 scene units without blur; bounds rounded to whole units.
    EXPECT_EQ(mask.maskRect(), QRectF(198, 98, 204, 204));
    // 204 scene units at scale 2 make 408 pixels.
    EXPECT_EQ(image.size(), QSize(408, 408));
    const double expected = M_PI * (100.0 * 100 - 70.0 * 70 + 40.0 * 40) * scale * scale;
    EXPECT_NEAR(opaquePixels(image), expected, 0.01 * expected);
    const QTransform tx = mask.getMaskTx(scale);
    EXPECT_EQ(tx.map(QPointF(198, 98)), QPointF(0, 0));
    // The transform takes off the corner of the mask rectangle, then scales: (300 - 198) * 2 = 204
    // and (200 - 98) * 2 = 204.
    EXPECT_EQ(tx.map(QPointF(300, 200)), QPointF(204, 204));
    EXPECT_EQ(qAlpha(image.pixel(204, 204)), 255);            // centre disc
    EXPECT_EQ(qAlpha(image.pixel(204 + 110, 204)), 0);          // the hole, 55 units out
    EXPECT_EQ(qAlpha(image.pixel(204 + 170, 204)), 255);        // the ring, 85 units out
    EXPECT_EQ(qGray(image.pixel(204, 204)), 0);
}

TEST(VectorMaskObject, ABlurredMaskHasASoftEdgeInsideItsMargin)
{
    TestMask mask;
    mask.setBlurRadius(4);
    mask.paintMask(2.0, QRectF(), {circle(QPointF(50, 50), 20)});
    // Margin 4 / 2 + 2 = 4 scene units.
    EXPECT_EQ(mask.maskRect(), QRectF(26, 26, 48, 48));
    const QImage image = mask.maskImage();
    ASSERT_FALSE(image.isNull());
    // Straight alpha, labelled so.
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(96, 96));
    // Along a row through the centre: opaque inside, a falling ramp outside, clear beyond it.
    const int y = 48;
    EXPECT_EQ(qAlpha(image.pixel(48, y)), 255);
    int previous = 255, ramp = 0;
    // The centre is at pixel (50 - 26) * 2 = 48 and the radius is 20 * 2 = 40, so the walk starts
    // at the outline, 88, and covers the 8 pixels of margin.
    for (int x = 48 + 40; x < 96; ++x) {
        const int a = qAlpha(image.pixel(x, y));
        EXPECT_LE(a, previous) << x;
        ramp += a > 0 && a < 255;
        previous = a;
    }
    EXPECT_GE(ramp, 2);
    EXPECT_LE(ramp, 5);
    EXPECT_EQ(qAlpha(image.pixel(95, y)), 0);
}

TEST(VectorMaskObject, AnEmptyListPaintsTheFallbackWithoutSoftEdge)
{
    TestMask mask;
    mask.setBlurRadius(10);
    mask.paintMask(1.0, QRectF(10, 10, 20, 10), {});
    // The margin still makes room for a blur that is not made.
    EXPECT_EQ(mask.maskRect(), QRectF(-2, -2, 44, 34));
    const QImage image = mask.maskImage();
    ASSERT_EQ(image.size(), QSize(44, 34));
    // The margin is 10 / 1 + 2 = 12, so the rectangle fills pixels 12 to 31 across and 12 to 21
    // down. An exact count of 200 proves the edge is sharp, and pixel 11 is the first one outside.
    EXPECT_EQ(opaquePixels(image), 20 * 10);
    EXPECT_EQ(qAlpha(image.pixel(11, 12)), 0);

    // Scales that give no picture, or an absurd one, leave no image rather than fail hard.
    for (double scale : {0.0, -1.0, 1e9}) {
        mask.paintMask(scale, QRectF(), {circle(QPointF(), 10)});
        // The paint above left an image in this mask, so a refused scale must also drop the old
        // picture.
        EXPECT_TRUE(mask.maskImage().isNull()) << scale;
    }
}

TEST(VectorMaskObject, PaintingWaitsForReadersOfTheImage)
{
    TestMask mask;
    const QList<TGraphicsBase> curves{circle(QPointF(50, 50), 20)};
    std::atomic<bool> done{false};
    mask.imageLock().lock();
    std::thread painter([&] {
        mask.paintMask(1.0, QRectF(), curves);
        done = true;
    });
    // Long enough for a painter that ignored the lock to finish. A slow machine can hide such a
    // fault but cannot make a correct painter fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // EXPECT rather than ASSERT, because returning here would destroy a thread that is still
    // joinable, which ends the process.
    EXPECT_FALSE(done);
    // Called by the thread that holds the lock, so maskImage must not block on it.
    EXPECT_TRUE(mask.maskImage().isNull());
    mask.imageLock().unlock();
    painter.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(mask.maskImage().isNull());
}

TEST(VectorMaskObject, XmlWritesCurvesAndReadsThemBackRed)
{
    TestMask mask;
    const vCurve a = circle(QPointF(10, 10), 5);
    const vCurve b = polygon({{0, 0}, {4, 0}, {4, 3}});
    mask.appendVectorMask(QList<TGraphicsBase>{a, b});
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("VectorMask"));
    StorageData storage;
    mask.writeVectorMask(element, doc, &storage);
    EXPECT_EQ(element.elementsByTagName(QStringLiteral("curve")).size(), 2);
    EXPECT_TRUE(storage.objects.isEmpty());

    // Children that are no curve are skipped: a group, and a node object,
    // which is not even a graphic object.
    QDomElement group = TGraphicsGroup()->createDomElement(QStringLiteral("Group"), doc, nullptr);
    element.appendChild(group);
    QDomElement node = doc.createElement(QStringLiteral("curve"));
    // 16779264 is 0x1000800, the code of NodeXY. The element is named curve like the real ones, so
    // the reader has to judge by the object it builds and not by the tag.
    node.setAttribute(QStringLiteral("type"), QStringLiteral("16779264"));
    element.appendChild(node);

    TestMask back;
    // A curve already in the list shows that reading replaces the contents: the size afterwards is
    // 2, not 3.
    back.appendVectorMask(circle(QPointF(), 1));
    back.changes = 0;
    const TGraphicsGroup owner;
    StorageData readStorage;
    ASSERT_TRUE(back.readVectorMask(element, &readStorage, owner));
    EXPECT_EQ(back.changes, 0);
    ASSERT_EQ(back.vectorMask().size(), 2);
    for (const TGraphicsBase& c : back.vectorMask()) {
        EXPECT_EQ(vCurve(c)->penColor(), Red);
        EXPECT_EQ(c->owner().data(), owner.data());
        // owner is declared after back and is destroyed first, so the link is cleared before the
        // curves outlive this handle.
        c->setOwner(TGraphicsBase());
    }
    EXPECT_EQ(vCurve(back.vectorMask().at(0))->nodesCount(), a->nodesCount());
    EXPECT_EQ(vCurve(back.vectorMask().at(1))->nodesCount(), 3);
}
