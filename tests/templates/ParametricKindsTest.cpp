/*
 * Checks the wave, circle, radial and spiral templates wherever their own parameters pass through:
 * creation and cloning, preferences, properties with their rebuild flags, the properties code, the
 * XML element, the old binary stream, and builds from odd values. Most tests loop over a table
 * with a row per kind or property, using makeKind for a template without a current document and
 * linearOf to reach the parameters shared with the linear template. Values are often set or
 * compared in the fields directly, so that setters, getters and readers are tested apart from each
 * other.
 */
#include "templates/TCircleStrokesTemplate.h"
#include "templates/TRadialStrokesTemplate.h"
#include "templates/TSigmoidStrokesTemplate.h"
#include "templates/TSpiralStrokesTemplate.h"

#include "KindTestSupport.h"
#include "TemplateTestSupport.h"

#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "support/ObjStreamBuilder.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>

using namespace kindtest;
using templatetest::cascade;
using templatetest::flagsOf;
using testsupport::StreamBuilder;

namespace {

const unsigned int WaveType = 0x1001102u;
const unsigned int CircleType = 0x1001103u;
const unsigned int RadialType = 0x1001104u;
const unsigned int SpiralType = 0x1001105u;
// A type added here also needs a case in makeKind, which otherwise returns a default-constructed
// handle that the loops would go on to use.
const unsigned int KindTypes[] = {WaveType, CircleType, RadialType, SpiralType};

// Kinds share ids where they share a meaning: the centre ids serve circle, spiral and radial
// alike, and the first four are the linear template's parameters.
enum : unsigned int {
    PropInterval = 0x11000001u,
    PropAngle = 0x11000002u,
    PropVertDisp = 0x11000003u,
    PropDispersion = 0x11000004u,
    PropAmplitudeStart = 0x11000005u,
    PropAmplitudeEnd = 0x11000006u,
    PropPeriod = 0x11000007u,
    PropPhase = 0x11000008u,
    PropCenterX = 0x11000009u,
    PropCenterY = 0x1100000au,
    PropRadius = 0x1100000bu,
    PropAuto = 0x1100000cu,
    PropAutoRnd = 0x1100000du
};

// The concrete handle is converted to the base handle on return. The data keeps its own type,
// which is why objectType and dynamic_cast still tell the kinds apart.
TStrokesTemplate makeKind(unsigned int type)
{
    CurrentDocumentScope none{TGraphicsBase()};
    switch (type) {
    case WaveType: return TSigmoidStrokesTemplate();
    case CircleType: return TCircleStrokesTemplate();
    case RadialType: return TRadialStrokesTemplate();
    case SpiralType: return TSpiralStrokesTemplate();
    default: return TStrokesTemplate();
    }
}

// Gives null for data not built on the linear template, so a non-null result doubles as a check of
// the inheritance.
LinearStrokesTemplateData* linearOf(const TStrokesTemplate& t)
{
    return dynamic_cast<LinearStrokesTemplateData*>(t.data());
}

// The preferences of this process go to a folder of their own.
class ScratchSettings
{
public:
    ScratchSettings()
    {
        // setPath does not affect settings objects that already exist, so it comes before the
        // first one made here. The clear that follows makes sure the test begins with no saved
        // values.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _dir.path());
        QSettings(QStringLiteral("quillion_config")).clear();
    }

private:
    // Deletes the folder when destroyed, so this object must live as long as the test uses the
    // preferences.
    QTemporaryDir _dir;
};

// The element's name comes from the object's type code, so one helper serves all the kinds.
QDomElement elementOf(const TGraphicsBase& object, QDomDocument& doc)
{
    StorageData storage;
    return object->createDomElement(TObjects::typeToStr(object->objectType()), doc, &storage);
}

// Goes through the environment's general reader without naming a kind, so the kind of the result
// has to come from the element itself.
TStrokesTemplate readBack(QDomElement element)
{
    StorageData storage;
    CurrentDocumentScope none{TGraphicsBase()};
    return TStrokesTemplate(TGraphicsBase(vEnvironment::readObject(element, &storage)));
}

} // namespace

// ------------------------------------------------------------- the kinds

