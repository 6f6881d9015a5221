// A free mesh saved as XML and read back, alone and inside a document, its
// older XML form, grids a reader refuses, and meshes of the old object stream.
#include "rendering/TFreeMesh.h"

#include "GroupTestSupport.h"

#include "templates/PictTestSupport.h"
#include "templates/TemplateTestSupport.h"

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "support/ObjStreamBuilder.h"
#include "support/XmlTreeDifference.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/advanced/FormGeneratorData.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using testsupport::StreamBuilder;

namespace {

using grouptest::load;
using grouptest::save;
using grouptest::savedPicture;
using grouptest::wrinkleText;

// The XML texts further down spell this number in decimal, as 16793857.
const unsigned int MeshType = 0x1004101u;

// Gives null both for an empty handle and for an object of another kind, so a test can make sure
// that a mesh came back before it calls the mesh's methods.
FreeMeshData* meshOf(const TGraphicsBase& object)
{
    return object.isNull() ? nullptr : dynamic_cast<FreeMeshData*>(object.vxGraphics::data());
}

QVector<QPointF> points(const vCurve& curve)
{
    QVector<QPointF> out;
    for (const vNode& n : curve->nodes())
        out.append(n.position);
    return out;
}

using testsupport::IdNumbers;
using testsupport::difference;

// 3 x 2 cells over (0, 0, 300, 200), with a bulging top side, a curved
// middle row and a crossing pulled off the straight grid.
TFreeMesh curvedMesh()
{
    TFreeMesh mesh(QRectF(0, 0, 300, 200));
    // Each call halves the cell to the right of the given edge, so the columns land at x = 150 and
    // then at x = 225.
    mesh.insertRight(0);
    mesh.insertRight(1);
    mesh.insertUnder(0);
    QVector<vNode>& top = mesh.rowsEdges().first()->nodesRef();
    // The two control nodes go between the crossings at x = 150 and x = 225, so only the middle
    // cell of the top side bulges.
    top.insert(2, vNode(QPointF(170, -25), vNode::Control));
    top.insert(3, vNode(QPointF(205, -25), vNode::Control));
    QVector<vNode>& middle = mesh.rowsEdges().at(1)->nodesRef();
    // These two go between the first two crossings of the middle row, which moves its later
    // crossings two places on.
    middle.insert(1, vNode(QPointF(30, 80), vNode::Control));
    middle.insert(2, vNode(QPointF(70, 125), vNode::Control));
    // The nodes were inserted directly, so each curve is brought up to date first and the mesh's
    // indexes after that.
    for (const vCurve& edge : mesh.rowsEdges())
        edge->updateCurve();
    mesh->updateIndexes();
    const vCurve column = mesh.colsEdges().at(2);
    // The column still has only its three crossings, so node 1 is the one on the middle row. It
    // moves from (225, 100) to (215, 110), and the mesh's check then lets the row follow.
    column->moveNodeTo(1, QPointF(215, 110));
    column->doChanged_s();
    mesh->checkChanges_s();
    mesh->update_s();
    mesh->reset_s();
    return mesh;
}

// Every field of the linear kind and its base away from both defaults.
TLinearStrokesTemplate everyField(const TPict& grain, const TPict& relief)
{
    TLinearStrokesTemplate t;
    templatetest::setEveryLinearField(t, grain, relief);
    return t;
}

// Every stroke of every template of the mesh, node by node, as a render
// builds them (the vector mask rasterised first, the jitter repeating).
QVector<QVector<QPointF>> builtStrokes(const TFreeMesh& mesh)
{
    RenderStrokesData ctx;
    ctx.stepMask = 63;
    mesh->vectorMaskIntf()->paintMask(ctx.resolution, QRectF(), mesh->getCombinedVectorMask(TGraphicsBase()));
    mesh->setNeedRender(RenderAll);
    // Seeded right before the build, so that two meshes built one after the other draw the same
    // sequence from rand().
    std::srand(4711);
    mesh->buildStrokes(&ctx);
    QVector<QVector<QPointF>> result;
    for (int i = 0; i < mesh->getChildsCount(); ++i) {
        const TStrokesTemplate t(mesh->childAt(i));
        for (int k = 0; k < t->getChildsCount(); ++k) {
            const TGraphicsBase item = t->childAt(k);
            // A child that is not a curve still takes a place, as an empty list, so that the
            // strokes of two builds stay lined up by index.
            result.append(item->objectType() == 0x1002400u ? points(vCurve(item)) : QVector<QPointF>());
        }
        // Marks the end of a template. Without it, a stroke that moved from the end of one
        // template to the start of the next would go unnoticed.
        result.append(QVector<QPointF>{QPointF(-1, -1)});
    }
    return result;
}

TFreeMesh meshIn(const vDocument& document)
{
    const TGraphicsGroup model(document->model());
    // Anything but a model with exactly one object, and that a mesh, gives a null handle, which
    // the caller has to test for.
    if (model.isNull() || model->getChildsCount() != 1 || !meshOf(model->childAt(0)))
        return TFreeMesh(vxGraphics());
    return TFreeMesh(model->childAt(0));
}

} // namespace

