// EPS text of a free mesh: the page Ghostscript reads from it, which
// templates and items are written and in which order, solid templates as
// compound paths, strokes of one width joined and broken, filled outlines,
// and the two line styles with their counts.
#include "MeshPaintTestSupport.h"

#include "geometry/vCurveCalculator.h"
#include "geometry/vShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace meshtest;

namespace {

const double Dpi = 300.0;
const QRectF Page(0, 0, Side, Side);

// Page coordinates of the EPS (y up) back in the mesh's.
QPointF meshPoint(const QPointF& p)
{
    return QPointF(p.x(), Side - p.y());
}

QRectF meshBox(const EpsPath& path)
{
    QRectF box;
    for (const QPointF& p : path.points)
        box = box.united(QRectF(meshPoint(p), QSizeF(1e-9, 1e-9)));
    return box;
}

// A template whose strokes all keep one width, as a plain line draws them.
TLinearStrokesTemplate simpleTemplate(const QList<vCurve>& strokes)
{
    TLinearStrokesTemplate t = templateOf(strokes);
    t->multiplier = t->base_width;
    return t;
}

QList<EpsPath> exported(const TFreeMesh& mesh, const ExportParams& params, int* brackets = nullptr)
{
    return parseEps(epsBody(mesh, params), brackets);
}

} // namespace

TEST(MeshEpsTest, GhostscriptReadsThePngsCoverageInsideTheFormsBox)
{
    QUILLION_REQUIRE(!testsupport::findProgram("gs").isEmpty(), "gs");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MeshScene scene;
    const double interval = 2 * Mm;
    const TLinearStrokesTemplate lines = scene.addLines(interval, 0.0);
    scene.build();
    const QImage png = renderImageAsGhostscriptPlacesIt(scene.mesh, Dpi);
    const QString eps = epsFile(scene.mesh, epsParams(Page));
    EXPECT_TRUE(eps.contains("%%BoundingBox: 0 0 100 100\n"));
    const QImage page = ghostscriptPage(eps, dir, Dpi);
    ASSERT_FALSE(page.isNull());
    // The page is the form's box at the resolution asked for.
    ASSERT_EQ(page.size(), png.size());
    EXPECT_NEAR(inkFraction(page) / inkFraction(png), 1.0, 0.02);
    EXPECT_GE(binaryIoU(page, png), 0.95);
    const double height = 12 * interval;
    EXPECT_NEAR(inkFraction(page, QRectF(8, 10, 30, height), Dpi), strokeWidth(lines.data(), 128) / interval, 0.01);
    EXPECT_NEAR(inkFraction(page, QRectF(62, 10, 30, height), Dpi), strokeWidth(lines.data(), 255) / interval, 0.01);
}

