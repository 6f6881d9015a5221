// Writes of the Properties panel through its providers: which go to the
// history and as what, what undo gives back, and the faults that a write
// must not make.

#include "PanelTestSupport.h"

#include "support/CanonicalXml.h"

#include <QFile>
#include <QSignalSpy>

using namespace paneltest;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ProviderWrites : PanelScene
{
    QByteArray saved(const QString& name)
    {
        const QString file = dir.filePath(name);
        EXPECT_TRUE(controller->saveProject(file));
        return testsupport::canonicalXml(readBytes(file));
    }
    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < stack()->count(); ++i)
            texts << stack()->text(i);
        return texts;
    }
};

} // namespace

// One table of writes: where each goes, what the history shows, what undo gives back.
TEST_F(ProviderWrites, WritesReachTheDocumentAsOneStepOrTheDefaultsAtOnce)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();

    // Nothing selected: the page shows the default strokes, which change at once.
    {
        SCOPED_TRACE("default strokes only");
        const TGraphicsBase defaults = defaultTemplate();
        const QVariant key = keyOf(ThicknessPage, defaults);
        ASSERT_TRUE(key.isValid());
        const double before = defaults->getPropertyDouble(BaseThickness, 0);
        write(ThicknessPage, "d", key, BaseThickness, before + 0.25);
        EXPECT_DOUBLE_EQ(defaults->getPropertyDouble(BaseThickness, 0), before + 0.25);
        EXPECT_EQ(stack()->count(), 0);
        EXPECT_FALSE(view.hasChanges());
        defaults->setPropertyDouble(BaseThickness, before);
    }

    // Two templates of two forms under one key: one step, undone as a whole.
    {
        SCOPED_TRACE("two templates of two groups");
        QUILLION_REQUIRE(!testsupport::findProgram("xmllint").isEmpty(), "xmllint");
        select({meshes[0], meshes[1]});
        const QByteArray before = saved(QStringLiteral("before.strx"));
        ASSERT_FALSE(before.isEmpty());
        const QVariantList keys = this->keys(ThicknessPage);
        ASSERT_EQ(keys.size(), 1);
        write(ThicknessPage, "d", keys.first(), BaseThickness, 0.9);
        EXPECT_EQ(entries(), QStringList{QStringLiteral("edit thickness")});
        EXPECT_DOUBLE_EQ(at(0)->base_width, 0.9);
        EXPECT_DOUBLE_EQ(at(1)->base_width, 0.9);
        EXPECT_DOUBLE_EQ(at(2)->base_width, Bases[2]);
        EXPECT_TRUE(view.hasChanges());
        view.undo();
        EXPECT_DOUBLE_EQ(at(0)->base_width, Bases[0]);
        EXPECT_DOUBLE_EQ(at(1)->base_width, Bases[1]);
        EXPECT_EQ(saved(QStringLiteral("undone.strx")), before);
        stack()->clear();
    }

    // The value every template of the group already holds: no step.
    {
        SCOPED_TRACE("the value already held");
        select({meshes[0], meshes[1]});
        write(ThicknessPage, "d", keys(ThicknessPage).first(), BaseThickness, Bases[0]);
        EXPECT_EQ(stack()->count(), 0);
    }

    // A group that mixes default strokes and document templates.
    {
        SCOPED_TRACE("a mix");
        const TGraphicsBase defaults = defaultTemplate();
        const double held = defaults->getPropertyDouble(BaseThickness, 0);
        QMultiMap<qlonglong, TGraphicsBase> mixed;
        mixed.insert(77, templates[2]);
        mixed.insert(77, defaults);
        provider(ThicknessPage)->setData(mixed);
        write(ThicknessPage, "d", QVariant(qlonglong(77)), BaseThickness, 1.25);
        EXPECT_DOUBLE_EQ(defaults->getPropertyDouble(BaseThickness, 0), 1.25);
        EXPECT_DOUBLE_EQ(at(2)->base_width, 1.25);
        EXPECT_EQ(entries(), QStringList{QStringLiteral("edit thickness")});
        view.undo();
        EXPECT_DOUBLE_EQ(at(2)->base_width, Bases[2]);
        // The defaults are no part of the document's history.
        EXPECT_DOUBLE_EQ(defaults->getPropertyDouble(BaseThickness, 0), 1.25);
        defaults->setPropertyDouble(BaseThickness, held);
        stack()->clear();
    }

    // The mask lives on the forms: their opacity changes, and the mask is announced.
    {
        SCOPED_TRACE("mask opacity");
        select({meshes[2]});
        const QVariantList keys = this->keys(MaskPage);
        ASSERT_EQ(keys.size(), 1);
        const int before = meshes[2]->getPropertyInt(MaskOpacity, -1);
        QSignalSpy masks(vEnvironment::instance(), &vEnvironment::maskChanged);
        write(MaskPage, "i", keys.first(), MaskOpacity, before == 40 ? 30 : 40);
        EXPECT_EQ(meshes[2]->getPropertyInt(MaskOpacity, -1), before == 40 ? 30 : 40);
        EXPECT_EQ(read(MaskPage, "i", keys.first(), MaskOpacity).toInt(), before == 40 ? 30 : 40);
        EXPECT_EQ(masks.count(), 1);
        EXPECT_EQ(entries(), QStringList{QStringLiteral("edit mask")});
        view.undo();
        EXPECT_EQ(meshes[2]->getPropertyInt(MaskOpacity, -1), before);
        stack()->clear();
    }

    // A kind change: the new kind in the old one's place with its settings,
    // and undo gives the old kind back.
    {
        SCOPED_TRACE("template kind");
        select({meshes[2]});
        const QVariant key = keyOf(PropertiesPage, templates[2]);
        ASSERT_TRUE(key.isValid());
        EXPECT_EQ(read(PropertiesPage, "v", key, TemplateType).toUInt(), LinearKind);
        write(PropertiesPage, "v", key, TemplateType, CirclesKind);
        EXPECT_EQ(entries(), QStringList{QStringLiteral("change template")});
        ASSERT_EQ(meshes[2]->getChildsCount(), 1);
        const TGraphicsBase made = meshes[2]->childAt(0);
        EXPECT_EQ(made->objectType(), CirclesKind);
        EXPECT_DOUBLE_EQ(made->getPropertyDouble(BaseThickness, 0), Bases[2]);
        view.undo();
        ASSERT_EQ(meshes[2]->getChildsCount(), 1);
        EXPECT_EQ(meshes[2]->childAt(0)->objectType(), LinearKind);
        EXPECT_DOUBLE_EQ(meshes[2]->childAt(0)->getPropertyDouble(BaseThickness, 0), Bases[2]);
    }
}

