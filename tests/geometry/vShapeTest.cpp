/*
 * Checks that operations on a shape, a list of curves with one pen, brush and opacity, change or
 * keep that list as expected. The tests build shapes from a few curves, call an operation through
 * a const handle and read the result back through the same handle, so a handle gives access to
 * data that the operations modify in place. Results are compared with closed-form areas and
 * lengths, or with dense samples of the input curves. Change states, cached outlines, XML, cloning
 * and painting are covered in between, followed by clipping open curves against filled outlines.
 */
#include "geometry/vShape.h"

#include "geometry/vCurve.h"
#include "geometry/vNode.h"
#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "support/CurveOracles.h"
#include "view/PaintParams.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <random>

using namespace oracle;

namespace {

// Puts the curves behind one shape with fixed paint. The list holds handles to the same curve
// objects, not copies, which lets tests compare data pointers to see whether a curve was kept or
// replaced. The red brush differs from the default QBrush, so lost or reset paint shows up.
vShape shapeOf(const QList<vCurve>& curves)
{
    QList<TGraphicsBase> list;
    for (const vCurve& c : curves)
        list.append(c);
    return vShape(list, QPen(Qt::black), QBrush(Qt::red), 1.0);
}

// Two corner nodes and false for an open curve: clipping has to treat it as a stretch with two
// ends, not as a filled area.
vCurve line(const QPointF& a, const QPointF& b)
{
    return vCurve(QVector<vNode>{vNode(a, vNode::Corner), vNode(b, vNode::Corner)}, false);
}

// Area shared by two discs of radius r whose centres lie d apart, as two equal circle segments. It
// holds for 0 <= d <= 2r; beyond that acos and sqrt leave their domain. For r = 40 and d = 50 it
// is 2866 - 1561, about 1305.
double lensArea(double r, double d)
{
    return 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
}

} // namespace

TEST(vShape, PathOperationsReplaceTheCurvesWithTheirResult)
{
    // d is below 2r = 80, so the discs overlap without one covering the other, and union,
    // difference and intersection each leave a single outline.
    const double r = 40, d = 50;
    // The disc area is measured on the sampled curve instead of taken as pi * r * r, so the
    // expectation follows the curve really used. The sign depends on the direction of the curve,
    // hence fabs.
    const double disc = std::fabs(signedArea(dense(circle(QPointF(), r), 2000)));
    struct Case
    {
        const char* name;
        std::function<bool(const vShape&, const vCurve&)> op;
        double area;
        int curves;
    };
    // The union is about 2 * 5027 - 1305 = 8748 and the difference about 3722. "merge" first
    // appends the second curve and then unites the shape's own list, while "add" does both in one
    // call; the two must agree. Subtracting a disc of radius 100 leaves nothing, which still
    // counts as success: true with zero curves.
    const Case cases[] = {
        {"merge", [](const vShape& s, const vCurve& b) { s.add(b); return s.pathMerge(); }, 2 * disc - lensArea(r, d), 1},
        {"add", [](const vShape& s, const vCurve& b) { return s.pathAdd(b); }, 2 * disc - lensArea(r, d), 1},
        {"sub curve", [](const vShape& s, const vCurve& b) { return s.pathSub(b); }, disc - lensArea(r, d), 1},
        {"sub shape", [](const vShape& s, const vCurve& b) { return s.pathSub(shapeOf({b})); }, disc - lensArea(r, d), 1},
        {"and", [](const vShape& s, const vCurve& b) { return s.pathAnd(shapeOf({b})); }, lensArea(r, d), 1},
        {"sub everything", [](const vShape& s, const vCurve&) { return s.pathSub(circle(QPointF(), 100)); }, 0.0, 0},
    };
    // Each case gets a fresh shape, because the operation overwrites the curve list.
    for (const Case& c : cases) {
        const vCurve a = circle(QPointF(0, 0), r);
        const vShape shape = shapeOf({a});
        ASSERT_TRUE(c.op(shape, circle(QPointF(d, 0), r))) << c.name;
        ASSERT_EQ(shape.count(), c.curves) << c.name;
        // The tolerance is 0.2 percent of the area; the 1e-9 keeps it above zero for the case
        // whose expected area is 0.
        EXPECT_NEAR(area(shape.curves()), c.area, 0.002 * c.area + 1e-9) << c.name;
        // Pen, brush and opacity are the shape's, not the operation's.
        EXPECT_EQ(shape.pen().color(), QColor(Qt::black)) << c.name;
        EXPECT_EQ(shape.brush().color(), QColor(Qt::red)) << c.name;
    }
}

