// The free template's settings, properties, template curves and saving.
#include "templates/advanced/TFreeCurveStrokesTemplate.h"

#include "TemplateTestSupport.h"

#include "geometry/vCurve.h"
#include "model/PartPasses.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vEnvironment.h"
#include "support/ObjStreamBuilder.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace templatetest;
using testsupport::StreamBuilder;

namespace {

// Builds free stroke templates in memory, from XML and from hand-made records of the old binary
// stream, and checks their fields, their curves and their regeneration flags. The flag tests share
// one pattern: clear the flags, make one call, then compare flagsOf with either cascade({1}) or 0.
// XML cases go through write and readBack, stream cases through freeRecord and oldCurve, and
// curvesOf gives them a common view of the resulting template curves. Templates are constructed
// and read while a CurrentDocumentScope holding a null object is alive, so a new test has to open
// that scope before it creates or reads one.
const unsigned int FreeType = 0x100110au;
const unsigned int PlainGroupType = 0x1000100u;

// The fixed unsigned type matches the parameter of the property setters and the lists from
// getPropertiesList. Those lists are compared element by element, so the order in which the ids
// are listed in an expectation counts too.
enum : unsigned int {
    PropInterval = 0x11000001u,
    PropVertDisp = 0x11000003u,
    PropSmoothness = 0x1100000fu,
    PropAveraning = 0x11000018u,
    PropParity = 0x1100001bu,
    PropTypeConv = 0x11000053u,
    PropExpandCurves = 0x11000054u,
    PropContrast = 0x11000059u,
    PropShear = 0x11000105u
};

// The scope has to be a named local. A temporary would end at its own semicolon, before the
// template's constructor runs.
TFreeCurveStrokesTemplate newFree()
{
    CurrentDocumentScope none{TGraphicsBase()};
    return TFreeCurveStrokesTemplate();
}

// The blue pen makes a recolouring visible: addTemplateCurve turns a curve red, while the list and
// insert calls leave it blue.
vCurve segment(double x0, double y0, double x1, double y1)
{
    return vCurve(QPointF(x0, y0), QPointF(x1, y1), QColor(0, 0, 255));
}

// The handle is const but the data behind it is shared, so this changes the caller's template.
// Call it directly before the operation under test, because flags left by construction or by an
// earlier call would hide a missing regeneration.
void clearFlags(const TStrokesTemplate& t)
{
    t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
}

// The tag name is derived from the object's own type number, so the element carries the name that
// belongs to the type being written. The element also becomes a child of the given document, which
// is why a test that writes twice uses two documents.
QDomElement write(const TGraphicsBase& object, QDomDocument& doc, StorageData* storage)
{
    QDomElement element = object->createDomElement(TObjects::typeToStr(object->objectType()), doc, storage);
    doc.appendChild(element);
    return element;
}

// A new StorageData is used for reading, so nothing held by the one used for writing can help the
// result. The null check is an EXPECT because ASSERT macros return without a value and cannot
// stand in a function that returns one; callers assert on the handle where they need to.
TFreeStrokesTemplate readBack(QDomElement element)
{
    StorageData storage;
    CurrentDocumentScope none{TGraphicsBase()};
    const TGraphicsPersistent read = vEnvironment::readObject(element, &storage);
    EXPECT_FALSE(read.isNull());
    return TFreeStrokesTemplate(read);
}

// A missing group and an empty group both give an empty list here. A test that has to tell them
// apart must look at templateCurves() itself.
QList<TGraphicsBase> curvesOf(const TFreeStrokesTemplate& t)
{
    return t.templateCurves().isNull() ? QList<TGraphicsBase>() : t.templateCurves()->children();
}

} // namespace

// ------------------------------------------------------------- defaults

TEST(FreeTemplateData, NewTemplateHasItsDefaults)
{
    const TFreeCurveStrokesTemplate t = newFree();
    EXPECT_EQ(t->objectType(), FreeType);
    EXPECT_EQ(t->caption(), QStringLiteral("Drawing"));
    EXPECT_EQ(t->enabledSteps, 62u);
    EXPECT_EQ(t->averaning, 2);
    // The interval is stored multiplied by 2.83, so this default is exactly 1.0 when seen through
    // the property.
    EXPECT_EQ(t->interval, 2.83);
    EXPECT_EQ(t->vert_disp, 0.0);
    EXPECT_FALSE(t->is_imported);
    EXPECT_EQ(t->type_conv, 0);
    EXPECT_EQ(t->parity, 0);
    EXPECT_FALSE(t->is_expand_curves);
    EXPECT_EQ(t->shear, 0.0);
    EXPECT_EQ(t->smoothness, 20);
    EXPECT_EQ(t->contrast, 0);
    ASSERT_FALSE(t.templateCurves().isNull());
    EXPECT_EQ(t.templateCurves()->getChildsCount(), 0);
    EXPECT_FALSE(t.isStrokesMask());
    EXPECT_FALSE(t->alwaysRoundCups());

    CurrentDocumentScope none{TGraphicsBase()};
    const TGraphicsPersistent made = TObjects::createObject(FreeType);
    ASSERT_FALSE(made.isNull());
    // The cast proves the concrete class made by the factory, which a matching type number alone
    // would not.
    EXPECT_NE(dynamic_cast<FreeCurveStrokesTemplateData*>(made.data()), nullptr);
    EXPECT_EQ(TObjects::typeToStr(FreeType), QStringLiteral("FreeCurveStrokesTmpl"));
    EXPECT_TRUE(TFreeStrokesTemplate::isFreeStrokesTemplate(TGraphicsBase(made)));
    EXPECT_FALSE(TFreeStrokesTemplate::isFreeStrokesTemplate(TGraphicsBase(segment(0, 0, 1, 1))));
    EXPECT_FALSE(TFreeStrokesTemplate::isFreeStrokesTemplate(TGraphicsBase()));
}

