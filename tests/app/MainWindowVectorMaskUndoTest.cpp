// Vector-mask lassos and mask-brush strokes drawn across the example's form
// in the real window and taken back with Ctrl+Z: the form shows the strokes
// of the state the undo returns to, on the canvas and in its rendered strokes.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"
#include "PointerGestures.h"

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "model/TGraphicsGroup.h"
#include "rendering/TFreeMesh.h"
#include "support/ViewFramebuffer.h"
#include "support/WindowFocus.h"
#include "view/vGLWidget.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <cmath>

namespace vectormaskundo {

using windowtest::MainWindowTest;
using windowtest::firstFormIn;
using windowtest::inkIn;
using windowtest::renderedStrokes;

// Calls `f` with points spread over the shown parts of every rendered line
// stroke of the form.
template <class F>
void forShownPoints(const TFreeMesh& form, F&& f)
{
    constexpr unsigned int CurveKind = 0x1002400u;
    for (int i = 0; i < form->getChildsCount(); ++i) {
        const TGraphicsBase templ = form->childAt(i);
        if (templ.isNull())
            continue;
        for (int j = 0; j < templ->getChildsCount(); ++j) {
            const TGraphicsBase item = templ->childAt(j);
            if (item.isNull() || item->objectType() != CurveKind)
                continue;
            const vCurve stroke(item);
            const QVector<QVector<double>>& sets = stroke->allAuxValues();
            if (sets.isEmpty())
                continue;
            const vIntervals shown(sets.first());
            vCurveCalculator calc(stroke);
            for (int k = 0; k < shown.pieceCount(); ++k) {
                const vInterval piece = shown.piece(k);
                for (int n = 0; n <= 20; ++n)
                    f(calc.getFuncXY(piece.start + (piece.end - piece.start) * n / 20.0));
            }
        }
    }
}

class VectorMaskUndo : public MainWindowTest
{
protected:
    void open()
    {
        // The mask tools are shown in the Tools menu.
        windowtest::projectStore().setValue(QStringLiteral("raster_mask_tools"), true);
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        ASSERT_TRUE(view);
        form = firstFormIn(view->model());
        ASSERT_FALSE(form.isNull());
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        awaitRender();
    }

    // The point of the view that shows the scene point.
    QPoint viewPoint(const QPointF& scene) const { return view->viewTransform().map(scene).toPoint(); }
    QPoint windowPoint(const QPointF& scene) const { return view->mapTo(window.get(), viewPoint(scene)); }

    // A closed lasso drawn as a hand draws it: press, pointer moves round a
    // circle, release where it started; the keys of `mods` are held down
    // throughout.
    void lasso(const QPointF& centre, double radius, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const int corners = 32;
        QVector<QPoint> points;
        for (int i = 0; i <= corners; ++i) {
            const double a = 2.0 * M_PI * i / corners;
            points << windowPoint(centre + QPointF(radius * std::cos(a), radius * std::sin(a)));
        }
        windowtest::dragThrough(window->windowHandle(), view, points, mods);
    }

    // A straight stroke of the mask brush as a hand drags it: press, pointer
    // moves along the line, release at its end.
    void brushStroke(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const int steps = 24;
        QVector<QPoint> points;
        for (int i = 0; i <= steps; ++i)
            points << windowPoint(from + (to - from) * (double(i) / steps));
        windowtest::dragThrough(window->windowHandle(), view, points, mods);
    }

    QStringList history() const
    {
        QStringList rows;
        for (int i = 0; i < view->undoStack()->count(); ++i)
            rows << view->undoStack()->text(i);
        return rows;
    }

    // The form clicked into the selection and a tool chosen from the Tools menu.
    void chooseFormAndTool(const char* tool)
    {
        const QRectF area = form.formCurve()->boundingRect();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPoint(area.center()));
        QCoreApplication::processEvents();
        ASSERT_EQ(view->fetchSelection(), true);
        awaitRender();
        ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuTools"), action(tool)));
        QCoreApplication::processEvents();
        ASSERT_TRUE(action(tool)->isChecked());
    }

    void awaitRender() { windowtest::awaitRender(); }

