// The option rows of the mask brush, the mask lasso and the pencil, in a
// window over a real view whose tools are switched as the tool bar switches
// them, with a settings store of the test's own. What the rows show, what
// reaches the tools and the settings, and what does not.

#include "PanelTestSupport.h"

#include "dialogs/QtColorPicker.h"
#include "legacy/MaskLassoForm.h"
#include "legacy/MaskingForm.h"
#include "legacy/PenToolWidget.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "tools/PencilToolData.h"
#include "tools/vLassoTool.h"
#include "tools/vMaskTool.h"

#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

using namespace editortest;

namespace {

QVariant stored(const QString& key)
{
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config")).value(key);
}

void store(const QString& key, const QVariant& value)
{
    QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config")).setValue(key, value);
}

class OptionPanels : public PanelFixture
{
protected:
    template <typename Panel>
    Panel* show(bool withInit = true, vGLWidget* on = nullptr)
    {
        auto* panel = new Panel(host.get());
        host->layout()->addWidget(panel);
        host->resize(320, 60);
        EXPECT_TRUE(testsupport::showAndWait(*host));
        if (withInit)
            panel->init(on ? on : view.get());
        return panel;
    }

    void useTool(AbstractToolData::ToolNumber tool, vGLWidget* on = nullptr) { (on ? on : view.get())->setTool(int(tool)); }

    MaskToolData* brush() const { return dynamic_cast<MaskToolData*>(view->tool().tool()); }
    MaskLassoToolData* lasso() const { return dynamic_cast<MaskLassoToolData*>(view->tool().tool()); }
    PencilToolData* pencil() const { return dynamic_cast<PencilToolData*>(view->tool().tool()); }