// ----------------------------------------------------------- properties

namespace {

// One row of the property table. The values set and stored differ where the setter converts: an
// interval of 1.5 is stored as 4.245, and a smoothness of 7.9 as 7. The name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct PropertyCase
{
    const char* name;
    unsigned int id;
    double set;          // handed to the setter
    double stored;       // what the field then holds
    // Reads the member directly, so that a setter and a getter sharing the same mistake cannot
    // cancel each other out.
    std::function<double(const FreeStrokesTemplateData*)> field;
};

class FreeTemplateProperty : public ::testing::TestWithParam<PropertyCase>
{
};

} // namespace

// Sets a value that differs from the default, checks the field, the flags and the getter, then
// sets the same value again and expects no regeneration.
TEST_P(FreeTemplateProperty, StoresConvertsAndRegeneratesOnlyOnChange)
{
    const PropertyCase c = GetParam();
    const TFreeCurveStrokesTemplate t = newFree();
    clearFlags(t);
    t->setPropertyDouble(c.id, c.set);
    EXPECT_DOUBLE_EQ(c.field(t.data()), c.stored);
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));
    // Integer fields come back as doubles; the interval in millimetres.
    const double back = c.id == PropInterval ? c.stored / 2.83 : c.stored;
    // The second argument is the fallback for an id that is not handled. No row expects -1 back,
    // so an unhandled id fails here.
    EXPECT_DOUBLE_EQ(t->getPropertyDouble(c.id, -1.0), back);

    // The setter has to compare after converting. With 7.9 the field holds 7; comparing the raw
    // 7.9 with 7 would report a change at each call and regenerate for nothing.
    clearFlags(t);
    t->setPropertyDouble(c.id, c.set);
    EXPECT_EQ(flagsOf(t.data()), 0) << "the same value again";
}

// Each value must differ from the default of a new template, or the first call would be no change
// and raise no flags. The -3.7 row expects -3, which pins truncation towards zero; rounding down
// would give -4.
INSTANTIATE_TEST_SUITE_P(
    Ids, FreeTemplateProperty,
    ::testing::Values(
        PropertyCase{"interval", PropInterval, 1.5, 1.5 * 2.83, [](const FreeStrokesTemplateData* d) { return d->interval; }},
        PropertyCase{"vertDisp", PropVertDisp, -37.5, -37.5, [](const FreeStrokesTemplateData* d) { return d->vert_disp; }},
        PropertyCase{"smoothness", PropSmoothness, 7.9, 7.0, [](const FreeStrokesTemplateData* d) { return double(d->smoothness); }},
        PropertyCase{"averaning", PropAveraning, -3.7, -3.0, [](const FreeStrokesTemplateData* d) { return double(d->averaning); }},
        PropertyCase{"contrast", PropContrast, 55.5, 55.0, [](const FreeStrokesTemplateData* d) { return double(d->contrast); }},
        PropertyCase{"shear", PropShear, 12.25, 12.25, [](const FreeStrokesTemplateData* d) { return d->shear; }}),
    [](const ::testing::TestParamInfo<PropertyCase>& info) { return std::string(info.param.name); });

TEST(FreeTemplateData, IntegerAndFlagPropertiesGoThroughTheirOwnAccess)
{
    const TFreeCurveStrokesTemplate t = newFree();
    clearFlags(t);
    t->setPropertyInt(PropTypeConv, 3);
    EXPECT_EQ(t->type_conv, 3);
    EXPECT_EQ(t->getPropertyInt(PropTypeConv, -1), 3);
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));
    clearFlags(t);
    t->setPropertyInt(PropTypeConv, 3);
    EXPECT_EQ(flagsOf(t.data()), 0);

    // Only the value is checked for parity, and this call may leave flags set, so they are cleared
    // again before the next flag check.
    t->setPropertyInt(PropParity, 2);
    EXPECT_EQ(t->getPropertyInt(PropParity, -1), 2);
    clearFlags(t);
    t->setPropertyBool(PropExpandCurves, true);
    EXPECT_TRUE(t->is_expand_curves);
    EXPECT_TRUE(t->getPropertyBool(PropExpandCurves, false));
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));
    clearFlags(t);
    t->setPropertyBool(PropExpandCurves, true);
    EXPECT_EQ(flagsOf(t.data()), 0);
}

TEST(FreeTemplateData, IntervalSetterRefusesWhatNoGenerationCanUse)
{
    const TFreeCurveStrokesTemplate t = newFree();
    // The millimetre value it already holds changes nothing.
    clearFlags(t);
    // 1.0 times 2.83 equals the stored default, so the comparison has to be made in stored units,
    // not between 1.0 and 2.83.
    t->setPropertyDouble(PropInterval, 1.0);
    EXPECT_EQ(t->interval, 2.83);
    EXPECT_EQ(flagsOf(t.data()), 0);
    // NaN and infinity need their own cases: a test for "less than or equal to zero" is false for
    // both and would let them through. The flags are not cleared inside the loop, so they must
    // stay 0 across all four values.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        t->setPropertyDouble(PropInterval, bad);
        EXPECT_EQ(t->interval, 2.83) << bad;
        EXPECT_EQ(flagsOf(t.data()), 0) << bad;
    }
}

