// The Properties panel when the Selector comes back from a form tool with a
// form still selected: it shows the form's own parameters again, as a click on
// the form does, so that what is typed into it edits the form, as one step of
// the history, and leaves the defaults of the next form alone. Driven as a
// person drives the window: a click on the form, the tools' keys or their
// buttons in the top bar, a click into the angle field and the keys typed
// there; judged by the project's model, its rendered strokes and the history.

#include "MainWindowTestSupport.h"

#include "FormInkSupport.h"
#include "PanelSupport.h"

#include "app/ToolbarForm.h"
#include "geometry/vCurve.h"
#include "templates/TLinearStrokesTemplate.h"
#include "tools/vAbstractTool.h"
#include "view/vGLWidget.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace selectorpropertiestest {

using windowtest::MainWindowTest;
using windowtest::settle;
using windowtest::type;
using windowtest::waitFor;

// How long the window system may take to hand a window the keyboard.
constexpr int KeyboardDeadlineMs = 20000;
// The id of a linear engraving's angle among the panel's parameters.
constexpr unsigned int AngleProperty = 0x11000002u;
constexpr unsigned int CurveType = 0x1002400u;
constexpr double Pi = 3.14159265358979323846;

// The angles of the line engravings a form holds, in its order.
QList<double> anglesOf(const TGraphicsBase& form)
{
    QList<double> angles;
    for (int i = 0; form.data() && i < form->getChildsCount(); ++i) {
        const TGraphicsBase child = form->childAt(i);
        if (dynamic_cast<LinearStrokesTemplateData*>(child.data()))
            angles << TLinearStrokesTemplate(child)->angle;
    }
    return angles;
}

// The ends of every stroke a template drew in its last render.
void collectStrokes(const TGraphicsBase& object, QList<QLineF>& out)
{
    if (object.isNull())
        return;
    if (object->objectType() == CurveType) {
        const vCurve curve(object);
        const int count = curve->nodesCount();
        if (count >= 2)
            out << QLineF(curve->nodeAt(0).position, curve->nodeAt(count - 1).position);
        return;
    }
    for (int i = 0; i < object->getChildsCount(); ++i)
        collectStrokes(object->childAt(i), out);
}

// The mean direction of a template's strokes, in degrees from 0 to 180 (a
// stroke has no way along it: the mean of doubled angles, halved), and how
// many strokes it was taken over.
struct Direction
{
    double degrees = 0;
    int strokes = 0;
};
Direction strokeDirection(const TGraphicsBase& engraving)
{
    QList<QLineF> strokes;
    collectStrokes(engraving, strokes);
    double c = 0;
    double s = 0;
    for (const QLineF& stroke : strokes) {
        const double length = stroke.length();
        if (length <= 0)
            continue;
        const double doubled = 2 * std::atan2(stroke.dy(), stroke.dx());
        c += length * std::cos(doubled);
        s += length * std::sin(doubled);
    }
    double degrees = std::atan2(s, c) / 2 * 180 / Pi;
    if (degrees < 0)
        degrees += 180;
    return {degrees, int(strokes.size())};
}

// How far apart two stroke directions are, 0 to 90 degrees.
double apart(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 180.0);
    return std::min(d, 180 - d);
}

enum class Hand { Keys, Buttons };

struct WayBack
{
    const char* name;
    Hand hand;
};
void PrintTo(const WayBack& way, std::ostream* out)
{
    *out << way.name;
}

