// The outlines template: contours, Gabor ridges, scribbles and hand strokes
// on small drawn pictures, judged against the drawn geometry; the settings,
// their bounds and their files.

#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"

#include "../KindTestSupport.h"

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "rendering/RenderStrokesData.h"
#include "templates/TPict.h"
#include "templates/advanced/Scribble.h"

#include <QDomDocument>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using kindtest::RectForm;

enum : unsigned int {
    PropInterval = 0x11000001u,
    PropAngle = 0x11000002u,
    PropMiddle = 0x11000003u,
    PropDispersion = 0x11000004u,
    PropDetailing = 0x1100000eu,
    PropSmoothness = 0x1100000fu,
    PropClearingLevel = 0x11000010u,
    PropParity = 0x1100001bu,
    PropTraceDensity = 0x1100001fu,
    PropDepth = 0x11000039u,
    PropOutlinesType = 0x11000057u,
    PropCurviness = 0x11000062u,
    PropVariety = 0x11000063u,
    PropComplexity = 0x11000064u
};

// Makes a template whose lines keep close to the drawn shapes: no smoothing, no dropping of small
// lines and the full grey range. Settings not set here keep the defaults of the kind. The template
// is a handle, so a test can change its fields through a const variable.
TAutoWireFrameStrokesTemplate newOutlines(int type)
{
    TAutoWireFrameStrokesTemplate t = kindtest::make<TAutoWireFrameStrokesTemplate>();
    t->outline_type = type;
    t->smoothness = 0;
    t->clearing_level = 0;
    t->uplimit = 0;
    t->downlimit = 255;
    return t;
}

QImage greyImage(int w, int h, int grey)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(qRgb(grey, grey, grey));
    return image;
}

// The painter has antialiasing off and the rectangle whole pixels, so edge pixels get the exact
// grey and the expected boxes can be computed from the QRect.
void fillRect(QImage& image, const QRect& r, int grey)
{
    QPainter p(&image);
    p.fillRect(r, QColor(grey, grey, grey));
}

// The lines of one build straight from the kind, back in picture pixels.
struct PictureRun
{
    QImage image;
    double resolution;
    RectForm rect;
    TPict picture;

    // The form gets the picture's size in points: 200 pixels at 2 pixels per point make a form 100
    // points wide. The same resolution goes to the picture, so settings in millimetres can be
    // turned into pixels.
    explicit PictureRun(const QImage& img, double pixelsPerPoint = 1.0)
        : image(img), resolution(pixelsPerPoint),
          rect(img.width() / pixelsPerPoint, img.height() / pixelsPerPoint),
          picture(img, pixelsPerPoint, pixelsPerPoint)
    {
    }

    // Builds the lines and returns copies scaled to picture pixels. The template keeps its curves
    // in the unit square, which the sourceRect check confirms, so x = 0.25 in a picture 120 pixels
    // wide becomes 30. The curves are rebuilt from copied nodes, so the template's own stay as
    // built.
    QVector<vCurve> lines(const TAutoWireFrameStrokesTemplate& t)
    {
        RenderStrokesData ctx;
        ctx.formCalculator = &rect.form;
        ctx.sourcePict = picture;
        t->createStrokes(&ctx);
        EXPECT_EQ(t->sourceRect, QRectF(0, 0, 1, 1));
        QVector<vCurve> out;
        for (const TGraphicsBase& child : t->source_curves->children()) {
            const vCurve curve(child);
            QVector<vNode> nodes = curve->nodes();
            for (vNode& node : nodes)
                node.position = QPointF(node.position.x() * image.width(), node.position.y() * image.height());
            out.append(vCurve(nodes, curve->isClosed()));
        }
        return out;
    }
};

// Control nodes count as well as corners, so for a line with Bezier pieces the box can be larger
// than the drawn curve.
QRectF nodeBox(const vCurve& curve)
{
    QPolygonF points;
    for (const vNode& node : curve->nodes())
        points << node.position;
    return points.boundingRect();
}

// ---------------------------------------------------------------- contours

