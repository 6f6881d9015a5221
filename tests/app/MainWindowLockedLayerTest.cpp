// A locked layer in the real window: locked in the Layers panel, saved and
// opened again, its form is drawn on the canvas as the file gives it (as the
// export draws it), at once and after Render All; the lock only keeps it
// from being edited.

#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"
#include "PanelSupport.h"

#include "model/ExportParams.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "support/ViewFramebuffer.h"
#include "support/WindowFocus.h"
#include "view/vGLWidget.h"

#include <QQuickItem>

#include <cmath>

namespace lockedlayer {

using windowtest::MainWindowTest;
using windowtest::firstFormIn;

class LockedLayer : public MainWindowTest
{
protected:
    // The example opened, its picture hidden so that the canvas shows the
    // strokes alone, the render awaited.
    void open(const QString& file)
    {
        start({file});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        ASSERT_TRUE(view);
        form = firstFormIn(view->model());
        ASSERT_FALSE(form.isNull());
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        vEnvironment::setSourceVisible(false);
        windowtest::awaitRender();
    }

    void close()
    {
        window.reset();
        vEnvironment::setCurrentGLWidget(nullptr);
        vEnvironment::setActiveProject(TGraphicsGroup());
    }

    QImage canvas(const char* name)
    {
        return testsupport::keptViewFramebuffer(*view, QStringLiteral("locked-") + QLatin1String(name));
    }

    // The form's box in the view.
    QRect formBox() const
    {
        const QRectF area = form->transform().mapRect(form->boundingRect());
        return view->viewTransform().mapRect(area).toAlignedRect().intersected(QRect(QPoint(0, 0), view->size()));
    }

    // The lock switch of the Layers panel: the one place the panel is
    // looked up.
    static QQuickItem* layersLock()
    {
        for (QtQuick2ApplicationViewer* panel : paneltest::panels())
            if (panel->rootObject())
                if (auto* item = panel->rootObject()->findChild<QQuickItem*>(QStringLiteral("layersLock")))
                    return item;
        return nullptr;
    }

    vGLWidget* view = nullptr;
    TFreeMesh form{vxGraphics()};
};

TEST_F(LockedLayer, ALockedLayersFormIsDrawnWhenTheProjectIsOpenedAgain)
{
    open(fixture());
    const QRect box = formBox();
    ASSERT_GT(windowtest::inkIn(canvas("before"), box), 1000);

    // The form chosen with the pointer, its layer locked in the Layers panel.
    const QPoint at = view->mapTo(window.get(), view->viewTransform().map(
                                                    form.formCurve()->boundingRect().center()).toPoint());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->fetchSelection());
    dock("layers")->show();
    QQuickItem* lock = layersLock();
    ASSERT_TRUE(lock);
    ASSERT_TRUE(paneltest::waitShown(lock));
    ASSERT_TRUE(paneltest::clickCentre(lock));
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->isLockedSibling());

    const QString saved = path(QStringLiteral("locked.strx"));
    auto asked = windowtest::answerNextFileDialog(saved);
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuFile"), action("actionSave_As")));
    ASSERT_TRUE(windowtest::waitFor([&asked] { return asked->seen && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(QFileInfo::exists(saved));
    close();

    open(saved);
    ASSERT_TRUE(form->isLockedSibling());
    ASSERT_EQ(formBox(), box);
    // What the file gives, as the export draws it at about the canvas's
    // scale: the share of the form's box the strokes ink.
    const QRectF page = view->document()->boundingRect();
    const int dpi = int(std::lround(72.0 * box.width() / form->transform().mapRect(form->boundingRect()).width()));
    const QString file = path(QStringLiteral("reopened.png"));
    ASSERT_TRUE(vProjectHandler::_instance->exportProject(file, ExportPNG, dpi));
    const QImage exported = QImage(file).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(exported.isNull());
    const double u = dpi / 72.0;
    const QRect formOnPage = QTransform::fromScale(u, u)
                                 .mapRect(form->transform().mapRect(form->boundingRect()).translated(-page.topLeft()))
                                 .toAlignedRect();
    const auto share = [](const QImage& image, const QRect& area) {
        return windowtest::inkIn(image, area) / (double(area.width()) * area.height());
    };
    const double expected = share(exported, formOnPage.intersected(exported.rect()));
    ASSERT_GT(expected, 0.05);
    EXPECT_NEAR(share(canvas("reopened"), box) / expected, 1.0, 0.35);

    // Render All draws it as it is.
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuStrokes"), action("actionRender_All")));
    windowtest::awaitRender();
    EXPECT_NEAR(share(canvas("render-all"), box) / expected, 1.0, 0.35);
}

} // namespace lockedlayer