class SelectorProperties : public MainWindowTest, public ::testing::WithParamInterface<WayBack>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The defaults belong to the process: a run that edits them must not
        // hand the edit on to the next case.
        pristineDefaults = vEnvironment::instance()->cloneDefaultStrokes();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        if (defaultAngles() != anglesOf(TGraphicsBase(pristineDefaults)))
            vEnvironment::setDefaultStrokes(pristineDefaults);
    }

    // The example (one form, two line engravings at different angles) open
    // and rendered, with the window holding the keyboard.
    void openExample()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        ASSERT_TRUE(view);
        form = windowtest::firstFormIn(view->model());
        ASSERT_FALSE(form.isNull());
        ASSERT_EQ(anglesOf(form).size(), 2);
        ASSERT_NE(anglesOf(form).at(0), anglesOf(form).at(1));
        ASSERT_TRUE(testsupport::activateAndWait(
            *window, [] { return true; }, KeyboardDeadlineMs));
        windowtest::awaitRender();
        settle();
    }

    // A click on a point of the scene, through the window.
    void clickOnCanvas(const QPointF& scene)
    {
        const QPoint at = view->mapTo(window.get(), view->viewTransform().map(scene).toPoint());
        QTest::mouseMove(window->windowHandle(), at);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }

    // A button of the top bar clicked with the pointer, through its window.
    void press(ToolbarForm::Actions which)
    {
        auto* bar = window->findChild<ToolbarForm*>();
        ASSERT_TRUE(bar);
        QToolButton* button = bar->button(which);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible());
        QWidget* top = button->window();
        ASSERT_TRUE(top->windowHandle());
        const QPoint at = button->mapTo(top, button->rect().center());
        QTest::mouseMove(top->windowHandle(), at);
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }

    unsigned int toolType() const
    {
        const vAbstractTool tool = view->tool();
        return tool.tool() ? tool.tool()->objectType() : 0xFFFFFFFFu;
    }

    // The angle fields the panels show, top to bottom.
    static QList<QQuickItem*> angleFields()
    {
        QList<QQuickItem*> editors;
        for (QtQuick2ApplicationViewer* panel : paneltest::panels(true))
            paneltest::collectShown(
                panel->quickWindow()->contentItem(),
                [](QQuickItem* item) {
                    return item->objectName() == QStringLiteral("propertyEdit_%1").arg(AngleProperty)
                           && item->width() > 0;
                },
                editors);
        QList<QQuickItem*> spins;
        for (QQuickItem* editor : editors)
            paneltest::collectShown(
                editor,
                [](QQuickItem* item) {
                    return item->property("incriment").isValid() && item->property("text").isValid();
                },
                spins);
        std::stable_sort(spins.begin(), spins.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return spins;
    }
    static QString shownText(QQuickItem* spin) { return spin->property("text").toString(); }
    static std::string shownAngles()
    {
        QStringList shown;
        for (QQuickItem* spin : angleFields())
            shown << shownText(spin);
        return shown.join(QStringLiteral(", ")).toStdString();
    }
    // The angle field a person sees showing this angle (the panel lays the
    // pages of further engravings out beyond its edge); else the first one
    // seen, whatever it shows.
    static QQuickItem* angleFieldShowing(double angle)
    {
        QList<QQuickItem*> seen;
        for (QQuickItem* spin : angleFields())
            if (paneltest::laidOut(spin))
                seen << spin;
        for (QQuickItem* spin : seen)
            if (shownText(spin).toDouble() == angle)
                return spin;
        return seen.value(0, nullptr);
    }
    // The angles of the defaults, which the next form drawn takes.
    static QList<double> defaultAngles()
    {
        return anglesOf(TGraphicsBase(vEnvironment::instance()->defaultStrokes()));
    }
    std::string title() const { return dock("properties")->windowTitle().toStdString(); }
    int entries() const { return view->undoStack()->index(); }
    QString history() const { return windowtest::doneSteps(view->undoStack()); }

    vGLWidget* view = nullptr;
    TFreeMesh form{vxGraphics()};
    TGraphicsPersistent pristineDefaults;
};

