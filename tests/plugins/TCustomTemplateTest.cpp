/*
 * Exercises the template kind that a plug-in supplies, from its creation through generating curves
 * to saving, reading and copying. The templates come from the process-wide host, and their
 * behaviour is steered by the text given to the plug-in's state object, whose first line picks a
 * mode and options and whose other lines are paths. Most generating cases set that text, build
 * over a small form and look at the resulting curves and flags. Others count handles and live
 * objects, to show that the plug-in does not keep the owner alive. The text is taken over by the
 * template when it generates, so a test that saves must build first.
 */
#include "PluginTestSupport.h"

#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "plugins/ICustomTemplateData.h"
#include "plugins/ICustomTemplatePlugin.h"
#include "plugins/TCustomTemplate.h"
#include "rendering/RenderStrokesData.h"
#include "templates/FormCalculator.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QLineEdit>
#include <QPolygonF>
#include <QCoreApplication>
#include <QKeyEvent>

#include <cmath>

using namespace plugintest;

namespace {

// Gives a null template when the host has no plug-in for the code, which is why the callers assert
// on the result before they use it. Each call makes another template with a state object of its
// own, while the plug-in behind them is shared.
TCustomTemplate newTemplate()
{
    ICustomTemplatePlugin* plugin = loadedHost()->templatePlugin(TemplateType);
    return plugin ? TCustomTemplate(plugin) : TCustomTemplate();
}

vCurve polyline(std::initializer_list<QPointF> points)
{
    QPolygonF polygon;
    for (const QPointF& p : points)
        polygon << p;
    return vCurve(polygon, false);
}

// Adds up the straight segments, so fewer than two points give 0. The points (0,0), (30,0),
// (30,40) give 30 + 40 = 70.
double polylineLength(std::initializer_list<QPointF> points)
{
    double length = 0.0;
    const QPointF* previous = nullptr;
    for (const QPointF& p : points) {
        if (previous)
            length += std::hypot(p.x() - previous->x(), p.y() - previous->y());
        previous = &p;
    }
    return length;
}

// Builds the template's sources over a form whose first two row edges and
// first two column edges are given.
QList<TGraphicsBase> buildSources(const TCustomTemplate& t, FormCalculator& form)
{
    // The context holds a plain pointer to the form, so the form must outlive the call to
    // createStrokes().
    RenderStrokesData ctx;
    ctx.formCalculator = &form;
    t->createStrokes(&ctx);
    // No group of curves at all counts as an empty result, so callers need to check only the size.
    return t->source_curves.isNull() ? QList<TGraphicsBase>() : t->source_curves->children();
}

// A 40 x 20 rectangle as a form.
FormCalculator rectangleForm()
{
    FormCalculator form;
    form.rowEdges() = {polyline({{0, 0}, {40, 0}}), polyline({{0, 20}, {40, 20}})};
    form.columnEdges() = {polyline({{0, 0}, {0, 20}}), polyline({{40, 0}, {40, 20}})};
    return form;
}

// Returns the saved text and also hands the whole element back through the last parameter, so that
// a test can read a template from it or alter it first.
QString writtenState(const TCustomTemplate& t, QDomDocument& doc, QDomElement& element)
{
    StorageData storage;
    element = t->createDomElement(TObjects::typeToStr(t->objectType()), doc, &storage);
    return element.attribute(QStringLiteral("object_data"));
}

} // namespace

TEST(TCustomTemplate, IsMadeAsThePluginsKind)
{
    const TCustomTemplate t = newTemplate();
    ASSERT_FALSE(t.isNull());
    EXPECT_EQ(t->objectType(), TemplateType);
    EXPECT_EQ(t->caption(), TemplateName);
    EXPECT_EQ(t->style, 1);
    EXPECT_EQ(t->enabledSteps, 63u);
    EXPECT_EQ(t->uplimit, 0);
    EXPECT_EQ(t->downlimit, 255);
    EXPECT_TRUE(t->needSources);
    ASSERT_NE(t.pluginData(), nullptr);
    EXPECT_EQ(t.objectData(), t.pluginData()->objectData());
    // Its pictures are the plug-in's icon.
    EXPECT_EQ(t->templatePixmat().size(), QSize(24, 16));
    EXPECT_EQ(t->renderPreview(QSize(100, 100), nullptr).size(), QSize(24, 16));
    // Two templates, two state objects.
    EXPECT_NE(newTemplate().pluginData(), t.pluginData());
    // Grouped by kind: the code times 10^8, wrapped to 32 bits.
    const quint64 wide = quint64(TemplateType) * 100000000ull;
    // The product is formed in 64 bits and then cut. For 0x1001111, which is 16781585, it is
    // 1678158500000000, whose low 32 bits are 3108303104. That is above the largest signed 32-bit
    // number, so the expected code is positive and not sign-extended.
    EXPECT_EQ(t->propertiesCode(), qint64(wide & 0xffffffffull));
}

