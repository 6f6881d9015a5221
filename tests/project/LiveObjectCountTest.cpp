// Trees free themselves: whatever a document holds, once it has been built,
// rendered, saved, read back and dropped, the number of live graphics objects
// is where it was before. The same holds for every malformed input the
// fuzzers kept, and for the reads that used to keep their half-built trees.
#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TLrSection.h"
#include "model/TObjectsReaderHelper.h"
#include "model/ViewServices.h"
#include "model/XmlParsing.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "project/vXProjectReader.h"
#include "rendering/TCurlMesh.h"
#include "rendering/TFreeMesh.h"
#include "rendering/vHiddenLayer.h"
#include "rendering/vStrokesProcessor.h"
#include "support/TestSupport.h"
#include "templates/PictImageCodec.h"
#include "templates/TCircleStrokesTemplate.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/TRadialStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QPainter>

#include <functional>

namespace {

const unsigned int ResolutionProperty = 14;

QImage shadedPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ramp(0, 0, width, height);
    ramp.setColorAt(0.0, Qt::white);
    ramp.setColorAt(1.0, Qt::black);
    painter.fillRect(image.rect(), ramp);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(width * 0.3, height * 0.3, width * 0.4, height * 0.4));
    return image;
}

QString wrinkleText(double smooth, double shift)
{
    return QStringLiteral("<wrinkle smooth=\"%1\" shift=\"%2\" active=\"1\"/>").arg(smooth).arg(shift);
}

// A free mesh over `rect` with a linear, a circle and a radial engraving, a
// vector mask and a wrinkle.
TFreeMesh engravedMesh(const QRectF& rect, const QString& caption)
{
    TFreeMesh mesh(rect);
    mesh->setCaption(caption);
    TLinearStrokesTemplate lines;
    lines->interval = 8.0;
    lines->angle = 30.0;
    TCircleStrokesTemplate circles;
    circles->interval = 10.0;
    TRadialStrokesTemplate rays;
    rays->interval = 12.0;
    mesh->addTemplate(lines);
    mesh->addTemplate(circles);
    mesh->addTemplate(rays);
    mesh->appendVectorMask(TGraphicsBase(vCurve::createCircle(rect.adjusted(10, 10, -10, -10))));
    vCurve wrinkle(QVector<QPointF>{rect.topLeft() + QPointF(0, 20), rect.center(), rect.topRight() + QPointF(0, 30)},
                   false);
    wrinkle->setPropertyVariant(1001, wrinkleText(6, 2.5));
    mesh->appendWrinkle(wrinkle);
    return mesh;
}

// A page with a source picture, a hidden sub-section, two free meshes of
// three templates, a curl mesh and a hidden-image layer.
vDocument richDocument()
{
    vDocument document(QSizeF(100, 70), 72);
    CurrentDocumentScope scope(document);
    TLrSection model(document.model());
    model->setCaption(QStringLiteral("rich"));
    const TPict source(shadedPicture(140, 100), 0.5, 0.5);
    model.setSourcePict(source);
    model->getPropertyDouble(ResolutionProperty, 0);

    TLrSection sub(QStringLiteral("sub"));
    sub->setVisible(false);
    vCurve curve(QPointF(1, 2), QPointF(30, 40), Qt::red, Qt::transparent);
    sub->addChild(curve);
    model->addChild(sub);

    model->addChild(engravedMesh(QRectF(0, 0, 140, 100), QStringLiteral("first")));
    model->addChild(engravedMesh(QRectF(40, 20, 120, 90), QStringLiteral("second")));

    TCurlMesh curl;
    TLinearStrokesTemplate curlLines;
    curlLines->interval = 8.0;
    curl->addTemplate(curlLines);
    model->addChild(curl);

    model->addChild(vHiddenLayer(source, TPict(shadedPicture(40, 30), 1.0, 1.0), nullptr));
    return document;
}

int meshesIn(const TGraphicsBase& model)
{
    int count = 0;
    for (int i = 0; i < model->getChildsCount(); ++i) {
        if (dynamic_cast<FreeMeshData*>(model->childAt(i).vxGraphics::data()))
            ++count;
    }
    return count;
}

