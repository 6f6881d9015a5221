// Pointer drags on the canvas of the real window, with presses, moves and
// releases as the window system delivers them: the form's outline edited in
// Frame Control, a drag of a selection in which nothing may move, the canvas
// within reach as soon as a render is done, the transform frame shown,
// undone and switched off, a layer moved whole with its picture and mask, a
// mask painted from where the button went down, and the marks on the canvas
// that go with the control or pointer they belong to.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"
#include "PointerGestures.h"

#include "app/ToolbarForm.h"
#include "commands/HistoryWidget.h"
#include "commands/MaskPicture.h"
#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TBigPict.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "support/ViewFramebuffer.h"
#include "tools/vCurveControl.h"
#include "tools/vMaskTool.h"
#include "view/vGLWidget.h"
#include "view/vTransformControl.h"

#include <QDockWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>
#include <QUndoStack>
#include <QUndoView>
#include <QWheelEvent>

#include <cmath>
#include <functional>

using namespace windowtest;

namespace {

const unsigned int CurveEditControl = 0x1001004u;
const unsigned int TransformControl = 0x1001003u;

// The red of the transform frame's line and of the mask brush's circle; the
// example's page, strokes and source picture hold none.
bool reddish(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
}

int redIn(const QImage& image, const QRect& box)
{
    int count = 0;
    const QRect inside = box.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += reddish(image.pixel(x, y)) ? 1 : 0;
    return count;
}

int differing(const QImage& a, const QImage& b, const QRect& box)
{
    int count = 0;
    const QRect inside = box.intersected(a.rect()).intersected(b.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

bool near(const QRectF& a, const QRectF& b, double tolerance = 0.01)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance
        && std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

class CanvasDrags : public MainWindowTest
{
protected:
    void open()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        mesh = firstFormIn(view->model());
        ASSERT_FALSE(mesh.isNull());
        ASSERT_TRUE(testsupport::focusAndWait(*view));
    }

    // The point of the window's surface that shows the scene point.
    QPoint at(const QPointF& scene) const
    {
        return view->mapTo(window.get(), view->viewTransform().map(scene).toPoint());
    }
    QPointF sceneAt(const QPoint& windowPoint) const
    {
        return view->viewTransform().inverted().map(QPointF(view->mapFrom(window.get(), windowPoint)));
    }

    // Press, move in eight steps, release: a drag as a hand makes it.
    void drag(const QPoint& from, const QPoint& to)
    {
        QWindow* surface = window->windowHandle();
        QTest::mouseMove(surface, from);
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 8; ++step) {
            const QPoint p = from + (to - from) * step / 8;
            QTest::mouseMove(surface, p);
        }
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
        QCoreApplication::processEvents();
    }

    void awaitRender() { windowtest::awaitRender(); }

    QImage canvas() { return testsupport::viewFramebuffer(*view); }
    // The box around the strokes' ink on the canvas.
    QRect inkBox()
    {
        const QImage image = canvas();
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    int steps() const { return view->undoStack()->index(); }

    // The example's form selected and its outline opened in Frame Control
    // with Ctrl+Shift+T.
    void openFrameControl()
    {
        open();
        view->setSelection({mesh}, true);
        QCoreApplication::processEvents();
        awaitRender();
        QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->hasControl(CurveEditControl));
    }

    // The transform frame on the view; an empty handle when there is none.
    vTransformControl transformFrame() const
    {
        TGraphicsBase found;
        return view->getControl(TransformControl, found) ? vTransformControl(found) : vTransformControl();
    }

    // Keys as a person presses them on the widget that has the keyboard.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : view, k, modifiers);
        QCoreApplication::processEvents();
    }

    // Ctrl+T on the selected form, unless its frame is shown already (Ctrl+T
    // would switch it off), then its bottom-right corner dragged by the
    // offset: the scale is left pending on the frame. What the canvas showed
    // before the drag goes to `atRest`.
    void scaleWithTheFrame(const QPoint& offset, QImage* atRest = nullptr)
    {
        if (transformFrame().isNull())
            key(Qt::Key_T, Qt::ControlModifier);
        if (atRest) {
            awaitRender();
            *atRest = canvas();
        }
        const vTransformControl frame = transformFrame();
        ASSERT_FALSE(frame.isNull());
        const QPoint corner = at(frame->frame()._bottom_right);
        // The pointer comes to the corner from inside the frame.
        QTest::mouseMove(window->windowHandle(), corner - QPoint(12, 12));
        drag(corner, corner + offset);
        ASSERT_TRUE(frame.hasChanges());
    }