// A slider drag that crosses its buttons writes the switch and both limits;
// the history has one step and undo gives all three back.
TEST_F(ProviderWrites, OneGestureIsOneStepThatRestoresEverythingItWrote)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    for (int i = 0; i < 2; ++i) {
        at(i)->invert_cont = false;
        at(i)->downlimit = 30;
        at(i)->uplimit = 200;
    }
    select({meshes[0], meshes[1]});
    const QVariantList keys = this->keys(Continuity);
    ASSERT_EQ(keys.size(), 1);
    const QVariant key = keys.first();
    call("gesture", {Continuity, QVariantList{QVariantList{"b", key, ContinuityInverted, true},
                                              QVariantList{"d", key, ContinuityDownLimit, 60.0},
                                              QVariantList{"d", key, ContinuityUpLimit, 180.0}}});
    EXPECT_EQ(entries(), QStringList{QStringLiteral("edit interval")});
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(at(i)->invert_cont);
        EXPECT_EQ(at(i)->downlimit, 60);
        EXPECT_EQ(at(i)->uplimit, 180);
    }
    view.undo();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(at(i)->invert_cont) << i;
        EXPECT_EQ(at(i)->downlimit, 30) << i;
        EXPECT_EQ(at(i)->uplimit, 200) << i;
    }
    view.redo();
    EXPECT_TRUE(at(0)->invert_cont);
    EXPECT_EQ(at(1)->uplimit, 180);

    // The next gesture is a step of its own.
    call("gesture", {Continuity, QVariantList{QVariantList{"d", keyOf(Continuity, templates[0]),
                                                           ContinuityDownLimit, 90.0}}});
    EXPECT_EQ(stack()->count(), 2);
}

