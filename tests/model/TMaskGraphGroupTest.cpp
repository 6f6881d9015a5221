/*
 * Builds old-stream records of a mask group in memory and checks what the reader makes of them,
 * along with the defaults of a new group, the XML round trip and the rounded-rectangle mask curve.
 * maskGroupFile writes the fields in stream order, testsupport::readRoot or a reader driven by
 * hand turns the bytes into an object, and asMask casts the result to its data class. In the
 * checks, property ids 1 and 2 are the integers tolerance and transparency, while 3 and 4 are the
 * flags transparent and inverted.
 */
#include "model/TMaskGraphGroup.h"
#include "model/TMeshRndRoundedRectMask.h"

#include "ModelTestKinds.h"
#include "model/PreviewPictures.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "support/ObjStreamBuilder.h"

#include <gtest/gtest.h>

#include <QDomDocument>

namespace {

// Class numbers local to the built stream: cls ties a number to a class name, and records then
// refer to the number. They need not match positions in TObjects::_classes, where 11 is TNodeXY
// and not TPict.
const qint32 MaskClass = 10;
const qint32 PictClass = 11;
const qint32 GroupClass = 12;

// What the picture slot of the record holds.
enum PictureSlot { NoPicture = 0, Picture = 1, TheMaskItself, PlainGroup };

// A mask group record with the given settings; `brokenItemSix` decides whether
// the optional object of item 6 is present and readable.
QByteArray maskGroupFile(bool inverted, qint32 tolerance, bool transparent, qint32 transparency,
                         int pictureSlot, bool brokenItemSix, int version = 104005)
{
    testsupport::StreamBuilder b(version);
    b.cls("TMaskGraphGroup", MaskClass).cls("TPict", PictClass).cls("TGraphGroup", GroupClass);
    // The count of 1 must agree with the number of records the lambda writes, or the fields after
    // the group part would be read out of place.
    b.record(MaskClass).groupPart("mask", 1, [&] { b.record(GroupClass).groupPart("child", 0); });
    b.boolean(inverted).i32(tolerance);
    switch (pictureSlot) {
    case Picture:
        b.u8(1).record(PictClass).base("picture").f32(0).f32(0).raw(testsupport::bmpFile());
        break;
    case TheMaskItself:
        // Index 0 is the first object of the stream, which is the mask group still being read.
        b.u8(1).record(MaskClass, 0);
        break;
    case PlainGroup:
        b.u8(1).record(GroupClass).groupPart("group", 0);
        break;
    default:
        b.u8(0);
    }
    b.boolean(transparent).i32(transparency);
    if (brokenItemSix) {
        // A back-reference to a table entry that does not exist.
        b.u8(1).record(GroupClass, 999);
    } else {
        b.u8(0);
        // These flags follow the optional object, so the broken variant ends at its bad reference
        // without them.
        b.boolean(true).boolean(false).boolean(true);
    }
    return b.build();
}

// Gives null for an object of another class, so callers check the result before using it.
MaskGraphGroupData* asMask(const TGraphicsPersistent& object)
{
    return dynamic_cast<MaskGraphGroupData*>(object.data());
}

} // namespace

TEST(MaskGraphGroup, NewGroupAnswersDefaultsForUnknownIds)
{
    TMaskGraphGroup mask;
    EXPECT_EQ(mask->objectType(), 0x1000103u);
    EXPECT_EQ(mask->getChildsCount(), 0);
    EXPECT_TRUE(mask->picture().isNull());
    EXPECT_TRUE(mask->isTransparentForHit());
    // The defaults passed in (77, true) differ from the held values (0, false), so a group that
    // merely echoed the default would fail here.
    EXPECT_EQ(mask->getPropertyInt(1, 77), 0);
    EXPECT_EQ(mask->getPropertyInt(2, 77), 0);
    EXPECT_FALSE(mask->getPropertyBool(3, true));
    EXPECT_FALSE(mask->getPropertyBool(4, true));
    // Ids the group does not hold give the caller's default, not the numeric store.
    mask->setPropertyInt(5, 12);
    EXPECT_EQ(mask->getPropertyInt(5, 99), 99);
    EXPECT_TRUE(mask->getPropertyBool(7, true));

    const TGraphicsPersistent made = TObjects::createObject(0x1000103u);
    ASSERT_NE(asMask(made), nullptr);
    // 10 is the position of TMaskGraphGroup in the legacy class list.
    ASSERT_NE(asMask(TObjects::_create_persistent(10)), nullptr);
    EXPECT_EQ(TObjects::typeToStr(0x1000103u), QStringLiteral("MaskGraphGroup"));
}

