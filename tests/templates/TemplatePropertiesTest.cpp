/*
 * Checks how a stroke template answers reads and writes by numeric property id. Typed tables pair
 * an id with a reader for the field behind it, a value to write and the build steps that write
 * must flag, and parameterized tests run each row against a fresh template. Separate tests cover
 * what a table row can't express: masked values, read-only ids, colour handling, selection, the
 * owner group's source picture and the panel list. Most tests start from a template with nothing
 * pending, so any flag or change state found later was caused by the write under test.
 */
#include "templates/TStrokesTemplate.h"

#include "TemplateTestSupport.h"

#include "geometry/vCurve.h"
#include "model/ViewServices.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace templatetest;

namespace {

// The scope puts an empty document in place while the template is constructed, so the result
// doesn't depend on a document left current by another test. The return value is built before the
// scope is destroyed.
TLinearStrokesTemplate newTemplate()
{
    CurrentDocumentScope none{TGraphicsBase()};
    return TLinearStrokesTemplate();
}

// Clears the five step flags and leaves the change state alone; a test that also checks the change
// state must reset it with setChangeState.
void clearFlags(StrokesTemplateData* t)
{
    t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
}

// A template whose flags and change state are clear.
TLinearStrokesTemplate cleanTemplate()
{
    // Only the change state needs a reset here, because a newly built template has no step flag
    // set; the tests that expect zero flags after a write without effect rely on that.
    TLinearStrokesTemplate t = newTemplate();
    t->setChangeState(0);
    return t;
}

// Runs each step through cascade on its own and merges the results, so a row lists only the steps
// a write triggers directly and not the ones that follow from them. An empty list gives 0, meaning
// no flag at all.
int cascadeOf(const std::vector<int>& steps)
{
    int flags = 0;
    for (int step : steps)
        flags |= cascade({step});
    return flags;
}

// Builds the test name from the hexadecimal id and the row index. The index is needed because
// gtest wants unique names and one id can fill several rows: 0x13010011 at indexes 1 and 11
// becomes id13010011_1 and id13010011_11.
template <class Case>
std::string idName(const ::testing::TestParamInfo<Case>& info)
{
    return QStringLiteral("id%1_%2").arg(info.param.id, 0, 16).arg(info.index).toStdString();
}

} // namespace

// ------------------------------------------------------------------ numbers

struct NumberCase
{
    unsigned int id;
    std::function<double(const StrokesTemplateData*)> field;
    double value;  // set
    double stored; // what the field holds afterwards
    // Empty when the write leaves the field at its starting value; the test then also expects the
    // change state to stay 0.
    std::vector<int> steps;
};

class NumberProperty : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberProperty, ReadsWritesAndFlagsItsStep)
{
    const NumberCase c = GetParam();
    TLinearStrokesTemplate t = cleanTemplate();
    // Set straight on the field, not through its property, so that unmasking raises no flag of its
    // own.
    t->enbl_basrelief = true; // unmasks the bas-relief values
    // The fallback of -1.0 would show up here if the id were not recognized.
    EXPECT_EQ(t->getPropertyDouble(c.id, -1.0), c.field(t.data()));

    t->setPropertyDouble(c.id, c.value);
    EXPECT_EQ(c.field(t.data()), c.stored);
    EXPECT_EQ(t->getPropertyDouble(c.id, -1.0), c.stored);
    EXPECT_EQ(flagNames(flagsOf(t.data())), flagNames(cascadeOf(c.steps)));
    EXPECT_EQ(t->changeState(), c.steps.empty() ? 0 : 2);

    // The same value again is no change.
    TLinearStrokesTemplate again = cleanTemplate();
    again->enbl_basrelief = true;
    // Writes back the field's own starting value, which must leave flags and change state at zero.
    again->setPropertyDouble(c.id, c.field(again.data()));
    EXPECT_EQ(flagsOf(again.data()), 0);
    EXPECT_EQ(again->changeState(), 0);
}

// Widens the field to double so that integer and floating fields share one table. The comparisons
// are exact, so a row such as 0.4 passes only if the field keeps full double precision.
#define FIELD(f) [](const StrokesTemplateData* d) { return double(d->f); }