// Switches and other values of document templates are undo steps and mark
// the document changed; the preview highlight stays outside the history.
TEST_F(ProviderWrites, SwitchesAndVariantsAreStepsButTheHighlightIsNot)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    select({meshes[0]});
    const QVariant thickness = keyOf(ThicknessPage, templates[0]);
    ASSERT_TRUE(thickness.isValid());
    at(0)->invert_wdth = false;
    write(ThicknessPage, "b", thickness, ThicknessInverted, true);
    EXPECT_TRUE(at(0)->invert_wdth);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("edit thickness")});
    EXPECT_TRUE(view.hasChanges());
    view.undo();
    EXPECT_FALSE(at(0)->invert_wdth);

    const QVariant colour = keyOf(ColorPage, templates[0]);
    ASSERT_TRUE(colour.isValid());
    const qint32 mode = at(0)->color_mode;
    const quint32 argb = at(0)->color_argb;
    write(ColorPage, "v", colour, ColorId, QVariant(0xff2040a0u));
    EXPECT_EQ(at(0)->color_argb, 0xff2040a0u);
    ASSERT_EQ(stack()->index(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("edit color"));
    view.undo();
    EXPECT_EQ(at(0)->color_mode, mode);
    EXPECT_EQ(at(0)->color_argb, argb);

    // The mask switch is the forms' flag, through the history too.
    const QVariant mask = keyOf(MaskPage, templates[0]);
    const bool flag = meshes[0]->getPropertyBool(MaskIsTrnsparent, false);
    write(MaskPage, "b", mask, MaskOn, !flag);
    EXPECT_EQ(meshes[0]->getPropertyBool(MaskIsTrnsparent, false), !flag);
    EXPECT_EQ(read(MaskPage, "b", mask, MaskIsTrnsparent).toBool(), !flag);
    ASSERT_EQ(stack()->index(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("edit mask"));
    view.undo();
    EXPECT_EQ(meshes[0]->getPropertyBool(MaskIsTrnsparent, false), flag);

    const int steps = stack()->index();
    write(ThicknessPage, "b", thickness, SelectedPreview, true);
    EXPECT_NE(at(0)->getPropertyInt(SelectedPreview, 0), 0);
    EXPECT_EQ(stack()->index(), steps);
}

// A kind change that changes nothing leaves the history alone; a kind the
// factory cannot make changes nothing and never leaves a hole in the form.
TEST_F(ProviderWrites, AKindChangeThatChangesNothingPushesNothing)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    select({meshes[0]});
    const QVariant key = keyOf(PropertiesPage, templates[0]);
    ASSERT_TRUE(key.isValid());
    const unsigned int kinds[] = {LinearKind, 0x1001113u, 0x1001174u, 0u};
    for (unsigned int kind : kinds) {
        SCOPED_TRACE(kind);
        write(PropertiesPage, "v", key, TemplateType, kind);
        EXPECT_EQ(stack()->count(), 0);
        ASSERT_EQ(meshes[0]->getChildsCount(), 1);
        EXPECT_EQ(meshes[0]->childAt(0), TGraphicsBase(templates[0]));
        EXPECT_EQ(keyOf(PropertiesPage, templates[0]), key);
    }
}

// A page built before a refill holds keys the providers no longer have: its
// reads give nothing and its writes change nothing, even once the templates
// behind the old key are gone.
TEST_F(ProviderWrites, AKeyFromBeforeARefillReadsNothingAndWritesNothing)
{
    ASSERT_TRUE(scene) << sceneErrors.toStdString();
    select({meshes[2]});
    const QVariant stale = keyOf(ThicknessPage, templates[2]);
    const QVariant staleKind = keyOf(PropertiesPage, templates[2]);
    ASSERT_TRUE(stale.isValid());
    select({meshes[0]});
    ASSERT_FALSE(keys(ThicknessPage).contains(stale));

    // The third form leaves the document and the test lets go of it.
    root->removeChild(meshes[2]);
    meshes.removeLast();
    templates.removeLast();
    view.updateModel();

    EXPECT_DOUBLE_EQ(read(ThicknessPage, "d", stale, BaseThickness).toDouble(), 0.0);
    EXPECT_EQ(read(ThicknessPage, "i", stale, 0x13030032u).toInt(), 0);
    EXPECT_FALSE(read(MaskPage, "b", stale, MaskIsTrnsparent).toBool());
    EXPECT_EQ(read(PropertiesPage, "v", QVariant(qlonglong(-5)), TemplateType).toInt(), 0);
    write(ThicknessPage, "d", stale, BaseThickness, 1.5);
    write(ThicknessPage, "b", stale, ThicknessInverted, true);
    write(MaskPage, "i", stale, MaskOpacity, 10);
    if (staleKind != keyOf(PropertiesPage, templates[0]))
        write(PropertiesPage, "v", staleKind, TemplateType, CirclesKind);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_DOUBLE_EQ(at(0)->base_width, Bases[0]);
    EXPECT_EQ(meshes[0]->childAt(0)->objectType(), LinearKind);
}
