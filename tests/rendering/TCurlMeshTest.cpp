// Curl meshes: made and copied, saved and read as XML, read from old object
// streams with and without their curl data, and built, painted and rendered
// as free meshes are.
#include "rendering/TCurlMesh.h"

#include "PaintTestSupport.h"

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/vStrokesProcessor.h"
#include "support/CurlMeshRecords.h"
#include "support/ObjStreamBuilder.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using testsupport::StreamBuilder;
using namespace testsupport::curlrecords;

namespace {

// The codes are spelled out as literals, so a change in what a mesh reports fails here instead of
// being compared with itself.
const unsigned int CurlType = 0x1000102u;
const unsigned int FreeMeshType = 0x1004101u;

// Reduces a curve to its node positions in order, so that comparing two curves means comparing
// these; whatever else a node holds does not count.
QVector<QPointF> points(const vCurve& curve)
{
    QVector<QPointF> out;
    for (const vNode& n : curve->nodes())
        out.append(n.position);
    return out;
}

// Gives null both for a null handle and for an object with other data, because dynamic_cast looks
// at the real type behind the handle. The pointer is bare, so the caller keeps a handle to the
// object while using it.
CurlMeshData* curlOf(const TGraphicsBase& object)
{
    return object.isNull() ? nullptr : dynamic_cast<CurlMeshData*>(object.vxGraphics::data());
}

// A failed ASSERT returns from this helper only and the calling test carries on, so the tests
// check the pointer for null themselves before they come here.
void expectEmptyCurlMembers(const CurlMeshData* mesh)
{
    ASSERT_NE(mesh, nullptr);
    ASSERT_FALSE(mesh->firstCurlCurve().isNull());
    ASSERT_FALSE(mesh->secondCurlCurve().isNull());
    EXPECT_TRUE(mesh->firstCurlCurve()->nodes().isEmpty());
    EXPECT_TRUE(mesh->secondCurlCurve()->nodes().isEmpty());
    // Both curves are empty, so this can hold only if the comparison tells objects apart and not
    // nodes; one curve serving as both would fail.
    EXPECT_NE(mesh->firstCurlCurve(), mesh->secondCurlCurve());
    EXPECT_TRUE(mesh->curlPict().isNull());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mesh->curlValue(i), 0);
}

// The tag name is derived from the object's own type code. The StorageData ends with the call, so
// reading back starts from a fresh one.
QDomElement save(const TGraphicsBase& object, QDomDocument& doc)
{
    StorageData storage;
    return object->createDomElement(TObjects::typeToStr(object->objectType()), doc, &storage);
}

} // namespace

TEST(CurlMesh, IsADefaultFreeMeshUnderItsOwnCodeAndCopiesAsAPlainOne)
{
    const TGraphicsBase made(TObjects::createObject(CurlType));
    // The same checks run on a mesh from the default constructor and on one the factory made from
    // the type code.
    for (const TCurlMesh& mesh : {TCurlMesh(), TCurlMesh(made)}) {
        ASSERT_NE(curlOf(mesh), nullptr);
        EXPECT_EQ(mesh->objectType(), CurlType);
        EXPECT_EQ(mesh->caption(), QStringLiteral("Layer"));
        EXPECT_EQ(mesh->boundingRect(), QRectF(0, 0, 100, 100));
        // The default rectangle is 100 by 100, so the unit point (0.25, 0.75) lands on 0.25 * 100
        // = 25 and 0.75 * 100 = 75.
        EXPECT_EQ(mesh.getNewXY(QPointF(0.25, 0.75)), QPointF(25, 75));
        expectEmptyCurlMembers(mesh.data());
    }
    EXPECT_EQ(TObjects::typeToStr(CurlType), QStringLiteral("CurlMesh"));
    EXPECT_EQ(TObjects::typeToCaption(CurlType), QStringLiteral("Curl"));

    const TCurlMesh mesh;
    // createData() on a curl mesh gives plain free mesh data. The last check matters beside the
    // null curl cast: it shows that the copy is still a free mesh and not something unrelated.
    const TGraphicsBase copy{vxGraphics(mesh->createData())};
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy->objectType(), FreeMeshType);
    EXPECT_EQ(curlOf(copy), nullptr);
    EXPECT_NE(dynamic_cast<FreeMeshData*>(copy.vxGraphics::data()), nullptr);
}

