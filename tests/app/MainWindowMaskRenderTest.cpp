// A form given a vector mask over another form, in the real window: what the
// window exports after each step (the mask made, undone, redone, all from
// the menus; a lasso and a wrinkle drawn with the Vector Mask tool; an empty
// form made with a click) is what the console export of the saved project
// gives, so the canvas never shows strokes that a fresh render of the file
// would not.

#include "ConsoleExportSupport.h"
#include "FormInkSupport.h"
#include "IndexedColorSupport.h"
#include "MainWindowTestSupport.h"
#include "PointerGestures.h"

#include "geometry/vCurve.h"
#include "model/ExportParams.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "project/ColorIndexDialog.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "support/ViewFramebuffer.h"
#include "support/WindowFocus.h"
#include "view/vGLWidget.h"

#include <QPushButton>
#include <QSpinBox>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace maskrender {

using windowtest::MainWindowTest;
using windowtest::firstFormIn;
using windowtest::formsIn;
using windowtest::renderedStrokes;

using windowtest::differingOnPaper;
using windowtest::inkedPixels;

class MaskRender : public MainWindowTest
{
protected:
    QPoint windowPoint(const QPointF& scene) const
    {
        vGLWidget* view = window->view();
        return view->mapTo(window.get(), view->viewTransform().map(scene).toPoint());
    }

    // The page exported from the window, then saved and exported again by
    // the program run from the console on the saved file.
    void compareWithConsole(const QString& step)
    {
        SCOPED_TRACE(step.toStdString());
        windowtest::awaitRender();
        const QString shown = path(step + QStringLiteral("-window.png"));
        ASSERT_TRUE(vProjectHandler::_instance->exportProject(shown, ExportPNG, Dpi));

        const QString saved = path(step + QStringLiteral(".strx"));
        auto asked = windowtest::answerNextFileDialog(saved);
        ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuFile"), action("actionSave_As")));
        ASSERT_TRUE(windowtest::waitFor([&asked] { return asked->seen && !QApplication::activeModalWidget(); }));
        ASSERT_TRUE(QFileInfo::exists(saved));

        const QString console = path(step + QStringLiteral("-console.png"));
        const windowtest::ConsoleRun run =
            windowtest::exportFromConsole(saved, console, Dpi, path(QStringLiteral("console-config")));
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

        windowtest::keepForALook(shown, QStringLiteral("maskrender-"));
        windowtest::keepForALook(console, QStringLiteral("maskrender-"));
        const QImage window = QImage(shown).convertToFormat(QImage::Format_ARGB32);
        const QImage fresh = QImage(console).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(window.isNull());
        ASSERT_EQ(window.size(), fresh.size());
        const int ink = inkedPixels(fresh);
        ASSERT_GT(ink, 1000);
        EXPECT_LT(differingOnPaper(window, fresh), ink / 200) << "of " << ink << " inked pixels";
    }

    // The example opened, its first form chosen with the pointer.
    void openAndChooseForm()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        ASSERT_TRUE(view);
        form = firstFormIn(view->model());
        ASSERT_FALSE(form.isNull());
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        windowtest::awaitRender();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          windowPoint(form.formCurve()->boundingRect().center()));
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->fetchSelection());
        windowtest::awaitRender();
    }

    QString lastStep() const
    {
        QUndoStack* history = view->undoStack();
        return history->index() > 0 ? history->text(history->index() - 1) : QString();
    }

    static constexpr int Dpi = 100;
    vGLWidget* view = nullptr;
    TFreeMesh form{vxGraphics()};
};