TEST(TCustomTemplate, ThePluginSeesTheOwnerForItsSourceButKeepsNoHoldOnIt)
{
    // Objects made elsewhere may still be alive, so the test compares with the count at this point
    // and not with zero. The inner block ends the handles before the second count.
    const qint64 before = GraphicsData::liveObjectCount();
    {
        const TCustomTemplate source = newTemplate();
        const TCustomTemplate reusing = newTemplate();
        ASSERT_FALSE(reusing.isNull());
        // The sample plug-in keeps the owner it is given as a counting handle.
        reusing.pluginData()->setObjectData(QStringLiteral("reuse\nM 0 0 L 1 1"));
        const TGraphicsGroup group;
        // The template to be reused goes in ahead of the one that reuses it, which then finds it
        // among the owner's children.
        group->addChild(source);
        group->addChild(reusing);
        EXPECT_EQ(reusing->sourceTemplate, TGraphicsBase(source));
        // The local handle accounts for the 1. A counted handle kept by the plug-in would make it
        // 2 and close a ring from group to template to state object and back, which reference
        // counting cannot free.
        EXPECT_EQ(int(group.data()->ref.loadRelaxed()), 1) << "the plug-in holds the owner";
        // The source is looked up again on an update, so the owner is shown to the plug-in a
        // second time and has to be let go a second time.
        reusing->update_s();
        EXPECT_EQ(reusing->sourceTemplate, TGraphicsBase(source));
        EXPECT_EQ(int(group.data()->ref.loadRelaxed()), 1) << "the plug-in holds the owner";
    }
    EXPECT_EQ(GraphicsData::liveObjectCount(), before) << "the group and its templates were not freed";
}

// While it generates, the plug-in sees the owner (here it draws a line for
// each of the owner's children); afterwards it holds no handle on it.
TEST(TCustomTemplate, ThePluginSeesTheOwnerWhileGeneratingButKeepsNoHoldOnIt)
{
    const qint64 before = GraphicsData::liveObjectCount();
    {
        const TCustomTemplate generating = newTemplate();
        ASSERT_FALSE(generating.isNull());
        generating.pluginData()->setObjectData(QStringLiteral("mode=1 owner"));
        const TGraphicsGroup group;
        // The generating template is itself a child of the group, so with the two added below the
        // plug-in sees three children and draws three lines.
        group->addChild(generating);
        group->addChild(newTemplate());
        group->addChild(newTemplate());
        FormCalculator form = rectangleForm();
        EXPECT_EQ(buildSources(generating, form).size(), 3) << "one line for each child the plug-in saw";
        EXPECT_EQ(int(group.data()->ref.loadRelaxed()), 1) << "the plug-in holds the owner";

        // Without an owner it sees none.
        const TCustomTemplate alone = newTemplate();
        alone.pluginData()->setObjectData(QStringLiteral("mode=1 owner"));
        EXPECT_TRUE(buildSources(alone, form).isEmpty());
    }
    EXPECT_EQ(GraphicsData::liveObjectCount(), before) << "the group and its templates were not freed";
}

TEST(TCustomTemplate, SavesItsStateAndReadsItBack)
{
    const TCustomTemplate t = newTemplate();
    ASSERT_FALSE(t.isNull());
    const QString state = QStringLiteral("mode=2\nM 0 0 L 1 0 L 1 1 L 0 1");
    t.pluginData()->setObjectData(state);
    // The text saved is the one taken at the last generation.
    FormCalculator form = rectangleForm();
    buildSources(t, form);
    QDomDocument doc;
    QDomElement element;
    EXPECT_EQ(writtenState(t, doc, element), state);

    // A storage of its own for reading, so that whatever comes back can only have come through the
    // element.
    StorageData storage;
    const TGraphicsPersistent read = vEnvironment::readObject(element, &storage);
    ASSERT_FALSE(read.isNull());
    ASSERT_EQ(read->objectType(), TemplateType);
    const TCustomTemplate back(read);
    ASSERT_NE(back.pluginData(), nullptr);
    EXPECT_NE(back.pluginData(), t.pluginData());
    EXPECT_EQ(back.pluginData()->objectData(), state);
    EXPECT_EQ(back.objectData(), state);

    // A missing attribute hands the state object an empty text.
    element.removeAttribute(QStringLiteral("object_data"));
    StorageData again;
    const TCustomTemplate bare(vEnvironment::readObject(element, &again));
    ASSERT_NE(bare.pluginData(), nullptr);
    EXPECT_EQ(bare.pluginData()->objectData(), QString());
}