TEST(FreeTemplateData, SettingTheModeThroughTheHandleAlwaysRegenerates)
{
    const TFreeCurveStrokesTemplate t = newFree();
    clearFlags(t);
    // The mode is already 0 here. The property setter ignores an equal value, but this call and
    // setTypeDrawing below regenerate even so; code that wants to avoid needless work should go
    // through the property.
    t.setTypeConvolution(0);
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));
    clearFlags(t);
    t->setTypeDrawing(0);
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));
    t.setTypeConvolution(7);
    EXPECT_EQ(t.typeConvolution(), 7);
    // Mode 7 turns this on, while the mode 0 of a new template leaves it off.
    EXPECT_TRUE(t->alwaysRoundCups());
    t.setAveragind(5);
    // The averaging field is an integer, but the handle returns it as a double.
    EXPECT_EQ(t.averanging(), 5.0);
}

TEST(FreeTemplateData, PropertiesListFollowsTheModeAndTheCloneFlag)
{
    // The qualified call bypasses the override and gives the base class's list. The expectations
    // are built on top of it, so they hold when the base list grows.
    const QList<unsigned int> base = newFree()->StrokesTemplateData::getPropertiesList();
    struct Case
    {
        int mode;
        QList<unsigned int> own;
        QList<unsigned int> clone;
    };
    // For a clone the mode id disappears in each row, and the interval survives in mode 1 alone.
    // Mode 2 shows the difference: a plain template adds five ids, a clone just the parity. Modes
    // 0 and 6 add nothing to a clone.
    const QList<Case> cases{
        {0, {PropTypeConv}, {}},
        {1, {PropTypeConv, PropInterval, PropExpandCurves, PropSmoothness, PropVertDisp},
         {PropInterval, PropExpandCurves, PropVertDisp}},
        {2, {PropTypeConv, PropInterval, PropParity, PropAveraning, PropExpandCurves}, {PropParity}},
        {3, {PropTypeConv, PropInterval, PropVertDisp}, {PropVertDisp}},
        {4, {PropTypeConv, PropInterval, PropVertDisp}, {PropVertDisp}},
        {5, {PropTypeConv, PropInterval, PropVertDisp}, {PropVertDisp}},
        {6, {PropTypeConv}, {}},
        {7, {PropTypeConv, PropInterval, PropContrast}, {PropContrast}},
    };
    const TFreeCurveStrokesTemplate source = newFree();
    for (const Case& c : cases) {
        const TFreeCurveStrokesTemplate t = newFree();
        // The field is written directly, and each row has a template of its own, so the clone
        // state set below cannot reach the next row.
        t->type_conv = c.mode;
        EXPECT_EQ(t->getPropertiesList(), base + c.own) << c.mode;
        t->is_clone_strokes = true;
        t->sourceTemplate = source;
        EXPECT_EQ(t->getPropertiesList(), base + c.clone) << c.mode;
    }
}

TEST(FreeTemplateData, PropertiesCodeIsTheKeyOfTheSettings)
{
    const TFreeCurveStrokesTemplate t = newFree();
    t->interval = 4.5;
    t->averaning = 3;
    t->vert_disp = 12.0;
    t->shear = 2.5;
    t->type_conv = 2;
    t->parity = 1;
    t->thick_cup = 1;
    t->curve_cup_front = 2;
    t->curve_cup_back = 0;
    t->smoothness = 9;
    t->contrast = 70;
    t->is_expand_curves = true;
    // The type and smoothing part wraps in 32 bits.
    const quint32 head = quint32(quint64(FreeType) * 100000000ull + 3ull * 10000000ull);
    // With these settings head is 1678157830000000 modulo 2 to the 32nd, which is 2438303104. The
    // other whole terms add 12027640, giving 2450330744, and the .5 of the interval is cut off by
    // the truncation. Doing the head in 64 bits would give a different key.
    const double expected = 4.5 + (double(head) + 12.0e6 + 2.5e4 + 2000.0 + 200.0 + 110.0 + 240.0 + 0.0 + 90.0);
    EXPECT_EQ(t->propertiesCode(), qint64(std::trunc(expected)));
    // Contrast and expansion are no part of it.
    const qint64 code = t->propertiesCode();
    // Two templates that differ just in these two fields share a code, so an equal code does not
    // prove that all settings are equal.
    t->contrast = 0;
    t->is_expand_curves = false;
    EXPECT_EQ(t->propertiesCode(), code);
}

// ------------------------------------------------------ template curves