TEST(ParametricKinds, AreMadeByTheirCodesWithTheirCaptionsAndCloneIntoTheirOwnKind)
{
    const struct
    {
        unsigned int type;
        const char* element;
        const char* caption;
    } kinds[] = {{WaveType, "SigmoidStrokesTmpl", "Wave"},
                 {CircleType, "CircleStrokesTmpl", "Circle"},
                 {RadialType, "RadialStrokesTmpl", "Radial"},
                 {SpiralType, "SpiralStrokesTmpl", "Spiral"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.caption);
        const TStrokesTemplate made = makeKind(k.type);
        EXPECT_EQ(made->objectType(), k.type);
        EXPECT_EQ(made->caption(), QString::fromLatin1(k.caption));
        EXPECT_EQ(TObjects::typeToStr(k.type), QString::fromLatin1(k.element));

        TGraphicsPersistent created;
        {
            CurrentDocumentScope none{TGraphicsBase()};
            created = TObjects::createObject(k.type);
        }
        ASSERT_FALSE(created.isNull());
        EXPECT_EQ(created->objectType(), k.type);
        EXPECT_NE(linearOf(TStrokesTemplate(TGraphicsBase(created))), nullptr);

        GraphicsData* fresh = made->createData();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->objectType(), k.type);
        // createData hands over a raw pointer that belongs to the caller.
        delete fresh;

        // Declared outside the block so that the clone outlives the scope it was made in.
        TGraphicsBase clone;
        {
            CurrentDocumentScope none{TGraphicsBase()};
            clone = made->cloneStrokes();
        }
        ASSERT_FALSE(clone.isNull());
        EXPECT_EQ(clone->objectType(), k.type);
        const TStrokesTemplate c(clone);
        EXPECT_TRUE(c->is_clone_strokes);
        // The clone has to refer to the very template it came from, not to a copy.
        EXPECT_EQ(c->sourceTemplate.data(), made.data());
    }
    // The spiral is a circle with a different generator.
    EXPECT_NE(dynamic_cast<CircleStrokesTemplateData*>(makeKind(SpiralType).data()), nullptr);
}

TEST(ParametricKinds, TheWaveTakesItsFirstValuesFromThePreferences)
{
    ScratchSettings scratch;
    {
        // With empty preferences the constructor falls back to 30, 30, 3 and 0. The XML reader has
        // other defaults for missing attributes: 10, 0, 1 and 0.
        const TSigmoidStrokesTemplate t = make<TSigmoidStrokesTemplate>();
        EXPECT_EQ(t->amplitude_start, 30.0);
        EXPECT_EQ(t->amplitude_end, 30.0);
        EXPECT_EQ(t->period, 3.0);
        EXPECT_EQ(t->phase, 0.0);
    }
    vEnvironment::setPropertyDouble(PropAmplitudeStart, 12.0);
    vEnvironment::setPropertyDouble(PropAmplitudeEnd, 4.5);
    vEnvironment::setPropertyDouble(PropPeriod, 7.0);
    vEnvironment::setPropertyDouble(PropPhase, -20.0);
    // The preferences act on construction, so a new template is made after the values have been
    // written.
    const TSigmoidStrokesTemplate t = make<TSigmoidStrokesTemplate>();
    EXPECT_EQ(t->amplitude_start, 12.0);
    EXPECT_EQ(t->amplitude_end, 4.5);
    EXPECT_EQ(t->period, 7.0);
    EXPECT_EQ(t->phase, -20.0);
}

TEST(ParametricKinds, EveryFieldOfTheRadialKindStartsKnown)
{
    // Built over bytes that are anything but zero, so that a field left
    // unset would show.
    alignas(RadialStrokesTemplateData) unsigned char bytes[sizeof(RadialStrokesTemplateData)];
    std::memset(bytes, 0xa5, sizeof bytes);
    RadialStrokesTemplateData* d = nullptr;
    {
        CurrentDocumentScope none{TGraphicsBase()};
        // Without parentheses the object is default-initialised, and a field that no constructor
        // or initialiser sets keeps the 0xa5 bytes. Writing RadialStrokesTemplateData() instead
        // could zero the memory first and hide such a field.
        d = new (bytes) RadialStrokesTemplateData;
    }
    EXPECT_EQ(d->cx, 0.0);
    EXPECT_EQ(d->cy, 0.0);
    EXPECT_EQ(d->r0, 0.0);
    EXPECT_FALSE(d->is_auto);
    EXPECT_FALSE(d->auto_rnd);
    EXPECT_EQ(d->interval, 2.83);
    EXPECT_EQ(d->angle, 0.0);
    EXPECT_EQ(d->vert_disp, 0.0);
    EXPECT_EQ(d->dispersion, 0.0);
    // An object placed in a local buffer has no delete; its destructor must be called by hand
    // while the buffer still exists.
    d->~RadialStrokesTemplateData();
}

// -------------------------------------------------------------- properties