TEST(MeshEpsTest, TemplatesAndItemsAreWrittenByIndexAndFromTheLastItem)
{
    // Three templates of two strokes each; stroke j of template i lies at
    // y = 10 + 30 i + 10 j.
    QList<TLinearStrokesTemplate> templates;
    for (int i = 0; i < 3; ++i) {
        const double y = 10.0 + 30 * i;
        templates.append(templateOf({straightStroke({10, y}, {90, y}, 4.0, nullptr),
                                     straightStroke({10, y + 10}, {90, y + 10}, 4.0, nullptr)}));
    }
    const TFreeMesh mesh = meshOf(templates);
    struct Case
    {
        int index;
        QVector<double> ys;
    };
    const Case cases[] = {{-1, {20, 10, 50, 40, 80, 70}}, {0, {20, 10}}, {2, {80, 70}}, {3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ExportParams params = epsParams(Page);
        params.templateIndex = c.index;
        const QList<EpsPath> paths = exported(mesh, params);
        ASSERT_EQ(paths.size(), c.ys.size());
        for (int k = 0; k < paths.size(); ++k) {
            EXPECT_EQ(paths.at(k).paint, "f");
            EXPECT_NEAR(meshBox(paths.at(k)).center().y(), c.ys.at(k), 1e-6);
        }
    }
}

TEST(MeshEpsTest, SolidTemplatesAreCompoundPaths)
{
    // Shapes: one bracket per shape, its curves from the last to the first in
    // the shape's brush. Curves: one bracket round them all, in the template colour.
    TLinearStrokesTemplate shapes = templateOf({}, 2);
    const vCurve a = vCurve::createRect(QRectF(10, 10, 20, 20));
    const vCurve b = vCurve::createRect(QRectF(14, 14, 5, 5));
    shapes->add(vShape(QList<TGraphicsBase>{a, b}, QPen(Qt::NoPen), QBrush(Qt::blue), 1.0));
    shapes->add(vShape(vCurve::createRect(QRectF(60, 10, 20, 20)), QPen(Qt::NoPen), QBrush(Qt::blue), 1.0));
    TLinearStrokesTemplate curves =
        templateOf({vCurve::createRect(QRectF(10, 60, 20, 20)), vCurve::createRect(QRectF(60, 60, 20, 20))}, 2);
    struct Case
    {
        TLinearStrokesTemplate t;
        int brackets;
        QVector<double> xs;
    };
    const Case cases[] = {{shapes, 2, {70, 16.5, 20}}, {curves, 1, {70, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brackets);
        int brackets = 0;
        const QString body = epsBody(meshOf({c.t}), epsParams(Page));
        const QList<EpsPath> paths = parseEps(body, &brackets);
        EXPECT_EQ(brackets, c.brackets);
        EXPECT_EQ(body.count("*U\n"), c.brackets);
        ASSERT_EQ(paths.size(), c.xs.size());
        for (int k = 0; k < paths.size(); ++k) {
            EXPECT_EQ(paths.at(k).paint, "f");
            EXPECT_NEAR(meshBox(paths.at(k)).center().x(), c.xs.at(k), 1e-6);
        }
    }
}

TEST(MeshEpsTest, StrokesOfOneWidthAreJoinedAndBrokenAtCorners)
{
    // Two strokes meeting at (50, 20), seen whole: one path. A stroke with
    // a right-angled corner at (50, 50): when optimising it is cut there and
    // its pieces reduced apart, so the corner stays one; they meet and are
    // written as one path. A stroke with a corner in its hidden stretch:
    // never a dot there.
    const vCurve first = straightStroke({10, 20}, {50, 20}, 1.0, nullptr);
    const vCurve second = straightStroke({50, 20}, {90, 20}, 1.0, nullptr);
    vCurve corner(QVector<QPointF>{{10, 50}, {50, 50}, {50, 90}}, false, QColor(0, 0, 0, 0), Qt::black);
    vCurve hiddenCorner(QVector<QPointF>{{60, 50}, {80, 50}, {80, 70}}, false, QColor(0, 0, 0, 0), Qt::black);
    hiddenCorner->setAuxValues(6, {0.0, 0.5, 1.5, 2.0});
    for (bool optimization : {false, true}) {
        SCOPED_TRACE(optimization);
        const TLinearStrokesTemplate t = simpleTemplate({first, second, corner, hiddenCorner});
        t->base_width = 0.5;
        t->multiplier = 0.5;
        ExportParams params = epsParams(Page);
        params.optimization = optimization;
        const QList<EpsPath> paths = exported(meshOf({t}), params);
        int joined = 0, cornerPieces = 0, hiddenPieces = 0;
        for (const EpsPath& p : paths) {
            EXPECT_EQ(p.paint, "S");
            EXPECT_NEAR(p.width, 0.5 * 2.83, 1e-9);
            EXPECT_TRUE(p.roundCaps);
            const QRectF box = meshBox(p);
            if (box.top() < 30 && box.width() > 79)
                ++joined;
            else if (box.left() < 20 && box.top() > 40) {
                ++cornerPieces;
                EXPECT_TRUE(p.points.contains(QPointF(50, Side - 50)));
            }
            else if (box.left() > 55)
                ++hiddenPieces;
            else
                ADD_FAILURE() << "unexpected path at " << box.x() << "," << box.y();
            // Nothing of the hidden stretch round (80, 50).
            for (const QPointF& q : p.points)
                EXPECT_GT(QLineF(meshPoint(q), QPointF(80, 50)).length(), 9.0);
        }
        EXPECT_EQ(joined, 1);
        EXPECT_EQ(cornerPieces, 1);
        EXPECT_EQ(hiddenPieces, 2);
    }
}

TEST(MeshEpsTest, ALoopOfOneWidthIsClosedOnlyWhenSeenWhole)
{
    // A square loop of four pieces: seen whole it is one closed path; seen
    // along two of its sides, an open one that does not run back across.
    struct Case
    {
        QVector<double> visible;
        QString paint;
        int points;
    };
    const Case cases[] = {{{0.0, 4.0}, "s", 5}, {{0.0, 2.0}, "S", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paint.toStdString());
        vCurve loop = vCurve::createRect(QRectF(20, 20, 40, 40));
        loop.setBrushColor(Qt::black);
        loop->setAuxValues(6, c.visible);
        const QList<EpsPath> paths = exported(meshOf({simpleTemplate({loop})}), epsParams(Page));
        ASSERT_EQ(paths.size(), 1);
        EXPECT_EQ(paths.first().paint, c.paint);
        EXPECT_EQ(paths.first().points.size(), c.points);
    }
}

TEST(MeshEpsTest, FilledOutlinesSpanTheirPartsWithCaps)
{
    // Eight straight pieces from x = 10 to 90, 4 wide, its set unsorted:
    // [2, 3, 0, 1] is [0, 1] and [2, 3]: x 10..20 and 30..40.
    const QVector<double> visible{2.0, 3.0, 0.0, 1.0};
    TLinearStrokesTemplate t = templateOf({piecewiseStroke({10, 50}, {90, 50}, 8, 4.0, &visible)});
    t->curve_cup_back = 0;
    t->dashes_cup = 0;
    const QList<EpsPath> paths = exported(meshOf({t}), epsParams(Page));
    ASSERT_EQ(paths.size(), 2);
    const QRectF a = meshBox(paths.at(0)), b = meshBox(paths.at(1));
    // A round cap at the stroke's start only; the other ends are cut square.
    // The cap is reduced to a few cubic pieces through its points.
    EXPECT_NEAR(a.left(), 8.0, 0.1);
    EXPECT_NEAR(a.right(), 20.0, 1e-6);
    EXPECT_NEAR(b.left(), 30.0, 1e-6);
    EXPECT_NEAR(b.right(), 40.0, 1e-6);
    for (const QRectF& box : {a, b}) {
        EXPECT_NEAR(box.top(), 48.0, 0.05);
        EXPECT_NEAR(box.bottom(), 52.0, 0.05);
    }
    // Both sides of every piece are there: the outline reaches the far end
    // on both sides.
    int farPlus = 0, farMinus = 0;
    for (const QPointF& p : paths.at(1).points) {
        const QPointF q = meshPoint(p);
        farPlus += std::abs(q.x() - 40.0) < 1e-6 && std::abs(q.y() - 48.0) < 1e-6;
        farMinus += std::abs(q.x() - 40.0) < 1e-6 && std::abs(q.y() - 52.0) < 1e-6;
    }
    EXPECT_GE(farPlus, 1);
    EXPECT_GE(farMinus, 1);
}

TEST(MeshEpsTest, AWholeLoopIsOnePathOfTwoRings)
{
    QUILLION_REQUIRE(!testsupport::findProgram("gs").isEmpty(), "gs");
    vCurve loop = vCurve::createCircle(QRectF(30, 30, 40, 40));
    loop.setBrushColor(Qt::black);
    loop.setThicknesFunc(vCurve(QVector<QPointF>{{0, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 4}}, false));
    loop->setAuxValues(6, {0.0, 4.0});
    const TFreeMesh mesh = meshOf({templateOf({loop})});
    const QList<EpsPath> paths = exported(mesh, epsParams(Page));
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths.first().paint, "f");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage page = ghostscriptPage(epsFile(mesh, epsParams(Page)), dir, 150.0);
    ASSERT_FALSE(page.isNull());
    EXPECT_LT(inkFraction(page, QRectF(45, 45, 10, 10), 150.0), 0.01);
    EXPECT_GT(inkFraction(page, QRectF(69.2, 49, 1.6, 2), 150.0), 0.9);
    EXPECT_GT(inkFraction(page, QRectF(49, 29.2, 2, 1.6), 150.0), 0.9);
    EXPECT_NEAR(inkFraction(page), 2 * M_PI * 20 * 4 / (Side * Side), 0.003);
}

TEST(MeshEpsTest, ParallelLinesAreTheSettingsNumberPerMillimetreApart)
{
    // A straight stroke along y = 50, 4.8 mm wide (half 2.4 mm): with one
    // line per millimetre, lines at 0, 1 and 2 mm each side and the edges at
    // 2.4 mm; with two, every half millimetre.
    const double half = 2.4 * Mm;
    for (int perMm : {1, 2}) {
        SCOPED_TRACE(perMm);
        const TFreeMesh mesh = meshOf({templateOf({piecewiseStroke({10, 50}, {90, 50}, 4, 2 * half, nullptr)})});
        ExportParams params = epsParams(Page, 1);
        params.linesOnMm = perMm;
        const QList<EpsPath> paths = exported(mesh, params);
        std::set<long> offsets;
        for (const EpsPath& p : paths) {
            EXPECT_EQ(p.paint, "S");
            const QRectF box = meshBox(p);
            EXPECT_NEAR(box.height(), 0.0, 1e-6);
            EXPECT_NEAR(box.left(), 10.0, 1e-6);
            EXPECT_NEAR(box.right(), 90.0, 1e-6);
            offsets.insert(std::lround((box.top() - 50.0) * 1000));
        }
        std::set<long> expected{0};
        const double spacing = Mm / perMm;
        for (int k = 1; k * spacing < half; ++k) {
            expected.insert(std::lround(k * spacing * 1000));
            expected.insert(-std::lround(k * spacing * 1000));
        }
        expected.insert(std::lround(half * 1000));
        expected.insert(-std::lround(half * 1000));
        EXPECT_EQ(offsets, expected);
        // Each line once, the edge line once a side.
        EXPECT_EQ(paths.size(), int(expected.size()));
    }
}

TEST(MeshEpsTest, AParallelLineBreaksWhereTheStrokeIsNarrowerThanIt)
{
    // 4.4 mm wide at both ends, 1 mm in the middle. The centre line and the
    // lines of the first pass (up to 1 mm off, following the edge in the
    // middle) run through; the lines from 1 to 2 mm and from 2 mm to the
    // edge break in the middle, each side.
    QVector<QPointF> widths;
    for (int i = 0; i <= 20; ++i)
        widths.append(QPointF(0.0, (i >= 8 && i <= 12 ? 1.0 : 4.4) * Mm));
    vCurve stroke = piecewiseStroke({10, 50}, {90, 50}, 4, 1.0, nullptr);
    stroke.setThicknesFunc(vCurve(widths, false));
    ExportParams params = epsParams(Page, 1);
    params.linesOnMm = 1;
    const QList<EpsPath> paths = exported(meshOf({templateOf({stroke})}), params);
    int whole = 0, broken = 0;
    for (const EpsPath& p : paths) {
        const QRectF box = meshBox(p);
        if (box.width() > 79.9) {
            ++whole;
            EXPECT_LE(std::max(std::abs(box.top() - 50.0), std::abs(box.bottom() - 50.0)), Mm + 1e-6);
        } else {
            ++broken;
            EXPECT_TRUE(box.right() < 50.0 || box.left() > 50.0);
            EXPECT_GE(std::min(std::abs(box.top() - 50.0), std::abs(box.bottom() - 50.0)), Mm - 1e-6);
        }
    }
    EXPECT_EQ(whole, 3);
    EXPECT_EQ(broken, 8);
}

TEST(MeshEpsTest, ZigzagsAreTheSettingsNumberPerMillimetre)
{
    // A straight stroke of 28.3 (10 mm), 2 wide.
    struct Case
    {
        double length;
        int perMm;
        int front;
        bool closed;
        int points;
    };
    // With caps: s = int(H half) = 2 pairs a cap (H = 1 / 2.83, half 1), as
    // fewer than 3; each cap adds s + 1 pairs.
    const Case cases[] = {{28.3, 1, 0, false, 22}, {28.3, 2, 0, false, 42}, {5.0, 1, 0, false, 6},
                          {28.3, 1, 1, false, 22 + 2 * 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.perMm << " " << c.front);
        TLinearStrokesTemplate t = templateOf({straightStroke({10, 50}, {10 + c.length, 50}, 2.0, nullptr)});
        t->curve_cup_front = c.front;
        ExportParams params = epsParams(Page, 2);
        params.zigzagOnMm = c.perMm;
        const QList<EpsPath> paths = exported(meshOf({t}), params);
        ASSERT_EQ(paths.size(), 1);
        EXPECT_EQ(paths.first().paint, "S");
        EXPECT_EQ(paths.first().points.size(), c.points);
    }
    // A closed stroke gets no caps, whatever its front value.
    vCurve loop = vCurve::createRect(QRectF(20, 20, 20, 20));
    loop->setClosed(true);
    loop.setBrushColor(Qt::black);
    loop.setThicknesFunc(constantWidth(2.0));
    loop->updateCurve();
    loop->setAuxValues(6, {0.0, double(vCurveCalculator(loop).count())});
    TLinearStrokesTemplate t = templateOf({loop});
    t->curve_cup_front = 1;
    ExportParams params = epsParams(Page, 2);
    const QList<EpsPath> paths = exported(meshOf({t}), params);
    ASSERT_EQ(paths.size(), 1);
    const double perimeter = vCurve(loop).getLength(15);
    const int n = int(std::lround(perimeter / 2.83));
    EXPECT_EQ(paths.first().points.size(), 2 * (n + 1));
}

TEST(MeshEpsTest, AbsurdWidthsAndLengthsWriteABoundedAmount)
{
    // Read from a file, a width of 10^12 points would ask for 10^12 parallel
    // lines, and a stroke 10^9 points long for 10^8 zigzags a millimetre.
    vCurve wide = piecewiseStroke({10, 50}, {20, 50}, 1, 1e12, nullptr);
    ExportParams lines = epsParams(Page, 1);
    const QList<EpsPath> parallel = exported(meshOf({templateOf({wide})}), lines);
    EXPECT_GT(parallel.size(), 100);
    EXPECT_LE(parallel.size(), 2 * 10001 + 1);

    vCurve longStroke = piecewiseStroke({0, 50}, {1e9, 50}, 1, 2.0, nullptr);
    TLinearStrokesTemplate t = templateOf({longStroke});
    t->curve_cup_front = 0;
    const QList<EpsPath> zigzag = exported(meshOf({t}), epsParams(Page, 2));
    ASSERT_EQ(zigzag.size(), 1);
    EXPECT_LE(zigzag.first().points.size(), 2 * (10000 + 1));
}