TEST(TCustomTemplate, AnElementOfAnotherKindKeepsTheInitialState)
{
    const TCustomTemplate t = newTemplate();
    ASSERT_FALSE(t.isNull());
    const QString initial = t.pluginData()->objectData();
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("Other"));
    element.setAttribute(QStringLiteral("object_data"), QStringLiteral("mode=2\nM 0 0 L 1 1"));
    StorageData storage;
    // The flag and the foreign element name go together here: readData() still succeeds, but the
    // element's object_data must not reach the plug-in.
    storage.skipPluginData = true;
    // Makes the state object differ from the text the template holds. Without this step a
    // readData() that did nothing would pass the check below.
    t.pluginData()->setObjectData(QStringLiteral("changed meanwhile"));
    ASSERT_TRUE(t->readData(element, &storage));
    // What the template held goes back to the state object, not the element's text.
    EXPECT_EQ(t.pluginData()->objectData(), initial);
}

TEST(TCustomTemplate, ACopyWithoutAStateObjectIsHarmless)
{
    // Built directly and not through the plug-in, so there is no state object. Each call below has
    // to cope with that null pointer.
    CustomTemplateData bare;
    EXPECT_EQ(bare.dataObject, nullptr);
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("Any"));
    element.setAttribute(QStringLiteral("object_data"), QStringLiteral("text"));
    StorageData storage;
    EXPECT_TRUE(bare.readData(element, &storage));
    EXPECT_EQ(bare.object_data, QStringLiteral("text"));
    bare.checkChanges_s();
    bare.update_s();
    bare.setOwner(TGraphicsBase());
    FormCalculator form = rectangleForm();
    RenderStrokesData ctx;
    ctx.formCalculator = &form;
    bare.createStrokes(&ctx);
    EXPECT_TRUE(bare.source_curves.isNull() || bare.source_curves->getChildsCount() == 0);
    // The form is measured even when no plug-in can draw on it: its 40 x 20 extent is stored
    // although no curves result.
    EXPECT_EQ(bare.sourceRect, QRectF(0, 0, 40, 20));
}

TEST(TCustomTemplate, ACopyTakesTheKindAndAStateOfItsOwn)
{
    const TCustomTemplate t = newTemplate();
    ASSERT_FALSE(t.isNull());
    const QString state = QStringLiteral("mode=1\nM 0 0 L 1 1");
    t.pluginData()->setObjectData(state);
    auto* made = dynamic_cast<CustomTemplateData*>(t->createData());
    ASSERT_NE(made, nullptr);
    const TCustomTemplate copy(TStrokesTemplate(static_cast<StrokesTemplateData*>(made)));
    // createData() gives an object of the same class but no state yet. assign() is what makes one,
    // for the source's kind, and fills it with the source's text.
    EXPECT_EQ(copy.pluginData(), nullptr);
    copy->assign(t);
    EXPECT_EQ(copy->objectType(), TemplateType);
    ASSERT_NE(copy.pluginData(), nullptr);
    EXPECT_NE(copy.pluginData(), t.pluginData());
    EXPECT_EQ(copy.pluginData()->objectData(), state);
}

TEST(TCustomTemplate, TheFormSizeIsTheMeanLengthOfItsFirstEdges)
{
    EXPECT_EQ(CustomTemplateData::formSize(nullptr), QSizeF(0, 0));
    FormCalculator empty;
    EXPECT_EQ(CustomTemplateData::formSize(&empty), QSizeF(0, 0));

    // A bent first row edge and no second one: the width is half its length.
    FormCalculator form;
    form.rowEdges() = {polyline({{0, 0}, {30, 0}, {30, 40}})};
    form.columnEdges() = {polyline({{0, 0}, {0, 10}}), polyline({{5, 0}, {5, 30}})};
    const QSizeF size = CustomTemplateData::formSize(&form);
    // A missing second edge counts as length 0 and the divisor stays 2. The width is (70 + 0) / 2
    // = 35 and the height (10 + 30) / 2 = 20.
    EXPECT_NEAR(size.width(), polylineLength({{0, 0}, {30, 0}, {30, 40}}) / 2.0, 1e-9);
    EXPECT_NEAR(size.height(), (10.0 + 30.0) / 2.0, 1e-9);
}

