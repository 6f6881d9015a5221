// A hidden layer in the real window: the example's form given a vector mask
// that hides what lies below it, split by Indexed Color, and the copies'
// layer hidden and shown again by a click on its thumbnail in the Layers
// panel. Hidden, the copies neither draw nor cut the form below them: the
// canvas, the window's export, the export after Render All and the console
// export of the saved file show the form as it was before the split. Shown
// again, the page is the split one. Every thumbnail of the Layers rows shows
// its strokes after the split and after the layer was hidden and shown.

#include "ConsoleExportSupport.h"
#include "FormInkSupport.h"
#include "IndexedColorSupport.h"
#include "MainWindowTestSupport.h"
#include "PanelSupport.h"

#include "model/TObjects.h"
#include "panels/ModelItem.h"
#include "rendering/TFreeMesh.h"
#include "support/ViewFramebuffer.h"
#include "support/WindowFocus.h"
#include "view/vGLWidget.h"

#include <QQuickItem>
#include <QUndoStack>

#include <algorithm>

namespace hiddenlayer {

using paneltest::inLayers;
using paneltest::laidOut;
using windowtest::differingOnPaper;
using windowtest::firstFormIn;
using windowtest::inkedPixels;
using windowtest::MainWindowTest;

class HiddenLayer : public MainWindowTest
{
protected:
    void open()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        view = window->view();
        ASSERT_TRUE(view);
        form = firstFormIn(view->model());
        ASSERT_FALSE(form.isNull());
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        // The strokes alone on the page: the picture under them is not shown.
        vEnvironment::setSourceVisible(false);
        windowtest::awaitRender();
    }

    QImage exported(const QString& name)
    {
        return windowtest::exportedFromWindow(path(name + QStringLiteral(".png")), Dpi, QStringLiteral("hidden-"));
    }

    QImage consoleExport(const QString& project, const QString& name)
    {
        return windowtest::exportedFromConsole(project, path(name + QStringLiteral(".png")), Dpi,
                                               path(QStringLiteral("console-config")), QStringLiteral("hidden-"));
    }

    // The dark pixels of the strokes inside the form's outline on the
    // canvas, not the tint that chosen forms' masks lay over the page.
    int canvasInk(const char* name)
    {
        const QImage shown = testsupport::keptViewFramebuffer(*view, QStringLiteral("hidden-") + QLatin1String(name));
        const QRectF area = form->transform().mapRect(form->boundingRect());
        return windowtest::inkIn(shown, view->viewTransform().mapRect(area).toAlignedRect().adjusted(4, 4, -4, -4));
    }

    // The layer Indexed Color added beside the form.
    TGraphicsBase copiesLayer() const
    {
        const TGraphicsBase owner = form->owner();
        for (int i = 0; i < owner->getChildsCount(); ++i) {
            const TGraphicsBase child = owner->childAt(i);
            if (!child.isNull() && child != TGraphicsBase(form) && TObjects::isSection(child->objectType()))
                return child;
        }
        return TGraphicsBase();
    }

    static QQuickItem* shownRow(const TGraphicsBase& object)
    {
        const QString name = QStringLiteral("layerRow_") + QString::number(object->objectId());
        QQuickItem* row = nullptr;
        return windowtest::waitFor([&] { return laidOut(row = inLayers(name)); }, 10000) ? row : nullptr;
    }

    // The thumbnail of a row, once it can be clicked.
    static QQuickItem* thumbnailOf(QQuickItem* row)
    {
        QList<QQuickItem*> found;
        paneltest::collectShown(
            row,
            [](QQuickItem* item) {
                // Found by its kind: a name would make it a help topic.
                return QLatin1String(item->metaObject()->className()).startsWith(QLatin1String("PreviewItem"));
            },
            found);
        return found.size() == 1 && laidOut(found.first()) ? found.first() : nullptr;
    }

