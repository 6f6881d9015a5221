/*
 * Checks the reference-counted handles around graphics objects and the objects themselves:
 * lifetime, ids, change state, cloning, XML attributes and files. Each test builds its own
 * objects, so no test depends on what another left behind. Ids are compared with each other or
 * with zero and not with fixed numbers, because other tests may already have used some. A
 * StorageData passed to createDomElement carries knowledge of what was written from one call to
 * the next, so the order of calls in the XML test matters.
 */
#include "ModelTestKinds.h"

#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/vxObjectAcceptor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

using namespace modeltest;

namespace {

// Collecting the names in a set makes the comparisons independent of attribute order, and an
// unexpected extra attribute fails as surely as a missing one.
QSet<QString> attributeNames(const QDomElement& element)
{
    QSet<QString> names;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        names.insert(attributes.item(i).nodeName());
    return names;
}

TEST(vxGraphicsHandles, CountsAndDeletion)
{
    // The flag lives outside the object, so deletion can be checked after the object is gone, when
    // data may no longer be dereferenced.
    bool deleted = false;
    auto* data = new BoxData(QRectF(), &deleted);
    // A new object starts at 0 and the first handle raises it to 1. An object that is never given
    // to a handle is therefore not deleted by one.
    EXPECT_EQ(int(data->ref.loadRelaxed()), 0);
    {
        TGraphicsBase a(data);
        EXPECT_EQ(int(data->ref.loadRelaxed()), 1);
        {
            vxGraphics b = a;
            TGraphicsPersistent c(b);
            // The handles a, b and c each hold one reference, whatever their handle type. Leaving
            // the inner scope drops two of them, 3 - 2 = 1.
            EXPECT_EQ(int(data->ref.loadRelaxed()), 3);
            EXPECT_TRUE(b == a);
        }
        EXPECT_EQ(int(data->ref.loadRelaxed()), 1);
        // A move hands over the reference instead of adding one: the count stays 1 and the source
        // becomes null, so at the end of the scope only the new handle releases the object.
        vxGraphics moved(std::move(a));
        EXPECT_TRUE(a.isNull());
        EXPECT_EQ(int(data->ref.loadRelaxed()), 1);
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);

    vxGraphics null(static_cast<GraphicsData*>(nullptr));
    EXPECT_TRUE(null.isNull());
    // Releasing a null handle must be harmless and leave it null.
    null.release();
    EXPECT_TRUE(null.isNull());

    // Assigning an object to a handle that holds its only reference keeps it alive.
    bool selfDeleted = false;
    TGraphicsBase self(new BoxData(QRectF(), &selfDeleted));
    // Dropping the old reference before taking the new one would bring the count from 1 to 0 here
    // and delete the object in the middle of the assignment.
    self = self;
    EXPECT_FALSE(selfDeleted);
    EXPECT_FALSE(self.isNull());
}

TEST(vxGraphicsHandles, ObjectIdsAreLazyUniqueAndThreadSafe)
{
    TGraphicsBase a = box(QRectF());
    // This must be asked before objectId(), because that call is what creates the id.
    EXPECT_FALSE(a->hasObjectId());
    const unsigned int id = a->objectId();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(a->objectId(), id);
    // An id asked for later is larger. The temporary box lives until the end of the statement,
    // long enough to be asked.
    EXPECT_GT(box(QRectF())->objectId(), id);

    const int threads = 8;
    const int perThread = 2000;
    std::vector<std::vector<unsigned int>> ids(threads);
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        // Each thread appends only to its own list, and the outer vector has its full size before
        // the first thread starts, so the lists need no lock. What the threads compete for is the
        // source of the ids.
        workers.emplace_back(QThread::create([&ids, t] {
            for (int i = 0; i < perThread; ++i)
                ids[t].push_back(TGraphicsBase(new BoxData)->objectId());
        }));
        workers.back()->start();
    }
    // All threads must have ended before the lists are read, otherwise reading would race with the
    // appends.
    for (auto& w : workers)
        w->wait();
    QSet<unsigned int> all;
    for (const auto& list : ids)
        for (unsigned int v : list)
            all.insert(v);
    // Equal ids would merge in the set, so a single duplicate among the 8 * 2000 = 16000 ids makes
    // the size fall short.
    EXPECT_EQ(all.size(), threads * perThread);
    EXPECT_FALSE(all.contains(0u));
}

