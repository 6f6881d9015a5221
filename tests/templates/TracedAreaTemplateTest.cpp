// The traced-area template: outlines of the picture's grey band as one
// filled shape, judged against the drawn figures' own areas and inside tests;
// the minimal size in millimetres; the vector-mask and group-mask cases; the
// settings and their files; and the outline collector.

#include "templates/advanced/TTracedAreaTemplate.h"
#include "templates/advanced/ContursAccumulator.h"

#include "KindTestSupport.h"

#include "geometry/ScanlinesQImage.h"
#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "geometry/vxImageConturIterator.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"

#include <QDomDocument>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using kindtest::RectForm;

const double Pi = 3.14159265358979323846;
const unsigned int TracedType = 0x1001109u;

enum : unsigned int {
    PropDetailing = 0x1100000eu,
    PropSmoothness = 0x1100000fu,
    PropClearingLevel = 0x11000010u
};

TTracedAreaTemplate newTraced()
{
    return kindtest::make<TTracedAreaTemplate>();
}

// White paper with black figures drawn by `draw` in pixel coordinates.
QImage drawn(int w, int h, const std::function<void(QPainter&)>& draw)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    draw(painter);
    return image;
}

double polygonArea(const QPolygonF& polygon)
{
    double twice = 0.0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon.at(i);
        const QPointF& b = polygon.at((i + 1) % polygon.size());
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2.0;
}

double curveArea(const vCurve& curve)
{
    return polygonArea(curve.getPath().toFillPolygon());
}

// The picture laid over a form of its own size, traced through the whole build.
struct Trace
{
    QImage image;
    double resolution;
    RectForm rect;
    TPict picture;

    Trace(const QImage& img, double pixelsPerPoint = 1.0)
        : image(img), resolution(pixelsPerPoint), rect(img.width() / pixelsPerPoint, img.height() / pixelsPerPoint),
          picture(img, pixelsPerPoint, pixelsPerPoint)
    {
    }

    RenderStrokesData context()
    {
        RenderStrokesData ctx;
        ctx.formCalculator = &rect.form;
        ctx.sourcePict = picture;
        return ctx;
    }

    // The shape the build delivers, its curves in picture coordinates.
    vShape run(const TTracedAreaTemplate& t, RenderStrokesData ctx)
    {
        t.setNeedRender(RenderAll);
        t.buildStrokes(&ctx);
        EXPECT_EQ(t->getChildsCount(), 1);
        if (t->getChildsCount() != 1 || t->childAt(0)->objectType() != 0x1002407u)
            return vShape();
        return vShape(t->childAt(0));
    }

    vShape run(const TTracedAreaTemplate& t) { return run(t, context()); }
};

TTracedAreaTemplate darkBand()
{
    const TTracedAreaTemplate t = newTraced();
    t->uplimit = 128;
    t->downlimit = 255;
    return t;
}

// ------------------------------------------------------------- outlines

TEST(TracedArea, FilledDiscGivesOneRingOfItsArea)
{
    const double r = 120.0;
    Trace trace(drawn(400, 360, [&](QPainter& p) { p.drawEllipse(QPointF(210, 170), r, r); }));
    const TTracedAreaTemplate t = darkBand();
    const vShape shape = trace.run(t);
    ASSERT_FALSE(shape.isNull());
    ASSERT_EQ(shape.count(), 1);
    const vCurve ring(shape.curves().first());
    EXPECT_TRUE(ring->isClosed());
    EXPECT_NEAR(curveArea(ring), Pi * r * r, 0.02 * Pi * r * r);
    const QRectF box = ring->boundingRect();
    EXPECT_NEAR(box.center().x(), 210, 1.0);
    EXPECT_NEAR(box.center().y(), 170, 1.0);
    // Filled in the template's colour.
    EXPECT_EQ(shape.brush().style(), Qt::SolidPattern);
    EXPECT_EQ(shape.brush().color().rgba(), t->color());
    EXPECT_FALSE(t->needSources);
}

