#include "ModelTestKinds.h"

#include "model/TObjects.h"
#include "rendering/TFreeMesh.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

// An independent copy of the code table: element name and caption ("-" where
// the registry has none and the plug-in host answers), and whether the kind
// can be built now (its subsystem has registered it).
struct Kind
{
    unsigned int code;
    const char* name;
    const char* caption;
    bool buildable;
};

const Kind Kinds[] = {
    {0x1000001, "Background", "-", false},
    {0x1000002, "Paper", "-", false},
    {0x1000003, "-", "-", true},
    {0x1000008, "Braid", "-", false},
    {0x1000009, "Ribbon", "-", false},
    {0x1000100, "GraphGroup", "Group", true},
    {0x1000102, "CurlMesh", "Curl", true},
    {0x1000103, "MaskGraphGroup", "Mask", true},
    {0x1000110, "EngToolsProject", "Project", true},
    {0x1000111, "Project", "Project", true}, // built, so that saved project groups load again
    {0x1000112, "PresetTemplate", "-", true},
    {0x1000113, "-", "-", false},
    {0x1000180, "Layer", "Layer", true}, // built, so that saved plain layers load again
    {0x1000181, "LrWorking", "Layer", true},
    {0x1000182, "LrSection", "Layer", true},
    {0x1000184, "EngToolsLayer", "Layer", true},
    {0x1000185, "SourceLayer", "Layer", true},
    {0x1000186, "MaskedLayer", "Layer", false},
    {0x1000187, "HiddenLayer", "Layer", true},
    {0x1000200, "Pict", "Picture", true},
    {0x1000201, "BigPict", "Picture", true},
    {0x1008001, "Gallery", "-", true},
    {0x502, "Component", "-", false},
    {0x1000400, "GraphFunc", "-", false},
    {0x1000501, "Segment", "-", false},
    {0x1000503, "Path", "-", false},
    {0x1000504, "Row", "-", false},
    {0x1000505, "RowDescriptor", "-", false},
    {0x1000506, "Stripe", "-", false},
    {0x1000800, "NodeXY", "-", true},
    {0x1000801, "SplNode", "-", false},
    {0x1000802, "BzNode", "-", false},
    {0x1002400, "Curve", "Curve", true},
    {0x1002401, "BoundFunc", "-", false},
    {0x1002402, "Line", "Line", false},
    {0x1002403, "BSpline", "BSpline", false},
    {0x1002404, "Spline", "Spline", false},
    {0x1002405, "Bezier", "Bezier", false},
    {0x1002406, "MeshRoundedRectMask", "-", true},
    {0x1002407, "Shape", "-", true},
    {0x1001001, "-", "-", false},
    {0x1001002, "-", "-", false},
    {0x1001003, "-", "-", false},
    {0x1001004, "-", "-", false},
    {0x1001005, "-", "-", false},
    {0x1001100, "-", "-", false},
    {0x1001101, "LinearStrokesTmpl", "Linear", true},
    {0x1001102, "SigmoidStrokesTmpl", "Wave", true},
    {0x1001103, "CircleStrokesTmpl", "Circle", true},
    {0x1001104, "RadialStrokesTmpl", "Radial", true},
    {0x1001105, "SpiralStrokesTmpl", "Spiral", true},
    {0x1001106, "HalftoneStrokesTmpl", "Halftone", true},
    {0x1001107, "AutoWareFrameTemp", "Outlines", true},
    {0x1001108, "PeanoStrokesTmpl", "Peano", true},
    {0x1001109, "TracedAreaTmpl", "Trace", true},
    {0x100110a, "FreeCurveStrokesTmpl", "Drawings", true},
    {0x1004001, "StrokesRenderData", "-", false},
    {0x1004100, "StrokesGroup", "Ziduviv", true},
    {0x1004101, "FreeMesh", "Form", true},
};

QString expected(const char* text)
{
    return QString::fromLatin1(text) == "-" ? QStringLiteral("undefined") : QString::fromLatin1(text);
}

