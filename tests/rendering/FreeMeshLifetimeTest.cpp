// A free mesh's edges name the mesh as their owner; closing the mesh must
// break those links, or any edge kept elsewhere keeps the whole mesh alive.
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
    // The test's handle and one owner link per edge.
    EXPECT_EQ(holders(mesh), 1 + 5);

    mesh->clearAll();
    for (const vCurve& edge : edges)
        EXPECT_TRUE(edge->owner().isNull());
    EXPECT_EQ(holders(mesh), 1) << "something still holds the closed mesh";
    EXPECT_TRUE(mesh.rowsEdges().isEmpty());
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