    void undoByKey()
    {
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

    void redoByKey()
    {
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
    }

    void renderAllByKey()
    {
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
        QCoreApplication::processEvents();
    }

    QImage canvas() { return testsupport::viewFramebuffer(*view); }
    int steps() const { return view->undoStack()->index(); }

    vGLWidget* view = nullptr;
    TFreeMesh form{vxGraphics()};
};

// Two lassos of the vector-mask tool across the selected form, then two
// Ctrl+Z: the form has its strokes again, rendered as before the edits and
// drawn on the canvas where they were.
TEST_F(VectorMaskUndo, TwoUndosOfTwoLassosGiveTheFormItsStrokesBack)
{
    open();
    const QRectF area = form.formCurve()->boundingRect();
    ASSERT_FALSE(area.isEmpty());

    // The form is chosen with the pointer, the tool from the Tools menu.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPoint(area.center()));
    QCoreApplication::processEvents();
    ASSERT_EQ(view->fetchSelection(), true);
    ASSERT_TRUE(view->selection(false)->getChildsCount() == 1
                && view->selection(false)->childAt(0).data() == form.data());
    awaitRender();
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuTools"), action("actionVectorMask")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(action("actionVectorMask")->isChecked());

    const QRect box = QRect(viewPoint(area.topLeft()), viewPoint(area.bottomRight())).normalized().adjusted(2, 2, -2, -2);
    const int strokesBefore = renderedStrokes(form);
    const int maskBefore = form->vectorMask().size();
    const QImage before = canvas();
    const int inkBefore = inkIn(before, box);
    ASSERT_GT(strokesBefore, 0);
    ASSERT_GT(inkBefore, 100);

    const int stepsBefore = steps();
    const double radius = std::min(area.width(), area.height()) / 5;
    lasso(area.center() - QPointF(area.width() / 5, 0), radius);
    awaitRender();
    lasso(area.center() + QPointF(area.width() / 5, 0), radius);
    awaitRender();
    ASSERT_EQ(steps(), stepsBefore + 2);
    EXPECT_EQ(form->vectorMask().size(), maskBefore + 2);

    undoByKey();
    awaitRender();
    undoByKey();
    awaitRender();
    ASSERT_EQ(steps(), stepsBefore);
    EXPECT_EQ(form->vectorMask().size(), maskBefore);

    // Rendering may differ by a stroke where the picture's samples fall
    // otherwise; the form's strokes are all there again.
    EXPECT_GE(renderedStrokes(form), strokesBefore * 95 / 100);
    const int inkAfter = inkIn(canvas(), box);
    EXPECT_GE(inkAfter, inkBefore * 9 / 10) << "ink in the form's box: before " << inkBefore;
}

// A lasso drawn with Ctrl over the selected form adds a wrinkle: the
// History names the step as a person reads it.
TEST_F(VectorMaskUndo, AWrinkleIsNamedInTheHistory)
{
    open();
    chooseFormAndTool("actionVectorMask");
    const QRectF area = form.formCurve()->boundingRect();
    const int wrinklesBefore = form->wrinkles().size();
    const int stepsBefore = steps();
    lasso(area.center(), std::min(area.width(), area.height()) / 5, Qt::ControlModifier);
    awaitRender();
    ASSERT_EQ(steps(), stepsBefore + 1);
    ASSERT_EQ(form->wrinkles().size(), wrinklesBefore + 1);
    EXPECT_EQ(history().last(), QStringLiteral("add wrinkle"));
}

// The first lasso across the form leaves its strokes only where the lasso
// was drawn: none show level with the lasso beside it, nor above or below
// it (they did, thinned, in a cross of bands through the lasso's box as wide
// as the form).
TEST_F(VectorMaskUndo, FirstLassoShowsTheStrokesOnlyWithinIt)
{
    open();
    const QRectF area = form.formCurve()->boundingRect();
    ASSERT_FALSE(area.isEmpty());
    ASSERT_TRUE(form->vectorMask().isEmpty());

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPoint(area.center()));
    QCoreApplication::processEvents();
    ASSERT_EQ(view->fetchSelection(), true);
    awaitRender();
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuTools"), action("actionVectorMask")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(action("actionVectorMask")->isChecked());

    const double radius = std::min(area.width(), area.height()) / 5;
    const QPointF centre = area.center() - QPointF(area.width() / 5, 0);
    lasso(centre, radius);
    awaitRender();
    ASSERT_FALSE(form->vectorMask().isEmpty());

    // The mask follows the drawn circle within the fitting and reaches past
    // it by its soft edge: a few points at the document's resolution.
    const double reach = radius * 1.15 + 12.0;
    int inside = 0;
    int beyond = 0;
    QPointF first;
    forShownPoints(form, [&](const QPointF& p) {
        const double d = std::hypot(p.x() - centre.x(), p.y() - centre.y());
        if (d <= reach) {
            ++inside;
        } else if (beyond++ == 0) {
            first = p;
        }
    });
    EXPECT_GT(inside, 100);
    EXPECT_EQ(beyond, 0) << "first at " << first.x() << "," << first.y() << "; lasso at " << centre.x() << ","
                         << centre.y() << " radius " << radius;
}

