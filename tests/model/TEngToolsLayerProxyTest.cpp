#include "model/TEngToolsLayerProxy.h"

#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "model/TMaskGraphGroup.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "support/ObjStreamBuilder.h"

#include <gtest/gtest.h>

namespace {

const qint32 GroupClass = 1;
const qint32 ToolLayerClass = 2;
const qint32 StrokesClass = 3;
const qint32 MaskClass = 4;
const qint32 PictClass = 5;
const qint32 MaskCurveClass = 6;
const qint32 SectionClass = 7;

struct MaskSettings
{
    bool invert;
    qint32 tolerance;
    bool transparent;
    qint32 transparency;
};

// A project group holding a box-free tool layer with two strokes groups and
// a plain group, as old projects stored it.
QByteArray toolLayerFile(int version, bool maskPinned, const MaskSettings& mask, bool maskEnabled,
                         bool breakMaskObjects = false, bool inSection = false)
{
    testsupport::StreamBuilder b(version);
    b.cls("TGraphGroup", GroupClass)
        .cls("TEngToolsLayer", ToolLayerClass)
        .cls("TStrokesGroup", StrokesClass)
        .cls("TMaskGraphGroup", MaskClass)
        .cls("TPict", PictClass)
        .cls("TMeshRndRoundedRectMask", MaskCurveClass)
        .cls("TLrSection", SectionClass);
    b.record(inSection ? SectionClass : GroupClass).groupPart("project", 1, [&] {
        b.record(ToolLayerClass).groupPart("tools", 3, [&] {
            // A strokes group record ends with an empty mask objects slot and three flags.
            b.record(StrokesClass).groupPart("first", 0).u8(0).boolean(false).boolean(false).boolean(false);
            b.record(GroupClass).groupPart("plain", 0);
            b.record(StrokesClass).groupPart("second", 0).u8(0).boolean(false).boolean(false).boolean(false);
        });
        if (version >= 104005)
            b.boolean(maskPinned).boolean(true).boolean(true).boolean(true);
        b.u8(1).record(PictClass).base("source").f32(0).f32(0).raw(testsupport::bmpFile());
        b.u8(0);
        if (breakMaskObjects) {
            b.record(MaskClass, 4711);
            return;
        }
        b.record(MaskClass).groupPart("mask", 1, [&] {
            // An open curve without nodes: line part, then the curve's own.
            b.record(MaskCurveClass).base("outline");
            for (int i = 0; i < 6; ++i)
                b.ext(0.0);
            b.u32(0xff000000u).u32(0xff000000u);
            b.boolean(false);
            b.u32(0);
            b.boolean(false).boolean(false).boolean(false);
            b.boolean(false);
            b.i32(0);
        });
        b.boolean(mask.invert).i32(mask.tolerance);
        b.u8(0);
        b.boolean(mask.transparent).i32(mask.transparency);
        b.u8(0).boolean(false).boolean(false).boolean(false);
        b.boolean(maskEnabled).boolean(true).boolean(false).boolean(false).boolean(false);
    });
    if (inSection && !breakMaskObjects) {
        b.u8(0);
        b.i32(0).i32(0);
        b.boolean(false).boolean(false).boolean(false);
    }
    return b.build();
}

} // namespace