TEST(FreeTemplateCurves, EditingOperationsSetOwnersColoursAndRegenerate)
{
    const TFreeCurveStrokesTemplate t = newFree();
    // The curves are named in order of height but added as a, c, b, so the final order a, b, c
    // depends on the insertion index being respected.
    const vCurve a = segment(0.1, 0.1, 0.9, 0.1);
    const vCurve b = segment(0.1, 0.5, 0.9, 0.5);
    const vCurve c = segment(0.1, 0.9, 0.9, 0.9);

    clearFlags(t);
    t.addTemplateCurve(a);
    EXPECT_EQ(a->penColor(), QColor(Qt::red));
    EXPECT_EQ(a->owner(), TGraphicsBase(t));
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));

    clearFlags(t);
    t.addTemplateCurves({c});
    EXPECT_EQ(c->penColor(), QColor(0, 0, 255));
    EXPECT_EQ(c->owner(), TGraphicsBase(t));
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));

    clearFlags(t);
    t.insertTemplateCurve(1, b);
    EXPECT_EQ(b->penColor(), QColor(0, 0, 255));
    EXPECT_EQ(curvesOf(t), (QList<TGraphicsBase>{a, b, c}));
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));

    clearFlags(t);
    // Removal must also clear the owner, since the test still holds the curve and it would
    // otherwise point to a template that no longer lists it. Clearing the whole list below has to
    // do the same for each curve.
    t.removeTemplateCurve(b);
    EXPECT_TRUE(b->owner().isNull());
    EXPECT_EQ(curvesOf(t), (QList<TGraphicsBase>{a, c}));
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));

    t.clearTemplateCurves();
    EXPECT_TRUE(curvesOf(t).isEmpty());
    EXPECT_TRUE(a->owner().isNull());
    EXPECT_TRUE(c->owner().isNull());
}

TEST(FreeTemplateCurves, AppendingDropsWhatIsNoTemplateCurve)
{
    const TFreeCurveStrokesTemplate t = newFree();
    const vCurve good = segment(0, 0, 1, 1);
    const vCurve single(QVector<QPointF>{QPointF(0.5, 0.5)}, false);
    const vCurve empty(0);
    // The group is a valid graphics object but not a curve, so this item tests the check on kind
    // and not the check on node count.
    const TGraphicsGroup group;
    clearFlags(t);
    // Two short curves in a row are both dropped.
    t.appendImportedCurves({single, empty, good, group});
    // Two rejected items in a row matter because a loop that removes by index and then steps
    // forward would pass over the second one.
    EXPECT_EQ(curvesOf(t), QList<TGraphicsBase>{good});
    EXPECT_EQ(good->owner(), TGraphicsBase(t));
    EXPECT_TRUE(t->is_imported);
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));
}

TEST(FreeTemplateCurves, CloneCurvesCopiesWithAllocationAndCanBecomeTheSources)
{
    const TFreeCurveStrokesTemplate t = newFree();
    const vCurve a = segment(0.1, 0.2, 0.8, 0.2);
    a->setAllocationT(0.25);
    const vCurve b = segment(0.1, 0.6, 0.8, 0.7);
    t.addTemplateCurves({a, b});
    // A source curve at index 0 is reused and takes the template curve's geometry.
    const vCurve reused = segment(5, 5, 6, 6);
    // The 9.0 is a marker. Reading 0.0 and 1.0 after the copy shows that the reused curve did not
    // keep its old auxiliary values along with its new geometry.
    reused->setAuxValues(0, QVector<double>{0.0, 9.0});
    t->source_curves = TGraphicsGroup(QList<TGraphicsBase>{reused});

    // With true, the result is just returned and source_curves keeps its single child. There is no
    // source at index 1, so the second template curve needs a newly made copy, which must not be
    // the template curve itself.
    const QList<TGraphicsBase> kept = t.cloneCurves(true);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.at(0), TGraphicsBase(reused));
    EXPECT_EQ(vCurve(kept.at(0))->nodes(), a->nodes());
    EXPECT_EQ(vCurve(kept.at(0))->auxValues(0), (QVector<double>{0.0, 1.0}));
    EXPECT_EQ(vCurve(kept.at(0))->allocationT(), 0.25);
    EXPECT_NE(kept.at(1), TGraphicsBase(b));
    EXPECT_EQ(vCurve(kept.at(1))->nodes(), b->nodes());
    EXPECT_EQ(t->source_curves->children(), QList<TGraphicsBase>{reused});

    // With false, the returned curves also become the children of source_curves. The template
    // curves stay in place in both cases.
    const QList<TGraphicsBase> moved = t.cloneCurves(false);
    EXPECT_EQ(t->source_curves->children(), moved);
    EXPECT_EQ(curvesOf(t), (QList<TGraphicsBase>{a, b}));
}

TEST(FreeTemplateCurves, ChangedCurveIsAChangeOfTheTemplate)
{
    const TFreeCurveStrokesTemplate t = newFree();
    const vCurve a = segment(0.1, 0.2, 0.8, 0.2);
    t.addTemplateCurve(a);
    // Adding the curve is itself a change, so the state is reset first to get a baseline in which
    // checkChanges_s reports nothing.
    t->reset_s();
    EXPECT_FALSE(t->checkChanges_s());
    t->update_s();
    t->reset_s();
    // The node is overwritten through a reference, and doChanged_s then announces the edit. The
    // check that follows is made on the template, so the curve's change has to travel up to it.
    a->nodesRef()[1].position = QPointF(0.9, 0.3);
    a->doChanged_s();
    EXPECT_TRUE(t->checkChanges_s());
    t->update_s();
    // The curve's state outlives the template's update_s and goes to 0 at its reset_s, which shows
    // that the reset reaches the template curves too.
    EXPECT_EQ(a->changeState(), 5);
    t->reset_s();
    EXPECT_EQ(a->changeState(), 0);
}

