#include "ProjectTestSupport.h"

#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "project/vXProjectReader.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "support/CanonicalXml.h"
#include "support/ObjStreamBuilder.h"
#include "support/TestSupport.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "view/ViewClock.h"

#include <QBuffer>
#include <QSet>
#include <QSettings>
#include <QUndoStack>
#include <QtEndian>

#include <algorithm>
#include <functional>

using namespace projecttest;

namespace {

QImage checker(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xff202020u : 0xffe0e0e0u);
    return image;
}

// A document with a source picture, a strokes group holding a template, a
// loose curve and a hidden sub-section.
vDocument sampleDocument()
{
    vDocument document(QSizeF(150, 100), 300);
    CurrentDocumentScope scope(document);
    TLrSection model(document.model());
    model->setCaption(QStringLiteral("root"));
    model.setSourcePict(TPict(checker(64, 48), 300.0 / 72, 300.0 / 72));

    TStrokesGroup group;
    group->setCaption(QStringLiteral("strokes"));
    group.data()->addTemplate(TLinearStrokesTemplate());
    model->addChild(group);
    group->setOwner(model);

    vCurve curve(QPointF(10, 10), QPointF(100, 50), Qt::black, Qt::transparent);
    model->addChild(curve);
    curve->setOwner(model);

    TLrSection sub(QStringLiteral("sub"));
    sub->setVisible(false);
    model->addChild(sub);
    sub->setOwner(model);
    return document;
}

const qint32 GroupClass = 1;
const qint32 PictClass = 2;

// An old project: a root group holding the source layer (its picture first)
// and the tools layer with two plain groups.
QByteArray oldProject(int version, bool withTools = true, bool withPicture = true, bool toolsFirst = false)
{
    testsupport::StreamBuilder b(version);
    b.cls("TGraphGroup", GroupClass).cls("TPict", PictClass);
    auto source = [&] {
        b.group(GroupClass, -1, "ID_ENGRAVINGS_SOURCE_LAYER", withPicture ? 1 : 0, [&] {
            if (withPicture)
                b.record(PictClass).base("source").f32(0).f32(0).raw(testsupport::bmpFile(checker(40, 20)));
        });
    };
    auto tools = [&] {
        b.group(GroupClass, -1, "ID_ENGRAVINGS_TOOLS", 2, [&] {
            b.group(GroupClass, -1, "first", 0);
            b.group(GroupClass, -1, "second", 0);
        });
    };
    b.group(GroupClass, -1, "root", withTools ? 2 : 1, [&] {
        if (toolsFirst && withTools)
            tools();
        source();
        if (!toolsFirst && withTools)
            tools();
    });
    return b.build();
}

// The CRC-32 of PNG chunks, bit by bit.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

// The free meshes of a tree, and the smallest node count of any of their
// grid edges (-1 without meshes).
void meshesOf(const TGraphicsBase& object, QSet<const GraphicsData*>& seen, int& meshes, int& fewestNodes)
{
    if (object.isNull() || seen.contains(object.vxGraphics::data()))
        return;
    seen.insert(object.vxGraphics::data());
    if (dynamic_cast<FreeMeshData*>(object.vxGraphics::data())) {
        const TFreeMesh mesh(object);
        ++meshes;
        for (const QList<vCurve>& edges : {mesh.rowsEdges(), mesh.colsEdges()}) {
            for (const vCurve& edge : edges)
                fewestNodes = fewestNodes < 0 ? edge->nodesCount() : qMin(fewestNodes, edge->nodesCount());
        }
        return;
    }
    if (dynamic_cast<GraphicsGroupData*>(object.vxGraphics::data())) {
        for (int i = 0; i < object->getChildsCount(); ++i)
            meshesOf(object->childAt(i), seen, meshes, fewestNodes);
    }
}

struct OpenedProject
{
    bool read = false;
    int meshes = 0;
    int fewestEdgeNodes = -1;
    QByteArray saved;
};

// Opens the bytes as File ▸ Open does and saves them as File ▸ Save does.
OpenedProject openAndSave(const QByteArray& bytes)
{
    OpenedProject out;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    vXProjectReader reader(QStringLiteral("opened.strx"), true, nullptr);
    out.read = reader.readFrom(&buffer);
    if (!out.read)
        return out;
    QSet<const GraphicsData*> seen;
    meshesOf(reader.document().model(), seen, out.meshes, out.fewestEdgeNodes);
    vProjectHandler::projectFileBytes(reader.document(), Qt::white, out.saved);
    return out;
}

QString projectFileOf(const TGraphicsGroup& project)
{
    return project.isNull() ? QString() : project->dynamicProperty("project_file_name").toString();
}

// The project part of a saved file (its page is another matter), with ids
// numbered as they appear.
QByteArray projectPart(const QByteArray& saved)
{
    return testsupport::renumberedIds(saved.left(saved.indexOf("<Document")));
}

// Where each node of the curve lies in the scene: its own transform, then
// every owner's.
QVector<QPointF> scenePoints(const vCurve& curve)
{
    QTransform chain;
    for (TGraphicsBase at = curve; !at.isNull(); at = at->owner())
        chain = chain * at->transform();
    QVector<QPointF> out;
    for (const vNode& node : curve->nodes())
        out << chain.map(node.position);
    return out;
}

void expectNear(const QVector<QPointF>& got, const QVector<QPointF>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-9) << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-9) << i;
    }
}

// Every object of the tree is owned by the group that holds it.
void expectHeldByOwners(const TGraphicsBase& group)
{
    for (int i = 0; i < group->getChildsCount(); ++i) {
        const TGraphicsBase child = group->childAt(i);
        EXPECT_EQ(child->owner(), group) << child->caption().toStdString() << " in " << group->caption().toStdString();
        expectHeldByOwners(child);
    }
}

} // namespace

class ProjectReading : public ControllerFixture
{
protected:
    // File ▸ Open of the bytes, a render and File ▸ Save: the bytes saved,
    // empty when the open or the save failed. The view keeps what was opened.
    // The file opened has one name, which the project takes as its caption.
    QByteArray openRenderSave(const QByteArray& bytes)
    {
        const QString file = path(QStringLiteral("project.strx"));
        const QString saved = path(QStringLiteral("saved.strx"));
        if (!writeFile(file, bytes) || !read(file).finished)
            return QByteArray();
        controller->doStartRendering(false, true);
        return controller->saveProject(saved) ? readFile(saved) : QByteArray();
    }

    // The bytes of a saved project of the sample document.
    QByteArray savedSample()
    {
        view->installDocument(sampleDocument());
        const QString name = path(QStringLiteral("sample.strx"));
        EXPECT_TRUE(controller->saveProject(name));
        return readFile(name);
    }
};

