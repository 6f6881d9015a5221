/*
 * Checks a strokes group in memory: its defaults, properties, multipliers, list of templates,
 * queries, update passes, hits, transforms, mementos and progress. Many tests start from Fixture,
 * make one change and look at the traces it leaves, which are the render flags of the templates,
 * the change states and the stale display lists. Adding templates leaves such traces too, so
 * settle has to run after the preparation and before the change under test. Expected flags come
 * from cascade, which is given the steps asked for, so a test need not spell out what each step
 * brings along.
 */
#include "rendering/TStrokesGroup.h"

#include "templates/TemplateTestSupport.h"

#include "geometry/vCurve.h"
#include "model/GraphicsGroupMemento.h"
#include "model/ObjectInfo.h"
#include "model/TLrSection.h"
#include "model/TMaskGraphGroup.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "templates/RenderingProgressNotifier.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <limits>

using namespace templatetest;

namespace {

// Writes the five flags directly instead of going through a setter, so that clearing them has no
// effect on the owner or the change state.
void clearFlags(StrokesTemplateData* t)
{
    t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
}

TLinearStrokesTemplate newTemplate()
{
    // Keeps the template independent of any document a test has made current; the scope ends only
    // after the returned template is built.
    CurrentDocumentScope none{TGraphicsBase()};
    return TLinearStrokesTemplate();
}

// A group of `count` linear templates whose flags, change bytes and paint
// bookkeeping are clear.
struct Fixture
{
    // The group and the list are declared last in the struct but are already constructed when this
    // body runs.
    explicit Fixture(int count = 2)
    {
        for (int i = 0; i < count; ++i) {
            templates.append(newTemplate());
            group->addTemplate(templates.last());
        }
        // Without this the flags raised by addTemplate would be taken for the result of the call a
        // test makes next.
        settle();
    }

    // Leaves displayLists and the mask flag as they are. Tests can therefore enter display lists
    // first and settle afterwards, but have to reset the mask flag themselves.
    void settle()
    {
        for (const TLinearStrokesTemplate& t : templates) {
            clearFlags(t.data());
            t->setChangeState(0);
        }
        group->setChangeState(0);
        group->staleDisplayLists.clear();
        group->setDisplayListDirty(false);
    }

    // The flags of every template, or -1 when they differ.
    int flags() const
    {
        // The value -1 also marks the first round, where there is nothing to compare with yet. An
        // empty list gives -1 too, and templates that a test adds to the group later are not
        // looked at.
        int result = -1;
        for (const TLinearStrokesTemplate& t : templates) {
            const int f = flagsOf(t.data());
            if (result >= 0 && f != result)
                return -1;
            result = f;
        }
        return result;
    }

    // The list holds its own handles, so a template stays usable in a test after it was removed
    // from the group.
    TStrokesGroup group;
    QList<TLinearStrokesTemplate> templates;
};

vCurve line(const QPointF& a, const QPointF& b)
{
    return vCurve(QVector<QPointF>{a, b}, false);
}

// A template kind whose strokes mask is given.
class MaskingTemplateData : public StrokesTemplateData
{
public:
    // Returns what the test put in, so the query on the group can be checked without building any
    // strokes.
    QList<TGraphicsBase> getStrokesMask() override { return mask; }
    QList<TGraphicsBase> mask;
};

} // namespace