TEST(vShape, AFailedOperationKeepsTheCurves)
{
    const vCurve a = circle(QPointF(0, 0), 10);
    const vShape shape = shapeOf({a});
    // Coordinates of 1e16 are expected to make the path operations give up and return false.
    const vCurve huge = polygon({{0, 0}, {1e16, 0}, {1e16, 1e16}});
    // The operations run one after another on the same shape, so each must leave it intact for the
    // next. Both overloads of pathSub are included, as are the two clipping calls for open curves.
    const std::function<bool()> ops[] = {
        [&] { return shape.pathAdd(huge); },
        [&] { return shape.pathSub(huge); },
        [&] { return shape.pathAnd(shapeOf({huge})); },
        [&] { return shape.pathSub(shapeOf({huge})); },
        [&] { return shape.pathAndOpened(shapeOf({huge}), true); },
        [&] { return shape.pathAndWithCompensate(shapeOf({huge})); },
    };
    for (const auto& op : ops) {
        EXPECT_FALSE(op());
        ASSERT_EQ(shape.count(), 1);
        // Comparing data pointers demands the very same curve object, not merely one of equal
        // form.
        EXPECT_EQ(shape.curves().first().data(), a.data());
    }
}

TEST(vShape, ListOperationsMarkTheShapeChanged)
{
    const vCurve a = circle(QPointF(0, 0), 10), b = circle(QPointF(5, 0), 10), stranger = circle(QPointF(), 1);
    const vShape shape = shapeOf({a});
    // The state is set back to 0 before a call under test, so the 2 read afterwards can only come
    // from that call.
    shape->setChangeState(0);
    shape.add(b);
    EXPECT_EQ(shape->changeState(), 2);
    shape->setChangeState(0);
    // Removing a curve that is not in the list takes nothing out, yet still marks the shape.
    shape.remove(stranger);
    EXPECT_EQ(shape->changeState(), 2);
    EXPECT_EQ(shape.count(), 2);
    shape->setChangeState(0);
    // An index past the end is tolerated: both curves stay, and the shape is marked all the same.
    shape.removeAt(7);
    EXPECT_EQ(shape->changeState(), 2);
    EXPECT_EQ(shape.count(), 2);
    // From here the order matters: the list becomes stranger, a, b, then stranger, b once a is
    // removed, and finally b alone.
    shape.insert(0, stranger);
    EXPECT_EQ(shape.curves().first().data(), stranger.data());
    shape.remove(a);
    shape.removeAt(0);
    ASSERT_EQ(shape.count(), 1);
    EXPECT_EQ(shape.curves().first().data(), b.data());
}

