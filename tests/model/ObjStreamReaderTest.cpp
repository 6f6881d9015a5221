/*
 * Checks the binary object reader against streams put together piece by piece. A StreamBuilder
 * collects records in its body, and build() adds a 104-byte head and, unless tableAtEnd is
 * cleared, a class table behind the records. TempFiles stores the bytes and OpenReader opens them,
 * its valid flag telling whether the file was accepted. A reader consumes records in order,
 * remembers objects for later back-references and stays failed after a failure, so tests read in
 * the order they wrote and give each damaged stream a reader of its own.
 */
#include "model/ObjStreamReader.h"
#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"
#include "model/TGraphicsPersistent.h"
#include "model/TObjects.h"
#include "model/TObjectsReaderHelper.h"
#include "model/vEnvironment.h"
#include "support/ObjStreamBuilder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>

// Readable failure messages for texts.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using testsupport::OpenReader;
using testsupport::StreamBuilder;
using testsupport::TempFiles;
using testsupport::WarningLog;
using testsupport::extendedBytes;
using testsupport::extendedRaw;

TGraphicsGroup asGroup(const TGraphicsPersistent& object)
{
    // An EXPECT is used because ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_NE(dynamic_cast<GraphicsGroupData*>(object.data()), nullptr);
    return TGraphicsGroup(object);
}

// ---------------------------------------------------------------------------

TEST(ObjStreamReaderHeader, RejectsBrokenHeads)
{
    TempFiles files;
    StreamBuilder good;
    good.group(1, -1, "", 0);
    const QByteArray valid = good.build();

    // Each case damages the same valid stream in one way, so a refusal can be put down to that
    // change alone.
    struct Case { const char* name; QByteArray bytes; };
    QByteArray lower = valid;
    lower.replace(0, 8, "acstream");
    QByteArray lastLetter = valid;
    lastLetter[7] = 'N';
    QByteArray tableOutside = valid;
    // The table offset is a little-endian 32-bit number at bytes 12 to 15. That is also why 15
    // bytes is a telling length: the offset then lacks its last byte.
    qToLittleEndian<qint32>(valid.size() + 100, tableOutside.data() + 12);
    QByteArray tableNegative = valid;
    qToLittleEndian<qint32>(-4, tableNegative.data() + 12);
    QByteArray tableCut = valid;
    tableCut.chop(1);                            // the class count loses a byte
    const Case cases[] = {
        {"15 bytes", valid.left(15)},
        {"lower-case magic", lower},
        {"last letter differs", lastLetter},
        {"103 bytes", valid.left(103)},
        {"table offset past the end", tableOutside},
        {"negative table offset", tableNegative},
        {"table cut short", tableCut},
    };
    for (const Case& c : cases) {
        OpenReader r(files.write(c.bytes));
        EXPECT_FALSE(r.valid) << c.name;
    }
    // The undamaged bytes must open, otherwise the refusals above would prove nothing.
    OpenReader ok(files.write(valid));
    EXPECT_TRUE(ok.valid);
}

TEST(ObjStreamReaderHeader, ClassTableBoundsAndVersion)
{
    TempFiles files;
    // Text for the version field and the number expected from it. Text that is no number gives 0
    // and does not make the file invalid: "v 1x" leaves "1x", and the 18 digits after "AB" in the
    // long case exceed an int. Leading zeros are harmless, so the last row fills all 20 characters
    // and still gives 123456.
    struct Case { const char* text; int version; };
    // The number starts at the third character; a short length byte reads up
    // to the first zero; the 20-character field is never overrun.
    const Case cases[] = {
        {"VR104003", 104003}, {"VR104000", 104000}, {"xy15", 15}, {"ab", 0},
        {"", 0}, {"v 1x", 0}, {"ABCDEFGHIJKLMNOPQRST", 0}, {"AB123456789012345678", 0},
        {"AB000000000000123456", 123456},
    };
    for (const Case& c : cases) {
        StreamBuilder b;
        b.versionText = c.text;
        b.group(1, -1, "", 0);
        OpenReader r(files.write(b.build()));
        ASSERT_TRUE(r.valid) << c.text;
        EXPECT_EQ(r.reader.version(), c.version) << c.text;
    }

    // Length byte 0 or 1: the characters up to the first zero byte.
    StreamBuilder b;
    b.group(1, -1, "", 0);
    QByteArray bytes = b.build();
    // The field is 21 bytes at offset 41: one length byte and 20 characters. Only the length byte
    // is changed here, to 1, yet all of "VR777" must still be found.
    QByteArray field = StreamBuilder::textField("VR777");
    field[0] = 1;
    bytes.replace(41, 21, field);
    OpenReader shortLength(files.write(bytes));
    ASSERT_TRUE(shortLength.valid);
    EXPECT_EQ(shortLength.reader.version(), 777);

    // A class count of 2^31-1 is refused before anything is allocated.
    QByteArray huge = b.build();
    // The class count takes the last four bytes of this stream, so overwriting them makes the
    // table claim far more entries than the file can hold.
    qToLittleEndian<qint32>(0x7fffffff, huge.data() + huge.size() - 4);
    OpenReader hostile(files.write(huge));
    EXPECT_FALSE(hostile.valid);
}