namespace {

struct OwnProperty
{
    unsigned int type;
    unsigned int id;
    // Reads the member itself, so the setter is tested apart from the getter; flags come back as
    // 1.0 or 0.0.
    std::function<double(StrokesTemplateData*)> field;
    bool flag;
};

// The cast is not checked at run time, so a table row must pair this reader with the wave type;
// the same holds for the readers below and their kinds.
double waveField(StrokesTemplateData* t, double SigmoidStrokesTemplateData::*m)
{
    return static_cast<SigmoidStrokesTemplateData*>(t)->*m;
}

double circleField(StrokesTemplateData* t, double CircleStrokesTemplateData::*m)
{
    return static_cast<CircleStrokesTemplateData*>(t)->*m;
}

double radialField(StrokesTemplateData* t, double RadialStrokesTemplateData::*m)
{
    return static_cast<RadialStrokesTemplateData*>(t)->*m;
}

double radialFlag(StrokesTemplateData* t, bool RadialStrokesTemplateData::*m)
{
    return static_cast<RadialStrokesTemplateData*>(t)->*m ? 1.0 : 0.0;
}

} // namespace

TEST(ParametricKinds, OwnPropertiesAreReadAndSetAndAChangeRebuildsTheSources)
{
    using std::placeholders::_1;
    // The spiral rows use the circle's reader because the spiral's data derives from the circle's.
    const OwnProperty props[] = {
        {WaveType, PropAmplitudeStart, std::bind(waveField, _1, &SigmoidStrokesTemplateData::amplitude_start), false},
        {WaveType, PropAmplitudeEnd, std::bind(waveField, _1, &SigmoidStrokesTemplateData::amplitude_end), false},
        {WaveType, PropPeriod, std::bind(waveField, _1, &SigmoidStrokesTemplateData::period), false},
        {WaveType, PropPhase, std::bind(waveField, _1, &SigmoidStrokesTemplateData::phase), false},
        {CircleType, PropCenterX, std::bind(circleField, _1, &CircleStrokesTemplateData::cx), false},
        {CircleType, PropCenterY, std::bind(circleField, _1, &CircleStrokesTemplateData::cy), false},
        {SpiralType, PropCenterX, std::bind(circleField, _1, &CircleStrokesTemplateData::cx), false},
        {SpiralType, PropCenterY, std::bind(circleField, _1, &CircleStrokesTemplateData::cy), false},
        {RadialType, PropCenterX, std::bind(radialField, _1, &RadialStrokesTemplateData::cx), false},
        {RadialType, PropCenterY, std::bind(radialField, _1, &RadialStrokesTemplateData::cy), false},
        {RadialType, PropRadius, std::bind(radialField, _1, &RadialStrokesTemplateData::r0), false},
        {RadialType, PropAuto, std::bind(radialFlag, _1, &RadialStrokesTemplateData::is_auto), true},
        {RadialType, PropAutoRnd, std::bind(radialFlag, _1, &RadialStrokesTemplateData::auto_rnd), true},
    };
    for (const OwnProperty& p : props) {
        SCOPED_TRACE(p.id);
        SCOPED_TRACE(p.type);
        const TStrokesTemplate t = makeKind(p.type);
        StrokesTemplateData* d = t.data();
        d->setChangeState(0);
        // -12.75 is exact in binary, so plain equality works, and it shows that these setters
        // accept negative values, even for the period and the radius.
        const double value = p.flag ? 1.0 : -12.75;
        if (p.flag)
            d->setPropertyBool(p.id, true);
        else
            d->setPropertyDouble(p.id, value);
        EXPECT_EQ(p.field(d), value);
        if (p.flag)
            EXPECT_TRUE(d->getPropertyBool(p.id, false));
        else
            EXPECT_EQ(d->getPropertyDouble(p.id, 99.0), value);
        EXPECT_EQ(flagsOf(d), cascade({1}));
        EXPECT_NE(d->changeState(), 0);

        // The same value again changes nothing.
        d->needSources = d->needContinuity = d->needBasrelief = d->needThickness = d->needColors = false;
        // The rebuild flags and the change state are both cleared, so anything raised below comes
        // from the repeated call.
        d->setChangeState(0);
        if (p.flag)
            d->setPropertyBool(p.id, true);
        else
            d->setPropertyDouble(p.id, value);
        EXPECT_EQ(flagsOf(d), 0);
        EXPECT_EQ(d->changeState(), 0);
    }

    // The linear parameters still answer through each kind.
    for (unsigned int type : KindTypes) {
        const TStrokesTemplate t = makeKind(type);
        t->setPropertyDouble(PropInterval, 2.0);
        // 2 mm become 2.0 * 2.83 = 5.66 units in the field, and the getter turns them back into 2.
        EXPECT_EQ(linearOf(t)->interval, 2.0 * 2.83);
        EXPECT_DOUBLE_EQ(t->getPropertyDouble(PropInterval, 0.0), 2.0);
        t->setPropertyDouble(PropVertDisp, 30.0);
        EXPECT_EQ(linearOf(t)->vert_disp, 30.0);
    }
}