    // A click on the thumbnail of the layer's row shows or hides it; the
    // render the change asks for is awaited.
    void clickThumbnail(const TGraphicsBase& layer)
    {
        const bool wasVisible = layer->isVisible();
        QQuickItem* row = shownRow(layer);
        ASSERT_TRUE(row) << "the layer's row is not shown";
        QQuickItem* thumbnail = thumbnailOf(row);
        ASSERT_TRUE(thumbnail);
        ASSERT_TRUE(paneltest::clickCentre(thumbnail));
        ASSERT_TRUE(windowtest::waitFor([&] { return layer->isVisible() != wasVisible; }, 10000))
            << "the click missed the thumbnail";
        windowtest::awaitRender();
    }

    // The layer's row opened with its arrow, so that its forms' rows show.
    void openRow(const TGraphicsBase& layer)
    {
        QQuickItem* row = shownRow(layer);
        ASSERT_TRUE(row);
        QList<QQuickItem*> arrows;
        paneltest::collectShown(
            row, [](QQuickItem* item) { return item->objectName() == QLatin1String("expander"); }, arrows);
        ASSERT_EQ(arrows.size(), 1);
        if (arrows.first()->state() == QLatin1String("CLOSED")) {
            ASSERT_TRUE(paneltest::clickCentre(arrows.first()));
        }
        for (int i = 0; i < layer->getChildsCount(); ++i)
            ASSERT_TRUE(shownRow(layer->childAt(i))) << "the row of form " << i << " is not shown";
    }

    // Pixels of a thumbnail, as the panel shows it, clearly darker than its
    // ground (the grey most of it shows): the strokes of its picture.
    static int thumbnailInk(QQuickItem* thumbnail)
    {
        QQuickWidget* host = paneltest::hostOf(thumbnail);
        if (!host)
            return -1;
        const QImage shot = host->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
        const qreal ratio = shot.devicePixelRatio();
        const QRectF onPanel = thumbnail->mapRectToScene(QRectF(0, 0, thumbnail->width(), thumbnail->height()));
        const QRect inside = QRectF(onPanel.topLeft() * ratio, onPanel.size() * ratio)
                                 .toAlignedRect()
                                 .adjusted(2, 2, -2, -2)
                                 .intersected(shot.rect());
        QVector<int> greys(256, 0);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++greys[qGray(shot.pixel(x, y))];
        const int ground = int(std::max_element(greys.begin(), greys.end()) - greys.begin());
        int ink = 0;
        for (int g = 0; g < ground - 16; ++g)
            ink += greys.at(g);
        return ink;
    }

    // The thumbnails of the objects' rows show their strokes, once the
    // panel has had a moment to read the pictures again.
    void expectInkedThumbnails(const QList<TGraphicsBase>& objects, const char* when)
    {
        for (const TGraphicsBase& object : objects) {
            QQuickItem* row = shownRow(object);
            ASSERT_TRUE(row) << when;
            QQuickItem* thumbnail = thumbnailOf(row);
            ASSERT_TRUE(thumbnail) << when;
            int ink = 0;
            windowtest::waitFor([&] { return (ink = thumbnailInk(thumbnail)) > 8; }, 5000);
            EXPECT_GT(ink, 8) << when << ": the thumbnail of " << row->objectName().toStdString() << " is blank";
        }
        // Kept for a look in QUILLION_SCREENSHOT_DIR when that is set.
        const QString dir = qEnvironmentVariable("QUILLION_SCREENSHOT_DIR");
        QtQuick2ApplicationViewer* panel = paneltest::panelShowing(QStringLiteral("LayersPanel.qml"));
        if (!dir.isEmpty() && panel)
            panel->grabFramebuffer().save(QStringLiteral("%1/hidden-layers-%2.png").arg(dir).arg(++_panel_shots));
    }

    static constexpr int Dpi = 72;
    int _panel_shots = 0;
    vGLWidget* view = nullptr;
    TFreeMesh form{vxGraphics()};
};