TEST(vShape, IsEqualComparesTheNodeStructureOfTwoOrMoreCurves)
{
    const vCurve c1 = circle(QPointF(), 10), c2 = circle(QPointF(3, 3), 20);
    const vCurve square = polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    struct Case
    {
        const char* name;
        QList<vCurve> a, b;
        bool equal;
    };
    // Positions and sizes do not count: c1 and c2 differ in centre and radius but match as
    // circles. Order and number of curves do count. A lone curve compares as unequal even to
    // itself.
    const Case cases[] = {
        {"one identical curve", {c1}, {c1}, false},
        {"same two curves", {c1, square}, {c1, square}, true},
        {"same kinds elsewhere", {c1, square}, {c2, square}, true},
        {"other order", {c1, square}, {square, c1}, false},
        {"other count", {c1, square}, {c1, square, c2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shapeOf(c.a).isEqual(shapeOf(c.b)), c.equal) << c.name;
}

TEST(vShape, OutlineAndBoundsAreCachedUntilAChangeCheck)
{
    const vShape shape = shapeOf({circle(QPointF(0, 0), 10)});
    // Fetching the outline here fills the cache that the following steps rely on; without it there
    // would be no old path to compare with.
    const QPainterPath before = shape.getPath();
    EXPECT_NEAR(before.boundingRect().width(), 20.0, 1e-6);
    ASSERT_TRUE(shape.pathAdd(circle(QPointF(15, 0), 10)));
    // The union is already in the curve list, but the outline stays the old one until
    // checkChanges_s notices the change and lets it be rebuilt.
    EXPECT_EQ(shape.getPath(), before);
    EXPECT_TRUE(shape->checkChanges_s());
    // The discs span -10..10 and 5..25, together -10..25, hence 35. The tolerance is wider than
    // before because the outline now comes from a path operation.
    EXPECT_NEAR(shape.getPath().boundingRect().width(), 35.0, 1e-3);
    EXPECT_NEAR(shape->boundingRect().width(), 35.0, 1e-3);
    // After this pair of calls the curves' own states are back at 0, so the next check finds
    // nothing and returns false. An empty shape has nothing to report either.
    shape->update_s();
    shape->reset_s();
    for (const TGraphicsBase& c : shape.curves())
        EXPECT_EQ(c->changeState(), 0);
    EXPECT_FALSE(shape->checkChanges_s());
    EXPECT_FALSE(vShape::createInstance()->checkChanges_s());

    // Flat bounds are never taken as cached: a line added later shows at once.
    const vShape flat = shapeOf({line(QPointF(0, 0), QPointF(10, 0))});
    EXPECT_NEAR(flat->boundingRect().width(), 10.0, 1e-9);
    // This appends straight to the live list that curves() gives out, bypassing add and any change
    // check. The bounds still grow from 10 to 30, because a horizontal line has bounds of zero
    // height.
    flat.curves().append(line(QPointF(0, 0), QPointF(30, 0)));
    EXPECT_NEAR(flat->boundingRect().width(), 30.0, 1e-9);
}

TEST(vShape, XmlHoldsTheCurvesInAGroupAndReadsBack)
{
    const vCurve a = circle(QPointF(0, 0), 10);
    const vCurve b = polygon({{1.5, 2.25}, {30, 2}, {30, 40}});
    const vShape shape = shapeOf({a, b});
    QDomDocument doc;
    StorageData storage;
    QDomElement element = shape->createDomElement(QStringLiteral("Shape"), doc, &storage);
    // Type codes are written in decimal. The group's code 16777472, checked below, is 0x1000100 in
    // hexadecimal.
    EXPECT_EQ(element.attribute(QStringLiteral("type")), QStringLiteral("16786439"));
    const QDomElement curves = element.firstChildElement(QStringLiteral("curves"));
    ASSERT_FALSE(curves.isNull());
    EXPECT_EQ(curves.attribute(QStringLiteral("type")), QStringLiteral("16777472"));
    const QDomElement objects = curves.firstChildElement(QStringLiteral("Objects"));
    ASSERT_FALSE(objects.isNull());
    EXPECT_EQ(objects.elementsByTagName(QStringLiteral("Curve")).size(), 2);

    // Reading gets its own storage, so nothing gathered while writing can help it along.
    StorageData readStorage;
    const vShape back(TGraphicsBase(vEnvironment::readObject(element, &readStorage)));
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back->objectType(), ShapeData::TypeCode);
    ASSERT_EQ(back.count(), 2);
    const QList<vCurve> originals{a, b};
    for (int i = 0; i < 2; ++i) {
        const vCurve original = originals[i];
        const vCurve read(back.curves()[i]);
        ASSERT_EQ(read->nodesCount(), original->nodesCount());
        for (int k = 0; k < read->nodesCount(); ++k) {
            // Positions pass through text, so they are compared to 1e-4 and not exactly.
            EXPECT_NEAR(read->nodes()[k].position.x(), original->nodes()[k].position.x(), 1e-4);
            EXPECT_NEAR(read->nodes()[k].position.y(), original->nodes()[k].position.y(), 1e-4);
        }
        // No curve is left owned by the container group of the file.
        EXPECT_TRUE(read->owner().isNull());
    }
    // Pen, brush and opacity are not stored.
    EXPECT_EQ(back.pen(), QPen());
    // The shape was written with a red brush; the default brush here shows that it did not travel
    // through the XML.
    EXPECT_EQ(back.brush(), QBrush());
    EXPECT_EQ(back.opacity(), 1.0);
}

TEST(vShape, ReadingRefusesShapesWithoutACurveGroup)
{
    QDomDocument doc;
    // In turn: no curves element at all, a curves element that is itself a shape with a group only
    // one level deeper, and a curves element without a type. A usable group must sit directly
    // under the shape and carry the group type.
    const char* texts[] = {
        "<Shape type='16786439'/>",
        "<Shape type='16786439'><curves type='16786439'><curves type='16777472'/></curves></Shape>",
        "<Shape type='16786439'><curves/></Shape>",
    };
    for (const char* text : texts) {
        ASSERT_TRUE(doc.setContent(QString::fromLatin1(text)));
        QDomElement e = doc.documentElement();
        StorageData storage;
        EXPECT_TRUE(vEnvironment::readObject(e, &storage).isNull()) << text;
    }
}

TEST(vShape, ReadingDropsWhatIsNoCurveWithoutKeepingItAlive)
{
    // The container group holds its children as their owner; a child the
    // shape does not take must not keep the group, and itself, alive.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<Shape type='16786439'><curves type='16777472'><Objects>"
        "<Curve type='16786432'><Nodes><Node x='0' y='0' state='1'/><Node x='5' y='0' state='1'/></Nodes></Curve>"
        "<GraphGroup type='16777472'/>"
        "</Objects></curves></Shape>")));
    // Holding the child in this handle keeps it alive after reading, so that its owner can still
    // be examined.
    TGraphicsBase dropped;
    const QMetaObject::Connection connection = QObject::connect(
        vEnvironment::instance(), &vEnvironment::objectAddedTo,
        [&](const TGraphicsBase& object, const TGraphicsBase&) {
            // 0x1000100 is 16777472 in decimal, the type of the nested GraphGroup in the text
            // above.
            if (object->objectType() == 0x1000100u)
                dropped = object;
        });
    QDomElement e = doc.documentElement();
    StorageData storage;
    const vShape shape(TGraphicsBase(vEnvironment::readObject(e, &storage)));
    // The lambda refers to a local variable while the environment instance outlives this test, so
    // the connection has to end here.
    QObject::disconnect(connection);

    ASSERT_FALSE(shape.isNull());
    EXPECT_EQ(shape.count(), 1);
    ASSERT_FALSE(dropped.isNull());
    // An empty owner shows that the dropped child no longer holds on to the container group.
    EXPECT_TRUE(dropped->owner().isNull());
}