TEST(vxGraphicsState, SelectionPropertiesAndDefaults)
{
    TGraphicsBase a = box(QRectF());
    EXPECT_EQ(a->changeState(), 0);
    // Deselecting an object that is not selected is no change, so the state stays 0, while really
    // selecting it raises the state to 2.
    a.setSelected(false);
    EXPECT_EQ(a->changeState(), 0);
    a.setSelected(true);
    EXPECT_EQ(a->changeState(), 2);
    a->setChangeState(3);
    a.setSelected(true);
    // Selecting again leaves the state at 3 and does not bring it back to 2.
    EXPECT_EQ(a->changeState(), 3);

    // A property that was never set yields the default the caller passes; once 42 is set, the
    // default 0 passed below is ignored.
    EXPECT_EQ(a->getPropertyDouble(42, -1.5), -1.5);
    a->setPropertyDouble(42, 7.25);
    EXPECT_EQ(a->getPropertyDouble(42, 0), 7.25);
    EXPECT_EQ(a->changeState(), 3);
    EXPECT_EQ(a->getPropertyInt(1, 17), 17);
    EXPECT_TRUE(a->getPropertyBool(1, true));
    EXPECT_FALSE(a->getPropertyBool(1, false));
    EXPECT_EQ(a->objectType(), BoxData::Type);
    EXPECT_EQ(GraphicsData().objectType(), 0xFFFFFFFFu);
    // State 3 is not reported as a change but 4 is, the state that reading data leaves behind.
    EXPECT_TRUE(a->checkChanges_s() == false);
    a->setChangeState(4);
    EXPECT_TRUE(a->checkChanges_s());

    // Property 42 is already set at this point, so numbered properties do not count as dynamic
    // ones, which are kept by name.
    EXPECT_FALSE(a->hasDynamicProperties());
    a->setDynamicProperty("source_object_id", 12u);
    EXPECT_TRUE(a->hasDynamicProperties());
    EXPECT_EQ(a->dynamicProperty("source_object_id").toUInt(), 12u);
}

// Counts the objects offered to it and gives back a preset answer, so a test can see both how
// often iterate asks and whether it passes the answer on.
struct Counter : vxObjectAcceptor
{
    int seen = 0;
    bool answer = false;
    bool acceptObject(vxGraphics&) override
    {
        ++seen;
        return answer;
    }
};

TEST(vxGraphicsState, IterateOnALeafOffersItOnce)
{
    TGraphicsBase a = box(QRectF());
    Counter c;
    EXPECT_FALSE(a->iterate(&c));
    c.answer = true;
    EXPECT_TRUE(a->iterate(&c));
    // Two calls to iterate give two offers, one for each, whether the answer was false or true.
    EXPECT_EQ(c.seen, 2);
}

TEST(vxGraphicsCopies, CloneAndAssign)
{
    TGraphicsBase src = box(QRectF(0, 0, 4, 2), QStringLiteral("Ünïcødé"));
    src.setSelected(true);
    src->setLocked(true);
    src->setPropertyVariant(5, QStringLiteral("five"));
    // Rotation and scaling give matrix elements without a short decimal form. QTransform compares
    // them exactly, so a copy that lost digits on the way would fail below.
    src->setTransform(QTransform().rotate(1).scale(0.333, 0.333));

    const TGraphicsBase copy = src.clone();
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(copy.data(), src.data());
    // Cloning gives the source an id although nobody asked for one, while the copy starts without,
    // so the two never share an id.
    EXPECT_TRUE(src->hasObjectId());
    EXPECT_FALSE(copy->hasObjectId());
    EXPECT_FALSE(copy->isSelected());
    EXPECT_TRUE(copy->lockedFlag());
    EXPECT_EQ(copy->caption(), src->caption());
    EXPECT_EQ(copy->transform(), src->transform());
    EXPECT_EQ(copy->getPropertyVariant(5, QVariant()).toString(), QStringLiteral("five"));

    TGraphicsBase target = box(QRectF());
    GraphicsData* identity = target.data();
    EXPECT_TRUE(target.assign(src));
    // assign fills the existing object instead of replacing it, so other handles to the target
    // would see the new content too.
    EXPECT_EQ(target.data(), identity);
    EXPECT_EQ(target->caption(), src->caption());
    EXPECT_FALSE(target->isSelected());
    EXPECT_FALSE(TGraphicsBase().assign(src));

    // A class without a copy clones to null, but the source still gets an id.
    TGraphicsBase plain(new GraphicsBaseData);
    EXPECT_TRUE(plain.clone().isNull());
    EXPECT_TRUE(plain->hasObjectId());

    // A copy that cannot be read is no copy.
    TGraphicsBase broken(new BrokenCopyData);
    EXPECT_TRUE(broken.clone().isNull());
}

