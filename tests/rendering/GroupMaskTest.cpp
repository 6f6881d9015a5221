/*
 * Checks a strokes group's masks from the switch that turns them on down to the pixels they
 * produce. The state tests start from a settled fixture, make one edit, and read back the
 * template's step flags, the group's change byte, the mask flag and the mask rectangle. The
 * drawing tests compute the expected colour or alpha of a pixel from plain geometry and count the
 * mismatches, so a failure reports a number of wrong pixels. The splice tests judge the resulting
 * outline by its area and by probe points instead of by its node order. The image routines are
 * static and run on small bitmaps, with a brute-force distance search as the reference.
 */
#include "rendering/TStrokesGroup.h"

#include "templates/TemplateTestSupport.h"

#include "geometry/vCurve.h"
#include "model/TMaskGraphGroup.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

using namespace templatetest;

namespace {

// Zeroes the five step flags, so that whatever flags() returns later was raised by the call under
// test and not by building the fixture.
void clearFlags(StrokesTemplateData* t)
{
    t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
}

// A group with one template; flags, change bytes, the mask flag and the paint
// bookkeeping clear, and a vector-mask image rectangle that a mask edit clears.
struct Fixture
{
    // The template that the fixture keeps is built while no document is current; the inner block
    // ends that scope before the template joins the group. Joining counts as a change, so settle()
    // comes last.
    Fixture()
    {
        {
            CurrentDocumentScope none{TGraphicsBase()};
            strokesTemplate = TLinearStrokesTemplate();
        }
        group->addTemplate(strokesTemplate);
        settle();
    }

    // Brings the fixture back to a known quiet state. A test that does further set-up, such as
    // adding a mask curve, calls it again before the edit it measures; otherwise the set-up's own
    // flags would be mixed into the assertions.
    void settle()
    {
        clearFlags(strokesTemplate.data());
        strokesTemplate->setChangeState(0);
        group->setChangeState(0);
        group->setMaskChanged(false);
        // Any rectangle other than the zero one would do here: rectCleared() can tell a reset from
        // an untouched value only because this one is not zero.
        group->setMaskRect(QRectF(1, 2, 3, 4));
        // Emptied so that the splice tests can take a non-empty container afterwards as a sign
        // that the edit dropped a compiled list.
        group->staleDisplayLists.clear();
    }

    int flags() const { return flagsOf(strokesTemplate.data()); }
    // True once the rectangle has gone back to zero from the (1, 2, 3, 4) that settle() stored.
    bool rectCleared() const { return group->maskRect() == QRectF(0, 0, 0, 0); }