TEST(vShape, ACloneHasCopiesOfTheCurvesAndDefaultPaint)
{
    const vCurve a = circle(QPointF(0, 0), 10);
    vShape shape = shapeOf({a});
    // An opacity other than 1 is needed to see that the clone starts from the default instead of
    // copying it.
    shape.setOpacity(0.25);
    const vShape copy(TGraphicsBase(shape.clone()));
    ASSERT_FALSE(copy.isNull());
    ASSERT_EQ(copy.count(), 1);
    // Another data pointer with the same number of nodes means the curve was copied, not shared.
    EXPECT_NE(copy.curves().first().data(), a.data());
    EXPECT_EQ(vCurve(copy.curves().first())->nodesCount(), a->nodesCount());
    EXPECT_EQ(copy.pen(), QPen());
    EXPECT_EQ(copy.opacity(), 1.0);
}

TEST(vShape, PaintsItsOutlineWithItsBrushAndASelectionFrame)
{
    // Without a pen, only the brush and the selection frame can colour pixels.
    const vShape shape(circle(QPointF(50, 50), 30), QPen(Qt::NoPen), QBrush(Qt::blue), 1.0);
    shape->setSelected(true);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PaintParams params;
    params.painter = &painter;
    params.selectionFrame = true;
    params.selectionColor = Qt::green;
    shape->paintGl(&params);
    // Painting has to be finished before the image is read.
    painter.end();
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
    // The frame runs along the bounding rectangle (20..80).
    EXPECT_EQ(image.pixelColor(20, 50).green(), 255);
    EXPECT_EQ(image.pixelColor(50, 80).green(), 255);
}

