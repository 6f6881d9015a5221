// Galleries and their ".glrx" files: what a write keeps and a read gives
// back (folders with their holders, items with their parameters, ids), and
// what the reader does with files that lie about their tree.

#include "support/CanonicalXml.h"
#include "support/TestSupport.h"

#include "library/vGallery.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using testsupport::canonicalXml;
using testsupport::renumberedIds;

namespace {

// Builds small galleries, saves them as ".glrx" files, reads them back and compares titles,
// holders, items and ids, both in the read tree and in the XML. Other tests hand-write files that
// are broken or contradict themselves and check what the reader refuses or drops. The GalleryFile
// fixture gives each test a temporary folder; the parameterised fixtures derive from it and take
// their cases from the tables beside them. Several tests note GraphicsData::liveObjectCount()
// first and compare it after their handles are gone, so a tree that keeps itself alive shows up as
// a higher count.
TStrokesGroup strokes(const QString& caption, double angle)
{
    TStrokesGroup group;
    group->setCaption(caption);
    TLinearStrokesTemplate lines;
    lines->angle = angle;
    lines->interval = 1.5;
    group->add(lines);
    return group;
}

QByteArray readAll(const QString& path)
{
    // A file that can't be opened and a file with no bytes both come back as an empty array.
    // Callers that need the difference have to test for it, as the round trip does by asserting
    // that the canonical form isn't empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // A short write counts as a failure too, because the number of bytes written must equal the
    // size asked for. The file is closed when the local QFile goes out of scope, so a read that
    // follows the call sees the whole content.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The angle of the first template of a strokes group; NaN for anything else.
double firstAngle(const TGraphicsBase& object)
{
    // The order matters: the null test comes before the object is touched, and the child count
    // before childAt(0). Both bits of the mask have to be set, so an object with just one of them
    // is turned away. The NaN result equals no number, so EXPECT_DOUBLE_EQ on it fails the test
    // instead of crashing it.
    if (object.isNull() || (object->objectType() & 0x1004100u) != 0x1004100u || object->getChildsCount() == 0)
        return std::nan("");
    const TGraphicsBase first = object->childAt(0);
    // The cast gives null when the first template is of another kind, which again ends in NaN. The
    // handle in `first` stays in scope while the raw pointer taken from it is read.
    auto* lines = dynamic_cast<LinearStrokesTemplateData*>(first.data());
    return lines ? lines->angle : std::nan("");
}

QStringList titles(const QList<TGraphicsBase>& folders)
{
    QStringList out;
    for (const TGraphicsBase& folder : folders)
        out << vGallery(folder).title();
    return out;
}

bool isBracedId(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    // The length is 32 hex digits, 4 hyphens and 2 braces, 38 in all. It is tested besides the
    // pattern because "$" also matches just before a trailing newline, which would let 39
    // characters through. Upper-case digits are refused.
    return text.size() == 38 && form.match(text).hasMatch();
}

class GalleryFile : public ::testing::Test
{
protected:
    // Gives a name inside the temporary folder and creates nothing, so the "missing file" case can
    // use it as it is.
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Googletest makes a new fixture object for each test, so each gets an empty folder, removed
    // together with its content when the fixture is destroyed.
    QTemporaryDir dir;
};

// ------------------------------------------------------------ round trips

struct RoundTrip
{
    const char* what;
    std::function<vGallery()> build;
    std::function<void(const vGallery& read, const QDomDocument& written)> check;
};

vGallery emptyGallery()
{
    return vGallery(QStringLiteral("Empty"), vGallery(vxGraphics()));
}

// G holds folders A and B, A holds A1; three items, one of them twice.
vGallery treeGallery()
{
    // Naming the holder in the constructor and putting the folder in the holder's list are
    // separate steps, and both are done here for A, B and A1. A1 joins A after A has joined G, and
    // the check still expects to find it under G, so the handles have to refer to shared
    // galleries.
    vGallery top(QStringLiteral("G"), vGallery(vxGraphics()));
    vGallery a(QStringLiteral("A"), top);
    vGallery b(QStringLiteral("B"), top);
    vGallery a1(QStringLiteral("A1"), a);
    top.addGallery(a);
    top.addGallery(b);
    a.addGallery(a1);
    // One handle is kept so that the same object can be added in first and third place. Two calls
    // of strokes() would give two objects, and the file would then have no reference to check.
    const TStrokesGroup twice = strokes(QStringLiteral("twice"), 30);
    top.addItem(twice);
    top.addItem(strokes(QStringLiteral("second"), 45));
    top.addItem(twice);
    a1.addItem(strokes(QStringLiteral("deep"), 60));
    return top;
}

// Each entry pairs a builder with a check that gets both the gallery read back and the parsed XML,
// since some rules show in one of them alone. The test names below depend on the order here: the
// entry at index 0 is the empty gallery.
const RoundTrip roundTrips[] = {
    {"an empty gallery", &emptyGallery,
     [](const vGallery& read, const QDomDocument& written) {
         const QDomElement root = written.documentElement();
         // The two lists are treated differently when they have no entries: the folder list is
         // left out of the file, while the items list is written with an "Objects" element that
         // has no children.
         EXPECT_TRUE(root.firstChildElement(QStringLiteral("galleries")).isNull());
         const QDomElement items = root.firstChildElement(QStringLiteral("items"));
         ASSERT_FALSE(items.isNull());
         const QDomElement objects = items.firstChildElement(QStringLiteral("Objects"));
         ASSERT_FALSE(objects.isNull());
         EXPECT_TRUE(objects.firstChildElement().isNull());
         EXPECT_EQ(read.title(), QStringLiteral("Empty"));
         EXPECT_TRUE(read.galleries().isEmpty());
         EXPECT_TRUE(read.items().isEmpty());
     }},
    {"folders, a nested folder and an item added twice", &treeGallery,
     [](const vGallery& read, const QDomDocument& written) {
         EXPECT_EQ(read.title(), QStringLiteral("G"));
         // An ASSERT and not an EXPECT, because the lines below index the list; with fewer than
         // two folders the check has to stop here. The same holds for the size tests before the
         // items and the XML elements are indexed.
         ASSERT_EQ(titles(read.galleries()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
         const vGallery a(read.galleries().at(0));
         const vGallery b(read.galleries().at(1));
         EXPECT_EQ(a.ownerGallery(), read);
         EXPECT_EQ(b.ownerGallery(), read);
         ASSERT_EQ(titles(a.galleries()), QStringList{QStringLiteral("A1")});
         const vGallery a1(a.galleries().first());
         EXPECT_EQ(a1.ownerGallery(), a);
         EXPECT_EQ(a1.rootGallery(), read);
         EXPECT_TRUE(read.ownerGallery().isNull());

         ASSERT_EQ(read.items().size(), 3);
         EXPECT_EQ(read.items().at(0), read.items().at(2)) << "the item written twice is one object again";
         EXPECT_EQ(read.items().at(0)->caption(), QStringLiteral("twice"));
         EXPECT_DOUBLE_EQ(firstAngle(read.items().at(0)), 30.0);
         EXPECT_DOUBLE_EQ(firstAngle(read.items().at(1)), 45.0);
         ASSERT_EQ(a1.items().size(), 1);
         EXPECT_DOUBLE_EQ(firstAngle(a1.items().first()), 60.0);

         // The second copy of the item is a reference in the file.
         const QDomElement objects = written.documentElement()
                                         .firstChildElement(QStringLiteral("items"))
                                         .firstChildElement(QStringLiteral("Objects"));
         // Collected by walking siblings, so that just the direct entries of the top's items are
         // counted. A search by tag name would also go down into nested elements.
         QList<QDomElement> elements;
         for (QDomElement e = objects.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
             elements << e;
         ASSERT_EQ(elements.size(), 3);
         EXPECT_FALSE(elements[0].hasAttribute(QStringLiteral("href_id")));
         EXPECT_EQ(elements[2].attribute(QStringLiteral("href_id")), elements[0].attribute(QStringLiteral("object_id")));
         EXPECT_EQ(elements[2].attributes().count(), 2) << "only type and href_id";

         // Every gallery element, top and folders, carries a braced id.
         const QDomNodeList galleries = written.elementsByTagName(QStringLiteral("Gallery"));
         // Four are G, A, B and A1; the search by tag name finds them at any depth.
         EXPECT_EQ(galleries.count(), 4);
         for (int i = 0; i < galleries.count(); ++i)
             EXPECT_TRUE(isBracedId(galleries.at(i).toElement().attribute(QStringLiteral("gallery_id"))));
     }},
};

class GalleryRoundTrip : public GalleryFile, public ::testing::WithParamInterface<RoundTrip>
{
};

TEST_P(GalleryRoundTrip, ComesBackAndWritesTheSameAgain)
{
    const vGallery original = GetParam().build();
    const QString first = path("first.glrx");
    StorageData storage;
    ASSERT_TRUE(original.save(first, &storage));
    EXPECT_EQ(original.fileName(), first);
    const QByteArray written = readAll(first);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(written));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Gallery"));
    EXPECT_FALSE(written.startsWith("<?xml")) << "no declaration";

    // The braces are needed: with round brackets C++ would take this line for the declaration of a
    // function called `read`, and the calls below wouldn't compile.
    vGallery read{vxGraphics()};
    ASSERT_TRUE(read.read(first));
    EXPECT_EQ(read.fileName(), first);
    EXPECT_EQ(read.galleryId(), original.galleryId());
    EXPECT_TRUE(isBracedId(read.galleryId().toString()));
    GetParam().check(read, doc);

    const QString second = path("second.glrx");
    StorageData again;
    ASSERT_TRUE(read.save(second, &again));
    // Both saves go through renumberedIds and canonicalXml, so it is these two forms that are
    // compared and not the raw bytes. Two empty results would compare equal, hence the assertion
    // before the comparison.
    const QByteArray a = canonicalXml(renumberedIds(written));
    ASSERT_FALSE(a.isEmpty()) << "xmllint must accept the file";
    EXPECT_EQ(a, canonicalXml(renumberedIds(readAll(second))));
}

INSTANTIATE_TEST_SUITE_P(Galleries, GalleryRoundTrip, ::testing::ValuesIn(roundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                             // Googletest wants a different name for each parameter. Any index but
                             // 0 yields "Tree", so a third entry in the table needs a name of its
                             // own here.
                             return info.index == 0 ? std::string("Empty") : std::string("Tree");
                         });

// ------------------------------------------------------------ ids, copies, roots

TEST_F(GalleryFile, AFileWithoutAnIdGetsANewOneAndACloneKeepsTitleAndId)
{
    const QString file = path("noid.glrx");
    ASSERT_TRUE(writeFile(file, "<Gallery type=\"16809985\" title=\"Old\"><items type=\"16777472\"><Objects/></items></Gallery>"));
    vGallery first{vxGraphics()};
    vGallery second{vxGraphics()};
    ASSERT_TRUE(first.read(file));
    ASSERT_TRUE(second.read(file));
    // This has to come before the first galleryId() call, which makes the id. Once that has run,
    // the comparison could no longer tell whether comparing by itself creates one.
    EXPECT_TRUE(first == QUuid()) << "no id yet, and comparing makes none";
    const QUuid id = first.galleryId();
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(first.galleryId(), id) << "made once, then kept";
    EXPECT_NE(second.galleryId(), id) << "every read of an id-less file makes another";

    // Cloned after the id was made, so the copy is expected to carry that same id and not a new
    // one.
    const vGallery copy(first.clone());
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy.title(), QStringLiteral("Old"));
    EXPECT_EQ(copy.galleryId(), id);

    EXPECT_EQ(vGallery().title(), QStringLiteral("empty"));
    const vGallery top = vGallery();
    EXPECT_EQ(top.rootGallery(), top);
}

TEST_F(GalleryFile, AddingTheSameFolderTwiceOrAFolderHoldingItsHolderChangesNothing)
{
    vGallery top(QStringLiteral("T"), vGallery(vxGraphics()));
    vGallery folder(QStringLiteral("F"), top);
    top.addGallery(folder);
    // Adding the folder the first time may leave a mark, so the state is set back to 0 here.
    // Whatever is found afterwards then comes from the second, refused addition.
    top->setChangeState(0);
    top.addGallery(folder);
    EXPECT_EQ(top.galleries().size(), 1);
    EXPECT_EQ(top->changeState(), 0) << "not marked changed";
    folder.addGallery(top);
    EXPECT_TRUE(folder.galleries().isEmpty()) << "the tree would contain itself";
    const TStrokesGroup item = strokes(QStringLiteral("x"), 0);
    top.addItem(item);
    top.addItem(item);
    EXPECT_EQ(top.items().size(), 2) << "items are not tested for duplicates";
}

TEST_F(GalleryFile, ATreeIsFreedWithItsLastHandleThoughEachFolderNamesItsHolder)
{
    const qint64 before = GraphicsData::liveObjectCount();
    {
        // The inner block ends the life of the last handle before the count is taken again. If a
        // folder's link to its holder kept the holder alive, G and A would hold each other and the
        // count would stay above `before`.
        const vGallery top = treeGallery();
        EXPECT_GT(GraphicsData::liveObjectCount(), before);
    }
    EXPECT_EQ(GraphicsData::liveObjectCount(), before);
}

// ------------------------------------------------------------ broken files

struct BrokenFile
{
    const char* what;
    const char* bytes; // nullptr: no file at all
};

// Two entries have no bytes, for different reasons: the first stands for a file that doesn't
// exist, while the last one's content is generated in the test. Nothing else marks the last one
// but its text.
const BrokenFile brokenFiles[] = {
    {"missing file", nullptr},
    {"malformed XML", "<Gallery type=\"16809985\" title=\"cut"},
    {"empty file", ""},
    {"root of another type", "<Gallery type=\"16777472\"><Objects/></Gallery>"},
    {"root with another tag", "<Project type=\"16809985\"/>"},
    {"no type", "<Gallery title=\"x\"/>"},
    {"folders nested too deeply", nullptr},
};

class GalleryBrokenFile : public GalleryFile, public ::testing::WithParamInterface<BrokenFile>
{
};

QByteArray deeplyNested(int depth)
{
    // Each step opens one gallery and leaves its folder list open, so the next one lands inside
    // it; `depth` is thus the number of galleries, the top included. The closing parts are
    // identical, so they fit whichever level they close.
    QByteArray open;
    QByteArray close;
    for (int i = 0; i < depth; ++i) {
        open += "<Gallery type=\"16809985\" title=\"f\"><galleries type=\"16777472\"><Objects>";
        close.prepend("</Objects></galleries><items type=\"16777472\"><Objects/></items></Gallery>");
    }
    return open + close;
}

TEST_P(GalleryBrokenFile, ReadsFalseAndTheHandleKeepsItsGallery)
{
    const QString file = path("broken.glrx");
    const QString what = QString::fromUtf8(GetParam().what);
    // The case is picked by its exact wording. Changing the text in the table alone would leave
    // the file unwritten, and the case would still pass, but as a second missing file.
    if (what == QStringLiteral("folders nested too deeply")) {
        ASSERT_TRUE(writeFile(file, deeplyNested(StrokesGalleryData::MaxFolderDepth + 2)));
    } else if (GetParam().bytes) {
        ASSERT_TRUE(writeFile(file, GetParam().bytes));
    }
    const qint64 before = GraphicsData::liveObjectCount();
    vGallery kept(QStringLiteral("kept"), vGallery(vxGraphics()));
    // The address is noted to show that a failed read leaves the handle on the very same gallery,
    // and not on a new one that happens to have the same title.
    const GraphicsData* data = kept.data();
    EXPECT_FALSE(kept.read(file));
    EXPECT_EQ(kept.data(), data);
    EXPECT_EQ(kept.title(), QStringLiteral("kept"));
    // Lets go of the kept gallery before counting. `before` was taken ahead of its creation, so
    // the counts can match only if both it and whatever the reader had built are freed.
    kept = vGallery(vxGraphics());
    EXPECT_EQ(GraphicsData::liveObjectCount(), before) << "nothing read is left behind";
}

INSTANTIATE_TEST_SUITE_P(Galleries, GalleryBrokenFile, ::testing::ValuesIn(brokenFiles),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(GalleryFile, AFolderListWithinTheDepthBoundReads)
{
    const QString file = path("deep.glrx");
    ASSERT_TRUE(writeFile(file, deeplyNested(StrokesGalleryData::MaxFolderDepth - 1)));
    vGallery read{vxGraphics()};
    ASSERT_TRUE(read.read(file));
    int depth = 0;
    vGallery walk = read;
    while (!walk.galleries().isEmpty()) {
        walk = vGallery(walk.galleries().first());
        ++depth;
    }
    // The file has MaxFolderDepth - 1 galleries and one of them is the top, which leaves
    // MaxFolderDepth - 2 steps down. With a bound of 10, nine galleries would be written and the
    // loop would count 8.
    EXPECT_EQ(depth, StrokesGalleryData::MaxFolderDepth - 2);
    EXPECT_EQ(walk.rootGallery(), read);
}

// What the reader leaves out of a tree, each case one file: the gallery
// still reads, without the offending entry.
struct Liar
{
    const char* what;
    const char* bytes;
    QStringList folders; // titles of the top's folders after reading
    int items;
};

// In these files object_id gives an element a number and href_id points back to it. In the second
// case F is listed under T and again, by reference, under G; the top must still show both F and G,
// and the walk in the test settles where F belongs.
const Liar liars[] = {
    {"a folder that is no gallery",
     "<Gallery type=\"16809985\" title=\"T\"><galleries type=\"16777472\"><Objects>"
     "<GraphGroup type=\"16777472\" object_id=\"5\"><Objects/></GraphGroup>"
     "<Gallery type=\"16809985\" title=\"real\"><items type=\"16777472\"><Objects/></items></Gallery>"
     "</Objects></galleries><items type=\"16777472\"><Objects/></items></Gallery>",
     {QStringLiteral("real")}, 0},
    {"a folder placed twice by reference",
     "<Gallery type=\"16809985\" title=\"T\"><galleries type=\"16777472\"><Objects>"
     "<Gallery type=\"16809985\" object_id=\"7\" title=\"F\"><items type=\"16777472\"><Objects/></items></Gallery>"
     "<Gallery type=\"16809985\" title=\"G\"><galleries type=\"16777472\"><Objects>"
     "<Gallery type=\"16809985\" href_id=\"7\"/></Objects></galleries>"
     "<items type=\"16777472\"><Objects/></items></Gallery>"
     "</Objects></galleries><items type=\"16777472\"><Objects/></items></Gallery>",
     {QStringLiteral("F"), QStringLiteral("G")}, 0},
    {"a folder naming its holder by reference",
     "<Gallery type=\"16809985\" object_id=\"1\" title=\"T\"><galleries type=\"16777472\"><Objects>"
     "<Gallery type=\"16809985\" href_id=\"1\"/>"
     "</Objects></galleries><items type=\"16777472\" object_id=\"2\"><Objects>"
     "<Gallery type=\"16809985\" href_id=\"1\"/></Objects></items></Gallery>",
     {}, 0},
    {"lists that are no groups",
     "<Gallery type=\"16809985\" title=\"T\"><galleries type=\"16809985\" title=\"x\"><items type=\"16777472\"><Objects/></items></galleries>"
     "<items type=\"1\"/></Gallery>",
     {}, 0},
    {"no lists at all", "<Gallery type=\"16809985\" title=\"T\"/>", {}, 0},
};

class GalleryLiar : public GalleryFile, public ::testing::WithParamInterface<Liar>
{
};

TEST_P(GalleryLiar, TheTreeReadsWithoutTheOffendingEntry)
{
    const QString file = path("liar.glrx");
    ASSERT_TRUE(writeFile(file, GetParam().bytes));
    const qint64 before = GraphicsData::liveObjectCount();
    {
        vGallery read{vxGraphics()};
        ASSERT_TRUE(read.read(file));
        EXPECT_EQ(titles(read.galleries()), GetParam().folders);
        EXPECT_EQ(read.items().size(), GetParam().items);
        // Every folder is held by the gallery it sits in, so walks end.
        std::function<void(const vGallery&)> walk = [&](const vGallery& g) {
            for (const TGraphicsBase& f : g.galleries()) {
                ASSERT_TRUE(vGallery::isGallery(f));
                // Rules out a folder sitting in two places: with F under both T and G, its one
                // holder could match only one of them, and the check would fail at the other.
                EXPECT_EQ(vGallery(f).ownerGallery(), g);
                EXPECT_EQ(vGallery(f).rootGallery(), read);
                walk(vGallery(f));
            }
        };
        walk(read);
        StorageData storage;
        EXPECT_TRUE(read.save(path("again.glrx"), &storage));
    }
    EXPECT_EQ(GraphicsData::liveObjectCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Galleries, GalleryLiar, ::testing::ValuesIn(liars),
                         [](const ::testing::TestParamInfo<Liar>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// ------------------------------------------------------------ writing

TEST_F(GalleryFile, AWriteThatFailsLeavesTheOldFileAndTheFileName)
{
    const QString file = path("kept.glrx");
    vGallery gallery(QStringLiteral("G"), vGallery(vxGraphics()));
    StorageData storage;
    ASSERT_TRUE(gallery.save(file, &storage));
    const QByteArray before = readAll(file);
    gallery.addItem(strokes(QStringLiteral("new"), 10));

    const QString blocked = path("dir.glrx");
    // A directory already has the target's name, so no file can be written there. The save has to
    // fail and the gallery has to keep the file name of its last good save, which the later save()
    // without a path relies on.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dir.glrx")));
    StorageData again;
    EXPECT_FALSE(gallery.save(blocked, &again));
    EXPECT_EQ(gallery.fileName(), file);
    EXPECT_FALSE(vGallery(vxGraphics()).save());
    EXPECT_FALSE(vGallery().save()) << "a gallery never written has no file to write";

    // An unwritable folder: the old file stays whole.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Taking away the write permission has no effect for some users, such as root, so the result
    // is looked up and the check is skipped when the folder is still writable. Read and execute
    // rights stay, since readAll has to open the old file.
    const bool writable = QFileInfo(dir.path()).isWritable();
    if (!writable) {
        EXPECT_FALSE(gallery.save());
        EXPECT_EQ(readAll(file), before);
    }
    // The right to write is given back for the last save, and also so that the temporary folder
    // can be removed afterwards. The bytes then differ from `before` because of the item added
    // since the first save.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(gallery.save());
    EXPECT_NE(readAll(file), before);
}

// A file whose top items group repeats the id of a template's source curves,
// and lists the strokes group that holds that template: read into the
// source curves, it closed a loop (template, source curves, strokes group,
// template) that every save followed until the stack ran out.
TEST_F(GalleryFile, ARepeatedIdClosesNoLoopAndTheFileSavesReadsAndSavesTheSame)
{
    vGallery read{vxGraphics()};
    ASSERT_TRUE(read.read(testsupport::dataPath("repeated-id-cycle.glrx")));
    const QString first = path("first.glrx");
    StorageData storage;
    ASSERT_TRUE(read.save(first, &storage));
    const QByteArray written = readAll(first);
    // The one strokes group of the file (0x1004000) is still there, written
    // once, with its wave template (0x1001102).
    EXPECT_EQ(written.count("type=\"16793856\""), 1);
    EXPECT_GE(written.count("type=\"16781570\""), 1);

    // The comparison is between the first save and a save of what was read from it; the data file
    // itself isn't compared with either.
    vGallery again{vxGraphics()};
    ASSERT_TRUE(again.read(first));
    const QString second = path("second.glrx");
    StorageData secondStorage;
    ASSERT_TRUE(again.save(second, &secondStorage));
    EXPECT_EQ(canonicalXml(renumberedIds(written)), canonicalXml(renumberedIds(readAll(second))));
}

} // namespace