// Builds, renders, saves, reads back and drops the rich document; reports
// what it saw on the way.
void richRound(qint64* peak, int* meshesReadBack, int* strokes)
{
    QByteArray bytes;
    {
        const vDocument document = richDocument();
        vStrokesProcessor renderer;
        renderer.init(TGraphicsGroup(document.model()), false, false, true, false);
        renderer.run(true);
        *strokes = 0;
        const TGraphicsBase first = document.model()->childAt(1);
        for (int i = 0; i < first->getChildsCount(); ++i)
            *strokes += first->childAt(i)->getChildsCount();
        ASSERT_TRUE(vProjectHandler::projectFileBytes(document, Qt::white, bytes));
        *peak = GraphicsData::liveObjectCount();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    vXProjectReader reader(QStringLiteral("rich.strx"), true, nullptr);
    ASSERT_TRUE(reader.readFrom(&buffer));
    *meshesReadBack = meshesIn(reader.document().model());
}

// Reads a project from bytes with a reader that is dropped at the end.
bool readProject(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    vXProjectReader reader(QStringLiteral("input.strx"), true, nullptr);
    return reader.readFrom(&buffer);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture element as the program writes one, holding `packed` as its data.
void readPictureElement(const QByteArray& packed, const char* format)
{
    QDomDocument doc;
    StorageData storage;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QDomElement element = TPict(image, 2.0, 2.0)->createDomElement(QStringLiteral("Pict"), doc, &storage);
    QDomElement data = element.firstChildElement(QStringLiteral("ImageData"));
    while (data.hasChildNodes())
        data.removeChild(data.firstChild());
    data.appendChild(doc.createTextNode(QString::fromLatin1(packed.toBase64())));
    data.setAttribute(QStringLiteral("pict_format"), QString::fromLatin1(format));
    StorageData readStorage;
    vEnvironment::readObject(element, &readStorage);
}

// Each kept input read as its fuzz target reads it; the count of inputs read.
int readFuzzCorpus()
{
    const QDir corpus(QStringLiteral(QUILLION_SOURCE_DIR "/fuzz/corpus"));
    int inputs = 0;
    const QHash<QString, std::function<void(const QString&)>> readers{
        {QStringLiteral("xml_object"),
         [](const QString& path) {
             TGraphicsGroup container;
             container->readDataFromFile(path);
             QDomDocument doc;
             if (parseXmlDocument(fileBytes(path), doc, MaxXmlElementDepth)) {
                 QDomElement root = doc.documentElement();
                 vEnvironment::readObject(root);
             }
         }},
        {QStringLiteral("obj_stream"),
         [](const QString& path) {
             TGraphicsBase root;
             QFileDevice::FileError error = QFileDevice::NoError;
             TObjectsReaderHelper::readFile(path, root, error);
             vEnvironment::readObjects(path);
         }},
        {QStringLiteral("project"), [](const QString& path) { readProject(fileBytes(path)); }},
        {QStringLiteral("pict_payload"),
         [](const QString& path) {
             const QByteArray bytes = fileBytes(path);
             if (bytes.isEmpty())
                 return;
             const QByteArray payload = bytes.mid(1);
             QImage image;
             switch (bytes.at(0) % 5) {
             case 0: readPictureElement(qCompress(payload), "png"); break;
             case 1: readPictureElement(qCompress(payload), "jpg"); break;
             case 2: readPictureElement(payload, "png"); break;
             default: PictImageCodec::decode(payload, "BMP", image); break;
             }
         }},
    };
    for (auto it = readers.constBegin(); it != readers.constEnd(); ++it) {
        const QDir dir(corpus.filePath(it.key()));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            it.value()(dir.filePath(name));
            ++inputs;
        }
    }
    return inputs;
}

// A small saved project to break in the ways the fuzzers found.
QByteArray smallProject()
{
    vDocument document(QSizeF(40, 30), 72);
    CurrentDocumentScope scope(document);
    TLrSection model(document.model());
    model.setSourcePict(TPict(shadedPicture(60, 40), 1.0, 1.0));
    for (const QRectF& rect : {QRectF(0, 0, 50, 40), QRectF(10, 10, 40, 30)}) {
        TFreeMesh mesh(rect);
        mesh->addTemplate(TLinearStrokesTemplate());
        model->addChild(mesh);
    }
    QByteArray bytes;
    vProjectHandler::projectFileBytes(document, Qt::white, bytes);
    return bytes;
}

} // namespace

