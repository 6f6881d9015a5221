// The mask editor over the templates of two forms, used with the mouse and
// keyboard: what it shows, what it writes to both forms and to the history.

#include "PanelTestSupport.h"

#include "legacy/MaskPropertiesWidget.h"

#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

using namespace editortest;

namespace {

const unsigned int MaskGroup = 0x2080000u;

// The defaults describe a mask that is on, opaque and pinned. Despite its name, opacity is handed
// to setTransparency as a level from 0 to 255, where a higher level shows as a lower percentage.
struct MaskSettings
{
    bool on = true;
    bool transparent = false;
    bool pinned = true;
    int opacity = 0;
    int tolerance = 5;
};

std::function<void(FreeMeshData*)> withMask(MaskSettings s)
{
    // The settings are captured by copy, since the function runs later, when the forms are built,
    // and the parameter is gone by then.
    return [s](FreeMeshData* f) {
        f->setMaskEnabled(s.on);
        f->setTransparentMask(s.transparent);
        f->setMaskPinned(s.pinned);
        f->setTransparency(s.opacity);
        f->setTolerance(s.tolerance);
    };
}

template <typename T>
T* child(QWidget* in, const char* name)
{
    // The search goes by object name through nested children as well. A missing or differently
    // typed child is reported as a failure but still returned as null, because ASSERT cannot be
    // used in a function that returns a value.
    auto* w = in->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

class MaskEditor : public PanelFixture
{
protected:
    // Two forms of three and two templates with equal mask settings.
    MaskPropertiesWidget* open(MaskSettings s = MaskSettings())
    {
        FormRecipe a;
        a.templates = 3;
        a.form = withMask(s);
        FormRecipe b;
        b.templates = 2;
        b.form = withMask(s);
        loadForms({a, b});
        // An ASSERT that fails inside loadForms leaves just that function, so the failure is
        // checked again here. Callers then see null and stop at their own ASSERT.
        if (HasFatalFailure())
            return nullptr;
        return editorOf<MaskPropertiesWidget>(MaskGroup);
    }

    // Runs the check on each loaded form, so a write that reached just the first one fails.
    void expectBoth(const std::function<void(StrokesGroupData*)>& check)
    {
        for (const TFreeMesh& f : forms)
            check(f.data());
    }
};

TEST_F(MaskEditor, EveryOpacityItemWritesItsTruncatedLevelToBothFormsAndReadsBack)
{
    auto* editor = open();
    ASSERT_NE(editor, nullptr);
    auto* combo = child<QComboBox>(editor, "opacityCombo");
    ASSERT_EQ(combo->count(), 11);
    EXPECT_EQ(combo->currentIndex(), 0);
    ASSERT_TRUE(testsupport::focusAndWait(*combo));
    for (int i = 1; i <= 10; ++i) {
        const int rendersBefore = rendersSeen();
        QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentIndex(), i);
        EXPECT_EQ(combo->currentText(), QStringLiteral("%1%").arg(100 - 10 * i));
        // The level is cut, not rounded: item 1 gives 25 from 25.5, item 5 gives 127 from 127.5
        // and item 10 gives 255.
        const int expected = int(std::floor(i * 255.0 / 10.0));
        expectBoth([&](StrokesGroupData* f) { EXPECT_EQ(f->transparency(), expected) << i; });
        EXPECT_EQ(stack()->count(), i);
        EXPECT_EQ(stack()->command(i - 1)->text(), QStringLiteral("edit mask"));
        // Two forms change, yet the edit may cause a single render.
        EXPECT_EQ(rendersSeen() - rendersBefore, 1) << i;
    }
    // Loading selects the nearest item; stored levels off the list included.
    for (int v = 0; v <= 255; ++v) {
        // The level is set on the form directly, past the editor and the history, and setObject
        // then loads it into the combo. The final count of 10 shows that loading writes no step.
        forms.at(0)->setTransparency(v);
        editor->setObject(templates.at(0));
        // Rounding to the nearest item undoes the truncation on writing: 25 gives 0.98 and so item
        // 1 again. The change between the first two items falls between 12 (0.47) and 13 (0.51).
        EXPECT_EQ(combo->currentIndex(), int(std::lround(v * 10.0 / 255.0))) << v;
    }
    EXPECT_EQ(stack()->count(), 10);
}

TEST_F(MaskEditor, ZeroTypedAsToleranceBecomesOneInBothControlsAndForms)
{
    auto* editor = open();
    ASSERT_NE(editor, nullptr);
    auto* field = child<QSpinBox>(editor, "toleranceEdit");
    auto* slider = child<QSlider>(editor, "toleranceControl");
    // The forms start at tolerance 5, so ending at 1 is a real change and leaves one step in the
    // history.
    type(field, QStringLiteral("0"));
    EXPECT_EQ(field->value(), 1);
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(slider->toolTip(), QStringLiteral("1px"));
    expectBoth([](StrokesGroupData* f) { EXPECT_EQ(f->tolerance(), 1); });
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_TRUE(view->hasChanges());
}

TEST_F(MaskEditor, TheSwitchAndTransparencyDecideWhatIsEnabled)
{
    auto* editor = open();
    ASSERT_NE(editor, nullptr);
    auto* power = child<QToolButton>(editor, "maskSwitcher");
    auto* transparent = child<QToolButton>(editor, "isTransparentMask");
    // The power switch is left out of the list because it has to stay usable while the mask is
    // off; otherwise the mask could not be turned on again.
    const QList<QWidget*> others{child<QWidget>(editor, "pushpinButton"), child<QWidget>(editor, "toleranceEdit"),
                                 child<QWidget>(editor, "toleranceControl"), child<QWidget>(editor, "opacityCombo"),
                                 transparent};
    for (QWidget* w : others)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    click(transparent, transparent->rect().center());
    expectBoth([](StrokesGroupData* f) { EXPECT_TRUE(f->isTransparentMask()); });
    // A transparent mask disables the opacity list alone. The transparency button itself stays
    // enabled, so the choice can be reversed.
    for (QWidget* w : others)
        EXPECT_EQ(w->isEnabled(), w->objectName() != QStringLiteral("opacityCombo")) << w->objectName().toStdString();

    click(power, power->rect().center());
    expectBoth([](StrokesGroupData* f) { EXPECT_FALSE(f->isMaskEnabled()); });
    EXPECT_TRUE(power->isEnabled());
    for (QWidget* w : others)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // One step for each of the two clicks; enabling and disabling the controls adds none.
    EXPECT_EQ(stack()->count(), 2);
}

TEST_F(MaskEditor, AWriteIsOneStepWhoseUndoGivesBothFormsBack)
{
    auto* editor = open();
    ASSERT_NE(editor, nullptr);
    // The saved bytes serve as the reference for undo, so a setting that the checks on the forms
    // don't look at would still show up as a difference.
    const QByteArray before = saved(QStringLiteral("before.strx"));
    auto* pin = child<QToolButton>(editor, "pushpinButton");
    const int rendersBefore = rendersSeen();
    click(pin, pin->rect().center());
    expectBoth([](StrokesGroupData* f) { EXPECT_FALSE(f->isMaskPinned()); });
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->command(0)->text(), QStringLiteral("edit mask"));
    EXPECT_EQ(rendersSeen() - rendersBefore, 1);
    // Proves that the pin reaches the file. Without this, equal bytes after the undo would say
    // nothing.
    EXPECT_NE(saved(QStringLiteral("after.strx")), before);
    view->undo();
    expectBoth([](StrokesGroupData* f) { EXPECT_TRUE(f->isMaskPinned()); });
    const QByteArray undone = saved(QStringLiteral("undone.strx"));
    EXPECT_EQ(undone, before) << firstDifference(undone, before);
}