// Fractions are cut off for the two limits: 17.9 is stored as 17 and 100.5 as 100. The rows
// writing -4.0 and 1000.0 have no steps because the value they are brought back to, 0 and 255, is
// the one the field already holds.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberProperty,
    ::testing::Values(NumberCase{0x2020000u, FIELD(multiplier), 2.5, 2.5, {4}},
                      NumberCase{0x13010011u, FIELD(uplimit), 17.9, 17, {8}},
                      NumberCase{0x13010012u, FIELD(downlimit), 100.5, 100, {8}},
                      NumberCase{0x13020013u, FIELD(base_width), 0.4, 0.4, {4}},
                      NumberCase{0x13030031u, FIELD(null_tails_count), 3.0, 3.0, {4}},
                      NumberCase{0x13050025u, FIELD(black_max_len), 2.0, 2.0, {8}},
                      NumberCase{0x13050026u, FIELD(black_min_constlen), 0.5, 0.5, {8}},
                      NumberCase{0x13050027u, FIELD(white_max_len), 2.5, 2.5, {8}},
                      NumberCase{0x13050028u, FIELD(white_min_const_len), 0.6, 0.6, {8}},
                      NumberCase{0x13060034u, FIELD(bsrf_rise), 0.5, 0.5, {8, 2}},
                      NumberCase{0x13060037u, FIELD(bsrf_random), 0.25, 0.25, {8, 2}},
                      // Limits outside the grey range are brought back into it;
                      // the lower one stays below full darkness, which the
                      // continuity step divides by.
                      NumberCase{0x13010011u, FIELD(uplimit), 255.0, 254, {8}},
                      NumberCase{0x13010011u, FIELD(uplimit), -4.0, 0, {}},
                      NumberCase{0x13010012u, FIELD(downlimit), 1000.0, 255, {}},
                      NumberCase{0x13010012u, FIELD(downlimit), -1.0, 0, {8}}),
    idName<NumberCase>);

TEST(TemplateProperties, MaskedBasreliefHeightReadsZeroYetStores)
{
    TLinearStrokesTemplate t = cleanTemplate();
    ASSERT_FALSE(t->enbl_basrelief);
    EXPECT_EQ(t->getPropertyDouble(0x13060034u, -1.0), 0.0);
    // A write is compared with what the property reads, not with the field. The masked reading is
    // 0, so writing 0 changes nothing and the stored 1.0 survives.
    t->setPropertyDouble(0x13060034u, 0.0);
    EXPECT_EQ(flagsOf(t.data()), 0);
    EXPECT_EQ(t->bsrf_rise, 1.0);

    // A value other than the masked reading goes through to the field and flags its steps,
    // although the property goes on reading 0 until bas-relief is enabled.
    t->setPropertyDouble(0x13060034u, 0.5);
    EXPECT_EQ(t->bsrf_rise, 0.5);
    EXPECT_EQ(flagsOf(t.data()), cascade({8, 2}));
    EXPECT_EQ(t->getPropertyDouble(0x13060034u, -1.0), 0.0);
    t->setPropertyBool(0x13060038u, true);
    EXPECT_EQ(t->getPropertyDouble(0x13060034u, -1.0), 0.5);
}

TEST(TemplateProperties, WidthScaleIsReadOnly)
{
    TLinearStrokesTemplate t = cleanTemplate();
    const struct
    {
        double multiplier, base, scale;
    } cases[] = {{0.3, 0.1, 2.0}, {2.6, 0.1, 3.0}, {0.1, 0.1, 2.0}, {4.0, 1.0, 6.0}};
    for (const auto& c : cases) {
        // Direct field writes raise no flags, which keeps the zero check at the end about the
        // property write alone.
        t->multiplier = c.multiplier;
        t->base_width = c.base;
        EXPECT_EQ(t->getPropertyDouble(0x13020023u, 0.0), c.scale);
    }
    // The write is ignored: the reading stays at 6.0, the result for the loop's last row with
    // multiplier 4.0 and base width 1.0.
    t->setPropertyDouble(0x13020023u, 9.0);
    EXPECT_EQ(t->getPropertyDouble(0x13020023u, 0.0), 6.0);
    EXPECT_EQ(flagsOf(t.data()), 0);
}

// An id that matches no field is kept in a general store: it reads as the caller's fallback until
// written, then as the written value, and no build step is flagged.
TEST(TemplateProperties, OtherNumbersGoToTheObjectsOwnStore)
{
    TLinearStrokesTemplate t = cleanTemplate();
    EXPECT_EQ(t->getPropertyDouble(0x7777u, 4.5), 4.5);
    t->setPropertyDouble(0x7777u, 1.25);
    EXPECT_EQ(t->getPropertyDouble(0x7777u, 4.5), 1.25);
    EXPECT_EQ(flagsOf(t.data()), 0);
}

// ------------------------------------------------------- integers and flags