// Grid edges whose ids another curve of the file repeats (once as "05" for
// 5): the repeat read into the edge again and emptied it, Save wrote the
// mesh without nodes and the next open dropped the form without a word.
TEST(ProjectFiles, ARepeatedIdLosesNoFormOverSaveAndReopen)
{
    for (const char* name : {"mesh-edge-id-repeated.strx", "mesh-edge-id-05.strx"}) {
        SCOPED_TRACE(name);
        const OpenedProject first = openAndSave(readFile(testsupport::dataPath(name)));
        ASSERT_TRUE(first.read);
        ASSERT_GE(first.meshes, 1);
        EXPECT_GE(first.fewestEdgeNodes, 2);
        const OpenedProject second = openAndSave(first.saved);
        ASSERT_TRUE(second.read);
        EXPECT_EQ(second.meshes, first.meshes);
        EXPECT_GE(second.fewestEdgeNodes, 2);
        // The forms save as they did (the page is another matter).
        const auto forms = [](const QByteArray& saved) {
            return testsupport::renumberedIds(saved.left(saved.indexOf("<Document")));
        };
        EXPECT_EQ(forms(second.saved), forms(first.saved));
    }
}

// Files with a part that names a part read earlier: a form dropped as
// unreadable, or the document's model. What was read whole stays whole, a
// form whose grid edges are one curve is dropped, and a second open and
// save writes the same project.
TEST(ProjectFiles, WhatWasReadWholeStaysWholeOverSaveAndReopen)
{
    struct Case
    {
        const char* name;
        const char* sameAs; // a file that holds what this one should read as
    };
    const Case cases[] = {
        {"shared-layer-named-by-dropped-mesh.strx", "shared-layer-alone.strx"},
        {"document-model-names-layer.strx", "shared-layer-alone.strx"},
        {"mesh-rows-one-curve.strx", nullptr},
    };
    const auto project = [](const QByteArray& saved) {
        return testsupport::renumberedIds(saved.left(saved.indexOf("<Document")));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenedProject first = openAndSave(readFile(testsupport::dataPath(c.name)));
        ASSERT_TRUE(first.read);
        EXPECT_EQ(first.meshes, 0);
        if (c.sameAs) {
            const OpenedProject alone = openAndSave(readFile(testsupport::dataPath(c.sameAs)));
            ASSERT_TRUE(alone.read);
            ASSERT_TRUE(alone.saved.contains("nodes_cnt=\"12\""));
            EXPECT_EQ(project(first.saved), project(alone.saved));
        }
        const OpenedProject second = openAndSave(first.saved);
        ASSERT_TRUE(second.read);
        EXPECT_EQ(project(second.saved), project(first.saved));
    }
}

TEST_F(ProjectReading, TheSuffixChoosesTheReaderOrRefusesTheFile)
{
    const QByteArray xml = savedSample();
    const QByteArray old = oldProject(104005);
    struct Case {
        const char* file;
        const QByteArray* bytes;
        bool opens;
        bool inserts;
        const char* projectFile; // what the opened project calls its file
    };
    const Case cases[] = {
        {"a.strx", &xml, true, true, "a.strx"},
        {"b.qlpx", &xml, true, true, "b.qlpx"},
        {"C.STRX", &xml, false, false, nullptr},
        {"d.Strx", &xml, false, false, nullptr},
        {"e.strx~saved", &xml, true, false, "e.strx"},
        {"f.qlpx~saved", &xml, true, false, "f.qlpx"},
        {"g.xml", &xml, false, false, nullptr},
        {"h.qlp", &old, true, true, ""},
        {"i.str", &old, true, true, ""},
        {"j.QLP", &old, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QString::fromLatin1(c.file));
        ASSERT_TRUE(writeFile(file, *c.bytes));
        bool accepted = false;
        const ReadOutcome opened = read(file, true, &accepted);
        EXPECT_EQ(accepted, c.opens);
        if (c.opens) {
            EXPECT_TRUE(opened.finished);
            EXPECT_EQ(opened.error, 0);
            const TGraphicsGroup project = vEnvironment::activeProject();
            const QString expected = QString::fromLatin1(c.projectFile);
            EXPECT_EQ(projectFileOf(project), expected.isEmpty() ? QString() : path(expected));
            EXPECT_EQ(project->caption(), QString::fromLatin1(c.file).section(QLatin1Char('.'), 0, 0));
            EXPECT_EQ(TGraphicsBase(project), view->model());
            // What the document's copy of the project shared belongs to the project.
            if (TObjects::isSection(project->objectType())) {
                const TPict source = TLrSection(project).sourcePict(false);
                if (!source.isNull()) {
                    EXPECT_EQ(source->owner(), TGraphicsBase(project));
                }
            }
            for (int i = 0; i < project->getChildsCount(); ++i)
                EXPECT_EQ(project->childAt(i)->owner(), TGraphicsBase(project));
        }
        bool insertAccepted = false;
        read(file, false, &insertAccepted);
        EXPECT_EQ(insertAccepted, c.inserts);
    }
}

TEST_F(ProjectReading, AFileThatCannotBeReadReportsItsErrorCode)
{
    QByteArray badHeader = oldProject(104005);
    badHeader[0] = 'X';
    QByteArray cut = oldProject(104005);
    cut.chop(cut.size() / 2);
    // The classes table at the start, so that the cut falls inside the records.
    testsupport::StreamBuilder early(104005);
    early.tableAtEnd = false;
    early.cls("TGraphGroup", GroupClass).group(GroupClass, -1, "root", 3);
    struct Case {
        const char* name;
        QByteArray bytes; // empty: no file at all
        int error;
        bool started;
    };
    const Case cases[] = {
        {"missing.strx", QByteArray(), 5, false},
        {"missing.qlp", QByteArray(), 5, false},
        {"broken.strx", "<Project type=\"16777602\"><Document></Project>", 5, true},
        {"not-xml.strx", "\x89PNG garbage", 5, true},
        {"other-root.strx", "<Other type=\"16777602\"/>", 5, true},
        {"untyped-root.strx", "<Project version=\"2.0.2\"/>", 5, true},
        {"bad-document.strx", "<Project type=\"16777602\"><Document type=\"16777218\"/></Project>", 5, true},
        {"bad-header.qlp", badHeader, 3, false},
        {"cut-records.qlp", early.build(), 3, true},
        {"no-tools.qlp", oldProject(104005, false), 4, true},
        {"no-picture.qlp", oldProject(104005, true, false), 4, true},
        {"root-not-graphic.qlp", readFile(testsupport::dataPath("root-not-graphic.qlp")), 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        view->installDocument(sampleDocument());
        const TGraphicsBase before = view->model();
        const QString file = path(QString::fromLatin1(c.name));
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(writeFile(file, c.bytes));
        }
        const ReadOutcome outcome = read(file);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.startedBeforeError != 0, c.started);
        EXPECT_FALSE(outcome.readed);
        EXPECT_EQ(view->model(), before) << "the open document stays";
        if (c.error == 4) {
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_EQ(warnings.first(), QStringLiteral("Warning: Unsopported format of file: %1").arg(file));
        } else {
            EXPECT_TRUE(warnings.isEmpty());
        }
    }
}