TEST_F(MaskRender, WhatTheWindowExportsAfterEachMaskStepIsWhatTheSavedFileGives)
{
    start({fixture()});
    ASSERT_TRUE(waitForWorkspace());
    vGLWidget* view = window->view();
    ASSERT_TRUE(view);
    const TFreeMesh lower = firstFormIn(view->model());
    ASSERT_FALSE(lower.isNull());
    ASSERT_TRUE(testsupport::focusAndWait(*view));
    windowtest::awaitRender();
    QUndoStack* history = view->undoStack();

    // The form chosen with the pointer and copied as it is; then Mask ▸
    // Create Vector gives it an ellipse of its own, and the copy is pasted
    // over it and dragged a little aside, so that the strokes of the two do
    // not fall on one another.
    const QRectF area = lower.formCurve()->boundingRect();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPoint(area.center()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->fetchSelection());
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuEdit"), action("actionCopy")));
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), action("actionAdd_Vector_2")));
    windowtest::awaitRender();
    ASSERT_FALSE(lower->vectorMask().isEmpty());
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuEdit"), action("actionPaste")));
    windowtest::awaitRender();
    ASSERT_EQ(formsIn(view->model()).size(), 2);
    ASSERT_TRUE(view->fetchSelection());
    const auto dragCopy = [&](const QPoint& shift) {
        QWindow* surface = window->windowHandle();
        const QPoint from = windowPoint(area.center());
        QTest::mouseMove(surface, from);
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(surface, from + shift * step / 8);
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, from + shift);
        QCoreApplication::processEvents();
        windowtest::awaitRender();
    };
    dragCopy(QPoint(23, 17));
    ASSERT_TRUE(history->text(history->index() - 1).startsWith(QLatin1String("translate")));

    // The example's form limits only itself with its mask (Mask ▸ Local is
    // on): the copy is made to hide what lies below it, which, without a
    // mask of its own yet, is nothing.
    TFreeMesh copy{vxGraphics()};
    for (const TFreeMesh& form : formsIn(view->model()))
        if (form.data() != lower.data())
            copy = form;
    ASSERT_FALSE(copy.isNull());
    ASSERT_TRUE(copy->isTransparentMask());
    ASSERT_TRUE(action("actionLocal")->isChecked());
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), action("actionLocal")));
    ASSERT_FALSE(copy->isTransparentMask());

    // Create Vector on the copy: its ellipse hides the form below.
    const int steps = history->count();
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), action("actionAdd_Vector_2")));
    ASSERT_EQ(history->count(), steps + 1);
    compareWithConsole(QStringLiteral("created"));

    // Mask ▸ Local: the copy's mask limits only the copy, and the form below
    // shows whole again; and back. Each switch is a step of its own.
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), action("actionLocal")));
    ASSERT_TRUE(copy->isTransparentMask());
    compareWithConsole(QStringLiteral("local"));
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), action("actionLocal")));
    ASSERT_FALSE(copy->isTransparentMask());
    compareWithConsole(QStringLiteral("hiding"));
    ASSERT_EQ(history->index(), steps + 3);

    // Undo takes back the two switches, then the mask.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuEdit"), action("actionUndo")));
    ASSERT_EQ(history->index(), steps);
    ASSERT_FALSE(copy->isTransparentMask());
    ASSERT_TRUE(copy->vectorMask().isEmpty());
    compareWithConsole(QStringLiteral("undone"));

    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuEdit"), action("actionRedo")));
    ASSERT_EQ(history->index(), steps + 1);
    compareWithConsole(QStringLiteral("redone"));

    // The masking copy dragged further: what it hides moves with it.
    dragCopy(QPoint(-31, 11));
    ASSERT_TRUE(history->text(history->index() - 1).startsWith(QLatin1String("translate")));
    compareWithConsole(QStringLiteral("moved"));

    // Actions ▸ Indexed Color on the copy: four copies of it, each limited to
    // its colour by a painted mask, over the form below.
    const auto started = windowtest::answerIndexedColor(QStringLiteral("4"));
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuActions"), action("actionIndexed_Color")));
    ASSERT_TRUE(windowtest::waitFor([&started] { return *started && !QApplication::activeModalWidget(); }, 60000));
    ASSERT_EQ(formsIn(view->model()).size(), 6);
    compareWithConsole(QStringLiteral("indexed"));

    // The last saved file opened again shows what it showed before.
    const QString saved = path(QStringLiteral("indexed.strx"));
    window.reset();
    vEnvironment::setCurrentGLWidget(nullptr);
    vEnvironment::setActiveProject(TGraphicsGroup());
    start({saved});
    ASSERT_TRUE(waitForWorkspace());
    ASSERT_TRUE(testsupport::focusAndWait(*window->view()));
    compareWithConsole(QStringLiteral("reopened"));
}

