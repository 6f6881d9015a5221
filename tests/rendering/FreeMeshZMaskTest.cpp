// The z-mask of free meshes, flat and folded: its grid size, its priorities,
// and the pieces it keeps, whose areas must add up to what the mesh covers,
// each point of the scene counted once.
#include "rendering/TFreeMesh.h"

#include "rendering/GroupTestSupport.h"

#include "geometry/Edge.h"
#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/ClipperConversions.h"
#include "geometry/clipper/ClipperUtils.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "templates/advanced/FormGeneratorData.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

using Grid = QVector<QVector<QPointF>>;

using grouptest::meshThrough;

// Straight columns at xs, rows at ys.
Grid lattice(const QVector<double>& xs, const QVector<double>& ys)
{
    Grid g;
    for (double y : ys) {
        QVector<QPointF> row;
        for (double x : xs)
            row.append(QPointF(x, y));
        g.append(row);
    }
    return g;
}

double area(const QPolygonF& polygon)
{
    double sum = 0.0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon.at(i);
        const QPointF& b = polygon.at((i + 1) % polygon.size());
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum) / 2.0;
}

double totalArea(const QList<QPolygonF>& polygons)
{
    double sum = 0.0;
    for (const QPolygonF& p : polygons)
        sum += area(p);
    return sum;
}

// The union of every cell of the mesh's z-grid, by the clipper.
double unionOfCells(const TFreeMesh& mesh)
{
    const int zN = mesh->zGridColumns();
    const int zM = mesh->zGridRows();
    ClipperLib::Clipper clipper;
    for (int j = 0; j < zM; ++j) {
        for (int k = 0; k < zN; ++k) {
            const auto at = [&](int kk, int jj) { return mesh.getNewXY(QPointF(double(kk) / zN, double(jj) / zM)); };
            const QPolygonF quad({at(k, j), at(k + 1, j), at(k + 1, j + 1), at(k, j + 1)});
            ClipperLib::Paths paths = polygonToClip(quad, 1000.0);
            for (ClipperLib::Path& path : paths) {
                if (!ClipperLib::Orientation(path))
                    ClipperLib::ReversePath(path);
            }
            clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        }
    }
    ClipperLib::Paths united;
    EXPECT_TRUE(clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
    double sum = 0.0;
    for (const ClipperLib::Path& path : united)
        sum += ClipperLib::Area(path);
    return sum / 1e6;
}

void buildZMask(const TFreeMesh& mesh, int order, int quality)
{
    mesh.setZMaskEnbl(true);
    mesh.createZMask(order, quality);
}

struct Fold
{
    const char* name;
    Grid points;
    double covered; // the area the folded mesh covers, worked out by hand
};

// The right cell turned back over the left one; the lower row over the upper
// one (cells of one column over each other); a middle column pushed past the
// next, so that three cells lie over one stretch.
const Fold Folds[] = {
    {"right_over_left", lattice({0, 100, 50}, {0, 100}), 100.0 * 100.0},
    {"lower_over_upper", lattice({0, 200}, {0, 100, 40}), 200.0 * 100.0},
    {"middle_pushed_past", lattice({0, 120, 80, 200}, {0, 60, 100}), 200.0 * 100.0},
};

struct FoldCase
{
    int fold;
    int order;
};

class FoldedMesh : public ::testing::TestWithParam<FoldCase>
{
};

} // namespace

TEST(ZMask, GridSizeFollowsTheEdgeLengthsAndTheQuality)
{
    struct Case
    {
        QRectF rect;
        int quality;
        int columns, rows;
    };
    // Row edges: two of the width; column edges: two of the height; the step
    // is 11 - quality, at least 1, and each count at least 5.
    // Sizes chosen so that no quotient lies on a whole number.
    const Case cases[] = {
        {QRectF(0, 0, 15, 10), 1, 5, 5},          {QRectF(0, 0, 103.3, 103.3), 1, 20, 20},
        {QRectF(0, 0, 100.3, 60.3), 6, 40, 24},   {QRectF(0, 0, 103.3, 103.3), 8, 68, 68},
        {QRectF(0, 0, 20.3, 30.3), 10, 40, 60},   {QRectF(0, 0, 20.3, 30.3), 40, 40, 60},
        {QRectF(0, 0, 103.3, 103.3), -5, 12, 12}, {QRectF(0, 0, 103.3, 103.3), INT_MIN, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.width()) + " x " + std::to_string(c.rect.height()) + " at "
                     + std::to_string(c.quality));
        const TFreeMesh mesh(c.rect);
        buildZMask(mesh, 0, c.quality);
        EXPECT_EQ(mesh->zGridColumns(), c.columns);
        EXPECT_EQ(mesh->zGridRows(), c.rows);
        EXPECT_EQ(mesh.zMaskQuality(), c.quality);
    }
}