TEST(ObjStreamReaderPrimitives, ReadValuesAsWritten)
{
    TempFiles files;
    StreamBuilder b;
    // With no table behind the values, the reader can reach the true end of the file, which the
    // bytesLeft() check and the reads past the end rely on.
    b.tableAtEnd = false;
    // The 7 is read back as a bool: a nonzero byte other than 1 must count as true too.
    b.u8(0).u8(7).u8(200).i32(-2).u32(0xfffffffeu).u16(0xbeef).f32(-1.5f);
    // An 80-bit extended number has an exponent biased by 16383 and a mantissa whose top bit is
    // the explicit integer part. Exponent 16383 with only that bit set is 1.0; 16384 with the top
    // two bits set is 1.5 * 2 = 3.0.
    b.raw(extendedRaw(false, 16383, 0x8000000000000000ull));   // 1.0
    b.raw(extendedRaw(false, 16384, 0xC000000000000000ull));   // 3.0
    b.raw(extendedRaw(true, 16383, 0x8000000000000000ull));    // -1.0
    const double values[] = {0.1, -2.5, 1e300, -1e-300, 123456.789, M_PI, 0.0};
    for (double v : values)
        b.ext(v);
    // A border is stored as left, right, top, bottom, not as a position and size: 10, 30, 5, 25
    // becomes x 10, y 5, width 20, height 20.
    b.ext(10).ext(30).ext(5).ext(25);                            // border
    b.str(QByteArray("abc\0def", 7)).str("").i32(-5);            // up to the zero; empty; negative length
    // This kind of string has a one-byte length and keeps an embedded zero, unlike the one above,
    // which ends at its first zero although all 7 bytes are consumed.
    b.ascii(QByteArray("a\0b", 3));
    b.raw("XYZ");
    OpenReader r(files.write(b.build()));
    ASSERT_TRUE(r.valid);
    ObjStreamReader& s = r.reader;

    EXPECT_FALSE(s.readBool());
    EXPECT_TRUE(s.readBool());
    EXPECT_EQ(s.readByte(), 200);
    EXPECT_EQ(s.readInt(), -2);
    EXPECT_EQ(s.readUInt32(), 0xfffffffeu);
    EXPECT_EQ(s.readUInt16(), 0xbeef);
    EXPECT_EQ(s.readSingle(), -1.5f);
    EXPECT_EQ(s.readExtended(), 1.0);
    EXPECT_EQ(s.readExtended(), 3.0);
    EXPECT_EQ(s.readExtended(), -1.0);
    // Exact comparison is right here: the extended format has more mantissa bits than a double, so
    // these values pass through it without rounding.
    for (double v : values)
        EXPECT_EQ(s.readExtended(), v);
    EXPECT_EQ(s.readBorder(), QRectF(10, 5, 20, 20));
    EXPECT_EQ(s.readString(), QStringLiteral("abc"));
    EXPECT_EQ(s.readString(), QString());
    EXPECT_EQ(s.readString(), QString());
    EXPECT_EQ(s.readAsciiString(), QString::fromLatin1("a\0b", 3));
    char buffer[3];
    EXPECT_TRUE(s.readBuffer(buffer, 3));
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("XYZ"));
    EXPECT_FALSE(s.failed());
    EXPECT_EQ(s.bytesLeft(), 0);

    // Past the end: every primitive fails, and the failure sticks.
    qint32 i = 99;
    EXPECT_FALSE(s.readInt(i));
    EXPECT_EQ(i, 99);
    EXPECT_TRUE(s.failed());
    bool flag = true;
    EXPECT_FALSE(s.readBool(flag));
    EXPECT_FALSE(s.readBuffer(buffer, 1));
}