TEST(CurlMesh, OldStreamsGiveTheGridAndTheCurlDataPresentOrNot)
{
    // A null pointer means that the record holds no such curve; the mesh must then show an empty
    // curve, not a null one.
    struct Case
    {
        const char* name;
        const QVector<QPointF>* first;
        const QVector<QPointF>* second;
    };
    // With only the second curve present, a reader that put the first curve it met into the first
    // place would fail.
    const Case cases[] = {
        {"both", &FirstCurl, &SecondCurl},
        {"neither", nullptr, nullptr},
        {"second_only", nullptr, &SecondCurl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGraphicsPersistent root;
        ASSERT_TRUE(testsupport::readRoot(curlFile(c.first, c.second), root));
        const TCurlMesh mesh(root);
        const CurlMeshData* data = curlOf(mesh);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(mesh->objectType(), CurlType);
        EXPECT_EQ(mesh->caption(), QStringLiteral("old mesh"));
        ASSERT_EQ(mesh.rowsEdges().size(), 2);
        ASSERT_EQ(mesh.colsEdges().size(), 2);
        EXPECT_EQ(points(mesh.rowsEdges().first()), (QVector<QPointF>{Outline[0], Outline[1], Outline[2]}));
        EXPECT_EQ(mesh.getNewXY(QPointF(0.5, 0.5)), QPointF(50, 30));

        ASSERT_FALSE(data->firstCurlCurve().isNull());
        ASSERT_FALSE(data->secondCurlCurve().isNull());
        EXPECT_EQ(points(data->firstCurlCurve()), c.first ? *c.first : QVector<QPointF>());
        EXPECT_EQ(points(data->secondCurlCurve()), c.second ? *c.second : QVector<QPointF>());
        EXPECT_TRUE(data->curlPict().isNull());
        // The same three values are expected in each case, so an absent curve must not shift the
        // reading of what follows. They differ and one is negative, so a swap or a lost sign
        // shows.
        EXPECT_EQ(data->curlValue(0), 11);
        EXPECT_EQ(data->curlValue(1), -22);
        EXPECT_EQ(data->curlValue(2), 33);
    }
}

TEST(CurlMesh, RecordsThatAreCutOrHoldNoCurveFail)
{
    // Something other than a curve where a curl curve belongs.
    {
        StreamBuilder s = meshStream();
        meshPart(s, CurlClass);
        // The true flag announces a curve, but a node record follows it; the false flag then says
        // there is no second curve. The numbers and flags after that are still written, so the
        // read meets the wrong class with data left to read.
        s.boolean(true).record(NodeClass, -1).u8(7).f32(1).f32(2);
        s.boolean(false);
        s.i32(1).i32(2).i32(3).i32(5).i32(6).ext(7.5).ext(8.5).boolean(true).boolean(false).boolean(true);
        TGraphicsPersistent root;
        EXPECT_FALSE(testsupport::readRoot(s.build(), root));
    }

    // Every cut of the record fails: the classes table goes into the unused
    // header texts, so that cutting the file cuts the record and nothing else.
    StreamBuilder s = meshStream(false);
    meshPart(s, CurlClass);
    curlTail(s, &FirstCurl, &SecondCurl);
    QByteArray full = s.build();
    // The built file is 104 bytes, then the body, then the classes table, so what is left after
    // subtracting the first two is the table's size.
    const int tableSize = full.size() - 104 - s.body.size();
    // The table is to start at byte 62, and 62 + 42 = 104 is where the body starts; a longer table
    // would overwrite the record.
    ASSERT_LE(tableSize, 42);
    const QByteArray table = full.right(tableSize);
    full.chop(tableSize);
    // As many bytes are put in as are taken out, so the body stays at byte 104. The table was
    // copied out before chop() removed it from the end.
    full.replace(62, tableSize, table);
    // The number at byte 12 tells the reader where the table is, so it has to follow the table to
    // its new place.
    qToLittleEndian<qint32>(62, full.data() + 12);

    // The uncut file must read as a curl mesh first; otherwise the loop below would pass merely
    // because moving the table had broken the file.
    TGraphicsPersistent whole;
    ASSERT_TRUE(testsupport::readRoot(full, whole));
    ASSERT_NE(curlOf(TGraphicsBase(whole)), nullptr);
    // The cuts run from 104 bytes, which leaves no body at all, to one byte short of the whole.
    for (int n = 104; n < full.size(); ++n) {
        TGraphicsPersistent cut;
        EXPECT_FALSE(testsupport::readRoot(full.left(n), cut)) << "cut at " << n;
    }
}

TEST(CurlMesh, SavesAsAFreeMeshUnderItsOwnNameAndReadsBackWithoutCurlData)
{
    TGraphicsPersistent root;
    ASSERT_TRUE(testsupport::readRoot(curlFile(&FirstCurl, &SecondCurl), root));
    const TCurlMesh mesh(root);
    TLinearStrokesTemplate lines;
    lines->interval = 7.0;
    lines->angle = 30.0;
    mesh->addTemplate(lines);

    QDomDocument doc;
    const QDomElement element = save(mesh, doc);
    EXPECT_EQ(element.tagName(), QStringLiteral("CurlMesh"));
    EXPECT_EQ(element.attribute(QStringLiteral("type")).toUInt(), CurlType);
    // The curl curves' distinctive coordinates appear nowhere in the text.
    QDomDocument text;
    // Only a document can be turned into text, so a deep copy of the element goes into one of its
    // own and the element itself stays where it is for the reads below.
    text.appendChild(text.importNode(element, true));
    for (const char* coordinate : {"7.25", "17.75", "27.5", "44.25", "33.5"})
        EXPECT_FALSE(text.toString().contains(QLatin1String(coordinate))) << coordinate;

    // A plain free mesh reads the very same element and keeps its own type code, although the
    // element's type attribute names the curl mesh.
    const TFreeMesh free{vxGraphics(mesh->createData())};
    ASSERT_TRUE(free->readData(element, nullptr));
    EXPECT_EQ(free->objectType(), FreeMeshType);

    // Copies of a QDomElement share one node, so this is merely a handle that is not const, as the
    // reader takes it.
    QDomElement copy = element;
    StorageData storage;
    const TGraphicsBase back(vEnvironment::readObject(copy, &storage));
    const CurlMeshData* data = curlOf(back);
    ASSERT_NE(data, nullptr);
    expectEmptyCurlMembers(data);
    const TCurlMesh read(back);
    EXPECT_EQ(read->caption(), mesh->caption());
    ASSERT_EQ(read.rowsEdges().size(), mesh.rowsEdges().size());
    ASSERT_EQ(read.colsEdges().size(), mesh.colsEdges().size());
    for (int i = 0; i < mesh.rowsEdges().size(); ++i)
        EXPECT_EQ(points(read.rowsEdges().at(i)), points(mesh.rowsEdges().at(i)));
    for (int i = 0; i < mesh.colsEdges().size(); ++i)
        EXPECT_EQ(points(read.colsEdges().at(i)), points(mesh.colsEdges().at(i)));
    ASSERT_EQ(read->getChildsCount(), 1);
    const TLinearStrokesTemplate readLines(read->childAt(0));
    EXPECT_EQ(readLines->objectType(), lines->objectType());
    EXPECT_DOUBLE_EQ(readLines->interval, 7.0);
    EXPECT_DOUBLE_EQ(readLines->angle, 30.0);
}

TEST(CurlMesh, ReadOnAWorkerThreadItIsHandedToTheGuiThreadAsAFreeMeshIs)
{
    QDomDocument doc;
    const QDomElement element = save(TCurlMesh(), doc);
    // Declared outside the lambda so that the result outlives the worker; it is looked at only
    // after wait() has returned, when the worker no longer writes to it.
    TGraphicsBase read;
    QThread* worker = QThread::create([&] {
        QDomElement copy = element;
        StorageData storage;
        read = TGraphicsBase(vEnvironment::readObject(copy, &storage));
    });
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    CurlMeshData* data = curlOf(read);
    ASSERT_NE(data, nullptr);
    // A QObject belongs to the thread that created it, and Qt lets only that thread push it to
    // another. The handover must therefore happen on the worker before it ends, or queued events
    // for the mesh would never be delivered.
    EXPECT_EQ(data->thread(), QCoreApplication::instance()->thread());
}

TEST(CurlMesh, ReadFromAnOldStreamOnAWorkerThreadItReachesTheGuiThreadToo)
{
    TGraphicsPersistent read;
    bool ok = false;
    // The worker only stores its result; the checks run on the main thread once wait() has shown
    // that the worker is done.
    QThread* worker = QThread::create([&] { ok = testsupport::readRoot(curlFile(&FirstCurl, &SecondCurl), read); });
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    ASSERT_TRUE(ok);
    CurlMeshData* data = curlOf(TGraphicsBase(read));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->thread(), QCoreApplication::instance()->thread());
}