TEST(ZMask, NoQualityOrSizeAsksForMoreCellsThanTheBound)
{
    struct Case
    {
        double rowLength, columnLength;
        int quality;
    };
    const Case cases[] = {{4e4, 4e4, 10},     {4e4, 4e4, INT_MAX}, {2e7, 6, 10},     {4, 2e7, 10},
                          {1e300, 1e300, 10}, {INFINITY, 50, 10},  {NAN, NAN, 10},   {-50, 1e9, 10},
                          {6545, 9262, 1},    {6545, 9262, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rowLength) + " x " + std::to_string(c.columnLength));
        int columns = 0;
        int rows = 0;
        FreeMeshData::zGridSize(c.rowLength, c.columnLength, c.quality, columns, rows);
        EXPECT_LE(qint64(columns) * rows, FreeMeshData::MaxZCells);
        EXPECT_GE(columns, 5);
        EXPECT_GE(rows, 5);
    }
    // Made coarser, the cells keep their shape.
    int columns = 0;
    int rows = 0;
    FreeMeshData::zGridSize(4e4, 2e4, 10, columns, rows);
    EXPECT_NEAR(double(columns) / rows, 2.0, 0.01);
    EXPECT_GT(qint64(columns) * rows, FreeMeshData::MaxZCells * 0.99);

    // A mesh read from a file with the finest quality and the size of a
    // wall: the grid stays within the bound, and the pieces cover the square.
    const TFreeMesh wall(QRectF(0, 0, 20000, 30000));
    QDomDocument doc;
    StorageData storage;
    QDomElement element = wall->createDomElement(TObjects::typeToStr(wall->objectType()), doc, &storage);
    element.setAttribute(QStringLiteral("z_mask_enbl"), 1);
    element.setAttribute(QStringLiteral("z_mask_quality"), 1000000000);
    StorageData readStorage;
    const TFreeMesh back(TGraphicsBase(vEnvironment::readObject(element, &readStorage)));
    ASSERT_FALSE(back.isNull());
    back.createZMask(back.zOrder(), back.zMaskQuality());
    EXPECT_LE(qint64(back->zGridColumns()) * back->zGridRows(), FreeMeshData::MaxZCells);
    EXPECT_NEAR(totalArea(back->zUnitPolygonsPositive()), 1.0, 1e-6);
}

TEST(ZMask, PrioritiesByOrder)
{
    // Ten columns and four rows; the values follow from the stacking rules.
    struct Case
    {
        int order, column, row, priority;
    };
    const Case cases[] = {
        {0, 0, 0, 0},       {0, 3, 2, 14},      {0, 9, 3, 39},      {1, 0, 0, 1000000}, {1, 3, 2, 999986},
        {2, 0, 1, 5},       {2, 4, 0, 1},       {2, 5, 3, 0},       {2, 6, 0, 20},      {2, 9, 2, 80},
        {3, 9, 0, 4},       {3, 6, 0, 1},       {3, 5, 0, 0},       {3, 4, 0, 20},      {3, 0, 0, 100},
        {4, 5, 0, 1000000}, {4, 4, 0, 999999}, {4, 6, 0, 999999}, {4, 0, 0, 999995}, {5, 5, 0, 1000000},
        {5, 9, 1, 999996},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeMeshData::zCellPriority(c.order, c.column, c.row, 10, 4), c.priority)
            << "order " << c.order << " column " << c.column << " row " << c.row;
}

TEST(ZMask, AFlatMeshIsTiledOnceUnderEveryOrder)
{
    // A 2 x 2 mesh whose middle crossing is moved: four different quads, no fold.
    Grid g = lattice({0, 100, 200}, {0, 50, 100});
    g[1][1] = QPointF(130, 35);
    const TFreeMesh mesh = meshThrough(g);
    const double outline = 200.0 * 100.0;
    for (int order = TFreeMesh::FirstZOrder; order <= TFreeMesh::LastZOrder; ++order) {
        SCOPED_TRACE(order);
        buildZMask(mesh, order, 3);
        EXPECT_TRUE(mesh->zUnitPolygonsOther().isEmpty());
        EXPECT_NEAR(totalArea(mesh->zUnitPolygonsPositive()), 1.0, 1e-6);
        EXPECT_NEAR(totalArea(mesh->zScenePolygonsPositive()), outline, 1e-3);
        EXPECT_EQ(mesh->zUnitPolygonsPositive().size(), mesh->zScenePolygonsPositive().size());
        // Each piece's unit polygon lies in the square, and its edges carry its index.
        for (const QPolygonF& piece : mesh->zUnitPolygonsPositive())
            for (const QPointF& p : piece)
                ASSERT_TRUE(p.x() >= -1e-9 && p.x() <= 1 + 1e-9 && p.y() >= -1e-9 && p.y() <= 1 + 1e-9);
        const QList<Edge*>& edges = mesh->zEdgesPositive();
        ASSERT_FALSE(edges.isEmpty());
        for (const Edge* edge : edges) {
            ASSERT_GE(edge->polygon, 0);
            ASSERT_LT(edge->polygon, mesh->zUnitPolygonsPositive().size());
            EXPECT_EQ(edge->tag, 256);
            const QPolygonF& piece = mesh->zUnitPolygonsPositive().at(edge->polygon);
            EXPECT_TRUE(piece.contains(edge->startPoint()) && piece.contains(edge->endPoint()));
        }
    }
}