TEST(ParametricKinds, SwitchingTheRingsAlwaysRebuildsEverything)
{
    const TRadialStrokesTemplate t = make<TRadialStrokesTemplate>();
    // The second true repeats the current value. Unlike setPropertyBool, which ignores a repeat,
    // setAuto has to raise the flags again.
    for (bool on : {true, true, false}) {
        t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
        t->setChangeState(0);
        t.setAuto(on);
        EXPECT_EQ(t.isAuto(), on);
        EXPECT_EQ(t->is_auto, on);
        EXPECT_EQ(flagsOf(t.data()), cascade({47}));
        EXPECT_NE(t->changeState(), 0);
    }
}

TEST(ParametricKinds, ListTheirOwnPropertiesAndClonesFewerOrNone)
{
    const TLinearStrokesTemplate linear = make<TLinearStrokesTemplate>();
    const QList<unsigned int> base = linear->getPropertiesList();
    TGraphicsBase linearClone;
    {
        CurrentDocumentScope none{TGraphicsBase()};
        linearClone = linear->cloneStrokes();
    }
    // What a clone of the plain linear template lists. Clones of the wave and the circle must list
    // exactly the same, those of the radial and the spiral nothing.
    const QList<unsigned int> cloneBase = TStrokesTemplate(linearClone)->getPropertiesList();
    // Removing the angle would prove nothing if the base list did not contain it.
    ASSERT_TRUE(base.contains(PropAngle));
    auto without = [](QList<unsigned int> list) {
        list.removeAll(PropAngle);
        return list;
    };

    // QList equality compares the order as well. The three round kinds drop the angle; the radial
    // puts both centre ids in front, while the spiral has the x centre first and the y centre
    // last.
    const struct
    {
        unsigned int type;
        QList<unsigned int> own;
        QList<unsigned int> clone;
    } lists[] = {
        {WaveType, base + QList<unsigned int>{PropAmplitudeStart, PropAmplitudeEnd, PropPeriod, PropPhase}, cloneBase},
        {CircleType, without(base + QList<unsigned int>{PropCenterX, PropCenterY}), cloneBase},
        {RadialType,
         without(QList<unsigned int>{PropCenterX, PropCenterY} + base)
             + QList<unsigned int>{PropRadius, PropAuto, PropAutoRnd},
         {}},
        {SpiralType, without(QList<unsigned int>{PropCenterX} + base + QList<unsigned int>{PropCenterY}), {}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.type);
        const TStrokesTemplate t = makeKind(l.type);
        EXPECT_EQ(t->getPropertiesList(), l.own);
        TGraphicsBase clone;
        {
            CurrentDocumentScope none{TGraphicsBase()};
            clone = t->cloneStrokes();
        }
        EXPECT_EQ(TStrokesTemplate(clone)->getPropertiesList(), l.clone);
    }
}

