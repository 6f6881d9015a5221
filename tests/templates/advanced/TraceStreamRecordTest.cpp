/*
 * Builds one serialized record in memory and checks how readTraceStreamRecord takes it in, both
 * whole and cut short. The same bytes serve both tests: one appends a marker after them, the other
 * truncates them at every shorter length.
 */
#include "templates/advanced/TraceStreamRecord.h"

#include "support/ObjStreamBuilder.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The record as the old files hold it, written field by field: four
// extended reals, four integers (the last dropped), three dropped extended
// reals, three dropped integers, the mask flag and three dropped flags.
StreamBuilder recordBytes()
{
    StreamBuilder b;
    b.tableAtEnd = false;
    // The kept values all differ from one another, so two fields read in swapped order fail the
    // comparison.
    b.ext(1.5).ext(-2.25).ext(300.0).ext(0.125);
    b.i32(77).i32(-4).i32(12).i32(999);
    b.ext(9.0).ext(8.0).ext(7.0);
    b.i32(1).i32(2).i32(3);
    b.boolean(true).boolean(false).boolean(true).boolean(true);
    return b;
}

struct Fields
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int detailing = 0, smoothness = 0, clearing = 0;
    bool mask = false;
    bool read(ObjStreamReader& reader)
    {
        return readTraceStreamRecord(&reader, x0, y0, x1, y1, detailing, smoothness, clearing, mask);
    }
};

} // namespace

TEST(TraceStreamRecord, KeepsItsFieldsAndEndsWhereTheRecordEnds)
{
    StreamBuilder b = recordBytes();
    // Reading this marker back shows that the dropped fields were consumed too, and nothing beyond
    // them.
    b.i32(0x5eed);
    TempFiles files;
    OpenReader r(files.write(b.build()));
    ASSERT_TRUE(r.valid);
    Fields f;
    ASSERT_TRUE(f.read(r.reader));
    EXPECT_EQ(f.x0, 1.5);
    EXPECT_EQ(f.y0, -2.25);
    EXPECT_EQ(f.x1, 300.0);
    EXPECT_EQ(f.y1, 0.125);
    EXPECT_EQ(f.detailing, 77);
    EXPECT_EQ(f.smoothness, -4);
    EXPECT_EQ(f.clearing, 12);
    EXPECT_TRUE(f.mask);
    EXPECT_EQ(r.reader.readInt(), 0x5eed);
    EXPECT_FALSE(r.reader.failed());
}

TEST(TraceStreamRecord, ACutRecordFails)
{
    const StreamBuilder whole = recordBytes();
    // 102 bytes: ten per extended real, four per integer, one per flag.
    ASSERT_EQ(whole.body.size(), 4 * 10 + 4 * 4 + 3 * 10 + 3 * 4 + 4);
    TempFiles files;
    // Cuts of 99 to 101 keep the mask flag and lose only dropped flags, yet must still fail.
    for (int cut = 0; cut < whole.body.size(); ++cut) {
        StreamBuilder b = whole;
        b.body.truncate(cut);
        OpenReader r(files.write(b.build()));
        ASSERT_TRUE(r.valid);
        Fields f;
        EXPECT_FALSE(f.read(r.reader)) << cut;
    }
}