TEST_F(HiddenLayer, AHiddenLayerNeitherDrawsNorCutsAndItsRowsKeepTheirThumbnails)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The form chosen with the pointer; Mask ▸ Create Vector, then Mask ▸
    // Local off: its mask hides what lies below it.
    const QRectF area = form.formCurve()->boundingRect();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      view->mapTo(window.get(), view->viewTransform().map(area.center()).toPoint()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->fetchSelection());
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), action("actionAdd_Vector_2")));
    ASSERT_FALSE(form->vectorMask().isEmpty());
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), action("actionLocal")));
    ASSERT_FALSE(form->isTransparentMask());
    windowtest::awaitRender();
    const QImage alone = exported(QStringLiteral("alone"));
    const int aloneInk = inkedPixels(alone);
    ASSERT_GT(aloneInk, 2000);
    const int aloneCanvas = canvasInk("alone");
    ASSERT_GT(aloneCanvas, 1000);

    // Actions ▸ Indexed Color: four colours, Start. Each copy keeps the
    // form's mask, and so hides the form where it lies.
    const int steps = view->undoStack()->count();
    const auto started = windowtest::answerIndexedColor(QStringLiteral("4"));
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuActions"), action("actionIndexed_Color")));
    ASSERT_TRUE(windowtest::waitFor([&started] { return *started && !QApplication::activeModalWidget(); }, 60000));
    ASSERT_EQ(view->undoStack()->count(), steps + 1);
    windowtest::awaitRender();
    const TGraphicsBase copies = copiesLayer();
    ASSERT_FALSE(copies.isNull());
    ASSERT_EQ(copies->getChildsCount(), 4);
    const QImage split = exported(QStringLiteral("split"));
    ASSERT_GT(inkedPixels(split), 2000);

    dock("layers")->show();
    ASSERT_NO_FATAL_FAILURE(openRow(copies));
    QList<TGraphicsBase> layerRows{copies};
    for (int i = 0; i < copies->getChildsCount(); ++i)
        layerRows.append(copies->childAt(i));
    ASSERT_NO_FATAL_FAILURE(expectInkedThumbnails(layerRows, "after Indexed Color"));

    // Two renders of the same strokes give the same pixels but a few at the
    // edges of antialiased strokes; a hole the size of the mask takes most
    // of the ink away.
    const int tolerance = aloneInk / 200;

    // Hidden by a click on its thumbnail: the form below is whole again.
    ASSERT_NO_FATAL_FAILURE(clickThumbnail(copies));
    ASSERT_FALSE(copies->isVisible());
    EXPECT_LT(differingOnPaper(exported(QStringLiteral("hidden")), alone), tolerance) << "the export, of " << aloneInk;
    EXPECT_NEAR(double(canvasInk("hidden")) / aloneCanvas, 1.0, 0.05) << "the canvas";
    // The form no longer cut shows its strokes in its row.
    ASSERT_NO_FATAL_FAILURE(expectInkedThumbnails({form}, "with the layer hidden"));
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuStrokes"), action("actionRender_All")));
    windowtest::awaitRender();
    EXPECT_LT(differingOnPaper(exported(QStringLiteral("hiddenAll")), alone), tolerance) << "after Render All";
    EXPECT_NEAR(double(canvasInk("hiddenAll")) / aloneCanvas, 1.0, 0.05) << "the canvas after Render All";

    // Saved with the layer hidden, the console export gives the same page.
    const QString saved = path(QStringLiteral("hidden.strx"));
    auto asked = windowtest::answerNextFileDialog(saved);
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuFile"), action("actionSave_As")));
    ASSERT_TRUE(windowtest::waitFor([&asked] { return asked->seen && !QApplication::activeModalWidget(); }));
    const QImage console = consoleExport(saved, QStringLiteral("console"));
    ASSERT_EQ(console.size(), alone.size());
    EXPECT_LT(differingOnPaper(console, alone), tolerance) << "the console export of the saved file";

    // Shown again: the copies draw and cut as before.
    ASSERT_NO_FATAL_FAILURE(clickThumbnail(copies));
    ASSERT_TRUE(copies->isVisible());
    EXPECT_LT(differingOnPaper(exported(QStringLiteral("shown")), split), tolerance) << "shown again";
    ASSERT_NO_FATAL_FAILURE(expectInkedThumbnails(layerRows, "after the layer was hidden and shown"));
}

} // namespace hiddenlayer