TEST_F(ProjectReading, OldProjectsBecomeOneSectionWithTheirPictureAndTools)
{
    struct Case {
        int version;
        bool toolsFirst;
    };
    // Up to 104000 the stream has no captions: the layers are known by shape.
    const Case cases[] = {{104005, false}, {104003, true}, {104000, false}, {103999, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const QString file = path(QStringLiteral("old%1.qlp").arg(c.version));
        ASSERT_TRUE(writeFile(file, oldProject(c.version, true, true, c.toolsFirst)));
        const ReadOutcome outcome = read(file);
        ASSERT_TRUE(outcome.finished) << outcome.error;

        const TGraphicsGroup project = vEnvironment::activeProject();
        ASSERT_TRUE(TObjects::isSection(project->objectType()));
        EXPECT_EQ(project->caption(), QStringLiteral("old%1").arg(c.version));
        EXPECT_TRUE(project->isExpanded());
        ASSERT_EQ(project->getChildsCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(project->childAt(i)->owner(), TGraphicsBase(project));
        if (c.version > 104000) {
            EXPECT_EQ(project->childAt(0)->caption(), QStringLiteral("first"));
            EXPECT_EQ(project->childAt(1)->caption(), QStringLiteral("second"));
        }
        // A converted project has no file: saving asks for one.
        EXPECT_TRUE(projectFileOf(project).isEmpty());

        const vDocument document = view->document();
        EXPECT_EQ(document.model(), TGraphicsBase(project));
        ASSERT_EQ(document.backgroundPicts().size(), 1);
        const TPict picture(document.backgroundPicts().first());
        EXPECT_EQ(picture.image().size(), QSize(40, 20));
        // Nothing of the old tree holds on to what moved out of it.
        EXPECT_TRUE(picture->owner().isNull());
    }
    QSettings recent(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    EXPECT_EQ(recent.beginReadArray(QStringLiteral("recent_files")), 0);
    recent.endArray();
}

TEST_F(ProjectReading, TheXmlReaderTakesItsDefaultsFromTheRoot)
{
    // A root without "version" and without "Document": the document comes
    // from the section's picture.
    vDocument document = sampleDocument();
    QDomDocument dom;
    QDomElement root = dom.createElement(QStringLiteral("Project"));
    dom.appendChild(root);
    StorageData storage;
    document.model()->writeData(root, dom, &storage);
    const QByteArray bare = dom.toByteArray(1);

    struct Case {
        const char* version; // null: none
        int code;
    };
    const Case cases[] = {{nullptr, 201}, {"2.0.1", 201}, {"2.0.2", 202}, {"3.0", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "none");
        QDomDocument copy;
        ASSERT_TRUE(copy.setContent(bare));
        if (c.version)
            copy.documentElement().setAttribute(QStringLiteral("version"), QString::fromLatin1(c.version));
        QByteArray bytes = copy.toByteArray(1);
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        vXProjectReader reader(QStringLiteral("x.strx"), true, nullptr);
        ASSERT_TRUE(reader.readFrom(&buffer));
        EXPECT_EQ(reader.storage()._version_code, c.code);
        ASSERT_FALSE(reader.project().isNull());
        EXPECT_EQ(reader.document().model(), TGraphicsBase(reader.project()));
        // 64 x 48 pixels at 300 dpi.
        EXPECT_NEAR(reader.document().resolutionDPI(), 300, 1e-9);
        // The page is the picture's exact size, not its whole millimetres
        // (5 x 4): a save keeps all of its pixels.
        EXPECT_NEAR(reader.document().sizeMM().width(), 64 * 25.4 / 300, 1e-9);
        EXPECT_NEAR(reader.document().sizeMM().height(), 48 * 25.4 / 300, 1e-9);
        EXPECT_EQ(TPict(TLrSection(reader.project()).sourcePict(false)).image().size(), QSize(64, 48));
    }
}

TEST_F(ProjectReading, ThePageColourOfTheFileGoesIntoTheSettings)
{
    const QByteArray saved = savedSample();
    struct Case {
        const char* colour; // null: attribute removed
        QColor expected;
    };
    const Case cases[] = {
        {"#123456", QColor(0x12, 0x34, 0x56)},
        {"#80ff0000", QColor(255, 0, 0, 128)},
        {nullptr, QColor(Qt::white)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour ? c.colour : "none");
        QDomDocument dom;
        ASSERT_TRUE(dom.setContent(saved));
        if (c.colour)
            dom.documentElement().setAttribute(QStringLiteral("project_back_color"), QString::fromLatin1(c.colour));
        else
            dom.documentElement().removeAttribute(QStringLiteral("project_back_color"));
        const QString file = path(QStringLiteral("colour.strx"));
        ASSERT_TRUE(writeFile(file, dom.toByteArray(2)));
        QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
            .setValue(QStringLiteral("project_back_color"), QColor(Qt::green));
        ASSERT_TRUE(read(file).finished);
        EXPECT_EQ(view->document().color(), c.expected);
    }
}

TEST_F(ProjectReading, InsertingAddsTheProjectToTheOpenOne)
{
    const QByteArray saved = savedSample();
    const QString file = path(QStringLiteral("part.strx"));
    ASSERT_TRUE(writeFile(file, saved));
    ASSERT_TRUE(read(path(QStringLiteral("sample.strx"))).finished);
    const TGraphicsGroup active = vEnvironment::activeProject();
    const TGraphicsBase model = view->model();
    const int children = model->getChildsCount();

    ASSERT_TRUE(read(file, false).finished);
    EXPECT_EQ(view->model(), model);
    EXPECT_EQ(vEnvironment::activeProject(), active);
    ASSERT_EQ(view->undoStack()->count(), 1);
    EXPECT_EQ(view->undoStack()->text(0), QStringLiteral("insert from file"));
    EXPECT_TRUE(controller->hasUnsavedChanges());
    ASSERT_EQ(model->getChildsCount(), children + 1);
    const TGraphicsBase inserted = model->childAt(0);
    EXPECT_EQ(inserted->caption(), QStringLiteral("part"));
    EXPECT_TRUE(projectFileOf(TGraphicsGroup(inserted)).isEmpty());

    // Opening it replaces the document instead.
    ASSERT_TRUE(read(file).finished);
    EXPECT_NE(view->model(), model);
    EXPECT_EQ(projectFileOf(vEnvironment::activeProject()), file);
}

TEST_F(ProjectReading, AnEmbeddedPictureIsBoundedBeforeItIsDecoded)
{
    // A PNG whose header claims 30000 x 30000 pixels (3.6 GB of ARGB) over
    // a few bytes of data.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr("IHDR", 4);
    char size[8];
    qToBigEndian<quint32>(30000, size);
    qToBigEndian<quint32>(30000, size + 4);
    ihdr.append(size, 8).append("\x08\x06\x00\x00\x00", 5);
    char length[4];
    qToBigEndian<quint32>(13, length);
    png.append(length, 4).append(ihdr);
    char crc[4];
    qToBigEndian<quint32>(crc32(ihdr), crc);
    png.append(crc, 4);
    png.append(QByteArray(64, '\0'));

    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(savedSample()));
    QDomElement data = dom.documentElement()
                           .firstChildElement(QStringLiteral("SourcePict"))
                           .firstChildElement(QStringLiteral("ImageData"));
    ASSERT_FALSE(data.isNull());
    while (data.hasChildNodes())
        data.removeChild(data.firstChild());
    data.setAttribute(QStringLiteral("pict_format"), QStringLiteral("PNG"));
    data.appendChild(dom.createCDATASection(QString::fromLatin1(qCompress(png).toBase64())));
    const QString file = path(QStringLiteral("bomb.strx"));
    ASSERT_TRUE(writeFile(file, dom.toByteArray(2)));

    const ReadOutcome outcome = read(file);
    ASSERT_TRUE(outcome.finished);
    // The project opens without the picture it could not hold.
    EXPECT_TRUE(TLrSection(vEnvironment::activeProject()).sourcePict(false).isNull());
}

TEST_F(ProjectReading, TheProgressOfAnXmlReadClimbsAndNeverPassesNinetyFive)
{
    ViewClock::setManual(true);
    vXProjectReader reader(path(QStringLiteral("p.strx")), true, nullptr);
    QVector<int> values;
    QVector<qint64> moments;
    const qint64 start = ViewClock::now();
    QObject::connect(&reader, &vProjectReader::readingProgress, [&](vProjectReader*, int progress) {
        values.append(progress);
        moments.append(ViewClock::now() - start);
    });
    QMetaObject::invokeMethod(&reader, "_start_progress");
    // Ticks come 100 ms apart until the counter passes 50; from then on each
    // interval is 1.2 times the last, and at 96 the counter falls back to 80.
    QVector<int> expectedValues;
    QVector<qint64> expectedMoments;
    int counter = 0;
    int interval = 100;
    qint64 now = 0;
    for (int tick = 0; tick < 100; ++tick) {
        now += interval;
        const int before = counter++;
        if (before >= 50) {
            interval = int(interval * 1.2);
            if (counter >= 96)
                counter = 80;
        }
        expectedValues.append(counter);
        expectedMoments.append(now);
    }
    ViewClock::advance(now);
    QMetaObject::invokeMethod(&reader, "_stop_progress");
    ViewClock::advance(100000000);
    ViewClock::setManual(false);

    EXPECT_EQ(values, expectedValues);
    EXPECT_EQ(moments, expectedMoments);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 95);
    EXPECT_TRUE(values.contains(80));
}

TEST_F(ProjectReading, TheViewPaintsTheOutgoingPageNoMoreWhileAReadReplacesIt)
{
    savedSample();
    const QString broken = path(QStringLiteral("broken.strx"));
    ASSERT_TRUE(writeFile(broken, "<Project type=\"16777602\"><Document></Project>"));
    struct Case {
        const char* name;
        QString file;
        bool install;
        bool heldWhileReading;
        bool finished;
    };
    const Case cases[] = {
        {"open", path(QStringLiteral("sample.strx")), true, true, true},
        {"insert", path(QStringLiteral("sample.strx")), false, false, true},
        {"open that fails", broken, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool updatesWhileReading = true;
        const QMetaObject::Connection seen = QObject::connect(
            controller, &vProjectHandler::readingStarted,
            [&](vProjectReader*) { updatesWhileReading = view->updatesEnabled(); });
        const ReadOutcome outcome = read(c.file, c.install);
        QObject::disconnect(seen);
        ASSERT_TRUE(outcome.started);
        EXPECT_EQ(outcome.finished, c.finished);
        EXPECT_EQ(!updatesWhileReading, c.heldWhileReading);
        EXPECT_TRUE(view->updatesEnabled()) << "the view paints again once the read has ended";
    }
}

// A layer placed by a matrix that sends a node of its curve to infinity (a
// projective one whose weight is 0 there, or an affine scale past the
// largest number) is read as placed by the identity, as one that cannot be
// undone is: the render, the save and the next open keep the curve where the
// file has it. A projective placement that keeps every node finite is pushed
// into the nodes by the render as before.
TEST_F(ProjectReading, APlacementThatSendsNodesToInfinityIsReadAsTheIdentity)
{
    const QByteArray weightZero = readFile(testsupport::dataPath("layer-projective-w0.strx"));
    QByteArray weightHalf = weightZero;
    weightHalf.replace("m13=\"-0.1\"", "m13=\"-0.05\"");
    ASSERT_NE(weightHalf, weightZero);
    const QVector<QPointF> inFile = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    QVector<QPointF> projected;
    for (const QPointF& p : inFile) {
        const double w = 1 - 0.05 * p.x();
        projected << QPointF(p.x() / w, p.y() / w);
    }
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QVector<QPointF> scene;
    };
    const Case cases[] = {
        {"weight 0 at a node", weightZero, inFile},
        {"affine scale overflows", readFile(testsupport::dataPath("layer-affine-overflow.strx")), inFile},
        {"weight 0.5 at a node", weightHalf, projected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray first = openRenderSave(c.bytes);
        ASSERT_FALSE(first.isEmpty());
        const QByteArray second = openRenderSave(first);
        ASSERT_FALSE(second.isEmpty());
        const TGraphicsBase project = view->model();
        ASSERT_EQ(project->getChildsCount(), 1);
        const TGraphicsBase layer = project->childAt(0);
        ASSERT_EQ(layer->getChildsCount(), 1) << "the layer keeps its curve";
        expectNear(scenePoints(vCurve(layer->childAt(0))), c.scene);
        EXPECT_EQ(projectPart(second), projectPart(first));
    }
}

namespace {

// A closed curve with one node at x = 100, where both placements of the
// table below send it to infinity, and the others within x = 20, where
// neither does.
const char* const CurveNodes =
    "<Nodes><Node state=\"1\" x=\"0\" y=\"0\"/><Node state=\"1\" x=\"100\" y=\"0\"/>"
    "<Node state=\"1\" x=\"20\" y=\"5\"/><Node state=\"1\" x=\"0\" y=\"5\"/></Nodes>";

// The grid of a form over (0, 0, 20, 20), rows then columns.
const char* const SmallGrid =
    "<row_grid_edge compressed=\"1\" nodes_cnt=\"2\" type=\"16786432\"><Nodes>AAAAMHicY2BABY4oPBMHdHEAEkAA9w==</Nodes></row_grid_edge>"
    "<row_grid_edge compressed=\"1\" nodes_cnt=\"2\" type=\"16786432\"><Nodes>AAAAMHicY2BABiYOjmh8dHEAJbAB3w==</Nodes></row_grid_edge>"
    "<col_grid_edge compressed=\"1\" nodes_cnt=\"2\" type=\"16786432\"><Nodes>AAAAMHicY2BABY4M2ICJA0wcAA6gAPc=</Nodes></col_grid_edge>"
    "<col_grid_edge compressed=\"1\" nodes_cnt=\"2\" type=\"16786432\"><Nodes>AAAAMHicY2AAARMHBihwZEAGMHETB5g4AClQAd8=</Nodes></col_grid_edge>";

// The grid of a form over (0, 0, 100, 20).
const char* const WideGrid =
    "<row_grid_edge compressed=\"1\" nodes_cnt=\"2\" type=\"16786432\"><Nodes>AAAAMHicY2BABY4ovEgHdHEAFNoBHA==</Nodes></row_grid_edge>"
    "<row_grid_edge compressed=\"1\" nodes_cnt=\"2\" type=\"16786432\"><Nodes>AAAAMHicY2BABiYOjij8SAd0cQAoSgIE</Nodes></row_grid_edge>"
    "<col_grid_edge compressed=\"1\" nodes_cnt=\"2\" type=\"16786432\"><Nodes>AAAAMHicY2BABY4M2ICJA0wcAA6gAPc=</Nodes></col_grid_edge>"
    "<col_grid_edge compressed=\"1\" nodes_cnt=\"2\" type=\"16786432\"><Nodes>AAAAMHicY2AAgUgHBihwZEAGMHETB5g4ADH8Aik=</Nodes></col_grid_edge>";

// A 6 x 4 picture at 2 pixels a point.
const char* const PictureData =
    "<ImageData height=\"4\" pict_format=\"jpg\" width=\"6\"><![CDATA[AAACknic+3/j/wMGAS83TzcGRkZGhhQgZPh/m8GZgYONjZ2NlYOdnZ2Tk4OLR4SXh5ubR1JImF9EVkpeTlZKRkZBRU9dQUlHWUZGw1xTx8DQxMREXt3S1sLIRs/YxAhkCCMnJycPN48EL6+EkaKMohHJ4P8BBkEOBhYGNmZGJQYmQUZmQcb/RxjkGRgYWRnBgAEKGJmYWVjZ2Dk4ubiBCrYKMDAxMjMzsTCzsrKwAGVrgfIMLIKsQoqGjmzCgYnsSoUiRo0TF3IoO208KBp08YOKcVJREyeXmLiEpJSqmrqGppaJqZm5haWVs4urm7uHp1dwSGhYeERkVHJKalp6RmZWcUlpWXlFZVVzS2tbe0dn16TJU6ZOmz5j5qxFi5csXbZ8xcpVmzZv2bpt+46duw4dPnL02PETJ09dunzl6rXrN27eevjo8ZOnz56/ePnq46fPX75++/7j5y+QvxgZmBlhAKu/BIH+YmJhYWZhB/mLkakcpECQhVXRkE3IMZA9sVBYyaiRQ8Rp4sKNBzmVjYM+iCYVXeQSUzF5qPoR5DWwz4jzWBNZPoN7DOGvWww8zIzAyGMWZLBnqGt/6Kv+5j/Dx/e3ujTWaF9b+VZ+z7/P27WOhP2aY/t8e1n9/5sAiwHf+Q==]]></ImageData>";

QByteArray projectOf(const QString& objects)
{
    return QStringLiteral("<Project type=\"16777602\" version=\"2.0.2\"><Objects>%1</Objects></Project>")
        .arg(objects)
        .toUtf8();
}

QString transformElement(const QTransform& t)
{
    return QStringLiteral("<Transform m11=\"%1\" m12=\"%2\" m13=\"%3\" m21=\"%4\" m22=\"%5\" m23=\"%6\" "
                          "m31=\"%7\" m32=\"%8\" m33=\"%9\"/>")
        .arg(t.m11(), 0, 'g', 17).arg(t.m12(), 0, 'g', 17).arg(t.m13(), 0, 'g', 17)
        .arg(t.m21(), 0, 'g', 17).arg(t.m22(), 0, 'g', 17).arg(t.m23(), 0, 'g', 17)
        .arg(t.m31(), 0, 'g', 17).arg(t.m32(), 0, 'g', 17).arg(t.m33(), 0, 'g', 17);
}

// A form over the small grid; `inside` goes after its templates.
QString formOf(const QString& placement, const QString& attributes, const QString& inside, bool pinned)
{
    return QStringLiteral("<FreeMesh caption=\"Layer\" type=\"16793857\" %1>%2<Objects/>"
                          "<MaskData joined_mask=\"%3\"/>%4%5</FreeMesh>")
        .arg(attributes, placement, QLatin1String(pinned ? "1" : "0"), inside, QLatin1String(SmallGrid));
}

} // namespace

// Every kind of object that holds a placement or takes one from above,
// under a placement that passes the reader's own check of the matrix but,
// pushed down as a render pushes it, sends a point to infinity (weight 0
// at x = 100, or a scale that overflows there) or leaves a picture a matrix
// that cannot be undone: the placement is read as the identity with a
// warning, so the render, the save and the next open give what the file
// gives without it. Placements that keep everything finite are still
// pushed down, each into what it places once, composed as the render
// composes them (the table of files at the end).
TEST_F(ProjectReading, WhatARenderPushesDownStaysFiniteOrThePlacementIsDropped)
{
    const QString nodes = QLatin1String(CurveNodes);
    const QString curve = QStringLiteral("<Curve closed=\"1\" type=\"16786432\">%1</Curve>").arg(nodes);
    const QString maskCurve = QStringLiteral("<curve closed=\"1\" type=\"16786432\">%1</curve>").arg(nodes);
    const QString layer =
        QStringLiteral("<LrSection caption=\"sub\" type=\"16777602\">%1<Objects>%2</Objects></LrSection>");
    const QString moved = QStringLiteral("<Transform m11=\"1\" m12=\"0\" m13=\"0\" m21=\"0\" m22=\"1\" m23=\"0\" "
                                         "m31=\"100\" m32=\"0\" m33=\"1\"/>");
    // Moved by x = 100, where both placements below end.
    const QString picture =
        QStringLiteral("<Pict h_resolution=\"2\" height=\"4\" type=\"16777728\" v_resolution=\"2\" width=\"6\">"
                       "%1%2</Pict>")
            .arg(moved, QLatin1String(PictureData));
    // Each kind, with the placement `p` where it goes.
    struct Kind
    {
        const char* name;
        std::function<QString(const QString& p)> objects;
    };
    const Kind kinds[] = {
        {"group",
         [&](const QString& p) {
             return QStringLiteral("<Group type=\"16777472\">%1<Objects>%2</Objects></Group>").arg(p, curve);
         }},
        {"layer", [&](const QString& p) { return layer.arg(p, curve); }},
        {"form",
         [&](const QString& p) {
             return QStringLiteral("<FreeMesh caption=\"Layer\" type=\"16793857\">%1<Objects/>%2</FreeMesh>")
                 .arg(p, QLatin1String(WideGrid));
         }},
        {"form centre",
         [&](const QString& p) { return formOf(p, QStringLiteral("cx=\"100\" cy=\"0\""), QString(), false); }},
        {"pinned vector mask",
         [&](const QString& p) {
             return formOf(p, QString(), QStringLiteral("<VectorMask joined_mask=\"1\">%1</VectorMask>").arg(maskCurve),
                           true);
         }},
        {"pinned raster mask",
         [&](const QString& p) {
             return formOf(p, QString(), QStringLiteral("<MaskObjects>%1</MaskObjects>").arg(maskCurve), true);
         }},
        {"wrinkles",
         [&](const QString& p) {
             return formOf(p, QString(), QStringLiteral("<Wrinckles>%1</Wrinckles>").arg(maskCurve), true);
         }},
        {"picture in a layer", [&](const QString& p) { return layer.arg(p, picture); }},
        {"shape",
         [&](const QString& p) {
             return layer.arg(QString(), QStringLiteral("<Shape type=\"16786439\">%1<curves type=\"16777472\">"
                                                        "<Objects>%2</Objects></curves></Shape>")
                                             .arg(p, curve));
         }},
    };
    // Weight 1 - x / 100, and a scale by 5e306 that passes the largest
    // number past x = 36 (each keeps x <= 20 finite).
    const QPair<const char*, QTransform> placements[] = {
        {"weight 0 at x = 100", QTransform(1, 0, -0.01, 0, 1, 0, 0, 0, 1)},
        {"overflow at x = 100", QTransform(5e306, 0, 0, 0, 1, 0, 0, 0, 1)},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QByteArray without = openRenderSave(projectOf(kind.objects(QString())));
        ASSERT_FALSE(without.isEmpty());
        for (const auto& placement : placements) {
            SCOPED_TRACE(placement.first);
            testsupport::WarningLog log;
            const QByteArray first = openRenderSave(projectOf(kind.objects(transformElement(placement.second))));
            EXPECT_TRUE(log.contains(QStringLiteral("the identity is used"))) << log.all().toStdString();
            if (first.isEmpty()) {
                ADD_FAILURE() << "the save is refused";
                continue;
            }
            EXPECT_EQ(projectPart(first).toStdString(), projectPart(without).toStdString());
            const QByteArray second = openRenderSave(first);
            EXPECT_EQ(projectPart(second).toStdString(), projectPart(without).toStdString());
        }
    }

    // Half the weight at x = 100: the centre goes to x = 100 / 0.5, and the
    // picture takes its translation followed by the layer's matrix.
    const QTransform half(1, 0, -0.005, 0, 1, 0, 0, 0, 1);
    auto kindNamed = [&](const char* name) {
        return *std::find_if(std::begin(kinds), std::end(kinds),
                             [&](const Kind& k) { return qstrcmp(k.name, name) == 0; });
    };
    {
        SCOPED_TRACE("form centre, weight 0.5");
        ASSERT_FALSE(openRenderSave(projectOf(kindNamed("form centre").objects(transformElement(half)))).isEmpty());
        const TFreeMesh form(view->model()->childAt(0));
        EXPECT_EQ(form.centerPoint(), QPointF(200, 0));
    }
    {
        SCOPED_TRACE("picture in a layer, weight 0.5");
        const QByteArray saved =
            openRenderSave(projectOf(kindNamed("picture in a layer").objects(transformElement(half))));
        ASSERT_FALSE(saved.isEmpty());
        ASSERT_FALSE(openRenderSave(saved).isEmpty());
        const TGraphicsBase layer = view->model()->childAt(0);
        EXPECT_TRUE(layer->transform().isIdentity());
        ASSERT_EQ(layer->getChildsCount(), 1);
        // (x, y, 1) goes to (x + 100, y, 1 - 0.005 (x + 100)).
        const QTransform t = layer->childAt(0)->transform();
        const double got[9] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
        const double want[9] = {1, 0, -0.005, 0, 1, 0, 100, 0, 0.5};
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    }

    // Where a render composes placements: a pinned raster mask lies in the
    // pixels of the layer's picture (2 a point here), an object named twice
    // takes the placements above it once, a shape hands its curves its own
    // placement after theirs, and a layer's own picture goes with the layer.
    // Over three cycles of open, render, save and open every save is taken,
    // nothing moves from where the first cycle puts it, and what the file
    // puts once is placed once.
    struct Composed
    {
        const char* file;
        bool dropsAPlacement;
        std::function<void(const TGraphicsBase& project)> check;
        // The kind of the object two layers place apart, which the first
        // render names in a warning; null where none is.
        const char* placedApart = nullptr;
    };
    // (x, y, 1) goes to (x, y, 1 - x / 100): the placement of the three forms.
    auto projected = [](const QPointF& p) {
        const double w = 1 - 0.01 * p.x();
        return QPointF(p.x() / w, p.y() / w);
    };
    auto maskCurveOf = [](const TGraphicsBase& project) {
        const TFreeMesh form(project->childAt(0));
        EXPECT_TRUE(form->transform().isIdentity());
        return vCurve(form->maskObjects()->children().value(0));
    };
    auto nodesOf = [](const vCurve& curve) {
        QVector<QPointF> out;
        for (const vNode& node : curve->nodes())
            out << node.position;
        return out;
    };
    // Within a millionth of the size: the scaled layers reach 1e201.
    auto expectClose = [](const QVector<QPointF>& got, const QVector<QPointF>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x(), want[i].x(), 1e-9 + 1e-6 * std::fabs(want[i].x())) << i;
            EXPECT_NEAR(got[i].y(), want[i].y(), 1e-9 + 1e-6 * std::fabs(want[i].y())) << i;
        }
    };
    const QVector<QPointF> inMaskFile = {{200, 0}, {210, 0}, {210, 10}, {200, 10}};
    const QVector<QPointF> wideCurve = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    auto shifted = [](const QVector<QPointF>& points, double dx) {
        QVector<QPointF> out;
        for (const QPointF& p : points)
            out << p + QPointF(dx, 0);
        return out;
    };
    auto scaled = [](const QVector<QPointF>& points, double k) {
        QVector<QPointF> out;
        for (const QPointF& p : points)
            out << QPointF(k * p.x(), p.y());
        return out;
    };
    // One curve, held by the layers named (the same object in each), at the
    // points given in the scene.
    auto sharedCurveAt = [&](const QVector<int>& layers, const QVector<QPointF>& want) {
        return [=](const TGraphicsBase& project) {
            TGraphicsBase first;
            for (const int i : layers) {
                const TGraphicsBase layer = project->childAt(i);
                EXPECT_TRUE(layer->transform().isIdentity()) << i;
                ASSERT_GE(layer->getChildsCount(), 1) << i;
                for (int k = 0; k < layer->getChildsCount(); ++k) {
                    if (first.isNull())
                        first = layer->childAt(k);
                    EXPECT_EQ(layer->childAt(k), first) << "one curve, named again";
                }
            }
            expectClose(scenePoints(vCurve(first)), want);
        };
    };
    auto shapeCurveAt = [&](double x) {
        return [=](const TGraphicsBase& project) {
            const vShape shape(project->childAt(0)->childAt(0));
            ASSERT_EQ(shape.count(), 1);
            const vCurve curve(shape.curves().first());
            QVector<QPointF> got;
            for (const QPointF& p : nodesOf(curve))
                got << (curve->transform() * shape->transform()).map(p);
            expectNear(got, {{x, 0}, {x + 3, 0}, {x + 3, 3}, {x, 3}});
        };
    };
    // The first layer's form over (0, 0, 20, 20) in the file, with a raster
    // mask pinned at pixels (0, 0) to (10, 10) of a picture at 2 pixels a
    // unit (the layer's own or the project's): the form, the picture and
    // the mask where the cycles leave them, and the mask on the form, its
    // first node at the form's corner and 10 pixels wide, in the picture as
    // it is placed.
    auto rasterMaskOnForm = [&](bool layersPicture, const QRectF& form, const QPointF& pictureAt, double scale,
                                double maskAt) {
        return [=](const TGraphicsBase& project) {
            const TLrSection layer(project->childAt(0));
            EXPECT_TRUE(layer->transform().isIdentity());
            const TFreeMesh mesh(layer->childAt(0));
            ASSERT_FALSE(mesh.isNull());
            EXPECT_TRUE(mesh->transform().isIdentity());
            QVector<QPointF> grid;
            for (const QList<vCurve>& edges : {mesh.rowsEdges(), mesh.colsEdges()}) {
                for (const vCurve& edge : edges)
                    grid << scenePoints(edge);
            }
            ASSERT_FALSE(grid.isEmpty());
            QPointF low = grid.first();
            QPointF high = grid.first();
            for (const QPointF& p : grid) {
                low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
                high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
            }
            expectNear({low, high}, {form.topLeft(), form.bottomRight()});

            const TPict picture = TLrSection(layersPicture ? TGraphicsBase(layer) : project).sourcePict(false);
            ASSERT_FALSE(picture.isNull());
            const QTransform placed = picture->transformTo(TGraphicsBase());
            expectNear({placed.map(QPointF(0, 0)), placed.map(QPointF(3, 2))},
                       {pictureAt, pictureAt + scale * QPointF(3, 2)});

            const vCurve mask = maskCurveOf(layer);
            expectNear(nodesOf(mask), {{maskAt, 0}, {maskAt + 10, 0}, {maskAt + 10, 10}, {maskAt, 10}});
            QVector<QPointF> onPage;
            for (const QPointF& pixel : nodesOf(mask))
                onPage << placed.map(pixel / 2);
            const QPointF corner = form.topLeft();
            const double side = 5 * scale;
            expectNear(onPage, {corner, corner + QPointF(side, 0), corner + QPointF(side, side),
                                corner + QPointF(0, side)});
        };
    };
    // A layer with a curve at (0, 0) to (3, 3) and a vector mask over the
    // same square: both where the layer places them.
    auto vectorMaskWithCurve = [&](double x) {
        return [=](const TGraphicsBase& project) {
            const TLrSection layer(project->childAt(0));
            EXPECT_TRUE(layer->transform().isIdentity());
            ASSERT_EQ(layer->getChildsCount(), 1);
            const QVector<QPointF> square = {{x, 0}, {x + 3, 0}, {x + 3, 3}, {x, 3}};
            expectNear(scenePoints(vCurve(layer->childAt(0))), square);
            ASSERT_EQ(layer->vectorMask().size(), 1);
            const vCurve mask(layer->vectorMask().first());
            QVector<QPointF> got;
            for (const QPointF& p : nodesOf(mask))
                got << (mask->transform() * layer->transformTo(TGraphicsBase())).map(p);
            expectNear(got, square);
        };
    };
    const Composed composed[] = {
        // The placement sends the mask to infinity only in the picture's
        // pixels: the form keeps the file's grid and mask without it.
        {"mesh-raster-mask-in-pixels-projective-w0.min.strx", true,
         [&](const TGraphicsBase& project) { expectNear(nodesOf(maskCurveOf(project)), inMaskFile); }},
        // Without the picture the mask lies in scene units, where the
        // placement keeps it finite: pushed into it.
        {"mesh-raster-mask-in-pixels-projective-w0.no-picture.strx", false,
         [&](const TGraphicsBase& project) {
             QVector<QPointF> want;
             for (const QPointF& p : inMaskFile)
                 want << projected(p);
             expectNear(nodesOf(maskCurveOf(project)), want);
         }},
        // At pixel x = 100 the mask lies at scene x = 50, where the
        // placement keeps it finite: pushed, in the picture's pixels.
        {"mesh-raster-mask-projective-w0-at-scene-line.strx", false,
         [&](const TGraphicsBase& project) {
             QVector<QPointF> want;
             for (const QPointF& p : {QPointF(100, 0), QPointF(110, 0), QPointF(110, 10), QPointF(100, 10)})
                 want << 2 * projected(p / 2);
             expectNear(nodesOf(maskCurveOf(project)), want);
         }},
        {"curve-listed-twice-in-scaled-layer-overflow.strx", false, sharedCurveAt({0}, scaled(wideCurve, 1e200))},
        {"shared-curve-two-layers-overflow.strx", false, sharedCurveAt({0, 1}, scaled(wideCurve, 1e200))},
        {"curve-listed-twice-in-translated-layer.strx", false, sharedCurveAt({0}, shifted(wideCurve, 10))},
        // The layer named first places the curve.
        {"shared-curve-two-layers-translated.strx", false, sharedCurveAt({0, 1}, shifted(wideCurve, 10)), "Curve"},
        {"shape-and-curve-both-translated.strx", false, shapeCurveAt(15)},
        {"shape-curve-own-transform.strx", false, shapeCurveAt(10)},
        {"layer-translated-own-picture.strx", false,
         [&](const TGraphicsBase& project) {
             const TLrSection layer(project->childAt(0));
             expectNear(scenePoints(vCurve(layer->childAt(0))), {{10, 0}, {13, 0}, {13, 3}, {10, 3}});
             const TPict picture = layer.sourcePict(false);
             ASSERT_FALSE(picture.isNull());
             const QTransform placed = picture->transformTo(TGraphicsBase());
             EXPECT_EQ(placed.map(QPointF(0, 0)), QPointF(10, 0));
             EXPECT_EQ(placed.map(QPointF(3, 2)), QPointF(13, 2));
         }},
        // Where a layer goes, its own picture goes, and a pinned raster mask
        // keeps its pixels; where the form moves over a picture that stays,
        // the mask moves in the pixels with it.
        {"layer-own-picture-pinned-raster-mask.control.strx", false,
         rasterMaskOnForm(true, QRectF(0, 0, 20, 20), QPointF(0, 0), 1, 0)},
        {"layer-translated-own-picture-pinned-raster-mask.strx", false,
         rasterMaskOnForm(true, QRectF(10, 0, 20, 20), QPointF(10, 0), 1, 0)},
        {"layer-scaled-own-picture-pinned-raster-mask.strx", false,
         rasterMaskOnForm(true, QRectF(0, 0, 40, 40), QPointF(0, 0), 2, 0)},
        {"form-translated-layer-own-picture-pinned-raster-mask.strx", false,
         rasterMaskOnForm(true, QRectF(10, 0, 20, 20), QPointF(0, 0), 1, 20)},
        {"layer-translated-pinned-raster-mask-project-picture.strx", false,
         rasterMaskOnForm(false, QRectF(10, 0, 20, 20), QPointF(0, 0), 1, 20)},
        // A layer's vector mask goes with its curves.
        {"layer-vector-mask-control.strx", false, vectorMaskWithCurve(0)},
        {"layer-translated-vector-mask.strx", false, vectorMaskWithCurve(10)},
        // One picture, two layers placed apart: it stands where the first
        // places it, the second's curve where the second places it.
        {"shared-picture-two-layers-translated.strx", false,
         [&](const TGraphicsBase& project) {
             ASSERT_EQ(project->getChildsCount(), 2);
             const TLrSection a(project->childAt(0));
             const TLrSection b(project->childAt(1));
             expectNear(scenePoints(vCurve(a->childAt(0))), {{10, 0}, {13, 0}, {13, 3}, {10, 3}});
             expectNear(scenePoints(vCurve(b->childAt(0))), {{20, 0}, {23, 0}, {23, 3}, {20, 3}});
             const TPict picture = a.sourcePict(false);
             ASSERT_FALSE(picture.isNull());
             EXPECT_EQ(TGraphicsBase(b.sourcePict(false)), TGraphicsBase(picture)) << "one picture, named again";
             const QTransform placed = picture->transformTo(TGraphicsBase());
             expectNear({placed.map(QPointF(0, 0)), placed.map(QPointF(3, 2))}, {{10, 0}, {13, 2}});
         },
         "Picture"},
    };
    for (const Composed& c : composed) {
        SCOPED_TRACE(c.file);
        QByteArray last = readFile(testsupport::dataPath(c.file));
        ASSERT_FALSE(last.isEmpty());
        QByteArray firstSave;
        for (int cycle = 0; cycle < 3; ++cycle) {
            SCOPED_TRACE(cycle);
            testsupport::WarningLog log;
            last = openRenderSave(last);
            if (last.isEmpty()) {
                ADD_FAILURE() << "the save is refused";
                break;
            }
            if (cycle == 0)
                firstSave = last;
            // Once, by the first render: the placement is not saved.
            EXPECT_EQ(log.all().count(QStringLiteral("cannot take")), c.dropsAPlacement && cycle == 0 ? 1 : 0)
                << log.all().toStdString();
            // Once, by the first render, naming the object and both layers.
            QStringList apart;
            for (const QString& line : log.all().split(QLatin1Char('\n'))) {
                if (line.contains(QStringLiteral("placed apart")))
                    apart << line;
            }
            EXPECT_EQ(apart.size(), c.placedApart && cycle == 0 ? 1 : 0) << log.all().toStdString();
            if (c.placedApart && apart.size() == 1) {
                EXPECT_TRUE(apart.first().startsWith(QStringLiteral("Transform: %1").arg(QLatin1String(c.placedApart))))
                    << apart.first().toStdString();
                EXPECT_TRUE(apart.first().contains(QStringLiteral("Layer \"a\"")) &&
                            apart.first().contains(QStringLiteral("Layer \"b\"")))
                    << apart.first().toStdString();
            }
            c.check(view->model());
            EXPECT_EQ(projectPart(last).toStdString(), projectPart(firstSave).toStdString());
        }
    }
    {
        SCOPED_TRACE("the form without its placement");
        QByteArray without = readFile(testsupport::dataPath("mesh-raster-mask-in-pixels-projective-w0.min.strx"));
        const QByteArray placement = "<Transform m11=\"1\" m12=\"0\" m13=\"-0.01\" m21=\"0\" m22=\"1\" m23=\"0\" "
                                     "m31=\"0\" m32=\"0\" m33=\"1\"/>";
        ASSERT_TRUE(without.contains(placement));
        without.replace(placement, "");
        const QByteArray withIt =
            openRenderSave(readFile(testsupport::dataPath("mesh-raster-mask-in-pixels-projective-w0.min.strx")));
        EXPECT_EQ(projectPart(withIt).toStdString(), projectPart(openRenderSave(without)).toStdString());
    }
}