TEST(FreeTemplateCurves, BoundsUniteTheCurvesWithTheStrokes)
{
    const TFreeCurveStrokesTemplate t = newFree();
    EXPECT_TRUE(t->boundingRect().isNull());
    t.addTemplateCurve(segment(0.1, 0.2, 0.5, 0.6));
    // The corners (0.1, 0.2) and (0.5, 0.6) give a width and a height of 0.4. QRectF compares with
    // a tolerance, so the rounding in 0.6 - 0.2 does no harm.
    EXPECT_EQ(t->boundingRect(), QRectF(0.1, 0.2, 0.4, 0.4));
    // This appends a stroke to the template's own children, not a template curve. The union takes
    // left 0.0 and bottom 0.9 from the stroke, top 0.2 and right 0.5 from the template curve.
    t->append(QList<TGraphicsBase>{segment(0.0, 0.5, 0.3, 0.9)});
    const QRectF both = t->boundingRect();
    EXPECT_DOUBLE_EQ(both.left(), 0.0);
    EXPECT_DOUBLE_EQ(both.top(), 0.2);
    EXPECT_DOUBLE_EQ(both.right(), 0.5);
    EXPECT_DOUBLE_EQ(both.bottom(), 0.9);
}

TEST(FreeTemplateCurves, ClearAllDropsTheGroupAndLeavesASafeShell)
{
    const TFreeCurveStrokesTemplate t = newFree();
    const vCurve a = segment(0.1, 0.2, 0.8, 0.2);
    t.addTemplateCurve(a);
    t->clearAll();
    // After clearAll the group handle is null, not empty. The calls below must therefore cope with
    // a missing group, both when they change curves and when they read them.
    EXPECT_TRUE(t.templateCurves().isNull());
    t.addTemplateCurve(segment(0, 0, 1, 1));
    t.clearTemplateCurves();
    EXPECT_TRUE(t->cloneCurves(true).isEmpty());
    EXPECT_TRUE(t->getStrokesMask().isEmpty());
    EXPECT_TRUE(t->boundingRect().isNull());
}

TEST(FreeTemplateCurves, OrderCurvesKeepsShortListsAndRechainsLongerOnes)
{
    const TFreeCurveStrokesTemplate t = newFree();
    const vCurve a = segment(0.0, 0.5, 1.0, 0.5);
    const vCurve b = segment(0.0, 0.9, 1.0, 0.9);
    const vCurve c = segment(0.0, 0.1, 1.0, 0.1);
    const vCurve d = segment(0.0, 0.7, 1.0, 0.7);
    // Two curves stay as given, here with the lower one first, though sorting by height would swap
    // them.
    QList<TGraphicsBase> two{b, a};
    t.orderCurves(two);
    EXPECT_EQ(two, (QList<TGraphicsBase>{b, a}));
    // From a: d (0.2 away) is the nearest to both ends and joins the back
    // on a tie; then c (0.4 from a) and b (0.2 from d) join either end.
    QList<TGraphicsBase> four{a, b, c, d};
    t.orderCurves(four);
    // The heights of the result run 0.1, 0.5, 0.7, 0.9. The first curve of the input is where the
    // chain starts, not where it has to end up, since c was joined in front of it.
    EXPECT_EQ(four, (QList<TGraphicsBase>{c, a, d, b}));
    // Curves no distance reaches keep their place instead of stalling the chain.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const vCurve lost = segment(nan, nan, 1.0, 1.0);
    // Comparisons with NaN are false, so a search for the smallest distance can fail to find a
    // candidate while curves remain. The chain must still end and keep the unreachable curve,
    // which lands behind the linked a and b.
    QList<TGraphicsBase> odd{a, lost, b};
    t.orderCurves(odd);
    EXPECT_EQ(odd, (QList<TGraphicsBase>{a, b, lost}));
}

// --------------------------------------------------------------- saving