TEST(ObjStreamReaderPrimitives, OversizedLengthsFailWithoutAllocating)
{
    TempFiles files;
    // The write function lays down the bytes and the read function makes the single call that has
    // to fail on them.
    struct Case {
        const char* name;
        std::function<void(StreamBuilder&)> write;
        std::function<bool(ObjStreamReader&)> read;
    };
    // Each length or count asks for more than is left, or is negative. The last argument of
    // readCount is the size of one item in bytes: 2^31-1 items of 8 bytes cannot fit in the 8
    // bytes that follow. The cut extended value has 9 of its 10 bytes.
    const Case cases[] = {
        {"string length 0x7fffffff", [](StreamBuilder& b) { b.i32(0x7fffffff).raw("abc"); },
         [](ObjStreamReader& s) { QString v; return s.readString(v); }},
        {"string one byte short", [](StreamBuilder& b) { b.i32(4).raw("abc"); },
         [](ObjStreamReader& s) { QString v; return s.readString(v); }},
        {"ascii string short", [](StreamBuilder& b) { b.u8(9).raw("abc"); },
         [](ObjStreamReader& s) { QString v; return s.readAsciiString(v); }},
        {"count 2^31-1", [](StreamBuilder& b) { b.i32(0x7fffffff).raw("abcdefgh"); },
         [](ObjStreamReader& s) { qint32 n; return s.readCount(n, 8); }},
        {"negative count", [](StreamBuilder& b) { b.i32(-1); },
         [](ObjStreamReader& s) { qint32 n; return s.readCount(n, 1); }},
        {"buffer past the end", [](StreamBuilder& b) { b.raw("ab"); },
         [](ObjStreamReader& s) { char c[3]; return s.readBuffer(c, 3); }},
        {"extended cut", [](StreamBuilder& b) { b.raw(extendedBytes(2.0).left(9)); },
         [](ObjStreamReader& s) { double d; return s.readExtended(d); }},
    };
    for (const Case& c : cases) {
        StreamBuilder b;
        b.tableAtEnd = false;
        c.write(b);
        OpenReader r(files.write(b.build()));
        // The head has to be accepted first, so that the failure below comes from the value and
        // not from opening the file.
        ASSERT_TRUE(r.valid) << c.name;
        EXPECT_FALSE(c.read(r.reader)) << c.name;
        EXPECT_TRUE(r.reader.failed()) << c.name;
    }

    // A count whose items fill the file exactly, and a string that ends
    // exactly at the end of the file, are accepted.
    StreamBuilder b;
    b.tableAtEnd = false;
    // Two items of 8 bytes need exactly the 16 bytes that follow, so a bounds check that is off by
    // one would refuse this count.
    b.i32(2).raw(QByteArray(16, 'x'));
    OpenReader r(files.write(b.build()));
    qint32 n = -1;
    EXPECT_TRUE(r.reader.readCount(n, 8));
    EXPECT_EQ(n, 2);
    StreamBuilder exact;
    exact.tableAtEnd = false;
    exact.i32(3).raw("abc");
    OpenReader e(files.write(exact.build()));
    QString text;
    EXPECT_TRUE(e.reader.readString(text));
    EXPECT_EQ(text, QStringLiteral("abc"));
    EXPECT_FALSE(e.reader.failed());
}

TEST(ObjStreamReaderObjects, ReadsATreeOfGroups)
{
    TempFiles files;
    StreamBuilder b;
    b.versionText = "VR104005";
    b.classes = {{"TGraphGroup", 3}};
    // root { a { c }, b, back-reference to a }
    b.group(3, -1, "root", 3, [&] {
        b.group(3, -1, "a", 1, [&] { b.group(3, -1, "c", 0); });
        b.group(3, -1, "b", 0);
        b.record(3, 1);
    });
    OpenReader r(files.write(b.build()));
    ASSERT_TRUE(r.valid);
    TGraphicsPersistent root;
    ASSERT_TRUE(r.reader.readObject(root));
    EXPECT_EQ(r.reader.objectsCount(), 4);

    TGraphicsGroup g = asGroup(root);
    EXPECT_EQ(g->caption(), QStringLiteral("root"));
    ASSERT_EQ(g->getChildsCount(), 3);
    EXPECT_EQ(g->childAt(0)->caption(), QStringLiteral("a"));
    EXPECT_EQ(g->childAt(1)->caption(), QStringLiteral("b"));
    EXPECT_EQ(g->childAt(2), g->childAt(0));   // shared, not copied
    TGraphicsGroup a = asGroup(g->childAt(0));
    ASSERT_EQ(a->getChildsCount(), 1);
    EXPECT_EQ(a->childAt(0)->caption(), QStringLiteral("c"));
    // A child points back to the group it was read into, so the link has to be set while the tree
    // is built.
    EXPECT_EQ(a->childAt(0)->owner(), TGraphicsBase(a));
    // What is left must be just the class table: the file without its 104-byte head and without
    // the records.
    EXPECT_EQ(r.reader.bytesLeft(), b.build().size() - 104 - b.body.size());
}