// A round hole is found by the start rule (its lower right boundary has
// blocks of three outside pixels over an inside one); it becomes a hole of
// the shape.
TEST(TracedArea, RoundHolesBecomeHolesOfTheShape)
{
    Trace trace(drawn(300, 300, [](QPainter& p) {
        p.drawEllipse(QPointF(150, 150), 120, 120);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(150, 150), 60, 60);
    }));
    const vShape ring = trace.run(darkBand());
    ASSERT_EQ(ring.count(), 2);
    const QPainterPath path = ring.getPath();
    EXPECT_TRUE(path.contains(QPointF(150, 60)));
    EXPECT_TRUE(path.contains(QPointF(240, 150)));
    EXPECT_FALSE(path.contains(QPointF(150, 150)));
    const double areas = curveArea(vCurve(ring.curves().at(0))) + curveArea(vCurve(ring.curves().at(1)));
    EXPECT_NEAR(areas, Pi * (120.0 * 120.0 + 60.0 * 60.0), 0.02 * Pi * (120.0 * 120.0 + 60.0 * 60.0));
}

// Holes that the start rule cannot find (no step in their lower right
// border) are holes all the same, and so is one that touches the outer
// light at a corner only.
TEST(TracedArea, HolesOfEveryShapeBecomeHolesOfTheShape)
{
    struct Case
    {
        const char* name;
        QRect dark;
        QRect light;      // the hole, drawn over the dark square
        QRect cut;        // light drawn over the dark square's corner, or nothing
        int outlines;
        QPointF hole;
        QPointF filled;
    };
    const Case cases[] = {
        {"square", QRect(20, 20, 40, 40), QRect(30, 30, 20, 20), QRect(), 2, QPointF(40, 40), QPointF(25, 25)},
        {"wide square", QRect(40, 40, 220, 220), QRect(100, 100, 100, 100), QRect(), 2, QPointF(150, 150),
         QPointF(70, 150)},
        {"one pixel", QRect(20, 20, 40, 40), QRect(40, 40, 1, 1), QRect(), 2, QPointF(40.5, 40.5),
         QPointF(30, 30)},
        {"touching the outer light at a corner", QRect(20, 20, 60, 60), QRect(40, 40, 20, 20),
         QRect(20, 20, 20, 20), 1, QPointF(50, 50), QPointF(70, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trace trace(drawn(300, 300, [&c](QPainter& p) {
            p.drawRect(c.dark);
            p.setBrush(Qt::white);
            p.drawRect(c.light);
            if (!c.cut.isNull())
                p.drawRect(c.cut);
        }));
        const TTracedAreaTemplate t = darkBand();
        // Nothing dropped or smoothed away: the single pixel's hole is tiny.
        t->clearing_level = 0;
        t->smoothness = 1;
        const vShape shape = trace.run(t);
        ASSERT_FALSE(shape.isNull());
        EXPECT_EQ(shape.count(), c.outlines);
        const QPainterPath path = shape.getPath();
        EXPECT_FALSE(path.contains(c.hole));
        EXPECT_TRUE(path.contains(c.filled));
        EXPECT_TRUE(path.contains(QPointF(c.dark.right() - 2, c.dark.bottom() - 2)));
        EXPECT_FALSE(path.contains(QPointF(10, 10)));
    }
}

TEST(TracedArea, SeparateFiguresGiveOneOutlineEach)
{
    Trace trace(drawn(400, 200, [](QPainter& p) {
        p.drawEllipse(QPointF(60, 60), 40, 40);
        p.drawRect(QRect(150, 30, 80, 120));
        p.drawEllipse(QPointF(320, 120), 50, 30);
    }));
    const vShape shape = trace.run(darkBand());
    ASSERT_EQ(shape.count(), 3);
    double total = 0.0;
    for (const TGraphicsBase& curve : shape.curves())
        total += curveArea(vCurve(curve));
    // The outlines run through the centres of the figures' edge pixels, half
    // a pixel inside their edges.
    const double expected = Pi * 39.5 * 39.5 + 79 * 119 + Pi * 49.5 * 29.5;
    EXPECT_NEAR(total, expected, 0.02 * expected);
}

// The minimal size is compared in millimetres, whatever the picture's
// resolution: a 40-pixel blob at 4 pixels a point is about 3.5 mm wide.
TEST(TracedArea, MinimalSizeIsMeasuredInMillimetres)
{
    struct Case
    {
        double resolution;
        int clearing;
        int outlines;
    };
    const QImage blobs = drawn(300, 120, [](QPainter& p) {
        p.drawRect(QRect(20, 20, 40, 40));
        p.drawRect(QRect(150, 20, 120, 80));
    });
    for (const Case& c : {Case{4.0, 3, 2}, Case{4.0, 4, 1}, Case{4.0, 15, 0}, Case{1.0, 13, 2}, Case{1.0, 15, 1}}) {
        Trace trace(blobs, c.resolution);
        const TTracedAreaTemplate t = darkBand();
        t->clearing_level = c.clearing;
        const vShape shape = trace.run(t);
        ASSERT_FALSE(shape.isNull());
        EXPECT_EQ(shape.count(), c.outlines) << c.resolution << " px/pt, " << c.clearing << " mm";
        // The outlines keep the picture's own coordinates.
        for (const TGraphicsBase& curve : shape.curves())
            EXPECT_LE(vCurve(curve)->boundingRect().right(), 300.0 / c.resolution + 1e-6);
    }
}

TEST(TracedArea, FullRangeWithoutMaskTracesAroundTheClone)
{
    Trace trace(drawn(200, 100, [](QPainter&) {}));
    for (auto range : {std::make_pair(0, 255), std::make_pair(255, 0)}) {
        const TTracedAreaTemplate t = newTraced();
        t->uplimit = range.first;
        t->downlimit = range.second;
        const vShape shape = trace.run(t);
        if (range.first > range.second) {
            // An empty window passes no pixel.
            EXPECT_EQ(shape.count(), 0);
            continue;
        }
        ASSERT_EQ(shape.count(), 1);
        const QRectF box = vCurve(shape.curves().first())->boundingRect();
        // Every pixel but the border row and column on each side.
        EXPECT_NEAR(box.left(), 1.5, 1.0);
        EXPECT_NEAR(box.top(), 1.5, 1.0);
        EXPECT_NEAR(box.right(), 198.5, 1.0);
        EXPECT_NEAR(box.bottom(), 98.5, 1.0);
    }
}

// A band whose upper end is 1 makes the walk's label nearly the value of a
// free pixel; the trace still ends.
TEST(TracedArea, BandNearTheWalkLabelsStillEnds)
{
    Trace trace(drawn(120, 80, [](QPainter& p) { p.drawEllipse(QPointF(60, 40), 20, 20); }));
    for (int down : {0, 1, 2, 254, 255}) {
        const TTracedAreaTemplate t = newTraced();
        t->uplimit = 0;
        t->downlimit = down;
        const vShape shape = trace.run(t);
        ASSERT_FALSE(shape.isNull()) << down;
        EXPECT_GE(shape.count(), 1) << down;
    }
}

TEST(TracedArea, FormOffThePictureGivesAnEmptyShape)
{
    Trace trace(drawn(100, 100, [](QPainter& p) { p.drawRect(QRect(10, 10, 50, 50)); }));
    trace.picture->setTransform(QTransform::fromTranslate(500, 500));
    const vShape shape = trace.run(darkBand());
    ASSERT_FALSE(shape.isNull());
    EXPECT_EQ(shape.count(), 0);
}

// ---------------------------------------------------------------- masks

// With the whole grey range and a vector mask in force the shape is the
// mask minus the masks above, inside the picture's rectangle.
TEST(TracedArea, FullRangeWithVectorMaskDeliversTheMaskArea)
{
    Trace trace(drawn(200, 200, [](QPainter&) {}));
    const vCurve circle = vCurve::createCircle(QRectF(100, 40, 160, 160));
    const vCurve above = vCurve::createRect(QRectF(120, 100, 40, 40));
    for (auto range : {std::make_pair(0, 255), std::make_pair(255, 0)}) {
        const TTracedAreaTemplate t = newTraced();
        t->uplimit = range.first;
        t->downlimit = range.second;
        RenderStrokesData ctx = trace.context();
        ctx.templateVectorMask = {circle};
        ctx.aboveVectorMask = {above};
        const vShape shape = trace.run(t, ctx);
        ASSERT_FALSE(shape.isNull());
        const QPainterPath path = shape.getPath();
        const QPointF centre(180, 120);
        int checked = 0;
        for (double y = 2.5; y < 200; y += 5.0) {
            for (double x = 2.5; x < 300; x += 5.0) {
                const QPointF p(x, y);
                const double fromCentre = std::hypot(x - centre.x(), y - centre.y());
                const bool nearCircle = std::abs(fromCentre - 80.0) < 1.5;
                const bool nearAbove = std::abs(x - 120) < 1.5 || std::abs(x - 160) < 1.5
                    || std::abs(y - 100) < 1.5 || std::abs(y - 140) < 1.5;
                if (nearCircle || nearAbove || std::abs(x - 200) < 1.5 || std::abs(y - 200) < 1.5)
                    continue;
                const bool expected = fromCentre < 80.0 && !QRectF(120, 100, 40, 40).contains(p)
                    && QRectF(0, 0, 200, 200).contains(p);
                EXPECT_EQ(path.contains(p), expected) << x << "," << y;
                ++checked;
            }
        }
        EXPECT_GT(checked, 1000);
        // The mask's own curves are left as they were.
        EXPECT_EQ(circle->boundingRect(), QRectF(100, 40, 160, 160));
    }
}

// The group's mask keeps out what it leaves transparent; the inversion flag
// then takes the pixels outside the window instead.
TEST(TracedArea, GroupMaskLimitsTheTraceAndInversionTurnsTheWindow)
{
    // Black above, white below.
    Trace trace(drawn(200, 200, [](QPainter& p) { p.drawRect(QRect(0, 0, 200, 100)); }));
    for (bool invert : {false, true}) {
        const TTracedAreaTemplate t = darkBand();
        t->invert_cont = invert;
        TStrokesGroup group;
        group->addTemplate(t);
        group->setMaskEnabled(true);
        const vCurve left = vCurve::createRect(QRectF(-10, -10, 110, 220));
        group->vectorMaskIntf()->paintMask(1.0, QRectF(), QList<TGraphicsBase>{left});
        RenderStrokesData ctx = trace.context();
        ctx.maskData = group->maskData();
        const vShape shape = trace.run(t, ctx);
        ASSERT_EQ(shape.count(), 1) << invert;
        const QRectF box = vCurve(shape.curves().first())->boundingRect();
        EXPECT_LT(box.right(), 101.0);
        if (invert) {
            EXPECT_GT(box.top(), 99.0);
        } else {
            EXPECT_LT(box.bottom(), 101.0);
        }
        EXPECT_NEAR(curveArea(vCurve(shape.curves().first())), 100.0 * 100.0, 0.05 * 100.0 * 100.0);
    }
}

// ------------------------------------------------------------- settings

TEST(TracedArea, SettersTruncateAndFlagRealChanges)
{
    const TTracedAreaTemplate t = newTraced();
    EXPECT_EQ(t->caption(), QStringLiteral("Traced"));
    for (unsigned int id : {PropDetailing, PropSmoothness, PropClearingLevel}) {
        t->needSources = false;
        t->setPropertyDouble(id, t->getPropertyDouble(id, -1));
        EXPECT_FALSE(t->needSources) << id;
        t->setPropertyDouble(id, 7.9);
        EXPECT_TRUE(t->needSources) << id;
        EXPECT_EQ(t->getPropertyDouble(id, -1), 7.0) << id;
    }
    EXPECT_EQ(t->smoothness, 7);

    // What the continuity step would see traces the area again.
    t->needSources = false;
    t.setNeedRender(RenderContinuity);
    EXPECT_TRUE(t->needSources);

    const QList<unsigned int> list{0x2010000u, 0x2040000u, 0x2070000u, PropSmoothness, PropClearingLevel, 0x2080000u};
    EXPECT_EQ(t->getPropertiesList(), list);
    const TTracedAreaTemplate clone(t->cloneStrokes());
    ASSERT_FALSE(clone.isNull());
    EXPECT_TRUE(clone->getPropertiesList().isEmpty());
}

TEST(TracedArea, GroupingKeyKeepsTheTypeCodeWhole)
{
    const TTracedAreaTemplate t = newTraced();
    t->detailing = 3;
    t->smoothness = 15;
    t->clearing_level = 2;
    EXPECT_EQ(t->propertiesCode(), (qint64(TracedType) << 24) + (3 << 16) + (15 << 8) + 2);
    EXPECT_EQ(t->propertiesCode() >> 24, qint64(TracedType));
}

TGraphicsBase reread(QDomElement element)
{
    StorageData storage;
    return TGraphicsBase(vEnvironment::readObject(element, &storage));
}

TEST(TracedArea, SettingsSurviveSavingAndMissingOnesTakeTheFileDefaults)
{
    const TTracedAreaTemplate t = newTraced();
    t->base_x0 = 1.5;
    t->base_y0 = -2.25;
    t->base_x1 = 3.0;
    t->base_y1 = 4.5;
    t->detailing = 9;
    t->smoothness = 4;
    t->clearing_level = 6;
    t->mask_gen = true;

    QDomDocument doc;
    StorageData storage;
    const QDomElement element = t->createDomElement(TObjects::typeToStr(TracedType), doc, &storage);
    EXPECT_FALSE(element.hasAttribute(QStringLiteral("null_in_cut")));
    const TTracedAreaTemplate back(reread(element));
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back->objectType(), TracedType);
    EXPECT_DOUBLE_EQ(back->base_x0, 1.5);
    EXPECT_DOUBLE_EQ(back->base_y0, -2.25);
    EXPECT_DOUBLE_EQ(back->base_x1, 3.0);
    EXPECT_DOUBLE_EQ(back->base_y1, 4.5);
    EXPECT_EQ(back->detailing, 9);
    EXPECT_EQ(back->smoothness, 4);
    EXPECT_EQ(back->clearing_level, 6);
    EXPECT_TRUE(back->mask_gen);

    QDomElement bare = newTraced()->createDomElement(TObjects::typeToStr(TracedType), doc, &storage);
    for (const char* name : {"detailing", "smoothness", "clearing_level", "mask_gen"})
        bare.removeAttribute(QLatin1String(name));
    const TTracedAreaTemplate old(reread(bare));
    ASSERT_FALSE(old.isNull());
    EXPECT_EQ(old->detailing, 50);
    EXPECT_EQ(old->smoothness, 1);
    EXPECT_EQ(old->clearing_level, 1);
    EXPECT_FALSE(old->mask_gen);
}

// A traced-area record as the old writer laid it out: the template's common
// part, then the kind's own with `x1` (as stored) for the base rectangle's
// right edge.
QByteArray oldTracedRecord(const QByteArray& x1)
{
    testsupport::StreamBuilder s = kindtest::oldTemplateRecord("TClosedStrokesTemplate", 7, "old trace");
    s.ext(1.5).ext(-2.25).raw(x1).ext(4.5);
    s.i32(9).i32(4).i32(6).i32(0);
    s.ext(0.0).ext(0.0).ext(0.0);
    s.i32(0).i32(0).i32(0);
    s.boolean(true).boolean(false).boolean(false).boolean(false);
    return s.build();
}

// The XML reader keeps the base rectangle in single precision; the stream
// holds extended numbers. A template read from the stream saves what the
// next open keeps, so that the second save writes the same text as the
// first, also for a number past the range of single precision.
TEST(TracedArea, AnOldStreamBaseRectangleSavesWhatTheNextOpenKeeps)
{
    const struct {
        const char* what;
        QByteArray x1;
        const char* saved;
    } cases[] = {
        {"3", testsupport::extendedBytes(3.0), "3"},
        {"1.23456789", testsupport::extendedBytes(1.23456789), "1.2346"},
        {"4.2e255", testsupport::extendedBytes(4.22298e255), "inf"},
        {"-1e39", testsupport::extendedBytes(-1e39), "-inf"},
        {"+inf", testsupport::extendedRaw(false, 0x7FFF, 0x8000000000000000ull), "inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TGraphicsPersistent root;
        {
            CurrentDocumentScope none{TGraphicsBase()};
            ASSERT_TRUE(testsupport::readRoot(oldTracedRecord(c.x1), root));
        }
        const TTracedAreaTemplate t{TGraphicsBase(root)};
        ASSERT_FALSE(t.isNull());
        EXPECT_EQ(t->detailing, 9);
        EXPECT_TRUE(t->mask_gen);

        QDomDocument doc;
        StorageData storage;
        const QDomElement first = t->createDomElement(TObjects::typeToStr(TracedType), doc, &storage);
        EXPECT_EQ(first.attribute(QStringLiteral("base_x0")).toStdString(), "1.5");
        EXPECT_EQ(first.attribute(QStringLiteral("base_x1")).toStdString(), c.saved);
        const TTracedAreaTemplate back(reread(first));
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back->base_x1, t->base_x1);
        const QDomElement second = back->createDomElement(TObjects::typeToStr(TracedType), doc, &storage);
        for (const char* name : {"base_x0", "base_y0", "base_x1", "base_y1"})
            EXPECT_EQ(second.attribute(QLatin1String(name)).toStdString(),
                      first.attribute(QLatin1String(name)).toStdString())
                << name;
    }
}

// ------------------------------------------------------------ collector

TEST(ContursAccumulator, CollectsPixelCentresOfACompleteOutline)
{
    ContursAccumulator direct;
    direct.receivePoint(3, 4, ConturIteratorReciver::FirstPoint);
    direct.receivePoint(7, 9, ConturIteratorReciver::FollowingPoint);
    direct.receivePoint(1, 1, 0);
    direct.receivePoint(1, 1, 4);
    direct.receivePoint(3, 4, ConturIteratorReciver::ClosingPoint);
    EXPECT_EQ(direct.points, (QVector<QPointF>{QPointF(3.5, 4.5), QPointF(7.5, 9.5), QPointF(3.5, 4.5)}));

    // A square traced by the contour walker starts and ends on one point.
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(0xff0000ffu);
    for (int y = 5; y < 12; ++y)
        for (int x = 4; x < 15; ++x)
            image.setPixel(x, y, 0xff000000u);
    ScanlinesQImage lines(&image);
    vxImageConturIterator tracer(&lines);
    QPoint start(0, 0);
    ASSERT_TRUE(tracer.getStart(start));
    ContursAccumulator walked;
    EXPECT_TRUE(tracer.iterateImageContour(start, 200, &walked));
    ASSERT_GE(walked.points.size(), 4);
    EXPECT_EQ(walked.points.first(), walked.points.last());
    for (const QPointF& p : walked.points) {
        EXPECT_TRUE(p.x() >= 4.5 && p.x() <= 14.5 && p.y() >= 5.5 && p.y() <= 11.5) << p.x() << "," << p.y();
        const bool onBorder = p.x() == 4.5 || p.x() == 14.5 || p.y() == 5.5 || p.y() == 11.5;
        EXPECT_TRUE(onBorder);
    }
}

} // namespace