// Every level of the series traces each area darker than the level once.
TEST(Outlines, GreyLevelsTraceEachDarkAreaAtEveryLevelAboveIt)
{
    QImage image = greyImage(120, 80, 255);
    const QRect square(10, 10, 30, 30);
    fillRect(image, square, 40);
    const QRect bar(60, 20, 40, 50);
    fillRect(image, bar, 120);
    PictureRun run(image);

    struct Case {
        int uplimit;
        int downlimit;
        int detailing;
    };
    // With uplimit 30, downlimit 200 and detailing 50 the levels are 225, 174, 123 and 72, since
    // the step is -51 and the floor is 57. The square of grey 40 is darker than all four and the
    // bar of grey 120 than three. The last case starts at level 0, below which no grey lies, so no
    // line is expected.
    for (const Case& c : {Case{0, 255, 90}, Case{30, 200, 50}, Case{0, 255, 0}, Case{255, 255, 90}}) {
        const TAutoWireFrameStrokesTemplate t = newOutlines(1);
        t->uplimit = c.uplimit;
        t->downlimit = c.downlimit;
        t->detailing = c.detailing;
        // Levels of the series, counted here from their definition.
        int expectSquare = 0;
        int expectBar = 0;
        int level = 255 - c.uplimit;
        // The first level counts even when it lies below the floor, as 0 does against 2 in the
        // last case. The step is negative for a detailing up to 100, which is what ends the loop.
        do {
            expectSquare += 40 < level;
            expectBar += 120 < level;
            level += c.detailing - 101;
        } while (level >= 257 - c.downlimit);

        int squares = 0;
        int bars = 0;
        for (const vCurve& line : run.lines(t)) {
            EXPECT_TRUE(line->isClosed());
            const QRectF box = nodeBox(line);
            const QRect& shape = box.center().x() < 50 ? square : bar;
            (box.center().x() < 50 ? squares : bars)++;
            // The outline runs through the centres of the area's edge pixels.
            EXPECT_NEAR(box.left(), shape.left() + 0.5, 1.0);
            EXPECT_NEAR(box.top(), shape.top() + 0.5, 1.0);
            // QRect::right() is the last column inside, 39 for the square, so adding 0.5 gives its
            // pixel centre just as on the left side.
            EXPECT_NEAR(box.right(), shape.right() + 0.5, 1.0);
            EXPECT_NEAR(box.bottom(), shape.bottom() + 0.5, 1.0);
        }
        EXPECT_EQ(squares, expectSquare) << c.uplimit << " " << c.detailing;
        EXPECT_EQ(bars, expectBar) << c.uplimit << " " << c.detailing;
    }
}

// Lines no larger than the minimal size either way are dropped; the size is
// millimetres of the picture, whatever its resolution.
TEST(Outlines, SmallLinesAreDroppedByTheirSizeInMillimetres)
{
    for (double ppp : {1.0, 2.0}) {
        QImage image = greyImage(int(100 * ppp), int(60 * ppp), 255);
        // 6 mm and 2 mm squares.
        const int big = int(6 * 2.83 * ppp);
        // At 1 pixel per point the squares are 16 and 5 pixels wide, at 2 they are 33 and 11,
        // while the 3 mm limit is about 8.5 and 17 pixels. A limit that ignored the resolution
        // would keep the 11-pixel square in the second run.
        const int small = int(2 * 2.83 * ppp);
        fillRect(image, QRect(int(5 * ppp), int(5 * ppp), big, big), 0);
        fillRect(image, QRect(int(60 * ppp), int(5 * ppp), small, small), 0);
        PictureRun run(image, ppp);
        const TAutoWireFrameStrokesTemplate t = newOutlines(1);
        // Detailing 0 makes the step -101 and downlimit 100 puts the floor at 157, so after 255
        // the next level, 154, is already out and each square gives one outline at most.
        t->detailing = 0;
        t->downlimit = 100;  // level 255 alone
        t->clearing_level = 3;
        const QVector<vCurve> lines = run.lines(t);
        ASSERT_EQ(lines.size(), 1) << ppp;
        // The outline runs between the centres of the first and last pixel, so 16 pixels measure
        // 15.
        EXPECT_NEAR(nodeBox(lines.first()).width(), big - 1, 1.0) << ppp;
    }
}