TEST_F(MaskEditor, ValuesTheControlsCannotShowSurviveAnEditOfAnotherSetting)
{
    MaskSettings s;
    // Neither value fits its control. The slider shows 40 as 25, and level 80 selects item 3 (3.14
    // rounded), whose own level is 76. Writing the controls back wholesale would therefore change
    // both.
    s.tolerance = 40;
    s.opacity = 80;
    auto* editor = open(s);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(child<QSlider>(editor, "toleranceControl")->value(), 25);
    EXPECT_EQ(child<QComboBox>(editor, "opacityCombo")->currentIndex(), int(std::lround(80 * 10.0 / 255.0)));
    auto* pin = child<QToolButton>(editor, "pushpinButton");
    // Changes the pin alone, so the forms must keep 40 and 80 and not take the 25 and 76 that the
    // controls stand for.
    click(pin, pin->rect().center());
    ASSERT_EQ(stack()->count(), 1);
    expectBoth([](StrokesGroupData* f) {
        EXPECT_FALSE(f->isMaskPinned());
        EXPECT_EQ(f->tolerance(), 40);
        EXPECT_EQ(f->transparency(), 80);
    });
}

TEST_F(MaskEditor, FormsWhosePinDiffersGetEditorsOfTheirOwn)
{
    MaskSettings pinned;
    MaskSettings loose;
    // The pin is the single setting in which the two forms differ, so it alone must cause the
    // split into two editors.
    loose.pinned = false;
    FormRecipe a;
    a.templates = 3;
    a.form = withMask(pinned);
    FormRecipe b;
    b.templates = 2;
    b.form = withMask(loose);
    loadForms({a, b});
    vPropertiesController properties;
    QList<QWidget*> editors;
    QMultiMap<QWidget*, TGraphicsBase> objects;
    ASSERT_TRUE(properties.getControls(TGraphicsGroup(view->model()), MaskGroup, host.get(), editors, objects));
    ASSERT_EQ(editors.size(), 2);
    for (QWidget* e : editors) {
        auto* editor = qobject_cast<MaskPropertiesWidget*>(e);
        ASSERT_NE(editor, nullptr);
        const QList<StrokesGroupData*> own = editor->_get_strokes_list();
        ASSERT_EQ(own.size(), 1);
        // The editors may come in either order, so the form each one holds decides the expected
        // number of templates: 3 for the first form, 2 for the second.
        EXPECT_EQ(objects.values(e).size(), own.first() == forms.at(0).data() ? 3 : 2);
    }
}

TEST_F(MaskEditor, ATemplateOfNoFormLeavesTheEditorDisabled)
{
    MaskPropertiesWidget editor(host.get());
    // Created on its own and added to no form, so the editor finds no mask settings to show or
    // write.
    TStrokesTemplate loose(TObjects::createObject(0x1001101u));
    editor.setObject(loose);
    EXPECT_FALSE(editor.isEnabled());
    EXPECT_TRUE(editor._get_strokes_list().isEmpty());
    // Called directly, as a disabled editor takes no input from the mouse or keyboard. With an
    // empty list of forms it must return without adding a step.
    editor.valuesChanged();
    EXPECT_EQ(stack()->count(), 0);
}