// A shape placed by a translation: the first render moves its curves by it
// and the shape keeps no placement, so each save and open gives the same
// place.
TEST_F(ProjectReading, AShapesOwnPlacementMovesItsCurvesOnce)
{
    QByteArray last = readFile(testsupport::dataPath("shape-translated.strx"));
    QByteArray firstSave;
    for (const char* step : {"opened", "reopened", "reopened again"}) {
        SCOPED_TRACE(step);
        last = openRenderSave(last);
        ASSERT_FALSE(last.isEmpty());
        if (firstSave.isEmpty())
            firstSave = last;
        const TGraphicsBase layer = view->model()->childAt(0);
        ASSERT_EQ(layer->getChildsCount(), 1);
        const vShape shape(layer->childAt(0));
        ASSERT_EQ(shape.count(), 1);
        const QTransform placed = shape->transform();
        QVector<QPointF> got;
        for (const vNode& node : vCurve(shape.curves().first())->nodes())
            got << placed.map(node.position);
        expectNear(got, {{10, 0}, {13, 0}, {13, 3}, {10, 3}});
        EXPECT_EQ(projectPart(last), projectPart(firstSave));
    }
}

// A closed curve whose last three nodes lie on its first (within 1e-4) in
// the compressed form: each update of the curve drops one of them, and the
// save leaves out those still there, so that the next open reads what was
// saved and saves it again.
TEST_F(ProjectReading, AClosedCurveWhoseLastNodesRepeatItsFirstSavesWhatItReadsBack)
{
    const QByteArray first =
        openRenderSave(readFile(testsupport::dataPath("closed-curve-three-closing-repeats.strx")));
    ASSERT_FALSE(first.isEmpty());
    QByteArray last = first;
    for (const char* step : {"reopened", "reopened again"}) {
        SCOPED_TRACE(step);
        const QByteArray saved = openRenderSave(last);
        ASSERT_FALSE(saved.isEmpty());
        const TGraphicsBase project = view->model();
        ASSERT_EQ(project->getChildsCount(), 1);
        expectNear(scenePoints(vCurve(project->childAt(0))), {{0, 0}, {10, 0}, {10, 10}});
        EXPECT_EQ(projectPart(saved), projectPart(first));
        last = saved;
    }
}