TEST(ParametricKinds, PropertiesCodesKeyTheKindAndItsParameters)
{
    // The type code times 10^9 wrapped to 32 bits, then the parameters.
    auto code = [](unsigned int type, std::initializer_list<double> terms) {
        // The product is formed in 64 bits and then reduced. The terms are summed as doubles and
        // the fraction is cut off once at the end, so fractions from several parameters can add
        // up.
        double sum = double((quint64(type) * 1000000000ull) % 4294967296ull);
        for (double term : terms)
            sum += term;
        return qint64(std::trunc(sum));
    };
    const TSigmoidStrokesTemplate wave = make<TSigmoidStrokesTemplate>();
    wave->angle = 12.0;
    wave->interval = 3.0;
    wave->vert_disp = 25.0;
    wave->dispersion = 0.5;
    wave->amplitude_start = 7.0;
    wave->amplitude_end = 2.0;
    wave->period = 4.0;
    wave->phase = 45.0;
    // The terms come to 1,255,122,850: 12 * 1e8 for the angle, 3 * 1e7 for the interval, 25 * 1e6
    // for the shift, 50,000 for the dispersion, 70,000 and 2,000 for the amplitudes, 400 for the
    // period and 450 for the phase.
    EXPECT_EQ(wave->propertiesCode(),
              code(WaveType, {12e8, 3e7, 25e6, 0.5e5, 7e4, 2e3, 400.0, 450.0}));

    for (unsigned int type : {CircleType, SpiralType}) {
        const TStrokesTemplate t = makeKind(type);
        auto* d = static_cast<CircleStrokesTemplateData*>(t.data());
        d->interval = 4.0;
        d->cx = 3.0;
        d->cy = -2.0;
        // Circle and spiral use the same weights, so with equal parameters only the type part
        // keeps their codes apart.
        EXPECT_EQ(d->propertiesCode(), code(type, {0.0, 4e7, 0.0, 0.0, 3e4, -200.0}));
    }

    const TRadialStrokesTemplate radial = make<TRadialStrokesTemplate>();
    radial->interval = 2.0;
    radial->cx = 1.0;
    radial->cy = 5.0;
    radial->is_auto = true;
    radial->auto_rnd = true;
    // The centre adds 1 * 10,000 and 5 * 100, is_auto adds 10 and auto_rnd 1; the zeros are angle,
    // shift and dispersion at their defaults.
    const qint64 radialCode = code(RadialType, {0.0, 2e7, 0.0, 0.0, 1e4, 500.0, 10.0, 1.0});
    EXPECT_EQ(radial->propertiesCode(), radialCode);
    radial->r0 = 9.0;
    EXPECT_EQ(radial->propertiesCode(), radialCode) << "the inner radius is not keyed";
    radial->auto_rnd = false;
    // Clearing auto_rnd takes away its term of 1, while the changed radius still leaves no trace.
    EXPECT_EQ(radial->propertiesCode(), radialCode - 1);
}

// ------------------------------------------------------------------- XML

TEST(ParametricKindsXml, EveryFieldIsWrittenInItsFormatAndReadBack)
{
    const TSigmoidStrokesTemplate wave = make<TSigmoidStrokesTemplate>();
    // Picked to show rounding: 12.345678 is saved as 12.35, while the radial's 1.23456 becomes
    // 1.2346 and its 4.00004 becomes 4.
    wave->amplitude_start = 12.345678;
    wave->amplitude_end = -3.5;
    wave->period = 2.25;
    wave->phase = 90.0;
    const TCircleStrokesTemplate circle = make<TCircleStrokesTemplate>();
    circle->cx = 7.125;
    circle->cy = -2.5;
    const TSpiralStrokesTemplate spiral = make<TSpiralStrokesTemplate>();
    spiral->cx = -1.75;
    spiral->cy = 11.0;
    const TRadialStrokesTemplate radial = make<TRadialStrokesTemplate>();
    radial->cx = 1.23456;
    radial->cy = -6.5;
    radial->r0 = 4.00004;
    radial->is_auto = true;
    radial->auto_rnd = false;
    const TStrokesTemplate all[] = {wave, circle, spiral, radial};
    for (const TStrokesTemplate& t : all) {
        linearOf(t)->angle = 33.0;
        linearOf(t)->interval = 4.5;
        linearOf(t)->vert_disp = 12.5;
        linearOf(t)->dispersion = 0.25;
    }

    struct Saved
    {
        const char* attribute;
        const char* text;
        unsigned int id;
        bool flag;
    };
    struct Expected
    {
        TStrokesTemplate t;
        QVector<Saved> saved;
    };
    const Expected expected[] = {
        {wave,
         {{"amplitude_start", "12.35", PropAmplitudeStart, false},
          {"amplitude_end", "-3.5", PropAmplitudeEnd, false},
          {"period", "2.25", PropPeriod, false},
          {"phase", "90", PropPhase, false}}},
        {circle, {{"cx", "7.125", PropCenterX, false}, {"cy", "-2.5", PropCenterY, false}}},
        {spiral, {{"cx", "-1.75", PropCenterX, false}, {"cy", "11", PropCenterY, false}}},
        {radial,
         {{"cx", "1.2346", PropCenterX, false},
          {"cy", "-6.5", PropCenterY, false},
          {"r0", "4", PropRadius, false},
          {"auto", "1", PropAuto, true},
          {"auto_rnd", "0", PropAutoRnd, true}}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.t->objectType());
        QDomDocument doc;
        const QDomElement element = elementOf(e.t, doc);
        EXPECT_EQ(element.attribute(QStringLiteral("angle")), QStringLiteral("33"));
        const TStrokesTemplate back = readBack(element);
        ASSERT_FALSE(back.isNull());
        ASSERT_EQ(back->objectType(), e.t->objectType());
        EXPECT_EQ(linearOf(back)->angle, 33.0);
        EXPECT_EQ(linearOf(back)->interval, 4.5);
        EXPECT_EQ(linearOf(back)->vert_disp, 12.5);
        EXPECT_EQ(linearOf(back)->dispersion, 0.25);
        for (const Saved& f : e.saved) {
            SCOPED_TRACE(f.attribute);
            EXPECT_EQ(element.attribute(QString::fromLatin1(f.attribute)), QString::fromLatin1(f.text));
            // The expectation comes from the saved text and not from the original field, because
            // saving drops digits: the wave's start amplitude is read back as 12.35.
            const double value = QString::fromLatin1(f.text).toDouble();
            // The fallback passed for a flag is the opposite of the expected value, so a property
            // that goes unanswered fails the check.
            if (f.flag)
                EXPECT_EQ(back->getPropertyBool(f.id, value == 0.0), value != 0.0);
            else
                EXPECT_EQ(back->getPropertyDouble(f.id, -999.0), value);
        }

        // Saving what was read gives the very same element.
        QDomDocument doc2;
        // A second save must not round any further: 12.35 has to be written as 12.35 again.
        const QDomElement again = elementOf(back, doc2);
        for (int i = 0; i < element.attributes().count(); ++i) {
            const QDomAttr a = element.attributes().item(i).toAttr();
            // The object's id is left out of the comparison by value; the count check after the
            // loop still includes it.
            if (a.name() == QLatin1String("object_id"))
                continue;
            EXPECT_EQ(again.attribute(a.name()), a.value()) << a.name().toStdString();
        }
        EXPECT_EQ(again.attributes().count(), element.attributes().count());
    }
}