TEST(TObjectsTable, NamesCaptionsCreationAndCopies)
{
    for (const Kind& k : Kinds) {
        SCOPED_TRACE(QString::number(k.code, 16).toStdString());
        EXPECT_EQ(TObjects::typeToStr(k.code), expected(k.name));
        EXPECT_EQ(TObjects::typeToCaption(k.code), expected(k.caption));
        const TGraphicsPersistent object = TObjects::createObject(k.code);
        EXPECT_EQ(object.isNull(), !k.buildable);
        if (object.isNull())
            continue;
        // The old source layer code builds a working layer.
        const unsigned int reported = k.code == 0x1000185u ? 0x1000181u : k.code;
        EXPECT_EQ(object->objectType(), reported);
        // Only the handle holds it: the links of a free mesh's grid edges and
        // of the children a kind is made with (the hidden-image layer's
        // meshes) back to their owner do not count.
        EXPECT_EQ(int(object->ref.loadRelaxed()), 1);
        if (auto* mesh = dynamic_cast<FreeMeshData*>(object.data())) {
            for (const vCurve& edge : FreeMeshData::_all_edges(*mesh))
                EXPECT_EQ(edge->ownerData(), static_cast<GraphicsBaseData*>(mesh));
        }
        // The rounded-rectangle mask makes its copies as plain curves, the
        // curl mesh as plain free meshes.
        const unsigned int copied =
            k.code == 0x1002406u ? 0x1002400u : k.code == 0x1000102u ? 0x1004101u : reported;

        // createData makes the same kind, and copies through the type code keep it.
        std::unique_ptr<GraphicsData> fresh(object->createData());
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->objectType(), copied);
        object->setCaption(QStringLiteral("copy me"));
        const vxGraphics cloned = object.clone();
        ASSERT_FALSE(cloned.isNull());
        EXPECT_EQ(cloned->objectType(), copied);
        // Node objects of the old stream are no graphic objects: nothing duplicates them.
        if (!dynamic_cast<GraphicsBaseData*>(object.data()))
            continue;
        const TGraphicsBase copy = TObjects::duplicate(object);
        ASSERT_FALSE(copy.isNull());
        EXPECT_NE(copy.data(), object.data());
        EXPECT_EQ(copy->objectType(), reported);
        EXPECT_EQ(copy->caption(), QStringLiteral("copy me"));
    }
}

TEST(TObjectsTable, KindChecks)
{
    // Checks written from their rules: container has bit 0x100, the others all bits of a mask.
    auto all = [](unsigned int code, unsigned int mask) { return (code & mask) == mask; };
    for (const Kind& k : Kinds) {
        SCOPED_TRACE(QString::number(k.code, 16).toStdString());
        EXPECT_EQ(TObjects::isContainer(k.code), (k.code & 0x100u) != 0);
        EXPECT_EQ(TObjects::isLayer(k.code), all(k.code, 0x1000180u));
        EXPECT_EQ(TObjects::isSection(k.code), all(k.code, 0x1000182u));
        // The curl mesh is a free mesh under a code without the strokes-group bits.
        const bool curl = k.code == 0x1000102u;
        EXPECT_EQ(TObjects::isStrokesGroup(k.code), all(k.code, 0x1004100u) || curl);
        EXPECT_EQ(TObjects::isFreeMesh(k.code), k.code == 0x1004101u || curl);
        EXPECT_EQ(TObjects::isStrokesTemplate(k.code), all(k.code, 0x1001100u));
    }
    // What a kind is answers to what its objects are.
    for (const Kind& k : Kinds) {
        const TGraphicsPersistent object = TObjects::createObject(k.code);
        if (object.isNull())
            continue;
        SCOPED_TRACE(QString::number(k.code, 16).toStdString());
        EXPECT_EQ(TObjects::isStrokesGroup(k.code), dynamic_cast<StrokesGroupData*>(object.data()) != nullptr);
        EXPECT_EQ(TObjects::isFreeMesh(k.code), dynamic_cast<FreeMeshData*>(object.data()) != nullptr);
    }
    struct Case { unsigned int code; bool layer, section, strokesGroup, anyTemplate, container; };
    const Case cases[] = {
        {0x1000180, true, false, false, false, true},
        {0x1000182, true, true, false, false, true},
        {0x1000186, true, true, false, false, true},
        {0x1000187, true, true, false, false, true},
        {0x1000185, true, false, false, false, true},
        {0x1004100, false, false, true, false, true},
        {0x1004101, false, false, true, false, true},
        {0x1000102, false, false, true, false, true},
        {0x1001107, false, false, false, true, true},
        {0x1002400, false, false, false, false, false},
        {0x1000200, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TObjects::isLayer(c.code), c.layer) << std::hex << c.code;
        EXPECT_EQ(TObjects::isSection(c.code), c.section) << std::hex << c.code;
        EXPECT_EQ(TObjects::isStrokesGroup(c.code), c.strokesGroup) << std::hex << c.code;
        EXPECT_EQ(TObjects::isStrokesTemplate(c.code), c.anyTemplate) << std::hex << c.code;
        EXPECT_EQ(TObjects::isContainer(c.code), c.container) << std::hex << c.code;
    }
}