// Settings from a file far outside their ranges end the modes and keep every
// read inside the pictures.
TEST(Outlines, OutOfRangeSettingsEndEveryMode)
{
    QImage image = greyImage(40, 40, 200);
    fillRect(image, QRect(8, 8, 20, 20), 10);
    PictureRun run(image);
    struct Case {
        int type;
        int detailing;
        double middle;
        int complexity;
        double interval;
    };
    // Values that would break a plain loop or division: by the level series above, detailing 500
    // steps upwards by 399 and moves away from the floor, complexity 0 leaves no bands to split
    // the range into, and an interval of 1e12 mm does not fit an int in pixels.
    const Case cases[] = {{0, 1000, 900.0, 1, 1.0},  {0, -500, -300.0, 1, 1.0}, {1, 500, 50.0, 1, 1.0},
                          {1, -500, 50.0, 1, 1.0},   {2, 900, 50.0, 1, 1.0},    {2, -900, 50.0, 1, 1.0},
                          {3, 90, 50.0, 0, -5.0},    {3, 90, 50.0, -7, 1e12}};
    for (const Case& c : cases) {
        const TAutoWireFrameStrokesTemplate t = newOutlines(c.type);
        // The fields are written directly, past the limits that setPropertyDouble() and readData()
        // apply, so the build itself has to cope.
        t->detailing = c.detailing;
        t->vert_disp = c.middle;
        t->complexity = c.complexity;
        t->interval = c.interval;
        t->angle = 0.0;
        // Ends, and reads nothing outside the pictures (the sanitizers watch).
        run.lines(t);
    }
    // Through the property and the file the values are held in range.
    const TAutoWireFrameStrokesTemplate t = newOutlines(0);
    t->setPropertyDouble(PropDetailing, 150);
    EXPECT_EQ(t->detailing, 100);
    t->setPropertyDouble(PropDetailing, -3);
    EXPECT_EQ(t->detailing, 0);
    t->setPropertyDouble(PropMiddle, 140);
    EXPECT_EQ(t->vert_disp, 100.0);
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("AutoWareFrameTemp"));
    StorageData storage;
    t->writeData(e, doc, &storage);
    // The attributes are changed after writing, so the limits seen below come from readData(): 400
    // becomes 100 and -20 becomes 0.
    e.setAttribute(QStringLiteral("detailing"), 400);
    e.setAttribute(QStringLiteral("vert_disp"), -20);
    const TAutoWireFrameStrokesTemplate back = newOutlines(0);
    ASSERT_TRUE(back->readData(e, &storage));
    EXPECT_EQ(back->detailing, 100);
    EXPECT_EQ(back->vert_disp, 0.0);
}

// ------------------------------------------------------------ Gabor ridges

// A dark stripe gives ridge lines along its middle; both parities together
// keep the lines of each.
TEST(Outlines, GaborRidgesFollowADarkStripe)
{
    QImage image = greyImage(64, 64, 255);
    // Columns 30 to 32 are black, so the stripe covers x from 30 to 33 and its middle is 31.5.
    fillRect(image, QRect(30, 0, 3, 64), 0);
    PictureRun run(image);

    // Parity 1 traces the dark lines, 2 the light ones and 0 both, so the three counts can be
    // compared on one picture.
    auto ridges = [&](int parity) {
        const TAutoWireFrameStrokesTemplate t = newOutlines(2);
        t->parity = parity;
        t->clearing_level = 1;
        return run.lines(t);
    };
    const QVector<vCurve> dark = ridges(1);
    ASSERT_FALSE(dark.isEmpty());
    // Every ridge runs down the picture; the longest lies on the stripe's
    // middle (weaker ones follow the filters' side lobes beside it).
    const vCurve* longest = nullptr;
    double longestSpan = 0;
    for (const vCurve& line : dark) {
        const QRectF box = line.getPath().boundingRect();
        if (box.height() > 16) {
            EXPECT_LT(box.width(), box.height() / 4);
        }
        if (box.height() > longestSpan) {
            longestSpan = box.height();
            longest = &line;
        }
    }
    ASSERT_TRUE(longest);
    EXPECT_GT(longestSpan, 32.0);
    // Checks the points of the flattened path rather than the nodes, because Bezier control nodes
    // need not lie on the ridge.
    for (const QPointF& p : longest->getPath().toSubpathPolygons().value(0))
        EXPECT_NEAR(p.x(), 31.5, 2.0);

    // Both parities together: the dark lines and then the light ones.
    EXPECT_EQ(ridges(0).size(), dark.size() + ridges(2).size());

    // A wavelength no filter can have gives no lines and no failure.
    const TAutoWireFrameStrokesTemplate none = newOutlines(2);
    none->depth = 100000;
    EXPECT_TRUE(run.lines(none).isEmpty());
}

