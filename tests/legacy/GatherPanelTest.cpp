// The gather panel over a free mesh: what it shows for the stored z-mask,
// switching the mask on, the quality box, and the debounced rebuild of a
// Z-order drag on the view's clock.

#include "PanelTestSupport.h"

#include "legacy/GatherWidget.h"
#include "view/ViewClock.h"

#include <QComboBox>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

using namespace editortest;

namespace {

// The mask settings that open() stores in a form; quality is a stored level, and the panel's list
// has one item per three levels.
struct ZMask
{
    bool on = false;
    int order = 0;
    int quality = 1;
};

// Looks at direct children only and skips those of other types. The pointers are borrowed from the
// mesh's children.
QList<StrokesTemplateData*> templatesOf(const TFreeMesh& mesh)
{
    QList<StrokesTemplateData*> list;
    for (const TGraphicsBase& child : TGraphicsGroup(mesh)->children()) {
        if (auto* t = dynamic_cast<StrokesTemplateData*>(child.data()))
            list << t;
    }
    return list;
}

// One template with needSources set is enough; the tests read that flag as the trace of a rebuild.
bool templatesFlagged(const TFreeMesh& mesh)
{
    for (StrokesTemplateData* t : templatesOf(mesh)) {
        if (t->needSources)
            return true;
    }
    return false;
}

// Run before the step under test, so that a flag seen afterwards was set by that step.
void clearTemplateFlags(const TFreeMesh& mesh)
{
    for (StrokesTemplateData* t : templatesOf(mesh))
        t->needSources = t->needContinuity = t->needBasrelief = t->needThickness = t->needColors = false;
}

// The middle of the slider's handle when it stands at `value`, as the style draws it.
QPoint handleCentre(QSlider* slider, int value)
{
    // The option is filled by hand so that the style can place the handle for a value the slider
    // does not have yet; the slider itself is not moved.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

} // namespace

// A test calls open() first, then works the controls and moves the manual clock itself, so a
// delayed rebuild comes due only through ViewClock::advance.
class GatherPanel : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        ViewClock::setManual(true);
    }

    void TearDown() override
    {
        // The panel is a child of the view, so only the pointer is dropped here.
        panel = nullptr;
        ViewClock::setManual(false);
        PanelFixture::TearDown();
    }

    // A failed load returns before the panel exists, and a fatal assertion leaves only this
    // function, so callers test panel for null before going on.
    void open(ZMask z)
    {
        FormRecipe recipe;
        recipe.templates = 2;
        recipe.form = [z](FreeMeshData* f) {
            f->setZMaskEnbl(z.on);
            f->createZMask(z.order, z.quality);
        };
        loadForms({recipe});
        if (HasFatalFailure())
            return;
        view->resize(400, 300);
        panel = new GatherWidget(view.get());
        panel->show();
        ASSERT_TRUE(testsupport::showAndWait(*view));
        // Until the selection below, the panel has no mesh.
        EXPECT_TRUE(panel->mesh().isNull());
        select({forms.at(0)});
    }

    template <typename T>
    T* control(const char* name)
    {
        auto* w = panel->findChild<T*>(QString::fromLatin1(name));
        // A fatal assertion cannot be used in a function that returns a value, so a missing
        // control is reported and null still returned.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Drags the order slider's handle through the given values, one move each.
    void dragOrder(QList<int> values)
    {
        auto* slider = control<QSlider>("mode");
        QPoint at = handleCentre(slider, slider->value());
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
        for (int v : values) {
            at = handleCentre(slider, v);
            // No button causes a move, but the left one is held. sendEvent delivers at once, so
            // the value can be checked right after.
            QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(slider, &move);
            ASSERT_EQ(slider->value(), v);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
    }

    GatherWidget* panel = nullptr;
};

TEST_F(GatherPanel, SwitchingTheMaskOnBuildsItFromTheControlsAndRenders)
{
    open({false, 4, 7});
    ASSERT_NE(panel, nullptr);
    auto* power = control<QToolButton>("gatherSwitcher");
    auto* slider = control<QSlider>("mode");
    auto* quality = control<QComboBox>("quality");
    EXPECT_FALSE(power->isChecked());
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(quality->isEnabled());
    EXPECT_EQ(forms.at(0).zOrder(), 4);
    const int order = slider->value();
    // Item 2 would give level 6. A multiple of three can never equal the stored 7, so the check
    // after the click cannot pass on the old level; the assertion on order does the same for 4.
    const int level = 3 * quality->currentIndex();
    ASSERT_NE(order, 4);
    const int rendersBefore = rendersSeen();
    QTest::mouseClick(power, Qt::LeftButton);
    EXPECT_TRUE(forms.at(0).isZMaskEnbl());
    EXPECT_EQ(forms.at(0).zOrder(), order);
    EXPECT_EQ(forms.at(0).zMaskQuality(), level);
    EXPECT_TRUE(power->isChecked());
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(rendersSeen() - rendersBefore, 1);
    EXPECT_TRUE(view->hasChanges());
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(GatherPanel, StoredLevelsSelectTheirItemAndLevelsBeyondTheListTheLast)
{
    const QList<int> levels{0, 2, 3, 4, 6, 8, 9, 12, 300, -4};
    const QStringList names{"Normal", "Medium", "High", "Highest"};
    for (int level : levels) {
        SCOPED_TRACE(level);
        open({true, 2, level});
        ASSERT_NE(panel, nullptr);
        auto* quality = control<QComboBox>("quality");
        // Level 8 gives item 2, 300 gives 100 and is capped at 3, and -4 is raised to 0.
        const int item = std::min(std::max(level, 0) / 3, 3);
        EXPECT_EQ(quality->currentText(), names.at(item));
        EXPECT_EQ(control<QSlider>("mode")->value(), 2);
        // Loading wrote nothing back.
        EXPECT_EQ(forms.at(0).zMaskQuality(), level);
        // Nulling the pointer lets the check after open() catch a failed load in the next round.
        delete panel;
        panel = nullptr;
    }
}

TEST_F(GatherPanel, ADragRebuildsOnceWhenItRestsAndRendersOnlyWhenTheOrderChanged)
{
    open({true, 2, 3});
    ASSERT_NE(panel, nullptr);
    // With no templates the checks for unset flags would pass without proving anything.
    ASSERT_EQ(templatesOf(forms.at(0)).size(), 2);
    clearTemplateFlags(forms.at(0));
    const int rendersBefore = rendersSeen();
    // The drag starts and ends at 2, so the order is unchanged, yet the rebuild still comes once
    // the delay has passed.
    dragOrder({3, 4, 3, 2});
    EXPECT_EQ(rendersSeen(), rendersBefore);
    EXPECT_FALSE(templatesFlagged(forms.at(0)));
    ViewClock::advance(GatherWidget::RebuildDelay - 1);
    EXPECT_FALSE(templatesFlagged(forms.at(0)));
    ViewClock::advance(1);
    EXPECT_TRUE(templatesFlagged(forms.at(0)));
    EXPECT_EQ(forms.at(0).zOrder(), 2);
    clearTemplateFlags(forms.at(0));
    // Ten more delays show that the rebuild does not repeat.
    ViewClock::advance(10 * GatherWidget::RebuildDelay);
    EXPECT_FALSE(templatesFlagged(forms.at(0)));

    dragOrder({3, 4});
    // Counted from before the first drag, so neither that drag nor its rebuild rendered; this
    // render comes before the clock moves.
    EXPECT_EQ(rendersSeen() - rendersBefore, 1);
    ViewClock::advance(GatherWidget::RebuildDelay);
    EXPECT_EQ(forms.at(0).zOrder(), 4);
}

TEST_F(GatherPanel, ASelectionChangeBeforeTheRebuildRebuildsNothing)
{
    open({true, 2, 3});
    ASSERT_NE(panel, nullptr);
    clearTemplateFlags(forms.at(0));
    dragOrder({3, 4});
    // The drag has left a rebuild waiting; clearing the selection must drop it, and the stored
    // order stays 2 although the slider reached 4.
    select({});
    EXPECT_TRUE(panel->mesh().isNull());
    ViewClock::advance(10 * GatherWidget::RebuildDelay);
    EXPECT_FALSE(templatesFlagged(forms.at(0)));
    EXPECT_EQ(forms.at(0).zOrder(), 2);
    EXPECT_FALSE(control<QSlider>("mode")->isEnabled());
}