TEST(EngToolsLayer, MergesIntoItsReaderAndConfiguresStrokesGroups)
{
    struct Case {
        int version;
        bool pinnedInFile;
        bool expectedPinned;
        MaskSettings mask;
        bool maskEnabled;
        bool inSection;
    };
    const Case cases[] = {
        // Before 104005 no flag is stored and the mask is pinned.
        {104004, false, true, {true, 12, true, 55}, true, false},
        {104005, false, false, {false, 3, false, 0}, false, false},
        {104005, true, true, {true, 0, true, 100}, true, false},
        {104004, false, true, {false, 7, true, 20}, true, true},
        {104005, false, false, {true, 7, false, 20}, false, true},
        {104003, true, true, {false, 2, true, 9}, true, false},
        {104003, false, true, {true, 4, false, 1}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TGraphicsPersistent root;
        ASSERT_TRUE(testsupport::readRoot(
            toolLayerFile(c.version, c.pinnedInFile, c.mask, c.maskEnabled, false, c.inSection), root));
        const TGraphicsGroup project(root);
        EXPECT_EQ(project->objectType(), c.inSection ? 0x1000182u : 0x1000100u);
        // The caption closes the group record, after the tool layer's own fields.
        EXPECT_EQ(project->caption(), QStringLiteral("project"));
        // The tool layer itself is gone; its children took its place.
        ASSERT_EQ(project->getChildsCount(), 3);
        EXPECT_EQ(project->childAt(1)->objectType(), 0x1000100u);
        TGraphicsBase maskObjects;
        for (int i : {0, 2}) {
            auto* group = dynamic_cast<StrokesGroupData*>(project->childAt(i).data());
            ASSERT_NE(group, nullptr);
            ASSERT_FALSE(group->ownSourcePict().isNull());
            EXPECT_EQ(group->ownSourcePict()->caption(), QStringLiteral("source"));
            EXPECT_EQ(group->maskObjects()->objectType(), 0x1000103u);
            // Mask curves are closed on reading.
            ASSERT_EQ(group->maskObjects()->getChildsCount(), 1);
            auto* curve = dynamic_cast<CurveData*>(group->maskObjects()->childAt(0).data());
            ASSERT_NE(curve, nullptr);
            EXPECT_TRUE(curve->isClosed());
            // Both groups share the one mask group of the layer.
            if (maskObjects.isNull())
                maskObjects = group->maskObjects();
            EXPECT_EQ(TGraphicsBase(group->maskObjects()), maskObjects);
            EXPECT_EQ(group->isMaskPinned(), c.expectedPinned);
            EXPECT_EQ(group->isInvertMask(), c.mask.invert);
            EXPECT_EQ(group->maskColor(), c.mask.invert ? 0xffffffffu : 0xff000000u);
            EXPECT_EQ(group->tolerance(), c.mask.tolerance);
            EXPECT_EQ(group->isTransparentMask(), c.mask.transparent);
            EXPECT_EQ(group->transparency(), c.mask.transparency);
            EXPECT_EQ(group->isMaskEnabled(), c.maskEnabled);
            EXPECT_TRUE(group->isMaskChanged());
            EXPECT_TRUE(group->pendingRenderSteps() & 8);
            EXPECT_EQ(group->maskRect(), QRectF(0, 0, 0, 0));
        }
    }
}

TEST(EngToolsLayer, ClosingTheProjectFreesTheMaskObjects)
{
    // The mask group holds its curves as their owner and only the strokes
    // groups hold the mask group: closing the project must break that link.
    TGraphicsPersistent root;
    ASSERT_TRUE(testsupport::readRoot(toolLayerFile(104005, true, {false, 0, false, 0}, true), root));
    auto* strokes = dynamic_cast<StrokesGroupData*>(TGraphicsGroup(root)->childAt(0).data());
    ASSERT_NE(strokes, nullptr);
    const TGraphicsGroup mask = strokes->maskObjects();
    ASSERT_EQ(mask->getChildsCount(), 1);
    const TGraphicsBase curve = mask->childAt(0);
    ASSERT_EQ(curve->owner(), TGraphicsBase(mask));

    root->clearAll();
    EXPECT_TRUE(curve->owner().isNull());
}

TEST(EngToolsLayer, AMaskThatHoldsItsStrokesGroupIsFreed)
{
    // The strokes group holds the mask group, which here holds the strokes
    // group back. Closing the project, or a read that fails afterwards (a
    // broken last child of the project), must free both without touching
    // either after it is gone.
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken);
        testsupport::StreamBuilder b(104005);
        b.cls("TGraphGroup", GroupClass)
            .cls("TEngToolsLayer", ToolLayerClass)
            .cls("TStrokesGroup", StrokesClass)
            .cls("TMaskGraphGroup", MaskClass);
        // Table positions: project 0, mask group 1, strokes group 2, plain
        // group 3, tool layer 4.
        b.record(GroupClass).groupPart("project", broken ? 3 : 2, [&] {
            b.record(MaskClass).groupPart("mask", 2, [&] {
                // A strokes group's own record ends with its empty mask slot and three flags.
                b.record(StrokesClass).groupPart("strokes", 0).u8(0).boolean(false).boolean(false).boolean(false);
                b.record(GroupClass).groupPart("plain", 0);
            });
            b.boolean(false).i32(0).u8(0).boolean(false).i32(0).u8(0);
            b.boolean(false).boolean(false).boolean(false);
            b.record(ToolLayerClass).groupPart("tools", 1, [&] { b.record(StrokesClass, 2); });
            b.boolean(true).boolean(true).boolean(true).boolean(true);
            b.u8(0).u8(0);
            b.record(MaskClass, 1);
            b.boolean(true).boolean(true).boolean(false).boolean(false).boolean(false);
            if (broken)
                b.record(GroupClass, 4711);
        });

        TGraphicsBase mask;
        const QMetaObject::Connection connection = QObject::connect(
            vEnvironment::instance(), &vEnvironment::objectAddedTo,
            [&](const TGraphicsBase& object, const TGraphicsBase& dest) {
                if (dynamic_cast<StrokesGroupData*>(object.data()) && dynamic_cast<MaskGraphGroupData*>(dest.data()))
                    mask = dest;
            });
        TGraphicsPersistent root;
        EXPECT_EQ(testsupport::readRoot(b.build(), root), !broken);
        QObject::disconnect(connection);
        if (!broken)
            root->clearAll();

        ASSERT_FALSE(mask.isNull());
        EXPECT_EQ(mask->getChildsCount(), 0);
    }
}

