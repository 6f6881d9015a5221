// A locked form across a save, in the real window: a form, its layer or a
// group above them locked in the Layers panel, the project saved; the
// console export of the saved file and the window's export after opening it
// again are what the window exported before the save, and so is the canvas.
// A file keeps each stroke's width but not its width function: the strokes
// read back are built once more, lock or no lock, and after that the lock
// keeps them.

#include "ConsoleExportSupport.h"
#include "ExampleProject.h"
#include "FormInkSupport.h"
#include "MainWindowTestSupport.h"
#include "PanelSupport.h"

#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "rendering/TFreeMesh.h"
#include "support/ViewFramebuffer.h"
#include "support/WindowFocus.h"
#include "templates/TBigPict.h"
#include "templates/TLinearStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QFileInfo>
#include <QPainter>
#include <QQuickItem>
#include <QRadialGradient>
#include <QSaveFile>

#include <cmath>
#include <cstdlib>
#include <ostream>

namespace lockedlayer {

using windowtest::MainWindowTest;
using windowtest::firstFormIn;

enum class Project { Example, Portrait };
enum class Lock { Form, Layer, GroupAbove };

struct LockCase
{
    const char* name;
    Project project;
    Lock lock;
};

std::ostream& operator<<(std::ostream& out, const LockCase& c)
{
    return out << c.name;
}

// A head and shoulders in greys on a light ground: tones that make a lines
// form's widths vary from hairlines to heavy strokes.
QImage portrait(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, width, height);
    ground.setColorAt(0.0, QColor(230, 230, 230));
    ground.setColorAt(1.0, QColor(170, 170, 170));
    painter.fillRect(image.rect(), ground);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 60));
    painter.drawEllipse(QPointF(width * 0.5, height * 1.05), width * 0.45, height * 0.32);
    const QPointF face(width * 0.5, height * 0.42);
    QRadialGradient skin(face, width * 0.3, face - QPointF(width * 0.08, height * 0.08));
    skin.setColorAt(0.0, QColor(215, 215, 215));
    skin.setColorAt(1.0, QColor(95, 95, 95));
    painter.setBrush(skin);
    painter.drawEllipse(face, width * 0.26, height * 0.27);
    painter.setBrush(QColor(35, 35, 35));
    painter.drawChord(QRectF(face.x() - width * 0.28, face.y() - height * 0.3, width * 0.56, height * 0.3), 0, 180 * 16);
    for (double side : {-1.0, 1.0})
        painter.drawEllipse(face + QPointF(side * width * 0.1, -height * 0.02), width * 0.035, height * 0.018);
    painter.drawEllipse(face + QPointF(0, height * 0.15), width * 0.08, height * 0.02);
    painter.end();
    return image;
}