struct IntCase
{
    unsigned int id;
    std::function<int(const StrokesTemplateData*)> field;
    // Written and expected back unchanged, so this table needs no separate stored value. It must
    // differ from the field's starting value, or no step would be flagged.
    int value;
    std::vector<int> steps;
};

class IntProperty : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(IntProperty, ReadsWritesAndFlagsItsStep)
{
    const IntCase c = GetParam();
    TLinearStrokesTemplate t = cleanTemplate();
    // Both switches are also properties in the table. Having them on here makes the rows that
    // write 0 to them a real change.
    t->enbl_basrelief = true; // unmasks the bas-relief values
    t->enbl_dotted = true;    // unmasks the dash limit
    t->setPropertyInt(c.id, c.value);
    EXPECT_EQ(c.field(t.data()), c.value);
    EXPECT_EQ(t->getPropertyInt(c.id, -99), c.value);
    // The same id must also answer through the boolean getter, where any nonzero integer such as
    // 90 reads as true.
    EXPECT_EQ(t->getPropertyBool(c.id, false), c.value != 0);
    EXPECT_EQ(flagNames(flagsOf(t.data())), flagNames(cascadeOf(c.steps)));

    TLinearStrokesTemplate again = cleanTemplate();
    again->enbl_basrelief = true;
    again->enbl_dotted = true;
    again->setPropertyInt(c.id, c.field(again.data()));
    EXPECT_EQ(flagsOf(again.data()), 0);
    EXPECT_EQ(again->changeState(), 0);
}

// Converts to int so that flags and integers can share one table.
#define IFIELD(f) [](const StrokesTemplateData* d) { return int(d->f); }

INSTANTIATE_TEST_SUITE_P(
    Table, IntProperty,
    ::testing::Values(IntCase{0x11000040u, IFIELD(color_mode), 2, {32}},
                      IntCase{0x11000056u, IFIELD(thick_cup), 2, {8, 4}},
                      IntCase{0x11000060u, IFIELD(curve_cup_front), 2, {4}},
                      IntCase{0x11000061u, IFIELD(curve_cup_back), 0, {4}},
                      IntCase{0x1301001fu, IFIELD(invert_cont), 1, {8}},
                      IntCase{0x13010020u, IFIELD(null_in_cut), 0, {8}},
                      IntCase{0x13020022u, IFIELD(invert_wdth), 1, {4}},
                      IntCase{0x13030032u, IFIELD(smooth_width), 5, {4}},
                      IntCase{0x13030033u, IFIELD(width_mode), 1, {4}},
                      IntCase{0x13050024u, IFIELD(white_down_limit), 90, {1}},
                      IntCase{0x13050029u, IFIELD(invert_dotted), 1, {8}},
                      IntCase{0x13050030u, IFIELD(enbl_dotted), 0, {8}},
                      IntCase{0x13050031u, IFIELD(dashes_cup), 3, {4}},
                      IntCase{0x13060035u, IFIELD(bsrf_smoothness), 7, {8, 2}},
                      IntCase{0x13060036u, IFIELD(bsrf_front), 1, {8, 2}},
                      IntCase{0x13060038u, IFIELD(enbl_basrelief), 0, {8, 2}}),
    idName<IntCase>);

// While dashes and bas-relief are off, the properties read 255 and 0 although the fields hold 40
// and 6. A caller that writes back what it has read therefore doesn't overwrite the stored
// settings.
TEST(TemplateProperties, MaskedIntegersReadTheirNeutralValue)
{
    TLinearStrokesTemplate t = cleanTemplate();
    t->white_down_limit = 40;
    t->bsrf_smoothness = 6;
    EXPECT_EQ(t->getPropertyInt(0x13050024u, -1), 255);
    EXPECT_EQ(t->getPropertyInt(0x13060035u, -1), 0);
    // Setting the masked value is no change.
    t->setPropertyInt(0x13050024u, 255);
    t->setPropertyInt(0x13060035u, 0);
    EXPECT_EQ(flagsOf(t.data()), 0);
    EXPECT_EQ(t->white_down_limit, 40);
    EXPECT_EQ(t->bsrf_smoothness, 6);
}

