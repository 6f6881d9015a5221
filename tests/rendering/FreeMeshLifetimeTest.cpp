// A free mesh's edges name the mesh as their owner without holding it: a
// mesh dropped or closed goes, even while an edge is kept elsewhere.
#include "rendering/TFreeMesh.h"

#include <gtest/gtest.h>

namespace {

int holders(const TFreeMesh& mesh)
{
    return int(mesh.data()->ref.loadRelaxed());
}

} // namespace

TEST(FreeMeshLifetime, ClosingTheMeshLetsGoOfItsEdgesEvenWhenOneIsKeptElsewhere)
{
    const TFreeMesh mesh(QRectF(0, 0, 100, 100));
    mesh.insertRight(0);
    const QList<vCurve> edges = mesh.rowsEdges() + mesh.colsEdges();
    ASSERT_EQ(edges.size(), 5);
    for (const vCurve& edge : edges)
        ASSERT_EQ(edge->owner(), TGraphicsBase(mesh));
    // The test's handle only: the edges' links back to the mesh do not count.
    EXPECT_EQ(holders(mesh), 1);

    mesh->clearAll();
    for (const vCurve& edge : edges)
        EXPECT_TRUE(edge->owner().isNull());
    EXPECT_EQ(holders(mesh), 1) << "something still holds the closed mesh";
    EXPECT_TRUE(mesh.rowsEdges().isEmpty());
}

TEST(FreeMeshLifetime, ADroppedMeshIsFreedWhileAnEdgeIsKeptAndTheEdgeForgetsIt)
{
    const qint64 before = GraphicsData::liveObjectCount();
    TGraphicsBase kept;
    {
        const TFreeMesh mesh(QRectF(0, 0, 100, 100));
        kept = mesh.colsEdges().last();
        ASSERT_EQ(kept->owner(), TGraphicsBase(mesh));
        EXPECT_GT(GraphicsData::liveObjectCount(), before + 4);
    }
    EXPECT_TRUE(kept->owner().isNull());
    EXPECT_EQ(kept->ownerData(), nullptr);
    kept = TGraphicsBase();
    EXPECT_EQ(GraphicsData::liveObjectCount(), before);
}

TEST(FreeMeshLifetime, EdgesOwnedByAnotherObjectAreLeftAlone)
{
    const TFreeMesh mesh(QRectF(0, 0, 100, 100));
    const TFreeMesh other(QRectF(0, 0, 10, 10));
    const vCurve moved = mesh.colsEdges().last();
    moved->setOwner(other);
    mesh->clearAll();
    EXPECT_EQ(moved->owner(), TGraphicsBase(other));
}