// ---------------------------------------------------------------- scribbles

// Stripes of greys 84, 253 and 255 apart on white; the range ends at 254
// (uplimit 1) and is split into bands of 84.
TEST(Outlines, ScribbleBandsCoverTheRangeOnce)
{
    QImage image = greyImage(120, 60, 255);
    // 254 split in three gives 84 by whole-number division, and 3 * 84 = 252 leaves the greys
    // above it over. Grey 84 sits where two bands meet and would be hatched twice if both took it
    // in; 253 sits in the remainder and would be missed if the last band ended at 252.
    fillRect(image, QRect(5, 5, 25, 50), 84);
    fillRect(image, QRect(50, 5, 25, 50), 253);
    PictureRun run(image);
    const TAutoWireFrameStrokesTemplate t = newOutlines(3);
    t->uplimit = 1;
    t->complexity = 3;
    t->angle = 0.0;
    t->interval = 2.0;
    const QVector<vCurve> lines = run.lines(t);
    ASSERT_FALSE(lines.isEmpty());
    bool greyHatched = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF box = nodeBox(lines[i]);
        // White is outside the range.
        EXPECT_LT(box.right(), 80.5);
        greyHatched |= box.left() > 45;
        // No area is hatched by two bands.
        for (int j = i + 1; j < lines.size(); ++j)
            EXPECT_NE(lines[i]->nodes(), lines[j]->nodes()) << i << " " << j;
    }
    EXPECT_TRUE(greyHatched);
}

// Without curviness the lines are the zigzags of the band as polylines;
// with it, Bezier pieces made of the zigzag's points.
TEST(Outlines, ScribbleLinesAreTheBandsZigzags)
{
    QImage image = greyImage(90, 70, 255);
    fillRect(image, QRect(10, 10, 50, 40), 0);
    PictureRun run(image);
    for (double curviness : {0.0, 2.0}) {
        const TAutoWireFrameStrokesTemplate t = newOutlines(3);
        t->uplimit = 128;
        t->angle = 0.0;
        t->interval = 3.0;
        t->curviness = curviness;
        const QVector<vCurve> lines = run.lines(t);

        QList<QPolygonF> zigzags;
        // The expected zigzags come from calling scribble() directly, with the range up to 255 -
        // 128 = 127 and millimetres turned into whole pixels: an interval of 3 gives int(8.49) = 8
        // and a curviness of 2 gives int(5.66) = 5. The test therefore checks how the template
        // converts settings and nodes, not the hatching itself.
        scribble(image, 0, 127, 0, 0, int(3.0 * 2.83), int(curviness * 2.83), 0, 0, 0, zigzags);
        ASSERT_EQ(lines.size(), zigzags.size()) << curviness;
        for (int i = 0; i < lines.size(); ++i) {
            const QPolygonF& z = zigzags[i];
            QVector<vNode> expected;
            if (curviness == 0.0) {
                for (const QPointF& p : z)
                    expected << vNode(p, vNode::Corner);
            } else {
                // The first and last points of a curved zigzag are left out, and from index 1 on
                // they come as a corner followed by two controls. With 9 points the loop takes
                // corners 1 and 4 with controls 2, 3, 5 and 6, and point 7 ends the line as a
                // corner.
                int corner = 1;
                for (; corner < z.size() - 3; corner += 3)
                    expected << vNode(z[corner], vNode::Corner) << vNode(z[corner + 1], vNode::Control)
                             << vNode(z[corner + 2], vNode::Control);
                expected << vNode(z[z.size() - 2], vNode::Corner);
            }
            const QVector<vNode>& got = lines[i]->nodes();
            ASSERT_EQ(got.size(), expected.size()) << curviness << " " << i;
            for (int k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].kind(), expected[k].kind());
                EXPECT_NEAR(got[k].position.x(), expected[k].position.x(), 1e-6);
                EXPECT_NEAR(got[k].position.y(), expected[k].position.y(), 1e-6);
            }
        }
    }
}