TEST(ParametricKindsXml, MissingAttributesTakeTheReadersDefaults)
{
    for (unsigned int type : KindTypes) {
        SCOPED_TRACE(type);
        QDomDocument doc;
        QDomElement element = doc.createElement(TObjects::typeToStr(type));
        // The element carries nothing but its kind, so the parameters have to come from the
        // reader.
        element.setAttribute(QStringLiteral("type"), QString::number(type));
        const TStrokesTemplate t = readBack(element);
        ASSERT_FALSE(t.isNull());
        ASSERT_EQ(t->objectType(), type);
        switch (type) {
        case WaveType: {
            const TSigmoidStrokesTemplate w(t);
            EXPECT_EQ(w->amplitude_start, 10.0);
            EXPECT_EQ(w->amplitude_end, 0.0);
            EXPECT_EQ(w->period, 1.0);
            EXPECT_EQ(w->phase, 0.0);
            break;
        }
        case CircleType:
        case SpiralType: {
            // One branch serves both types, as the spiral's data is also a circle's data and fits
            // this handle.
            const TCircleStrokesTemplate c(t);
            EXPECT_EQ(c->cx, 0.0);
            EXPECT_EQ(c->cy, 0.0);
            break;
        }
        // Given the values in KindTypes, only the radial type is left for this branch.
        default: {
            const TRadialStrokesTemplate r(t);
            EXPECT_EQ(r->cx, 0.0);
            EXPECT_EQ(r->cy, 0.0);
            EXPECT_EQ(r->r0, 0.0);
            EXPECT_FALSE(r->is_auto);
            EXPECT_FALSE(r->auto_rnd);
        }
        }
        EXPECT_EQ(linearOf(t)->interval, 2.83);
    }
}

// ------------------------------------------------------------ old stream