TEST(FreeTemplateXml, RoundTripKeepsEverySettingAndTheCurves)
{
    const TFreeCurveStrokesTemplate t = newFree();
    // The values differ from what a file without the attributes would give, so an attribute that
    // is lost on the way shows up. Smoothness 0 is such a case: a missing attribute reads as 20,
    // so a written zero must not be mistaken for an absent one.
    t->averaning = 5;
    t->is_imported = true;
    t->interval = 5.123456;
    t->parity = 2;
    t->vert_disp = -12.34567;
    t->type_conv = 4;
    t->is_expand_curves = true;
    t->smoothness = 0;
    t->shear = 3.25;
    t->contrast = -40;
    t.setStrokesMask(true);
    const vCurve a = segment(0.1, 0.2, 0.8, 0.25);
    a->setAllocationT(0.75);
    const vCurve b = segment(0.15, 0.7, 0.85, 0.6);
    t.addTemplateCurves({a, b});

    QDomDocument doc;
    StorageData storage;
    const QDomElement element = write(t, doc, &storage);
    // Interval and displacement are written with four decimals: 5.123456 becomes 5.1235 and
    // -12.34567 becomes -12.3457. The values read back are therefore compared with the rounded
    // numbers, not with those set above.
    EXPECT_EQ(element.attribute("interval"), QStringLiteral("5.1235"));
    EXPECT_EQ(element.attribute("vert_disp"), QStringLiteral("-12.3457"));
    EXPECT_EQ(element.attribute("is_imported"), QStringLiteral("1"));
    EXPECT_EQ(element.attribute("is_expand_curves"), QStringLiteral("1"));
    EXPECT_EQ(element.attribute("strokes_mask"), QStringLiteral("1"));
    EXPECT_EQ(element.attribute("contrast"), QStringLiteral("-40"));
    EXPECT_EQ(element.elementsByTagName("TemplateCurves").size(), 1);

    const TFreeStrokesTemplate back = readBack(element);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->objectType(), FreeType);
    EXPECT_EQ(back->averaning, 5);
    EXPECT_TRUE(back->is_imported);
    EXPECT_DOUBLE_EQ(back->interval, 5.1235);
    EXPECT_EQ(back->parity, 2);
    EXPECT_DOUBLE_EQ(back->vert_disp, -12.3457);
    EXPECT_EQ(back->type_conv, 4);
    EXPECT_TRUE(back->is_expand_curves);
    EXPECT_EQ(back->smoothness, 0);
    EXPECT_EQ(back->shear, 3.25);
    EXPECT_EQ(back->contrast, -40);
    EXPECT_TRUE(back.isStrokesMask());
    // A template that has been read asks for its sources to be built again.
    EXPECT_TRUE(back->needSources);
    const QList<TGraphicsBase> curves = curvesOf(back);
    ASSERT_EQ(curves.size(), 2);
    EXPECT_EQ(vCurve(curves.at(0))->nodes(), a->nodes());
    EXPECT_EQ(vCurve(curves.at(0))->allocationT(), 0.75);
    EXPECT_EQ(vCurve(curves.at(1))->nodes(), b->nodes());
    // Reading has to set the owner again, as adding a curve does in memory.
    for (const TGraphicsBase& curve : curves)
        EXPECT_EQ(curve->owner(), TGraphicsBase(back));
}

TEST(FreeTemplateXml, WithoutCurvesOrWithTheFlagOffNoTemplateCurvesAreWritten)
{
    const TFreeCurveStrokesTemplate empty = newFree();
    QDomDocument doc;
    StorageData storage;
    QDomElement element = write(empty, doc, &storage);
    EXPECT_TRUE(element.firstChildElement("TemplateCurves").isNull());
    // The mask attribute is left out when the mask is off, and a reader takes its absence as off.
    EXPECT_FALSE(element.hasAttribute("strokes_mask"));

    const TFreeCurveStrokesTemplate full = newFree();
    // The template does hold a curve here, so the missing element can only come from the storage
    // flag.
    full.addTemplateCurve(segment(0, 0, 1, 1));
    QDomDocument other;
    StorageData off;
    off.writeTemplateCurves = false;
    element = write(full, other, &off);
    EXPECT_TRUE(element.firstChildElement("TemplateCurves").isNull());
}

TEST(FreeTemplateXml, AbsentAttributesReadTheFileDefaults)
{
    QDomDocument doc;
    QDomElement element = doc.createElement("FreeCurveStrokesTmpl");
    // The type is stored as a decimal string, here 16781578, and is the one attribute this element
    // has.
    element.setAttribute("type", QString::number(FreeType));
    doc.appendChild(element);
    const TFreeStrokesTemplate t = readBack(element);
    ASSERT_FALSE(t.isNull());
    // A file without them reads 0 and 10, where a new template has 2 and 0.
    EXPECT_EQ(t->averaning, 0);
    EXPECT_EQ(t->contrast, 10);
    EXPECT_EQ(t->interval, 2.83);
    EXPECT_EQ(t->smoothness, 20);
    EXPECT_EQ(t->vert_disp, 0.0);
    EXPECT_EQ(t->type_conv, 0);
    EXPECT_EQ(t->parity, 0);
    EXPECT_FALSE(t->is_expand_curves);
    EXPECT_FALSE(t->is_imported);
    EXPECT_EQ(t->shear, 0.0);
    EXPECT_FALSE(t.isStrokesMask());
    // The group exists even though the element had no TemplateCurves child, so it can be used
    // without a null check after reading.
    EXPECT_EQ(t.templateCurves()->getChildsCount(), 0);
}

TEST(FreeTemplateXml, TemplateCurvesOfAFileAreCheckedForKind)
{
    // The group holds a curve, a one-node curve and a nested group.
    const TGraphicsGroup group;
    const vCurve good = segment(0.2, 0.2, 0.7, 0.7);
    group->append({good, vCurve(QVector<QPointF>{QPointF(1, 1)}, false), TGraphicsGroup()});
    const TFreeCurveStrokesTemplate t = newFree();
    // Assigning the field directly goes around the filter of appendImportedCurves, so that the
    // short curve and the nested group get as far as the writer.
    t->template_curves = group;
    QDomDocument doc;
    StorageData storage;
    const QDomElement element = write(t, doc, &storage);
    const TFreeStrokesTemplate back = readBack(element);
    ASSERT_EQ(curvesOf(back).size(), 1);
    EXPECT_EQ(vCurve(curvesOf(back).first())->nodes(), good->nodes());

    // A TemplateCurves element that holds no group leaves the template without curves.
    QDomDocument bad;
    QDomElement root = bad.createElement("FreeCurveStrokesTmpl");
    root.setAttribute("type", QString::number(FreeType));
    QDomElement curves = bad.createElement("TemplateCurves");
    curves.setAttribute("type", QString::number(0x1002400u));
    root.appendChild(curves);
    bad.appendChild(root);
    const TFreeStrokesTemplate none = readBack(root);
    ASSERT_FALSE(none.isNull());
    EXPECT_EQ(curvesOf(none).size(), 0);
}