// Turned hatching is drawn in the picture's own frame: it stays on the dark area.
TEST(Outlines, TurnedScribblesStayOnTheArea)
{
    QImage image = greyImage(100, 80, 255);
    // The area is off centre in a picture wider than it is high, so lines left in the turned frame
    // or scaled by the wrong side would tend to fall outside it.
    const QRect dark(20, 15, 50, 45);
    fillRect(image, dark, 0);
    PictureRun run(image);
    for (double angle : {30.0, 90.0, -45.0}) {
        const TAutoWireFrameStrokesTemplate t = newOutlines(3);
        t->uplimit = 128;
        t->angle = angle;
        t->interval = 2.0;
        const QVector<vCurve> lines = run.lines(t);
        ASSERT_FALSE(lines.isEmpty()) << angle;
        for (const vCurve& line : lines)
            EXPECT_TRUE(QRectF(dark).adjusted(-2, -2, 2, 2).contains(nodeBox(line))) << angle;
    }
}

// ------------------------------------------------------------ hand strokes

TEST(Outlines, HandStrokesWanderInDarkAreasOnly)
{
    const TAutoWireFrameStrokesTemplate t = newOutlines(0);
    t->detailing = 100;
    t->smoothness = 3;
    PictureRun white(greyImage(60, 60, 255));
    EXPECT_TRUE(white.lines(t).isEmpty());

    QImage image = greyImage(90, 90, 255);
    const QRect dark(20, 20, 50, 50);
    fillRect(image, dark, 0);
    PictureRun run(image);
    // Seeds std::rand so that strokes drawing on it repeat from run to run.
    std::srand(7);
    const QVector<vCurve> lines = run.lines(t);
    ASSERT_FALSE(lines.isEmpty());
    for (const vCurve& line : lines) {
        // Samples 21 points along the curve itself, because control nodes may lie outside the area
        // while the curve stays in it.
        const QPainterPath path = line.getPath();
        for (int i = 0; i <= 20; ++i)
            EXPECT_TRUE(QRectF(dark).adjusted(-3, -3, 3, 3).contains(path.pointAtPercent(i / 20.0)));
    }
    EXPECT_TRUE(t->rasterOverlayValid);
    // The overlay has three times the picture's size each way, 3 * 90 = 270.
    EXPECT_EQ(t->rasterOverlay.size(), QSize(270, 270));
}

// -------------------------------------------------------- settings, files

TEST(Outlines, DefaultsPropertiesAndLists)
{
    const TAutoWireFrameStrokesTemplate t = kindtest::make<TAutoWireFrameStrokesTemplate>();
    EXPECT_EQ(t->objectType(), 0x1001107u);
    EXPECT_EQ(t->caption(), QStringLiteral("Outlines"));
    EXPECT_EQ(t->enabledSteps, 31u);
    EXPECT_EQ(t->getPropertyDouble(PropDepth, 0), 3.0);
    EXPECT_EQ(t->getPropertyDouble(PropDetailing, 0), 90.0);
    EXPECT_EQ(t->getPropertyInt(PropOutlinesType, -1), 0);

    // Depth is shown two above what is stored, and never below 1.
    struct DepthCase {
        double set;
        int stored;
    };
    // Two is taken off, the fraction cut and the result held at 1 or more: 7.9 gives 5.9 and then
    // 5, while 0 gives -2 and then 1.
    for (const DepthCase& c : {DepthCase{2, 1}, DepthCase{0, 1}, DepthCase{7.9, 5}, DepthCase{11, 9}}) {
        t->setPropertyDouble(PropDepth, c.set);
        EXPECT_EQ(t->depth, c.stored) << c.set;
        EXPECT_EQ(t->getPropertyDouble(PropDepth, 0), c.stored + 2.0);
    }
    // A real change asks for new lines, an equal value does not.
    t->needSources = false;
    t->setPropertyDouble(PropSmoothness, t->smoothness);
    t->setPropertyInt(PropParity, t->parity);
    EXPECT_FALSE(t->needSources);
    t->setPropertyDouble(PropCurviness, 1.25);
    EXPECT_TRUE(t->needSources);
    EXPECT_EQ(t->getPropertyDouble(PropCurviness, 0), 1.25);

    const QList<unsigned int> base = StrokesTemplateData().getPropertiesList();
    struct ListCase {
        int type;
        QList<unsigned int> own;
    };
    // The kind's own ids follow those of the base class, and QList compares in order, so the
    // sequence is checked as well as the members. Type 4 is past the four modes and lists the base
    // ids alone, without even PropOutlinesType.
    const ListCase lists[] = {
        {0, {PropOutlinesType, PropDetailing, PropDepth, PropDispersion, PropAngle, PropMiddle, PropSmoothness}},
        {1, {PropOutlinesType, PropDetailing, PropClearingLevel, PropSmoothness}},
        {2, {PropOutlinesType, PropDetailing, PropDepth, PropParity, PropClearingLevel, PropTraceDensity,
             PropSmoothness}},
        {3, {PropOutlinesType, PropComplexity, PropInterval, PropAngle, PropSmoothness, PropCurviness,
             PropVariety}},
        {4, {}}};
    for (const ListCase& c : lists) {
        t->setPropertyInt(PropOutlinesType, c.type);
        EXPECT_EQ(t->getPropertiesList(), base + c.own) << c.type;
    }

    // The factory makes the kind.
    EXPECT_EQ(TObjects::createObject(0x1001107u)->objectType(), 0x1001107u);
}