TEST(TCustomTemplate, LinePathsBecomeCurvesClosedWhenTheirEndsMeet)
{
    const TCustomTemplate t = newTemplate();
    ASSERT_FALSE(t.isNull());
    // Three paths around the limits. The first ends 0.05 from its start and is closed, the second
    // ends 0.1 away and stays open, and the third is a lone point that makes no curve, so two
    // curves are expected.
    t.pluginData()->setObjectData(QStringLiteral("mode=1 fixed\n"
                                                 "M 0 0 L 10 0 L 10 10 L 0.05 0\n"
                                                 "M 0 0 L 10 0 L 10 10 L 0.1 0\n"
                                                 "M 5 5"));
    FormCalculator form = rectangleForm();
    const QList<TGraphicsBase> sources = buildSources(t, form);
    EXPECT_EQ(t->sourceRect, QRectF(0, 0, 40, 20));
    // Generating lowers its own flag and raises those of steps that work on the new curves.
    EXPECT_FALSE(t->needSources);
    EXPECT_TRUE(t->needContinuity);
    EXPECT_TRUE(t->needColors);
    ASSERT_EQ(sources.size(), 2);
    const vCurve first(sources.at(0));
    const vCurve second(sources.at(1));
    EXPECT_TRUE(first->isClosed());
    EXPECT_FALSE(second->isClosed());
    // Closing does not merge the last point into the first, although they almost coincide: all
    // four points of the path remain nodes.
    EXPECT_EQ(first->nodesCount(), 4);
    // The word "fixed" in the first line keeps the coordinates as written. The node is at 10, not
    // at 10 times the form's width of 40.
    EXPECT_EQ(first->nodes().at(1).position, QPointF(10, 0));
}

TEST(TCustomTemplate, PathsScaleToTheFormsSize)
{
    const TCustomTemplate t = newTemplate();
    ASSERT_FALSE(t.isNull());
    // Without "fixed" the coordinates are fractions of the form's size, 40 x 20 here, so (0, 0.5)
    // lands on (0, 10) and (1, 0.5) on (40, 10).
    t.pluginData()->setObjectData(QStringLiteral("mode=1\nM 0 0.5 L 1 0.5"));
    FormCalculator form = rectangleForm();
    const QList<TGraphicsBase> sources = buildSources(t, form);
    ASSERT_EQ(sources.size(), 1);
    const vCurve line(sources.at(0));
    ASSERT_EQ(line->nodesCount(), 2);
    EXPECT_EQ(line->nodes().at(0).position, QPointF(0, 10));
    EXPECT_EQ(line->nodes().at(1).position, QPointF(40, 10));
}

// One colour mode with the opaque ARGB colour that a hole must get in that mode.
struct SolidCase
{
    int colorMode;
    QRgb hole;
};

class TCustomTemplateSolid : public ::testing::TestWithParam<SolidCase>
{
};