TEST(CurlMesh, BuildsAndPaintsAsTheFreeMeshOfTheSameRecord)
{
    // The two meshes differ only in the class id given to the helper, so a difference in strokes
    // or pixels comes from the class.
    const TFreeMesh free = linedMesh(MeshClass, painttest::halves());
    const TFreeMesh curl = linedMesh(CurlClass, painttest::halves());
    ASSERT_FALSE(free.isNull());
    ASSERT_NE(curlOf(curl), nullptr);
    QVector<QImage> images;
    QVector<int> strokes;
    for (const TFreeMesh& mesh : {free, curl}) {
        RenderStrokesData ctx;
        ctx.stepMask = 63;
        ctx.resolution = 300.0 / 72.0;
        {
            // The null object means that no document is current while the strokes are built; the
            // scope closes before the image is rendered.
            CurrentDocumentScope none{TGraphicsBase()};
            mesh->buildStrokes(&ctx);
        }
        strokes.append(TStrokesTemplate(mesh->childAt(0))->getChildsCount());
        images.append(painttest::renderImage(mesh, 150.0));
    }
    // Index 0 is the free mesh and 1 the curl mesh. The lower bounds on strokes and ink keep two
    // empty results from passing as equal.
    EXPECT_GT(strokes[0], 5);
    EXPECT_EQ(strokes[1], strokes[0]);
    EXPECT_GT(painttest::inkFraction(images[0]), 0.05);
    EXPECT_EQ(images[1], images[0]);
}

