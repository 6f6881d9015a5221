/*
 * Checks how a stroke template keeps its render flags, parameters, sources and strokes consistent
 * without running a full build. The usual test makes a linear template while no document is
 * current, resets its change state or fills some fields, calls one method and reads flags, fields
 * or children back through the handle. Two tests instead walk the concrete kinds by type code. The
 * last part adds a template to a strokes group and asks whether its thickness counts as simple,
 * which depends on the group's picture and tolerance, the template's multiplier and the current
 * document.
 */
#include "templates/TStrokesTemplate.h"

#include "TemplateTestSupport.h"

#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TCircleStrokesTemplate.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "templates/TRadialStrokesTemplate.h"
#include "templates/TSigmoidStrokesTemplate.h"
#include "templates/TSpiralStrokesTemplate.h"
#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "templates/advanced/TPeanoStrokesTemplate.h"
#include "templates/advanced/TTracedAreaTemplate.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using namespace templatetest;

namespace {

// A template built where no document is current, so the defaults do not
// depend on what another test left behind.
TLinearStrokesTemplate newTemplate()
{
    // The braces matter: with round brackets this line would declare a function taking a function,
    // and no scope object would exist. The object lives until the function returns, so the
    // constructor below still sees no current document.
    CurrentDocumentScope none{TGraphicsBase()};
    return TLinearStrokesTemplate();
}

vCurve line(QPointF a, QPointF b)
{
    return vCurve(a, b);
}

} // namespace

// ----------------------------------------------------------------- render steps

struct StepCase
{
    int step;
    // Flags expected on a template that had none before the step was raised.
    int flags;
};

class SetNeedRender : public ::testing::TestWithParam<StepCase>
{
};

