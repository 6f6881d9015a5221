// The halftone template: cell grids, the item each cell shows, its turn,
// relief shift and size, worked out here from the picture's own pixels and
// the grid's definition; the guards against degenerate settings; and the
// template's settings in project files.

#include "templates/advanced/THalftoneStrokesTemplate.h"

#include "KindTestSupport.h"

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"

#include <QDomDocument>
#include <QImage>
#include <QLineF>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using kindtest::RectForm;

const double CellMm = 2.83465;
const double Mm = 2.83;
const double Pi = 3.14159265358979323846;
const unsigned int HalftoneType = 0x1001106u;

enum : unsigned int {
    PropItemsAlike = 0x100001u,
    PropCellSize = 0x11000019u,
    PropRotation = 0x1100001au,
    PropParity = 0x1100001bu,
    PropRotationMode = 0x1100001cu,
    PropMorphingMode = 0x1100001du,
    PropItems = 0x1100001eu,
    PropCellWidth = 0x11000051u,
    PropCellHeight = 0x11000052u
};

// A closed polygon of `corners` corners inside the unit circle.
vCurve polygonItem(int corners, double turn = 0.0)
{
    QVector<QPointF> points;
    for (int k = 0; k < corners; ++k) {
        const double a = turn + 2.0 * Pi * k / corners;
        points.append(QPointF(std::cos(a), std::sin(a)));
    }
    return vCurve(points, true);
}

vCurve squareItem(double side = 10.0)
{
    return vCurve(QVector<QPointF>{QPointF(0, 0), QPointF(side, 0), QPointF(side, side), QPointF(0, side)}, true);
}

QImage greyImage(int w, int h, const std::function<int(int, int)>& grey)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int g = grey(x, y);
            image.setPixel(x, y, qRgb(g, g, g));
        }
    return image;
}

int greyOf(QRgb v)
{
    return (11 * qRed(v) + 16 * qGreen(v) + 5 * qBlue(v)) >> 5;
}

// A form of `columns` x `rows` cells of 1 mm with a picture laid exactly over
// it. Its size in pixels is chosen so that no cell centre falls on a pixel
// border inside the picture.
struct Screen
{
    int columns;
    int rows;
    double W;
    double H;
    QImage image;
    RectForm rect;
    TPict picture;

    Screen(int c, int r, const QImage& img)
        : columns(c), rows(r), W(c * CellMm), H(r * CellMm), image(img), rect(W, H),
          picture(img, img.width() / W, img.height() / H)
    {
    }

    // The pixel under a scene point, by truncation, the edges reading the last pixel.
    QRgb pixelAt(const QPointF& p) const
    {
        const int x = std::min(int(std::floor(p.x() / W * image.width())), image.width() - 1);
        const int y = std::min(int(std::floor(p.y() / H * image.height())), image.height() - 1);
        return image.pixel(x, y);
    }

    RenderStrokesData context(unsigned int steps)
    {
        RenderStrokesData ctx;
        ctx.formCalculator = &rect.form;
        ctx.sourcePict = picture;
        ctx.stepMask = steps;
        return ctx;
    }

    void build(const THalftoneStrokesTemplate& t, unsigned int steps = 47)
    {
        RenderStrokesData ctx = context(steps);
        t.setNeedRender(RenderAll);
        t.buildStrokes(&ctx);
    }

    // The grey range the cells are told apart in: every pixel under the form
    // but the last column and row.
    QPair<int, int> greyRange() const
    {
        int lo = 255;
        int hi = 0;
        for (int y = 0; y + 1 < image.height(); ++y)
            for (int x = 0; x + 1 < image.width(); ++x) {
                lo = std::min(lo, greyOf(image.pixel(x, y)));
                hi = std::max(hi, greyOf(image.pixel(x, y)));
            }
        if (hi - lo < 1)
            return qMakePair(0, 255);
        return qMakePair(lo, hi);
    }

    unsigned int normalised(const QPointF& p) const
    {
        const QPair<int, int> range = greyRange();
        const double z = double(greyOf(pixelAt(p)) - range.first) * 255.0 / (range.second - range.first);
        return z > 0 ? unsigned(z) : 0u;
    }
};

// A cell position in unit coordinates and the index within its own sub-grid.
struct Cell
{
    QPointF unit;
    int sub;
};

// The cell positions of a parity, from the grid's definition.
QVector<Cell> cellsOf(int parity, int c, int r)
{
    QVector<Cell> cells;
    auto odd = [&] {
        int k = 0;
        for (int j = 1; j < r; ++j)
            for (int i = 1; i < c; ++i)
                cells.append(Cell{QPointF((i + 0.5) / c, (j + 0.5) / r), k++});
    };
    auto even = [&] {
        int k = 0;
        for (int j = 0; j < r; ++j)
            for (int i = 0; i < c; ++i)
                cells.append(Cell{QPointF((i + 1.0) / c, (j + 1.0) / r), k++});
    };
    if (parity == 0 || parity == 1)
        odd();
    if (parity == 0 || parity == 2)
        even();
    return cells;
}