TEST(StrokesGroup, NewGroupHasItsDefaults)
{
    TStrokesGroup group;
    EXPECT_EQ(group->objectType(), 0x1004100u);
    EXPECT_TRUE(TObjects::isStrokesGroup(group->objectType()));
    ASSERT_FALSE(group->maskObjects().isNull());
    EXPECT_EQ(group->maskObjects()->objectType(), 0x1000103u);
    EXPECT_EQ(group->maskObjects()->getChildsCount(), 0);
    EXPECT_FALSE(group->isMaskEnabled());
    EXPECT_TRUE(group->isMaskPinned());
    EXPECT_FALSE(group->isInvertMask());
    EXPECT_TRUE(group->isTransparentMask());
    EXPECT_EQ(group->transparency(), 0);
    EXPECT_EQ(group->maskMapRect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(group->maskResolutionDpi(), 0);
    EXPECT_TRUE(group->wrinkles().isEmpty());
    EXPECT_TRUE(group->vectorMask().isEmpty());
    EXPECT_EQ(group->tolerance(), 0);
    EXPECT_EQ(group->maskColor(), 0xff000000u);
    EXPECT_DOUBLE_EQ(group->dpi, 0.0);
    EXPECT_FALSE(group->isMaskChanged());
    EXPECT_FALSE(group->strokesBuilt);
    EXPECT_TRUE(group->enbl_move);
    EXPECT_FALSE(group->buildInProgress);
    EXPECT_DOUBLE_EQ(group->intervalMul(), 1.0);
    EXPECT_DOUBLE_EQ(group->thicknessMul(), 1.0);
    EXPECT_DOUBLE_EQ(group->rotationMul(), 0.0);
    // A new group has nothing prepared for painting yet, so it starts out dirty; settle clears
    // this for the tests that watch the flag.
    EXPECT_TRUE(group->isDisplayListDirty());
    EXPECT_TRUE(group->isTransparentForHit());
    EXPECT_TRUE(group->getFormMask().isEmpty());
    // Two new groups never share their mask group.
    TStrokesGroup other;
    EXPECT_NE(TGraphicsBase(group->maskObjects()), TGraphicsBase(other->maskObjects()));

    // The setter on the handle has to reach the field in the shared object, which is read back
    // through the arrow.
    group.setMoveEnabled(false);
    EXPECT_FALSE(group->enbl_move);
}

// ---------------------------------------------------------------- properties

namespace {

enum class Kind { Int, Bool };

// One row is one write: the value before, the value written and all that may follow from it. A row
// with flags 0 describes a write that must leave the change state alone, since the test derives
// the expected state from that column.
struct PropertyCase
{
    const char* name;
    unsigned int id;
    Kind kind;
    int before;    // value the property holds before the write
    int written;
    int readBack;
    int flags;     // the render flags of every template afterwards
    bool maskChanged;
    bool rectCleared;
    int maskEnabled;  // -1: not looked at
};

class GroupProperty : public ::testing::TestWithParam<PropertyCase>
{
};

void write(StrokesGroupData* g, const PropertyCase& c, int value)
{
    if (c.kind == Kind::Int)
        g->setPropertyInt(c.id, value);
    else
        g->setPropertyBool(c.id, value != 0);
}

int read(StrokesGroupData* g, const PropertyCase& c)
{
    // The odd fallback would stand out if the group did not answer an id at all. For switches the
    // fallback is false, so only a result of true proves that the id is known.
    return c.kind == Kind::Int ? g->getPropertyInt(c.id, -12345) : int(g->getPropertyBool(c.id, false));
}

} // namespace

TEST_P(GroupProperty, WritesStoreFlagAndReadBack)
{
    const PropertyCase c = GetParam();
    Fixture f;
    StrokesGroupData* g = f.group.data();
    // Writes only when the value differs, so a row that starts from the default leaves the
    // property untouched.
    if (c.before != read(g, c))
        write(g, c, c.before);
    // For the transparency rows the switch is made to fit the starting value: 99 starts with the
    // mask on and 100 with it off. Other rows start with it off, so a MaskEnabled row starting
    // from 1 would be undone here.
    g->setMaskEnabled(c.id == 0x13080014u && c.before < 100);
    g->setMaskChanged(false);
    // An arbitrary rectangle that is not empty, so that clearing it can be seen. Like the flag
    // above it is set after the preparing write, which may clear it.
    g->setMaskRect(QRectF(1, 2, 3, 4));
    // Last step of the preparation: the setters above may raise flags and change states, and only
    // those of the write below are to be counted.
    f.settle();

    write(g, c, c.written);
    EXPECT_EQ(read(g, c), c.readBack);
    EXPECT_EQ(f.flags(), c.flags) << flagNames(f.flags()).toStdString();
    // State 2 goes with raised flags, state 0 with a write that changed nothing.
    EXPECT_EQ(g->changeState(), c.flags ? 2 : 0);
    EXPECT_EQ(g->isMaskChanged(), c.maskChanged);
    EXPECT_EQ(g->maskRect(), c.rectCleared ? QRectF(0, 0, 0, 0) : QRectF(1, 2, 3, 4));
    if (c.maskEnabled >= 0) {
        EXPECT_EQ(g->isMaskEnabled(), c.maskEnabled != 0);
    }
}

// The rows show that the properties differ in reach. Transparency and tolerance mark the mask as
// changed and clear its rectangle, the transparent flag only clears the rectangle, and the mask
// switch does neither. Tolerance alone asks for step 1, the others for step 8. Writing a value
// already held does nothing.
INSTANTIATE_TEST_SUITE_P(
    Ids, GroupProperty,
    ::testing::Values(
        PropertyCase{"TransparencyBelow100SwitchesTheMaskOn", 0x13080014u, Kind::Int, 100, 99, 99,
                     cascade({8}), true, true, 1},
        PropertyCase{"Transparency100SwitchesTheMaskOff", 0x13080014u, Kind::Int, 99, 100, 100,
                     cascade({8}), true, true, 0},
        PropertyCase{"SameTransparencyChangesNothing", 0x13080014u, Kind::Int, 99, 99, 99, 0, false,
                     false, 1},
        PropertyCase{"Tolerance", 0x13080015u, Kind::Int, 0, 3, 3, cascade({1}), true, true, -1},
        PropertyCase{"SameTolerance", 0x13080015u, Kind::Int, 3, 3, 3, 0, false, false, -1},
        PropertyCase{"MaskEnabled", 0x13080016u, Kind::Bool, 0, 1, 1, cascade({8}), false, false, 1},
        PropertyCase{"SameMaskEnabled", 0x13080016u, Kind::Bool, 0, 0, 0, 0, false, false, 0},
        PropertyCase{"TransparentFlagOff", 0x13080017u, Kind::Bool, 1, 0, 0, cascade({8}), false, true,
                     -1},
        PropertyCase{"TransparentFlagOn", 0x13080017u, Kind::Bool, 0, 1, 1, cascade({8}), false, true,
                     -1},
        PropertyCase{"SameTransparentFlag", 0x13080017u, Kind::Bool, 1, 1, 1, 0, false, false, -1},
        PropertyCase{"MaskChangedIsReadOnly", 10u, Kind::Bool, 0, 1, 0, 0, false, false, -1}),
    [](const ::testing::TestParamInfo<PropertyCase>& info) { return std::string(info.param.name); });

TEST(StrokesGroup, TransparentFlagPropertyReadsTheFlagItWrites)
{
    TStrokesGroup group;
    // The transparency amount and the flag are two settings.
    group->setPropertyInt(0x13080014u, 50);
    // An amount of 50 leaves the flag on, and an amount of 0 further down leaves it off, so
    // neither is derived from the other. The fallback is the opposite of the expected answer each
    // time, so it cannot pass for a real one.
    EXPECT_TRUE(group->getPropertyBool(0x13080017u, false));
    group->setPropertyBool(0x13080017u, false);
    EXPECT_FALSE(group->isTransparentMask());
    EXPECT_FALSE(group->getPropertyBool(0x13080017u, true));
    group->setPropertyInt(0x13080014u, 0);
    EXPECT_FALSE(group->getPropertyBool(0x13080017u, true));
    group->setPropertyBool(0x13080017u, true);
    EXPECT_TRUE(group->getPropertyBool(0x13080017u, false));
    EXPECT_TRUE(group->isTransparentMask());
}

TEST(StrokesGroup, ReadOnlyPropertiesAndTheBaseForOthers)
{
    TStrokesGroup group;
    group->dpi = 300.0;
    EXPECT_DOUBLE_EQ(group->getPropertyDouble(14u, -1), 300.0);
    group->setMaskChanged(true);
    EXPECT_TRUE(group->getPropertyBool(10u, false));

    // The answer depends on the section: 1 while the group stands alone and 0 once it is in a
    // locked one. Both the integer and the switch form have to agree.
    EXPECT_EQ(group->getPropertyInt(0x100002u, -1), 1);
    EXPECT_TRUE(group->getPropertyBool(0x100002u, false));
    TLrSection section;
    section->addChild(group);
    section->setLocked(true);
    EXPECT_EQ(group->getPropertyInt(0x100002u, -1), 0);
    EXPECT_FALSE(group->getPropertyBool(0x100002u, true));

    // An id the group does not know goes to the base, which returns the fallback until a value has
    // been stored under it.
    EXPECT_EQ(group->getPropertyInt(0x4242u, -7), -7);
    group->setPropertyDouble(0x4243u, 2.5);
    EXPECT_DOUBLE_EQ(group->getPropertyDouble(0x4243u, 0), 2.5);
}

// --------------------------------------------------------------- multipliers

namespace {

// Holds the setter and getter as member pointers, so one test body serves all three multipliers.
// The value stored is separate from the value passed because the interval has a lower limit.
struct MultiplierCase
{
    const char* name;
    void (StrokesGroupData::*setter)(double);
    double (StrokesGroupData::*getter)() const;
    double value;
    double stored;
    bool flagged;
};

class GroupMultiplier : public ::testing::TestWithParam<MultiplierCase>
{
};

} // namespace

TEST_P(GroupMultiplier, StoresAndFlagsSources)
{
    const MultiplierCase c = GetParam();
    Fixture f;
    (f.group.data()->*c.setter)(c.value);
    EXPECT_DOUBLE_EQ((f.group.data()->*c.getter)(), c.stored);
    // The multipliers enter into the strokes themselves, so a real change asks for step 1 on every
    // template; setting the value already held asks for nothing.
    EXPECT_EQ(f.flags(), c.flagged ? cascade({1}) : 0);
    EXPECT_EQ(f.group->changeState(), c.flagged ? 2 : 0);
}

// Only the interval is limited: 0, -3 and 1e-9 all become 0.01, while a thickness of 0 and a
// rotation of -15 are stored as given. NaN fails every comparison, so a limit written simply as
// "if smaller, raise" would let it through.
INSTANTIATE_TEST_SUITE_P(
    Setters, GroupMultiplier,
    ::testing::Values(
        MultiplierCase{"Interval", &StrokesGroupData::setDetalization, &StrokesGroupData::intervalMul, 2.5,
                       2.5, true},
        MultiplierCase{"SameInterval", &StrokesGroupData::setDetalization, &StrokesGroupData::intervalMul,
                       1.0, 1.0, false},
        // Templates divide by the interval multiplier.
        MultiplierCase{"ZeroIntervalIsClamped", &StrokesGroupData::setDetalization,
                       &StrokesGroupData::intervalMul, 0.0, 0.01, true},
        MultiplierCase{"NegativeIntervalIsClamped", &StrokesGroupData::setDetalization,
                       &StrokesGroupData::intervalMul, -3.0, 0.01, true},
        MultiplierCase{"TinyIntervalIsClamped", &StrokesGroupData::setDetalization,
                       &StrokesGroupData::intervalMul, 1e-9, 0.01, true},
        MultiplierCase{"NaNIntervalIsClamped", &StrokesGroupData::setDetalization,
                       &StrokesGroupData::intervalMul, std::numeric_limits<double>::quiet_NaN(), 0.01,
                       true},
        MultiplierCase{"Thickness", &StrokesGroupData::setIntensity, &StrokesGroupData::thicknessMul, 0.0,
                       0.0, true},
        MultiplierCase{"SameThickness", &StrokesGroupData::setIntensity, &StrokesGroupData::thicknessMul,
                       1.0, 1.0, false},
        MultiplierCase{"Rotation", &StrokesGroupData::setExtRotation, &StrokesGroupData::rotationMul, -15.0,
                       -15.0, true},
        MultiplierCase{"SameRotation", &StrokesGroupData::setExtRotation, &StrokesGroupData::rotationMul,
                       0.0, 0.0, false}),
    [](const ::testing::TestParamInfo<MultiplierCase>& info) { return std::string(info.param.name); });

TEST(StrokesGroup, ApplyExtParamsBakesTheMultipliersIntoTheTemplates)
{
    Fixture f;
    const double intervals[] = {1.5, 2.0};
    const double minWidths[] = {0.4, 0.2};
    const double maxWidths[] = {1.2, 3.0};
    const double angles[] = {30.0, -45.0};
    // The two templates get different values, so the results show that each one is scaled from its
    // own numbers.
    for (int i = 0; i < 2; ++i) {
        StrokesTemplateData* t = f.templates.at(i).data();
        t->setPropertyDouble(0x11000001u, intervals[i]);
        t->setPropertyDouble(0x13020013u, minWidths[i]);
        t->setPropertyDouble(0x2020000u, maxWidths[i]);
        t->setPropertyDouble(0x11000002u, angles[i]);
    }
    f.group->setDetalization(2.0);
    f.group->setIntensity(0.5);
    f.group->setExtRotation(10.0);
    // From here on, a change state of 2 on a template can only come from applyExtParams.
    f.settle();

    // The first template goes from interval 1.5 to 3.0, from widths 0.4 and 1.2 to 0.2 and 0.6,
    // and from angle 30 to 40. Interval and widths are multiplied, while the rotation is added.
    f.group->applyExtParams();
    for (int i = 0; i < 2; ++i) {
        StrokesTemplateData* t = f.templates.at(i).data();
        EXPECT_NEAR(t->getPropertyDouble(0x11000001u, 0), intervals[i] * 2.0, 1e-9);
        EXPECT_NEAR(t->getPropertyDouble(0x13020013u, 0), minWidths[i] * 0.5, 1e-9);
        EXPECT_NEAR(t->getPropertyDouble(0x2020000u, 0), maxWidths[i] * 0.5, 1e-9);
        EXPECT_NEAR(t->getPropertyDouble(0x11000002u, 0), angles[i] + 10.0, 1e-9);
        EXPECT_EQ(t->changeState(), 2);
    }
    // The multipliers must return to 1, 1 and 0 once they are in the templates, or they would take
    // effect a second time. What is drawn stays the same, 1.5 * 2 = 3 * 1, and the group itself
    // does not count as changed.
    EXPECT_DOUBLE_EQ(f.group->intervalMul(), 1.0);
    EXPECT_DOUBLE_EQ(f.group->thicknessMul(), 1.0);
    EXPECT_DOUBLE_EQ(f.group->rotationMul(), 0.0);
    EXPECT_EQ(f.group->changeState(), 0);
}

TEST(StrokesGroup, SetNeedRenderFlagsEveryTemplateAndMarksTheGroup)
{
    // The value 47 is 1 + 2 + 4 + 8 + 32, so several steps can be asked for in one call. A new
    // fixture for each value keeps flags from adding up between rounds.
    for (int step : {1, 8, 2, 4, 32, 47, 16}) {
        Fixture f(3);
        f.group->setNeedRender(step);
        EXPECT_EQ(f.flags(), cascade({step})) << step;
        EXPECT_EQ(f.group->changeState(), 2);
    }
}

// ------------------------------------------------------------------ children

TEST(StrokesGroup, AddingTemplatesFlagsThemAndTheirPaintData)
{
    Fixture f(1);
    const TLinearStrokesTemplate added = newTemplate();
    f.group->addTemplate(added);
    const TLinearStrokesTemplate inserted = newTemplate();
    f.group->insertTemplate(0, inserted);
    EXPECT_EQ(f.group->children(),
              (QList<TGraphicsBase>{inserted, f.templates.first(), added}));
    for (const TLinearStrokesTemplate& t : {added, inserted}) {
        EXPECT_EQ(flagsOf(t.data()), cascade({1}));
        EXPECT_EQ(t->owner(), TGraphicsBase(f.group));
        EXPECT_TRUE(f.group->staleDisplayLists.contains(t->objectId()));
    }
    // Only the newcomers are flagged; the template that was there before keeps its strokes,
    // wherever the new ones are put.
    EXPECT_EQ(flagsOf(f.templates.first().data()), 0);
    EXPECT_TRUE(f.group->isDisplayListDirty());
    EXPECT_EQ(f.group->changeState(), 2);

    // A null template and the group itself are refused.
    f.group->addTemplate(TStrokesTemplate());
    f.group->addChild(f.group);
    EXPECT_EQ(f.group->getChildsCount(), 3);

    const QList<TGraphicsBase> loose = {newTemplate(), newTemplate()};
    TStrokesGroup copies;
    // With false the templates themselves are added, so the lists are equal. With true the group
    // gets clones that it owns, and the null entry in the middle is skipped instead of leaving a
    // gap.
    copies->addTemplates(loose, false);
    EXPECT_EQ(copies->children(), loose);
    TStrokesGroup clones;
    clones->addTemplates({loose.at(0), TGraphicsBase(), loose.at(1)}, true);
    ASSERT_EQ(clones->getChildsCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const TGraphicsBase clone = clones->childAt(i);
        EXPECT_NE(clone, loose.at(i));
        EXPECT_EQ(clone->objectType(), loose.at(i)->objectType());
        EXPECT_EQ(clone->owner(), TGraphicsBase(clones));
        EXPECT_EQ(flagsOf(TStrokesTemplate(clone).data()), cascade({1}));
    }
}

TEST(StrokesGroup, RemovingTemplatesForgetsTheirDisplayLists)
{
    Fixture f(3);
    const TLinearStrokesTemplate a = f.templates.at(0);
    const TLinearStrokesTemplate b = f.templates.at(1);
    // Each template gets a display list and is marked stale, so the two ways of removing can be
    // told apart by what they leave.
    for (const TLinearStrokesTemplate& t : f.templates) {
        f.group->displayLists.insert(t->objectId(), 100 + t->objectId());
        f.group->staleDisplayLists.insert(t->objectId());
    }

    f.group->removeTemplate(a);
    EXPECT_FALSE(f.group->contains(a));
    EXPECT_TRUE(a->owner().isNull());
    EXPECT_FALSE(f.group->displayLists.contains(a->objectId()));
    // The stale mark stays after removeTemplate but goes with removeChild. Code that walks the
    // stale set must therefore expect ids without a child in the group.
    EXPECT_TRUE(f.group->staleDisplayLists.contains(a->objectId()));

    f.group->removeChild(b);
    EXPECT_FALSE(f.group->contains(b));
    EXPECT_FALSE(f.group->displayLists.contains(b->objectId()));
    EXPECT_FALSE(f.group->staleDisplayLists.contains(b->objectId()));
    // Three lists were entered and two were dropped with their templates; the last one goes with
    // clearAll.
    EXPECT_EQ(f.group->displayLists.size(), 1);

    f.group->clearAll();
    EXPECT_TRUE(f.group->displayLists.isEmpty());
}

TEST(StrokesGroup, ClearTemplatesLeavesNone)
{
    Fixture f(3);
    for (const TLinearStrokesTemplate& t : f.templates)
        f.group->displayLists.insert(t->objectId(), 7);
    f.group->clearTemplates();
    EXPECT_EQ(f.group->getChildsCount(), 0);
    EXPECT_TRUE(f.group->displayLists.isEmpty());
    EXPECT_EQ(f.group->changeState(), 2);
    // No template is left to carry the flag, so the group itself has to remember that step 1 is
    // pending. Only that bit is tested, and others may be set.
    EXPECT_EQ(f.group->pendingRenderSteps() & 1, 1);
}

TEST(StrokesGroup, ClearRenderedDropsTheStrokesButLeavesTheGroupUnchanged)
{
    Fixture f(2);
    for (const TLinearStrokesTemplate& t : f.templates)
        t->add(line(QPointF(0, 0), QPointF(1, 1)));
    // Adding the strokes counts as a change too, so it has to be settled before clearRendered is
    // judged.
    f.settle();
    EXPECT_TRUE(f.group->hasRendered());
    f.group->clearRendered();
    for (const TLinearStrokesTemplate& t : f.templates)
        EXPECT_EQ(t->getChildsCount(), 0);
    // The templates are asked to build their strokes again, yet the group stays at state 0,
    // because dropping what can be rebuilt does not alter its content.
    EXPECT_EQ(f.flags(), cascade({1}));
    EXPECT_EQ(f.group->changeState(), 0);
    EXPECT_FALSE(f.group->hasRendered());
}

TEST(StrokesGroup, ChangeTemplateReplacesInPlaceAndRedirectsClones)
{
    Fixture f(3);
    const TLinearStrokesTemplate replaced = f.templates.at(1);
    const TLinearStrokesTemplate clone = f.templates.at(2);
    // Makes the third template follow the second, which is the one about to be replaced. The first
    // follows none and serves as the control.
    clone->setSourceTemplate(replaced);
    f.group->displayLists.insert(replaced->objectId(), 9);
    f.settle();

    const TLinearStrokesTemplate replacement = newTemplate();
    // A new template may already count as changed; starting from 0 lets the state of 2 below be
    // credited to changeTemplate.
    replacement->setChangeState(0);
    f.group->changeTemplate(replacement, replaced);
    EXPECT_EQ(f.group->children(),
              (QList<TGraphicsBase>{f.templates.at(0), replacement, clone}));
    EXPECT_EQ(replacement->owner(), TGraphicsBase(f.group));
    EXPECT_EQ(replacement->caption(), TObjects::typeToCaption(replacement->objectType()));
    EXPECT_EQ(replacement->changeState(), 2);
    EXPECT_FALSE(f.group->displayLists.contains(replaced->objectId()));
    EXPECT_TRUE(f.group->staleDisplayLists.contains(replacement->objectId()));
    EXPECT_TRUE(f.group->isDisplayListDirty());

    EXPECT_EQ(clone->sourceTemplate, TGraphicsBase(replacement));
    EXPECT_TRUE(clone->is_clone_strokes);
    // The clone gets just the Sources flag and not the cascade that a newly added template
    // receives.
    EXPECT_EQ(flagsOf(clone.data()), int(Sources));
    EXPECT_EQ(clone->changeState(), 2);
    EXPECT_TRUE(f.group->staleDisplayLists.contains(clone->objectId()));
    EXPECT_EQ(flagsOf(f.templates.at(0).data()), 0);
    EXPECT_TRUE(f.templates.at(0)->sourceTemplate.isNull());

    // A replaced template that is no child: the replacement is appended and
    // the display list of the other is still forgotten.
    const TLinearStrokesTemplate stranger = newTemplate();
    f.group->displayLists.insert(stranger->objectId(), 11);
    const TLinearStrokesTemplate appended = newTemplate();
    f.group->changeTemplate(appended, stranger);
    EXPECT_EQ(f.group->childAt(3), TGraphicsBase(appended));
    EXPECT_EQ(f.group->getChildsCount(), 4);
    EXPECT_FALSE(f.group->displayLists.contains(stranger->objectId()));

    // With no replaced template the templates that follow none stay so.
    const TLinearStrokesTemplate extra = newTemplate();
    // The null argument equals the null source of every template that follows none. A bare
    // comparison would therefore turn them all into clones of the new template.
    f.group->changeTemplate(extra, TStrokesTemplate());
    EXPECT_EQ(f.group->childAt(4), TGraphicsBase(extra));
    EXPECT_FALSE(f.templates.at(0)->is_clone_strokes);
    EXPECT_TRUE(f.templates.at(0)->sourceTemplate.isNull());
}

TEST(StrokesGroup, ChildrenThatAreNoTemplatesAreLeftAlone)
{
    Fixture f(1);
    const vCurve stray = line(QPointF(0, 0), QPointF(5, 5));
    // The group accepts a curve as a child, so every walk over its children has to check the kind
    // before treating one as a template.
    f.group->addChild(stray);
    ASSERT_EQ(f.group->getChildsCount(), 2);
    stray->setChangeState(0);
    f.settle();
    f.group->setNeedRender(47);
    f.group->transformChanged();
    f.group->applyExtParams();
    f.group->clearRendered();
    EXPECT_EQ(stray->nodesCount(), 2);
    // The fallback comes back, so applyExtParams wrote no interval on the curve. Its two nodes
    // show that clearRendered did not empty it either.
    EXPECT_EQ(stray->getPropertyDouble(0x11000001u, -1), -1);
    EXPECT_EQ(flagsOf(f.templates.first().data()), cascade({1}));
}

// ------------------------------------------------------------------- queries

TEST(StrokesGroup, EdgeQueriesLookAtEveryTemplate)
{
    struct Case
    {
        bool edge;
        int style;
        bool global;
        bool edgedStrokes;
        bool hasEdges;
        bool hasGlobalEdges;
        bool hasEdgedStrokes;
    };
    // Read row by row, hasEdges follows the edge flag alone. Global edges need the edge flag,
    // style 1 and the global flag together, and edged strokes need their own flag and style 1.
    const Case cases[] = {
        {false, 1, true, false, false, false, false},
        {true, 1, true, false, true, true, false},
        {true, 1, false, false, true, false, false},
        {true, 2, true, false, true, false, false},
        {false, 1, true, true, false, false, true},
        {false, 2, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        Fixture f(3);
        // Only the middle one of three templates is set up, so a query that looked at just the
        // first or last child would miss it.
        StrokesTemplateData* t = f.templates.at(1).data();
        t->is_edge = c.edge;
        t->style = c.style;
        t->edge_global = c.global;
        t->edged_strokes = c.edgedStrokes;
        f.templates.at(0)->edge_global = false;
        EXPECT_EQ(f.group->hasEdges(), c.hasEdges);
        EXPECT_EQ(f.group->hasGlobalEdges(), c.hasGlobalEdges);
        EXPECT_EQ(f.group->hasEdgedStrokes(), c.hasEdgedStrokes);
    }
    TStrokesGroup empty;
    // With no template there is none that lacks strokes, so an empty group counts as rendered.
    EXPECT_TRUE(empty->hasRendered());
    EXPECT_FALSE(empty->hasEdges());
}

TEST(StrokesGroup, StrokesMaskOfEveryTemplateButTheExceptedOne)
{
    TStrokesGroup group;
    QList<TGraphicsBase> masks;
    QList<TGraphicsBase> templates;
    for (int i = 0; i < 3; ++i) {
        // The handle made below takes the new object over, so it is not deleted here.
        auto* t = new MaskingTemplateData;
        masks.append(vCurve(QRectF(i, i, 1, 1)));
        t->mask = {masks.last()};
        templates.append(TGraphicsBase(t));
        group->addChild(templates.last());
    }
    // A null exception leaves nothing out, and the masks come in the order of the children.
    EXPECT_EQ(group->getStrokesMask(TGraphicsBase()), masks);
    EXPECT_EQ(group->getStrokesMask(templates.at(1)), (QList<TGraphicsBase>{masks.at(0), masks.at(2)}));
}

TEST(StrokesGroup, SourcePictureIsOwnElseSectionsElseTheDocuments)
{
    const vDocument document(QSizeF(20, 20), 72);
    CurrentDocumentScope scope(document);
    TStrokesGroup group;
    // The document has to have a picture of its own; without one the comparison below would hold
    // for two null handles.
    ASSERT_FALSE(document.documentPict().isNull());
    EXPECT_EQ(group->sourcePict(), document.documentPict());

    TLrSection section;
    const TPict sectionPicture(QImage(4, 4, QImage::Format_RGB32), 1, 1);
    section.setSourcePict(sectionPicture);
    // The section's picture counts only once the group is its child, since the group finds it
    // through its owner.
    section->addChild(group);
    EXPECT_EQ(group->sourcePict(), sectionPicture);

    const TPict own(QImage(2, 2, QImage::Format_RGB32), 1, 1);
    group->setOwnSourcePict(own);
    EXPECT_EQ(group->sourcePict(), own);
    // Anything but a picture is not taken as one.
    group->setOwnSourcePict(line(QPointF(0, 0), QPointF(1, 1)));
    EXPECT_EQ(group->ownSourcePict(), own);
    // Null is accepted where a curve was refused: it takes the group's own picture away, so the
    // section's picture is found again.
    group->setOwnSourcePict(TGraphicsBase());
    EXPECT_EQ(group->sourcePict(), sectionPicture);

    // Hides the document for the rest of the test, so a group without a section has nowhere left
    // to look and returns null.
    CurrentDocumentScope none{TGraphicsBase()};
    TStrokesGroup alone;
    EXPECT_TRUE(alone->sourcePict().isNull());
}

// ---------------------------------------------------------------- paint data

TEST(StrokesGroup, PaintDataOfAllOrOneTemplate)
{
    Fixture f(3);
    // Given one template, only that one goes stale. No render flag is raised, because the strokes
    // are still valid and only their paint data is not.
    f.group->needUpdatePaintData(f.templates.at(1));
    EXPECT_EQ(f.group->staleDisplayLists, QSet<quint32>{f.templates.at(1)->objectId()});
    EXPECT_TRUE(f.group->isDisplayListDirty());
    EXPECT_EQ(f.group->changeState(), 2);
    EXPECT_EQ(f.flags(), 0);

    f.settle();
    // The vector mask concerns all templates, so every id becomes stale, and here step 8 is asked
    // for as well.
    f.group->vectorMaskChanged();
    QSet<quint32> all;
    for (const TLinearStrokesTemplate& t : f.templates)
        all.insert(t->objectId());
    EXPECT_EQ(f.group->staleDisplayLists, all);
    EXPECT_TRUE(f.group->isDisplayListDirty());
    EXPECT_EQ(f.flags(), cascade({8}));
}

// -------------------------------------------------------------------- passes

TEST(StrokesGroup, CheckPassMarksChangedTemplatesWithDisplayListsStale)
{
    Fixture f(3);
    TLinearStrokesTemplate changed = f.templates.at(0);
    TLinearStrokesTemplate changedWithoutList = f.templates.at(1);
    // The second template is left without a display list on purpose: it changes like the first but
    // has nothing that could go stale.
    for (int i : {0, 2})
        f.group->displayLists.insert(f.templates.at(i)->objectId(), 5);
    changed->doChanged_s();
    changedWithoutList->doChanged_s();

    EXPECT_TRUE(f.group->checkChanges_s());
    // The pass moves changed templates to state 4 and the untouched one to state 3, whether or not
    // they have a display list.
    EXPECT_EQ(changed->changeState(), 4);
    EXPECT_EQ(changedWithoutList->changeState(), 4);
    EXPECT_EQ(f.templates.at(2)->changeState(), 3);
    EXPECT_EQ(f.group->staleDisplayLists, QSet<quint32>{changed->objectId()});

    Fixture quiet(2);
    // The result tells whether something had changed, so a settled group has to answer false and
    // leave the stale set empty.
    EXPECT_FALSE(quiet.group->checkChanges_s());
    EXPECT_TRUE(quiet.group->staleDisplayLists.isEmpty());
}

TEST(StrokesGroup, UpdatePassRaisesTheMaskFlag)
{
    struct Case
    {
        bool transparent;
        bool edge;
        bool before;
        bool after;
    };
    // The flag goes up for an opaque mask or for an edge template, even if that is only the second
    // one. The last row shows that the pass does not lower a flag that was already up.
    const Case cases[] = {
        {true, false, false, false},
        {false, false, false, true},
        {true, true, false, true},
        {true, false, true, true},
    };
    for (const Case& c : cases) {
        Fixture f(2);
        f.group->setTransparentMask(c.transparent);
        f.templates.at(1)->is_edge = c.edge;
        f.group->setMaskChanged(c.before);
        f.group->update_s();
        EXPECT_EQ(f.group->isMaskChanged(), c.after) << c.transparent << c.edge << c.before;
    }
}

// ------------------------------------------------------- hits and input

TEST(StrokesGroup, HitsOnATemplateAnswerTheGroup)
{
    Fixture f(2);
    f.templates.at(1)->add(line(QPointF(0, 0), QPointF(10, 10)));
    f.group->setTransform(QTransform::fromTranslate(3, 4));

    ObjectInfo info;
    info.distance = 1.0;
    // The group is moved by (3, 4), so the point becomes (2, 1.5) in its own coordinates. That is
    // 0.5 / sqrt(2), about 0.35, from the line y = x and within the distance of 1.0 passed in.
    ASSERT_TRUE(f.group->getHitObject(QPointF(5, 5.5), info));
    // The template is found but the group is reported, together with the group's transform and a
    // distance of 0 instead of the measured one.
    EXPECT_EQ(info.object, TGraphicsBase(f.group));
    EXPECT_DOUBLE_EQ(info.distance, 0.0);
    EXPECT_EQ(info.transform, QTransform::fromTranslate(3, 4));

    ObjectInfo miss;
    miss.distance = 1.0;
    // The point becomes (6, -2), about 5.7 from the line and beyond the limit. On a miss the
    // object has to stay null.
    EXPECT_FALSE(f.group->getHitObject(QPointF(9, 2), miss));
    EXPECT_TRUE(miss.object.isNull());

    TGraphicsBase out;
    EXPECT_FALSE(f.group->findClickAcceptor(nullptr, out));
    EXPECT_FALSE(f.group->findDblClickAcceptor(nullptr, out));
    EXPECT_FALSE(f.group->findDragAcceptor(nullptr, out));
    EXPECT_FALSE(f.group->findHoverAcceptor(nullptr, out));
    EXPECT_TRUE(out.isNull());
}

// ---------------------------------------------------------------- transforms

TEST(StrokesGroup, TransformChangeFlagsEverythingButTheSources)
{
    Fixture f(2);
    f.group->transformChanged();
    // Moving or scaling the group leaves the source strokes usable, so step 1 is missing from the
    // list.
    EXPECT_EQ(f.flags(), cascade({2, 8, 4, 32}));
    EXPECT_EQ(f.flags() & Sources, 0);
    EXPECT_EQ(f.group->changeState(), 0);
}

TEST(StrokesGroup, ApplyTransformMovesTheTemplatesAndDropsTheGroupsOwn)
{
    Fixture f(2);
    const QTransform rotation = QTransform().rotate(30);
    f.templates.at(0)->setTransform(rotation);
    f.settle();

    // With an identity argument and no transform on the group there is nothing to do, so neither
    // flags nor states may move.
    f.group->applyTransform(QTransform());
    EXPECT_EQ(f.flags(), 0);
    EXPECT_EQ(f.group->changeState(), 0);
    EXPECT_EQ(f.templates.at(0)->transform(), rotation);

    const QTransform move = QTransform::fromTranslate(5, 7);
    f.group->setTransform(QTransform::fromScale(2, 2));
    f.settle();
    f.group->applyTransform(move);
    EXPECT_TRUE(f.group->transform().isIdentity());
    // The rotation comes first and the move after it. The group's own scale of 2 is not in the
    // product: it is dropped and not passed on, so a caller who wants to keep it has to include it
    // in the argument.
    EXPECT_EQ(f.templates.at(0)->transform(), rotation * move);
    EXPECT_EQ(f.templates.at(1)->transform(), move);
    EXPECT_EQ(f.flags(), cascade({1}));
    EXPECT_EQ(f.group->changeState(), 2);

    // An identity argument still drops the group's own transform.
    f.group->setTransform(QTransform::fromScale(3, 3));
    f.settle();
    f.group->applyTransform(QTransform());
    EXPECT_TRUE(f.group->transform().isIdentity());
    EXPECT_EQ(f.templates.at(1)->transform(), move);
    // The templates stay where they were but are flagged all the same, because losing the group's
    // scale of 3 changes how they appear.
    EXPECT_EQ(f.flags(), cascade({1}));
}

// ------------------------------------------------------------------ mementos

TEST(StrokesGroup, MementoHoldsTheChildListOnly)
{
    Fixture f(3);
    const TLinearStrokesTemplate inner = f.templates.at(1);
    inner->add(line(QPointF(0, 0), QPointF(1, 1)));
    // The memento refers to the same template objects as the group, not to copies, and holds no
    // nested mementos. That is why the strokes cleared below do not come back.
    const QSharedDataPointer<GraphicsGroupMemento> memento = f.group->createMemento();
    EXPECT_EQ(memento->children, f.group->children());
    EXPECT_TRUE(memento->mementos.isEmpty());

    f.group->removeTemplate(inner);
    inner->clear();
    f.group->setMemento(memento);
    EXPECT_EQ(f.group->children(), memento->children);
    // The template's own strokes are not restored by the group.
    EXPECT_EQ(inner->getChildsCount(), 0);

    f.group->setChangeState(0);
    // Restoring a list that is already in place must leave it as it is, without doubling or
    // dropping children.
    f.group->setMemento(memento);
    EXPECT_EQ(f.group->children(), memento->children);
}

// ------------------------------------------------------------------ progress

TEST(StrokesGroup, ProgressRelayAddsItsOffset)
{
    TStrokesGroup group;
    RenderingProgressNotifier* notifier = group->progressNotifier();
    ASSERT_NE(notifier, nullptr);
    // The group hands out the same notifier on every call, so connections and the offset set on it
    // stay in effect.
    EXPECT_EQ(group->progressNotifier(), notifier);
    EXPECT_EQ(notifier->offset(), 0);
    QList<int> seen;
    QObject::connect(notifier, &RenderingProgressNotifier::renderingProgress,
                     [&seen](int value) { seen.append(value); });
    notifier->continueProgress(5);
    notifier->setOffset(100);
    notifier->continueProgress(20);
    // The offset is added to each value at the time it is sent: 5 + 0 gives 5, then 20 + 100 gives
    // 120. A change of offset does not affect values already sent.
    EXPECT_EQ(seen, (QList<int>{5, 120}));
}