// The Depth property asks for new lines whenever the value set differs from
// the one it shows (depth + 2), also when it truncates to the stored depth.
TEST(Outlines, ADepthOtherThanTheShownOneAsksForNewLines)
{
    struct Case {
        int depth;
        double set;
        bool flags;
        int stored;
    };
    // Depth 5 is shown as 7. Setting 7.9 stores 5 again but still sets needSources, because 7.9 is
    // not 7; comparing the stored values would miss it.
    const Case cases[] = {
        {1, 3.0, false, 1}, {1, 2.0, true, 1}, {1, 0.0, true, 1}, {1, 3.5, true, 1},
        {5, 7.0, false, 5}, {5, 7.9, true, 5}, {5, 8.0, true, 6}, {5, 3.0, true, 1},
    };
    for (const Case& c : cases) {
        const TAutoWireFrameStrokesTemplate t = kindtest::make<TAutoWireFrameStrokesTemplate>();
        t->depth = c.depth;
        t->needSources = false;
        t->setPropertyDouble(PropDepth, c.set);
        EXPECT_EQ(t->needSources, c.flags) << c.depth << " " << c.set;
        EXPECT_EQ(t->depth, c.stored) << c.depth << " " << c.set;
        EXPECT_EQ(t->getPropertyDouble(PropDepth, 0), c.stored + 2.0) << c.depth << " " << c.set;
    }
}

