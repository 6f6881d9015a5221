// Actions ▸ Indexed Color on the bundled example, as a person runs it: the
// form chosen with the pointer, the dialog opened from the menu bar, the
// colour count typed, Start. The copies show on the canvas at once, ink the
// page as the unsplit form does (each only over its colour's area), and the
// saved project reopens to the same picture.

#include "ExampleProject.h"
#include "FormInkSupport.h"
#include "IndexedColorSupport.h"
#include "MainWindowTestSupport.h"

#include "model/ExportParams.h"
#include "model/TObjects.h"
#include "project/ColorIndexDialog.h"
#include "rendering/TFreeMesh.h"
#include "support/ViewFramebuffer.h"
#include "support/WindowFocus.h"
#include "view/vGLWidget.h"

#include <QPushButton>
#include <QSpinBox>
#include <QUndoStack>

#include <cmath>

namespace indexedcolour {

using windowtest::MainWindowTest;
using windowtest::firstFormIn;
using windowtest::renderedStrokes;

// Stroke darkness over a box of a picture: the mean of how much darker than
// the bare page each pixel is (0 nothing, 1 black everywhere).
double inkOver(const QImage& shown, const QImage& bare, const QRect& box)
{
    double sum = 0.0;
    const QRect inside = box.intersected(shown.rect()).intersected(bare.rect());
    if (inside.isEmpty())
        return 0.0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            sum += std::max(0, qGray(bare.pixel(x, y)) - qGray(shown.pixel(x, y))) / 255.0;
    return sum / (double(inside.width()) * inside.height());
}

// Mean darkness of an exported page, unpainted pixels counted as white.
double pageInk(const QImage& page)
{
    double sum = 0.0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            sum += (255 - qGray(p)) / 255.0 * qAlpha(p) / 255.0;
        }
    return sum / (double(page.width()) * page.height());
}
class IndexedColor : public MainWindowTest
{
protected:
    void open()
    {
        start({fixture()});
        ASSERT_TRUE(waitForWorkspace());
        attach();
    }

    void attach()
    {
        view = window->view();
        ASSERT_TRUE(view);
        form = firstFormIn(view->model());
        ASSERT_FALSE(form.isNull());
        ASSERT_TRUE(testsupport::focusAndWait(*view));
        // The strokes alone on the page: the picture under them is not shown.
        vEnvironment::setSourceVisible(false);
        windowtest::awaitRender();
    }

    QPoint windowPoint(const QPointF& scene) const
    {
        return view->mapTo(window.get(), view->viewTransform().map(scene).toPoint());
    }

    // The page's pixels in the view, two pixels in from its edge.
    QRect pageBox() const
    {
        const QRectF page(0, 0, example::PageWidthMM * example::pointsPerMM(),
                          example::PageHeightMM * example::pointsPerMM());
        return view->viewTransform().mapRect(page).toAlignedRect().adjusted(2, 2, -2, -2).intersected(
            QRect(QPoint(0, 0), view->size()));
    }

    // What the view shows; kept in QUILLION_SCREENSHOT_DIR under the name
    // when that is set.
    QImage canvas(const char* name)
    {
        return testsupport::keptViewFramebuffer(*view, QStringLiteral("indexed-") + QLatin1String(name));
    }

    QImage exported(const QString& name)
    {
        const QString file = path(name);
        EXPECT_TRUE(vProjectHandler::_instance->exportProject(file, ExportPNG, 72));
        const QString target = qEnvironmentVariable("QUILLION_SCREENSHOT_DIR");
        if (!target.isEmpty())
            QFile::copy(file, target + QStringLiteral("/indexed-export-") + name);
        return QImage(file).convertToFormat(QImage::Format_ARGB32);
    }

    // The forms of the section Indexed Color added beside the example's form.
    QList<TGraphicsBase> copies() const
    {
        QList<TGraphicsBase> found;
        const TGraphicsBase owner = form->owner();
        for (int i = 0; i < owner->getChildsCount(); ++i) {
            const TGraphicsBase child = owner->childAt(i);
            if (child.isNull() || child == TGraphicsBase(form) || !TObjects::isSection(child->objectType()))
                continue;
            for (int j = 0; j < child->getChildsCount(); ++j)
                found.append(child->childAt(j));
        }
        return found;
    }

    // The form chosen with the pointer.
    void chooseForm()
    {
        const QRectF area = form.formCurve()->boundingRect();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPoint(area.center()));
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->fetchSelection());
        windowtest::awaitRender();
    }

    // Actions ▸ Indexed Color: the count of colours typed, Start; one step.
    void splitIntoColours(const QString& count)
    {
        const int steps = view->undoStack()->count();
        const auto started = windowtest::answerIndexedColor(count);
        ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuActions"), action("actionIndexed_Color")));
        ASSERT_TRUE(windowtest::waitFor([&started] { return *started && !QApplication::activeModalWidget(); }, 60000));
        ASSERT_EQ(view->undoStack()->count(), steps + 1);
    }

    vGLWidget* view = nullptr;
    TFreeMesh form{vxGraphics()};
};