// The steps do not run in the order of their numbers. Sources (1) come first, then continuity (8),
// relief (2), thickness (4) and colours (32), so raising 8 also flags 2 and 4, but raising 2
// leaves continuity alone. A number that is no known step, such as 16, 3 or -1, flags nothing and
// still marks the template changed.
TEST_P(SetNeedRender, FlagsTheStepAndEveryLaterOneAndAlwaysMarksChanged)
{
    const StepCase c = GetParam();
    TLinearStrokesTemplate t = newTemplate();
    ASSERT_EQ(flagsOf(t.data()), 0);
    // Cleared first, so that the 2 read below can come only from setNeedRender.
    t->setChangeState(0);
    t.setNeedRender(c.step);
    EXPECT_EQ(flagNames(flagsOf(t.data())), flagNames(c.flags)) << "step " << c.step;
    EXPECT_EQ(t->changeState(), 2);
    EXPECT_EQ(t.isNeedRender(), c.flags != 0);
    // The trajectory counts as outdated when sources or relief are flagged. Steps 1, 47, 8 and 2
    // give true here, while 4 and 32 leave it false although isNeedRender is true.
    EXPECT_EQ(t.needRenderTraectory(), (c.flags & (Sources | Basrelief)) != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SetNeedRender,
    ::testing::Values(StepCase{1, Sources | Continuity | Basrelief | Thickness | Colors},
                      StepCase{47, Sources | Continuity | Basrelief | Thickness | Colors},
                      StepCase{8, Continuity | Basrelief | Thickness | Colors},
                      StepCase{2, Basrelief | Thickness | Colors},
                      StepCase{4, Thickness | Colors}, StepCase{32, Colors}, StepCase{16, 0},
                      StepCase{0, 0}, StepCase{3, 0}, StepCase{63, 0}, StepCase{-1, 0}),
    [](const ::testing::TestParamInfo<StepCase>& info) {
        // A test name may hold letters, digits and underscores but no minus sign, so -1 becomes
        // "minus1".
        return std::string(info.param.step < 0 ? "minus" : "step")
            + std::to_string(std::abs(info.param.step));
    });

TEST(StrokesTemplate, TransformChangeFlagsEverythingButTheSources)
{
    TLinearStrokesTemplate t = newTemplate();
    // A moved template keeps the sources it has. They only need to be placed again, which is why
    // the flags start at continuity.
    t->setTransform(QTransform::fromTranslate(3, 4));
    EXPECT_EQ(flagsOf(t.data()), Continuity | Basrelief | Thickness | Colors);
}

TEST(StrokesTemplate, ClearRenderedDropsTheStrokesAndFlagsAll)
{
    TLinearStrokesTemplate t = newTemplate();
    t->addChild(line(QPointF(0, 0), QPointF(1, 1)));
    t->addChild(line(QPointF(0, 1), QPointF(1, 0)));
    ASSERT_EQ(t->itemsCount(), 2);
    // Dropping the strokes raises the same flags as step 1, so the next build starts again from
    // the sources.
    t->clearRendered();
    EXPECT_EQ(t->itemsCount(), 0);
    EXPECT_EQ(flagsOf(t.data()), cascade({1}));
}

// The change state moves through fixed numbers: checkChanges_s turns 2 into 4 and reports true,
// leaves 3 as it is and reports false, and reset_s takes 1 back to 0.
TEST(StrokesTemplate, ChangePassesFollowTheTemplatesOwnState)
{
    TLinearStrokesTemplate t = newTemplate();
    t->setChangeState(2);
    EXPECT_TRUE(t->checkChanges_s());
    EXPECT_EQ(t->changeState(), 4);
    t->setChangeState(3);
    EXPECT_FALSE(t->checkChanges_s());
    EXPECT_EQ(t->changeState(), 3);
    t->setChangeState(1);
    t->reset_s();
    EXPECT_EQ(t->changeState(), 0);
}

// -------------------------------------------------------------- construction

TEST(StrokesTemplate, MaximumWidthFollowsTheSingleWorkspaceDocument)
{
    // The handles are const, yet the setter below works because it changes the document behind the
    // handle and not the handle itself.
    const vDocument single(QSizeF(10, 10), 72);
    single.setSigleWorkspace(true);
    const vDocument plain(QSizeF(10, 10), 72);
    {
        CurrentDocumentScope scope(single);
        // The multiplier is picked in the constructor, so the template has to be created while the
        // scope is alive. A single-workspace document gives 0.1; an ordinary document and no
        // document at all both give 1.0.
        EXPECT_DOUBLE_EQ(TLinearStrokesTemplate()->multiplier, 0.1);
    }
    {
        CurrentDocumentScope scope(plain);
        EXPECT_DOUBLE_EQ(TLinearStrokesTemplate()->multiplier, 1.0);
    }
    EXPECT_DOUBLE_EQ(newTemplate()->multiplier, 1.0);
}

TEST(StrokesTemplate, KindsDeclareTheirStepsAndStyle)
{
    // One row of expectations per kind. The template is held through the base handle, but its data
    // keep their real class, which the dynamic_cast below relies on.
    struct Kind
    {
        TStrokesTemplate t;
        unsigned int type;
        quint32 steps;
        int style;
        int fillDetail;
        int nullInCut;
    };
    // Has to stand before the array, because the templates are constructed while the array is
    // initialised and take their defaults from the current document.
    CurrentDocumentScope none{TGraphicsBase()};
    const Kind kinds[] = {
        {TLinearStrokesTemplate(), 0x1001101u, 63, 1, 1, 1},
        {TSigmoidStrokesTemplate(), 0x1001102u, 63, 1, 1, 1},
        {TCircleStrokesTemplate(), 0x1001103u, 63, 1, 1, 1},
        {TRadialStrokesTemplate(), 0x1001104u, 63, 1, 1, 1},
        {TSpiralStrokesTemplate(), 0x1001105u, 63, 1, 1, 1},
        {THalftoneStrokesTemplate(), 0x1001106u, 59, 2, 1, 1},
        {TAutoWireFrameStrokesTemplate(), 0x1001107u, 31, 1, 1, 1},
        {TPeanoStrokesTemplate(), 0x1001108u, 63, 1, 8, 1},
        {TTracedAreaTemplate(), 0x1001109u, 17, 2, 1, -1},
        {TFreeCurveStrokesTemplate(), 0x100110au, 62, 1, 1, 1},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.type);
        EXPECT_EQ(k.t->objectType(), k.type);
        EXPECT_TRUE(StrokesTemplateData::isTemplateType(k.t->objectType()));
        EXPECT_EQ(k.t->enabledSteps, k.steps);
        EXPECT_EQ(k.t.style(), k.style);
        EXPECT_EQ(k.t->fillDetail, k.fillDetail);
        EXPECT_EQ(k.t->null_in_cut, k.nullInCut);
        // The linear, free, halftone, outlines and traced-area kinds key their own parameters too.
        const bool ownKey = dynamic_cast<LinearStrokesTemplateData*>(k.t.data())
            || dynamic_cast<FreeStrokesTemplateData*>(k.t.data()) || k.type == 0x1001106u
            || k.type == 0x1001107u || k.type == 0x1001109u;
        // A kind without parameters of its own in the key returns its bare type code as the
        // properties code, so a change there means that something new went into the key.
        if (!ownKey) {
            EXPECT_EQ(k.t->propertiesCode(), qint64(k.type));
        }
        EXPECT_EQ(flagsOf(k.t.data()), 0);
    }
}