THalftoneStrokesTemplate newHalftone(const QList<vCurve>& items)
{
    const THalftoneStrokesTemplate t = kindtest::make<THalftoneStrokesTemplate>();
    for (const vCurve& item : items)
        t.insertBasicItemTo(item);
    return t;
}

QPointF sceneOf(const Screen& s, const QPointF& unit)
{
    return QPointF(unit.x() * s.W, unit.y() * s.H);
}

// ------------------------------------------------------------------- grids

struct GridCase
{
    int parity;
    double cellMm;
    double formW;
    double formH;
};

class HalftoneGrid : public ::testing::TestWithParam<GridCase>
{
};

TEST_P(HalftoneGrid, CountsCellPositionsOfTheParity)
{
    const GridCase g = GetParam();
    RectForm rect(g.formW, g.formH);
    const THalftoneStrokesTemplate t = newHalftone({squareItem()});
    t->setPropertyDouble(PropCellSize, g.cellMm);
    t->setPropertyInt(PropParity, g.parity);
    EXPECT_EQ(t->itemsCount(), 0) << "nothing before the first build";
    RenderStrokesData ctx;
    ctx.formCalculator = &rect.form;
    ctx.stepMask = 1;
    t.buildStrokes(&ctx);

    const double c = g.cellMm > 0 ? std::round(g.formW / (g.cellMm * CellMm)) : 0;
    const double r = g.cellMm > 0 ? std::round(g.formH / (g.cellMm * CellMm)) : 0;
    int expected = 0;
    if (c >= 1 && r >= 1 && (g.parity >= 0 && g.parity <= 2))
        expected = cellsOf(g.parity, int(c), int(r)).size();
    EXPECT_EQ(t->itemsCount(), expected);
    // Without a picture no cell is visible.
    EXPECT_EQ(t->source_curves->getChildsCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, HalftoneGrid,
    ::testing::Values(GridCase{0, 1.0, 56.7, 28.3}, GridCase{1, 1.0, 56.7, 28.3}, GridCase{2, 1.0, 56.7, 28.3},
                      GridCase{2, 2.5, 100.0, 40.0}, GridCase{0, 0.7, 30.0, 90.0}, GridCase{1, 10.0, 30.0, 90.0},
                      // A form narrower than half a cell has no cells.
                      GridCase{0, 1.0, 1.3, 50.0}, GridCase{2, 1.0, 50.0, 1.3},
                      // A cell size of 0 or less makes no cells.
                      GridCase{0, 0.0, 50.0, 50.0}, GridCase{2, -1.0, 50.0, 50.0},
                      // An unknown parity has no positions.
                      GridCase{7, 1.0, 50.0, 50.0}));

TEST(HalftoneTemplate, AbsurdCellCountsAreRefused)
{
    RectForm rect(1000.0, 1000.0);
    for (double size : {1e-6, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        const THalftoneStrokesTemplate t = newHalftone({squareItem()});
        t->cell_size = size;
        t->cell_height = size;
        RenderStrokesData ctx;
        ctx.formCalculator = &rect.form;
        ctx.stepMask = 1;
        t.buildStrokes(&ctx);
        EXPECT_EQ(t->itemsCount(), 0) << size;
    }
}

// -------------------------------------------------------- items from grey

// Four items with different corner counts on a 2-D ramp, sharp choice:
// the item of each cell follows the normalised grey of the pixel under its
// centre, invisible cells excepted.
TEST(HalftoneTemplate, SharpChoiceFollowsTheNormalisedGrey)
{
    Screen s(20, 10, greyImage(197, 97, [](int x, int y) { return 30 + x * 150 / 196 + y * 40 / 96; }));
    const QList<vCurve> items{polygonItem(3), polygonItem(4), polygonItem(5), polygonItem(6)};
    const THalftoneStrokesTemplate t = newHalftone(items);
    t->setPropertyInt(PropMorphingMode, 0);
    t->setPropertyInt(PropParity, 0);
    // A darkness window that hides the lightest cells.
    t->uplimit = 40;
    s.build(t, 1);

    const QVector<Cell> cells = cellsOf(0, 20, 10);
    ASSERT_EQ(t->itemsCount(), cells.size());
    int visible = 0;
    for (int i = 0; i < cells.size(); ++i) {
        const QPointF p = sceneOf(s, cells.at(i).unit);
        const bool shown = 255 - greyOf(s.pixelAt(p)) >= 40;
        QTransform placement;
        const TGraphicsBase item = t->itemAt(i, placement);
        ASSERT_EQ(!item.isNull(), shown) << "cell " << i;
        if (!shown)
            continue;
        ++visible;
        const int k = std::min(int(s.normalised(p) / (255 / 4)), 3);
        EXPECT_EQ(item, TGraphicsBase(t.basicItems()->childAt(k))) << "cell " << i;
        // The item's box is centred on the cell.
        const QPointF centre = placement.map(vCurve(item)->boundingRect().center());
        EXPECT_NEAR(centre.x(), cells.at(i).unit.x(), 1e-9);
        EXPECT_NEAR(centre.y(), cells.at(i).unit.y(), 1e-9);
    }
    EXPECT_GT(visible, 50);
    EXPECT_LT(visible, cells.size());
    EXPECT_EQ(t->source_curves->getChildsCount(), visible);
}

// The size of every drawn item from the darkness under it: null_in_cut 0
// scales the maximum size, the minimum holds below, and the full alpha of no
// mask takes 255/256 of it.
TEST(HalftoneTemplate, ItemSizesFollowTheDarknessOnARamp)
{
    Screen s(20, 10, greyImage(197, 97, [](int x, int y) { return std::min(255, x * 255 / 196 + y / 8); }));
    const THalftoneStrokesTemplate t = newHalftone({squareItem()});
    t->setPropertyInt(PropParity, 2);
    t->null_in_cut = 0;
    t->multiplier = 0.9;
    t->base_width = 0.05;
    s.build(t);

    const QVector<Cell> cells = cellsOf(2, 20, 10);
    QList<TGraphicsBase> drawn = t->children();
    ASSERT_EQ(drawn.size(), cells.size());
    for (const Cell& cell : cells) {
        const QPointF p = sceneOf(s, cell.unit);
        const int m = 255 - greyOf(s.pixelAt(p));
        const double size = std::max(0.9 * m / 255.0, 0.05) * 255.0 / 256.0 * Mm;
        bool found = false;
        for (const TGraphicsBase& item : drawn) {
            const QRectF box = vCurve(item)->boundingRect();
            if (std::abs(box.center().x() - p.x()) > 1e-6 || std::abs(box.center().y() - p.y()) > 1e-6)
                continue;
            found = true;
            EXPECT_NEAR(box.width(), size, 1e-6) << "cell at " << p.x() << "," << p.y();
            EXPECT_NEAR(box.height(), size, 1e-6);
        }
        EXPECT_TRUE(found) << "no item at " << p.x() << "," << p.y();
    }
    // The next render starts from the cells again.
    EXPECT_TRUE(t->needSources);
}

// With null_in_cut 1 the size starts at the lower limit: darkness below it
// gives the minimum size, or nothing without one.
TEST(HalftoneTemplate, LowerLimitStartsTheSizeScale)
{
    Screen s(10, 5, greyImage(97, 47, [](int x, int) { return x * 255 / 96; }));
    for (double minimum : {0.0, 0.2}) {
        const THalftoneStrokesTemplate t = newHalftone({squareItem()});
        t->setPropertyInt(PropParity, 2);
        t->null_in_cut = 1;
        t->uplimit = 100;
        t->multiplier = 1.0;
        t->base_width = minimum;
        s.build(t);
        int expected = 0;
        for (const Cell& cell : cellsOf(2, 10, 5)) {
            const int m = 255 - greyOf(s.pixelAt(sceneOf(s, cell.unit)));
            if (m < 100)
                continue; // hidden by the window itself
            const double size = std::max(1.0 * (m - 100) / 155.0, minimum) * 255.0 / 256.0;
            if (size >= 0.0001)
                ++expected;
        }
        EXPECT_EQ(t->getChildsCount(), expected) << minimum;
    }
}

// Parity 2 puts its last column on the form's right edge and its last row on
// the bottom edge: those centres read the picture's last pixels.
TEST(HalftoneTemplate, CentresOnTheFarEdgesReadTheLastPixels)
{
    Screen s(8, 6, greyImage(81, 61, [](int x, int) { return x == 80 ? 0 : 255; }));
    const THalftoneStrokesTemplate t = newHalftone({squareItem()});
    t->setPropertyInt(PropParity, 2);
    t->uplimit = 128;
    s.build(t, 1);
    int visible = 0;
    for (int i = 0; i < t->itemsCount(); ++i) {
        QTransform placement;
        if (!t->itemAt(i, placement).isNull()) {
            ++visible;
            EXPECT_EQ(i % 8, 7) << "only the last column lies on the dark pixels";
        }
    }
    EXPECT_EQ(visible, 6);
}

// Parity 3 scatters points over a grid ten times finer than the cells: a
// black fine pixel keeps its point one time in two, a white one one time in 258.
TEST(HalftoneTemplate, ScatteredPointsFollowTheDarkness)
{
    Screen s(30, 20, greyImage(301, 201, [](int x, int) { return x < 150 ? 0 : 255; }));
    const THalftoneStrokesTemplate t = newHalftone({squareItem()});
    t->setPropertyInt(PropParity, 3);
    std::srand(20240611);
    s.build(t, 1);

    const int fineColumns = 300;
    const int fineRows = 200;
    int dark = 0;
    int light = 0;
    for (int i = 0; i < t->itemsCount(); ++i) {
        QTransform placement;
        const TGraphicsBase item = t->itemAt(i, placement);
        ASSERT_FALSE(item.isNull()) << "every scattered point lies on the picture";
        // Each point sits at the centre of its fine pixel.
        const QPointF c = placement.map(vCurve(item)->boundingRect().center());
        const double fx = c.x() * fineColumns - 0.5;
        const double fy = c.y() * fineRows - 0.5;
        EXPECT_NEAR(fx, std::round(fx), 1e-6);
        EXPECT_NEAR(fy, std::round(fy), 1e-6);
        (fx < fineColumns / 2 ? dark : light) += 1;
    }
    const double half = fineColumns / 2.0 * fineRows;
    const double darkOdds = 1.0 / 2.0;
    const double lightOdds = 1.0 / 258.0;
    EXPECT_NEAR(dark, half * darkOdds, 5.0 * std::sqrt(half * darkOdds * (1 - darkOdds)));
    EXPECT_NEAR(light, half * lightOdds, 5.0 * std::sqrt(half * lightOdds * (1 - lightOdds)) + 1.0);
}

// ----------------------------------------------------- turns and relief

TEST(HalftoneTemplate, StepRotationTurnsEachCellByItsIndexInItsSubGrid)
{
    Screen s(12, 6, greyImage(121, 61, [](int x, int) { return 40 + x; }));
    const THalftoneStrokesTemplate t = newHalftone({squareItem()});
    t->setPropertyInt(PropParity, 0);
    t->setPropertyDouble(PropRotation, 15);
    t->setPropertyInt(PropRotationMode, 1);
    s.build(t, 1);

    const QVector<Cell> cells = cellsOf(0, 12, 6);
    ASSERT_EQ(t->itemsCount(), cells.size());
    for (int i = 0; i < cells.size(); i += 7) {
        QTransform placement;
        ASSERT_FALSE(t->itemAt(i, placement).isNull());
        // Into the scene, where the cells are square.
        const QTransform scene = placement * QTransform::fromScale(s.W, s.H);
        const double expected = cells.at(i).sub * 15.0 * Pi / 180.0;
        const double angle = std::atan2(scene.m12(), scene.m11());
        EXPECT_NEAR(kindtest::angleGap(angle, expected), 0.0, 1e-9) << "cell " << i;
        // A turn, not a shear: the axes stay square and equally long.
        EXPECT_NEAR(scene.m11() * scene.m21() + scene.m12() * scene.m22(), 0.0, 1e-9);
        EXPECT_NEAR(std::hypot(scene.m11(), scene.m12()), std::hypot(scene.m21(), scene.m22()), 1e-9);
    }
}

TEST(HalftoneTemplate, ReliefShiftsEachItemByTheGreyUnderIt)
{
    Screen s(10, 5, greyImage(97, 47, [](int x, int y) { return (x * 2 + y) % 256; }));
    const THalftoneStrokesTemplate plain = newHalftone({squareItem()});
    const THalftoneStrokesTemplate raised = newHalftone({squareItem()});
    for (const THalftoneStrokesTemplate& t : {plain, raised})
        t->setPropertyInt(PropParity, 2);
    raised->enbl_basrelief = true;
    raised->bsrf_rise = 7.0;
    raised->bsrf_random = 0.0;
    s.build(plain, 1);
    s.build(raised, 1);

    const QVector<Cell> cells = cellsOf(2, 10, 5);
    for (int i = 0; i < cells.size(); ++i) {
        QTransform a;
        QTransform b;
        if (plain->itemAt(i, a).isNull())
            continue;
        ASSERT_FALSE(raised->itemAt(i, b).isNull());
        const int g = greyOf(s.pixelAt(sceneOf(s, cells.at(i).unit)));
        const double dy = (g / 255.0) * 7.0 * 255.0 / 100.0 * -Mm;
        // The shift is made in the item's own coordinates, before the placement.
        const QPointF corner(10, 10);
        const QPointF moved = a.map(corner + QPointF(0, dy));
        EXPECT_NEAR(b.map(corner).x(), moved.x(), 1e-9) << i;
        EXPECT_NEAR(b.map(corner).y(), moved.y(), 1e-9) << i;
    }
}

// ------------------------------------------------------------- blending

TEST(HalftoneTemplate, SmoothMorphingBlendsNeighbouringItems)
{
    Screen s(10, 5, greyImage(97, 47, [](int x, int) { return std::max(0, x - 20) * 255 / 76; }));
    const vCurve square = polygonItem(4, Pi / 4);
    // Its node nearest to the square's first is its last one.
    const vCurve diamond = polygonItem(4, Pi * 100.0 / 180.0);
    const THalftoneStrokesTemplate t = newHalftone({square, diamond});
    EXPECT_TRUE(t->getPropertyBool(PropItemsAlike, false));
    t->setPropertyInt(PropParity, 2);
    s.build(t, 1);

    int nearest = 0;
    for (int k = 1; k < 4; ++k) {
        const QPointF start = square->nodes().first().position;
        if (QLineF(diamond->nodes().at(k).position, start).length()
            < QLineF(diamond->nodes().at(nearest).position, start).length())
            nearest = k;
    }
    ASSERT_EQ(nearest, 3);

    // The darkest cells have z = 0: item 0 exactly.
    const QVector<Cell> cells = cellsOf(2, 10, 5);
    bool sawDark = false;
    for (int i = 0; i < cells.size(); ++i) {
        const QPointF p = sceneOf(s, cells.at(i).unit);
        QTransform placement;
        const TGraphicsBase item = t->itemAt(i, placement);
        ASSERT_FALSE(item.isNull());
        const vCurve blend(item);
        const unsigned int z = s.normalised(p);
        // Two items: one step of 256 levels.
        const unsigned int h = z / 256;
        const double w = (z - h * 256.0) / 256.0;
        ASSERT_EQ(blend->nodesCount(), 4);
        for (int k = 0; k < 4; ++k) {
            // Item 1 turned to start at its node nearest to item 0's start.
            const QPointF b = diamond->nodes().at((k + nearest) % 4).position;
            const QPointF expected = square->nodes().at(k).position * (1 - w) + b * w;
            EXPECT_NEAR(blend->nodes().at(k).position.x(), expected.x(), 1e-12) << i << " " << k;
            EXPECT_NEAR(blend->nodes().at(k).position.y(), expected.y(), 1e-12) << i << " " << k;
        }
        if (z == 0) {
            sawDark = true;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(blend->nodes().at(k).position, square->nodes().at(k).position);
        }
    }
    EXPECT_TRUE(sawDark);

    // Items of different node kinds are chosen sharply instead.
    const THalftoneStrokesTemplate mixed = newHalftone({square, polygonItem(5)});
    EXPECT_FALSE(mixed->getPropertyBool(PropItemsAlike, true));
    mixed->setPropertyInt(PropParity, 2);
    s.build(mixed, 1);
    for (int i = 0; i < mixed->itemsCount(); ++i) {
        QTransform placement;
        const TGraphicsBase item = mixed->itemAt(i, placement);
        EXPECT_TRUE(item == TGraphicsBase(square) || item == TGraphicsBase(mixed.basicItems()->childAt(1)));
    }
}

// 256 items and more make the grey steps single levels instead of dividing
// by zero, in both choices.
TEST(HalftoneTemplate, ManyItemsPickWithoutDividingByZero)
{
    Screen s(10, 5, greyImage(97, 47, [](int x, int y) { return (x * 5 + y) % 256; }));
    for (int mode : {0, 1}) {
        QList<vCurve> items;
        for (int k = 0; k < 300; ++k)
            items.append(polygonItem(4, k * 0.001));
        const THalftoneStrokesTemplate t = newHalftone(items);
        t->setPropertyInt(PropMorphingMode, mode);
        t->setPropertyInt(PropParity, 2);
        s.build(t);
        const QVector<Cell> cells = cellsOf(2, 10, 5);
        for (int i = 0; i < cells.size(); ++i) {
            QTransform placement;
            const TGraphicsBase item = t->itemAt(i, placement);
            ASSERT_FALSE(item.isNull());
            if (mode == 0) {
                const unsigned int z = s.normalised(sceneOf(s, cells.at(i).unit));
                EXPECT_EQ(item, TGraphicsBase(t.basicItems()->childAt(int(std::min(z, 299u)))));
            }
        }
        EXPECT_GT(t->getChildsCount(), 0);
    }
}

// ------------------------------------------------------------------ mask

TEST(HalftoneTemplate, GroupMaskHidesTheCellsItLeavesOut)
{
    Screen s(10, 6, greyImage(97, 59, [](int x, int) { return 40 + x; }));
    const THalftoneStrokesTemplate t = newHalftone({squareItem()});
    t->setPropertyInt(PropParity, 1);
    TStrokesGroup group;
    group->addTemplate(t);
    // The left half of the form, its edge between two columns of centres.
    const vCurve half = vCurve::createRect(QRectF(-5, -5, s.W * 0.5 + 5, s.H + 10));
    group->setMaskEnabled(true);
    group->vectorMaskIntf()->paintMask(4.0, QRectF(), QList<TGraphicsBase>{half});
    ASSERT_FALSE(group->maskImage().isNull());

    RenderStrokesData ctx = s.context(1);
    ctx.maskData = group->maskData();
    t.setNeedRender(RenderAll);
    t.buildStrokes(&ctx);
    const QVector<Cell> cells = cellsOf(1, 10, 6);
    ASSERT_EQ(t->itemsCount(), cells.size());
    for (int i = 0; i < cells.size(); ++i) {
        QTransform placement;
        const bool inside = cells.at(i).unit.x() < 0.5;
        EXPECT_EQ(!t->itemAt(i, placement).isNull(), inside) << "cell " << i;
    }
}

// --------------------------------------------------------- the free mesh

// A free mesh raises the cell size of its build to its minimum; the setting
// stays as the user left it.
TEST(HalftoneTemplate, FreeMeshMinimumAppliesWithoutRewritingTheSetting)
{
    RectForm rect(100, 100);
    const THalftoneStrokesTemplate t = newHalftone({squareItem()});
    t->setPropertyInt(PropParity, 2);
    TFreeMesh mesh;
    mesh->addTemplate(t);
    mesh->setTransform(QTransform::fromScale(1000, 1000));
    const QRectF r = mesh->transform().mapRect(mesh->boundingRect());
    const double minimum = (r.width() / Mm) * (r.height() / Mm) / 100000.0;
    ASSERT_GT(minimum, 1.0);

    RenderStrokesData ctx;
    ctx.formCalculator = &rect.form;
    ctx.stepMask = 1;
    t.setNeedRender(RenderAll);
    t.buildStrokes(&ctx);
    EXPECT_DOUBLE_EQ(t->cell_size, 1.0);
    EXPECT_DOUBLE_EQ(t->cell_height, 1.0);
    const int c = int(std::round(100.0 / (minimum * CellMm)));
    EXPECT_EQ(t->itemsCount(), c * c);

    // Set through the panel, the size is raised to the minimum.
    t->setPropertyDouble(PropCellSize, 0.5);
    EXPECT_DOUBLE_EQ(t->cell_size, minimum);
    EXPECT_DOUBLE_EQ(t->cell_height, minimum);
}

// ------------------------------------------------------------ properties

TEST(HalftoneTemplate, SettersStoreAndFlagOnlyRealChanges)
{
    const THalftoneStrokesTemplate t = newHalftone({squareItem()});
    auto flagged = [&](const std::function<void()>& change) {
        t->needSources = false;
        change();
        return t->needSources;
    };
    EXPECT_TRUE(flagged([&] { t->setPropertyDouble(PropCellSize, 2.5); }));
    EXPECT_DOUBLE_EQ(t->getPropertyDouble(PropCellWidth, 0), 2.5);
    EXPECT_DOUBLE_EQ(t->getPropertyDouble(PropCellHeight, 0), 2.5);
    EXPECT_FALSE(flagged([&] { t->setPropertyDouble(PropCellSize, 2.5); }));
    EXPECT_TRUE(flagged([&] { t->setPropertyDouble(PropCellHeight, 3.0); }));
    EXPECT_DOUBLE_EQ(t->getPropertyDouble(PropCellSize, 0), 2.5);
    EXPECT_TRUE(flagged([&] { t->setPropertyDouble(PropRotation, 15.7); }));
    EXPECT_EQ(t->rotation_mul, 15);
    EXPECT_DOUBLE_EQ(t->getPropertyDouble(PropRotation, 0), 15.0);
    EXPECT_FALSE(flagged([&] { t->setPropertyDouble(PropRotation, 15.0); }));
    for (unsigned int id : {PropParity, PropRotationMode, PropMorphingMode}) {
        EXPECT_TRUE(flagged([&] { t->setPropertyInt(id, 2); })) << id;
        EXPECT_EQ(t->getPropertyInt(id, -1), 2);
        EXPECT_FALSE(flagged([&] { t->setPropertyInt(id, 2); })) << id;
    }
    EXPECT_EQ(t->boundingRect(), QRectF(0, 0, 1, 1));

    const QList<unsigned int> list = t->getPropertiesList();
    const QList<unsigned int> own{PropRotation, PropCellSize, PropParity, PropRotationMode, PropMorphingMode, PropItems};
    ASSERT_GE(list.size(), own.size());
    EXPECT_EQ(list.mid(list.size() - own.size()), own);
    const THalftoneStrokesTemplate clone(t->cloneStrokes());
    ASSERT_FALSE(clone.isNull());
    EXPECT_FALSE(clone->getPropertiesList().contains(PropCellSize));
}

TEST(HalftoneTemplate, GroupingKeyKeepsTheTypeCodeWhole)
{
    const THalftoneStrokesTemplate t = newHalftone({});
    t->cell_size = 1.5;
    t->rotation_mul = 30;
    t->parity = 2;
    t->morphing_mode = 1;
    t->rotation_mode = 1;
    const qint64 expected = qint64(HalftoneType) * 100000 + 15000 + 30000 + 200 + 10 + 1;
    EXPECT_EQ(t->propertiesCode(), expected);
    EXPECT_EQ(t->propertiesCode() / 100000, qint64(HalftoneType));
}

TEST(HalftoneTemplate, ItemChangesDropThePreparedCells)
{
    Screen s(4, 4, greyImage(37, 37, [](int, int) { return 0; }));
    const THalftoneStrokesTemplate t = newHalftone({squareItem()});
    s.build(t, 1);
    ASSERT_GT(t->itemsCount(), 0);
    t->needSources = false;
    t.insertBasicItemTo(0, polygonItem(3));
    EXPECT_EQ(t->itemsCount(), 0);
    EXPECT_TRUE(t->needSources);
    EXPECT_EQ(t.basicItems()->getChildsCount(), 2);
    s.build(t, 1);
    ASSERT_GT(t->itemsCount(), 0);
    t.removeBasicItemAt(5);
    EXPECT_GT(t->itemsCount(), 0) << "an index past the end removes nothing";
    t.removeBasicItemAt(0);
    EXPECT_EQ(t->itemsCount(), 0);
    EXPECT_EQ(t.basicItems()->getChildsCount(), 1);

    // Without items nothing is drawn.
    const THalftoneStrokesTemplate empty = newHalftone({});
    s.build(empty);
    EXPECT_EQ(empty->itemsCount(), 0);
    EXPECT_EQ(empty->getChildsCount(), 0);
}

// ------------------------------------------------------------------ files

QDomElement written(const TGraphicsBase& object, QDomDocument& doc)
{
    StorageData storage;
    return object->createDomElement(TObjects::typeToStr(object->objectType()), doc, &storage);
}

THalftoneStrokesTemplate readBack(QDomElement element)
{
    StorageData storage;
    return THalftoneStrokesTemplate(TGraphicsBase(vEnvironment::readObject(element, &storage)));
}

TEST(HalftoneTemplate, EverySettingSurvivesSaving)
{
    const vCurve open = vCurve(QVector<QPointF>{QPointF(0, 0), QPointF(3, 1), QPointF(1, 4)}, false);
    open.setPenColor(QColor(Qt::red));
    const THalftoneStrokesTemplate t = newHalftone({polygonItem(5), open});
    t->base_x0 = 1.25;
    t->base_y0 = -2.5;
    t->base_x1 = 3.0;
    t->base_y1 = 4.125;
    t->cell_size = 1.75;
    t->cell_height = 2.25;
    t->rotation_mul = 33;
    t->parity = 3;
    t->morphing_mode = 0;
    t->rotation_mode = 2;

    QDomDocument doc;
    const THalftoneStrokesTemplate back = readBack(written(t, doc));
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back->objectType(), HalftoneType);
    EXPECT_DOUBLE_EQ(back->base_x0, 1.25);
    EXPECT_DOUBLE_EQ(back->base_y0, -2.5);
    EXPECT_DOUBLE_EQ(back->base_x1, 3.0);
    EXPECT_DOUBLE_EQ(back->base_y1, 4.125);
    EXPECT_DOUBLE_EQ(back->cell_size, 1.75);
    EXPECT_DOUBLE_EQ(back->cell_height, 2.25);
    EXPECT_EQ(back->rotation_mul, 33);
    EXPECT_EQ(back->parity, 3);
    EXPECT_EQ(back->morphing_mode, 0);
    EXPECT_EQ(back->rotation_mode, 2);
    ASSERT_EQ(back.basicItems()->getChildsCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const vCurve item(back.basicItems()->childAt(i));
        const vCurve source(t.basicItems()->childAt(i));
        EXPECT_TRUE(item->isClosed()) << "items are read as closed shapes";
        EXPECT_EQ(item->penColor(), QColor(Qt::black));
        EXPECT_EQ(item->brushColor(), QColor(Qt::black));
        ASSERT_EQ(item->nodesCount(), source->nodesCount());
        for (int k = 0; k < item->nodesCount(); ++k)
            EXPECT_NEAR(QLineF(item->nodes().at(k).position, source->nodes().at(k).position).length(), 0.0, 1e-3);
    }
    EXPECT_EQ(back->itemsCount(), 0);
}

TEST(HalftoneTemplate, ReadingDefaultsAndRejections)
{
    QDomDocument doc;
    QDomElement element = written(newHalftone({squareItem()}), doc);
    for (const char* name : {"morphing_mode", "cell_height"})
        element.removeAttribute(QLatin1String(name));
    element.setAttribute(QStringLiteral("cell_size"), QStringLiteral("3"));
    const THalftoneStrokesTemplate back = readBack(element);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->morphing_mode, 0) << "a file without the mode reads as sharp";
    EXPECT_DOUBLE_EQ(back->cell_size, 3.0);
    EXPECT_DOUBLE_EQ(back->cell_height, 3.0);

    // Without its items the element is no halftone.
    QDomElement bare = written(newHalftone({squareItem()}), doc);
    bare.removeChild(bare.firstChildElement(QStringLiteral("Objects")));
    EXPECT_TRUE(readBack(bare).isNull());

    // Items that are no group are refused as well.
    QDomElement wrong = written(newHalftone({squareItem()}), doc);
    QDomElement objects = wrong.firstChildElement(QStringLiteral("Objects"));
    objects.setAttribute(QStringLiteral("type"), QString::number(0x1002400u));
    EXPECT_TRUE(readBack(wrong).isNull());
}