TEST_F(IndexedColor, FourCopiesShowAtOnceInkThePageLikeTheFormAndReopenAlike)
{
    open();
    const QRect page = pageBox();
    ASSERT_GT(page.width(), 100);
    ASSERT_GT(page.height(), 60);

    chooseForm();

    const QImage whole = canvas("whole");
    form->setVisible(false);
    const QImage bare = canvas("bare");
    form->setVisible(true);
    const double wholeInk = inkOver(whole, bare, page);
    ASSERT_GT(wholeInk, 0.05);
    const QImage wholePage = exported(QStringLiteral("whole.png"));
    const double wholePageInk = pageInk(wholePage);
    ASSERT_GT(wholePageInk, 0.05);

    // Actions ▸ Indexed Color: four colours, Start.
    splitIntoColours(QStringLiteral("4"));
    const QList<TGraphicsBase> made = copies();
    ASSERT_EQ(made.size(), 4);

    // No Render asked for: the copies are built and drawn at once.
    windowtest::awaitRender();
    for (const TGraphicsBase& copy : made)
        EXPECT_GT(renderedStrokes(copy), 0);
    form->setVisible(false);
    const QImage split = canvas("split");
    const double splitInk = inkOver(split, bare, page);
    EXPECT_NEAR(splitInk / wholeInk, 1.0, 0.08) << "split " << splitInk << " whole " << wholeInk;
    // Dark and light parts alike: in each ninth of the page the copies put
    // down about the ink the form did.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const QRect ninth(page.left() + page.width() * i / 3, page.top() + page.height() * j / 3,
                              page.width() / 3, page.height() / 3);
            const double own = inkOver(whole, bare, ninth);
            EXPECT_NEAR(inkOver(split, bare, ninth) / own, 1.0, 0.25) << "ninth " << i << "," << j;
        }
    const QImage splitPage = exported(QStringLiteral("split.png"));
    EXPECT_NEAR(pageInk(splitPage) / wholePageInk, 1.0, 0.05);

    // Save As, then open the saved file again: the same picture.
    const QString saved = path(QStringLiteral("split.strx"));
    auto asked = windowtest::answerNextFileDialog(saved);
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuFile"), action("actionSave_As")));
    ASSERT_TRUE(windowtest::waitFor([&asked] { return asked->seen && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(QFileInfo::exists(saved));
    window.reset();
    vEnvironment::setCurrentGLWidget(nullptr);
    vEnvironment::setActiveProject(TGraphicsGroup());
    start({saved});
    ASSERT_TRUE(waitForWorkspace());
    attach();
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(copies().size(), 4);
    ASSERT_EQ(pageBox(), page);
    const QImage reopened = canvas("reopened");
    EXPECT_NEAR(inkOver(reopened, bare, page) / splitInk, 1.0, 0.01);
    int differing = 0;
    for (int y = page.top(); y <= page.bottom(); ++y)
        for (int x = page.left(); x <= page.right(); ++x)
            differing += std::abs(qGray(reopened.pixel(x, y)) - qGray(split.pixel(x, y))) > 64 ? 1 : 0;
    EXPECT_LT(differing, page.width() * page.height() / 200) << "pixels that differ after reopening";
    const QImage reopenedPage = exported(QStringLiteral("reopened.png"));
    ASSERT_EQ(reopenedPage.size(), splitPage.size());
    EXPECT_NEAR(pageInk(reopenedPage) / pageInk(splitPage), 1.0, 0.01);
}

// A form with a vector mask (Mask ▸ Create Vector) that hides the forms
// below it (Mask ▸ Local off): its copies
// lie one over another, and together they still draw every part of the
// picture the form drew, on the canvas and in the export; none hides
// another's strokes.
TEST_F(IndexedColor, CopiesOfAFormWhoseMaskHidesBelowDrawEveryBand)
{
    open();
    const QRect page = pageBox();
    chooseForm();
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), action("actionAdd_Vector_2")));
    ASSERT_FALSE(form->vectorMask().isEmpty());
    ASSERT_TRUE(action("actionLocal")->isChecked());
    ASSERT_TRUE(windowtest::chooseFromMenuBar(*window, menu("menuMask_2"), action("actionLocal")));
    ASSERT_FALSE(form->isTransparentMask());
    windowtest::awaitRender();

    const QImage whole = canvas("hiding-whole");
    const QImage wholePage = exported(QStringLiteral("hiding-whole.png"));

    splitIntoColours(QStringLiteral("4"));
    windowtest::awaitRender();
    const QList<TGraphicsBase> made = copies();
    ASSERT_EQ(made.size(), 4);
    form->setVisible(false);
    const QImage split = canvas("hiding-split");
    const QImage splitPage = exported(QStringLiteral("hiding-split.png"));
    form->setVisible(true);

    // In each part of the page that the form inked, the copies ink it about
    // as much: a band of the picture left bare shows as a part without ink.
    // The strokes' dark pixels are counted, not the tint the selected
    // forms' masks lay over the page (the copies are selected, the form was).
    const auto dark = [](const QImage& shown, const QRect& part) {
        return windowtest::inkIn(shown, part) / (double(part.width()) * part.height());
    };
    const int parts = 6;
    int compared = 0;
    for (int i = 0; i < parts; ++i)
        for (int j = 0; j < parts; ++j) {
            const QRect part(page.left() + page.width() * i / parts, page.top() + page.height() * j / parts,
                             page.width() / parts, page.height() / parts);
            const double own = dark(whole, part);
            if (own < 0.05)
                continue;
            ++compared;
            EXPECT_NEAR(dark(split, part) / own, 1.0, 0.3) << "part " << i << "," << j;
        }
    EXPECT_GT(compared, parts * parts / 3);
    const QRect all(QPoint(0, 0), wholePage.size());
    for (int i = 0; i < parts; ++i)
        for (int j = 0; j < parts; ++j) {
            const QRect part(all.width() * i / parts, all.height() * j / parts, all.width() / parts,
                             all.height() / parts);
            const double own = pageInk(wholePage.copy(part));
            if (own < 0.02)
                continue;
            EXPECT_NEAR(pageInk(splitPage.copy(part)) / own, 1.0, 0.3) << "exported part " << i << "," << j;
        }
}

} // namespace indexedcolour