TEST(Outlines, EverySettingSurvivesItsFile)
{
    const TAutoWireFrameStrokesTemplate t = kindtest::make<TAutoWireFrameStrokesTemplate>();
    AutoWireFrameStrokesTemplateData& d = *t.data();
    d.base_x0 = 1.25;
    d.base_y0 = -2.5;
    d.base_x1 = 3.125;
    d.base_y1 = 4.0625;
    // Detailing, smoothness, clearing level, depth and angle differ from the defaults readData()
    // uses for absent attributes, so a lost one shows up.
    d.detailing = 37;
    d.smoothness = 6;
    d.clearing_level = 4;
    d.outline_type = 3;
    d.mask_gen = true;
    d.depth = 5;
    d.dispersion = 0.375;
    d.angle = 12.5;
    d.vert_disp = 66.25;
    d.parity = 2;
    d.trace_density = 3;
    d.curviness = 0.75;
    d.variety = 35;
    d.complexity = 4;
    // 1.6 has no exact binary form, so the exact comparison below also requires the file text to
    // hold enough digits.
    d.interval = 1.6;

    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("AutoWareFrameTemp"));
    StorageData storage;
    t->writeData(e, doc, &storage);
    const TAutoWireFrameStrokesTemplate back = kindtest::make<TAutoWireFrameStrokesTemplate>();
    ASSERT_TRUE(back->readData(e, &storage));
    const AutoWireFrameStrokesTemplateData& b = *back.data();
    EXPECT_EQ(b.base_x0, 1.25);
    EXPECT_EQ(b.base_y0, -2.5);
    EXPECT_NEAR(b.base_x1, 3.125, 1e-4);
    EXPECT_NEAR(b.base_y1, 4.0625, 1e-4);
    EXPECT_EQ(b.detailing, 37);
    EXPECT_EQ(b.smoothness, 6);
    EXPECT_EQ(b.clearing_level, 4);
    EXPECT_EQ(b.outline_type, 3);
    EXPECT_TRUE(b.mask_gen);
    EXPECT_EQ(b.depth, 5);
    EXPECT_EQ(b.dispersion, 0.375);
    EXPECT_EQ(b.angle, 12.5);
    EXPECT_EQ(b.vert_disp, 66.25);
    EXPECT_EQ(b.parity, 2);
    EXPECT_EQ(b.trace_density, 3);
    // The fraction of the curviness comes back, and so does the interval.
    EXPECT_EQ(b.curviness, 0.75);
    EXPECT_EQ(b.variety, 35);
    EXPECT_EQ(b.complexity, 4);
    EXPECT_EQ(b.interval, 1.6);
    EXPECT_EQ(back->propertiesCode(), t->propertiesCode());

    // Absent attributes take the file defaults.
    QDomElement bare = doc.createElement(QStringLiteral("AutoWareFrameTemp"));
    StrokesTemplateData().writeData(bare, doc, &storage);
    const TAutoWireFrameStrokesTemplate plain = kindtest::make<TAutoWireFrameStrokesTemplate>();
    // A value other than the file default, so that a read which skipped the absent attribute would
    // leave 5 behind.
    plain->detailing = 5;
    ASSERT_TRUE(plain->readData(bare, &storage));
    EXPECT_EQ(plain->detailing, 90);
    EXPECT_EQ(plain->smoothness, 3);
    EXPECT_EQ(plain->clearing_level, 10);
    EXPECT_EQ(plain->depth, 1);
    EXPECT_EQ(plain->angle, 45.0);
    EXPECT_EQ(plain->vert_disp, 50.0);
    EXPECT_EQ(plain->interval, 1.0);
}

// Grouping keys of templates that differ in one setting differ.
TEST(Outlines, GroupingKeysDoNotWrap)
{
    const TAutoWireFrameStrokesTemplate a = kindtest::make<TAutoWireFrameStrokesTemplate>();
    const TAutoWireFrameStrokesTemplate b = kindtest::make<TAutoWireFrameStrokesTemplate>();
    EXPECT_EQ(a->propertiesCode(), b->propertiesCode());
    b->detailing = 91;
    EXPECT_EQ(b->propertiesCode() - a->propertiesCode(), 100000);
    // The type id is widened to qint64 before the multiplication, because 16781575 * 1000000 is
    // far past the 32-bit range. Detailing weighs 100000, so going from 90 to 91 moves the key by
    // exactly that.
    EXPECT_EQ(a->propertiesCode(), qint64(0x1001107) * 1000000 + 90 * 100000 + 6000 + 10000 + 500 + 300 + 200 + 10 + 3);
}

// A build reads the settings and changes none of them.
TEST(Outlines, BuildsLeaveTheSettingsAlone)
{
    QImage image = greyImage(48, 48, 255);
    fillRect(image, QRect(10, 10, 20, 20), 30);
    PictureRun run(image);
    for (int type = 0; type < 4; ++type) {
        const TAutoWireFrameStrokesTemplate t = newOutlines(type);
        // These values lie out of range, so a build that limited a setting by writing it back to
        // the field, rather than to a local copy, would change what own() reads.
        t->detailing = 150;
        t->vert_disp = 130.0;
        t->angle = 0.0;
        // Takes a snapshot of the settings as file text through writeData(), so the fields need
        // not be compared one by one. A new setting has to be added to the name list to be
        // watched.
        auto own = [&t]() {
            QDomDocument doc;
            QDomElement e = doc.createElement(QStringLiteral("AutoWareFrameTemp"));
            StorageData storage;
            t->writeData(e, doc, &storage);
            QStringList values;
            for (const char* name : {"detailing", "smoothness", "clearing_level", "outline_type", "depth",
                                     "dispersion", "angle", "vert_disp", "parity", "trace_density", "curviness",
                                     "variety", "complexity", "interval"})
                values << e.attribute(QLatin1String(name));
            return values;
        };
        const QStringList before = own();
        run.lines(t);
        EXPECT_EQ(own(), before) << type;
    }
}

} // namespace