TEST(vShape, ClippingByLabelsKeepsTheExactStretchesInside)
{
    const double r = 50;
    const vCurve disc = circle(QPointF(0, 0), r);
    const vShape clip = shapeOf({disc});

    // A horizontal line through the disc keeps the stretch between its analytic crossings.
    const double y = 10;
    const vShape lines = shapeOf({line(QPointF(-100, y), QPointF(100, y))});
    ASSERT_TRUE(lines.pathAndWithCompensate(clip));
    ASSERT_EQ(lines.count(), 1);
    const QVector<vSegment> pieces = vCurve(lines.curves().first()).getSegments();
    ASSERT_FALSE(pieces.isEmpty());
    // sqrt(2500 - 100) is about 48.99. A cut may be off by 1e-4 of the line's length of 200, which
    // gives the 0.02 allowed below; y stays exact because a cut only moves along the line.
    const double x = std::sqrt(r * r - y * y);
    EXPECT_NEAR(pieces.first().d.x(), -x, 0.02);
    EXPECT_NEAR(pieces.last().endPoint().x(), x, 0.02);
    EXPECT_NEAR(pieces.first().d.y(), y, 1e-9);

    // Wholly inside: whole; wholly outside: gone.
    const vCurve inside = line(QPointF(-10, 0), QPointF(10, 0));
    const vShape mixed = shapeOf({inside, line(QPointF(100, 100), QPointF(200, 100))});
    ASSERT_TRUE(mixed.pathAndWithCompensate(clip));
    ASSERT_EQ(mixed.count(), 1);
    const QVector<vSegment> whole = vCurve(mixed.curves().first()).getSegments();
    EXPECT_NEAR(whole.first().d.x(), -10, 1e-6);
    EXPECT_NEAR(whole.last().endPoint().x(), 10, 1e-6);
    const vShape outside = shapeOf({line(QPointF(100, 100), QPointF(200, 100))});
    // Clipping everything away is a success with an empty list, not a failure.
    ASSERT_TRUE(outside.pathAndWithCompensate(clip));
    EXPECT_EQ(outside.count(), 0);
}

