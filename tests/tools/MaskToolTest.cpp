// The mask brush on a real view: strokes dragged with QTest, judged by the
// form's mask picture against the capsule a round brush sweeps, by the undo
// history, by what the view shows and by the exported picture.

#include "view/InputTestSupport.h"
#include "support/Eventually.h"

#include "commands/MaskPicture.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "templates/TPict.h"
#include "project/vProjectHandler.h"
#include "project/vProjectReader.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "tools/vMaskTool.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cmath>

using namespace inputtest;

namespace {

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = len2 > 0 ? ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / len2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    const QPointF q = a + t * ab - p;
    return std::hypot(q.x(), q.y());
}

int blackPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

struct BrushScene : ::testing::Test
{
    BrushScene() { canvas.view.setTool(AbstractToolData::MaskBrushTool); }

    MaskToolData* brush() { return dynamic_cast<MaskToolData*>(canvas.view.tool().data()); }
    QUndoStack* history() { return canvas.view.undoStack(); }
    TGraphicsGroup root() { return TGraphicsGroup(canvas.root); }

    // Scene to mask pixels, as the brush maps them.
    QTransform toMask()
    {
        QTransform t;
        EXPECT_TRUE(brush()->getSourceImageToMask(t));
        return t;
    }
    QImage maskOf(const TStrokesGroup& form)
    {
        const QImage& picture = canvas.document.documentPict().image();
        return MaskPicture::render(form->maskObjects()->children(), picture.size());
    }
    // The capsule a brush of diameter d sweeps along a segment of length l,
    // in mask pixels.
    double capsule(double l, double d)
    {
        const QTransform t = toMask();
        const double s = std::sqrt(std::fabs(t.determinant()));
        return (l * d + M_PI * d * d / 4) * s * s;
    }
    // Pressed at `from`, moved through the middle, let go at `to`. The view
    // starts the drag only at the second move, so a stroke that began where
    // the drag begins instead of at the press would be a dot at `to`.
    void stroke(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        canvas.dragAlong({from, (from + to) / 2, to}, mods);
    }

    CanvasView canvas{2.0};
};

} // namespace

// A plain drag makes one "create layer" entry and a selected form whose mask
// is black on the stroke's capsule; Shift adds, Alt cuts, each one "edit
// mask" entry; undo gives back the mask pixels exactly.
TEST_F(BrushScene, StrokesPaintTheFormsMaskAndUndoRestoresIt)
{
    REQUIRE_CANVAS_VIEW(canvas);
    ASSERT_NE(brush(), nullptr);
    ASSERT_EQ(brush()->brushSize(), 10.0);
    const int before = root()->getChildsCount();
    stroke(QPointF(40, 60), QPointF(140, 60));
    ASSERT_EQ(history()->count(), 1);
    EXPECT_EQ(history()->text(0), QStringLiteral("create layer"));
    ASSERT_EQ(root()->getChildsCount(), before + 1);
    const TStrokesGroup form(root()->childAt(before));
    EXPECT_EQ(form->objectType(), 0x1004101u);
    EXPECT_EQ(canvas.view.selection(false)->children(), QList<TGraphicsBase>{form});
    EXPECT_TRUE(form->isMaskEnabled());
    EXPECT_TRUE(form->isVisible());
    const QImage first = maskOf(form);
    const double one = capsule(100, 10);
    EXPECT_NEAR(blackPixels(first), one, 0.03 * one);

    // Shift adds a parallel stroke, Alt cuts across both.
    stroke(QPointF(40, 90), QPointF(140, 90), Qt::ShiftModifier);
    ASSERT_EQ(history()->count(), 2);
    EXPECT_EQ(history()->text(1), QStringLiteral("edit mask"));
    EXPECT_EQ(root()->getChildsCount(), before + 1);
    const QImage added = maskOf(form);
    EXPECT_NEAR(blackPixels(added), 2 * one, 0.03 * 2 * one);

    stroke(QPointF(90, 40), QPointF(90, 110), Qt::AltModifier);
    ASSERT_EQ(history()->count(), 3);
    EXPECT_EQ(history()->text(2), QStringLiteral("edit mask"));
    // The cut is 10 wide across two strokes 10 high: 100 points each.
    const QTransform t = toMask();
    const double cut = 2 * 10 * 10 * std::fabs(t.determinant());
    EXPECT_NEAR(blackPixels(maskOf(form)), 2 * one - cut, 0.03 * 2 * one);

    canvas.view.undo();
    EXPECT_EQ(maskOf(form), added);
    canvas.view.undo();
    EXPECT_EQ(maskOf(form), first);
    canvas.view.undo();
    EXPECT_EQ(root()->getChildsCount(), before);
    canvas.view.redo();
    EXPECT_EQ(root()->getChildsCount(), before + 1);
    EXPECT_EQ(maskOf(form), first);
}