// ---------------------------------------------------------------- the rest

TEST(StrokesTemplate, ColourFollowsTheColourMode)
{
    TLinearStrokesTemplate t = newTemplate();
    t->color_argb = 0x80123456u;
    const struct
    {
        int mode;
        unsigned int colour;
    } cases[] = {{0, 0xff000000u}, {1, 0xffffffffu}, {2, 0x80123456u},
                 {3, 0x80123456u}, {5, 0u},          {-1, 0u}};
    // Mode 0 is opaque black, 1 is opaque white, and 2 and 3 both use color_argb with its alpha.
    // Any other mode, here 5 and -1, falls back to 0, which is fully transparent.
    for (const auto& c : cases) {
        t->color_mode = c.mode;
        EXPECT_EQ(t->color(), c.colour) << "mode " << c.mode;
    }
}

// Each field set below differs from its default. A copied field is therefore seen to arrive, and
// one that is left out is seen to keep the default.
TEST(StrokesTemplate, AssignCopiesTheRenderParametersOnly)
{
    TLinearStrokesTemplate source = newTemplate();
    StrokesTemplateData* s = source.data();
    s->setCaption(QStringLiteral("source"));
    s->multiplier = 2.5;
    s->base_width = 0.3;
    s->enbl_dotted = true;
    s->color_mode = 2;
    s->color_argb = 0xff102030u;
    s->uplimit = 12;
    s->downlimit = 200;
    s->white_min_const_len = 0.7;
    s->bsrf_front = 3;
    s->thick_cup = 2;
    s->curve_cup_back = 0;
    // Not copied:
    s->width_mode = 2;
    s->dashes_cup = 4;
    s->is_edge = true;
    s->page_b = 2;
    s->wrinkles_enbl = false;
    s->style = 2;
    s->continuity_pict = TPict(QImage(2, 2, QImage::Format_RGB32), 1.0, 1.0);

    TLinearStrokesTemplate target = newTemplate();
    // With the state at 0 and no flags raised, the checks after assign show that copying
    // parameters neither marks the target changed nor asks for a new render. A caller that wants
    // one has to raise a step itself.
    target->setChangeState(0);
    target->assign(source);
    const StrokesTemplateData* d = target.data();
    EXPECT_DOUBLE_EQ(d->multiplier, 2.5);
    EXPECT_DOUBLE_EQ(d->base_width, 0.3);
    EXPECT_TRUE(d->enbl_dotted);
    EXPECT_EQ(d->color(), 0xff102030u);
    EXPECT_EQ(d->uplimit, 12);
    EXPECT_EQ(d->downlimit, 200);
    EXPECT_DOUBLE_EQ(d->white_min_const_len, 0.7);
    EXPECT_EQ(d->bsrf_front, 3);
    EXPECT_EQ(d->thick_cup, 2);
    EXPECT_EQ(d->curve_cup_back, 0);

    EXPECT_TRUE(d->caption().isEmpty());
    EXPECT_EQ(d->width_mode, 0);
    EXPECT_EQ(d->dashes_cup, 1);
    EXPECT_FALSE(d->is_edge);
    EXPECT_EQ(d->page_b, 0);
    EXPECT_TRUE(d->wrinkles_enbl);
    EXPECT_EQ(d->style, 1);
    EXPECT_TRUE(d->continuity_pict.isNull());
    EXPECT_EQ(flagsOf(d), 0);
    EXPECT_EQ(d->changeState(), 0);

    // Anything that is no template leaves it as it was.
    target->assign(line(QPointF(0, 0), QPointF(1, 1)));
    // A strokes group is a graphics object too, but it holds no template parameters, so assign
    // ignores it just like the curve.
    target->assign(TStrokesGroup());
    EXPECT_DOUBLE_EQ(d->multiplier, 2.5);
}