// Group records laid out byte by byte as the format gives them: count, the
// objects, then (above 104000) the caption, with no common part in front.
// A curve inside still opens with the common part: the caption above 104000
// and a second text above 104003. Each version sits at or next to a limit.
TEST(ObjStreamReaderObjects, GroupRecordLayoutAtEachVersion)
{
    const qint32 GroupId = 3, LineId = 9, NodeId = 4;
    // These helpers make little-endian fields without the builder's record functions, so the
    // expected layout is spelled out here. A float is copied bit by bit into an integer, since
    // converting its value would change the bytes.
    auto i32 = [](qint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
    auto text = [&](const QByteArray& t) { return i32(t.size()) + t; };
    auto f32 = [&](float v) { quint32 bits; std::memcpy(&bits, &v, 4); return i32(qint32(bits)); };

    // At 104000 there are no texts and no brush, at 104001 captions appear, at 104003 the brush
    // fields are in as well, and from 104004 the curve has its second text. Reading one field too
    // many or too few shifts all that follows.
    for (int version : {104000, 104001, 104003, 104004, 104005}) {
        SCOPED_TRACE(version);
        const bool caption = version > 104000;
        const bool second = version > 104003;
        const bool brush = version > 104001;

        QByteArray body;
        body += i32(GroupId) + i32(-1) + i32(2);                  // outer group, two objects
        body += i32(GroupId) + i32(-1) + i32(0);                  //   inner group, no objects
        if (caption)
            body += text("inner");
        body += i32(LineId) + i32(-1);                            //   a line of one node
        if (caption)
            body += text("line");
        // This text has to be consumed but must not replace the caption, which is still expected
        // to be "line".
        if (second)
            body += text("dropped");
        for (int i = 0; i < 6; ++i)                               //   five unused values, then the width
            body += extendedBytes(i == 5 ? 2.5 : 0.0);
        body += i32(qint32(0xff000000u));                         //   pen
        if (brush)
            body += i32(0);                                       //   brush
        body += QByteArray(1, '\1') + i32(0);                     //   switch, no function
        if (brush)
            body += QByteArray(3, '\0');
        body += QByteArray(1, '\0') + i32(1);                     //   open, one node
        body += i32(NodeId) + i32(-1) + QByteArray(1, '\7') + f32(3) + f32(4);
        // The outer caption follows both children, so it is read correctly only if each child used
        // up exactly its own bytes.
        if (caption)
            body += text("outer");

        StreamBuilder b(version);
        b.classes = {{"TGraphGroup", GroupId}, {"TLine", LineId}, {"TNodeXY", NodeId}};
        b.raw(body);
        TempFiles files;
        OpenReader r(files.write(b.build()));
        ASSERT_TRUE(r.valid);
        TGraphicsPersistent root;
        ASSERT_TRUE(r.reader.readObject(root)) << r.reader.failed();
        // Every byte of the records was read, none beyond them.
        EXPECT_EQ(r.reader.bytesLeft(), b.build().size() - 104 - body.size());

        const TGraphicsGroup outer = asGroup(root);
        EXPECT_EQ(outer->caption(), caption ? QStringLiteral("outer") : QString());
        ASSERT_EQ(outer->getChildsCount(), 2);
        EXPECT_EQ(outer->childAt(0)->objectType(), 0x1000100u);
        EXPECT_EQ(outer->childAt(0)->caption(), caption ? QStringLiteral("inner") : QString());
        EXPECT_EQ(outer->childAt(0)->getChildsCount(), 0);
        EXPECT_EQ(outer->childAt(1)->objectType(), 0x1002400u);
        EXPECT_EQ(outer->childAt(1)->caption(), caption ? QStringLiteral("line") : QString());
        EXPECT_EQ(outer->childAt(1)->owner(), TGraphicsBase(outer));
    }
}

// A child that is no graphic object (a node) is read and left out; the
// objects after it still arrive.
TEST(ObjStreamReaderObjects, ChildrenThatAreNoGraphicObjectsAreSkipped)
{
    StreamBuilder b(104005);
    b.classes = {{"TGraphGroup", 1}, {"TNodeXY", 2}};
    // The stored count of 3 includes the node, while the finished group has 2 children: the count
    // says how many records to read, not how many children result.
    b.group(1, -1, "root", 3, [&] {
        b.group(1, -1, "before", 0);
        // The node's byte and two floats must be consumed in full, or the record of "after" would
        // start in the wrong place.
        b.record(2).u8(7).f32(1).f32(2);
        b.group(1, -1, "after", 0);
    });
    TGraphicsPersistent root;
    ASSERT_TRUE(testsupport::readRoot(b.build(), root));
    const TGraphicsGroup g = asGroup(root);
    ASSERT_EQ(g->getChildsCount(), 2);
    EXPECT_EQ(g->childAt(0)->caption(), QStringLiteral("before"));
    EXPECT_EQ(g->childAt(1)->caption(), QStringLiteral("after"));
    EXPECT_EQ(g->caption(), QStringLiteral("root"));
}

TEST(ObjStreamReaderObjects, BackReferencesAndClasses)
{
    TempFiles files;
    WarningLog log;
    StreamBuilder b;
    b.classes = {{"TGraphGroup", 3}, {"TNoSuchClass", 4}};
    b.group(3, -1, "", 0);      // table 0
    b.group(3, -1, "", 0);      // table 1
    // A negative index other than -1 builds an object without giving it a table position, so the
    // table still has two entries and index 2 lies just beyond it.
    b.group(3, -5, "", 0);      // not entered
    b.record(3, 1);             // the second object again
    b.record(3, 2);             // beyond the table
    OpenReader r(files.write(b.build()));
    ASSERT_TRUE(r.valid);
    TGraphicsPersistent first, second, third, again, missing;
    ASSERT_TRUE(r.reader.readObject(first));
    ASSERT_TRUE(r.reader.readObject(second));
    ASSERT_TRUE(r.reader.readObject(third));
    EXPECT_EQ(r.reader.objectsCount(), 2);
    ASSERT_TRUE(r.reader.readObject(again));
    // The back-reference must give the object already read, not an equal new one, so the handles
    // are compared.
    EXPECT_EQ(again, second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(r.reader.readObject(missing));
    EXPECT_TRUE(log.contains(QStringLiteral("no object it objects table: 2 2"))) << log.all().toStdString();

    // A class id the table never named builds a group; a name the legacy
    // table does not hold fails as undefined.
    StreamBuilder c;
    // Two different cases: id 77 has no entry in the file's class table and falls back to a group,
    // while id 4 has an entry whose name is unknown and has to fail.
    c.classes = {{"TNoSuchClass", 4}};
    c.group(77, -1, "", 0);
    c.group(4, -1, "", 0);
    OpenReader u(files.write(c.build()));
    ASSERT_TRUE(u.valid);
    TGraphicsPersistent unnamed, unknown;
    ASSERT_TRUE(u.reader.readObject(unnamed));
    EXPECT_EQ(unnamed->objectType(), 0x1000100u);
    EXPECT_FALSE(u.reader.readObject(unknown));
    EXPECT_TRUE(log.contains(QStringLiteral("undefined class Id: TNoSuchClass"))) << log.all().toStdString();
}

TEST(ObjStreamReaderObjects, ClassTablesBelongToTheirReader)
{
    // The same class id means a group in one file and an unknown class in the
    // other; reading them side by side must not mix the two tables.
    TempFiles files;
    StreamBuilder groups;
    groups.classes = {{"TGraphGroup", 5}};
    groups.group(5, -1, "", 0);
    StreamBuilder unknown;
    unknown.classes = {{"TNoSuchClass", 5}};
    unknown.group(5, -1, "", 0);

    // Both readers are open before either reads an object. With a shared table, the second file's
    // meaning of id 5 would replace the first's, and the first read would wrongly succeed.
    OpenReader first(files.write(unknown.build()));
    OpenReader second(files.write(groups.build()));
    ASSERT_TRUE(first.valid);
    ASSERT_TRUE(second.valid);
    // classIndex() turns a file's own class id into a position in the program's class list, with
    // -1 for a name the list does not hold.
    EXPECT_EQ(first.reader.classIndex(5), -1);
    EXPECT_EQ(second.reader.classIndex(5), TObjects::_classes.indexOf(QStringLiteral("TGraphGroup")));
    TGraphicsPersistent a, b;
    EXPECT_FALSE(first.reader.readObject(a));
    EXPECT_TRUE(second.reader.readObject(b));

    // The starting values differ from the expected ones, so a call that sets nothing cannot pass
    // by chance.
    int classIndex = -7, value = 0;
    StreamBuilder defs;
    defs.tableAtEnd = false;
    defs.record(99, 1234);
    OpenReader d(files.write(defs.build()));
    // Only the two numbers of a record are read here. The value 1234 comes back as stored,
    // although no object has that position, and id 99, which this stream names nowhere, gives
    // class index 0.
    ASSERT_TRUE(d.reader.readObjectDefs(classIndex, value));
    EXPECT_EQ(classIndex, 0);
    EXPECT_EQ(value, 1234);
    EXPECT_FALSE(d.reader.readObjectDefs(classIndex, value));
}

TEST(ObjStreamReaderObjects, OptionalObjects)
{
    TempFiles files;
    StreamBuilder b;
    b.tableAtEnd = false;
    // A leading byte tells whether an object follows: 0 means none, 1 means that a full record
    // comes next.
    b.u8(0);
    b.u8(1);
    b.group(1, -1, "", 0);
    OpenReader r(files.write(b.build()));
    // Starting from a real group shows that a 0 byte leaves the handle as it was; with a null
    // handle, being left alone and being cleared would look the same.
    TGraphicsPersistent keep = TGraphicsGroup();
    const TGraphicsPersistent before = keep;
    ASSERT_TRUE(r.reader.readObjectCh(keep));
    EXPECT_EQ(keep, before);
    ASSERT_TRUE(r.reader.readObjectCh(keep));
    EXPECT_NE(keep, before);
    EXPECT_FALSE(r.reader.readObjectCh(keep));   // nothing left
}

TEST(ObjStreamReaderObjects, GroupsThatContainThemselvesAreRefused)
{
    TempFiles files;
    // The group sits at table position 0 before it reads its children, so a
    // child record with index 0 is the group itself.
    StreamBuilder self;
    self.group(1, -1, "", 1, [&] { self.record(1, 0); });
    // An ancestor two levels up.
    StreamBuilder ancestor;
    // The root has position 0 and the group inside it position 1, so index 0 in the inner group
    // names its grandparent level, the root. Checking only the direct parent would miss this
    // cycle.
    ancestor.group(1, -1, "", 1, [&] {
        ancestor.group(1, -1, "", 1, [&] { ancestor.record(1, 0); });
    });
    for (const StreamBuilder* b : {&self, &ancestor}) {
        OpenReader r(files.write(b->build()));
        ASSERT_TRUE(r.valid);
        TGraphicsPersistent root;
        EXPECT_FALSE(r.reader.readObject(root));
    }
}

TEST(ObjStreamReaderObjects, AFailedReadBreaksTheOwnerLinksOfWhatItBuilt)
{
    // Children hold their group as owner; left in place after a failed read,
    // those links keep the dropped tree alive for ever.
    TempFiles files;
    for (const bool broken : {false, true}) {
        StreamBuilder b;
        b.tableAtEnd = false;
        // The broken variant announces two children and supplies the bad record as the second, so
        // the failure comes after the first subtree is complete and linked.
        b.group(1, -1, "", broken ? 2 : 1, [&] {
            b.group(1, -1, "", 1, [&] { b.group(1, -1, "", 0); });
            if (broken)
                b.record(1, 0); // the root inside itself: the read fails here
        });
        // These handles keep the objects alive after a failed read, so that their owner links can
        // still be looked at.
        QList<TGraphicsBase> built;
        const QMetaObject::Connection connection = QObject::connect(
            vEnvironment::instance(), &vEnvironment::objectAddedTo,
            [&](const TGraphicsBase& object, const TGraphicsBase&) { built.append(object); });
        TGraphicsPersistent root;
        EXPECT_EQ(testsupport::readRoot(b.build(), root), !broken);
        // The connected function refers to the local list, so it must be disconnected before that
        // list goes out of scope.
        QObject::disconnect(connection);

        // Two objects in both variants: the innermost group joins the middle one, which then joins
        // the root. The root itself joins nothing, and the refused back-reference must not be
        // announced.
        ASSERT_EQ(built.size(), 2) << broken;
        for (const TGraphicsBase& object : built)
            EXPECT_EQ(object->owner().isNull(), broken) << broken;
        // A good tree keeps its owner links, so it is emptied here to let it be freed.
        if (!broken)
            root->clearAll();
    }
}

TEST(ObjStreamReaderObjects, TruncatedFilesFailAtEveryLength)
{
    TempFiles files;
    StreamBuilder b;
    // A class table at the end would let some shortened files keep all their records; without one,
    // each cut removes object data.
    b.tableAtEnd = false;
    b.versionText = "VR104005";
    b.group(1, -1, "root", 2, [&] {
        b.group(1, -1, "x", 1, [&] { b.group(1, -1, "y", 0); });
        b.record(1, 1);
    });
    const QByteArray full = b.build();
    {
        OpenReader r(files.write(full));
        TGraphicsPersistent root;
        ASSERT_TRUE(r.reader.readObject(root));
        EXPECT_EQ(r.reader.bytesLeft(), 0);
    }
    // Starts at 104, where the head is whole and no record follows, and ends one byte short of the
    // full file. At that length only the last letter of the root's caption is gone, and even this
    // must fail the read.
    for (int length = 104; length < full.size(); ++length) {
        OpenReader r(files.write(full.left(length)));
        ASSERT_TRUE(r.valid) << length;
        TGraphicsPersistent root;
        EXPECT_FALSE(r.reader.readObject(root)) << length;
        EXPECT_TRUE(r.reader.failed()) << length;
    }
}

TEST(ObjStreamReaderObjects, HostileCountsFailCleanly)
{
    TempFiles files;
    StreamBuilder b;
    b.tableAtEnd = false;
    // The count promises 2^31-1 children while the file holds one, so the read has to end in
    // failure instead of trusting the number.
    b.group(1, -1, "", 0x7fffffff, [&] { b.group(1, -1, "", 0); });
    OpenReader r(files.write(b.build()));
    TGraphicsPersistent root;
    EXPECT_FALSE(r.reader.readObject(root));

    StreamBuilder caption;
    caption.tableAtEnd = false;
    caption.versionText = "VR104001";
    caption.record(1, -1).i32(0x7fffffff).raw("abc");
    OpenReader c(files.write(caption.build()));
    EXPECT_FALSE(c.reader.readObject(root));
}

TEST(ObjStreamReaderObjects, NestingDepthIsBounded)
{
    TempFiles files;
    // Builds a chain of the given number of groups: each but the last announces one child, and the
    // last announces none. For a depth of 3 the counts are 1, 1, 0. The index -2 keeps these
    // groups out of the object table.
    auto nested = [](int depth) {
        StreamBuilder b;
        b.tableAtEnd = false;
        for (int i = 1; i < depth; ++i)
            b.record(1, -2).i32(1);
        b.record(1, -2).i32(0);
        return b.build();
    };
    {
        const int limit = ObjStreamReader::MaxObjectDepth;
        OpenReader r(files.write(nested(limit)));
        TGraphicsPersistent root;
        ASSERT_TRUE(r.reader.readObject(root));
        int depth = 1;
        TGraphicsBase current(root);
        // The root counts as level 1, so a chain of exactly MaxObjectDepth groups is still
        // accepted.
        while (current->getChildsCount() == 1) {
            current = current->childAt(0);
            ++depth;
        }
        EXPECT_EQ(depth, limit);
        // Unlink level by level, so tearing the tree down does not recurse
        // through every level at once.
        QList<TGraphicsGroup> chain;
        for (TGraphicsBase c(root); !c.isNull(); c = c->getChildsCount() ? c->childAt(0) : TGraphicsBase())
            chain.append(TGraphicsGroup(c));
        // The list holds a handle to each level, so clearing a group only lets go of its child and
        // does not destroy the levels below it in the same call.
        for (TGraphicsGroup& g : chain) {
            g->setOwner(TGraphicsBase());
            g->clear();
        }
    }
    // One level more than allowed pins the exact limit; 100000 levels show that a very deep file
    // is refused too, instead of being followed down by recursion.
    for (int depth : {ObjStreamReader::MaxObjectDepth + 1, 100000}) {
        // A new log for each depth, so that the message from one cannot satisfy the check for the
        // other.
        WarningLog log;
        OpenReader r(files.write(nested(depth)));
        TGraphicsPersistent root;
        EXPECT_FALSE(r.reader.readObject(root)) << depth;
        EXPECT_TRUE(r.reader.failed()) << depth;
        EXPECT_TRUE(log.contains(QStringLiteral("objects nested too deep"))) << depth;
    }
}

TEST(ObjStreamReaderObjects, ProgressOnlyGrows)
{
    TempFiles files;
    StreamBuilder b;
    b.tableAtEnd = false;
    // Many small records, so several of them round to the same percentage.
    QVector<qint64> recordEnds;
    const int count = 500;
    b.record(1, -2).i32(count);
    // Progress is expected at the point where a record's class id and index, 8 bytes together,
    // have been read but its count has not. The ends are noted at that point for the children too,
    // before their count is added.
    recordEnds.append(104 + 8);
    for (int i = 0; i < count; ++i) {
        b.record(1, -2);
        recordEnds.append(104 + b.body.size());
        b.i32(0);
    }
    const QByteArray bytes = b.build();

    QVector<int> expected;
    int last = 0;
    for (qint64 end : recordEnds) {
        // The file has 104 + 501 * 12 = 6116 bytes. The root's record ends at 112, or 1.83
        // percent, which rounds to 2; the first child's ends at 124, or 2.03, which is 2 again and
        // so must not be reported. The last one ends at 6112 and rounds to 100.
        const int p = static_cast<int>(std::lround(static_cast<float>(end * 100.0 / bytes.size())));
        if (p > last) {
            expected.append(p);
            last = p;
        }
    }

    OpenReader r(files.write(bytes));
    QVector<int> reported;
    // The connection is made before reading starts, since the first report is due with the root's
    // own record.
    QObject::connect(&r.reader, &ObjStreamReader::readerProgress,
                     [&](ObjStreamReader* reader, int percent) {
                         EXPECT_EQ(reader, &r.reader);
                         reported.append(percent);
                     });
    TGraphicsPersistent root;
    ASSERT_TRUE(r.reader.readObject(root));
    EXPECT_EQ(reported, expected);
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_GT(reported.first(), 0);
    EXPECT_EQ(reported.last(), 100);
}

TEST(ObjStreamReaderFiles, ReadFileAndReadObjects)
{
    TempFiles files;
    StreamBuilder b;
    b.classes = {{"TGraphGroup", 1}};
    b.group(1, -1, "", 1, [&] { b.group(1, -1, "", 0); });
    const QString good = files.write(b.build());
    QByteArray noMagic = b.build();
    noMagic[0] = 'X';
    const QString bad = files.write(noMagic);
    StreamBuilder broken;
    // The head and table of this file are in order, so it opens and fails only when its object is
    // read; the error must still be ReadError, as for the bad magic.
    broken.classes = {{"TNoSuchClass", 1}};
    broken.group(1, -1, "", 0);
    const QString unreadable = files.write(broken.build());

    struct Case { QString name; bool ok; QFileDevice::FileError error; };
    const Case cases[] = {
        {files.path("missing.qlp"), false, QFileDevice::OpenError},
        {bad, false, QFileDevice::ReadError},
        {unreadable, false, QFileDevice::ReadError},
        {good, true, QFileDevice::PermissionsError},   // untouched on success
    };
    WarningLog log;
    for (const Case& c : cases) {
        TGraphicsBase object;
        // Reset for each case to a value that no failure here is expected to give, so it shows
        // both that a failure sets the error and that success leaves it alone.
        QFileDevice::FileError error = QFileDevice::PermissionsError;
        EXPECT_EQ(TObjectsReaderHelper::readFile(c.name, object, error), c.ok) << c.name.toStdString();
        EXPECT_EQ(error, c.error) << c.name.toStdString();
        EXPECT_EQ(object.isNull(), !c.ok);
        if (c.ok) {
            EXPECT_EQ(object->getChildsCount(), 1);
        }

        // The second way to read the same files has no error argument; a null result is its only
        // sign of failure here.
        const TGraphicsPersistent root = vEnvironment::readObjects(c.name);
        EXPECT_EQ(root.isNull(), !c.ok) << c.name.toStdString();
    }
    // These pin the plain numbers behind the two error codes.
    EXPECT_EQ(int(QFileDevice::OpenError), 5);
    EXPECT_EQ(int(QFileDevice::ReadError), 1);
}

} // namespace
