// The view bar over a real view: the switches it announces while it is
// built, the source button and opacity slider following the active layer,
// the measurement unit shared with a second bar, and a stored unit the box
// cannot stand for.

#include "legacy/ViewWidget.h"

#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TempSettings.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "support/WindowFocus.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QComboBox>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The centre of the slider's handle as it would lie at the given value, in the slider's own
// coordinates. The option is filled by hand because QSlider keeps initStyleOption protected; that
// also lets a position be asked for without moving the slider.
QPoint handleCentre(QSlider* slider, int value)
{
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

TPict picture()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return TPict(image, 72, 72);
}

// A fresh QSettings is opened on each call, so the answer is what the store holds at that moment.
// A missing key gives an invalid QVariant, which toInt() turns into 0; tests therefore compare
// with units other than 0 or look at the string.
QVariant storedUnit()
{
    return QSettings(QStringLiteral("quillion_config")).value(QStringLiteral("measurement"));
}

// An invalid value removes the key instead of storing an empty one, so a test can set up the case
// of a unit that has not been chosen yet.
void storeUnit(const QVariant& value)
{
    QSettings store(QStringLiteral("quillion_config"));
    if (value.isValid())
        store.setValue(QStringLiteral("measurement"), value);
    else
        store.remove(QStringLiteral("measurement"));
}

} // namespace

// Each test gets a current view with a fresh scene and an empty host window; makeBar then adds the
// bars under test. The source flag, the opacity and the current view are static in vEnvironment
// and outlive a test, so they are put back on both sides of it.
class ViewBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vEnvironment::_source_visible = true;
        vEnvironment::_source_opacity = 1.0;
        view = std::make_unique<vGLWidget>();
        // The view is made current before a bar exists, so that a bar built later finds a current
        // view with a document in it.
        vEnvironment::setCurrentGLWidget(view.get());
        installScene(*view);
        host = std::make_unique<QWidget>();
        host->setWindowTitle(QStringLiteral("view bar"));
        new QVBoxLayout(host.get());
    }

    void TearDown() override
    {
        // The host owns the bars as its children, so they are destroyed while the view they follow
        // is still there. Resetting the view first would leave live bars behind it.
        host.reset();
        view.reset();
        // This also covers a test that made another view current.
        vEnvironment::setCurrentGLWidget(nullptr);
        vEnvironment::_source_visible = true;
        vEnvironment::_source_opacity = 1.0;
    }

    // A model of a section with a picture, one without and a plain layer, in
    // a document that has no picture of its own.
    void installScene(vGLWidget& target)
    {
        // Only one of the three layers can offer a picture: the other section has none, its parent
        // model has none and the document is given an empty TPict, so a search up the chain from
        // it ends with nothing.
        TLrSection model(QStringLiteral("model"));
        TLrSection withPicture(QStringLiteral("with picture"));
        withPicture.setSourcePict(picture());
        TLrSection bare(QStringLiteral("bare"));
        TLayer layer;
        model->addChild(withPicture);
        model->addChild(bare);
        model->addChild(layer);
        target.installDocument(vDocument(TPict(), model));
        // The members name the layers of the scene installed last. A test that installs a second
        // scene in another view must activate these layers there, since the first scene's are no
        // longer reachable through them.
        sectionWithPicture = withPicture;
        bareSection = bare;
        plainLayer = layer;
    }

    // Adds one more bar to the same host on each call and shows the window, because isVisible() is
    // false for children of a hidden window. The showing is checked with EXPECT, as a fatal ASSERT
    // needs a function that returns void. The host owns the result.
    ViewWidget* makeBar(bool autoRender = true, bool selection = true, bool bounds = true)
    {
        auto* bar = new ViewWidget(host.get(), autoRender, selection, bounds);
        host->layout()->addWidget(bar);
        EXPECT_TRUE(testsupport::showAndWait(*host));
        return bar;
    }

    // Finds a control by object name and type together; a name that exists on another type of
    // widget gives null, just as an unknown name does.
    template <typename T>
    static T* child(ViewWidget* bar, const char* name)
    {
        return bar->findChild<T*>(QLatin1String(name));
    }
    static QToolButton* button(ViewWidget* bar, const char* name) { return child<QToolButton>(bar, name); }

    void clickOn(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

    std::unique_ptr<vGLWidget> view;
    std::unique_ptr<QWidget> host;
    TempSettings settings;
    // Placeholders until installScene assigns the real layers.
    TLrSection sectionWithPicture{vxGraphics()};
    TLrSection bareSection{vxGraphics()};
    TLayer plainLayer;
};