namespace {

const qint32 KindClass = 7;

// A template record as the old writer laid it out, with no rendered or
// source strokes, then the kind's own part.
StreamBuilder kindRecord(const QByteArray& className, const std::function<void(StreamBuilder&)>& own)
{
    // The shared template part comes first, then the linear part, then the kind's own; the order
    // of the writes is the layout of the record.
    StreamBuilder s = kindtest::oldTemplateRecord(className, KindClass, "old kind");
    // The linear part.
    s.ext(30.0).ext(5.66).boolean(true).boolean(false).boolean(true);
    // These six integers and the three booleans before them are not compared in the tests below,
    // but they must be present so that the values after them are read from the right place.
    for (int i = 0; i < 6; ++i)
        s.i32(100 + i);
    // The tests expect 25.0 as the shift and 0.5 as the dispersion; the third number is not
    // compared.
    s.ext(25.0).ext(0.5).ext(77.0);
    own(s);
    return s;
}

struct StreamKind
{
    const char* className;
    unsigned int type;
    // Writes the values that check then expects, so the two must be edited together.
    std::function<void(StreamBuilder&)> own;
    std::function<void(const TStrokesTemplate&)> check;
};

QVector<StreamKind> streamKinds()
{
    return {
        {"TSigmoidStrokesTemplate", WaveType,
         [](StreamBuilder& s) {
             s.ext(12.5).ext(-4.25).ext(2.5).ext(45.0);
             // Four booleans follow the wave's four numbers. The check does not look at them, yet
             // the record is incomplete without them.
             s.boolean(true).boolean(false).boolean(true).boolean(true);
         },
         [](const TStrokesTemplate& t) {
             const TSigmoidStrokesTemplate w(t);
             EXPECT_EQ(w->amplitude_start, 12.5);
             EXPECT_EQ(w->amplitude_end, -4.25);
             EXPECT_EQ(w->period, 2.5);
             EXPECT_EQ(w->phase, 45.0);
         }},
        {"TCircleStrokesTemplate", CircleType, [](StreamBuilder& s) { s.ext(3.5).ext(-2.25); },
         [](const TStrokesTemplate& t) {
             EXPECT_EQ(TCircleStrokesTemplate(t)->cx, 3.5);
             EXPECT_EQ(TCircleStrokesTemplate(t)->cy, -2.25);
         }},
        {"TSpiralStrokesTemplate", SpiralType, [](StreamBuilder& s) { s.ext(-8.0).ext(0.125); },
         [](const TStrokesTemplate& t) {
             EXPECT_EQ(TSpiralStrokesTemplate(t)->cx, -8.0);
             EXPECT_EQ(TSpiralStrokesTemplate(t)->cy, 0.125);
         }},
        {"TRadialStrokesTemplate", RadialType,
         [](StreamBuilder& s) { s.ext(1.5).ext(-2.5).ext(4.75).boolean(true).boolean(true).boolean(false); },
         [](const TStrokesTemplate& t) {
             // Both flags are written as true, so neither can have been left at its initial false;
             // a third boolean, false, follows them in the record.
             const TRadialStrokesTemplate r(t);
             EXPECT_EQ(r->cx, 1.5);
             EXPECT_EQ(r->cy, -2.5);
             EXPECT_EQ(r->r0, 4.75);
             EXPECT_TRUE(r->is_auto);
             EXPECT_TRUE(r->auto_rnd);
         }},
    };
}

} // namespace

TEST(ParametricKindsStream, OldRecordsGiveTheKindWithItsFields)
{
    for (const StreamKind& k : streamKinds()) {
        SCOPED_TRACE(k.className);
        // Declared outside the block, since the object is examined after the scope used for
        // reading has ended.
        TGraphicsPersistent root;
        {
            CurrentDocumentScope none{TGraphicsBase()};
            ASSERT_TRUE(testsupport::readRoot(kindRecord(k.className, k.own).build(), root));
        }
        ASSERT_FALSE(root.isNull());
        ASSERT_EQ(root->objectType(), k.type);
        const TStrokesTemplate t{TGraphicsBase(root)};
        EXPECT_EQ(t->caption(), QStringLiteral("old kind"));
        EXPECT_EQ(linearOf(t)->angle, 30.0);
        EXPECT_EQ(linearOf(t)->interval, 5.66);
        EXPECT_EQ(linearOf(t)->vert_disp, 25.0);
        EXPECT_EQ(linearOf(t)->dispersion, 0.5);
        EXPECT_EQ(t->base_width, 0.25);
        k.check(t);
    }
}

TEST(ParametricKindsStream, EveryCutOfARecordFailsCleanly)
{
    for (const StreamKind& k : streamKinds()) {
        SCOPED_TRACE(k.className);
        // The class table sits in the unused header texts 3 and 4, so that
        // cutting the file cuts the record and nothing else.
        StreamBuilder s = kindRecord(k.className, k.own);
        const QByteArray full = s.buildWithTableInHeader();
        ASSERT_FALSE(full.isEmpty()) << "the classes table fits the header";

        TGraphicsPersistent root;
        {
            CurrentDocumentScope none{TGraphicsBase()};
            // Reading the whole record first proves that it is valid, so the failures below are
            // due to the cut alone.
            ASSERT_TRUE(testsupport::readRoot(full, root));
        }
        ASSERT_EQ(root->objectType(), k.type);
        // Tries each shorter length, from 104 bytes up to one byte less than the whole. Each try
        // has a fresh handle and scope, and EXPECT lets the loop go on and report every length
        // that reads when it should not.
        for (int n = 104; n < full.size(); ++n) {
            TGraphicsPersistent cut;
            CurrentDocumentScope none{TGraphicsBase()};
            EXPECT_FALSE(testsupport::readRoot(full.left(n), cut)) << "cut at " << n;
        }
    }
}