// Shift and Alt together on a selected form edit that form: its mask is
// filled white, nothing new is made.
TEST_F(BrushScene, ShiftAndAltClearTheSelectedFormsMask)
{
    REQUIRE_CANVAS_VIEW(canvas);
    stroke(QPointF(40, 60), QPointF(140, 60));
    const int count = root()->getChildsCount();
    const TStrokesGroup form(root()->childAt(count - 1));
    const QImage painted = maskOf(form);
    stroke(QPointF(60, 60), QPointF(100, 60), Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(root()->getChildsCount(), count);
    EXPECT_EQ(history()->text(history()->count() - 1), QStringLiteral("edit mask"));
    EXPECT_EQ(blackPixels(maskOf(form)), 0);
    canvas.view.undo();
    EXPECT_EQ(maskOf(form), painted);
}

// A Ctrl drag sets the brush to twice the drag distance and stores it,
// leaving no entry; released where it began the brush keeps a small size.
// A click paints a dot as wide as the brush.
TEST_F(BrushScene, CtrlDragSizesTheBrushAndAClickPaintsADot)
{
    REQUIRE_CANVAS_VIEW(canvas);
    canvas.dragAlong({QPointF(50, 50), QPointF(51, 50), QPointF(56, 58)}, Qt::ControlModifier);
    EXPECT_EQ(history()->count(), 0);
    EXPECT_DOUBLE_EQ(brush()->brushSize(), 2 * std::hypot(6.0, 8.0));
    QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    EXPECT_DOUBLE_EQ(store.value(QStringLiteral("mask_radius")).toDouble(), 20.0);

    canvas.dragAlong({QPointF(50, 50), QPointF(51, 50), QPointF(50, 50)}, Qt::ControlModifier);
    EXPECT_EQ(history()->count(), 0);
    EXPECT_EQ(brush()->brushSize(), MaskToolData::MinBrushSize);
    // The smallest brush still paints something.
    int before = root()->getChildsCount();
    canvas.click(QPointF(100, 70));
    ASSERT_EQ(root()->getChildsCount(), before + 1);
    EXPECT_FALSE(TStrokesGroup(root()->childAt(before))->maskObjects()->children().isEmpty());

    brush()->setRadius(40);
    canvas.view.unselectAll(false);
    before = root()->getChildsCount();
    canvas.click(QPointF(100, 70));
    ASSERT_EQ(history()->count(), 2);
    ASSERT_EQ(root()->getChildsCount(), before + 1);
    const TStrokesGroup form(root()->childAt(before));
    const double dot = capsule(0.001, 40);
    EXPECT_NEAR(blackPixels(maskOf(form)), dot, 0.03 * dot);
}

// Shift without a selected form: a straight stroke gives a form whose long
// sides run brush/2 + 5 from it; a zigzag whose outline does not split into
// two sides falls back to the outline's bounding rectangle.
TEST_F(BrushScene, ShiftWithoutAFormBuildsAFormAlongTheStroke)
{
    REQUIRE_CANVAS_VIEW(canvas);
    canvas.view.unselectAll(false);
    const int before = root()->getChildsCount();
    canvas.dragAlong({QPointF(40, 60), QPointF(41, 60), QPointF(80, 60), QPointF(120, 60), QPointF(160, 60)},
                     Qt::ShiftModifier);
    ASSERT_EQ(root()->getChildsCount(), before + 1);
    EXPECT_EQ(history()->text(0), QStringLiteral("create layer"));
    const TFreeMesh form(root()->childAt(before));
    const QRectF bounds = form->boundingRect();
    const double side = brush()->brushSize() / 2 + 5;
    EXPECT_NEAR(bounds.top(), 60 - side, 0.5);
    EXPECT_NEAR(bounds.bottom(), 60 + side, 0.5);
    EXPECT_FALSE(form.isRectForm());

    // A stroke that closes a loop: its widened outline has a hole, so it
    // does not split into two sides.
    canvas.view.unselectAll(false);
    canvas.dragAlong({QPointF(40, 60), QPointF(41, 60), QPointF(100, 60), QPointF(100, 100), QPointF(60, 100),
                      QPointF(60, 40)},
                     Qt::ShiftModifier);
    ASSERT_EQ(root()->getChildsCount(), before + 2);
    const TFreeMesh fallen(root()->childAt(before + 1));
    EXPECT_TRUE(fallen.isRectForm());
    // A rectangular form takes the painted outline's bounds grown by 1.
    const QRectF expected = brush()->strokeOutline().boundingRect().adjusted(-1, -1, 1, 1);
    const QRectF got = fallen->boundingRect();
    EXPECT_NEAR(got.left(), expected.left(), 0.01);
    EXPECT_NEAR(got.top(), expected.top(), 0.01);
    EXPECT_NEAR(got.right(), expected.right(), 0.01);
    EXPECT_NEAR(got.bottom(), expected.bottom(), 0.01);
}

// The exported picture has ink only within one brush width of the outline;
// the view shows the stroke being painted. With QUILLION_SCREENSHOT_DIR set,
// the view is kept there as a picture.
TEST_F(BrushScene, ExportAndViewShowTheStroke)
{
    REQUIRE_CANVAS_VIEW(canvas);
    const QPointF a(41, 60), b(140, 60);
    canvas.press(QPointF(31, 60));
    canvas.move(QPointF(36, 60));
    canvas.move(a);
    canvas.move(QPointF(90, 60));
    canvas.move(b);
    const QImage during = canvas.grab();
    ASSERT_FALSE(during.isNull());
    // The stroke's outline is drawn in red around the painted band.
    int red = 0;
    for (int y = 0; y < during.height(); ++y)
        for (int x = 0; x < during.width(); ++x) {
            const QColor c = during.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 100);
    const QByteArray shots = qgetenv("QUILLION_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        during.save(QString::fromLocal8Bit(shots) + QStringLiteral("/brush-stroke.png"));
    canvas.release(b);
    ASSERT_EQ(history()->count(), 1);

    QTemporaryDir dir;
    vProjectHandler::init(&canvas.view);
    vProjectHandler* controller = vProjectHandler::_instance;
    controller->doStartRendering(false, true);
    const QString png = dir.filePath(QStringLiteral("out.png"));
    ASSERT_TRUE(controller->exportProject(png, ExportPNG, 72));
    delete vProjectHandler::_instance;
    QImage out(png);
    ASSERT_FALSE(out.isNull());
    if (!shots.isEmpty()) {
        canvas.view.update();
        canvas.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/brush-after.png"));
        out.save(QString::fromLocal8Bit(shots) + QStringLiteral("/brush-export.png"));
    }
    const double d = brush()->brushSize();
    int ink = 0, outside = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            // The page is transparent where nothing is drawn.
            if (qAlpha(p) < 16 || qGray(p) > 240)
                continue;
            ++ink;
            // One pixel is one point at 72 dpi.
            if (distanceToSegment(QPointF(x + 0.5, y + 0.5), a, b) > d / 2 + d + 1)
                ++outside;
        }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(outside, 0);
}

namespace {

double inkOf(QRgb p)
{
    return (255 - qGray(p)) / 255.0 * qAlpha(p) / 255.0;
}

// Mean ink of a picture over a rectangle of its pixels, from 0 (white) to 1.
double meanInk(const QImage& image, const QRect& pixels)
{
    double sum = 0.0;
    int n = 0;
    for (int y = std::max(pixels.top(), 0); y <= std::min(pixels.bottom(), image.height() - 1); ++y)
        for (int x = std::max(pixels.left(), 0); x <= std::min(pixels.right(), image.width() - 1); ++x) {
            sum += inkOf(image.pixel(x, y));
            ++n;
        }
    return n ? sum / n : 0.0;
}

// Ink of the page exported at one pixel a point over a scene rectangle.
double pageInk(const QImage& page, const QRectF& scene)
{
    return meanInk(page, scene.toRect());
}

// Ink of the grabbed canvas over a scene rectangle, mapped as the view shows
// it. Only dark pixels count: the view draws the selected form's template
// curves and the brush's outline in colour over the strokes.
double canvasInk(const QImage& shot, const CanvasView& canvas, const QRectF& scene)
{
    const QRectF shown = canvas.view.viewTransform().mapRect(scene);
    const qreal ratio = shot.devicePixelRatio();
    const QRect pixels = QRectF(shown.topLeft() * ratio, shown.size() * ratio).toRect();
    double sum = 0.0;
    int n = 0;
    for (int y = std::max(pixels.top(), 0); y <= std::min(pixels.bottom(), shot.height() - 1); ++y)
        for (int x = std::max(pixels.left(), 0); x <= std::min(pixels.right(), shot.width() - 1); ++x) {
            const QRgb p = shot.pixel(x, y);
            sum += (255 - std::max({qRed(p), qGreen(p), qBlue(p)})) / 255.0 * qAlpha(p) / 255.0;
            ++n;
        }
    return n ? sum / n : 0.0;
}

// The canvas once the view has come to rest: the solid kinds (halftone)
// are drawn from a picture of them made a moment after the last paint.
QImage restingCanvas(CanvasView& canvas)
{
    canvas.grab();
    const TGraphicsBase model = canvas.view.document().model();
    const auto resting = [&] {
        for (int i = 0; !model.isNull() && i < model->getChildsCount(); ++i) {
            auto* mesh = dynamic_cast<FreeMeshData*>(model->childAt(i).vxGraphics::data());
            if (mesh && mesh->cacheTimer().isActive())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(resting, testsupport::EventuallyDeadlineMs));
    return canvas.grab();
}

// What a render leaves: the exported page and the canvas grabbed from the view.
struct Rendered
{
    QImage page;
    QImage canvas;
};

// Opens a project file as File > Open does and waits until the reading has
// ended; true when it ended without an error.
bool openProject(vProjectHandler* controller, const QString& fileName)
{
    bool done = false;
    bool failed = false;
    QList<QMetaObject::Connection> connections;
    connections << QObject::connect(controller, &vProjectHandler::readingError, [&](vProjectReader*, int) {
        failed = true;
        done = true;
    });
    // The last thing the controller does once a read has finished.
    connections << QObject::connect(vEnvironment::instance(), &vEnvironment::sourcePictChanged,
                                    [&] { done = true; });
    const bool started = controller->readProject(fileName);
    QElapsedTimer clock;
    clock.start();
    while (started && !done && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The reader thread ends and its deletion runs.
    QCoreApplication::processEvents();
    for (const auto& c : connections)
        QObject::disconnect(c);
    return started && done && !failed;
}

TStrokesTemplate bandKind(unsigned int type)
{
    if (type == 0x100110au) {
        TFreeCurveStrokesTemplate free;
        free->interval = 2.0;
        free.addTemplateCurve(vCurve(QPointF(0.0, 0.2), QPointF(1.0, 0.8)));
        free.addTemplateCurve(vCurve(QPointF(0.0, 0.8), QPointF(1.0, 0.2)));
        return free;
    }
    if (type == 0x1001106u) {
        THalftoneStrokesTemplate halftone;
        halftone.insertBasicItemTo(vCurve(
            QVector<QPointF>{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}, true));
        halftone->cell_size = 2.0;
        return halftone;
    }
    TStrokesTemplate strokes(TGraphicsBase(TObjects::createObject(type)));
    strokes->setPropertyDouble(0x11000001u, 1.5);
    return strokes;
}

} // namespace

// An Alt stroke across a selected form cuts a band from its mask: after the
// render neither the canvas nor the exported page has ink in the band, and
// both keep their ink elsewhere, for a linear, a halftone and a free
// template; undo brings the ink back. Saved and opened again, the file keeps
// the masks and exports the same page.
TEST_F(BrushScene, AnAltBandCutsTheFormsStrokesAndIsSaved)
{
    REQUIRE_CANVAS_VIEW(canvas);
    vProjectHandler::init(&canvas.view);
    vProjectHandler* controller = vProjectHandler::_instance;
    QTemporaryDir pages;
    int shots = 0;
    const auto exportPage = [&] {
        const QString file = pages.filePath(QStringLiteral("page%1.png").arg(++shots));
        EXPECT_TRUE(controller->exportProject(file, ExportPNG, 72));
        return QImage(file).convertToFormat(QImage::Format_ARGB32);
    };
    const auto render = [&] {
        controller->doStartRendering(false, true);
        Rendered out;
        out.canvas = restingCanvas(canvas);
        out.page = exportPage();
        return out;
    };
    // A mid-grey picture under the page: the strokes follow it.
    QImage grey(200, 120, QImage::Format_RGB32);
    grey.fill(qRgb(110, 110, 110));
    TLrSection(root()).setSourcePict(TPict(grey, 1.0, 1.0));
    brush()->setRadius(20);
    const QRectF band(30, 53, 140, 14);
    const QRectF above(30, 25, 140, 18);
    const QRectF below(30, 77, 140, 18);
    const auto rest = [&](const Rendered& r) {
        return std::make_pair(pageInk(r.page, above) + pageInk(r.page, below),
                              canvasInk(r.canvas, canvas, above) + canvasInk(r.canvas, canvas, below));
    };
    TFreeMesh last = TFreeMesh(vxGraphics());
    for (unsigned int type : {0x1001101u, 0x1001106u, 0x100110au}) {
        SCOPED_TRACE(type);
        if (!last.isNull())
            last->setVisible(false);
        TFreeMesh form(QRectF(20, 20, 160, 80));
        form->addTemplate(bandKind(type));
        root()->add(form);
        form->setOwner(root());
        canvas.view.setSelection(QList<TGraphicsBase>{form}, false);
        last = form;

        const Rendered before = render();
        ASSERT_FALSE(before.canvas.isNull());
        const double bandBefore = pageInk(before.page, band);
        const double shownBefore = canvasInk(before.canvas, canvas, band);
        const auto restBefore = rest(before);
        ASSERT_GT(bandBefore, 0.02);
        ASSERT_GT(restBefore.first, 0.02);
        ASSERT_GT(shownBefore, 0.02) << "the canvas shows no strokes to cut";
        ASSERT_GT(restBefore.second, 0.02);

        const int entries = history()->count();
        stroke(QPointF(15, 60), QPointF(185, 60), Qt::AltModifier);
        ASSERT_EQ(history()->count(), entries + 1);
        EXPECT_EQ(history()->text(entries), QStringLiteral("edit mask"));
        const Rendered cut = render();
        EXPECT_LT(pageInk(cut.page, band), 0.02 * bandBefore);
        EXPECT_LT(canvasInk(cut.canvas, canvas, band), 0.02 * shownBefore);
        const auto restCut = rest(cut);
        EXPECT_NEAR(restCut.first / restBefore.first, 1.0, 0.1);
        EXPECT_NEAR(restCut.second / restBefore.second, 1.0, 0.1);

        canvas.view.undo();
        const Rendered undone = render();
        EXPECT_NEAR(pageInk(undone.page, band) / bandBefore, 1.0, 0.1);
        EXPECT_NEAR(canvasInk(undone.canvas, canvas, band) / shownBefore, 1.0, 0.1);
        canvas.view.redo();
        render();
    }
    const Rendered saving = render();

    // Saved, the file holds the painted masks of the three forms.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("band.strx"));
    ASSERT_TRUE(controller->saveProject(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().count("<MaskObjects"), 3);

    // Opened again as a person opens it, the project shows and exports the
    // page it had when it was saved.
    ASSERT_TRUE(openProject(controller, file));
    const TGraphicsBase model = canvas.view.document().model();
    ASSERT_FALSE(model.isNull());
    ASSERT_NE(model, canvas.root);
    // Opening fits the page to the view and selects nothing; the canvas is
    // judged at the zoom it was judged at before, with the form selected again
    // (the view tints a selected form's strokes).
    canvas.view.setViewTransform(QTransform::fromScale(2.0, 2.0));
    ASSERT_EQ(model->getChildsCount(), 3);
    canvas.view.setSelection(QList<TGraphicsBase>{model->childAt(model->getChildsCount() - 1)}, false);
    controller->doStartRendering(false, true);
    const QImage reopened = exportPage();
    ASSERT_FALSE(reopened.isNull());
    EXPECT_EQ(reopened.size(), saving.page.size());
    EXPECT_EQ(reopened, saving.page);
    const QImage shown = restingCanvas(canvas);
    EXPECT_LT(canvasInk(shown, canvas, band), 0.02 * canvasInk(saving.canvas, canvas, above));
    EXPECT_NEAR(rest(Rendered{reopened, shown}).second / rest(saving).second, 1.0, 0.1);
    delete vProjectHandler::_instance;
}