TEST_F(ViewBar, BuildingShowsTheChosenSwitchesAndAnnouncesTheirStatesOnce)
{
    // The spies are connected before the bar is built because the announcements come from its
    // constructor; a spy made afterwards would count none of them.
    QSignalSpy bounds(vEnvironment::instance(), &vEnvironment::showBounds);
    QSignalSpy selection(vEnvironment::instance(), &vEnvironment::showSelection);
    QSignalSpy autoRender(vEnvironment::instance(), &vEnvironment::setAutoRender);
    ViewWidget* bar = makeBar(false, true, false);

    // The three flags decide which switches are seen, not what is announced. With false, true,
    // false only the selection switch is visible, yet the hidden ones also report their state
    // once: bounds on and auto render on.
    EXPECT_FALSE(button(bar, "autoRenderButton")->isVisible());
    EXPECT_TRUE(button(bar, "showSelectionButton")->isVisible());
    EXPECT_FALSE(button(bar, "showBoundsButton")->isVisible());
    EXPECT_TRUE(button(bar, "sourceVisible")->isVisible());
    // The count is a fatal check because the next line indexes the list and would read past its
    // end if nothing had been announced.
    ASSERT_EQ(bounds.count(), 1);
    EXPECT_TRUE(bounds.at(0).at(0).toBool());
    ASSERT_EQ(selection.count(), 1);
    EXPECT_FALSE(selection.at(0).at(0).toBool());
    ASSERT_EQ(autoRender.count(), 1);
    EXPECT_TRUE(autoRender.at(0).at(0).toBool());

    // A click on the selection switch goes to the environment as it stands.
    clickOn(button(bar, "showSelectionButton"));
    ASSERT_EQ(selection.count(), 2);
    EXPECT_TRUE(selection.at(1).at(0).toBool());
}

TEST_F(ViewBar, TheSourceButtonShowsItsEye)
{
    ViewWidget* bar = makeBar();
    // A layer with a picture enables the button, so the icon is drawn in its normal colours and
    // not in the grey of a disabled one.
    view->setActiveLayer(sectionWithPicture);
    if (qEnvironmentVariableIsSet("QUILLION_GRAB_DIR"))
        bar->grab().save(qEnvironmentVariable("QUILLION_GRAB_DIR") + QStringLiteral("/view_bar.png"));
    const QImage image = button(bar, "sourceVisible")->grab().toImage();
    int lit = 0;
    // Counts bluish pixels: one with red 100 and blue 170 counts, since 170 is more than 160,
    // while a grey one with equal channels does not, whatever its brightness.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qBlue(image.pixel(x, y)) > qRed(image.pixel(x, y)) + 60 ? 1 : 0;
    // The pupil, some 5 pixels across.
    EXPECT_GT(lit, 12);
    EXPECT_EQ(button(bar, "autoRenderButton")->text(), QStringLiteral("Auto render"));
    EXPECT_EQ(child<QComboBox>(bar, "measurementBox")->count(), 3);
}

TEST_F(ViewBar, SourceControlsFollowTheActiveLayer)
{
    // The bar is not told about the layers directly; it has to learn of each change from the view.
    ViewWidget* bar = makeBar();
    QToolButton* source = button(bar, "sourceVisible");
    QSlider* opacity = child<QSlider>(bar, "sourceImageOpacity");

    view->setActiveLayer(plainLayer);
    EXPECT_FALSE(source->isEnabled());
    EXPECT_FALSE(opacity->isEnabled());
    EXPECT_TRUE(bar->section().isNull());

    // The button needs a picture and the slider needs the source to be visible. Both hold here, as
    // SetUp turned the source on.
    view->setActiveLayer(sectionWithPicture);
    EXPECT_TRUE(source->isEnabled());
    EXPECT_TRUE(source->isChecked());
    EXPECT_TRUE(opacity->isEnabled());

    // Unchecked, the button stays usable and the slider waits for it.
    clickOn(source);
    EXPECT_FALSE(source->isChecked());
    // Going away and back makes the bar work out both states anew, which shows that the unchecked
    // state is taken from the environment and not lost with the layer change.
    view->setActiveLayer(plainLayer);
    view->setActiveLayer(sectionWithPicture);
    EXPECT_TRUE(source->isEnabled());
    EXPECT_FALSE(opacity->isEnabled());

    // A section with no picture anywhere up its chain has nothing to show.
    view->setActiveLayer(bareSection);
    // The visible flag alone enables the slider again, although this section has no picture; the
    // button stays disabled because it looks for the picture.
    vEnvironment::setSourceVisible(true);
    EXPECT_FALSE(source->isEnabled());
    EXPECT_TRUE(opacity->isEnabled());
}