TEST(MaskGraphGroup, ReadsSettingsAndPictureFromOldStream)
{
    struct Case {
        bool inverted;
        qint32 tolerance;
        bool transparent;
        qint32 transparency;
        bool picture;
        int version;
    };
    // The settings follow the group record, whose caption (above 104000)
    // stands after its objects.
    const Case cases[] = {
        {true, 15, false, 40, true, 104005},
        {false, -3, true, 0, false, 104005},
        {true, 1, true, 2, true, 104003},
        {false, 7, false, 8, true, 104001},
        {true, 5, false, 6, true, 104000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TGraphicsPersistent root;
        // The bool c.picture converts to the slot number: false is NoPicture (0), true is Picture
        // (1).
        ASSERT_TRUE(testsupport::readRoot(
            maskGroupFile(c.inverted, c.tolerance, c.transparent, c.transparency, c.picture, false, c.version),
            root));
        MaskGraphGroupData* mask = asMask(root);
        ASSERT_NE(mask, nullptr);
        // At version 104000 both captions come back empty. The settings checked below must still
        // line up, since a reader that expected a caption there would shift the values behind it.
        EXPECT_EQ(mask->caption(), c.version > 104000 ? QStringLiteral("mask") : QString());
        ASSERT_EQ(mask->getChildsCount(), 1);
        EXPECT_EQ(mask->childAt(0)->caption(), c.version > 104000 ? QStringLiteral("child") : QString());
        // The negated value is passed as default, so an id the group did not hold would give the
        // wrong answer. 1234 does the same for the integers.
        EXPECT_EQ(mask->getPropertyBool(4, !c.inverted), c.inverted);
        EXPECT_EQ(mask->getPropertyInt(1, 1234), c.tolerance);
        EXPECT_EQ(mask->getPropertyBool(3, !c.transparent), c.transparent);
        EXPECT_EQ(mask->getPropertyInt(2, 1234), c.transparency);
        EXPECT_EQ(!mask->picture().isNull(), c.picture);
        if (c.picture) {
            EXPECT_TRUE(isPictureType(mask->picture()->objectType()));
        }
    }
}

TEST(MaskGraphGroup, PictureSlotTakesOnlyAPicture)
{
    // Anything else there is a broken reference; the mask group itself there
    // would also hold itself for ever.
    for (const int slot : {TheMaskItself, PlainGroup}) {
        TGraphicsPersistent root;
        EXPECT_FALSE(testsupport::readRoot(maskGroupFile(false, 1, false, 2, slot, false), root)) << slot;
    }
}

TEST(MaskGraphGroup, FailingLastObjectFailsAfterSettingsAreStored)
{
    testsupport::TempFiles files;
    testsupport::OpenReader open(files.write(maskGroupFile(true, 9, true, 30, true, true)));
    ASSERT_TRUE(open.valid);
    ObjStreamReader& reader = open.reader;
    // Read the record by hand so that the object survives its failure.
    qint32 classId = 0;
    qint32 index = 0;
    // Class id and table index stand ahead of the record body and must be consumed first, because
    // readFromStream begins at the group part.
    ASSERT_TRUE(reader.readInt(classId));
    ASSERT_TRUE(reader.readInt(index));
    TMaskGraphGroup mask;
    EXPECT_FALSE(mask->readFromStream(&reader));
    // These fields precede the bad reference and keep what was read, so a caller that gets false
    // holds a partly filled object.
    EXPECT_TRUE(mask->getPropertyBool(4, false));
    EXPECT_EQ(mask->getPropertyInt(1, 0), 9);
    EXPECT_TRUE(mask->getPropertyBool(3, false));
    EXPECT_EQ(mask->getPropertyInt(2, 0), 30);
    EXPECT_FALSE(mask->picture().isNull());
}

TEST(MaskGraphGroup, XmlKeepsChildrenButNotSettings)
{
    TGraphicsPersistent root;
    ASSERT_TRUE(testsupport::readRoot(maskGroupFile(true, 15, true, 40, true, false), root));
    ASSERT_NE(asMask(root), nullptr);

    QDomDocument doc;
    StorageData writeStorage;
    QDomElement element = root->createDomElement(QStringLiteral("MaskGraphGroup"), doc, &writeStorage);
    // A second, empty storage, so the reader cannot draw on what the writer may have left in its
    // own.
    StorageData readStorage;
    const TGraphicsPersistent back = vEnvironment::readObject(element, &readStorage);
    MaskGraphGroupData* mask = asMask(back);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getChildsCount(), 1);
    EXPECT_EQ(mask->childAt(0)->caption(), QStringLiteral("child"));
    EXPECT_TRUE(mask->picture().isNull());
    EXPECT_FALSE(mask->getPropertyBool(4, true));
    // 15 was set before writing; the answer 0 instead of the default 5 shows that the id exists
    // but holds its initial value.
    EXPECT_EQ(mask->getPropertyInt(1, 5), 0);
    EXPECT_FALSE(mask->getPropertyBool(3, true));
    EXPECT_EQ(mask->getPropertyInt(2, 5), 0);
}

TEST(MeshRoundedRectMask, IsACurveWhoseCloneIsPlain)
{
    TMeshRndRoundedRectMask mask;
    EXPECT_EQ(mask->objectType(), 0x1002406u);
    EXPECT_EQ(mask->nodesCount(), 0);
    EXPECT_FALSE(mask->isClosed());
    EXPECT_EQ(TObjects::typeToStr(0x1002406u), QStringLiteral("MeshRoundedRectMask"));
    EXPECT_EQ(TObjects::createObject(0x1002406u)->objectType(), 0x1002406u);
    EXPECT_EQ(TObjects::_create_persistent(30)->objectType(), 0x1002406u);

    const QVector<QPointF> points{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    for (const QPointF& p : points)
        mask->nodesRef().append(vNode(p, vNode::Corner));
    mask->setClosed(true);
    // The nodes were appended straight to the list, so the change is announced by hand.
    mask->doChanged_s();

    const vCurve copy(mask.clone());
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy->objectType(), 0x1002400u);
    // The type code alone could come from a mask object answering as a curve; the failed cast
    // shows that the class differs too.
    EXPECT_EQ(dynamic_cast<MeshTemplateMaskData*>(copy.vxGraphics::data()), nullptr);
    ASSERT_EQ(copy->nodesCount(), points.size());
    for (int i = 0; i < points.size(); ++i)
        EXPECT_EQ(copy->nodes().at(i).position, points.at(i)) << i;
    EXPECT_TRUE(copy->isClosed());
}