    // The form selected and rendered with the canvas holding the keyboard,
    // then scaled once with the frame and applied with Return: one step,
    // named `firstStep`, the last of `steps`. Where the form lay before goes
    // to `original`.
    struct FirstScale {
        QRectF original;
        int steps = 0;
        QString firstStep;
    };
    void scaleOnceAndApply(FirstScale& done)
    {
        open();
        view->setSelection({mesh}, true);
        QCoreApplication::processEvents();
        awaitRender();
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        done.original = formPlace();
        ASSERT_NO_FATAL_FAILURE(scaleWithTheFrame(QPoint(40, 30)));
        key(Qt::Key_Return);
        ASSERT_FALSE(view->hasControl(TransformControl));
        done.steps = history()->count();
        ASSERT_EQ(history()->index(), done.steps);
        done.firstStep = history()->text(done.steps - 1);
        ASSERT_TRUE(done.firstStep.startsWith(QStringLiteral("scale"))) << done.firstStep.toStdString();
    }

    // Where the form lies, with a transform the frame has given it and not
    // yet baked into its grid.
    QRectF formPlace() const { return mesh->transform().mapRect(mesh->boundingRect()); }
    QUndoStack* history() const { return view->undoStack(); }

    vGLWidget* view = nullptr;
    TFreeMesh mesh{vxGraphics()};
};

} // namespace

// In Frame Control, a corner of the form's outline dragged outward moves the
// form's corner and its strokes with it, as one step that one undo takes
// back.
TEST_F(CanvasDrags, FrameControlMovesTheFormsCornerAndItsStrokesInOneStep)
{
    ASSERT_NO_FATAL_FAILURE(openFrameControl());
    ASSERT_TRUE(action("actionFrame_Control")->isChecked());

    const QVector<vNode> outline = mesh.formCurve()->nodes();
    const QRectF form = mesh.formCurve()->boundingRect();
    // The top-right corner: the last node of the first row edge.
    const int corner = mesh.rowsEdges().first()->nodesCount() - 1;
    const QPointF was = outline.at(corner).position;
    ASSERT_NEAR(was.x(), form.right(), 1e-6);
    ASSERT_NEAR(was.y(), form.top(), 1e-6);

    const QImage before = canvas();
    const QPoint from = at(was);
    const QPoint to = from + QPoint(60, -40);
    const QPointF expected = sceneAt(to);
    const int stepsBefore = steps();
    drag(from, to);

    ASSERT_EQ(steps(), stepsBefore + 1);
    const QVector<vNode> moved = mesh.formCurve()->nodes();
    ASSERT_EQ(moved.size(), outline.size());
    // The corner went where the pointer let it go; both copies of it in the
    // outline agree, and the far corner stayed.
    EXPECT_NEAR(moved.at(corner).position.x(), expected.x(), 1.0);
    EXPECT_NEAR(moved.at(corner).position.y(), expected.y(), 1.0);
    EXPECT_EQ(moved.at(corner + 1).position, moved.at(corner).position);
    EXPECT_EQ(moved.first().position, outline.first().position);

    // The strokes follow into the corner's new place.
    awaitRender();
    const QImage after = canvas();
    const QRect wedge = QRect(view->viewTransform().map(was).toPoint(),
                              view->viewTransform().map(expected).toPoint())
                            .normalized()
                            .adjusted(4, 4, -4, -4);
    ASSERT_FALSE(wedge.isEmpty());
    EXPECT_GT(inkIn(after, wedge), inkIn(before, wedge) + 20);

    // One undo takes the whole edit back, strokes and outline.
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(steps(), stepsBefore);
    const QVector<vNode> undone = mesh.formCurve()->nodes();
    ASSERT_EQ(undone.size(), outline.size());
    for (int i = 0; i < undone.size(); ++i)
        EXPECT_EQ(undone.at(i).position, outline.at(i).position) << i;
    awaitRender();
    EXPECT_LT(inkIn(canvas(), wedge), inkIn(after, wedge));
}

// In Frame Control a corner of the outline caught by a band, or clicked, is
// drawn filled as a chosen node is, and the corners left out are not.
TEST_F(CanvasDrags, FrameControlDrawsTheChosenCornersFilled)
{
    ASSERT_NO_FATAL_FAILURE(openFrameControl());
    const QRectF form = mesh.formCurve()->boundingRect();
    const QPointF topRight = form.topRight();
    const QPointF bottomRight = form.bottomRight();
    const QPointF bottomLeft = form.bottomLeft();
    const QPoint away = at(form.bottomRight()) + QPoint(60, 60);
    QWindow* surface = window->windowHandle();
    // A marker is filled when every pixel within two of its centre is red.
    const auto filled = [&](const QPointF& corner) {
        QTest::mouseMove(surface, away);
        QCoreApplication::processEvents();
        awaitRender();
        const QImage image = canvas();
        const QPoint centre = view->viewTransform().map(corner).toPoint();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = image.pixelColor(centre + QPoint(dx, dy));
                if (c.red() < 200 || c.green() > 80 || c.blue() > 80)
                    return false;
            }
        return true;
    };

    const QPoint corner = at(topRight);
    drag(corner + QPoint(-30, -30), corner + QPoint(30, 30));
    EXPECT_TRUE(filled(topRight));
    EXPECT_FALSE(filled(bottomRight));
    EXPECT_FALSE(filled(bottomLeft));

    // A click on the empty canvas drops the choice; a click on a corner
    // chooses that corner alone.
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, away);
    QCoreApplication::processEvents();
    QTest::mouseMove(surface, at(bottomRight));
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at(bottomRight));
    QCoreApplication::processEvents();
    EXPECT_TRUE(filled(bottomRight));
    EXPECT_FALSE(filled(topRight));
    EXPECT_FALSE(filled(bottomLeft));
}