// Select the form with a click, choose a form tool (S, or the Circle Mask
// button), then the Selector again (V, or its button): the Properties panel
// shows what the click showed, under the selection's title. The angle typed
// into it turns the form's strokes, as one step of the history, and the
// defaults of the next form keep their angle.
TEST_P(SelectorProperties, TheSelectorsReturnShowsTheSelectedFormAndEditsIt)
{
    ASSERT_NO_FATAL_FAILURE(openExample());
    const QList<double> was = anglesOf(form);
    const QList<double> defaultsWere = defaultAngles();
    ASSERT_EQ(defaultsWere.size(), 1);
    // The engraving to turn, whose page the panel shows first, and the one
    // already at the angle it is to take: the strokes of the first must come
    // to run along those of the second.
    const int turned = 0;
    const int guide = 1;
    const double target = was.at(guide);
    ASSERT_NE(defaultsWere.first(), target);
    const Direction guideWas = strokeDirection(form->childAt(guide));
    const Direction turnedWas = strokeDirection(form->childAt(turned));
    ASSERT_GT(guideWas.strokes, 3);
    ASSERT_GT(turnedWas.strokes, 3);
    ASSERT_GT(apart(guideWas.degrees, turnedWas.degrees), 20.0);

    // The form selected with a click.
    ASSERT_TRUE(testsupport::focusAndWait(*view, KeyboardDeadlineMs));
    clickOnCanvas(form->transform().mapRect(form->boundingRect()).center());
    ASSERT_TRUE(form->isSelected());
    ASSERT_EQ(view->selection(false)->getChildsCount(), 1);
    ASSERT_EQ(title(), "Properties  ");
    const std::string shownByTheClick = shownAngles();
    ASSERT_FALSE(shownByTheClick.empty());
    const int before = entries();

    // A form tool, then the Selector again.
    if (GetParam().hand == Hand::Keys) {
        ASSERT_TRUE(testsupport::focusAndWait(*view, KeyboardDeadlineMs));
        type(Qt::Key_S);
    } else {
        press(ToolbarForm::CircleMask);
    }
    settle();
    ASSERT_EQ(toolType(), unsigned(AbstractToolData::FormCreatorTool));
    // The form tool's panel shows the defaults of the next form.
    EXPECT_EQ(title(), "Properties*");
    EXPECT_EQ(shownAngles(), QString::number(defaultsWere.first()).toStdString());
    if (GetParam().hand == Hand::Keys) {
        ASSERT_TRUE(testsupport::focusAndWait(*view, KeyboardDeadlineMs));
        type(Qt::Key_V);
    } else {
        press(ToolbarForm::Selector);
    }
    settle();
    ASSERT_EQ(toolType(), unsigned(AbstractToolData::SelectionTool));
    ASSERT_TRUE(form->isSelected());
    EXPECT_EQ(title(), "Properties  ");
    EXPECT_EQ(shownAngles(), shownByTheClick);
    EXPECT_EQ(entries(), before) << history().toStdString();

    // The angle typed into the field that shows the engraving's angle.
    QQuickItem* field = angleFieldShowing(was.at(turned));
    ASSERT_TRUE(field) << "the panel shows no angle field";
    ASSERT_TRUE(paneltest::click(field, QPointF(field->width() / 2 - 6, field->height() / 2)));
    type(Qt::Key_A, Qt::ControlModifier);
    type(Qt::Key_Backspace);
    type(QString::number(target));
    type(Qt::Key_Return);
    waitFor([&] { return anglesOf(form).value(turned) == target; }, 10000);
    windowtest::awaitRender();
    settle();

    EXPECT_EQ(anglesOf(form), (QList<double>{target, target}))
        << "the form's angles were " << was.at(0) << ", " << was.at(1);
    EXPECT_EQ(entries(), before + 1) << history().toStdString();
    EXPECT_EQ(defaultAngles(), defaultsWere);
    // The turned engraving's strokes now run along the guide's.
    const Direction guideNow = strokeDirection(form->childAt(guide));
    const Direction turnedNow = strokeDirection(form->childAt(turned));
    ASSERT_GT(turnedNow.strokes, 3);
    EXPECT_LT(apart(guideNow.degrees, turnedNow.degrees), 2.0)
        << "guide " << guideNow.degrees << "°, turned " << turnedNow.degrees << "°";
    EXPECT_GT(apart(turnedWas.degrees, turnedNow.degrees), 20.0)
        << "before " << turnedWas.degrees << "°, now " << turnedNow.degrees << "°";
}

INSTANTIATE_TEST_SUITE_P(
    WaysBack, SelectorProperties,
    ::testing::Values(WayBack{"KeysSThenV", Hand::Keys}, WayBack{"CircleMaskThenSelectorButtons", Hand::Buttons}),
    [](const ::testing::TestParamInfo<WayBack>& info) { return std::string(info.param.name); });

} // namespace selectorpropertiestest