TEST(EngToolsLayer, MaskObjectsNoStrokesGroupTakesAreFreed)
{
    // A tool layer without strokes groups: its mask group goes with the
    // layer, and its curves must not keep it alive.
    testsupport::StreamBuilder b(104005);
    b.cls("TGraphGroup", GroupClass).cls("TEngToolsLayer", ToolLayerClass).cls("TMaskGraphGroup", MaskClass);
    b.record(GroupClass).groupPart("project", 1, [&] {
        b.record(ToolLayerClass).groupPart("tools", 1, [&] { b.record(GroupClass).groupPart("plain", 0); });
        b.boolean(true).boolean(true).boolean(true).boolean(true);
        b.u8(0).u8(0);
        b.record(MaskClass).groupPart("mask", 1, [&] { b.record(GroupClass).groupPart("outline", 0); });
        b.boolean(false).i32(0).u8(0).boolean(false).i32(0).u8(0);
        b.boolean(false).boolean(false).boolean(false);
        b.boolean(true).boolean(true).boolean(false).boolean(false).boolean(false);
    });

    TGraphicsBase maskChild;
    const QMetaObject::Connection connection = QObject::connect(
        vEnvironment::instance(), &vEnvironment::objectAddedTo,
        [&](const TGraphicsBase& object, const TGraphicsBase& dest) {
            if (dynamic_cast<MaskGraphGroupData*>(dest.data()))
                maskChild = object;
        });
    TGraphicsPersistent root;
    EXPECT_TRUE(testsupport::readRoot(b.build(), root));
    QObject::disconnect(connection);
    root->clearAll();

    ASSERT_FALSE(maskChild.isNull());
    EXPECT_TRUE(maskChild->owner().isNull());
}