TEST(vShape, ClippingByLabelsKeepsStretchesThatCrossOnClipVertices)
{
    // The circle's side nodes, the square's corners and the midpoints of its
    // sides (a straight clip piece is sampled at 0, 0.5 and 1) are vertices of
    // the sampled clip outlines; the subjects cross the outlines exactly there.
    const vCurve disc = vCurve::createCircle(QRectF(-50, -50, 100, 100));
    const vCurve square = vCurve::createRect(QRectF(0, 0, 100, 100));
    const vCurve hole = vCurve::createCircle(QRectF(-20, -20, 40, 40));
    const vCurve diagonal = line(QPointF(-20, -20), QPointF(120, 120));
    const double root2 = std::sqrt(2.0);
    struct Case
    {
        const char* name;
        QList<vCurve> subjects;
        QList<vCurve> clips;
        double kept;     // closed form of the length inside
        int curves;
    };
    // The ring keeps the chord of 100 less the hole's 40, in two stretches of 30. The polyline
    // enters at its node (-50, 0), runs 58.3 to (0, 30) and another 20 up to the circle at (0,
    // 50). The diagonal spends 100 * sqrt(2), about 141.4, inside the square, whichever way it
    // runs.
    const Case cases[] = {
        {"line through the circle's side nodes", {line(QPointF(-100, 0), QPointF(100, 0))}, {disc}, 100, 1},
        {"line from outside ending inside", {line(QPointF(-100, 0), QPointF(0, 0))}, {disc}, 50, 1},
        {"line from inside running out backwards", {line(QPointF(30, 0), QPointF(-100, 0))}, {disc}, 80, 1},
        {"diagonal through the square's corners", {diagonal}, {square}, 100 * root2, 1},
        {"diagonal backwards", {line(QPointF(130, 130), QPointF(-10, -10))}, {square}, 100 * root2, 1},
        {"line through the midpoints of two sides", {line(QPointF(50, -20), QPointF(50, 130))}, {square}, 100, 1},
        {"second subject through the corners",
         {line(QPointF(-100, 200), QPointF(300, 200)), diagonal}, {square}, 100 * root2, 1},
        {"twin subjects through the corners", {diagonal, line(QPointF(-20, -20), QPointF(120, 120))}, {square},
         200 * root2, 2},
        {"even-odd ring of two circles", {line(QPointF(-100, 0), QPointF(100, 0))}, {disc, hole}, 60, 2},
        {"polyline with a node on a clip vertex",
         {vCurve(QVector<QPointF>{{-100, 0}, {-50, 0}, {0, 30}, {0, 100}}, false)}, {disc},
         std::hypot(50.0, 30.0) + 20, 1},
    };
    for (const Case& c : cases) {
        QList<QVector<QPointF>> outlines;
        for (const vCurve& clip : c.clips)
            outlines.append(dense(clip, 100));
        // A point counts as inside when an odd number of clip outlines surround it. The centre of
        // the ring lies in both circles, count 2, and is therefore outside.
        auto inside = [&](const QPointF& p) {
            int count = 0;
            for (const auto& o : outlines)
                count += winding(o, p) != 0;
            return count % 2 == 1;
        };
        // Near an outline the sampled polygon and the true curve may disagree about a point, so a
        // band of 0.05 is left out of the comparison.
        auto nearOutline = [&](const QPointF& p) {
            for (const auto& o : outlines) {
                if (distanceToPolyline(o, p) < 0.05)
                    return true;
            }
            return false;
        };

        const vShape shape = shapeOf(c.subjects);
        ASSERT_TRUE(shape.pathAndWithCompensate(shapeOf(c.clips))) << c.name;
        EXPECT_EQ(shape.count(), c.curves) << c.name;
        QList<QVector<QPointF>> results;
        double kept = 0.0;
        for (const TGraphicsBase& h : shape.curves()) {
            results.append(dense(vCurve(h), 50));
            const QVector<QPointF>& p = results.last();
            for (int k = 0; k + 1 < p.size(); ++k)
                kept += std::hypot(p[k + 1].x() - p[k].x(), p[k + 1].y() - p[k].y());
        }
        // Cuts fall on parameters to 1e-4: a cut may move by that much of its piece.
        double subjectLength = 0.0;
        for (const vCurve& subject : c.subjects)
            subjectLength += subject->getLength(10);
        EXPECT_NEAR(kept, c.kept, 3e-4 * subjectLength) << c.name;

        // Even-odd oracle along every subject, away from the clip outlines:
        // what lies inside is kept, what lies outside is not.
        for (const vCurve& subject : c.subjects) {
            for (const QPointF& p : dense(subject, 500)) {
                if (nearOutline(p))
                    continue;
                // The huge start value makes a point count as not kept when there are no results
                // to measure against.
                double nearest = 1e300;
                for (const auto& r : results)
                    nearest = std::min(nearest, distanceToPolyline(r, p, false));
                // The equality works both ways: an inside point missing from the result fails just
                // as an outside point left in it does.
                ASSERT_EQ(nearest < 1e-6, inside(p)) << c.name << " at " << p.x() << "," << p.y();
            }
        }
    }
}