// Tools ▸ Vector Mask on the chosen form: a loop drawn over part of it, let
// go a little past where it began, masks the form; a line drawn across it
// with Ctrl wrinkles its strokes. The window shows each step, its undo and
// its redo as the saved file gives them, at once, with no Render asked for
// (the strokes stood out past the new outline, and the wrinkle showed only
// after Render All).
TEST_F(MaskRender, ALassoAndAWrinkleOnTheFormShowWhatTheSavedFileGives)
{
    // The mask tools are shown in the Tools menu.
    windowtest::projectStore().setValue(QStringLiteral("raster_mask_tools"), true);
    openAndChooseForm();
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuTools"), action("actionVectorMask")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(action("actionVectorMask")->isChecked());
    ASSERT_TRUE(form->vectorMask().isEmpty());
    ASSERT_TRUE(form->wrinkles().isEmpty());

    const QRectF area = form.formCurve()->boundingRect();
    const QPointF centre = area.center() - QPointF(area.width() / 8, 0);
    QVector<QPoint> loop;
    for (int degrees = 0; degrees <= 370; degrees += 5) {
        const double a = degrees * M_PI / 180.0;
        loop << windowPoint(centre + QPointF(area.width() / 4 * std::cos(a), area.height() / 3 * std::sin(a)));
    }
    windowtest::dragThrough(window->windowHandle(), view, loop);
    windowtest::awaitRender();
    ASSERT_EQ(lastStep(), QStringLiteral("edit mask"));
    ASSERT_EQ(form->vectorMask().size(), 1);
    compareWithConsole(QStringLiteral("lasso"));

    QVector<QPoint> line;
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        line << windowPoint(QPointF(centre.x() - area.width() / 5 + area.width() * 0.4 * t,
                                    centre.y() - area.height() / 4 + area.height() / 2 * t
                                        + area.height() / 12 * std::sin(t * M_PI)));
    }
    windowtest::dragThrough(window->windowHandle(), view, line, Qt::ControlModifier);
    windowtest::awaitRender();
    ASSERT_EQ(lastStep(), QStringLiteral("add wrinkle"));
    ASSERT_EQ(form->wrinkles().size(), 1);
    compareWithConsole(QStringLiteral("wrinkle"));

    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuEdit"), action("actionUndo")));
    ASSERT_TRUE(form->wrinkles().isEmpty());
    compareWithConsole(QStringLiteral("wrinkle-undone"));
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuEdit"), action("actionRedo")));
    ASSERT_EQ(form->wrinkles().size(), 1);
    compareWithConsole(QStringLiteral("wrinkle-redone"));
}