TEST(StrokesTemplate, ClonesShareTheSourceStrokes)
{
    TLinearStrokesTemplate source = newTemplate();
    source->multiplier = 3.0;
    source->color_mode = 3;

    // Needed around cloneStrokes as well, since the clone is a new template and is created in this
    // scope.
    CurrentDocumentScope none{TGraphicsBase()};
    const TStrokesTemplate clone(source->cloneStrokes());
    ASSERT_FALSE(clone.isNull());
    EXPECT_NE(clone.data(), source.data());
    EXPECT_EQ(clone->objectType(), 0x1001101u);
    EXPECT_TRUE(clone->is_clone_strokes);
    EXPECT_EQ(clone->sourceTemplate, TGraphicsBase(source));
    EXPECT_DOUBLE_EQ(clone->multiplier, 3.0);
    EXPECT_EQ(clone->color_mode, 3);

    TLinearStrokesTemplate other = newTemplate();
    other->setChangeState(0);
    other->setSourceTemplate(source);
    EXPECT_TRUE(other->is_clone_strokes);
    // Only the sources flag is set here. Unlike setNeedRender(1), linking a source does not raise
    // the later steps with it.
    EXPECT_EQ(flagsOf(other.data()), Sources);
    EXPECT_EQ(other->changeState(), 2);
    // A null source ends the clone state, so is_clone_strokes follows the link and needs no
    // separate reset.
    other->setSourceTemplate(TGraphicsBase());
    EXPECT_FALSE(other->is_clone_strokes);

    // Clearing drops the link to the source.
    clone->clearAll();
    EXPECT_TRUE(clone->sourceTemplate.isNull());
}

// The upper limit is kept within 0 to 254 and the lower one within 0 to 255. So 255 and 255 become
// 254 and 255, and -3 and 300 become 0 and 255. Continuity and the steps after it are flagged,
// because the limits decide where strokes break.
TEST(StrokesTemplate, BreakIntervalKeepsTheLimitsInsideTheGreyRange)
{
    const struct
    {
        int up, down, wantUp, wantDown;
    } cases[] = {{17, 200, 17, 200}, {255, 255, 254, 255}, {-3, 300, 0, 255}, {0, -1, 0, 0}};
    for (const auto& c : cases) {
        TLinearStrokesTemplate t = newTemplate();
        t->setChangeState(0);
        t->setBreakInterval(c.up, c.down);
        EXPECT_EQ(t->uplimit, c.wantUp);
        EXPECT_EQ(t->downlimit, c.wantDown);
        EXPECT_EQ(flagsOf(t.data()), cascade({8}));
        EXPECT_EQ(t->changeState(), 2);
    }
}

TEST(StrokesTemplate, RenderedStrokesAreItems)
{
    TLinearStrokesTemplate t = newTemplate();
    const vCurve a = line(QPointF(0, 0), QPointF(1, 1));
    const vCurve b = line(QPointF(0, 1), QPointF(1, 0));
    t->addChild(a);
    t->addChild(b);
    const QTransform shift = QTransform::fromTranslate(5, 5);
    // A copy goes in because itemAt takes the transform by reference. The comparison with shift
    // shows that a stroke adds nothing to it.
    QTransform tx = shift;
    EXPECT_EQ(t->itemsCount(), 2);
    EXPECT_EQ(t->itemAt(1, tx), TGraphicsBase(b));
    EXPECT_EQ(tx, shift);
    EXPECT_EQ(t->angleAt(0), 0.0);
    EXPECT_EQ(t->angleAt(1), 0.0);
    // angleAt does not count as itemAt does: 0 and 1 both give a flat angle, and index 2 gives -45
    // degrees although the items are numbered 0 and 1.
    EXPECT_DOUBLE_EQ(t->angleAt(2), -std::atan(1.0));
}