TEST(vxGraphicsXml, BasicAttributes)
{
    QDomDocument doc;
    TGraphicsBase plain = box(QRectF());
    QDomElement e = plain->createDomElement(QStringLiteral("X"), doc, nullptr);
    // Flags at their default values are left out, so a plain object writes its type alone.
    EXPECT_EQ(attributeNames(e), QSet<QString>({QStringLiteral("type")}));
    EXPECT_EQ(e.attribute(QStringLiteral("type")), QString::number(BoxData::Type));

    TGraphicsBase flagged = box(QRectF(), QStringLiteral("A"));
    flagged->setVisible(false);
    flagged->setLocked(true);
    flagged->setExpanded(true);
    flagged->setEditable(false);
    flagged.setSelected(true);
    // Both writes below must use this same instance, since it is what lets the second one
    // recognise the object.
    StorageData storage;
    e = flagged->createDomElement(QStringLiteral("X"), doc, &storage);
    EXPECT_EQ(attributeNames(e),
              QSet<QString>({"type", "caption", "selected", "locked", "visible", "expanded", "editable", "object_id"}));
    EXPECT_EQ(e.attribute("caption"), "A");
    EXPECT_EQ(e.attribute("selected"), "1");
    EXPECT_EQ(e.attribute("locked"), "1");
    EXPECT_EQ(e.attribute("visible"), "0");
    EXPECT_EQ(e.attribute("expanded"), "1");
    EXPECT_EQ(e.attribute("editable"), "0");
    EXPECT_EQ(e.attribute("object_id"), QString::number(flagged->objectId()));

    // Once more into the same context: only a reference.
    e = flagged->createDomElement(QStringLiteral("X"), doc, &storage);
    EXPECT_EQ(attributeNames(e), QSet<QString>({"type", "href_id"}));

    // Without a context: never a reference, and the id only because it has one.
    e = flagged->createDomElement(QStringLiteral("X"), doc, nullptr);
    EXPECT_FALSE(e.hasAttribute("href_id"));
    EXPECT_TRUE(e.hasAttribute("object_id"));

    // Reading back: the flags, never the selection; text that is no number is 0.
    TGraphicsBase read = box(QRectF());
    QDomElement in = doc.createElement("X");
    in.setAttribute("visible", "yes");
    in.setAttribute("locked", "2");
    in.setAttribute("selected", "1");
    in.setAttribute("caption", "B");
    ASSERT_TRUE(read->readData(in, &storage));
    // The text "yes" reads as 0 and hides the object, while "2" locks it because it is not 0. The
    // absent "editable" keeps its default of true.
    EXPECT_FALSE(read->isVisible());
    EXPECT_TRUE(read->lockedFlag());
    EXPECT_FALSE(read->isSelected());
    EXPECT_TRUE(read->isEditable());
    EXPECT_EQ(read->caption(), "B");
    EXPECT_EQ(read->changeState(), 4);
}

TEST(vxGraphicsFiles, Utf8RoundTripAndFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("object.xml");
    // The caption mixes characters of two, three and four UTF-8 bytes, such as Ä, 雕 and the pen;
    // the last is also a surrogate pair in a QString.
    const QString caption = QStringLiteral("Gravure – ÄÖÜ ß 雕刻 \U0001F58B");

    TGraphicsGroup group;
    group->setCaption(caption);
    group->add(box(QRectF(0, 0, 1, 1), caption));
    ASSERT_TRUE(group.writeDataToFile(path, QStringLiteral("Root")));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The file carries no XML declaration, so a reader has to rely on UTF-8 being the default
    // encoding of XML.
    EXPECT_FALSE(bytes.startsWith("<?xml"));
    EXPECT_TRUE(bytes.contains(caption.toUtf8()));

    TGraphicsGroup back;
    ASSERT_TRUE(back->readDataFromFile(path));
    EXPECT_EQ(back->caption(), caption);
    ASSERT_EQ(back->getChildsCount(), 0); // the box kind is unknown to the registry

    // A path whose folder is a file cannot be written; the caller hears of it.
    const QString blocked = dir.filePath("object.xml/inner.xml");
    EXPECT_FALSE(group.writeDataToFile(blocked, QStringLiteral("Root")));
    // The null handle is given the path of the good file, so the comparison below also shows that
    // this failed write did not truncate it.
    EXPECT_FALSE(TGraphicsBase().writeDataToFile(path, QStringLiteral("Root")));

    // The earlier file is still whole.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    file.close();

    // Missing files, malformed text and objects that fail to read are failures.
    EXPECT_FALSE(back->readDataFromFile(dir.filePath("missing.xml")));
    const QString malformed = dir.filePath("bad.xml");
    QFile bad(malformed);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<Root type=\"16777472\"><Objects>");
    // Closing flushes the text to disk before the reader opens the same path.
    bad.close();
    EXPECT_FALSE(back->readDataFromFile(malformed));

    TGraphicsBase failing(new BoxData);
    // The file itself is well formed and was read above, so the failure can only come from the
    // object.
    asBox(failing)->failReading = true;
    EXPECT_FALSE(failing->readDataFromFile(path));
}

} // namespace