// Modes 1 and 0 replace the stored colour with white and black, while mode 3 leaves it alone. The
// stored values 0xffffff and 0 have a zero alpha byte, yet the colour property returns them fully
// opaque, as 0xffffffff and 0xff000000.
TEST(TemplateProperties, ColourModeSetsTheColourOfBlackAndWhite)
{
    TLinearStrokesTemplate t = cleanTemplate();
    t->color_argb = 0x80112233u;
    t->setPropertyInt(0x11000040u, 3);
    EXPECT_EQ(t->color_argb, 0x80112233u);
    t->setPropertyInt(0x11000040u, 1);
    EXPECT_EQ(t->color_argb, 0xffffffu);
    EXPECT_EQ(t->getPropertyVariant(0x2040000u, QVariant()).value<QColor>().rgba(), 0xffffffffu);
    t->setPropertyInt(0x11000040u, 0);
    EXPECT_EQ(t->color_argb, 0u);
    EXPECT_EQ(t->getPropertyVariant(0x2040000u, QVariant()).value<QColor>().rgba(), 0xff000000u);
}

// Writing a colour also selects the mode: white gives 1, black gives 0 and other colours give 2.
// White is recognized by its RGB part, since 0x80ffffff still picks mode 1, and the alpha is
// stored as given. Both a plain unsigned number and a QColor are accepted.
TEST(TemplateProperties, ColourVariantPicksTheModeFromTheColour)
{
    const struct
    {
        QVariant value;
        int mode;
        quint32 colour;
    } cases[] = {{QVariant(0x80ffffffu), 1, 0x80ffffffu},
                 {QVariant(0xff000000u), 0, 0xff000000u},
                 {QVariant(0xff336699u), 2, 0xff336699u},
                 {QVariant(QColor::fromRgba(0x40102030u)), 2, 0x40102030u}};
    for (const auto& c : cases) {
        TLinearStrokesTemplate t = cleanTemplate();
        t->setPropertyVariant(0x2040000u, c.value);
        EXPECT_EQ(t->color_mode, c.mode);
        EXPECT_EQ(t->color_argb, c.colour);
        EXPECT_EQ(flagsOf(t.data()), cascade({32}));
    }
    TLinearStrokesTemplate t = cleanTemplate();
    t->setPropertyVariant(0x2040000u, QVariant(0xff336699u));
    EXPECT_EQ(t->getPropertyVariant(0x2040000u, QVariant()).value<QColor>().rgba(), 0xff336699u);
    // Other ids use the object's variant store.
    t->setPropertyVariant(1001u, QStringLiteral("text"));
    EXPECT_EQ(t->getPropertyVariant(1001u, QVariant()).toString(), QStringLiteral("text"));
}

TEST(TemplateProperties, ReadOnlyAndUnknownIntegers)
{
    TLinearStrokesTemplate t = cleanTemplate();
    t->edged_dashes = true;
    EXPECT_EQ(t->getPropertyInt(0x11000203u, 0), 1);
    t->setPropertyInt(0x11000203u, 0);
    EXPECT_TRUE(t->edged_dashes);

    // Reads 1 while the template belongs to no group, and 0 once its group is locked.
    EXPECT_EQ(t->getPropertyInt(0x100002u, -1), 1);
    TStrokesGroup group;
    group->addTemplate(t);
    // Joining a group asks for a full build; the writes below must add nothing.
    clearFlags(t.data());
    group->setLocked(true);
    EXPECT_EQ(t->getPropertyInt(0x100002u, -1), 0);

    EXPECT_EQ(t->getPropertyInt(0x4242u, -7), -7);
    EXPECT_TRUE(t->getPropertyBool(0x4242u, true));
    // Joining and locking may have touched the change state, so it is reset to make the final
    // check cover only the two writes below.
    t->setChangeState(0);
    // Unlike unknown numbers of type double, unknown integers and booleans are dropped: the next
    // read still returns the caller's fallback.
    t->setPropertyInt(0x4242u, 5);
    t->setPropertyBool(0x4242u, true);
    EXPECT_EQ(t->getPropertyInt(0x4242u, -7), -7);
    EXPECT_EQ(flagsOf(t.data()), 0);
    EXPECT_EQ(t->changeState(), 0);
}

// Each read passes the opposite of the expected value as fallback, so an unhandled id would fail.
// Selection can be written as a boolean or an integer, and it flags no build step.
TEST(TemplateProperties, PreviewSelectionWritesBothSelectionFlags)
{
    TLinearStrokesTemplate t = cleanTemplate();
    EXPECT_FALSE(t->getPropertyBool(0x11000021u, true));
    t->setPropertyBool(0x11000021u, true);
    EXPECT_TRUE(t->getPropertyBool(0x11000021u, false));
    EXPECT_TRUE(t->isSelected());
    EXPECT_EQ(flagsOf(t.data()), 0);
    t->setPropertyInt(0x11000021u, 0);
    EXPECT_FALSE(t->isSelected());
    EXPECT_EQ(t->getPropertyInt(0x11000021u, 1), 0);
}