TEST(StrokesTemplate, SourcesAreScaledFromTheSourceRectangleOntoTheUnitSquare)
{
    TLinearStrokesTemplate t = newTemplate();
    // The width, height and origin all differ, so swapped axes or a forgotten offset would show.
    // With this rectangle (30, 20) maps to (0.1, 0) and (110, 45) to (0.5, 0.5).
    const QRectF r(10, 20, 200, 50);
    t->sourceRect = r;
    t->source_curves->add(line(QPointF(30, 20), QPointF(110, 45)));
    // A shape's curves are mapped too, and learn which shape they belong to.
    const vCurve inShape = line(QPointF(210, 70), QPointF(60, 30));
    const vShape shape(inShape, QPen(Qt::black), QBrush(Qt::black), 1.0);
    t->source_curves->add(shape);

    t->_adjust_source_size();

    const auto unit = [&](QPointF p) {
        return QPointF((p.x() - r.x()) / r.width(), (p.y() - r.y()) / r.height());
    };
    const struct
    {
        vCurve curve;
        // The curves are read after the adjustment. The handle inShape still refers to the curve
        // inside the shape, so it shows the mapped points, (1, 1) and (0.25, 0.2).
        QPointF from, to;
    } expected[] = {{vCurve(t->source_curves->childAt(0)), QPointF(30, 20), QPointF(110, 45)},
                    {inShape, QPointF(210, 70), QPointF(60, 30)}};
    for (const auto& e : expected) {
        const QPainterPath path = e.curve.getPath();
        const QPointF start = path.pointAtPercent(0), end = path.pointAtPercent(1);
        EXPECT_NEAR(start.x(), unit(e.from).x(), 1e-9);
        EXPECT_NEAR(start.y(), unit(e.from).y(), 1e-9);
        EXPECT_NEAR(end.x(), unit(e.to).x(), 1e-9);
        EXPECT_NEAR(end.y(), unit(e.to).y(), 1e-9);
    }
    EXPECT_EQ(t->source_curves->getChildsCount(), 2);
    // The free line leaves no entry here; the single key belongs to the shape.
    ASSERT_EQ(t->shapesById.size(), 1);
    EXPECT_EQ(t->shapesById.firstKey(), shape->objectId());
    EXPECT_EQ(inShape->dynamicProperty("shape_id").toUInt(), shape->objectId());
}

TEST(StrokesTemplate, KnownKindsHaveIconsAndOtherCodesTheEmptyOne)
{
    const QImage empty = vEnvironment::emptyIcon().image();
    for (unsigned int type = 0x1001101u; type <= 0x100110au; ++type) {
        const QPixmap icon = TStrokesTemplate::getTemplatePixmap(type);
        ASSERT_FALSE(icon.isNull()) << type;
        // Both images are brought to one format first, since QImage compares formats as well as
        // pixels and a trip through QPixmap may change the format.
        EXPECT_NE(icon.toImage().convertToFormat(QImage::Format_ARGB32),
                  empty.convertToFormat(QImage::Format_ARGB32))
            << type;
    }
    // The codes directly below and above the known range, and zero.
    for (unsigned int type : {0x1001100u, 0x100110bu, 0u}) {
        EXPECT_EQ(TStrokesTemplate::getTemplatePixmap(type).toImage().convertToFormat(
                      QImage::Format_ARGB32),
                  empty.convertToFormat(QImage::Format_ARGB32));
    }
    TSpiralStrokesTemplate spiral;
    // The requested size of 10 by 10 plays no part here: the preview is the kind's icon at its own
    // size.
    EXPECT_EQ(spiral->renderPreview(QSize(10, 10), nullptr),
              TStrokesTemplate::getTemplatePixmap(0x1001105u).toImage());
}