TEST(TObjectsTable, UnknownCodesGoToThePluginHost)
{
    for (unsigned int code : {0x12345u, 0xFFFFFFFFu, 0u, 0x1001fffu}) {
        EXPECT_TRUE(TObjects::createObject(code).isNull());
        EXPECT_EQ(TObjects::typeToStr(code), "undefined");
        EXPECT_EQ(TObjects::typeToCaption(code), "undefined");
    }
}

TEST(TObjectsLegacy, ClassNamesAndCreation)
{
    TObjects::init();
    TObjects::init();
    const QStringList names = {
        "TGraphGroup", "TPict", "TBigPict", "TBoundFunc", "TBzNode", "TEngToolsLayer", "TEngToolsProject",
        "TFreeMesh", "TCurlMesh", "TLine", "TMaskGraphGroup", "TNodeXY", "TBSpline", "TSpline",
        "TBezzee", "TSplNode", "TLrWorking", "TSourceLayer", "TLrSection", "TStrokesGroup",
        "TLinearStrokesTemplate", "TSigmoidStrokesTemplate", "TCircleStrokesTemplate",
        "TRadialStrokesTemplate", "TSpiralStrokesTemplate", "THalftoneStrokesTemplate",
        "TFreeCurveStrokesTemplate", "TAutoWareFrameStrokesTemplate", "TPianoStrokesTemplate",
        "TClosedStrokesTemplate", "TMeshRndRoundedRectMask", "TLrWorkingROOT"};
    EXPECT_EQ(TObjects::_classes, names);

    // Legacy index -> kind built, for the kinds whose subsystems exist.
    const QVector<QPair<int, unsigned int>> built = {
        {0, 0x1000100}, {1, 0x1000200}, {2, 0x1000201}, {7, 0x1004101}, {8, 0x1000102},
        {19, 0x1004100}, {20, 0x1001101}, {21, 0x1001102}, {22, 0x1001103}, {23, 0x1001104},
        {24, 0x1001105}, {25, 0x1001106}, {26, 0x100110a}, {27, 0x1001107}, {28, 0x1001108},
        {29, 0x1001109}};
    for (const auto& b : built) {
        const TGraphicsPersistent object = TObjects::_create_persistent(b.first);
        ASSERT_FALSE(object.isNull()) << b.first;
        EXPECT_EQ(object->objectType(), b.second) << b.first;
    }
    EXPECT_TRUE(TObjects::_create_persistent(-1).isNull());
    EXPECT_TRUE(TObjects::_create_persistent(32).isNull());
}

TEST(TObjectsTable, QObjectKindsGiveTheirDataPart)
{
    // The free mesh is a QObject first: the handle must still point at its object data.
    const TGraphicsPersistent object = TObjects::createObject(0x1004101);
    ASSERT_FALSE(object.isNull());
    auto* mesh = dynamic_cast<FreeMeshData*>(object.data());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(static_cast<GraphicsData*>(mesh), object.data());
    EXPECT_NE(static_cast<void*>(static_cast<QObject*>(mesh)), static_cast<void*>(object.data()));
    EXPECT_EQ(TFreeMesh(object).data(), mesh);
    EXPECT_TRUE(TFreeMesh(object)->isTransparentForHit());
}

} // namespace