TEST_P(FoldedMesh, PiecesCoverWhatTheCellsCoverOnce)
{
    const Fold& fold = Folds[GetParam().fold];
    const TFreeMesh mesh = meshThrough(fold.points);
    buildZMask(mesh, GetParam().order, 1);
    const double pieces = totalArea(mesh->zScenePolygonsPositive()) + totalArea(mesh->zScenePolygonsOther());
    EXPECT_NEAR(pieces, fold.covered, 0.05);
    EXPECT_NEAR(pieces, unionOfCells(mesh), 0.05);
    EXPECT_FALSE(mesh->zScenePolygonsOther().isEmpty() && mesh->zScenePolygonsPositive().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, FoldedMesh,
                         ::testing::Values(FoldCase{0, 0}, FoldCase{0, 1}, FoldCase{0, 2}, FoldCase{0, 3},
                                           FoldCase{0, 4}, FoldCase{0, 5}, FoldCase{1, 0}, FoldCase{1, 1},
                                           FoldCase{1, 2}, FoldCase{1, 3}, FoldCase{1, 4}, FoldCase{1, 5},
                                           FoldCase{2, 0}, FoldCase{2, 1}, FoldCase{2, 2}, FoldCase{2, 3},
                                           FoldCase{2, 4}, FoldCase{2, 5}),
                         [](const ::testing::TestParamInfo<FoldCase>& info) {
                             return std::string(Folds[info.param.fold].name) + "_order"
                                    + std::to_string(info.param.order);
                         });

TEST(ZMask, TheFoldedSideOnTopStaysWholeBelowItTheRestIsCut)
{
    // The right cell, folded back over the left, is the side of the other
    // cells: order 0 puts the last columns (that cell) on top, order 1 the first.
    const TFreeMesh mesh = meshThrough(lattice({0, 100, 50}, {0, 100}));
    buildZMask(mesh, 0, 1);
    EXPECT_NEAR(totalArea(mesh->zScenePolygonsOther()), 50.0 * 100.0, 0.05);
    EXPECT_NEAR(totalArea(mesh->zScenePolygonsPositive()), 50.0 * 100.0, 0.05);
    EXPECT_NEAR(totalArea(mesh->zUnitPolygonsOther()), 0.5, 1e-6);
    EXPECT_NEAR(totalArea(mesh->zUnitPolygonsPositive()), 0.25, 1e-6);
    buildZMask(mesh, 1, 1);
    EXPECT_NEAR(totalArea(mesh->zScenePolygonsPositive()), 100.0 * 100.0, 0.05);
    EXPECT_NEAR(totalArea(mesh->zScenePolygonsOther()), 0.0, 0.05);
}

TEST(ZMask, OffItStoresTheSettingsAndBuildsNothing)
{
    const TFreeMesh mesh(QRectF(0, 0, 100, 100));
    buildZMask(mesh, 2, 3);
    ASSERT_FALSE(mesh->zEdgesPositive().isEmpty());
    mesh.setZMaskEnbl(false);
    mesh.createZMask(4, 6);
    EXPECT_EQ(mesh.zOrder(), 4);
    EXPECT_EQ(mesh.zMaskQuality(), 6);
    EXPECT_TRUE(mesh->zEdgesPositive().isEmpty());
    EXPECT_TRUE(mesh->zUnitPolygonsPositive().isEmpty());
    EXPECT_TRUE(mesh->zScenePolygonsPositive().isEmpty());
}

TEST(ZMask, AnOrderOutsideTheSixIsRefused)
{
    const TFreeMesh mesh(QRectF(0, 0, 100, 100));
    buildZMask(mesh, 3, 1);
    const int pieces = mesh->zUnitPolygonsPositive().size();
    ASSERT_GT(pieces, 0);
    for (int order : {-1, 6, 1000, INT_MIN}) {
        mesh.createZMask(order, 7);
        EXPECT_EQ(mesh.zOrder(), 3);
        EXPECT_EQ(mesh.zMaskQuality(), 1);
        EXPECT_EQ(mesh->zUnitPolygonsPositive().size(), pieces);
    }
}

TEST(ZMask, ReadingTakesOnlyOneOfTheSixOrders)
{
    struct Case
    {
        const char* stored;
        int read;
    };
    const Case cases[] = {{"5", 5}, {"0", 0}, {"6", 0}, {"-2", 0}, {"99999999999", 0}, {"two", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const TFreeMesh mesh(QRectF(0, 0, 100, 100));
        QDomDocument doc;
        StorageData storage;
        QDomElement element = mesh->createDomElement(TObjects::typeToStr(mesh->objectType()), doc, &storage);
        element.setAttribute(QStringLiteral("z_mask_mode"), QString::fromLatin1(c.stored));
        StorageData readStorage;
        const TFreeMesh back(TGraphicsBase(vEnvironment::readObject(element, &readStorage)));
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.zOrder(), c.read);
    }
}