// ------------------------------------------------ odd values from a file

TEST(ParametricKindsBuild, ValuesThatAreNoNumberOrOutOfRangeBuildWithoutStrayPoints)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Odd
    {
        unsigned int type;
        unsigned int id;
        double value;
    };
    // Each row sets one parameter to NaN, infinity or a huge number while the rest keep their
    // initial values, so a failure points to one parameter.
    const Odd odds[] = {
        {WaveType, PropVertDisp, nan},       {WaveType, PropDispersion, inf},   {WaveType, PropAngle, nan},
        {WaveType, PropAmplitudeStart, inf}, {WaveType, PropAmplitudeEnd, -1e308}, {WaveType, PropPhase, nan},
        {WaveType, PropPeriod, 1e300},       {WaveType, PropVertDisp, 1e300},   {CircleType, PropVertDisp, nan},
        {CircleType, PropDispersion, nan},   {CircleType, PropCenterX, inf},    {CircleType, PropVertDisp, 1e300},
        {SpiralType, PropVertDisp, nan},     {SpiralType, PropDispersion, inf}, {SpiralType, PropCenterY, -1e300},
        {RadialType, PropRadius, nan},       {RadialType, PropCenterX, 1e300},  {RadialType, PropDispersion, nan},
        {RadialType, PropVertDisp, inf},     {RadialType, PropRadius, -1e300},
    };
    for (bool rings : {false, true}) {
        for (const Odd& o : odds) {
            // The ring mode exists only for the radial kind, so the second pass repeats just its
            // five rows.
            if (rings && o.type != RadialType)
                continue;
            SCOPED_TRACE(o.value);
            SCOPED_TRACE(o.id);
            SCOPED_TRACE(o.type);
            RectForm form(60, 40);
            const TStrokesTemplate t = makeKind(o.type);
            if (rings)
                TRadialStrokesTemplate(t)->is_auto = true;
            t->setPropertyDouble(o.id, o.value);
            RenderStrokesData ctx;
            ctx.formCalculator = &form.form;
            ctx.stepMask = 63;
            t.setNeedRender(RenderSources);
            t.buildStrokes(&ctx);
            EXPECT_TRUE(allNodesFinite(t.data()));
            // With a mask of 63 the later steps run too, so the finished children are checked
            // besides the sources.
            for (int i = 0; i < t->getChildsCount(); ++i)
                for (const vNode& node : vCurve(t->childAt(i))->nodes())
                    ASSERT_TRUE(std::isfinite(node.position.x()) && std::isfinite(node.position.y()));
            // The build has to lower this flag even if the odd value leaves nothing to draw.
            EXPECT_FALSE(t->needSources);
        }
    }
}

TEST(ParametricKindsBuild, APeriodThatIsNoPositiveNumberBecomesOneHundredth)
{
    for (double period : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(period);
        const TSigmoidStrokesTemplate t = make<TSigmoidStrokesTemplate>();
        // Assigned to the field directly; the generator replaces the value and stores the
        // replacement, which can be seen afterwards.
        t->period = period;
        t->source_curves = TGraphicsGroup();
        t->_create_strokes(QRectF(0, 0, 30, 30), 3.0, 0.0);
        EXPECT_EQ(t->period, 0.01);
        EXPECT_TRUE(allNodesFinite(t.data()));
        EXPECT_GT(t->source_curves->getChildsCount(), 0);
    }
}

TEST(ParametricKindsBuild, TinyOrMissingFormsAndIntervalsOfZeroEnd)
{
    for (unsigned int type : KindTypes) {
        // A side of 0 stands for no form at all: formCalculator then keeps its initial value. The
        // sides 1e-9 and 0.3 give real forms smaller than the default interval of 2.83.
        for (double side : {0.0, 1e-9, 0.3}) {
            for (double mul : {1.0, 0.0}) {
                SCOPED_TRACE(mul);
                SCOPED_TRACE(side);
                SCOPED_TRACE(type);
                const TStrokesTemplate t = makeKind(type);
                RenderStrokesData ctx;
                ctx.intervalMul = mul;
                ctx.stepMask = 63;
                // The context holds only a raw pointer to the form, so its owner is declared here
                // to live until createStrokes has returned.
                std::unique_ptr<RectForm> form;
                if (side > 0.0) {
                    form.reset(new RectForm(side, side));
                    ctx.formCalculator = &form->form;
                }
                t->source_curves = TGraphicsGroup();
                t->createStrokes(&ctx);
                EXPECT_TRUE(allNodesFinite(t.data()));
            }
        }
    }
}