    template <typename T>
    static T* child(QWidget* panel, const char* name)
    {
        auto* widget = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

    // Moves the slider to `value` with the keys a person would press.
    static void slideTo(QSlider* slider, int value)
    {
        QTest::keyClick(slider, Qt::Key_Home);
        while (slider->value() + slider->pageStep() <= value)
            QTest::keyClick(slider, Qt::Key_PageUp);
        while (slider->value() < value)
            QTest::keyClick(slider, Qt::Key_Right);
    }
};

} // namespace

// A radius the slider cannot show exactly is shown as near as it can be and
// stays the brush's own: truncated when the panel opens, clamped when the
// brush is resized on the canvas beyond the slider's range.
TEST_F(OptionPanels, ShowingTheBrushRadiusNeverWritesItBack)
{
    store(QStringLiteral("mask_radius"), QStringLiteral("10.6"));
    useTool(AbstractToolData::MaskBrushTool);
    ASSERT_NE(brush(), nullptr);
    ASSERT_DOUBLE_EQ(brush()->brushSize(), 10.6);
    auto* panel = show<MaskingForm>();
    auto* slider = child<QSlider>(panel, "radiusSlider");
    EXPECT_EQ(slider->value(), 10);
    EXPECT_DOUBLE_EQ(brush()->brushSize(), 10.6);
    EXPECT_EQ(stored(QStringLiteral("mask_radius")).toString(), QStringLiteral("10.6"));

    struct Resize
    {
        double radius;
        int shown;
    };
    // The brush has taken the radius before it announces it.
    for (const Resize& r : {Resize{150, 100}, Resize{0.5, 1}, Resize{42, 42}}) {
        brush()->setRadius(r.radius);
        const QString before = stored(QStringLiteral("mask_radius")).toString();
        emit vEnvironment::instance()->maskToolRadiusChanged(int(r.radius));
        EXPECT_EQ(slider->value(), r.shown) << r.radius;
        EXPECT_DOUBLE_EQ(brush()->brushSize(), r.radius);
        EXPECT_EQ(stored(QStringLiteral("mask_radius")).toString(), before);
    }

    // Reselecting the brush the slider only showed keeps the brush's radius.
    brush()->setRadius(150);
    emit vEnvironment::instance()->maskToolRadiusChanged(150);
    useTool(AbstractToolData::HandTool);
    useTool(AbstractToolData::MaskBrushTool);
    EXPECT_DOUBLE_EQ(brush()->brushSize(), 150);
    EXPECT_EQ(slider->value(), 100);
}

// The slider shows with the brush and hides with any other tool; a value the
// user set while another tool was current stores nothing then and goes to
// the brush when it is selected.
TEST_F(OptionPanels, SelectingTheBrushShowsTheSliderAndGivesTheBrushItsValue)
{
    useTool(AbstractToolData::HandTool);
    auto* panel = show<MaskingForm>();
    auto* slider = child<QSlider>(panel, "radiusSlider");
    slideTo(slider, 37);
    ASSERT_EQ(slider->value(), 37);
    EXPECT_FALSE(stored(QStringLiteral("mask_radius")).isValid());
    EXPECT_TRUE(panel->heldTool().isNull());

    useTool(AbstractToolData::MaskBrushTool);
    EXPECT_TRUE(slider->isVisible());
    EXPECT_DOUBLE_EQ(brush()->brushSize(), 37);
    EXPECT_EQ(stored(QStringLiteral("mask_radius")).toDouble(), 37.0);
    EXPECT_EQ(panel->heldTool().tool(), brush());

    for (AbstractToolData::ToolNumber other :
         {AbstractToolData::PencilTool, AbstractToolData::LassoMaskTool, AbstractToolData::SelectionTool}) {
        useTool(other);
        EXPECT_FALSE(slider->isVisible()) << other;
        EXPECT_TRUE(panel->heldTool().isNull()) << other;
        useTool(AbstractToolData::MaskBrushTool);
        EXPECT_TRUE(slider->isVisible()) << other;
    }

    // Moved with the brush current, the brush follows step by step.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(brush()->brushSize(), 38);
    EXPECT_EQ(stored(QStringLiteral("mask_radius")).toDouble(), 38.0);
}

// A panel opened with another tool current leaves a new brush its own
// remembered radius: the slider's untouched value is no choice of the user.
TEST_F(OptionPanels, AnUntouchedSliderLeavesTheBrushItsRadius)
{
    store(QStringLiteral("mask_radius"), QStringLiteral("24"));
    useTool(AbstractToolData::HandTool);
    auto* panel = show<MaskingForm>();
    useTool(AbstractToolData::MaskBrushTool);
    EXPECT_DOUBLE_EQ(brush()->brushSize(), 24);
    EXPECT_EQ(child<QSlider>(panel, "radiusSlider")->value(), 24);
    EXPECT_EQ(stored(QStringLiteral("mask_radius")).toString(), QStringLiteral("24"));
}

// Mode clicks set 1 then 2 and store them; with another tool current
// neither clicks nor slider moves store anything; every "inv" click asks
// once for the mask to be inverted, checked or not.
TEST_F(OptionPanels, BrushModeClicksAndInversion)
{
    useTool(AbstractToolData::MaskBrushTool);
    auto* panel = show<MaskingForm>();
    auto* mode = child<QToolButton>(panel, "maskMode");
    // The brush's own mode follows the keys while it paints; the setting
    // holds what the row set.
    click(mode);
    EXPECT_EQ(stored(QStringLiteral("mask_tool_mode")).toInt(), 1);
    click(mode);
    EXPECT_EQ(stored(QStringLiteral("mask_tool_mode")).toInt(), 2);

    useTool(AbstractToolData::LassoMaskTool);
    store(QStringLiteral("mask_radius"), QStringLiteral("12"));
    click(mode);
    slideTo(child<QSlider>(panel, "radiusSlider"), 60);
    EXPECT_EQ(stored(QStringLiteral("mask_tool_mode")).toInt(), 2);
    EXPECT_EQ(stored(QStringLiteral("mask_radius")).toString(), QStringLiteral("12"));
    EXPECT_FALSE(stored(QStringLiteral("mask_lasso_tool_mode")).isValid());

    QSignalSpy inversions(vEnvironment::instance(), &vEnvironment::inverseMaskRequest);
    auto* invert = child<QToolButton>(panel, "solidMask");
    for (int i = 1; i <= 3; ++i) {
        click(invert);
        EXPECT_EQ(inversions.count(), i);
        EXPECT_EQ(invert->isChecked(), i % 2 == 1);
    }
}

// A sweep of the slider keeps the brush settings in memory; they reach the
// disk once the program is idle, not at every step.
TEST_F(OptionPanels, ASliderSweepDoesNotWriteTheDiskPerStep)
{
    useTool(AbstractToolData::MaskBrushTool);
    auto* panel = show<MaskingForm>();
    auto* slider = child<QSlider>(panel, "radiusSlider");
    QTest::keyClick(slider, Qt::Key_Home);
    QCoreApplication::processEvents();
    const QString file =
        QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config")).fileName();
    const QByteArray before = projecttest::readFile(file);
    ASSERT_TRUE(before.contains("mask_radius=1\n")) << before.constData();

    for (int step = 0; step < 50; ++step)
        QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(brush()->brushSize(), 51);
    EXPECT_EQ(projecttest::readFile(file), before);

    QCoreApplication::processEvents();
    EXPECT_TRUE(projecttest::readFile(file).contains("mask_radius=51\n"));
}

// Before init, and once the view is gone, the brush row acts on nothing.
TEST_F(OptionPanels, BrushRowWithoutAView)
{
    useTool(AbstractToolData::MaskBrushTool);
    store(QStringLiteral("mask_radius"), QStringLiteral("10"));
    auto* panel = show<MaskingForm>(false);
    useTool(AbstractToolData::HandTool);
    useTool(AbstractToolData::MaskBrushTool);
    auto* slider = child<QSlider>(panel, "radiusSlider");
    slideTo(slider, 70);
    click(child<QToolButton>(panel, "maskMode"));
    EXPECT_DOUBLE_EQ(brush()->brushSize(), 10);
    EXPECT_FALSE(stored(QStringLiteral("mask_tool_mode")).isValid());

    auto other = std::make_unique<vGLWidget>();
    useTool(AbstractToolData::MaskBrushTool, other.get());
    panel->init(other.get());
    ASSERT_FALSE(panel->heldTool().isNull());
    other.reset();
    EXPECT_TRUE(panel->heldTool().isNull());
    slideTo(slider, 20);
    click(child<QToolButton>(panel, "maskMode"));
    emit vEnvironment::instance()->maskToolRadiusChanged(30);
    EXPECT_FALSE(stored(QStringLiteral("mask_tool_mode")).isValid());
    EXPECT_EQ(stored(QStringLiteral("mask_radius")).toString(), QStringLiteral("10"));
}

// The lasso row shows the lasso's mode and sets it by clicks, only while the
// lasso is current.
TEST_F(OptionPanels, LassoModeFollowsClicksOnlyWhileTheLassoIsCurrent)
{
    store(QStringLiteral("mask_lasso_tool_mode"), 1);
    useTool(AbstractToolData::LassoMaskTool);
    auto* panel = show<MaskLassoForm>();
    auto* mode = child<QToolButton>(panel, "maskMode");
    EXPECT_TRUE(mode->isChecked());
    click(mode);
    EXPECT_EQ(lasso()->mode(), MaskCut);
    EXPECT_EQ(stored(QStringLiteral("mask_lasso_tool_mode")).toInt(), 2);

    useTool(AbstractToolData::MaskBrushTool);
    EXPECT_TRUE(panel->heldTool().isNull());
    click(mode);
    EXPECT_EQ(stored(QStringLiteral("mask_lasso_tool_mode")).toInt(), 2);
    EXPECT_FALSE(stored(QStringLiteral("mask_tool_mode")).isValid());
    // The button stays as the click left it; the next clicks set the lasso.
    useTool(AbstractToolData::LassoMaskTool);
    ASSERT_TRUE(mode->isChecked());
    click(mode);
    EXPECT_EQ(stored(QStringLiteral("mask_lasso_tool_mode")).toInt(), 2);
    click(mode);
    EXPECT_EQ(lasso()->mode(), MaskAdd);
    EXPECT_EQ(stored(QStringLiteral("mask_lasso_tool_mode")).toInt(), 1);

    QSignalSpy inversions(vEnvironment::instance(), &vEnvironment::inverseMaskRequest);
    click(child<QToolButton>(panel, "solidMask"));
    click(child<QToolButton>(panel, "solidMask"));
    EXPECT_EQ(inversions.count(), 2);
}

// The pencil's colour outside the swatches shows as an added "Custom"
// swatch; its smoothing beyond the box stays its own.
TEST_F(OptionPanels, PencilRowShowsThePencilWithoutWritingBack)
{
    const QColor own(0x12, 0x34, 0x56);
    store(QStringLiteral("pencil_tool.color"), own);
    store(QStringLiteral("pencil_tool.averanging"), 150);
    useTool(AbstractToolData::PencilTool);
    ASSERT_NE(pencil(), nullptr);
    auto* panel = show<PenToolWidget>();
    auto* picker = child<QtColorPicker>(panel, "colorPicker");
    EXPECT_EQ(picker->currentColor(), own);
    EXPECT_EQ(picker->text(), QStringLiteral("Custom"));
    EXPECT_EQ(picker->color(122), own);
    EXPECT_EQ(child<QSpinBox>(panel, "averange")->value(), 100);
    EXPECT_EQ(pencil()->averaging(), 150);
    EXPECT_EQ(stored(QStringLiteral("pencil_tool.averanging")).toInt(), 150);

    // A colour chosen in the picker goes to the pencil.
    picker->setCurrentColor(QColor(QStringLiteral("#00a651")));
    EXPECT_EQ(pencil()->color(), QColor(QStringLiteral("#00a651")));
    EXPECT_EQ(picker->text(), QStringLiteral("Pure Green"));
    EXPECT_EQ(stored(QStringLiteral("pencil_tool.color")).value<QColor>(), QColor(QStringLiteral("#00a651")));
}

// A free-curve template's smoothing, truncated, goes to the box and to the
// current pencil; templates of other kinds change nothing.
TEST_F(OptionPanels, PencilTakesTheSmoothingOfASelectedFreeCurveTemplate)
{
    useTool(AbstractToolData::PencilTool);
    auto* panel = show<PenToolWidget>();
    auto* box = child<QSpinBox>(panel, "averange");
    const int before = box->value();

    TStrokesTemplate linear(TObjects::createObject(0x1001101u));
    vEnvironment::notifySelectionChanged(linear, false);
    EXPECT_EQ(box->value(), before);

    // Set through the template's own property setter, as its panel sets it;
    // the template keeps whole levels.
    const unsigned int Smoothing = 0x11000018u;
    TFreeStrokesTemplate free(TObjects::createObject(0x100110au));
    ASSERT_FALSE(free.isNull());
    free->setPropertyDouble(Smoothing, 7.9);
    vEnvironment::notifySelectionChanged(free, false);
    EXPECT_EQ(box->value(), 7);
    EXPECT_EQ(pencil()->averaging(), 7);
    EXPECT_EQ(stored(QStringLiteral("pencil_tool.averanging")).toInt(), 7);

    // Changed elsewhere, the pencil takes the template's level again although
    // the box already shows it.
    pencil()->setAveranging(3);
    vEnvironment::notifySelectionChanged(free, false);
    EXPECT_EQ(pencil()->averaging(), 7);

    free->setPropertyDouble(Smoothing, 250);
    vEnvironment::notifySelectionChanged(free, false);
    EXPECT_EQ(box->value(), 100);
    EXPECT_EQ(pencil()->averaging(), 100);
    EXPECT_EQ(free.averanging(), 250.0);

    // With another tool current the box follows, the pencil settings stay.
    useTool(AbstractToolData::HandTool);
    free->setPropertyDouble(Smoothing, 12);
    vEnvironment::notifySelectionChanged(free, false);
    EXPECT_EQ(box->value(), 12);
    EXPECT_EQ(stored(QStringLiteral("pencil_tool.averanging")).toInt(), 100);
}

// Before init, and once the view is gone, the pencil row acts on nothing.
TEST_F(OptionPanels, PencilRowWithoutAView)
{
    auto other = std::make_unique<vGLWidget>();
    useTool(AbstractToolData::PencilTool, other.get());
    auto* pen = dynamic_cast<PencilToolData*>(other->tool().tool());
    ASSERT_NE(pen, nullptr);
    const QColor colour = pen->color();
    const int level = pen->averaging();

    auto* panel = show<PenToolWidget>(false);
    auto* picker = child<QtColorPicker>(panel, "colorPicker");
    auto* box = child<QSpinBox>(panel, "averange");
    picker->setCurrentColor(QColor(QStringLiteral("#0054a6")));
    QTest::keyClick(box, Qt::Key_Up);
    TFreeStrokesTemplate free(TObjects::createObject(0x100110au));
    free->setPropertyDouble(0x11000018u, 33);
    vEnvironment::notifySelectionChanged(free, false);
    EXPECT_NE(box->value(), 33);
    EXPECT_EQ(pen->color(), colour);
    EXPECT_EQ(pen->averaging(), level);
    EXPECT_FALSE(stored(QStringLiteral("pencil_tool.color")).isValid());
    EXPECT_FALSE(stored(QStringLiteral("pencil_tool.averanging")).isValid());

    panel->init(other.get());
    other.reset();
    picker->setCurrentColor(QColor(QStringLiteral("#ed1c24")));
    QTest::keyClick(box, Qt::Key_Up);
    vEnvironment::notifySelectionChanged(free, false);
    EXPECT_FALSE(stored(QStringLiteral("pencil_tool.color")).isValid());
    EXPECT_FALSE(stored(QStringLiteral("pencil_tool.averanging")).isValid());
}