TEST(vShape, ClippingByLabelsFollowsCurvedSubjects)
{
    // An S-shaped cubic whose chord stays inside the disc while the curve
    // itself leaves it twice: the chord alone would keep it whole.
    const vCurve disc = circle(QPointF(0, 0), 50);
    // The curve rises to about (-22, 58), some 62 from the centre, and dips symmetrically on the
    // other side. That leaves three stretches: the start, the middle through the centre and the
    // end.
    const vCurve wave({vNode(-40, 0, 1), vNode(-10, 200, 4), vNode(10, -200, 4), vNode(40, 0, 1)}, false);
    const vShape shape = shapeOf({wave});
    ASSERT_TRUE(shape.pathAndWithCompensate(shapeOf({disc})));
    ASSERT_EQ(shape.count(), 3);
    const QVector<QPointF> outline = dense(disc, 400);
    for (const TGraphicsBase& h : shape.curves()) {
        const QVector<vSegment> pieces = vCurve(h).getSegments();
        for (const vSegment& s : pieces) {
            for (int i = 0; i <= 10; ++i) {
                const QPointF p = s.point(i / 10.0);
                // A kept stretch must follow the original curve, not a chord or an approximation
                // of it.
                EXPECT_LT(distanceToCurves({wave}, p), 1e-6);
                EXPECT_TRUE(winding(outline, p) != 0 || distanceToPolyline(outline, p) < 0.05);
            }
        }
    }
}

TEST(vShape, ClippingByLabelsKeepsExactlyTheInsideOfRandomCurves)
{
    // The clip outlines are filled even-odd: where two discs overlap is outside.
    const QList<vCurve> discs{circle(QPointF(0, 0), 60), circle(QPointF(70, 10), 45), circle(QPointF(20, 90), 35)};
    QList<QVector<QPointF>> discOutlines;
    for (const vCurve& d : discs)
        discOutlines.append(dense(d, 400));
    auto inside = [&](const QPointF& p) {
        int count = 0;
        for (const auto& o : discOutlines)
            count += winding(o, p) != 0;
        return count % 2 == 1;
    };
    auto nearOutline = [&](const QPointF& p) {
        for (const auto& o : discOutlines) {
            if (distanceToPolyline(o, p) < 0.05)
                return true;
        }
        return false;
    };

    // The fixed seed repeats the same curves from run to run. The expected length is computed from
    // these curves, so it does not depend on the particular numbers drawn.
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> u(-90, 150);
    QList<vCurve> subjects;
    for (int i = 0; i < 12; ++i)
        subjects.append(line(QPointF(u(rng), u(rng)), QPointF(u(rng), u(rng))));
    for (int i = 0; i < 6; ++i) {
        subjects.append(vCurve({vNode(u(rng), u(rng), 1), vNode(u(rng), u(rng), 4), vNode(u(rng), u(rng), 4),
                                vNode(u(rng), u(rng), 1), vNode(u(rng), u(rng), 3), vNode(u(rng), u(rng), 3)},
                               false));
    }

    // The length inside by dense sampling of the subjects themselves.
    double expected = 0.0;
    for (const vCurve& c : subjects) {
        const QVector<QPointF> p = dense(c, 4000);
        for (int k = 0; k + 1 < p.size(); ++k) {
            // A short chord counts in full or not at all, by its midpoint; with 4000 samples the
            // error at the crossings stays small.
            if (inside((p[k] + p[k + 1]) / 2))
                expected += std::hypot(p[k + 1].x() - p[k].x(), p[k + 1].y() - p[k].y());
        }
    }
    // Guards against a draw that hardly touches the discs, where the relative tolerance at the end
    // would prove little.
    ASSERT_GT(expected, 100.0);

    const vShape shape = shapeOf(subjects);
    ASSERT_TRUE(shape.pathAndWithCompensate(shapeOf(discs)));
    double kept = 0.0;
    for (const TGraphicsBase& h : shape.curves()) {
        const QVector<QPointF> p = dense(vCurve(h), 400);
        for (int k = 0; k + 1 < p.size(); ++k)
            kept += std::hypot(p[k + 1].x() - p[k].x(), p[k + 1].y() - p[k].y());
        for (const vSegment& s : vCurve(h).getSegments()) {
            // The ends at 0 and 1 are skipped, since they may be cuts lying on an outline.
            for (int i = 1; i < 10; ++i) {
                const QPointF q = s.point(i / 10.0);
                EXPECT_LT(distanceToCurves(subjects, q), 1e-6);
                EXPECT_TRUE(inside(q) || nearOutline(q)) << q.x() << "," << q.y();
            }
        }
    }
    // The point checks above catch stretches that should have gone; the total length also reveals
    // ones that are missing or kept twice.
    EXPECT_NEAR(kept, expected, 0.002 * expected);
}