TEST(CurlMesh, ItsTemplatesSeeItAsTheirGroup)
{
    // Under a white picture and a sharp group every width counts as simple;
    // a template without a group has only its own widths to go by.
    QImage white(painttest::halves().size(), QImage::Format_ARGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    white.fill(Qt::white);
    for (int classId : {int(MeshClass), int(CurlClass)}) {
        SCOPED_TRACE(classId);
        const TFreeMesh mesh = linedMesh(classId, white);
        ASSERT_FALSE(mesh.isNull());
        mesh->setTolerance(0);
        const TStrokesTemplate t(mesh->childAt(0));
        ASSERT_FALSE(t.isNull());
        t->base_width = 0.1;
        t->multiplier = 2.0;
        EXPECT_TRUE(t->isSimpleThickness());
        // The new picture goes to the mesh and the template is left alone, so the answer can
        // change only if the template asks its group.
        mesh->setOwnSourcePict(TPict(painttest::halves(), 1.0, 1.0));
        EXPECT_FALSE(t->isSimpleThickness());
    }
}

TEST(CurlMesh, TheRendererBuildsItInADocument)
{
    vDocument document{QSizeF(100 / 2.83465, 100 / 2.83465), 72.0};
    TLrSection model;
    model->setSourcePict(TPict(painttest::halves(), 1.0, 1.0));
    document.setModel(model);

    // Index 0 is the plain mesh and 1 the curl mesh. The default curl mesh also covers 100 by 100,
    // which is why the stroke counts can be compared at the end.
    QList<TFreeMesh> meshes{TFreeMesh(QRectF(0, 0, 100, 100)), TCurlMesh()};
    QList<TLinearStrokesTemplate> templates;
    for (const TFreeMesh& mesh : meshes) {
        TLinearStrokesTemplate t;
        t->interval = 10.0;
        mesh->addTemplate(t);
        model->add(mesh);
        mesh->setOwner(model);
        templates.append(t);
    }
    vStrokesProcessor processor;
    processor.init(model, false, false, true, false);
    processor.run(true);
    for (const TLinearStrokesTemplate& t : templates) {
        SCOPED_TRACE(t->owner()->objectType());
        EXPECT_GT(t->getChildsCount(), 0);
        // The processor files its vertex arrays under the template's object id, not the mesh's.
        EXPECT_FALSE(processor.vertexArrays.value(t->objectId()).isEmpty());
    }
    EXPECT_EQ(templates[1]->getChildsCount(), templates[0]->getChildsCount());
    model->clearAll();
}