// A group holding a halftone record as the old writer laid it out, `depth`
// groups deep: the template's common part, then its basic items, which
// `items` writes (a group of its own, or a reference to an earlier
// record), and the kind's settings.
QByteArray oldHalftoneInGroups(int depth, const std::function<void(testsupport::StreamBuilder&)>& items)
{
    testsupport::StreamBuilder s(104005);
    s.cls("TGraphGroup", 1).cls("THalftoneStrokesTemplate", 7);
    std::function<void(int)> level = [&](int d) {
        if (d > 0) {
            s.group(1, -1, "around", 1, [&] { level(d - 1); });
            return;
        }
        kindtest::oldTemplatePart(s, 7, "old halftone");
        items(s);
        s.ext(1.25).ext(-2.5).ext(3.0).ext(4.125).ext(1.75);
        s.i32(33).i32(3).i32(0);
        s.ext(0.0).ext(0.0).ext(0.0);
        s.i32(2).i32(0).i32(0);
        s.boolean(false).boolean(false).boolean(false);
    };
    level(depth);
    return s.build();
}

// The halftone a group holds, however deep.
THalftoneStrokesTemplate halftoneIn(const TGraphicsBase& group)
{
    if (group.isNull())
        return THalftoneStrokesTemplate(TGraphicsBase());
    if (group->objectType() == HalftoneType)
        return THalftoneStrokesTemplate(group);
    return group->getChildsCount() == 1 ? halftoneIn(group->childAt(0)) : THalftoneStrokesTemplate(TGraphicsBase());
}