// The busy cover fades out after the render on the view's clock; the pointer
// reaches the canvas under it at once, not once the fade is over.
TEST_F(CanvasDrags, ThePointerReachesTheCanvasAsSoonAsTheRenderIsDone)
{
    open();
    awaitRender();
    const QPoint middle = at(mesh.formCurve()->boundingRect().center());
    QWidget* under = window->childAt(middle);
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under == view || view->isAncestorOf(under)) << under->metaObject()->className();
}

// A drag of a form that may not move leaves the form and the history as
// they were.
TEST_F(CanvasDrags, ADragThatMovesNothingLeavesNoStep)
{
    open();
    mesh->enbl_move = false;
    const QRectF form = mesh.formCurve()->boundingRect();
    const QTransform placed = mesh->transform();
    const QPoint from = at(form.center());
    view->setSelection({mesh}, true);
    QCoreApplication::processEvents();
    const int stepsBefore = steps();
    drag(from, from + QPoint(50, 30));
    EXPECT_EQ(steps(), stepsBefore);
    EXPECT_EQ(mesh->transform(), placed);
}

// A middle-button drag over the selected form moves the page with the
// pointer, as Space and a drag do: the form keeps its place on the page and
// the history has no new step.
TEST_F(CanvasDrags, AMiddleDragPansThePageAndMovesNoForm)
{
    open();
    const QRectF form = mesh.formCurve()->boundingRect();
    view->setSelection({mesh}, true);
    QCoreApplication::processEvents();
    awaitRender();
    const QTransform placed = mesh->transform();
    const QRect inkBefore = inkBox();
    ASSERT_FALSE(inkBefore.isEmpty());
    const QPoint cornerBefore = view->viewTransform().map(form.topLeft()).toPoint();
    const int stepsBefore = steps();
    const QString topBefore = view->undoStack()->text(stepsBefore - 1);

    const QPoint shift(48, 32);
    const QPoint from = at(form.center());
    QWindow* surface = window->windowHandle();
    QTest::mouseMove(surface, from);
    QTest::mousePress(surface, Qt::MiddleButton, Qt::NoModifier, from);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(surface, from + shift * step / 8);
    // The pointer rests before the button goes up: the page does not glide on.
    ViewClock::advance(500);
    QTest::mouseRelease(surface, Qt::MiddleButton, Qt::NoModifier, from + shift);
    QCoreApplication::processEvents();

    EXPECT_EQ(steps(), stepsBefore);
    EXPECT_EQ(view->undoStack()->text(stepsBefore - 1), topBefore);
    EXPECT_EQ(mesh->transform(), placed);
    EXPECT_EQ(view->viewTransform().map(form.topLeft()).toPoint(), cornerBefore + shift);
    awaitRender();
    const QRect inkAfter = inkBox();
    EXPECT_NEAR(inkAfter.left() - inkBefore.left(), shift.x(), 1);
    EXPECT_NEAR(inkAfter.top() - inkBefore.top(), shift.y(), 1);
    EXPECT_NEAR(inkAfter.width(), inkBefore.width(), 2);
}