TEST(FreeTemplateXml, EmptyCopyHasTheSettingsButNoCurves)
{
    const TFreeCurveStrokesTemplate t = newFree();
    t->interval = 7.5;
    t->type_conv = 2;
    t->parity = 1;
    t->smoothness = 4;
    t->multiplier = 0.7;
    const vCurve a = segment(0.1, 0.2, 0.8, 0.2);
    t.addTemplateCurve(a);
    const TFreeStrokesTemplate copy = TFreeStrokesTemplate::cloneEmptyTemplate(t);
    ASSERT_FALSE(copy.isNull());
    // The copy must have data of its own. With shared data, a later change to its settings would
    // also change the original.
    EXPECT_NE(copy.data(), t.data());
    EXPECT_EQ(copy->objectType(), FreeType);
    EXPECT_EQ(copy->interval, 7.5);
    EXPECT_EQ(copy->type_conv, 2);
    EXPECT_EQ(copy->parity, 1);
    EXPECT_EQ(copy->smoothness, 4);
    EXPECT_EQ(copy->multiplier, 0.7);
    EXPECT_EQ(curvesOf(copy).size(), 0);
    // The original must keep both its curve and the curve's owner, so making an empty copy may not
    // move the group or detach its contents.
    EXPECT_EQ(curvesOf(t), QList<TGraphicsBase>{a});
    EXPECT_EQ(a->owner(), TGraphicsBase(t));
    EXPECT_TRUE(TFreeStrokesTemplate::cloneEmptyTemplate(TFreeStrokesTemplate()).isNull());
}

// ------------------------------------------------------------ old stream

namespace {

// These numbers link the parts of one stream: cls registers a class name under an id, and each
// record then names its class by that id. They just have to agree within a record.
enum ClassIds { TemplateClass = 7, GroupClass = 1, LineClass = 2, NodeClass = 3 };

// A curve record of the old writer: its thickness, colours, flags and
// corner nodes.
void oldCurve(StreamBuilder& s, const QVector<QPointF>& points)
{
    // The -1 marks an object whose contents follow. A number from 0 up refers to an object already
    // in the stream, as freeRecord does with the template.
    s.record(LineClass, -1);
    s.base("curve");
    for (int i = 0; i < 5; ++i)
        s.ext(0.0);
    s.ext(1.0).u32(0x00FF0000u);
    // Versions above 104001 have one more colour here and three more flags further down. A record
    // must hold exactly what its version expects, or all later values are read from the wrong
    // place.
    if (s.version() > 104001)
        s.u32(0x1FFFFFFFu);
    s.u8(1).u32(0);
    if (s.version() > 104001)
        s.u8(1).u8(0).u8(1);
    // The node count comes before the nodes, and coordinates are stored in single precision.
    s.u8(0).i32(points.size());
    for (const QPointF& p : points)
        s.record(NodeClass, -1).u8(7).f32(float(p.x())).f32(float(p.y()));
}

// A free-curve template record: the base record with no strokes, then the
// free part with the given colour and channel modes, then the kind's tail.
// With `holdsItself` the drawn group also lists the template (object 0).
StreamBuilder freeRecord(int version, qint32 colorMode, qint32 channelMode,
                         const QVector<QVector<QPointF>>& curves, bool holdsItself = false)
{
    StreamBuilder s(version);
    s.cls("TFreeCurveStrokesTemplate", TemplateClass);
    // The curve classes are registered just when curves are passed, which keeps the class table
    // short for the test that moves it into the header.
    if (!curves.isEmpty())
        s.cls("TGraphGroup", GroupClass).cls("TLine", LineClass).cls("TNodeXY", NodeClass);
    s.group(TemplateClass, -1, "old drawing", 0);
    if (version > 104002)
        s.boolean(false).boolean(false).boolean(false);
    s.boolean(true).boolean(false).i32(2).i32(-1).boolean(true).i32(1).i32(0x00123456).i32(12);
    s.boolean(true).boolean(true).boolean(true).ext(3.5).boolean(true).boolean(false).boolean(true);
    s.ext(0.25).ext(1.5).ext(0.5).ext(2.5).ext(0.75).i32(99).ext(123.0);
    s.ext(10).ext(40).ext(20).ext(60);
    s.boolean(false);
    s.boolean(true).boolean(true);
    // The free part.
    s.boolean(false).boolean(true);
    // Up to version 104002 the drawn group is stored here, behind a flag that tells whether it
    // exists. Later versions have nothing at this place, so curves passed with such a version are
    // not written into the record.
    if (version <= 104002) {
        s.boolean(!curves.isEmpty());
        if (!curves.isEmpty())
            s.group(GroupClass, -1, "drawn", curves.size() + (holdsItself ? 1 : 0), [&]() {
            for (const QVector<QPointF>& points : curves)
                oldCurve(s, points);
            // Object 0 is the template that is being read, so this makes a cycle. The child count
            // given to the group above has to include this entry.
            if (holdsItself)
                s.record(TemplateClass, 0);
        });
    }
    s.i32(colorMode).i32(7).boolean(true).i32(channelMode);
    s.boolean(true).boolean(false).boolean(true);
    // The free-curve kind's tail.
    s.boolean(false).boolean(true).boolean(false).boolean(true);
    return s;
}

} // namespace