// ------------------------------------------------------------ simple widths

struct SimpleCase
{
    const char* name;
    std::function<TGraphicsBase()> picture; // the group's own; null: none
    int tolerance;
    double multiplier;
    bool withDocument;
    bool simple;
};

class SimpleThickness : public ::testing::TestWithParam<SimpleCase>
{
};

QImage filled(QImage::Format format, QRgb colour)
{
    QImage image(40, 30, format);
    // fromRgba keeps the alpha of the colour. The QColor constructor that takes a QRgb ignores it,
    // and the transparent white case would turn opaque.
    image.fill(QColor::fromRgba(colour));
    return image;
}

TEST_P(SimpleThickness, DecidesFromThePicturesRealContent)
{
    const SimpleCase c = GetParam();
    const vDocument document(QSizeF(10, 10), 72);
    // The scope is opened in both cases. Without a document it sets an empty one, so that nothing
    // left by another test can act as a picture source.
    CurrentDocumentScope scope(c.withDocument ? TGraphicsBase(document) : TGraphicsBase());
    TLinearStrokesTemplate t;
    // Overrides the default, which depends on the current document.
    t->multiplier = c.multiplier;
    TStrokesGroup group;
    group->setTolerance(c.tolerance);
    if (c.picture)
        group->setOwnSourcePict(c.picture());
    // The template has to belong to the group before the question is asked, as the picture and the
    // tolerance are the group's.
    group->addTemplate(t);
    EXPECT_EQ(t->isSimpleThickness(), c.simple);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SimpleThickness,
    ::testing::Values(
        SimpleCase{"White", [] { return TPict(filled(QImage::Format_RGB32, 0xffffffffu), 1, 1); },
                   0, 1.0, false, true},
        SimpleCase{"WhiteButBlurredMask",
                   [] { return TPict(filled(QImage::Format_RGB32, 0xffffffffu), 1, 1); }, 3, 1.0,
                   false, false},
        SimpleCase{"TransparentWhite",
                   [] { return TPict(filled(QImage::Format_ARGB32, 0x00ffffffu), 1, 1); }, 0,
                   1.0, false, true},
        SimpleCase{"WhiteGreyscale",
                   [] { return TPict(filled(QImage::Format_Grayscale8, 0xffffffffu), 1, 1); }, 0,
                   1.0, false, true},
        // A uniform grey gives widths above the base width everywhere.
        SimpleCase{"UniformGrey",
                   [] { return TPict(filled(QImage::Format_RGB32, 0xff808080u), 1, 1); }, 0,
                   1.0, false, false},
        SimpleCase{"DarkPixelBetweenSamples",
                   [] {
                       // One black pixel among 1200 is enough to make the widths vary, so a check
                       // that reads only some of the pixels would miss it.
                       QImage image = filled(QImage::Format_RGB32, 0xffffffffu);
                       image.setPixel(5, 5, 0xff000000u);
                       return TPict(image, 1, 1);
                   },
                   0, 1.0, false, false},
        SimpleCase{"DarkPixelInAnIndexedPicture",
                   [] {
                       // In an indexed image the stored bytes are palette positions and not grey
                       // levels, so the dark pixel is found only when colours are looked up
                       // through the palette.
                       QImage image = filled(QImage::Format_RGB32, 0xffffffffu);
                       image.setPixel(33, 27, 0xff000000u);
                       return TPict(image.convertToFormat(QImage::Format_Indexed8), 1, 1);
                   },
                   0, 1.0, false, false},
        SimpleCase{"EqualWidths", [] { return TPict(filled(QImage::Format_RGB32, 0xff000000u), 1, 1); },
                   0, 0.1, false, true},
        SimpleCase{"NoPicture", nullptr, 0, 1.0, false, false},
        SimpleCase{"DocumentPlaceholder", nullptr, 5, 1.0, true, true}),
    [](const ::testing::TestParamInfo<SimpleCase>& info) { return info.param.name; });