// Mask gestures that change nothing leave the history as it was: no new
// row, the rows' names as before, and the form shows its strokes as before.
// A lasso that does change the mask still makes its step. A click with Alt
// is a cut with no outline: it cuts nothing from a form without a vector
// mask (it hid the whole form, as an "edit mask" of its painted mask).
TEST_F(VectorMaskUndo, AMaskGestureThatChangesNothingMakesNoStep)
{
    struct Case
    {
        const char* what;
        const char* tool;
        Qt::KeyboardModifiers keys;
        bool click;
        bool changes;
    };
    const Case cases[] = {
        {"vector lasso cutting from an empty mask", "actionVectorMask", Qt::AltModifier, false, false},
        {"vector lasso clearing an empty mask", "actionVectorMask", Qt::AltModifier | Qt::ShiftModifier, false, false},
        {"vector mask click with Alt", "actionVectorMask", Qt::AltModifier, true, false},
        {"vector mask click with Alt and Shift", "actionVectorMask", Qt::AltModifier | Qt::ShiftModifier, true,
         false},
        {"vector lasso adding a shape", "actionVectorMask", Qt::NoModifier, false, true},
    };
    open();
    ASSERT_TRUE(form->vectorMask().isEmpty());
    const QRectF area = form.formCurve()->boundingRect();
    const double radius = std::min(area.width(), area.height()) / 5;
    const QRect box = QRect(viewPoint(area.topLeft()), viewPoint(area.bottomRight())).normalized().adjusted(2, 2, -2, -2);
    for (const Case& c : cases) {
        chooseFormAndTool(c.tool);
        ASSERT_TRUE(form->vectorMask().isEmpty()) << c.what;
        const QStringList before = history();
        const int inkBefore = inkIn(canvas(), box);
        ASSERT_GT(inkBefore, 100) << c.what;
        if (c.click)
            windowtest::clickWith(window->windowHandle(), view, windowPoint(area.center()), c.keys);
        else
            lasso(area.center(), radius, c.keys);
        awaitRender();
        if (c.changes) {
            EXPECT_EQ(history(), before + QStringList{QStringLiteral("edit mask")}) << c.what;
            EXPECT_FALSE(form->vectorMask().isEmpty()) << c.what;
        } else {
            EXPECT_EQ(history(), before) << c.what;
            EXPECT_TRUE(form->vectorMask().isEmpty()) << c.what;
            EXPECT_GE(inkIn(canvas(), box), inkBefore * 9 / 10) << c.what;
        }
    }
}

// A plain drag of the mask brush across the selected form makes a new form
// over it, limited by a painted mask, which hides nothing of the form below;
// Ctrl+Z takes the new form out again, and the form shows its strokes there as
// before the drag (it kept a seam without them until it was edited), after a
// redo and a second undo too.
TEST_F(VectorMaskUndo, UndoOfABrushFormLeavesNoSeamInTheFormBeneath)
{
    open();
    const QRectF area = form.formCurve()->boundingRect();
    ASSERT_FALSE(area.isEmpty());
    chooseFormAndTool("actionMask_Painter");

    // The form's own mask, painted with Shift: a band across it, so that the
    // form has a mask for the new form to take from.
    const double y = area.top() + area.height() * 0.7;
    brushStroke(QPointF(area.left() + area.width() * 0.1, y), QPointF(area.right() - area.width() * 0.1, y),
                Qt::ShiftModifier);
    awaitRender();
    ASSERT_EQ(history().value(steps() - 1), QStringLiteral("edit mask"));

    // The new form crosses the band in its middle.
    const QPointF crossing(area.center().x(), y);
    const QPoint at = viewPoint(crossing);
    const QRect box(at - QPoint(6, 6), QSize(13, 13));
    const double reach = std::min(area.width(), area.height()) / 60;
    auto strokesNear = [&] {
        int count = 0;
        forShownPoints(form, [&](const QPointF& p) {
            count += std::hypot(p.x() - crossing.x(), p.y() - crossing.y()) <= reach ? 1 : 0;
        });
        return count;
    };
    const int inkBefore = inkIn(canvas(), box);
    const int strokesBefore = strokesNear();
    ASSERT_GT(inkBefore, 40);
    ASSERT_GT(strokesBefore, 10);

    const int stepsBefore = steps();
    brushStroke(crossing - QPointF(0, area.height() * 0.2), crossing + QPointF(0, area.height() * 0.2));
    awaitRender();
    ASSERT_EQ(steps(), stepsBefore + 1);
    ASSERT_EQ(history().value(stepsBefore), QStringLiteral("create layer"));

    for (const char* pass : {"first undo", "undo after a redo"}) {
        if (steps() == stepsBefore) {
            redoByKey();
            awaitRender();
            ASSERT_EQ(steps(), stepsBefore + 1) << pass;
        }
        // Every form built anew: the new form's painted mask limits only the
        // new form, and the one beneath keeps its strokes at the crossing.
        renderAllByKey();
        awaitRender();
        EXPECT_GE(strokesNear(), strokesBefore * 9 / 10) << pass << ": with the new form";
        undoByKey();
        awaitRender();
        ASSERT_EQ(steps(), stepsBefore) << pass;
        EXPECT_GE(strokesNear(), strokesBefore * 9 / 10) << pass << ": strokes before " << strokesBefore;
        EXPECT_GE(inkIn(canvas(), box), inkBefore * 9 / 10) << pass << ": ink before " << inkBefore;
    }
}

} // namespace vectormaskundo