// Ctrl+T on the selected form shows the frame at once: its dotted red line
// along every side and the handle at its pivot, before anything else makes
// the canvas paint again.
TEST_F(CanvasDrags, TransformShowsItsFrameAndHandlesAtOnce)
{
    open();
    view->setSelection({mesh}, true);
    QCoreApplication::processEvents();
    awaitRender();
    const QImage before = canvas();

    key(Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(action("actionTransform")->isChecked());
    const vTransformControl frame = transformFrame();
    ASSERT_FALSE(frame.isNull());
    const QImage shown = canvas();

    const TransformFrame& f = frame->frame();
    const QTransform toView = view->viewTransform();
    const struct {
        const char* name;
        QPointF a;
        QPointF b;
    } sides[] = {
        {"top", f._top_left, f._top_right},
        {"right", f._top_right, f._bottom_right},
        {"bottom", f._bottom_left, f._bottom_right},
        {"left", f._top_left, f._bottom_left},
    };
    for (const auto& side : sides) {
        SCOPED_TRACE(side.name);
        const QPointF a = toView.map(side.a);
        const QPointF b = toView.map(side.b);
        const int length = int(QLineF(a, b).length());
        ASSERT_GT(length, 40);
        // Points along the side, away from the handles at its ends and middle.
        int marked = 0;
        int probed = 0;
        for (int i = 10; i < length - 10; ++i) {
            if (std::abs(i - length / 2) < 10)
                continue;
            const QPoint p = (a + (b - a) * (double(i) / length)).toPoint();
            ++probed;
            marked += redIn(shown, QRect(p - QPoint(2, 2), QSize(5, 5))) > 0 ? 1 : 0;
            EXPECT_EQ(redIn(before, QRect(p - QPoint(2, 2), QSize(5, 5))), 0);
        }
        EXPECT_GT(marked, probed * 3 / 4) << marked << " of " << probed;
    }
    const QPoint pivot = toView.map(f._pivot).toPoint();
    EXPECT_GT(differing(before, shown, QRect(pivot - QPoint(6, 6), QSize(13, 13))), 12) << "no handle at the pivot";
}

// Undo and redo asked for as a person does: with their keys, or with their
// buttons on the top bar.
struct UndoMeans {
    const char* name;
    bool buttons;
};

class PendingTransformUndo : public CanvasDrags, public ::testing::WithParamInterface<UndoMeans>
{
protected:
    QToolButton* barButton(ToolbarForm::Actions which) const
    {
        ToolbarForm* bar = window->findChild<ToolbarForm*>();
        return bar ? bar->button(which) : nullptr;
    }
    void ask(ToolbarForm::Actions which, Qt::KeyboardModifiers modifiers)
    {
        if (!GetParam().buttons) {
            key(Qt::Key_Z, modifiers);
            return;
        }
        QToolButton* button = barButton(which);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void undo() { ask(ToolbarForm::Undo, Qt::ControlModifier); }
    void redo() { ask(ToolbarForm::Redo, Qt::ControlModifier | Qt::ShiftModifier); }
    // Whether the means offers the command: the entry, and its button too.
    bool offered(const char* entry, ToolbarForm::Actions which) const
    {
        QToolButton* button = barButton(which);
        return action(entry)->isEnabled() && (!GetParam().buttons || (button && button->isEnabled()));
    }
    bool undoOffered() const { return offered("actionUndo", ToolbarForm::Undo); }
    bool redoOffered() const { return offered("actionRedo", ToolbarForm::Redo); }
};

// Undo while the frame holds a scale not yet applied takes back that scale
// alone, as Escape does; the step before it stays in the history. Redo has
// nothing to bring back over a pending scale, and afterwards brings back
// the step before once.
TEST_P(PendingTransformUndo, TakesBackThatTransformAloneAndRedoesNothingTwice)
{
    // A first scale, applied with Return: one step.
    FirstScale first;
    ASSERT_NO_FATAL_FAILURE(scaleOnceAndApply(first));
    const QRectF original = first.original;
    const int steps = first.steps;
    const QString firstStep = first.firstStep;
    const QRectF scaledOnce = formPlace();
    ASSERT_GT(scaledOnce.width(), original.width() + 10);
    awaitRender();

    // A second scale left pending, then undo.
    QImage framedOnce;
    ASSERT_NO_FATAL_FAILURE(scaleWithTheFrame(QPoint(30, 20), &framedOnce));
    ASSERT_GT(formPlace().width(), scaledOnce.width() + 10);
    EXPECT_TRUE(undoOffered());
    ASSERT_NO_FATAL_FAILURE(undo());
    EXPECT_FALSE(transformFrame().hasChanges());
    EXPECT_TRUE(near(formPlace(), scaledOnce)) << formPlace().width() << " " << scaledOnce.width();
    // Whatever the window does once the undo is handled keeps the history.
    ViewClock::advance(1000);
    QCoreApplication::processEvents();
    awaitRender();
    EXPECT_EQ(history()->count(), steps);
    EXPECT_EQ(history()->index(), steps);
    EXPECT_EQ(history()->text(steps - 1), firstStep);
    EXPECT_TRUE(near(formPlace(), scaledOnce));
    // The canvas shows the form and its frame as before the drag.
    const QImage undone = canvas();
    EXPECT_EQ(differing(framedOnce, undone, undone.rect()), 0);

    // The next undo takes back the first scale.
    ASSERT_NO_FATAL_FAILURE(undo());
    EXPECT_EQ(history()->index(), steps - 1);
    EXPECT_TRUE(near(formPlace(), original));
    EXPECT_TRUE(redoOffered());

    // Over a scale pending on the frame redo brings nothing back.
    ASSERT_NO_FATAL_FAILURE(scaleWithTheFrame(QPoint(30, 20)));
    const QRectF pending = formPlace();
    EXPECT_FALSE(redoOffered());
    ASSERT_NO_FATAL_FAILURE(redo());
    EXPECT_TRUE(transformFrame().hasChanges());
    EXPECT_TRUE(near(formPlace(), pending));
    EXPECT_EQ(history()->count(), steps);
    EXPECT_EQ(history()->index(), steps - 1);

    // Undo drops the pending scale; redo then brings back the first scale,
    // once.
    ASSERT_NO_FATAL_FAILURE(undo());
    EXPECT_TRUE(near(formPlace(), original));
    EXPECT_TRUE(redoOffered());
    ASSERT_NO_FATAL_FAILURE(redo());
    ViewClock::advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(history()->count(), steps);
    EXPECT_EQ(history()->index(), steps);
    EXPECT_EQ(history()->text(steps - 1), firstStep);
    EXPECT_TRUE(near(formPlace(), scaledOnce)) << formPlace().width() << " " << scaledOnce.width();
}

INSTANTIATE_TEST_SUITE_P(Means, PendingTransformUndo,
                         ::testing::Values(UndoMeans{"Keys", false}, UndoMeans{"TopBarButtons", true}),
                         [](const ::testing::TestParamInfo<UndoMeans>& info) { return std::string(info.param.name); });

// A row of the History list chosen while the frame holds a scale not yet
// applied goes to that step with the scale taken back: the scale is not
// applied over the step afterwards, and the steps after it can still be
// redone.
TEST_F(CanvasDrags, AHistoryRowChosenDuringAPendingTransformTakesItBack)
{
    FirstScale first;
    ASSERT_NO_FATAL_FAILURE(scaleOnceAndApply(first));
    const int steps = first.steps;
    awaitRender();

    QDockWidget* historyDock = dock("history");
    ASSERT_TRUE(historyDock);
    historyDock->show();
    auto* list = window->findChild<HistoryWidget*>();
    ASSERT_TRUE(list && list->undoView());
    QUndoView* rows = list->undoView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rows->window()));
    ASSERT_NO_FATAL_FAILURE(scaleWithTheFrame(QPoint(30, 20)));
    ASSERT_TRUE(transformFrame().hasChanges());

    // Row 0 is the project as opened; row k the project after k steps.
    const QRect row = rows->visualRect(rows->model()->index(steps - 1, 0));
    ASSERT_FALSE(row.isEmpty()) << "the row of the step before the scale is not shown";
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ViewClock::advance(1000);
    QCoreApplication::processEvents();
    awaitRender();
    EXPECT_FALSE(transformFrame().hasChanges());
    EXPECT_EQ(history()->count(), steps);
    EXPECT_EQ(history()->index(), steps - 1);
    EXPECT_EQ(history()->text(steps - 1), first.firstStep);
    EXPECT_TRUE(near(formPlace(), first.original)) << formPlace().width() << " " << first.original.width();
}