TEST_F(ViewBar, UncheckingTheSourceHidesItThenRepaints)
{
    ViewWidget* bar = makeBar();
    view->setActiveLayer(sectionWithPicture);
    QToolButton* source = button(bar, "sourceVisible");
    // Both signals write to one list, since two separate spies would show that each was sent but
    // not which came first.
    QStringList order;
    const auto a = QObject::connect(vEnvironment::instance(), &vEnvironment::sourceVisibleChanged,
                                    [&](bool on) { order << QStringLiteral("visible %1").arg(on); });
    const auto b = QObject::connect(vEnvironment::instance(), &vEnvironment::updateWorkspace,
                                    [&] { order << QStringLiteral("repaint"); });
    clickOn(source);
    // The lambdas hold a reference to the local list while the environment outlives this test, so
    // the connections must end before the list goes out of scope.
    QObject::disconnect(a);
    QObject::disconnect(b);

    // A bool passed to arg() is written as a number, hence "visible 0" for false. The repaint has
    // to come second, or the workspace would be drawn with the old flag.
    EXPECT_EQ(order, (QStringList{QStringLiteral("visible 0"), QStringLiteral("repaint")}));
    EXPECT_FALSE(vEnvironment::_source_visible);
    EXPECT_FALSE(source->isChecked());
    EXPECT_FALSE(child<QSlider>(bar, "sourceImageOpacity")->isEnabled());

    // The setter is called without a click, and the button, the slider and the environment must
    // still end up agreeing.
    bar->setShowSource(true);
    EXPECT_TRUE(vEnvironment::_source_visible);
    EXPECT_TRUE(source->isChecked());
    EXPECT_TRUE(child<QSlider>(bar, "sourceImageOpacity")->isEnabled());
}

TEST_F(ViewBar, DraggingTheOpacityToNothingReportsTheSourceHidden)
{
    ViewWidget* bar = makeBar();
    view->setActiveLayer(sectionWithPicture);
    QSlider* slider = child<QSlider>(bar, "sourceImageOpacity");
    ASSERT_TRUE(slider->isEnabled());
    QSignalSpy visible(vEnvironment::instance(), &vEnvironment::sourceVisibleChanged);

    const QPoint start = handleCentre(slider, slider->value());
    // The press has to land on the handle itself. On the groove it would step or jump the slider
    // and no drag would begin.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    // From a handle at x = 95 the moves go to 95, 85 and so on down to -15, and the release is at
    // -20. Running past the left edge makes sure the minimum is reached whatever width the handle
    // has.
    for (int x = start.x(); x >= -20; x -= 10) {
        const QPoint at(x, start.y());
        // The event carries the held left button, as in a real drag, and is sent straight to the
        // slider, so points outside its rectangle reach it too.
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(-20, start.y()));

    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(vEnvironment::_source_opacity, 0.0);
    ASSERT_GE(visible.count(), 1);
    EXPECT_FALSE(visible.last().at(0).toBool());
    // Every step on the way was still visible.
    for (int i = 0; i + 1 < visible.count(); ++i)
        EXPECT_TRUE(visible.at(i).at(0).toBool()) << i;
}

TEST_F(ViewBar, AUnitChosenOnOneBarIsStoredAndFollowedByTheOther)
{
    // Both bars sit in one host and share no pointer to each other; the only link between them is
    // the environment's signal.
    ViewWidget* first = makeBar();
    ViewWidget* second = makeBar();
    QComboBox* box = child<QComboBox>(first, "measurementBox");
    // An empty store means millimetres.
    EXPECT_EQ(box->currentText(), QStringLiteral("mm"));
    EXPECT_EQ(child<QComboBox>(second, "measurementBox")->currentIndex(), 1);

    QSignalSpy announced(vEnvironment::instance(), &vEnvironment::measurementChanged);
    // Key events need a focused box in an active window, so the test stops here if focus cannot be
    // had.
    ASSERT_TRUE(testsupport::focusAndWait(*box));
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), QStringLiteral("inch"));

    EXPECT_EQ(storedUnit().toInt(), 2);
    EXPECT_EQ(child<QComboBox>(second, "measurementBox")->currentIndex(), 2);
    // The chooser's own announcement and at most one echo from each bar that
    // had to move.
    EXPECT_GE(announced.count(), 1);
    // One announcement is the chooser's own. The first bar already shows inch, so only the second
    // has to move and may repeat it: two at most. More would mean that the bars answer each other.
    EXPECT_LE(announced.count(), 2);
    for (const QList<QVariant>& unit : announced)
        EXPECT_EQ(unit.at(0).toInt(), 2);
}