// ----------------------------------------------------------------- pictures

struct PictureCase
{
    unsigned int id;
    // A pointer to member, so that the test can both inspect the field and fill it directly
    // without going through the property.
    TPict StrokesTemplateData::*field;
    int step;
};

class PictureProperty : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(PictureProperty, HoldsThePictureAndFlagsItsStepEvenWhenUnchanged)
{
    const PictureCase c = GetParam();
    TLinearStrokesTemplate t = cleanTemplate();
    vxGraphics out;
    EXPECT_FALSE(t->getPropertyObject(c.id, out));

    const TPict picture(QImage(4, 4, QImage::Format_RGB32), 1.0, 1.0);
    t->setPropertyObject(c.id, picture);
    EXPECT_EQ(t.data()->*c.field, picture);
    EXPECT_EQ(flagsOf(t.data()), cascade({c.step}));
    ASSERT_TRUE(t->getPropertyObject(c.id, out));
    EXPECT_EQ(out, picture);

    // The field already holds this very picture, yet the write must flag the step again; numbers
    // and integers, by contrast, skip an equal value.
    TLinearStrokesTemplate same = cleanTemplate();
    same.data()->*c.field = picture;
    same->setPropertyObject(c.id, picture);
    EXPECT_EQ(flagsOf(same.data()), cascade({c.step}));

    // An object that is no picture is refused: the steps would read it as one.
    TLinearStrokesTemplate wrong = cleanTemplate();
    wrong->setPropertyObject(c.id, vCurve(QPointF(0, 0), QPointF(1, 1)));
    EXPECT_TRUE((wrong.data()->*c.field).isNull());
    EXPECT_EQ(flagsOf(wrong.data()), 0);

    // An empty object is accepted, unlike one of another kind, and clears the picture; the getter
    // then reports false as it did at the start.
    t->setPropertyObject(c.id, vxGraphics());
    EXPECT_TRUE((t.data()->*c.field).isNull());
    EXPECT_FALSE(t->getPropertyObject(c.id, out));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureProperty,
    ::testing::Values(PictureCase{0x11000101u, &StrokesTemplateData::continuity_pict, 8},
                      PictureCase{0x11000102u, &StrokesTemplateData::basrelief_pict, 2},
                      PictureCase{0x11000103u, &StrokesTemplateData::thickness_pict, 4},
                      PictureCase{0x11000104u, &StrokesTemplateData::dashes_pict, 8}),
    idName<PictureCase>);

TEST(TemplateProperties, SourcePictureComesFromTheOwnerGroupAndIsReadOnly)
{
    CurrentDocumentScope none{TGraphicsBase()};
    TLinearStrokesTemplate t = cleanTemplate();
    // Starts as a real picture so that the null check further down proves the getter overwrote it.
    vxGraphics out = TPict(QImage(1, 1, QImage::Format_RGB32), 1, 1);
    EXPECT_FALSE(t->getPropertyObject(0x11000100u, out));

    TStrokesGroup group;
    group->addTemplate(t);
    clearFlags(t.data());
    // With an owner group the getter succeeds even when the group has no picture, and hands back a
    // null object. Without a group it returns false.
    EXPECT_TRUE(t->getPropertyObject(0x11000100u, out));
    EXPECT_TRUE(out.isNull());

    const TPict picture(QImage(4, 4, QImage::Format_RGB32), 1.0, 1.0);
    group->setOwnSourcePict(picture);
    EXPECT_TRUE(t->getPropertyObject(0x11000100u, out));
    EXPECT_EQ(out, picture);

    t->setChangeState(0);
    // The write must reach neither the group's picture nor the template's flags.
    t->setPropertyObject(0x11000100u, TPict(QImage(2, 2, QImage::Format_RGB32), 1, 1));
    EXPECT_EQ(group->ownSourcePict(), TGraphicsBase(picture));
    EXPECT_EQ(flagsOf(t.data()), 0);
}

TEST(TemplateProperties, PanelGroupsAreListedInOrder)
{
    const QList<unsigned int> expected = {0x2010000u, 0x2020000u, 0x2030000u, 0x2040000u,
                                          0x2050000u, 0x2060000u, 0x2070000u, 0x2080000u};
    // The qualified call selects the base class list even if the linear template overrides it.
    // QList equality depends on order, so a reordered panel fails as well as a missing one.
    EXPECT_EQ(newTemplate()->StrokesTemplateData::getPropertiesList(), expected);
}