// Tools ▸ Add Layer ▸ Empty Form, then a single click on the page, answered
// Yes: the new form over the whole picture renders at once (with Auto Render
// on it stayed empty until Render All), as the saved file does.
TEST_F(MaskRender, AnEmptyFormMadeWithAClickRendersAtOnce)
{
    openAndChooseForm();
    ASSERT_TRUE(action("actionAuto")->isChecked());
    const QList<TFreeMesh> before = formsIn(view->model());
    ASSERT_TRUE(windowtest::chooseFromSubmenu(*window, menu("menuTools"), menu("menuAdd_Layer"),
                                              action("actionEmpty_Form")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(action("actionEmpty_Form")->isChecked());

    auto asked = windowtest::answerNextBox(QMessageBox::Yes);
    const QRectF area = form.formCurve()->boundingRect();
    windowtest::clickWith(window->windowHandle(), view, windowPoint(area.center()), Qt::NoModifier);
    ASSERT_TRUE(windowtest::waitFor([&asked] { return asked->seen && !QApplication::activeModalWidget(); }));
    const QList<TFreeMesh> after = formsIn(view->model());
    ASSERT_EQ(after.size(), before.size() + 1);
    TFreeMesh made{vxGraphics()};
    for (const TFreeMesh& candidate : after) {
        if (std::none_of(before.begin(), before.end(),
                         [&candidate](const TFreeMesh& old) { return old.data() == candidate.data(); }))
            made = candidate;
    }
    ASSERT_FALSE(made.isNull());

    windowtest::awaitRender();
    EXPECT_GT(renderedStrokes(made), 0);
    compareWithConsole(QStringLiteral("empty-form"));
}

// Mask ▸ Local is a step of the history of its own: Ctrl+Z takes back the
// switch, and only the switch, and the canvas shows the forms as they were
// before it; Ctrl+Shift+Z gives the switch back with what it drew.
TEST_F(MaskRender, MaskLocalIsAStepUndoneAndRedoneWithItsDrawing)
{
    openAndChooseForm();
    QUndoStack* history = view->undoStack();
    // A copy of the form pasted over it, dragged a little aside and given a
    // mask with Mask ▸ Create Vector: the mask covers strokes of the form
    // below that the copy's own strokes do not.
    const QRectF area = form.formCurve()->boundingRect();
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuEdit"), action("actionCopy")));
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuEdit"), action("actionPaste")));
    windowtest::awaitRender();
    ASSERT_EQ(formsIn(view->model()).size(), 2);
    TFreeMesh copy{vxGraphics()};
    for (const TFreeMesh& candidate : formsIn(view->model()))
        if (candidate.data() != form.data())
            copy = candidate;
    ASSERT_FALSE(copy.isNull());
    const QPoint from = windowPoint(area.center());
    QVector<QPoint> drag;
    for (int step = 0; step <= 8; ++step)
        drag << from + QPoint(23, 17) * step / 8;
    windowtest::dragThrough(window->windowHandle(), view, drag);
    windowtest::awaitRender();
    ASSERT_TRUE(lastStep().startsWith(QLatin1String("translate"))) << lastStep().toStdString();
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), action("actionAdd_Vector_2")));
    ASSERT_FALSE(copy->vectorMask().isEmpty());
    ASSERT_TRUE(copy->isTransparentMask());
    ASSERT_TRUE(action("actionLocal")->isChecked());

    const auto canvas = [this](const char* name) {
        windowtest::awaitRender();
        return testsupport::keptViewFramebuffer(*view, QStringLiteral("mask-local-") + QLatin1String(name));
    };
    const QImage local = canvas("local");
    const int index = history->index();
    const QString before = lastStep();

    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), action("actionLocal")));
    ASSERT_FALSE(copy->isTransparentMask());
    const QImage hiding = canvas("hiding");
    // The copy's mask hides strokes of the form below: the switch shows.
    ASSERT_GT(windowtest::differingPixels(local, hiding), 200);
    ASSERT_EQ(history->index(), index + 1);
    EXPECT_EQ(history->count(), index + 1);
    const QString switched = lastStep();
    EXPECT_NE(switched, before);

    const struct
    {
        const char* name;
        Qt::KeyboardModifiers keys;
        bool transparent;
        int index;
        const QImage& shown;
    } steps[] = {{"undo", Qt::ControlModifier, true, index, local},
                 {"redo", Qt::ControlModifier | Qt::ShiftModifier, false, index + 1, hiding},
                 {"undo again", Qt::ControlModifier, true, index, local}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        QTest::keyClick(view, Qt::Key_Z, step.keys);
        QCoreApplication::processEvents();
        const QImage now = canvas(step.name);
        EXPECT_EQ(history->index(), step.index);
        EXPECT_EQ(copy->isTransparentMask(), step.transparent);
        // Only the switch: the copy and its place are still there.
        EXPECT_EQ(formsIn(view->model()).size(), 2);
        EXPECT_EQ(lastStep(), step.index == index ? before : switched);
        EXPECT_EQ(action("actionLocal")->isChecked(), step.transparent);
        EXPECT_LT(windowtest::differingPixels(now, step.shown), 50);
    }
}

} // namespace maskrender