// The project a case opens, made by the program's own writer: the picture
// with one form in a layer inside a group. The example gives its picture and its sphere's two engravings; the
// portrait a form of one template of parallel lines, as a new form has.
bool writeProject(Project project, const QString& file)
{
    const bool example = project == Project::Example;
    const QSizeF pageMM = example ? QSizeF(example::PageWidthMM, example::PageHeightMM) : QSizeF(80.0, 100.0);
    const double dpi = example ? example::PageDpi : 100.0;
    vDocument document(pageMM, dpi);
    CurrentDocumentScope scope(document);
    TLrSection model(document.model());
    model->setCaption(QStringLiteral("locked"));
    const double mm = example::pointsPerMM();
    const QRectF page(0, 0, pageMM.width() * mm, pageMM.height() * mm);
    const double resolution = dpi / 72.0;
    const QSize pixels(int(page.width() * resolution), int(page.height() * resolution));
    const QImage picture = example ? example::drawnPicture(pixels.width(), pixels.height())
                                   : portrait(pixels.width(), pixels.height());
    model.setSourcePict(TBigPict(picture, resolution, resolution, true));

    const auto adopt = [](const TGraphicsBase& owner, const TGraphicsBase& child) {
        owner->addChild(child);
        child->setOwner(owner);
    };
    TLrSection group;
    group->setCaption(QStringLiteral("group"));
    adopt(model, group);
    TLrSection layer;
    layer->setCaption(QStringLiteral("layer"));
    adopt(group, layer);
    TFreeMesh form(page.adjusted(page.width() * 0.05, page.height() * 0.05, -page.width() * 0.05,
                                 -page.height() * 0.05));
    if (example) {
        form->setCaption(QStringLiteral("sphere"));
        form->addTemplate(example::engraving(30.0, 2.5));
        form->addTemplate(example::engraving(120.0, 3.5));
    } else {
        form->setCaption(QStringLiteral("lines"));
        form->addTemplate(TLinearStrokesTemplate());
    }
    adopt(layer, form);

    QByteArray bytes;
    QString error;
    if (!vProjectHandler::projectFileBytes(document, Qt::white, bytes, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

using windowtest::differingOnPaper;
using windowtest::inkedPixels;

using paneltest::inLayers;
using paneltest::laidOut;

class LockedLayer : public MainWindowTest, public ::testing::WithParamInterface<LockCase>
{
protected:
    // The project opened, the picture hidden so that the canvas shows the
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

    // What the case locks: the form, the layer that holds it or the group
    // that holds the layer.
    TGraphicsBase lockTarget() const
    {
        switch (GetParam().lock) {
        case Lock::Form: return form;
        case Lock::Layer: return form->owner();
        case Lock::GroupAbove: return form->owner()->owner();
        }
        return TGraphicsBase();
    }

    // The row of an object once the Layers panel shows it where a click
    // reaches it.
    static QQuickItem* shownRow(const TGraphicsBase& object)
    {
        const QString name = QStringLiteral("layerRow_") + QString::number(object->objectId());
        QQuickItem* row = nullptr;
        const bool shown = windowtest::waitFor([&] { return laidOut(row = inLayers(name)); }, 10000);
        return shown ? row : nullptr;
    }

    // The rows of the groups above the target opened with their arrows, the
    // target's row chosen with the pointer, then the lock of the panel's bar
    // once the choice has reached it.
    void lockInLayers(const TGraphicsBase& target)
    {
        dock("layers")->show();
        QList<TGraphicsBase> above;
        for (TGraphicsBase o = target->owner(); !o.isNull() && o != view->model(); o = o->owner())
            above.prepend(o);
        QQuickItem* row = paneltest::openRowsAndChoose(above, target, shownRow);
        ASSERT_TRUE(row);
        QQuickItem* lock = nullptr;
        ASSERT_TRUE(windowtest::waitFor(
            [&] {
                lock = inLayers(QStringLiteral("layersLock"));
                return target->isSelected() && lock && lock->property("active").toBool() && laidOut(lock);
            },
            10000))
            << "the row was not chosen, or the lock never came up";
        ASSERT_TRUE(paneltest::clickCentre(lock));
        ASSERT_TRUE(windowtest::waitFor([&] { return target->isLocked(); }, 10000)) << "the click missed the lock";
        ASSERT_TRUE(form->isLockedSibling());
    }

    QImage exported(const QString& name)
    {
        return windowtest::exportedFromWindow(path(name + QStringLiteral(".png")), Dpi, keptAs());
    }

    QImage consoleExport(const QString& project, const QString& name)
    {
        return windowtest::exportedFromConsole(project, path(name + QStringLiteral(".png")), Dpi,
                                               path(QStringLiteral("console-config")), keptAs());
    }

    // The names of the files kept for a look in QUILLION_SCREENSHOT_DIR.
    QString keptAs() const { return QStringLiteral("locked-%1-").arg(QLatin1String(GetParam().name)); }

    // Every stroke the form's templates hold, in order.
    QList<const void*> strokes() const
    {
        QList<const void*> all;
        for (int i = 0; i < form->getChildsCount(); ++i) {
            const TGraphicsBase t = form->childAt(i);
            for (int j = 0; !t.isNull() && j < t->getChildsCount(); ++j)
                all.append(t->childAt(j).data());
        }
        return all;
    }

    static constexpr int Dpi = 100;
    vGLWidget* view = nullptr;
    TFreeMesh form{vxGraphics()};
};

TEST_P(LockedLayer, ALockedFormComesBackFromItsFileAsItWasDrawn)
{
    const QString file = path(QStringLiteral("project.strx"));
    ASSERT_TRUE(writeProject(GetParam().project, file));
    ASSERT_NO_FATAL_FAILURE(open(file));
    const TGraphicsBase target = lockTarget();
    ASSERT_FALSE(target.isNull());
    ASSERT_NO_FATAL_FAILURE(lockInLayers(target));
    windowtest::awaitRender();
    const QImage before = exported(QStringLiteral("before"));
    const QImage canvasBefore = testsupport::keptViewFramebuffer(*view, QStringLiteral("locked-before"));
    const QTransform viewBefore = view->viewTransform();
    const int ink = inkedPixels(before);
    ASSERT_GT(ink, 2000);

    const QString saved = path(QStringLiteral("saved.strx"));
    auto asked = windowtest::answerNextFileDialog(saved);
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuFile"), action("actionSave_As")));
    ASSERT_TRUE(windowtest::waitFor([&asked] { return asked->seen && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(QFileInfo::exists(saved));

    // Two renders of the same strokes at the same resolution give the same
    // pixels; a few may still part at the edge of an antialiased stroke.
    // One in two hundred of the inked pixels is far below what a stroke
    // drawn at its full width or a missing form gives (a third of the ink
    // and more).
    const int tolerance = ink / 200;
    const QImage console = consoleExport(saved, QStringLiteral("console"));
    ASSERT_EQ(console.size(), before.size());
    EXPECT_LT(differingOnPaper(before, console), tolerance) << "the console export of the saved file, of " << ink;
    close();

    ASSERT_NO_FATAL_FAILURE(open(saved));
    ASSERT_TRUE(lockTarget()->isLocked());
    ASSERT_TRUE(form->isLockedSibling());
    const QImage after = exported(QStringLiteral("reopened"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_LT(differingOnPaper(before, after), tolerance) << "the export after opening it again, of " << ink;
    // The canvas at the same place and scale: the strokes as before.
    ASSERT_EQ(view->viewTransform(), viewBefore);
    const QImage canvasAfter = testsupport::keptViewFramebuffer(*view, QStringLiteral("locked-reopened"));
    ASSERT_EQ(canvasAfter.size(), canvasBefore.size());
    // Inside the form's outline, which the chosen form showed before.
    const QRectF area = form->transform().mapRect(form->boundingRect());
    const QRect inside = view->viewTransform().mapRect(area).toAlignedRect().adjusted(4, 4, -4, -4);
    const int canvasInk = windowtest::inkIn(canvasBefore, inside);
    ASSERT_GT(canvasInk, 1000);
    EXPECT_LT(windowtest::differingPixels(canvasBefore.copy(inside), canvasAfter.copy(inside)), canvasInk / 200 + 1)
        << "the canvas after opening it again";

    // Built once after the reading, the locked strokes stay as they are.
    const QList<const void*> built = strokes();
    ASSERT_FALSE(built.isEmpty());
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuStrokes"), action("actionRender_All")));
    windowtest::awaitRender();
    EXPECT_EQ(strokes(), built) << "Render All rebuilt the locked form";
}

INSTANTIATE_TEST_SUITE_P(
    LockedForms, LockedLayer,
    ::testing::Values(LockCase{"ExampleForm", Project::Example, Lock::Form},
                      LockCase{"ExampleLayer", Project::Example, Lock::Layer},
                      LockCase{"ExampleGroupAbove", Project::Example, Lock::GroupAbove},
                      LockCase{"PortraitForm", Project::Portrait, Lock::Form},
                      LockCase{"PortraitLayer", Project::Portrait, Lock::Layer},
                      LockCase{"PortraitGroupAbove", Project::Portrait, Lock::GroupAbove}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

} // namespace lockedlayer