TEST_F(ViewBar, AStoredUnitTheBoxCannotShowBecomesMillimetres)
{
    // The stored values are strings, the form in which a settings file gives them back. Index 0 is
    // the first unit, 1 millimetres and 2 inch, so "7" lies past the end, "-1" before the start,
    // and "inch" and "1.5" are not whole numbers.
    struct Case {
        QVariant stored;
        int shown;
    };
    const Case cases[] = {
        {QVariant(), 1},
        {QStringLiteral("0"), 0},
        {QStringLiteral("2"), 2},
        {QStringLiteral("7"), 1},
        {QStringLiteral("-1"), 1},
        {QStringLiteral("inch"), 1},
        {QStringLiteral("1.5"), 1},
    };
    for (const Case& c : cases) {
        storeUnit(c.stored);
        // Created before the bar, so that a correction announced during construction is caught as
        // well.
        QSignalSpy announced(vEnvironment::instance(), &vEnvironment::measurementChanged);
        // The bar has no parent and is not shown, which is enough to read its box. It is destroyed
        // at the end of each pass, so no earlier bar can answer for the next case.
        ViewWidget bar(nullptr, true, true, true);
        const QString label = c.stored.toString();
        EXPECT_EQ(child<QComboBox>(&bar, "measurementBox")->currentIndex(), c.shown) << label.toStdString();
        // What the box shows is what the store holds afterwards.
        const int shown = c.shown;
        if (shown != 2) {
            EXPECT_EQ(storedUnit().toString(), QString::number(shown)) << label.toStdString();
        }
        for (const QList<QVariant>& unit : announced)
            EXPECT_EQ(unit.at(0).toInt(), shown) << label.toStdString();
    }

    // A unit announced from elsewhere that no box can show selects
    // millimetres, and that is what gets stored, never "no item".
    storeUnit(QStringLiteral("2"));
    // Starting from inch makes the later step to millimetres a real change of the box, which is
    // what triggers the store and the second announcement.
    ViewWidget bar(nullptr, true, true, true);
    QSignalSpy announced(vEnvironment::instance(), &vEnvironment::measurementChanged);
    vEnvironment::requestMeasurentChange(9);
    EXPECT_EQ(child<QComboBox>(&bar, "measurementBox")->currentIndex(), 1);
    EXPECT_EQ(storedUnit().toInt(), 1);
    // The bar's correction is announced from inside the first announcement.
    ASSERT_EQ(announced.count(), 2);
    // The spy was connected after the bar, so the bar's slot runs first and announces 1 while 9 is
    // still being delivered. The spy therefore records the inner 1 before the outer value.
    EXPECT_EQ(announced.at(0).at(0).toInt(), 1);
}

TEST_F(ViewBar, TheSourceButtonDoesNothingOnceItsViewIsGone)
{
    ViewWidget* bar = makeBar();
    QToolButton* source = button(bar, "sourceVisible");
    {
        // The bar already exists when this second view becomes current, so it has to switch over
        // to it. The view is destroyed at the closing brace, and the environment must then drop
        // its pointer without being told.
        auto other = std::make_unique<vGLWidget>();
        vEnvironment::setCurrentGLWidget(other.get());
        installScene(*other);
        other->setActiveLayer(sectionWithPicture);
        // Shows that the bar really followed the second view; without this the disabled button
        // further down would prove nothing.
        ASSERT_TRUE(source->isEnabled());
        ASSERT_FALSE(bar->section().isNull());
    }
    ASSERT_EQ(vEnvironment::glWidget(), nullptr);

    QSignalSpy visible(vEnvironment::instance(), &vEnvironment::sourceVisibleChanged);
    QSignalSpy repaints(vEnvironment::instance(), &vEnvironment::updateWorkspace);
    clickOn(source);
    // A disabled button swallows the click, so the setter is also called directly to reach the
    // bar's own handling of a missing view. Neither may announce, repaint or change the flag.
    bar->setShowSource(false);
    EXPECT_EQ(visible.count(), 0);
    EXPECT_EQ(repaints.count(), 0);
    EXPECT_TRUE(vEnvironment::_source_visible);
    EXPECT_TRUE(source->isChecked());
    EXPECT_FALSE(source->isEnabled());
    EXPECT_TRUE(bar->section().isNull());
}