TEST(LiveObjects, ADocumentOfEveryKindIsFreedOnceRenderedSavedReadBackAndDropped)
{
    // The first round makes what lives for the whole process (the hub's
    // shared pictures, the factory's prototypes); the second must leave
    // nothing behind.
    qint64 peak = 0;
    int meshes = 0;
    int strokes = 0;
    richRound(&peak, &meshes, &strokes);
    const qint64 before = GraphicsData::liveObjectCount();
    richRound(&peak, &meshes, &strokes);
    EXPECT_EQ(GraphicsData::liveObjectCount(), before);
    // The round made and read back a real tree: meshes, templates, strokes.
    EXPECT_EQ(meshes, 3);
    EXPECT_GT(strokes, 10);
    EXPECT_GT(peak, before + strokes);
}

TEST(LiveObjects, EveryMalformedInputTheFuzzersKeptIsFreedOnceRead)
{
    ASSERT_GE(readFuzzCorpus(), 10);
    const qint64 before = GraphicsData::liveObjectCount();
    readFuzzCorpus();
    EXPECT_EQ(GraphicsData::liveObjectCount(), before);
}

// Old streams whose records end up holding each other: a free mesh read
// inside the mask objects of another mesh's record; picture records that
// fail after their extra object was pointed back at the picture itself.
TEST(LiveObjects, OldStreamsWhoseRecordsWouldHoldEachOtherAreFreedOnceRead)
{
    for (const char* name : {"mesh-inside-mesh-mask-objects.acs", "picture-record-fails.acs",
                             "picture-record-fails-2.acs"}) {
        SCOPED_TRACE(name);
        const QString path = testsupport::dataPath(name);
        ASSERT_TRUE(QFile::exists(path));
        auto read = [&] {
            TGraphicsBase root;
            QFileDevice::FileError error = QFileDevice::NoError;
            TObjectsReaderHelper::readFile(path, root, error);
            vEnvironment::readObjects(path);
        };
        // The first read makes what lives for the whole process.
        read();
        const qint64 before = GraphicsData::liveObjectCount();
        read();
        EXPECT_EQ(GraphicsData::liveObjectCount(), before);
    }
}

TEST(LiveObjects, ProjectReadsThatFailOrDisagreeKeepNothing)
{
    const QByteArray good = smallProject();
    ASSERT_TRUE(readProject(good));

    // The Document element does not read: the project tree, pictures
    // included, was read before it and must go with the failed read.
    QByteArray badDocument = good;
    const int at = badDocument.indexOf("<Document");
    ASSERT_GE(at, 0);
    const int type = badDocument.indexOf("type=\"", at);
    ASSERT_GT(type, at);
    badDocument.insert(type + 6, "9");
    // The document's model lists one child fewer than the project: the
    // dropped mesh still names the project as its owner.
    QByteArray fewerChildren = good;
    const int model = fewerChildren.indexOf("<model", fewerChildren.indexOf("<Document"));
    ASSERT_GE(model, 0);
    const int lastMesh = fewerChildren.lastIndexOf("<FreeMesh", fewerChildren.indexOf("</model>", model));
    ASSERT_GT(lastMesh, model);
    const int meshEnd = fewerChildren.indexOf('>', lastMesh);
    const bool selfClosing = fewerChildren.at(meshEnd - 1) == '/';
    const int cut = selfClosing ? meshEnd + 1 : fewerChildren.indexOf("</FreeMesh>", lastMesh) + 11;
    fewerChildren.remove(lastMesh, cut - lastMesh);

    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool reads;
    };
    const Case cases[] = {{"unreadable document", badDocument, false}, {"model with fewer children", fewerChildren, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readProject(c.bytes), c.reads);
        const qint64 before = GraphicsData::liveObjectCount();
        EXPECT_EQ(readProject(c.bytes), c.reads);
        EXPECT_EQ(GraphicsData::liveObjectCount(), before);
    }
}

TEST(LiveObjects, TheRenderersVertexStoreForgetsTheTemplatesOfADroppedDocument)
{
    vStrokesProcessor renderer;
    QList<quint32> ids;
    {
        const vDocument document = richDocument();
        renderer.init(TGraphicsGroup(document.model()), false, false, true, false);
        renderer.run(true);
        const TGraphicsBase first = document.model()->childAt(1);
        for (int i = 0; i < first->getChildsCount(); ++i)
            ids.append(first->childAt(i)->objectId());
        for (quint32 id : ids)
            EXPECT_TRUE(renderer.vertexArrays.contains(id)) << id;
        renderer.init(TGraphicsGroup(vxGraphics()), false, false, true, false);
    }
    ASSERT_EQ(ids.size(), 3);
    EXPECT_TRUE(renderer.vertexArrays.isEmpty()) << renderer.vertexArrays.size() << " entries left";
}