TEST(EngToolsLayer, MaskObjectsAnOuterToolLayerReplacesAreFreed)
{
    // A tool layer inside a tool layer: the outer one gives the strokes
    // group its own mask group, and the inner one's must not stay alive.
    testsupport::StreamBuilder b(104005);
    b.cls("TGraphGroup", GroupClass)
        .cls("TEngToolsLayer", ToolLayerClass)
        .cls("TStrokesGroup", StrokesClass)
        .cls("TMaskGraphGroup", MaskClass);
    const auto maskGroup = [&](int children) {
        b.record(MaskClass).groupPart("mask", children, [&] {
            for (int i = 0; i < children; ++i)
                b.record(GroupClass).groupPart("held", 0);
        });
        b.boolean(false).i32(0).u8(0).boolean(false).i32(0).u8(0);
        b.boolean(false).boolean(false).boolean(false);
    };
    const auto toolLayerFields = [&](int maskChildren) {
        b.boolean(true).boolean(true).boolean(true).boolean(true);
        b.u8(0).u8(0);
        maskGroup(maskChildren);
        b.boolean(true).boolean(true).boolean(false).boolean(false).boolean(false);
    };
    b.record(GroupClass).groupPart("project", 1, [&] {
        b.record(ToolLayerClass).groupPart("outer", 1, [&] {
            b.record(ToolLayerClass).groupPart("inner", 1, [&] {
                b.record(StrokesClass).groupPart("strokes", 0).u8(0).boolean(false).boolean(false).boolean(false);
            });
            toolLayerFields(1);
        });
        toolLayerFields(0);
    });

    TGraphicsBase held;
    const QMetaObject::Connection connection = QObject::connect(
        vEnvironment::instance(), &vEnvironment::objectAddedTo,
        [&](const TGraphicsBase& object, const TGraphicsBase& dest) {
            if (dynamic_cast<MaskGraphGroupData*>(dest.data()))
                held = object;
        });
    TGraphicsPersistent root;
    EXPECT_TRUE(testsupport::readRoot(b.build(), root));
    QObject::disconnect(connection);
    root->clearAll();

    ASSERT_FALSE(held.isNull());
    EXPECT_TRUE(held->owner().isNull());
}

TEST(EngToolsLayer, MaskObjectsThatEncloseTheLayerAreNoMask)
{
    // The mask slot names a record still being read: the project that holds
    // the tool layer. Taken as the mask, it would hold its own strokes group
    // once the layer merges, a loop that every walk of the masks follows.
    testsupport::StreamBuilder b(104005);
    b.cls("TGraphGroup", GroupClass).cls("TEngToolsLayer", ToolLayerClass).cls("TStrokesGroup", StrokesClass);
    // Table positions: project 0, tool layer 1, strokes group 2.
    b.record(GroupClass).groupPart("project", 1, [&] {
        b.record(ToolLayerClass).groupPart("tools", 1, [&] {
            b.record(StrokesClass).groupPart("strokes", 0).u8(0).boolean(false).boolean(false).boolean(false);
        });
        b.boolean(true).boolean(true).boolean(true).boolean(true);
        b.u8(0).u8(0);
        b.record(GroupClass, 0);
        b.boolean(true).boolean(true).boolean(false).boolean(false).boolean(false);
    });

    TGraphicsPersistent root;
    ASSERT_TRUE(testsupport::readRoot(b.build(), root));
    const TGraphicsGroup project(root);
    ASSERT_EQ(project->getChildsCount(), 1);
    auto* strokes = dynamic_cast<StrokesGroupData*>(project->childAt(0).data());
    ASSERT_NE(strokes, nullptr);
    EXPECT_NE(strokes->maskObjects().data(), project.data());
    root->clearAll();
    EXPECT_EQ(project->getChildsCount(), 0);
}

TEST(EngToolsLayer, FailedObjectReadFailsTheRecord)
{
    TGraphicsPersistent root;
    EXPECT_FALSE(testsupport::readRoot(toolLayerFile(104005, true, {true, 1, true, 1}, true, true), root));
}

TEST(EngToolsLayer, NewToolLayerMergesOnStreamRead)
{
    TEngToolsLayerProxy layer;
    EXPECT_TRUE(layer->mergeOnStreamRead());
    EXPECT_EQ(layer->objectType(), 0x1000184u);
    EXPECT_EQ(TObjects::typeToStr(0x1000184u), QStringLiteral("EngToolsLayer"));
}