// ------------------------------------------------------- a whole document

TEST(FreeMeshXml, ADocumentWithACurvedMeshSavesLoadsSavesTheSameAndBuildsTheSame)
{
    // The braces matter: with round brackets the line would declare a function, and no scope
    // object would exist.
    CurrentDocumentScope none{TGraphicsBase()};
    const TPict picture = savedPicture(pictsupport::noise(60, 40, 3), 0.2);
    const TPict grain = savedPicture(pictsupport::noise(24, 18, 11), 0.1);
    const TPict relief = savedPicture(pictsupport::noise(10, 12, 5), 0.05);

    const TFreeMesh mesh = curvedMesh();
    mesh->setCaption(QStringLiteral("curved"));
    mesh->setOwnSourcePict(picture);
    mesh->dpi = picture.resolutionDPI();
    // Two templates of different kinds of content: one with its fields away from the defaults, one
    // that sets only interval and angle.
    mesh->addTemplate(everyField(grain, relief));
    TLinearStrokesTemplate plain;
    plain->interval = 9.0;
    plain->angle = 12.0;
    mesh->addTemplate(plain);
    mesh->appendVectorMask(TGraphicsBase(vCurve::createCircle(QRectF(20, 10, 250, 170))));
    mesh->setTolerance(4);
    vCurve wrinkle(QVector<QPointF>{QPointF(0, 60), QPointF(150, 40), QPointF(300, 70)}, false);
    wrinkle->setPropertyVariant(1001, wrinkleText(6, 2.5, true));
    wrinkle->setPropertyVariant(1002, wrinkleText(2, -1.5, true));
    mesh->appendWrinkle(wrinkle);
    mesh.setMaskByForm(true);
    mesh.createZMask(3, 6);
    // Three decimals on purpose: the file keeps two, so 151.257 comes back as 151.26, as checked
    // below.
    mesh.setCenterPoint(QPointF(151.257, 98.5));

    TGraphicsGroup model;
    model->add(mesh);
    mesh->setOwner(model);
    const vDocument document(QSizeF(60, 40), 72);
    document.setModel(model);

    QDomDocument doc1;
    // Each save and each load works with its own StorageData, so no object known to one of them
    // can help out another.
    StorageData storage1;
    QDomElement first = save(document, doc1, storage1);
    const TGraphicsBase back = load(first);
    ASSERT_FALSE(back.isNull());
    const TFreeMesh reloaded = meshIn(vDocument(back));
    ASSERT_FALSE(reloaded.isNull());

    EXPECT_EQ(reloaded->caption(), QStringLiteral("curved"));
    EXPECT_EQ(reloaded.rowsCount(), 2);
    EXPECT_EQ(reloaded.colsCount(), 3);
    // Two rows have three edges and three columns have four, so the bounds here are one more than
    // the counts above.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(points(reloaded.rowsEdges().at(r)), points(mesh.rowsEdges().at(r))) << r;
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(points(reloaded.colsEdges().at(c)), points(mesh.colsEdges().at(c))) << c;
    EXPECT_EQ(reloaded->crossingTable(), mesh->crossingTable());
    // The edges are made anew on reading, and each must name the reloaded mesh as its owner.
    for (const vCurve& edge : reloaded.rowsEdges() + reloaded.colsEdges())
        EXPECT_EQ(edge->owner(), TGraphicsBase(reloaded));
    EXPECT_TRUE(reloaded.maskByForm());
    EXPECT_EQ(reloaded.zOrder(), 3);
    EXPECT_EQ(reloaded.zMaskQuality(), 6);
    EXPECT_EQ(reloaded.centerPoint(), QPointF(151.26, 98.5));
    EXPECT_EQ(reloaded->tolerance(), 4);
    ASSERT_EQ(reloaded->wrinkles().size(), 1);
    ASSERT_EQ(reloaded->getChildsCount(), 2);

    QDomDocument doc2;
    StorageData storage2;
    // Saves the loaded document again. Whatever the reader lost or changed would show as a
    // difference between the two trees, even for fields that have no check of their own above.
    const QDomElement second = save(back, doc2, storage2);
    // Compares the text of the differences and not a flag, so that a failure prints where the
    // trees part.
    EXPECT_EQ(difference(first, second).toStdString(), "");

    const QVector<QVector<QPointF>> before = builtStrokes(mesh);
    const QVector<QVector<QPointF>> after = builtStrokes(reloaded);
    // Guards the comparison below: two meshes that build no strokes at all would also be equal.
    EXPECT_GT(TStrokesTemplate(mesh->childAt(1))->getChildsCount(), 5);
    ASSERT_EQ(after.size(), before.size());
    // The index runs over all templates together and counts the separators that builtStrokes puts
    // between them.
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(after.at(i), before.at(i)) << "stroke " << i;
}

// ---------------------------------------------------------- the attributes