// The Document's model may name the Document's own background pictures
// rather than the project: the project is the model all the same, and the
// pictures stay the Document's, over save and reopen. A model that names
// the project itself reads as it always did.
TEST_F(ProjectReading, ADocumentModelNamingItsOwnPicturesLeavesThemWhole)
{
    const QByteArray control =
        openRenderSave(readFile(testsupport::dataPath("document-model-names-project.strx")));
    ASSERT_FALSE(control.isEmpty());
    EXPECT_EQ(view->document().backgroundPicts().size(), 1);
    EXPECT_EQ(view->document().model(), TGraphicsBase(vEnvironment::activeProject()));

    QByteArray last = readFile(testsupport::dataPath("document-model-names-own-images.strx"));
    for (const char* step : {"opened", "reopened"}) {
        SCOPED_TRACE(step);
        last = openRenderSave(last);
        ASSERT_FALSE(last.isEmpty());
        const vDocument document = view->document();
        EXPECT_EQ(document.model(), TGraphicsBase(vEnvironment::activeProject()));
        ASSERT_EQ(document.backgroundPicts().size(), 1) << "the background pictures are kept";
        EXPECT_EQ(TPict(document.backgroundPicts().first()).image().size(), QSize(6, 4));
        EXPECT_EQ(testsupport::renumberedIds(last), testsupport::renumberedIds(control));
    }
}

// A form that cannot be read names a layer that a group holds: the layer
// stays that group's, whether the group has an id or not, and both files
// save the same project.
TEST_F(ProjectReading, ALayerNamedByAFormThatFailsStaysWithItsGroup)
{
    QByteArray saves[2];
    const char* const names[2] = {"dropped-mesh-names-layer-in-group-with-id.strx",
                                  "dropped-mesh-names-layer-in-group-without-id.strx"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        QByteArray last = readFile(testsupport::dataPath(names[i]));
        for (const char* step : {"opened", "reopened"}) {
            SCOPED_TRACE(step);
            last = openRenderSave(last);
            ASSERT_FALSE(last.isEmpty());
            const TGraphicsBase project = view->model();
            ASSERT_EQ(project->getChildsCount(), 1) << "the form is dropped";
            const TGraphicsBase holder = project->childAt(0);
            EXPECT_EQ(holder->caption(), QStringLiteral("holder"));
            ASSERT_EQ(holder->getChildsCount(), 1);
            EXPECT_EQ(holder->childAt(0)->caption(), QStringLiteral("sub"));
            expectHeldByOwners(project);
        }
        saves[i] = projectPart(last);
    }
    EXPECT_EQ(saves[1], saves[0]);
}