TEST_P(TCustomTemplateSolid, HoleRecordsBecomeHolesAndOtherPathsFilledShapes)
{
    const TCustomTemplate t = newTemplate();
    ASSERT_FALSE(t.isNull());
    t->color_mode = GetParam().colorMode;
    t->color_argb = 0xff3366aau;
    // The two paths differ in their second point alone. Starting with (-1,-1), (-2,-2) marks a
    // hole, and both marker points are dropped. Starting with (-1,-1), (-2,-1) is no marker, so
    // that path is filled and keeps all its points.
    t.pluginData()->setObjectData(QStringLiteral("mode=2 fixed\n"
                                                 "M -1 -1 L -2 -2 L 0 0 L 4 0 L 4 4 L 0 4\n"
                                                 "M -1 -1 L -2 -1 L 0 0 L 4 0 L 4 4 L 0 4"));
    FormCalculator form = rectangleForm();
    const QList<TGraphicsBase> sources = buildSources(t, form);
    // The style follows the mode in the plug-in's text; a new template starts with style 1.
    EXPECT_EQ(t->style, 2);
    ASSERT_EQ(sources.size(), 2);
    const vShape hole(sources.at(0));
    const vShape filled(sources.at(1));
    ASSERT_FALSE(hole.isNull());
    ASSERT_FALSE(filled.isNull());
    EXPECT_EQ(hole.brush().color().rgba(), GetParam().hole);
    // Compared with the colour the template works out for its mode, not with the value stored in
    // color_argb above.
    EXPECT_EQ(filled.brush().color().rgba(), t->color());
    ASSERT_EQ(hole.count(), 1);
    ASSERT_EQ(filled.count(), 1);
    const vCurve holeCurve(hole.curves().at(0));
    const vCurve filledCurve(filled.curves().at(0));
    EXPECT_TRUE(holeCurve->isClosed());
    // Six points were written, and four are left once the two marker points are gone.
    EXPECT_EQ(holeCurve->nodesCount(), 4);
    EXPECT_EQ(holeCurve->nodes().at(0).position, QPointF(0, 0));
    EXPECT_EQ(holeCurve->nodes().at(2).position, QPointF(4, 4));
    EXPECT_EQ(filledCurve->nodesCount(), 6);
}

// Mode 1 is the one with black holes; the other three expect white.
INSTANTIATE_TEST_SUITE_P(ColorModes, TCustomTemplateSolid,
                         ::testing::Values(SolidCase{0, 0xffffffffu}, SolidCase{1, 0xff000000u},
                                           SolidCase{2, 0xffffffffu}, SolidCase{3, 0xffffffffu}));

TEST(TCustomTemplate, TheEditorIsListedUnlessTheTemplateIsAClone)
{
    const TCustomTemplate t = newTemplate();
    ASSERT_FALSE(t.isNull());
    EXPECT_TRUE(t->getPropertiesList().contains(CustomTemplateData::EditorWidget));
    t->is_clone_strokes = true;
    EXPECT_FALSE(t->getPropertiesList().contains(CustomTemplateData::EditorWidget));
}

TEST(TCustomTemplate, AnEditInThePluginsPanelAsksForANewBuild)
{
    const TCustomTemplate t = newTemplate();
    ASSERT_FALSE(t.isNull());
    ICustomTemplatePlugin* plugin = loadedHost()->templatePlugin(TemplateType);
    // Asking for the panel with a state object ties the editor to that object, so what is typed
    // below goes into this template's state.
    auto* editor = qobject_cast<QLineEdit*>(plugin->widget(t.pluginData()));
    ASSERT_NE(editor, nullptr);
    // Every flag is lowered and the change state reset, so that what is raised afterwards must
    // come from the edit.
    t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
    t->reset_s();

    editor->clear();
    for (const QChar c : QStringLiteral("mode=2")) {
        // Key events reach the editor as typing does; setText() would not emit textEdited. They
        // carry the character as text with no key code, and sendEvent() delivers them at once, so
        // the flags can be checked without running an event loop.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(editor, &press);
    }
    EXPECT_TRUE(t->needSources);
    EXPECT_TRUE(t->needColors);
    EXPECT_TRUE(t.pluginData()->isChanged());
    // Asking for changes also uses them up: the first answer is true, and the state object is
    // marked unchanged after it.
    EXPECT_TRUE(t->checkChanges_s());
    EXPECT_FALSE(t.pluginData()->isChanged());
    EXPECT_EQ(t.pluginData()->objectData(), QStringLiteral("mode=2"));
    // The plug-in and its panel outlive this template, so the panel is untied from the state
    // object before the test ends.
    plugin->widget(nullptr);
}

TEST(TCustomTemplate, StepColorsRaisesEveryFlagWithoutAnnouncingAChange)
{
    const TCustomTemplate t = newTemplate();
    ASSERT_FALSE(t.isNull());
    t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
    t->reset_s();
    // Read after the reset, so that the comparison below shows whether raising the flags alone
    // moved it.
    const int state = t->changeState();
    t->setNeedRender(RenderColors);
    EXPECT_TRUE(t->needSources && t->needContinuity && t->needBasrelief && t->needThickness && t->needColors);
    EXPECT_EQ(t->changeState(), state);
    // All the flags are up already, yet asking for this step still changes the state, to 2. The
    // silence belongs to the colours step.
    t->setNeedRender(RenderContinuity);
    EXPECT_EQ(t->changeState(), 2);
}