TEST(FreeMeshXml, AttributesAndTheirDefaults)
{
    struct Case
    {
        const char* name;
        // Prepares the mesh before it is saved.
        std::function<void(const TFreeMesh&)> set;
        QMap<QString, QString> written;
        std::function<bool(const TFreeMesh&)> readBack;
    };
    // The centre is written as a pair or not at all. At (0, 0) both cx and cy are left out, but as
    // soon as one of them is set the other is written too, as 0. Values are rounded to two
    // decimals: 12.346 gives 12.35 and -3.004 gives -3.
    const Case cases[] = {
        {"defaults", [](const TFreeMesh&) {},
         {{"z_mask_enbl", "0"}, {"z_mask_mode", "0"}, {"z_mask_quality", "1"}, {"mask_by_form", "0"},
          {"cx", "<none>"}, {"cy", "<none>"}, {"is_unbounded", "0"}},
         [](const TFreeMesh& m) {
             return !m.isZMaskEnbl() && m.zOrder() == 0 && m.zMaskQuality() == 1 && !m.maskByForm()
                 && m.centerPoint() == QPointF() && !m.isUnbounded();
         }},
        {"set", [](const TFreeMesh& m) {
             m.setZMaskEnbl(true);
             // The first argument comes back as zOrder() and is saved as z_mask_mode, the second
             // comes back as zMaskQuality().
             m.createZMask(5, 9);
             m.setMaskByForm(true);
             m.setCenterPoint(QPointF(12.346, 0));
         },
         {{"z_mask_enbl", "1"}, {"z_mask_mode", "5"}, {"z_mask_quality", "9"}, {"mask_by_form", "1"},
          {"cx", "12.35"}, {"cy", "0"}},
         [](const TFreeMesh& m) {
             // Besides the values, reading has to leave both masks marked dirty.
             return m.isZMaskEnbl() && m.zOrder() == 5 && m.zMaskQuality() == 9 && m.maskByForm()
                 && m.centerPoint() == QPointF(12.35, 0) && m->isZMaskDirty() && m->isFormMaskDirty();
         }},
        {"centre_y_only", [](const TFreeMesh& m) { m.setCenterPoint(QPointF(0, -3.004)); },
         {{"cx", "0"}, {"cy", "-3"}},
         [](const TFreeMesh& m) { return m.centerPoint() == QPointF(0, -3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFreeMesh mesh;
        c.set(mesh);
        QDomDocument doc;
        StorageData storage;
        const QDomElement element = save(mesh, doc, storage);
        for (auto it = c.written.begin(); it != c.written.end(); ++it)
            EXPECT_EQ(element.attribute(it.key(), QStringLiteral("<none>")), it.value()) << it.key().toStdString();
        // Even a mesh made without a rectangle has one cell, and so two edges each way.
        EXPECT_EQ(element.elementsByTagName(QStringLiteral("row_grid_edge")).count(), 2);
        EXPECT_EQ(element.elementsByTagName(QStringLiteral("col_grid_edge")).count(), 2);
        const TFreeMesh back(load(element));
        // A pointer check first, since readBack calls methods that need a real mesh.
        ASSERT_NE(meshOf(back), nullptr);
        EXPECT_TRUE(c.readBack(back));
    }

    // A file that names none of them.
    QDomDocument doc;
    StorageData storage;
    QDomElement element = save(TFreeMesh(), doc, storage);
    // Takes the names out of an otherwise complete element, so the grid still reads and only the
    // defaults are tested.
    for (const char* name : {"z_mask_enbl", "z_mask_mode", "z_mask_quality", "mask_by_form", "is_unbounded"})
        element.removeAttribute(QLatin1String(name));
    const TFreeMesh bare(load(element));
    ASSERT_NE(meshOf(bare), nullptr);
    // The one default here that is not zero or false: a missing attribute simply turned into a
    // number would give 0.
    EXPECT_EQ(bare.zMaskQuality(), 1);
    EXPECT_EQ(bare.zOrder(), 0);
    EXPECT_FALSE(bare.isZMaskEnbl());
    EXPECT_FALSE(bare->isUnbounded());
}

TEST(FreeMeshXml, ARingKeepsItsFirstColumnAsItsLast)
{
    // Rows closing on themselves, joined by radial columns.
    const FormGeneratorData ring = grouptest::ringForm({0, 1, 2, 3});
    const TFreeMesh mesh;
    ASSERT_TRUE(mesh.applyFormData(ring));
    QDomDocument doc;
    StorageData storage;
    const TFreeMesh back(load(save(mesh, doc, storage)));
    ASSERT_NE(meshOf(back), nullptr);
    // Five entries for four curves, as the ring's first column is listed again at the end.
    ASSERT_EQ(back.colsEdges().size(), 5);
    // Compares handles, so a last column that was only a copy lying in the same place would fail.
    EXPECT_EQ(back.colsEdges().last(), back.colsEdges().first());
    // The table must come out the same, with the shared column in both its places.
    EXPECT_EQ(back->crossingTable(), mesh->crossingTable());
    EXPECT_TRUE(back.rowsEdges().first()->isClosed());
}

TEST(FreeMeshXml, TheOlderFormRebuildsTheGridFromTheOutline)
{
    QDomDocument doc;
    StorageData storage;
    // Starts from a saved mesh over (0, 0, 100, 100), whose own edge elements stay in the tree.
    // The results below lie on the outline, so the outline has to win over them.
    QDomElement element = save(TFreeMesh(QRectF(0, 0, 100, 100)), doc, storage);
    const vCurve outline(QVector<QPointF>{QPointF(10, 10), QPointF(40, 10), QPointF(70, 10), QPointF(70, 30),
                                          QPointF(10, 30)},
                         false);
    element.appendChild(outline->createDomElement(QStringLiteral("FormCurve"), doc, nullptr));
    // The counts follow the outline: top, right, bottom, left. Neighbouring sides share a corner,
    // so 3 + 2 + 2 + 2 - 4 = 5 nodes, just what the outline has.
    element.setAttribute(QStringLiteral("row0_nodes_cnt"), 3);
    element.setAttribute(QStringLiteral("col1_nodes_cnt"), 2);
    element.setAttribute(QStringLiteral("row1_nodes_cnt"), 2);
    element.setAttribute(QStringLiteral("col0_nodes_cnt"), 2);

    const TFreeMesh back(load(element));
    ASSERT_NE(meshOf(back), nullptr);
    ASSERT_EQ(back.rowsEdges().size(), 2);
    EXPECT_EQ(points(back.rowsEdges().first()), (QVector<QPointF>{QPointF(10, 10), QPointF(40, 10), QPointF(70, 10)}));
    // The outline runs along the bottom from right to left, but a row edge runs from left to
    // right, so the reader has to turn this side round. The left side is turned in the same way,
    // to run downwards.
    EXPECT_EQ(points(back.rowsEdges().last()), (QVector<QPointF>{QPointF(10, 30), QPointF(70, 30)}));
    EXPECT_EQ(points(back.colsEdges().first()), (QVector<QPointF>{QPointF(10, 10), QPointF(10, 30)}));
    // The bounds come from the outline: from 10 to 70 across and from 10 to 30 down.
    EXPECT_EQ(back->boundingRect(), QRectF(10, 10, 60, 20));
    for (const vCurve& edge : back.rowsEdges() + back.colsEdges())
        EXPECT_EQ(edge->owner(), TGraphicsBase(back));
}

// ------------------------------------------------------ grids refused

TEST(FreeMeshXml, GridsThatDoNotHoldTogetherAreRefused)
{
    struct Case
    {
        const char* name;
        // Changes the mesh before it is saved, for grids that are already broken in the mesh
        // itself or that need more columns.
        std::function<void(const TFreeMesh&)> before;
        // Changes the saved element before it is read.
        std::function<void(QDomElement&, QDomDocument&)> spoil;
    };
    const auto removeLast = [](QDomElement& e, const char* tag) {
        // The search covers all descendants, but removeChild takes only a direct child; the edge
        // elements are direct children of the mesh's element.
        const QDomNodeList list = e.elementsByTagName(QLatin1String(tag));
        e.removeChild(list.at(list.count() - 1));
    };
    // Leaves out col0_nodes_cnt. Cases that want all four counts add it themselves, and
    // outline_counts_missing relies on its absence.
    const auto outlineWith = [](QDomElement& e, QDomDocument& doc, int top) {
        const vCurve outline(QRectF(0, 0, 10, 10));
        e.appendChild(outline->createDomElement(QStringLiteral("FormCurve"), doc, nullptr));
        e.setAttribute(QStringLiteral("row0_nodes_cnt"), top);
        e.setAttribute(QStringLiteral("col1_nodes_cnt"), 2);
        e.setAttribute(QStringLiteral("row1_nodes_cnt"), 2);
    };
    // An element that repeats an edge's id stands for that edge.
    const auto sameId = [](QDomElement& e, const char* tag, int index, const char* firstOf) {
        // Walks to the edge with the given index, counting only siblings of the same tag.
        QDomElement edge = e.firstChildElement(QLatin1String(tag));
        for (int i = 0; i < index; ++i)
            edge = edge.nextSiblingElement(QLatin1String(tag));
        // The id comes from the first edge of firstOf. This lets one helper make two rows one
        // curve, a row and a column one curve, or the last column the first; the last is allowed
        // only when the rows are closed.
        edge.setAttribute(QStringLiteral("object_id"),
                          e.firstChildElement(QLatin1String(firstOf)).attribute(QStringLiteral("object_id")));
    };
    const Case cases[] = {
        {"one_row_edge", [](const TFreeMesh&) {}, [&](QDomElement& e, QDomDocument&) { removeLast(e, "row_grid_edge"); }},
        {"rows_one_curve", [](const TFreeMesh&) {},
         [&](QDomElement& e, QDomDocument&) { sameId(e, "row_grid_edge", 1, "row_grid_edge"); }},
        {"row_and_column_one_curve", [](const TFreeMesh&) {},
         [&](QDomElement& e, QDomDocument&) { sameId(e, "col_grid_edge", 0, "row_grid_edge"); }},
        {"last_column_first_of_open_rows", [](const TFreeMesh& m) { m.insertRight(0); },
         [&](QDomElement& e, QDomDocument&) { sameId(e, "col_grid_edge", 2, "col_grid_edge"); }},
        {"no_column_edges", [](const TFreeMesh&) {},
         [&](QDomElement& e, QDomDocument&) {
             // Called twice, since a one-cell mesh has two column edges and none may be left.
             removeLast(e, "col_grid_edge");
             removeLast(e, "col_grid_edge");
         }},
        {"edge_no_curve", [](const TFreeMesh&) {},
         [](QDomElement& e, QDomDocument&) {
             // The type of a group: the element can be read as an object, but that object is no
             // curve.
             e.firstChildElement(QStringLiteral("col_grid_edge")).setAttribute(QStringLiteral("type"), 16777472);
         }},
        {"edge_a_template", [](const TFreeMesh& m) { m->addTemplate(TLinearStrokesTemplate()); },
         [](QDomElement& e, QDomDocument&) {
             const QDomElement t = e.firstChildElement(QStringLiteral("Objects")).firstChildElement();
             QDomElement edge = e.firstChildElement(QStringLiteral("row_grid_edge"));
             // The edge's own content goes first, so that the element is nothing but a reference
             // to the template by its number.
             while (edge.hasChildNodes())
                 edge.removeChild(edge.firstChild());
             edge.setAttribute(QStringLiteral("href_id"), t.attribute(QStringLiteral("object_id")));
         }},
        {"crossing_missing",
         [](const TFreeMesh& m) {
             // The new column gives each row an inner crossing at node 1; without it there would
             // be only the ends.
             m.insertRight(0);
             // Clears the bit on the bottom row alone, so the middle column finds a crossing on
             // the top row and none on this one.
             m.rowsEdges().last()->nodesRef()[1].state &= ~0x40;
         },
         [](QDomElement&, QDomDocument&) {}},
        {"outline_counts_too_large", [](const TFreeMesh&) {},
         [&](QDomElement& e, QDomDocument& doc) {
             // Asks for more nodes on the top side than the rectangle's outline has.
             outlineWith(e, doc, 9);
             e.setAttribute(QStringLiteral("col0_nodes_cnt"), 2);
         }},
        {"outline_counts_missing", [](const TFreeMesh&) {},
         [&](QDomElement& e, QDomDocument& doc) { outlineWith(e, doc, 2); }},
        {"outline_no_curve", [](const TFreeMesh&) {},
         [&](QDomElement& e, QDomDocument& doc) {
             outlineWith(e, doc, 2);
             // With this all four counts are there, which leaves the type of the outline as the
             // only reason to refuse.
             e.setAttribute(QStringLiteral("col0_nodes_cnt"), 2);
             e.firstChildElement(QStringLiteral("FormCurve")).setAttribute(QStringLiteral("type"), 16777472);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFreeMesh mesh;
        c.before(mesh);
        QDomDocument doc;
        StorageData storage;
        QDomElement element = save(mesh, doc, storage);
        c.spoil(element, doc);
        EXPECT_TRUE(load(element).isNull());

        // The undo commands read a grid into a mesh that has one: it stays.
        const TFreeMesh kept(QRectF(0, 0, 5, 5));
        // Keeps the handles, so the check after the failed read shows that the very same curves
        // are still in the mesh and not rebuilt ones.
        const QList<vCurve> rows = kept.rowsEdges();
        StorageData reading;
        // Reads the same element straight into a mesh with a grid. A refusal has to come before
        // anything of the old grid is given up.
        EXPECT_FALSE(kept.readEdges(element, &reading));
        EXPECT_EQ(kept.rowsEdges(), rows);
        EXPECT_EQ(kept->boundingRect(), QRectF(0, 0, 5, 5));
    }
}

// A mesh whose grid fails after its templates were read is dropped; the
// templates name it as their owner, so it must be closed as it is dropped,
// or the mesh and its templates keep each other alive.
TEST(FreeMeshXml, AMeshThatFailsAfterItsTemplatesLetsGoOfThem)
{
    const TFreeMesh mesh;
    mesh->addTemplate(TLinearStrokesTemplate());
    QDomDocument doc;
    StorageData saving;
    QDomElement element = save(mesh, doc, saving);
    // Gives the first column edge a group's type. The templates stand in the Objects element,
    // which is read earlier, so the failure comes when the template already has the mesh as its
    // owner.
    element.firstChildElement(QStringLiteral("col_grid_edge")).setAttribute(QStringLiteral("type"), 16777472);
    const unsigned int templateId = element.firstChildElement(QStringLiteral("Objects"))
                                        .firstChildElement()
                                        .attribute(QStringLiteral("object_id"))
                                        .toUInt();
    // toUInt() gives 0 for a missing or unreadable number, and the lookup below would then prove
    // nothing.
    ASSERT_NE(templateId, 0u);

    StorageData reading;
    EXPECT_TRUE(TGraphicsBase(vEnvironment::readObject(element, &reading)).isNull());
    // The template read before the failure is kept by its number for later references.
    const TGraphicsBase read(reading.objects.value(templateId));
    // value() gives a null handle for a number it does not know, so this makes sure the template
    // was really read before its owner is asked for.
    ASSERT_FALSE(read.isNull());
    EXPECT_TRUE(read->owner().isNull()) << "the template still holds the dropped mesh";
}

// A mesh that fails to read may name objects read before it (a layer, a
// curve): it is dropped and lets go of them, and they stay as they were,
// with their content and their owner. What it made itself is closed.
TEST(FreeMeshXml, AMeshThatFailsLeavesWhatItNamesAsItWas)
{
    // Group 5 holds group 20, and that holds curve 21 with three nodes. The mesh takes the place
    // of %1, after them, so its href_id references find objects that are already read and already
    // have owners.
    const char* const tree =
        "<Root type=\"16777472\"><Objects>"
        "<G type=\"16777472\" object_id=\"5\"><Objects>"
        "<G type=\"16777472\" object_id=\"20\" caption=\"sub\"><Objects>"
        "<C type=\"16786432\" object_id=\"21\" closed=\"1\"><Nodes><Node x=\"0\" y=\"0\" state=\"1\"/>"
        "<Node x=\"10\" y=\"0\" state=\"1\"/><Node x=\"10\" y=\"5\" state=\"1\"/></Nodes></C>"
        "</Objects></G></Objects></G>%1</Objects></Root>";
    struct Case
    {
        const char* name;
        const char* mesh;
    };
    // None of these meshes has a full grid: the first two have no edges at all and the third has a
    // single row edge. So each one fails, but only after it has taken hold of the objects it
    // names.
    const Case cases[] = {
        {"a child of the mesh", "<M type=\"16793857\" object_id=\"15\"><Objects><G type=\"16777472\" href_id=\"20\"/>"
                                "</Objects></M>"},
        {"a child of a group of the mesh",
         "<M type=\"16793857\" object_id=\"15\"><Objects><G type=\"16777472\" object_id=\"30\"><Objects>"
         "<G type=\"16777472\" href_id=\"20\"/><C type=\"16786432\" href_id=\"21\"/></Objects></G></Objects></M>"},
        {"after a grid edge", "<M type=\"16793857\" object_id=\"15\"><Objects><G type=\"16777472\" href_id=\"20\"/>"
                              "</Objects><row_grid_edge type=\"16786432\" href_id=\"21\"/></M>"},
    };
    // Ties the decimal literals above to the mesh type; with another number the cases would read
    // some other object and test nothing.
    ASSERT_EQ(MeshType, 16793857u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString::fromLatin1(tree).arg(QLatin1String(c.mesh))));
        QDomElement root = doc.documentElement();
        StorageData reading;
        const TGraphicsGroup read(vEnvironment::readObject(root, &reading));
        ASSERT_FALSE(read.isNull());
        // Only group 5 is left under the root. One failed child does not fail the read of the
        // group around it.
        EXPECT_EQ(read->getChildsCount(), 1) << "the mesh is dropped";
        // Fetched by number and not through the tree, so each object can be examined even if it
        // had lost its place there.
        const TGraphicsGroup outer(reading.objects.value(5));
        const TGraphicsGroup sub(reading.objects.value(20));
        const vCurve curve(reading.objects.value(21));
        ASSERT_FALSE(outer.isNull());
        ASSERT_FALSE(sub.isNull());
        ASSERT_FALSE(curve.isNull());
        ASSERT_EQ(sub->getChildsCount(), 1);
        // Checks the link from both ends: the group still lists the curve, and further down the
        // curve still names the group as its owner.
        EXPECT_EQ(sub->childAt(0), TGraphicsBase(curve));
        EXPECT_EQ(curve->nodesCount(), 3);
        EXPECT_EQ(sub->owner(), TGraphicsBase(outer));
        EXPECT_EQ(curve->owner(), TGraphicsBase(sub));
        // Number 30 exists only in the second case; in the others the lookup gives null and the
        // check is skipped.
        const TGraphicsGroup own(reading.objects.value(30));
        if (!own.isNull()) {
            EXPECT_EQ(own->getChildsCount(), 0) << "what the mesh made is closed";
        }
        // The owner holds its children and they name their owner, so the tree is emptied before
        // the handles go.
        read->clearAll();
    }
}

TEST(FreeMeshXml, WrinklesThatAreNoCurvesNeverReachTheBuild)
{
    CurrentDocumentScope none{TGraphicsBase()};
    const TFreeMesh mesh;
    mesh->setOwnSourcePict(TPict(pictsupport::filled(20, 20, QColor(90, 90, 90)), 0.2, 0.2));
    const TLinearStrokesTemplate t;
    mesh->addTemplate(t);
    // The one real wrinkle, and the only one that may be left after reading.
    mesh->appendWrinkle(vCurve(QPointF(0, 50), QPointF(100, 40)));
    QDomDocument doc;
    StorageData storage;
    QDomElement element = save(mesh, doc, storage);
    // The tag is spelled this way in the saved form, and the lookup has to match it letter for
    // letter.
    QDomElement wrinkles = element.firstChildElement(QStringLiteral("Wrinckles"));
    ASSERT_FALSE(wrinkles.isNull());
    // The template, read before the wrinkles, named as one; and a group.
    QDomElement reference = doc.createElement(QStringLiteral("curve"));
    reference.setAttribute(QStringLiteral("type"), 0x1001101);
    // The template is read before the wrinkles, so this reference does find an object, only not a
    // curve.
    reference.setAttribute(QStringLiteral("href_id"), t->objectId());
    wrinkles.appendChild(reference);
    QDomElement group = doc.createElement(QStringLiteral("curve"));
    // An element that makes a new object of its own, a group, where a curve is expected.
    group.setAttribute(QStringLiteral("type"), 16777472);
    wrinkles.appendChild(group);

    const TFreeMesh back(load(element));
    ASSERT_NE(meshOf(back), nullptr);
    // The two wrong entries are dropped one by one; they do not make the whole mesh unreadable,
    // and the real wrinkle stays.
    ASSERT_EQ(back->wrinkles().size(), 1);
    EXPECT_EQ(back->wrinkles().first()->objectType(), 0x1002400u);
    RenderStrokesData ctx;
    ctx.stepMask = 63;
    // A build goes through the wrinkles, so it must reach its end with what was read.
    back->buildStrokes(&ctx);
    EXPECT_TRUE(back->strokesBuilt);
}

// ---------------------------------------------------------- old stream

namespace {

// Numbers that hold only inside these streams: meshStream ties each one to a class name, and every
// record then starts with its number.
enum ClassIds { MeshClass = 1, LineClass = 2, NodeClass = 3 };

StreamBuilder meshStream(int version)
{
    StreamBuilder s(version);
    s.cls("TFreeMesh", MeshClass).cls("TLine", LineClass).cls("TNodeXY", NodeClass);
    return s;
}

void curveRecord(StreamBuilder& s, const QVector<QPointF>& nodes, bool closed)
{
    s.record(LineClass, -1);
    s.base("outline");
    for (int i = 0; i < 6; ++i)
        s.ext(1.0);
    s.u32(0);
    // Files above 104001 carry one more field here and three more bytes below. A record written
    // without them would shift everything the reader takes after this point.
    if (s.version() > 104001)
        s.u32(0x1FFFFFFFu);
    s.u8(0).u32(0);
    if (s.version() > 104001)
        s.u8(0).u8(0).u8(0);
    // The node count has to match the records that follow, as the reader learns only from it where
    // the curve ends.
    s.boolean(closed).i32(nodes.size());
    // Each node is a record of its own, with its coordinates stored as floats; the whole numbers
    // used here pass through that without loss.
    for (const QPointF& p : nodes)
        s.record(NodeClass, -1).u8(7).f32(float(p.x())).f32(float(p.y()));
}

// A mesh record: the strokes-group part without templates or mask objects,
// the outline, its side counts, then the settings the reader drops.
void meshRecord(StreamBuilder& s, const std::function<void()>& outline, const QVector<qint32>& counts)
{
    s.group(MeshClass, -1, "old mesh", 0);
    // One more byte in files above 15, which takes in all the versions used below.
    if (s.version() > 15)
        s.u8(0);
    s.boolean(true).boolean(false).boolean(true);
    // A callback, so that a test can put some other record where the outline belongs.
    outline();
    // Top, right, bottom and left, in the order in which the outline runs.
    for (qint32 count : counts)
        s.i32(count);
    // From here on the values are mostly away from the defaults, so a setting that slipped into
    // the mesh would have a chance to show in the checks of the test below.
    s.boolean(true).ext(3.5);
    for (int i = 0; i < 6; ++i)
        s.boolean(i % 2 == 0);
    for (int i = 0; i < 6; ++i)
        s.i32(100 + i);
    for (int i = 0; i < 6; ++i)
        s.ext(0.5 * i);
}

// Top side of three nodes, then the right side, the bottom and the left.
const QVector<QPointF> Outline{QPointF(0, 0), QPointF(50, 0), QPointF(100, 0), QPointF(100, 60), QPointF(0, 60)};

} // namespace

TEST(FreeMeshOldStream, ReadsTheGridFromTheOutlineAndLeavesTheRestAtTheDefaults)
{
    // One version from far back, 104001 as the last without the extra curve fields, and 104005
    // with them.
    for (int version : {16, 104001, 104005}) {
        SCOPED_TRACE(version);
        StreamBuilder s = meshStream(version);
        // 3 + 2 + 2 + 2 nodes less the four shared corners are the five nodes of the outline.
        meshRecord(s, [&] { curveRecord(s, Outline, true); }, {3, 2, 2, 2});
        TGraphicsPersistent root;
        ASSERT_TRUE(testsupport::readRoot(s.build(), root));
        const TFreeMesh mesh(root);
        ASSERT_NE(meshOf(mesh), nullptr);
        // In the version 16 file the caption is not taken over, and the mesh shows Layer.
        EXPECT_EQ(mesh->caption(), version > 104000 ? QStringLiteral("old mesh") : QStringLiteral("Layer"));
        ASSERT_EQ(mesh.rowsEdges().size(), 2);
        EXPECT_EQ(points(mesh.rowsEdges().first()), (QVector<QPointF>{QPointF(0, 0), QPointF(50, 0), QPointF(100, 0)}));
        // Stored from right to left in the outline, and read as a row from left to right.
        EXPECT_EQ(points(mesh.rowsEdges().last()), (QVector<QPointF>{QPointF(0, 60), QPointF(100, 60)}));
        EXPECT_EQ(points(mesh.colsEdges().last()), (QVector<QPointF>{QPointF(100, 0), QPointF(100, 60)}));
        for (const vCurve& edge : mesh.rowsEdges() + mesh.colsEdges())
            EXPECT_EQ(edge->owner(), TGraphicsBase(mesh));
        EXPECT_EQ(mesh->formBounds(), QRectF(0, 0, 100, 60));
        // The grid has a single cell although the top side has three nodes, so the middle of the
        // unit square falls on the middle of the 100 x 60 rectangle.
        EXPECT_EQ(mesh.getNewXY(QPointF(0.5, 0.5)), QPointF(50, 30));
        EXPECT_FALSE(mesh.isZMaskEnbl());
        EXPECT_EQ(mesh.zMaskQuality(), 1);
        EXPECT_EQ(mesh.zOrder(), 0);
        EXPECT_FALSE(mesh.maskByForm());
        EXPECT_EQ(mesh.centerPoint(), QPointF());
        EXPECT_EQ(mesh->flags(), 0);
        EXPECT_FALSE(mesh.isUnbounded());
    }
}

TEST(FreeMeshOldStream, OutlinesThatGiveNoGridFailTheRecord)
{
    struct Case
    {
        const char* name;
        std::function<void(StreamBuilder&)> outline;
        QVector<qint32> counts;
    };
    // The outline has five nodes. Counts of 3, 2, 3 and 2 less four corners need six. The huge
    // count would overflow an int when the others are added to it. The negative one must not be
    // taken as a length, and a side of one node cannot join two corners.
    const Case cases[] = {
        {"no_curve", [](StreamBuilder& s) { s.record(NodeClass, -1).u8(7).f32(1).f32(2); }, {2, 2, 2, 2}},
        {"counts_past_the_pieces", [](StreamBuilder& s) { curveRecord(s, Outline, true); }, {3, 2, 3, 2}},
        {"huge_count", [](StreamBuilder& s) { curveRecord(s, Outline, true); }, {0x7fffffff, 2, 2, 2}},
        {"negative_count", [](StreamBuilder& s) { curveRecord(s, Outline, true); }, {3, -2, 2, 2}},
        {"side_of_one_node", [](StreamBuilder& s) { curveRecord(s, Outline, true); }, {3, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stream for each case, in a version where the same outline with the counts 3, 2, 2,
        // 2 does read.
        StreamBuilder s = meshStream(104001);
        meshRecord(s, [&] { c.outline(s); }, c.counts);
        TGraphicsPersistent root;
        EXPECT_FALSE(testsupport::readRoot(s.build(), root));
    }
}

TEST(FreeMeshOldStream, EveryCutOfTheRecordFailsCleanly)
{
    StreamBuilder s = meshStream(104001);
    meshRecord(s, [&] { curveRecord(s, Outline, true); }, {3, 2, 2, 2});
    // The classes table goes into the unused header texts, so that cutting
    // the file cuts the record and nothing else.
    const QByteArray full = s.buildWithTableInHeader();
    // The builder hands back nothing if the table does not fit, and the loop below would then have
    // no bytes to cut.
    ASSERT_FALSE(full.isEmpty()) << "the classes table fits the header";

    TGraphicsPersistent root;
    // The uncut file has to read; otherwise the failures in the loop would say nothing about the
    // cuts.
    ASSERT_TRUE(testsupport::readRoot(full, root));
    ASSERT_NE(meshOf(TGraphicsBase(root)), nullptr);
    // Runs up to one byte short of the whole file, so even a record that lacks only its last byte
    // has to fail. The settings at the end are dropped by the reader but must still be there.
    for (int n = 104; n < full.size(); ++n) {
        // A new root for each cut, so nothing from one attempt carries over to the next.
        TGraphicsPersistent cut;
        EXPECT_FALSE(testsupport::readRoot(full.left(n), cut)) << "cut at " << n;
    }
}