TEST(FreeTemplateStream, OldRecordsGiveTheSettingsAndTheDrawnCurves)
{
    // The coordinates are multiples of 1/8, which single precision holds exactly, so the points
    // can be compared for equality after reading. The middle curve has one node and must be
    // dropped, leaving two of the three.
    const QVector<QVector<QPointF>> curves{{QPointF(0.125, 0.25), QPointF(0.75, 0.25)},
                                           {QPointF(0.5, 0.5)},
                                           {QPointF(0.25, 0.875), QPointF(0.5, 0.75), QPointF(0.875, 0.875)}};
    TGraphicsPersistent root;
    {
        // The scope is limited to the reading; the checks below work on the finished object.
        CurrentDocumentScope none{TGraphicsBase()};
        ASSERT_TRUE(testsupport::readRoot(freeRecord(104002, 3, 0, curves).build(), root));
    }
    ASSERT_FALSE(root.isNull());
    ASSERT_EQ(root->objectType(), FreeType);
    const TFreeStrokesTemplate t{TGraphicsBase(root)};
    EXPECT_EQ(t->caption(), QStringLiteral("old drawing"));
    EXPECT_FALSE(t->enbl_dotted);
    EXPECT_TRUE(t->enbl_width);
    EXPECT_EQ(t->color_mode, 3);
    EXPECT_EQ(t->channel_mask, 7u);
    EXPECT_TRUE(t->channel_invert);
    EXPECT_EQ(t->channel_mode, 0);
    // The one-node curve is no template curve.
    const QList<TGraphicsBase> read = curvesOf(t);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(vCurve(read.at(0))->nodesCount(), 2);
    EXPECT_EQ(vCurve(read.at(0))->nodes().last().position, QPointF(0.75, 0.25));
    EXPECT_EQ(vCurve(read.at(1))->nodesCount(), 3);
    for (const TGraphicsBase& curve : read)
        EXPECT_EQ(curve->owner(), TGraphicsBase(t));
}

TEST(FreeTemplateStream, DrawnCurvesThatHoldTheTemplateItselfAreSkipped)
{
    TGraphicsPersistent root;
    {
        CurrentDocumentScope none{TGraphicsBase()};
        ASSERT_TRUE(testsupport::readRoot(freeRecord(104002, 3, 0, {{QPointF(0.125, 0.25), QPointF(0.75, 0.25)}},
                                                     true).build(),
                                          root));
    }
    const TFreeStrokesTemplate t{TGraphicsBase(root)};
    ASSERT_FALSE(t.isNull());
    // The colour mode comes after the drawn group in the record, so a correct 3 shows that reading
    // went on at the right place although the group was not used.
    EXPECT_EQ(t->color_mode, 3);
    // The group is refused as a whole: the ordinary two-node curve beside the self-reference is
    // not kept either.
    EXPECT_TRUE(curvesOf(t).isEmpty());
    // Taking the group as its sources made closing the template recurse
    // without end.
    t->clearAll();
}

TEST(FreeTemplateStream, ModesOutOfRangeKeepThePreviousValues)
{
    TGraphicsPersistent root;
    {
        CurrentDocumentScope none{TGraphicsBase()};
        // Both modes are one above the highest value that other tests see accepted, which is 3 for
        // the colour and 2 for the channel.
        ASSERT_TRUE(testsupport::readRoot(freeRecord(104005, 4, 3, {}).build(), root));
    }
    const TFreeStrokesTemplate t{TGraphicsBase(root)};
    // The base part read 2 and 1.
    EXPECT_EQ(t->color_mode, 2);
    EXPECT_EQ(t->channel_mode, 1);
    EXPECT_EQ(curvesOf(t).size(), 0);
}

TEST(FreeTemplateStream, EveryCutOfARecordFailsCleanly)
{
    // The two versions lie on either side of 104002, where the layout changes: the older one has
    // the flag for the drawn group, the newer one three extra flags after the base group.
    for (int version : {104002, 104005}) {
        // The class table moves into the unused header texts 3 and 4, so that
        // cutting the file cuts the record and nothing else.
        StreamBuilder s = freeRecord(version, 1, 2, {});
        const QByteArray full = s.buildWithTableInHeader();
        ASSERT_FALSE(full.isEmpty()) << "the classes table fits the header";
        {
            TGraphicsPersistent whole;
            // The whole file is read first. Without this, a record that was broken from the start
            // would let each of the cuts below pass.
            CurrentDocumentScope none{TGraphicsBase()};
            ASSERT_TRUE(testsupport::readRoot(full, whole)) << version;
            EXPECT_EQ(TStrokesTemplate(TGraphicsBase(whole))->channel_mode, 2);
        }
        // The last cut removes a single byte, so even a record lacking just the end of its tail
        // must be reported as failed and not accepted with default values.
        for (int n = 104; n < full.size(); ++n) {
            TGraphicsPersistent object;
            CurrentDocumentScope none{TGraphicsBase()};
            EXPECT_FALSE(testsupport::readRoot(full.left(n), object)) << version << " cut at " << n;
        }
    }
}
