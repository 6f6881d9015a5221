// Pointer drags on the canvas of the real window, with presses, moves and
// releases as the window system delivers them: the form's outline edited in
// Frame Control, a drag of a selection in which nothing may move, and the
// canvas within reach as soon as a render is done.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"

#include "model/TGraphicsGroup.h"
#include "rendering/TFreeMesh.h"
#include "support/ViewFramebuffer.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <QSignalSpy>
#include <QUndoStack>

using namespace windowtest;

namespace {

const unsigned int CurveEditControl = 0x1001004u;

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