// Frame Control switched off with its key takes the form's outline off the
// canvas: the canvas is again as it was before the outline was opened.
TEST_F(CanvasDrags, FrameControlSwitchedOffTakesItsOutlineAway)
{
    open();
    view->setSelection({mesh}, true);
    QCoreApplication::processEvents();
    awaitRender();
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    const QImage before = canvas();
    const QRect outline = view->viewTransform().mapRect(mesh.formCurve()->boundingRect()).toAlignedRect().adjusted(-8, -8, 8, 8);

    key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(action("actionFrame_Control")->isChecked());
    ASSERT_GT(differing(before, canvas(), outline), 40) << "the outline never showed";

    key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(action("actionFrame_Control")->isChecked());
    EXPECT_FALSE(view->hasControl(CurveEditControl));
    EXPECT_EQ(differing(before, canvas(), outline), 0);
}

// The mask brush's circle follows the pointer over the canvas, through a
// scroll and a zoom, and goes when the pointer leaves the canvas, whatever
// the view does meanwhile; it comes back with the pointer.
TEST_F(CanvasDrags, TheMaskBrushCircleShowsOnlyUnderThePointer)
{
    open();
    awaitRender();
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    QWindow* surface = window->windowHandle();
    action("actionMask_Painter")->trigger();
    QCoreApplication::processEvents();

    // Off the middle of the canvas, so that a zoom about the middle moves
    // what lies under the pointer.
    const QPoint pointer(view->width() / 3, view->height() / 3);
    const QPoint onWindow = view->mapTo(window.get(), pointer);
    const QPoint offCanvas = view->mapTo(window.get(), QPoint(-30, view->height() / 2));
    ASSERT_EQ(window->childAt(offCanvas) == view, false);
    // The circle is as wide as the brush, on the pointer.
    const auto circleUnderPointer = [&] {
        const vMaskTool brush(view->tool());
        if (!brush.data())
            return false;
        const int r = int(std::ceil(brush->brushSize() * view->scale() / 2)) + 3;
        const QRect underPointer(pointer - QPoint(r, r), QSize(2 * r + 1, 2 * r + 1));
        const QImage image = canvas();
        return redIn(image, underPointer) > 10 && redIn(image, underPointer) == redIn(image, image.rect());
    };
    const auto noCircle = [&] {
        const QImage image = canvas();
        return redIn(image, image.rect()) == 0;
    };
    const auto moveIn = [&] {
        QTest::mouseMove(surface, onWindow + QPoint(4, 0));
        QTest::mouseMove(surface, onWindow);
        QCoreApplication::processEvents();
    };
    const auto leave = [&] {
        QTest::mouseMove(surface, offCanvas);
        QCoreApplication::processEvents();
    };
    const auto scroll = [&] {
        QWheelEvent wheel(pointer, view->mapToGlobal(pointer), QPoint(), QPoint(0, -600), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &wheel);
        QCoreApplication::processEvents();
    };
    const auto zoomIn = [&] { key(Qt::Key_Plus, Qt::ControlModifier); };

    moveIn();
    ASSERT_TRUE(circleUnderPointer()) << "no circle under the pointer";

    struct Case {
        const char* name;
        std::function<void()> act;
        bool shown;
    };
    const Case cases[] = {
        {"scrolled under the pointer", scroll, true},
        {"zoomed under the pointer", zoomIn, true},
        {"the pointer left", leave, false},
        {"scrolled after the pointer left", [&] { leave(); scroll(); }, false},
        {"zoomed after the pointer left", [&] { leave(); zoomIn(); }, false},
        {"scrolled, then the pointer left", [&] { scroll(); leave(); }, false},
        {"zoomed, then the pointer left", [&] { zoomIn(); leave(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moveIn();
        const QTransform before = view->viewTransform();
        c.act();
        if (c.shown) {
            ASSERT_NE(view->viewTransform(), before) << "the view did not move";
            EXPECT_TRUE(circleUnderPointer());
        } else {
            EXPECT_TRUE(noCircle());
            moveIn();
            EXPECT_TRUE(circleUnderPointer()) << "the circle did not come back";
        }
    }
}

// The Transform switch as a person works it: its key, its button on the top
// bar, or its entry in the Edit menu.
struct SwitchMeans {
    enum How { Keys, Button, Menu };
    const char* name;
    How how;
};

class TransformSwitch : public CanvasDrags, public ::testing::WithParamInterface<SwitchMeans>
{
protected:
    void flip()
    {
        switch (GetParam().how) {
        case SwitchMeans::Keys:
            key(Qt::Key_T, Qt::ControlModifier);
            break;
        case SwitchMeans::Button: {
            ToolbarForm* bar = window->findChild<ToolbarForm*>();
            QToolButton* button = bar ? bar->button(ToolbarForm::Transform) : nullptr;
            ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            break;
        }
        case SwitchMeans::Menu:
            ASSERT_TRUE(chooseFromMenuBar(*window, menu("menuEdit"), action("actionTransform")));
            QCoreApplication::processEvents();
            break;
        }
    }
    int redShown() { return redIn(canvas(), view->rect()); }
};

// Transform switched off applies the scale the frame holds, as one step, and
// takes the frame off the canvas at once; switched on again it brings the
// frame back: with its key as with its button or its menu entry.
TEST_P(TransformSwitch, OffAppliesTheChangeAndTakesTheFrameAway)
{
    open();
    view->setSelection({mesh}, true);
    QCoreApplication::processEvents();
    awaitRender();
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    const QRectF original = formPlace();
    ASSERT_EQ(redShown(), 0);

    ASSERT_NO_FATAL_FAILURE(flip());
    ASSERT_TRUE(action("actionTransform")->isChecked());
    const vTransformControl frame = transformFrame();
    ASSERT_FALSE(frame.isNull());
    ASSERT_GT(redShown(), 100) << "the frame never showed";
    const QPoint corner = at(frame->frame()._bottom_right);
    // The pointer comes to the corner from inside the frame.
    QTest::mouseMove(window->windowHandle(), corner - QPoint(12, 12));
    drag(corner, corner + QPoint(40, 30));
    ASSERT_TRUE(frame.hasChanges());
    const int stepsBefore = steps();

    ASSERT_NO_FATAL_FAILURE(flip());
    EXPECT_FALSE(action("actionTransform")->isChecked());
    EXPECT_FALSE(view->hasControl(TransformControl));
    EXPECT_EQ(redShown(), 0) << "the frame is still on the canvas";
    ASSERT_EQ(steps(), stepsBefore + 1);
    EXPECT_TRUE(history()->text(steps() - 1).startsWith(QStringLiteral("scale")))
        << history()->text(steps() - 1).toStdString();
    EXPECT_GT(formPlace().width(), original.width() + 10);
    awaitRender();
    EXPECT_EQ(redShown(), 0) << "the frame came back with the render";
    EXPECT_GT(formPlace().width(), original.width() + 10);

    ASSERT_NO_FATAL_FAILURE(flip());
    EXPECT_TRUE(action("actionTransform")->isChecked());
    EXPECT_FALSE(transformFrame().isNull());
    EXPECT_GT(redShown(), 100) << "the frame did not come back";
}

INSTANTIATE_TEST_SUITE_P(Means, TransformSwitch,
                         ::testing::Values(SwitchMeans{"Keys", SwitchMeans::Keys},
                                           SwitchMeans{"TopBarButton", SwitchMeans::Button},
                                           SwitchMeans{"EditMenu", SwitchMeans::Menu}),
                         [](const ::testing::TestParamInfo<SwitchMeans>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// A page with a light picture and, in a layer of its own, a picture dark on
// its left half and light on its right, a form of lines over the dark half
// and a square vector mask of the layer over the middle of the form. Moved
// without its picture the form would reach the light half; moved without its
// mask it would be cut elsewhere.
QByteArray layerWithItsPictureAndMask()
{
    const double pointsPerMM = 72.0 / 25.4;
    vDocument document(QSizeF(120, 80), 72);
    CurrentDocumentScope scope(document);
    TLrSection model(document.model());
    model->setCaption(QStringLiteral("page"));
    const QSize pixels(int(120 * pointsPerMM), int(80 * pointsPerMM));
    QImage light(pixels, QImage::Format_RGB32);
    light.fill(qRgb(225, 225, 225));
    model.setSourcePict(TBigPict(light, 1.0, 1.0, true));

    TLrSection layer;
    layer->setCaption(QStringLiteral("moved layer"));
    model->addChild(layer);
    layer->setOwner(model);
    QImage halves(pixels, QImage::Format_RGB32);
    halves.fill(qRgb(245, 245, 245));
    QPainter(&halves).fillRect(QRect(0, 0, pixels.width() / 2, pixels.height()), QColor(30, 30, 30));
    layer.setSourcePict(TPict(halves, 1.0, 1.0));
    layer->appendVectorMask(vCurve(QRectF(60, 50, 70, 70), QColor(Qt::red), QColor(Qt::transparent)));

    TFreeMesh form(QRectF(30, 30, 120, 110));
    form->setCaption(QStringLiteral("lines"));
    TLinearStrokesTemplate lines;
    lines->angle = 30;
    lines->interval = 3;
    lines->base_width = 0.1;
    form->addTemplate(lines);
    layer->addChild(form);
    form->setOwner(layer);

    QByteArray bytes;
    QString error;
    EXPECT_TRUE(vProjectHandler::projectFileBytes(document, Qt::white, bytes, &error)) << error.toStdString();
    return bytes;
}

// Where the curve's nodes lie in the scene.
QVector<QPointF> inScene(const TGraphicsBase& curve, const TGraphicsBase& holder)
{
    const QTransform placed = curve->transform() * holder->transformTo(TGraphicsBase());
    QVector<QPointF> out;
    for (const vNode& node : vCurve(curve)->nodes())
        out << placed.map(node.position);
    return out;
}

// Pixels inked in one image and not at the same place moved by `shift` in
// the other, within the box of the first, against the ink in that box.
QPair<int, int> inkMovedBy(const QImage& from, const QImage& to, const QPoint& shift, const QRect& box)
{
    int moved = 0;
    int ink = 0;
    const QRect inside = box.intersected(from.rect()).intersected(to.rect().translated(-shift));
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const bool a = qGray(from.pixel(x, y)) < 100;
            const bool b = qGray(to.pixel(x + shift.x(), y + shift.y())) < 100;
            ink += a ? 1 : 0;
            moved += a != b ? 1 : 0;
        }
    }
    return {moved, ink};
}

} // namespace

// A layer moved with the transform frame takes everything it holds along:
// its form, its own picture and its vector mask, so that the render draws
// the same strokes where the layer now lies. Undo puts all of them back.
TEST_F(CanvasDrags, ALayerMovedWithTheFrameTakesItsPictureAndVectorMaskAlong)
{
    {
        QFile::remove(fixture());
        QFile file(fixture());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(layerWithItsPictureAndMask());
    }
    ASSERT_NO_FATAL_FAILURE(open());
    const TLrSection layer(mesh->owner());
    ASSERT_EQ(layer->caption(), QStringLiteral("moved layer"));
    const TPict picture = layer.sourcePict(false);
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(layer->vectorMask().size(), 1);
    const TGraphicsBase mask = layer->vectorMask().first();

    view->setSelection({layer}, true);
    QCoreApplication::processEvents();
    awaitRender();
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    struct Place
    {
        QRectF form;
        QPointF picture;
        QVector<QPointF> mask;
    };
    const auto place = [&] {
        return Place{mesh->transformTo(TGraphicsBase()).mapRect(mesh->boundingRect()),
                     picture->transformTo(TGraphicsBase()).map(QPointF(0, 0)), inScene(mask, layer)};
    };
    const Place before = place();
    ASSERT_EQ(before.picture, QPointF(0, 0));
    const QImage shownBefore = canvas();
    const QRect formOnCanvas = view->viewTransform().mapRect(before.form).toAlignedRect();
    ASSERT_GT(inkIn(shownBefore, formOnCanvas), 500) << "no strokes to compare";

    key(Qt::Key_T, Qt::ControlModifier);
    const vTransformControl frame = transformFrame();
    ASSERT_FALSE(frame.isNull());
    const TransformFrame& f = frame->frame();
    // Inside the frame, away from its handles: the whole frame moves.
    const QPoint from = at(f._top_left * 0.7 + f._bottom_right * 0.3);
    const QPoint shift(60, 24);
    drag(from, from + shift);
    ASSERT_TRUE(frame.hasChanges());
    key(Qt::Key_Return);
    ASSERT_FALSE(view->hasControl(TransformControl));
    ASSERT_EQ(history()->text(steps() - 1), QStringLiteral("transform 'moved layer'"));
    awaitRender();

    // The pointer's move in the scene, as the view shows it.
    const QPointF moved = sceneAt(from + shift) - sceneAt(from);
    ASSERT_GT(moved.x(), 5);
    const Place after = place();
    EXPECT_TRUE(near(after.form, before.form.translated(moved))) << "the form";
    EXPECT_NEAR(after.picture.x(), moved.x(), 0.01) << "the layer's picture";
    EXPECT_NEAR(after.picture.y(), moved.y(), 0.01) << "the layer's picture";
    ASSERT_EQ(after.mask.size(), before.mask.size());
    for (int i = 0; i < after.mask.size(); ++i) {
        EXPECT_NEAR(after.mask[i].x(), before.mask[i].x() + moved.x(), 0.01) << "the vector mask, node " << i;
        EXPECT_NEAR(after.mask[i].y(), before.mask[i].y() + moved.y(), 0.01) << "the vector mask, node " << i;
    }
    // The same strokes, where the layer now lies: as dark over its picture
    // and cut by its mask as before.
    const QImage shownAfter = canvas();
    const QPair<int, int> changed = inkMovedBy(shownBefore, shownAfter, shift, formOnCanvas);
    EXPECT_LT(changed.first, changed.second / 20) << changed.first << " of " << changed.second << " ink pixels";

    // Undo puts the form, the picture and the mask back, and the strokes.
    key(Qt::Key_Z, Qt::ControlModifier);
    awaitRender();
    const Place undone = place();
    EXPECT_TRUE(near(undone.form, before.form)) << "the form";
    EXPECT_NEAR(undone.picture.x(), 0, 0.01) << "the layer's picture";
    EXPECT_NEAR(undone.picture.y(), 0, 0.01) << "the layer's picture";
    for (int i = 0; i < undone.mask.size(); ++i) {
        EXPECT_NEAR(undone.mask[i].x(), before.mask[i].x(), 0.01) << "the vector mask, node " << i;
        EXPECT_NEAR(undone.mask[i].y(), before.mask[i].y(), 0.01) << "the vector mask, node " << i;
    }
    const QPair<int, int> back = inkMovedBy(shownBefore, canvas(), QPoint(0, 0), formOnCanvas);
    EXPECT_LT(back.first, back.second / 20) << back.first << " of " << back.second << " ink pixels";
}

// A Mask Painter stroke pressed on the picture and dragged to the right in
// steps of 20 pixels paints the new form's mask from one brush radius left
// of the press to one right of the release: it starts where the button went
// down, not at the first move.
TEST_F(CanvasDrags, AMaskPainterStrokeStartsWhereTheButtonWentDown)
{
    open();
    awaitRender();
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    action("actionMask_Painter")->trigger();
    QCoreApplication::processEvents();
    const vMaskTool brush(view->tool());
    ASSERT_TRUE(brush.data());

    const QRectF form = mesh.formCurve()->boundingRect();
    const QPoint press = at(QPointF(form.left() + form.width() / 4, form.center().y()));
    QVector<QPoint> points;
    for (int step = 0; step <= 6; ++step)
        points << press + QPoint(20 * step, 0);
    const int stepsBefore = steps();
    dragThrough(window->windowHandle(), view, points);
    ASSERT_EQ(steps(), stepsBefore + 1);
    EXPECT_EQ(history()->text(steps() - 1), QStringLiteral("create layer"));
    const TGraphicsGroup selected = view->selection(false);
    ASSERT_TRUE(!selected.isNull() && selected->getChildsCount() == 1);
    const TStrokesGroup painted(selected->childAt(0));
    ASSERT_NE(painted.data(), mesh.data());

    // The mask lies on the picture's pixels; along the stroke's row the
    // first and last black pixels are its ends.
    QTransform toMask;
    ASSERT_TRUE(brush->getSourceImageToMask(toMask));
    const QImage mask =
        MaskPicture::render(painted->maskObjects()->children(), view->document().documentPict().image().size());
    const QPointF pressed = toMask.map(sceneAt(press));
    const QPointF released = toMask.map(sceneAt(points.last()));
    const double radius = std::abs(toMask.map(QPointF(brush->brushSize() / 2, 0)).x() - toMask.map(QPointF()).x());
    ASSERT_GT(released.x() - pressed.x(), 4 * radius) << "the stroke is short beside the brush";
    const int row = int(pressed.y());
    ASSERT_TRUE(row >= 0 && row < mask.height());
    int first = -1;
    int last = -1;
    for (int x = 0; x < mask.width(); ++x) {
        if (qGray(mask.pixel(x, row)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    ASSERT_GE(first, 0) << "nothing painted";
    EXPECT_NEAR(first, pressed.x() - radius, 2.0) << "pressed at " << pressed.x() << ", radius " << radius;
    EXPECT_NEAR(last, released.x() + radius, 2.0) << "released at " << released.x();
}