    // Declared before the template, so the group is constructed first and destroyed last.
    TStrokesGroup group;
    TLinearStrokesTemplate strokesTemplate;
};

vCurve polygonCurve(const QVector<QPointF>& points)
{
    return vCurve(points, true);
}

vCurve square(const QRectF& r)
{
    return polygonCurve({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

// Collects the positions of every node, control nodes included. The result matches the real
// outline only for curves made of straight pieces, which is what the mask tests use; a bent piece
// would be replaced by its control polygon.
QPolygonF nodePolygon(const TGraphicsBase& handle)
{
    QPolygonF polygon;
    for (const vNode& node : vCurve(handle)->nodes())
        polygon << node.position;
    return polygon;
}

// Shoelace area of the polygon through every node; control nodes of straight
// pieces lie on them and add nothing.
double area(const QPolygonF& p)
{
    // Sums the cross products of neighbouring corners. For the corners (0,0), (10,0), (10,10),
    // (0,10) the terms are 0, 100, 100 and 0, so twice is 200 and the area 100. An empty polygon
    // skips the loop and gives 0.
    double twice = 0.0;
    for (int i = 0; i < p.size(); ++i) {
        const QPointF& a = p.at(i);
        // The modulo joins the last point back to the first, so the polygon needs no repeated end
        // point.
        const QPointF& b = p.at((i + 1) % p.size());
        twice += a.x() * b.y() - b.x() * a.y();
    }
    // The sign of the sum depends on the direction of the outline; dropping it lets a splice
    // return its curve in either direction.
    return std::fabs(twice) / 2.0;
}

const QRgb Black = 0xff000000u;
const QRgb White = 0xffffffffu;

} // namespace

// ------------------------------------------------------------- mask state

TEST(GroupMask, MaskSwitchFlagsOnlyOnAChange)
{
    // A new group has its mask off, so switching it off again must leave every record as settle()
    // left it. Only the second call is a real change, and it must reach the template's flags, the
    // change byte, the mask flag and the rectangle together.
    Fixture f;
    f.group->setMaskEnabled(false);
    EXPECT_EQ(f.flags(), 0);
    EXPECT_EQ(f.group->changeState(), 0);
    EXPECT_FALSE(f.group->isMaskChanged());
    EXPECT_FALSE(f.rectCleared());

    f.group->setMaskEnabled(true);
    EXPECT_TRUE(f.group->isMaskEnabled());
    EXPECT_EQ(f.flags(), cascade({8}));
    EXPECT_EQ(f.group->changeState(), 2);
    EXPECT_TRUE(f.group->isMaskChanged());
    EXPECT_TRUE(f.rectCleared());
}

TEST(GroupMask, PinningChangesTheFlagAndNothingElse)
{
    Fixture f;
    const vCurve maskCurve = square(QRectF(0, 0, 4, 4));
    // The curve is added before settling, so adding it does not count as the change being
    // measured. It is there to show that the pin flag alone does not move mask curves.
    f.group->maskObjects()->add(maskCurve);
    f.settle();
    f.group->setMaskPinned(false);
    EXPECT_FALSE(f.group->isMaskPinned());
    EXPECT_EQ(f.flags(), 0);
    EXPECT_EQ(f.group->changeState(), 0);
    EXPECT_FALSE(f.group->isMaskChanged());
    EXPECT_FALSE(f.rectCleared());
    EXPECT_EQ(nodePolygon(maskCurve), nodePolygon(square(QRectF(0, 0, 4, 4))));
    f.group->setMaskPinned(true);
    EXPECT_TRUE(f.group->isMaskPinned());
}

// Without a rectangle the map covers the image's own size from the origin, 640 by 480 in the first
// case and nothing for a null image. A given rectangle is kept as it is, negative or fractional,
// and need not match the image size.
TEST(GroupMask, MaskMapImageSetsTheRectangleAndAsksForANewMask)
{
    struct Case
    {
        QSize image;
        bool withRect;
        QRectF rect;
        QRectF expected;
    };
    const Case cases[] = {
        {QSize(640, 480), false, QRectF(), QRectF(0, 0, 640, 480)},
        {QSize(0, 0), false, QRectF(), QRectF(0, 0, 0, 0)},
        {QSize(640, 480), true, QRectF(10.5, -3, 20, 30), QRectF(10.5, -3, 20, 30)},
    };
    for (const Case& c : cases) {
        Fixture f;
        const QImage image = c.image.isEmpty() ? QImage() : QImage(c.image, QImage::Format_RGB32);
        if (c.withRect)
            f.group->setMaskMapImage(image, c.rect);
        else
            f.group->setMaskMapImage(image);
        EXPECT_EQ(f.group->maskMapRect(), c.expected);
        EXPECT_TRUE(f.group->isMaskChanged());
        EXPECT_TRUE(f.rectCleared());
        EXPECT_EQ(f.flags(), cascade({8}));
    }
}

// Replacing the mask objects marks the mask as changed and clears its rectangle, yet raises no
// step flag on the template, unlike a new map image, which does both.
TEST(GroupMask, MaskObjectsAreTheGivenGroupAndFlagNoStep)
{
    Fixture f;
    TMaskGraphGroup objects;
    f.group->setMaskObjects(objects);
    // Compared as base handles: the group must hand back the very object it was given, and the
    // mask data must refer to the same one.
    EXPECT_EQ(TGraphicsBase(f.group->maskObjects()), TGraphicsBase(objects));
    EXPECT_TRUE(f.group->isMaskChanged());
    EXPECT_TRUE(f.rectCleared());
    EXPECT_EQ(f.group->changeState(), 2);
    EXPECT_EQ(f.flags(), 0);
    EXPECT_EQ(f.group->maskData()->maskObjects, TGraphicsBase(objects));
}

// --------------------------------------------------------- scene to mask map

namespace {

// One placement of the source picture together with the mapping it should give. The expected
// function is written out separately from the code under test, as the inverse of the placement
// followed by the resolution.
struct MapCase
{
    const char* name;
    QSize pixels;
    double resolution;  // pixels per point
    QTransform placement;
    // The pixel a scene point lands on, worked out by hand for the placement.
    std::function<QPointF(const QPointF&)> expected;
};

class SceneToMask : public ::testing::TestWithParam<MapCase>
{
};

} // namespace

TEST_P(SceneToMask, MapsScenePointsOntoSourcePixels)
{
    const MapCase c = GetParam();
    TStrokesGroup group;
    // The picture's extent in points is its pixel count divided by the resolution: 300 by 200
    // pixels at 300/72 pixels a point make 72 by 48 points.
    const TPict picture(QImage(c.pixels, QImage::Format_RGB32), c.resolution, c.resolution);
    picture->setTransform(c.placement);
    group->setOwnSourcePict(picture);
    // Some of these points lie outside the picture, such as (-3, 40) in the first case, so the map
    // must go on past the picture's edges instead of clamping to them.
    for (const QPointF& scene : {QPointF(0, 0), QPointF(12.5, 7.25), QPointF(-3, 40), QPointF(100, 100)}) {
        const QPointF want = c.expected(scene);
        const QPointF got = group->mapSceneToMaskMap(scene);
        EXPECT_NEAR(got.x(), want.x(), 1e-9) << scene.x() << "," << scene.y();
        EXPECT_NEAR(got.y(), want.y(), 1e-9) << scene.x() << "," << scene.y();
        // The point function and the transform are two ways to the same answer and must agree with
        // each other as well as with the hand-made value.
        EXPECT_EQ(group->sceneToMaskTx().map(scene), got);
    }
}

// For the moved and scaled picture the scene point (12.5, 7.25) becomes (2.5, 27.25) / 3 * 2,
// about (1.67, 18.17). For the quarter turn it becomes (7.25, -7.5). Case names become part of the
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Placements, SceneToMask,
    ::testing::Values(
        MapCase{"AtTheOrigin", QSize(300, 200), 300.0 / 72.0, QTransform(),
                [](const QPointF& p) { return p * (300.0 / 72.0); }},
        MapCase{"MovedAndScaled", QSize(100, 50), 2.0, QTransform(3, 0, 0, 3, 10, -20),
                // bounds point b = (p - (10, -20)) / 3, pixel = 2 b
                [](const QPointF& p) { return (p - QPointF(10, -20)) / 3.0 * 2.0; }},
        MapCase{"TurnedAQuarter", QSize(40, 80), 1.0, QTransform(0, 1, -1, 0, 5, 0),
                // the placement sends (x, y) to (5 - y, x)
                [](const QPointF& p) { return QPointF(p.y(), 5.0 - p.x()); }}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// Two ways of having nothing to map onto: no picture at all, and a picture without pixels. In both
// the transform stays the identity, so scene points come back unchanged rather than being divided
// by a zero size.
TEST(GroupMask, SceneToMaskWithoutAPictureIsTheIdentity)
{
    CurrentDocumentScope none{TGraphicsBase()};
    TStrokesGroup group;
    EXPECT_TRUE(group->sceneToMaskTx().isIdentity());
    // An empty picture gives no quad to map onto.
    group->setOwnSourcePict(TPict(QImage(), 1.0, 1.0));
    EXPECT_TRUE(group->sceneToMaskTx().isIdentity());
    EXPECT_EQ(group->mapSceneToMaskMap(QPointF(3, 4)), QPointF(3, 4));
}

// ----------------------------------------------------------- mask drawing

namespace {

// A set of mask squares, the two transforms and the resolution that act on them, and a predicate
// for the white area in image pixels.
struct DrawCase
{
    const char* name;
    bool invert;
    QVector<QRectF> curves;  // squares in the mask group
    QTransform curveTransform;
    QTransform groupTransform;
    double documentDpi;  // 0: no document
    QSize size;
    // The white area is where this answers true for a pixel centre.
    std::function<bool(const QPointF&)> white;
};

class DrawMaskObjects : public ::testing::TestWithParam<DrawCase>
{
};

} // namespace

// Draws the curves into an image and compares each pixel with the predicate at the pixel's centre,
// then checks what the drawing did to the curves themselves.
TEST_P(DrawMaskObjects, WhiteOutsideTheCurvesOrInsideWhenInverted)
{
    const DrawCase c = GetParam();
    // The document is built in every case, since its handle is const, but it becomes the current
    // one only when the case gives a resolution; the 72 is a filler that the other cases never
    // make current.
    const vDocument document(QSizeF(50, 50), c.documentDpi > 0 ? c.documentDpi : 72);
    CurrentDocumentScope scope(c.documentDpi > 0 ? TGraphicsBase(document) : TGraphicsBase());
    TStrokesGroup group;
    group->setInvertMask(c.invert);
    group->setTransform(c.groupTransform);
    TMaskGraphGroup objects;
    // Handles to the same curves that go into the mask group, kept so that their transforms can be
    // inspected after the drawing.
    QList<vCurve> curves;
    for (const QRectF& r : c.curves) {
        curves.append(square(r));
        curves.last()->setTransform(c.curveTransform);
        objects->add(curves.last());
    }
    // Mask groups may hold pictures too; only curves are drawn.
    objects->add(TPict(QImage(2, 2, QImage::Format_RGB32), 1, 1));
    // Takes the picture out again, leaving the group truly empty. Emptiness has its own result:
    // without inversion an empty group is all black, although outside a curve the mask is white.
    if (c.curves.isEmpty())
        objects->clear();

    QImage image(c.size, QImage::Format_ARGB32);
    // A colour that is neither black nor white, so a pixel the drawing never writes is counted as
    // wrong.
    image.fill(0x12345678u);
    group->_draw_mask_objects(objects, image);
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = c.white(QPointF(x + 0.5, y + 0.5)) ? White : Black;
            wrong += image.pixel(x, y) == want ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
    // Each curve's transform went into its nodes.
    for (const vCurve& curve : curves)
        EXPECT_TRUE(curve->transform().isIdentity());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawMaskObjects,
    ::testing::Values(
        DrawCase{"EmptyIsBlack", false, {}, QTransform(), QTransform(), 0, QSize(20, 10),
                 [](const QPointF&) { return false; }},
        DrawCase{"EmptyInvertedIsWhite", true, {}, QTransform(), QTransform(), 0, QSize(20, 10),
                 [](const QPointF&) { return true; }},
        DrawCase{"OutsideTheCurveIsWhite", false, {QRectF(10, 10, 20, 20)}, QTransform(), QTransform(), 0,
                 QSize(40, 40), [](const QPointF& p) { return !QRectF(10, 10, 20, 20).contains(p); }},
        DrawCase{"InsideWhenInverted", true, {QRectF(10, 10, 20, 20)}, QTransform(), QTransform(), 0,
                 QSize(40, 40), [](const QPointF& p) { return QRectF(10, 10, 20, 20).contains(p); }},
        DrawCase{"NestedCurvesAlternate", true, {QRectF(4, 4, 32, 32), QRectF(12, 12, 8, 8)}, QTransform(),
                 QTransform(), 0, QSize(40, 40),
                 [](const QPointF& p) {
                     // The inner square, from 12 to 20, is a hole in the outer one, from 4 to 36:
                     // a point inside both curves counts as outside.
                     return QRectF(4, 4, 32, 32).contains(p) && !QRectF(12, 12, 8, 8).contains(p);
                 }},
        DrawCase{"CurveTransformIsBakedIn", true, {QRectF(0, 0, 10, 10)}, QTransform::fromTranslate(5, 7),
                 QTransform(), 0, QSize(30, 30),
                 [](const QPointF& p) { return QRectF(5, 7, 10, 10).contains(p); }},
        // scale(k |m11|, k |m22|) with k = 144 / 72 and the group scaled by
        // -1.5 and 0.5: the square (4, 6, 8, 8) covers x 12..36, y 6..14.
        DrawCase{"ScaledByResolutionAndGroupScale", true, {QRectF(4, 6, 8, 8)}, QTransform(),
                 QTransform::fromScale(-1.5, 0.5), 144, QSize(50, 30),
                 [](const QPointF& p) { return QRectF(12, 6, 24, 8).contains(p); }}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ mask image

namespace {

// A picture of 20 by 20 pixels over 100 by 100 points (5 points a pixel), a
// mask image at 4 pixels a point: 20 mask pixels to a picture pixel. The
// band runs down the picture between pixel columns 4.33 and 12.67, points
// 21.65 and 63.35.
const double BandLeft = 4.33;
const double BandRight = 12.67;
const double PointsPerPixel = 5.0;
// One mask pixel is therefore 0.25 points wide, far finer than the 5 points of a picture pixel, so
// an edge that snapped to picture pixels would show up as many wrong mask pixels.
const double MaskScale = 4.0;

// The brush colour, the inversion and an extra vector mask are varied separately, so that each
// case has one clear rule for which side of the band shows.
struct MaskImageCase
{
    const char* name;
    bool painted;     // the band painted black (shown); else cut white
    bool invert;
    bool vectorMask;  // a vector-mask square from 10 to 90 points as well
};

class MaskImageEdges : public ::testing::TestWithParam<MaskImageCase>
{
};

} // namespace

// The painted raster mask is laid into the mask image at the page's
// resolution: its edge lies where the band's outline is, to the pixel,
// however coarse the picture under it; the vector mask limits it as well.
TEST_P(MaskImageEdges, TheBandsEdgeLiesOnItsOutlineAtThePagesResolution)
{
    // Three coordinate systems meet here: the band is given in picture pixels, the scene and the
    // vector mask in points, and the result in mask pixels. The judging loop converts the last two
    // into points before comparing.
    const MaskImageCase c = GetParam();
    CurrentDocumentScope none{TGraphicsBase()};
    TStrokesGroup group;
    group->setOwnSourcePict(TPict(QImage(20, 20, QImage::Format_RGB32), 1.0 / PointsPerPixel, 1.0 / PointsPerPixel));
    // Confirms the set-up first: 100 points must land on picture pixel 20, or the band's expected
    // position in points would be meaningless.
    ASSERT_NEAR(group->mapSceneToMaskMap(QPointF(100, 100)).x(), 20.0, 1e-9);
    // The band runs from row -1 to row 21 of a picture with rows 0 to 20, so its short ends fall
    // outside and only its two long sides form edges in the picture.
    vCurve band(QVector<QPointF>{QPointF(BandLeft, -1), QPointF(BandRight, -1), QPointF(BandRight, 21),
                                 QPointF(BandLeft, 21)},
                true);
    band->setBrushColor(c.painted ? QColor(Qt::black) : QColor(Qt::white));
    group->setMaskCurves({band});
    group->setInvertMask(c.invert);
    group->setMaskEnabled(true);
    if (c.vectorMask)
        group->appendVectorMask(square(QRectF(10, 10, 80, 80)));
    group->paintMaskImage(MaskScale, QRectF(0, 0, 100, 100));

    const QImage image = group->maskImage();
    ASSERT_FALSE(image.isNull());
    const QRectF rect = group->maskRect();
    const double left = BandLeft * PointsPerPixel;
    const double right = BandRight * PointsPerPixel;
    // The band must lie within the image, with room for a pixel either side.
    ASSERT_LT(rect.left(), left - 1.0);
    ASSERT_GT(rect.left() + image.width() / MaskScale, right + 1.0);
    // Inversion swaps the two sides: a painted band shows, a cut band hides, and a painted band in
    // an inverted mask hides while the rest of the picture shows.
    const bool bandShows = c.painted != c.invert;
    // Half a mask pixel in points, 0.125, used to turn a pixel's centre into its left and right
    // edges.
    const double half = 0.5 / MaskScale;
    int judged = 0;
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        const double sy = rect.top() + (y + 0.5) / MaskScale;
        // Rows near the picture's border are not judged.
        if (sy < 5.0 || sy > 95.0)
            continue;
        for (int x = 0; x < image.width(); ++x) {
            const double sx = rect.left() + (x + 0.5) / MaskScale;
            // The whole pixel must lie on one side of an edge to be judged. If the image starts at
            // 0, pixel 86 spans 21.5 to 21.75 points and the left edge at 21.65 cuts through it,
            // so it is neither within nor beyond and is skipped.
            const bool within = sx - half >= left && sx + half <= right;
            const bool beyond = sx + half <= left || sx - half >= right;
            // A pixel the band's outline crosses may be partly covered.
            if (!within && !beyond)
                continue;
            // Beyond the picture the raster mask hides.
            bool shows = within == bandShows && sx > 0.0 && sx < 100.0;
            // The two masks combine by intersection: a point outside the square from 10 to 90 is
            // hidden whatever the band says.
            if (c.vectorMask)
                shows = shows && sx > 10.0 && sx < 90.0 && sy > 10.0 && sy < 90.0;
            ++judged;
            // The mask is carried by the alpha channel, and away from the edges it must be exactly
            // 255 or 0; a half-covered value counts as wrong.
            wrong += qAlpha(image.pixel(x, y)) == (shows ? 255 : 0) ? 0 : 1;
        }
    }
    // Guards against a pass by default, when the image is so small or so badly placed that the
    // loops skip nearly everything.
    EXPECT_GT(judged, 1000);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskImageEdges,
                         ::testing::Values(MaskImageCase{"Painted", true, false, false},
                                           MaskImageCase{"Cut", false, false, false},
                                           MaskImageCase{"PaintedInverted", true, true, false},
                                           MaskImageCase{"PaintedWithVectorMask", true, false, true},
                                           MaskImageCase{"CutWithVectorMask", false, false, true}),
                         [](const ::testing::TestParamInfo<MaskImageCase>& info) {
                             return std::string(info.param.name);
                         });

// -------------------------------------------------------- vector-mask splice

namespace {

// An edit curve applied to a mask that is the square from (0, 0) to (10, 10), and what the mask
// must look like afterwards.
struct SpliceCase
{
    const char* name;
    QVector<QPointF> curve;
    // 7 unites the curve with the mask, 8 subtracts it.
    int mode;
    double area;              // of the whole mask afterwards
    int curves;               // mask curves afterwards
    QVector<QPointF> inside;  // points the mask covers afterwards
    QVector<QPointF> outside;
};

class VectorMaskSplice : public ::testing::TestWithParam<SpliceCase>
{
};

// A point is covered when an odd number of mask curves contain it, so a mask curve lying inside
// another one acts as a hole.
bool covers(const QList<TGraphicsBase>& mask, const QPointF& p)
{
    int n = 0;
    for (const TGraphicsBase& c : mask)
        n += nodePolygon(c).containsPoint(p, Qt::OddEvenFill) ? 1 : 0;
    return n % 2 == 1;
}

} // namespace

TEST_P(VectorMaskSplice, SplicesTheCurveIntoTheOutline)
{
    const SpliceCase c = GetParam();
    Fixture f;
    // Put straight into the list behind the interface, so the starting mask does not come from the
    // editing code being tested.
    f.group->vectorMaskIntf()->vectorMask().append(square(QRectF(0, 0, 10, 10)));
    f.settle();

    const vCurve edit(c.curve, true);
    f.group->_edit_vector_mask(edit, c.mode);
    const QList<TGraphicsBase>& mask = f.group->vectorMask();
    ASSERT_EQ(mask.size(), c.curves);
    double total = 0.0;
    for (const TGraphicsBase& curve : mask) {
        EXPECT_TRUE(vCurve(curve)->isClosed());
        // Areas are added without regard to nesting, so a hole would increase the total; the cases
        // with two curves must keep them apart.
        total += area(nodePolygon(curve));
    }
    EXPECT_NEAR(total, c.area, 1e-4);
    for (const QPointF& p : c.inside)
        EXPECT_TRUE(covers(mask, p)) << p.x() << "," << p.y();
    for (const QPointF& p : c.outside)
        EXPECT_FALSE(covers(mask, p)) << p.x() << "," << p.y();
    // Expected in every case of the table, including the one where the curve lies inside the mask
    // and the outline stays as it was.
    EXPECT_EQ(f.flags(), cascade({8}));
    EXPECT_FALSE(f.group->staleDisplayLists.isEmpty());
}

// The crossing edit curve spans x 5.4 to 15 and y 2.3 to 7.7. Uniting adds the part beyond x = 10,
// 5 * 5.4 = 27, for 127 in all; subtracting removes the part within, 4.6 * 5.4 = 24.84, and leaves
// 75.16. Both are tried with the curve starting inside and outside, because the start decides
// which stretch between the crossings is the one to splice in.
INSTANTIATE_TEST_SUITE_P(
    Edits, VectorMaskSplice,
    ::testing::Values(
        // Starts outside the square and unites: the stretch outside joins it.
        SpliceCase{"UniteFromOutside",
                   {{15, 2.3}, {15, 7.7}, {5.4, 7.7}, {5.4, 2.3}},
                   7,
                   100 + 5 * 5.4,
                   1,
                   {{12, 5}, {5, 5}, {9, 9}},
                   {{16, 5}, {12, 1}}},
        // Starts inside and unites: the stretch between the crossings is the outside one.
        SpliceCase{"UniteFromInside",
                   {{5.4, 2.3}, {15, 2.3}, {15, 7.7}, {5.4, 7.7}},
                   7,
                   100 + 5 * 5.4,
                   1,
                   {{12, 5}, {5, 5}},
                   {{16, 5}}},
        // Starts inside and subtracts: a notch is cut out.
        SpliceCase{"SubtractFromInside",
                   {{5.4, 2.3}, {15, 2.3}, {15, 7.7}, {5.4, 7.7}},
                   8,
                   100 - 4.6 * 5.4,
                   1,
                   {{2, 5}, {8, 1}, {8, 9}},
                   {{7, 5}, {12, 5}}},
        SpliceCase{"SubtractFromOutside",
                   {{15, 2.3}, {15, 7.7}, {5.4, 7.7}, {5.4, 2.3}},
                   8,
                   100 - 4.6 * 5.4,
                   1,
                   {{2, 5}},
                   {{7, 5}}},
        // No crossing, outside and uniting: a further mask curve.
        SpliceCase{"SeparateCurveIsAdded",
                   {{20, 0}, {30, 0}, {30, 4}, {20, 4}},
                   7,
                   100 + 40,
                   2,
                   {{25, 2}, {5, 5}},
                   {{15, 2}}},
        // No crossing, starting outside a curve it surrounds, subtracting: the
        // surrounded mask curve goes.
        SpliceCase{"SurroundingCurveRemovesTheMask",
                   {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}},
                   8,
                   0,
                   0,
                   {},
                   {{5, 5}}},
        // No crossing, inside and uniting: nothing it surrounds, nothing changes.
        SpliceCase{"CurveInsideLeavesTheMask",
                   {{3, 3}, {6, 3}, {6, 6}, {3, 6}},
                   7,
                   100,
                   1,
                   {{5, 5}},
                   {}}),
    [](const ::testing::TestParamInfo<SpliceCase>& info) { return std::string(info.param.name); });

// Edits that cannot be applied must be dropped whole: the list keeps its curves and no step flag
// is raised. That holds for a curve crossing two mask curves, for a single node and for a null
// handle.
TEST(GroupMask, SpliceAcrossTwoMaskCurvesChangesNothing)
{
    Fixture f;
    f.group->vectorMaskIntf()->vectorMask().append(square(QRectF(0, 0, 10, 10)));
    f.group->vectorMaskIntf()->vectorMask().append(square(QRectF(20, 0, 10, 10)));
    f.settle();
    const QList<TGraphicsBase> before = f.group->vectorMask();
    // A band from the first square into the second.
    f.group->_edit_vector_mask(vCurve(QVector<QPointF>{{5.3, 3.1}, {25.7, 3.1}, {25.7, 6.3}, {5.3, 6.3}}, true),
                               7);
    EXPECT_EQ(f.group->vectorMask(), before);
    EXPECT_EQ(f.flags(), 0);

    // A curve of one node is no edit either.
    f.group->_edit_vector_mask(vCurve(QVector<QPointF>{{1, 1}}, false), 7);
    f.group->_edit_vector_mask(vCurve(static_cast<CurveData*>(nullptr)), 7);
    EXPECT_EQ(f.group->vectorMask(), before);
    EXPECT_EQ(f.flags(), 0);
}

// The stroke crosses the outline once, at (10, 5.1). A splice needs a stretch between two
// crossings, so there is nothing to replace and the edit is dropped.
TEST(GroupMask, SpliceThroughASingleCrossingKeepsTheMaskCurve)
{
    Fixture f;
    f.group->vectorMaskIntf()->vectorMask().append(square(QRectF(0, 0, 10, 10)));
    f.settle();
    const QList<TGraphicsBase> before = f.group->vectorMask();
    // An open stroke that enters the square and ends inside it.
    f.group->_edit_vector_mask(vCurve(QVector<QPointF>{{15.3, 5.1}, {5.2, 5.1}}, false), 7);
    EXPECT_EQ(f.group->vectorMask(), before);
    EXPECT_EQ(f.flags(), 0);
    // The saved list holds handles, so the area of the first curve is measured too, which would
    // reveal nodes moved within a curve that is still in the list.
    EXPECT_NEAR(area(nodePolygon(before.first())), 100.0, 1e-9);
}

// ---------------------------------------------------------------- wrinkles

TEST(GroupMask, WrinklesAreGreenAndOwnedByTheGroup)
{
    // Null curves are skipped and the others keep the order in which they were appended. Adding
    // wrinkles marks the group as changed but touches neither the template's steps nor the mask.
    Fixture f;
    const vCurve a(QVector<QPointF>{{0, 0}, {10, 3}}, false);
    const vCurve b(QVector<QPointF>{{0, 5}, {10, 8}}, false);
    f.group->appendWrinkle(a);
    f.group->appendWrinkle(vCurve(static_cast<CurveData*>(nullptr)));
    f.group->appendWrinkle(b);
    EXPECT_EQ(f.group->wrinkles(), (QList<TGraphicsBase>{a, b}));
    // Colour and owner are read through the test's own handles, which shows that the group works
    // on the given curves themselves.
    for (const vCurve& w : {a, b}) {
        EXPECT_EQ(w.penColor(), QColor(Qt::green));
        EXPECT_EQ(w->owner(), TGraphicsBase(f.group));
    }
    EXPECT_EQ(f.group->changeState(), 2);
    EXPECT_EQ(f.flags(), 0);
    EXPECT_FALSE(f.group->isMaskChanged());
}

// ---------------------------------------------------------- image routines

namespace {

const quint32 Key = 0xffffffffu;
const quint32 Value = 0xff000000u;
const quint32 Mark = 0xffff0000u;

QImage filled(int w, int h, quint32 colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// QRect's bottom() and right() are the last row and column inside the rectangle, so the loops
// include them.
void paintRect(QImage& image, const QRect& r, quint32 colour)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            image.setPixel(x, y, colour);
}

// Eight-neighbour distance from (x, y) to the nearest pixel for which `in` holds.
int chebyshev(int x, int y, int w, int h, const std::function<bool(int, int)>& in)
{
    // Larger than any distance in these images, so when no pixel matches, the comparison with a
    // step count fails as it should.
    int best = 1 << 30;
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            if (in(u, v))
                best = std::min(best, std::max(std::abs(u - x), std::abs(v - y)));
    return best;
}

} // namespace

// With a count of 0 no growing takes place, which leaves the clean-up visible on its own: inside
// the work box each pixel that is not the key becomes the value, and outside it nothing changes.
TEST(GroupMask, ContractWithoutStepsOnlyReplacesWhatIsNotTheKey)
{
    QImage image = filled(12, 12, Key);
    paintRect(image, QRect(0, 0, 12, 6), 0xff808080u);
    const QImage before = image;
    const QRect result = StrokesGroupData::contractImage(image, QRect(3, 2, 4, 5), 0, Value, Key);
    // The work box is the rectangle grown by one pixel; its last row and
    // column are left out.
    const QRect area(QPoint(2, 1), QPoint(6, 6));
    // Follow the furthest key pixel left in the box. Rows 1 to 5 are grey and only row 6 still
    // holds the key, so both maxima end at 6 and the returned rectangle runs from (0, 0) to (6,
    // 6).
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const quint32 was = before.pixel(x, y);
            quint32 want = was;
            if (area.contains(x, y)) {
                if (was == Key) {
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                } else {
                    want = Value;
                }
            }
            EXPECT_EQ(quint32(image.pixel(x, y)), want) << x << "," << y;
        }
    }
    EXPECT_EQ(result, QRect(QPoint(0, 0), QPoint(maxX, maxY)));
}

// Growth is by square rings, corners included: the seed covers 15 to 24 on both axes, and after 3
// steps the value area covers 12 to 27.
TEST(GroupMask, ContractGrowsTheValueAreaByTheCount)
{
    for (int n : {1, 3}) {
        QImage image = filled(40, 40, Key);
        const QRect seed(15, 15, 10, 10);
        paintRect(image, seed, Value);
        const QRect result = StrokesGroupData::contractImage(image, QRect(0, 0, 40, 40), n, Value, Key);
        int wrong = 0;
        // Stops at 39 because the last row and column stay outside the work box, which is also why
        // the returned rectangle ends at (38, 38).
        for (int y = 0; y < 39; ++y) {
            for (int x = 0; x < 39; ++x) {
                // For example, (12, 14) is 3 columns and 1 row from the seed's corner (15, 15), so
                // its distance is 3 and it is reached at a count of 3 but not at 1.
                const int d = chebyshev(x, y, 40, 40, [&](int u, int v) { return seed.contains(u, v); });
                const quint32 want = d <= n ? Value : Key;
                wrong += quint32(image.pixel(x, y)) == want ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0) << n;
        EXPECT_EQ(result, QRect(QPoint(0, 0), QPoint(38, 38))) << n;
    }
}

TEST(GroupMask, BorderMarksTheBoundaryAndWidensIt)
{
    for (int n : {2, 5}) {
        QImage image = filled(40, 40, Value);
        const QRect keyArea(10, 10, 20, 20);
        paintRect(image, keyArea, Key);
        // The border test reads this copy, since the routine overwrites the pixels that the rule
        // depends on.
        const QImage before = image;
        const QRect result = StrokesGroupData::borderImage(image, QRect(0, 0, 40, 40), n, Key, Mark);

        // A pixel is on the border when the 2x2 block it starts mixes key and
        // other pixels; from 4 on the border grows by n - 2 pixels.
        auto isKey = [&](int u, int v) { return quint32(before.pixel(u, v)) == Key; };
        auto onBorder = [&](int u, int v) {
            if (u + 1 >= 40 || v + 1 >= 40)
                return false;
            const int keys = isKey(u, v) + isKey(u + 1, v) + isKey(u, v + 1) + isKey(u + 1, v + 1);
            return keys != 0 && keys != 4;
        };
        // A count of 2 leaves the border one pixel wide; a count of 5 widens it by 3 pixels to
        // both sides.
        const int widen = n > 3 ? n - 2 : 0;
        int wrong = 0;
        int marked = 0;
        int maxX = -1;
        int maxY = -1;
        for (int y = 0; y < 39; ++y) {
            for (int x = 0; x < 39; ++x) {
                const bool mark = chebyshev(x, y, 39, 39, onBorder) <= widen;
                // Pixels off the border must all end as the key, even those outside the key area
                // that held the other value before.
                wrong += quint32(image.pixel(x, y)) == (mark ? Mark : Key) ? 0 : 1;
                marked += mark ? 1 : 0;
                // Without widening the returned rectangle reaches only to the furthest marked
                // pixel, (29, 29); with widening it reaches the end of the work area, (38, 38).
                if (mark || n > 3) {
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << n;
        if (n == 2) {
            // Blocks that touch the key area start at 9 to 29 on each axis, 21 positions; blocks
            // wholly within it start at 10 to 28, 19 positions. The difference is the ring of 80
            // pixels.
            EXPECT_EQ(marked, 21 * 21 - 19 * 19);
        }
        EXPECT_EQ(result, QRect(QPoint(0, 0), QPoint(maxX, maxY))) << n;
    }
}

// For an 8-bit image both routines return an empty rectangle and leave the pixels as they were;
// contracting a null image gives an empty rectangle too.
TEST(GroupMask, ImageRoutinesLeaveOtherPixelFormatsAlone)
{
    QImage grey(10, 10, QImage::Format_Grayscale8);
    grey.fill(7);
    const QImage before = grey;
    EXPECT_TRUE(StrokesGroupData::contractImage(grey, QRect(0, 0, 10, 10), 2, 0, 7).isEmpty());
    EXPECT_TRUE(StrokesGroupData::borderImage(grey, QRect(0, 0, 10, 10), 2, 7, 0).isEmpty());
    EXPECT_EQ(grey, before);
    QImage none;
    EXPECT_TRUE(StrokesGroupData::contractImage(none, QRect(0, 0, 10, 10), 2, 0, 7).isEmpty());
}