// Reads the halftone from the old stream and saves the group around it:
// the items kept, the warning and what the save writes.
void readAndSave(int depth, const std::function<void(testsupport::StreamBuilder&)>& items, bool enclosing)
{
    testsupport::WarningLog warnings;
    TGraphicsPersistent root;
    {
        CurrentDocumentScope none{TGraphicsBase()};
        ASSERT_TRUE(testsupport::readRoot(oldHalftoneInGroups(depth, items), root));
    }
    const THalftoneStrokesTemplate t = halftoneIn(TGraphicsBase(root));
    ASSERT_FALSE(t.isNull());
    EXPECT_DOUBLE_EQ(t->cell_size, 1.75);
    EXPECT_EQ(t->rotation_mul, 33);
    EXPECT_EQ(t->rotation_mode, 2);
    ASSERT_FALSE(t.basicItems().isNull());
    ASSERT_EQ(t.basicItems()->getChildsCount(), 0) << "the items hold no group around the template";
    EXPECT_EQ(warnings.contains(QStringLiteral("enclose the template")), enclosing) << warnings.all().toStdString();

    // The save ends, and what it writes reads back.
    QDomDocument doc;
    StorageData storage;
    QDomElement saved = written(TGraphicsBase(root), doc);
    const TGraphicsBase back(vEnvironment::readObject(saved, &storage));
    const THalftoneStrokesTemplate halftone = halftoneIn(back);
    ASSERT_FALSE(halftone.isNull());
    EXPECT_EQ(halftone.basicItems()->getChildsCount(), 0);
    EXPECT_DOUBLE_EQ(halftone->cell_size, 1.75);
}

// Basic items that name a group around the template (object 0, a record
// still being read) would hold the template inside its own items: every
// save of it would write it again inside them, without end. They are
// dropped with a warning; the template keeps its settings. A group of
// items of its own reads as before, without a warning.
TEST(HalftoneTemplate, OldStreamItemsThatEncloseTheTemplateAreDropped)
{
    using testsupport::StreamBuilder;
    const auto ownGroup = [](StreamBuilder& s) { s.group(1, -1, "items", 0); };
    const auto firstRecord = [](StreamBuilder& s) { s.record(1, 0); };
    const struct {
        const char* what;
        int depth;
        std::function<void(StreamBuilder&)> items;
        bool enclosing;
    } cases[] = {
        {"a group of its own", 1, ownGroup, false},
        {"the group that holds the template", 1, firstRecord, true},
        {"a group further out", 2, firstRecord, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        readAndSave(c.depth, c.items, c.enclosing);
    }
}

} // namespace
