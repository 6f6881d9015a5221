// The view on screen: a real window under the test X server, its
// framebuffer read back and judged by where things land and their colours.

#include "ViewTestSupport.h"

#include "ExampleProject.h"
#include "model/ExportParams.h"
#include "model/TGraphicsPersistent.h"
#include "rendering/PaintTestSupport.h"
#include "rendering/vStrokesProcessor.h"

#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TempSettings.h"
#include "support/RequiredTool.h"
#include "templates/TBigPict.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWindow>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <cmath>

using namespace viewtest;

namespace {

// Restores the environment's source-picture switches.
struct SourceSwitches
{
    // The initialisers save the old values in the members. In the body the names mean the
    // parameters, which hide the members, so the new values are what gets written.
    SourceSwitches(bool visible, double opacity)
        : visible(vEnvironment::_source_visible), opacity(vEnvironment::_source_opacity)
    {
        vEnvironment::_source_visible = visible;
        vEnvironment::_source_opacity = opacity;
    }
    // Here the same names mean the members, that is, the saved values. Running in the destructor,
    // the restore also happens when an ASSERT leaves the test early.
    ~SourceSwitches()
    {
        vEnvironment::_source_visible = visible;
        vEnvironment::_source_opacity = opacity;
    }
    bool visible;
    double opacity;
};

// A view in a window of its own, shown and with its context made.
struct ShownView
{
    // The flags and the size are set before the window is shown, so the first paint already has
    // them.
    explicit ShownView(const QSize& size, unsigned int flags = 0) : current(&view)
    {
        view.setWidgetFlags(flags);
        view.resize(size);
        showOnScreen(view);
    }
    bool ready() const { return isOnScreen(view); }
    QImage grab() { return grabFramebuffer(view, QImage::Format_RGB32); }

    // The order of the members matters. The settings exist before the view and outlive it, and
    // current, which is given the view's address, is made after the view and destroyed before it.
    TempSettings settings;
    vGLWidget view;
    CurrentView current;
};

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Compares channel by channel and ignores alpha. The small tolerance absorbs rounding in blending
// and colour conversion.
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// First column of the row, scanning from `from` in direction `step`, whose
// colour is near `colour`.
int firstColumn(const QImage& image, int y, int from, int step, const QColor& colour)
{
    // The bounds are checked at both ends, so the same loop scans rightwards with step 1 and
    // leftwards with -1. The step must not be 0. A colour that is not found gives -1.
    for (int x = from; x >= 0 && x < image.width(); x += step)
        if (near(at(image, x, y), colour))
            return x;
    return -1;
}

// The same scan along a column, returning a row or -1.
int firstRow(const QImage& image, int x, int from, int step, const QColor& colour)
{
    for (int y = from; y >= 0 && y < image.height(); y += step)
        if (near(at(image, x, y), colour))
            return y;
    return -1;
}

// The colour the canvas is expected to have beyond the edge of the page.
const QColor Outside = QColor::fromRgb(0x74, 0x77, 0x81);

} // namespace

// For use directly in a test body: ASSERT_TRUE returns from the function it stands in, which must
// therefore return void. It expands to two statements, so it needs braces when placed under an if.
#define REQUIRE_GL(shown)                                                                          \
    QUILLION_REQUIRE(openGlAvailable(), "an OpenGL context on an X display");                     \
    ASSERT_TRUE((shown).ready()) << "the view's window never got its context"

TEST(ViewOnScreen, FitPutsThePageWhereTheFormulaSays)
{
    ShownView shown(QSize(600, 400));
    REQUIRE_GL(shown);
    SourceSwitches source(false, 1.0);
    shown.view.zoomToFit();
    const QImage image = shown.grab();
    ASSERT_EQ(image.size(), QSize(600, 400));

    // The page of 150 x 100 mm at 300 dpi is a whole number of pixels: 1772
    // by 1181, which in points is 72 / 300 of that.
    const QRectF page(0, 0, 1772 * 72.0 / 300, 1181 * 72.0 / 300);
    // Fitting works on the page less 20 points on every side. The page is 425.28 by 283.44 points,
    // so the longer framed side is 385.28, and 1.2 times that gives about 462.34.
    const QRectF framed = page.adjusted(20, 20, -20, -20);
    const double side = std::max(framed.width(), framed.height()) * 1.2;
    // The 400 is the widget's height, its smaller dimension. The scale comes to about 0.865, which
    // puts the page between columns 116 and 484 and rows 77 and 323.
    const double k = 400 / side;
    const double left = 300 + k * (page.left() - framed.center().x());
    const double right = 300 + k * (page.right() - framed.center().x());
    const double top = 200 + k * (page.top() - framed.center().y());
    const double bottom = 200 + k * (page.bottom() - framed.center().y());

    EXPECT_EQ(at(image, 5, 5), Outside);
    EXPECT_EQ(at(image, 300, 200), QColor(Qt::white));
    EXPECT_LE(std::abs(firstColumn(image, 200, 0, 1, Qt::white) - left), 1.0);
    EXPECT_LE(std::abs(firstColumn(image, 200, 599, -1, Qt::white) - right), 1.0);
    EXPECT_LE(std::abs(firstRow(image, 300, 0, 1, Qt::white) - top), 1.0);
    EXPECT_LE(std::abs(firstRow(image, 300, 399, -1, Qt::white) - bottom), 1.0);
    // Three pixels beyond the computed edge, outside the tolerance of one pixel allowed above.
    EXPECT_EQ(at(image, int(left) - 3, 200), Outside);
    EXPECT_EQ(at(image, 300, int(bottom) + 3), Outside);
}

TEST(ViewOnScreen, TheSourcePictureLiesUnderTheModel)
{
    ShownView shown(QSize(500, 400));
    REQUIRE_GL(shown);
    SourceSwitches source(true, 1.0);
    // At 72 dpi one picture pixel is one point, so with the plain translation set below, scene
    // point x, y shows at pixel x + 20, y + 30.
    const vDocument document(QSizeF(150, 100), 72);
    QImage red(100, 80, QImage::Format_ARGB32);
    red.fill(Qt::red);
    TLrSection(document.model()).setSourcePict(TBigPict(red, 1, 1, false));
    // Covers x 50 to 150 and y 40 to 100, so it overlaps the lower right part of the 100 x 80 red
    // picture and reaches beyond it.
    document.model()->addChild(paintedBox(QRectF(50, 40, 100, 60), Qt::blue));
    shown.view.installDocument(document);
    shown.view.setViewTransform(QTransform::fromTranslate(20, 30));

    QImage image = shown.grab();
    // The four probes are, in turn, red alone, the overlap where the model must win, the box
    // beyond the picture, and bare paper.
    EXPECT_TRUE(near(at(image, 20 + 25, 30 + 20), Qt::red));
    EXPECT_TRUE(near(at(image, 20 + 75, 30 + 60), Qt::blue));
    EXPECT_TRUE(near(at(image, 20 + 125, 30 + 90), Qt::blue));
    EXPECT_TRUE(near(at(image, 20 + 200, 30 + 20), Qt::white));

    // With the source switched off only the page and the model show.
    vEnvironment::_source_visible = false;
    image = shown.grab();
    EXPECT_TRUE(near(at(image, 20 + 25, 30 + 20), Qt::white));
    EXPECT_TRUE(near(at(image, 20 + 75, 30 + 60), Qt::blue));

    // A background picture replaces the section's.
    vEnvironment::_source_visible = true;
    QImage green(40, 40, QImage::Format_ARGB32);
    green.fill(Qt::green);
    // The new picture is smaller than the old. The point 60, 20 lies inside the red one but
    // outside the green, so finding paper there shows that red is gone and not merely covered.
    shown.view.setBackgroundPict(TBigPict(green, 1, 1, false));
    image = shown.grab();
    EXPECT_TRUE(near(at(image, 20 + 20, 30 + 20), Qt::green));
    EXPECT_TRUE(near(at(image, 20 + 60, 30 + 20), Qt::white));
}

TEST(ViewOnScreen, ABarShowsTheProgressOfALongRender)
{
    ManualClock clock;
    ShownView shown(QSize(401, 300), 6);
    REQUIRE_GL(shown);
    SourceSwitches source(false, 1.0);
    // Moves the page out of the window, so the bar is judged against plain background.
    shown.view.setViewTransform(QTransform::fromTranslate(-2000, -2000));
    vEnvironment* hub = vEnvironment::instance();
    // The reference for every later question of whether a pixel has changed.
    const QImage idle = shown.grab();

    // The test plays the renderer by sending the hub's signals itself; nothing is actually
    // rendered.
    emit hub->renderingBegin(QStringLiteral("render"));
    clock.advance(500);
    emit hub->renderingProgress(QStringLiteral("render"), 20);
    // Half a second after the start the reported 20 is not taken over and no bar is drawn. At 1001
    // ms, after the next step of the clock, the 50 is.
    EXPECT_EQ(shown.view.renderProgress(), 1);
    EXPECT_EQ(shown.grab().pixelColor(100, 285), idle.pixelColor(100, 285));

    clock.advance(501);
    emit hub->renderingProgress(QStringLiteral("render"), 50);
    EXPECT_EQ(shown.view.renderProgress(), 50);
    const QImage busy = shown.grab();
    // A row inside the bar, which covers rows 270 to 299. Row 260 lies above it and serves as the
    // untouched comparison.
    const int y = 300 - 28;
    const QColor above = busy.pixelColor(100, 300 - 40);
    const QColor filled = busy.pixelColor(100, y);
    // Column 300 is to the right of the middle, in the part still to be filled at 50 per cent.
    const QColor empty = busy.pixelColor(300, y);
    EXPECT_EQ(above, idle.pixelColor(100, 300 - 40));
    EXPECT_NE(filled, above);
    EXPECT_NE(empty, above);
    EXPECT_NE(filled, empty);
    // Half of 401 pixels: the filled part ends at column 199.
    EXPECT_TRUE(near(busy.pixelColor(197, y), filled));
    EXPECT_TRUE(near(busy.pixelColor(201, y), empty));
    // The bar is 30 rows high.
    EXPECT_TRUE(near(busy.pixelColor(100, 300 - 29), filled));
    EXPECT_EQ(busy.pixelColor(100, 300 - 32), above);

    emit hub->renderingFinished(true);
    EXPECT_EQ(shown.grab().pixelColor(100, y), idle.pixelColor(100, y));
}

TEST(ViewOnScreen, AResizeKeepsTheCentreInTheCentre)
{
    ShownView shown(QSize(400, 300));
    REQUIRE_GL(shown);
    for (double zoom : {1.0, 2.5}) {
        // The previous pass left the widget 600 wide, so each zoom starts again from the same
        // size.
        shown.view.resize(400, 300);
        QCoreApplication::processEvents();
        shown.view.setViewTransform(QTransform::fromScale(zoom, zoom) * QTransform::fromTranslate(13, -7));
        shown.grab();
        // The scene point under the centre of the 400 x 300 widget. At zoom 1 it is 187, 157, and
        // after widening it has to show at 300, 150, the new centre.
        const QPointF centre = shown.view.viewTransform().inverted().map(QPointF(200, 150));
        shown.view.resize(600, 300);
        QCoreApplication::processEvents();
        ASSERT_EQ(shown.view.width(), 600);
        const QPointF shownAt = shown.view.viewTransform().map(centre);
        EXPECT_NEAR(shownAt.x(), 300, 1.0) << zoom;
        EXPECT_NEAR(shownAt.y(), 150, 1.0) << zoom;
        // The resize may shift the view but must leave its scale alone.
        EXPECT_DOUBLE_EQ(shown.view.scale(), zoom);
    }
}

TEST(ViewOnScreen, SmallAndBrokenPagesFitWithAPositiveScale)
{
    ShownView shown(QSize(300, 200));
    REQUIRE_GL(shown);
    struct Case
    {
        QSizeF sizeMM;
        double dpi;
    };
    // A 10 x 5 mm page is about 28 by 14 points, less than the 40 that a margin of 20 on either
    // side takes away, so the framed size would turn negative. The other cases add an even smaller
    // page, a resolution of zero and a size of zero.
    for (const Case& c : {Case{QSizeF(10, 5), 72}, Case{QSizeF(1, 1), 300}, Case{QSizeF(150, 100), 0},
                          Case{QSizeF(0, 0), 72}}) {
        shown.view.installDocument(vDocument(c.sizeMM, c.dpi));
        // Every case starts from the same transform instead of the previous case's fit.
        shown.view.setViewTransform(QTransform::fromTranslate(5, 5));
        shown.view.zoomToFit();
        const QTransform t = shown.view.viewTransform();
        EXPECT_TRUE(std::isfinite(t.m11()) && std::isfinite(t.dx()) && std::isfinite(t.dy())) << c.sizeMM.width();
        EXPECT_GT(t.m11(), 0) << c.sizeMM.width();
        // Painting has to cope with these pages too, not just the arithmetic of the fit.
        shown.grab();
    }
    // The 10 x 5 mm page is framed about its centre.
    shown.view.installDocument(vDocument(QSizeF(10, 5), 72));
    shown.view.zoomToFit();
    const QRectF page = shown.view.document().documentPict()->boundingRect();
    const QRectF onScreen = shown.view.viewTransform().mapRect(page);
    EXPECT_NEAR(onScreen.center().x(), 150, 1e-6);
    EXPECT_NEAR(onScreen.center().y(), 100, 1e-6);
    EXPECT_GT(onScreen.width(), 100);
}

TEST(ViewOnScreen, TheModelPaintsOnceOrTwiceAndControlsOnTop)
{
    ShownView shown(QSize(300, 200));
    REQUIRE_GL(shown);
    SourceSwitches source(false, 1.0);
    const vDocument document(QSizeF(100, 80), 72);
    const TGraphicsBase box = paintedBox(QRectF(10, 10, 50, 50), Qt::blue);
    document.model()->addChild(box);
    const TLayer layer;
    document.model()->addChild(layer);
    shown.view.installDocument(document);
    shown.view.setViewTransform(QTransform());
    const TGraphicsBase overlay = control(0x1001002u);
    // Overlaps the box, which spans 10 to 60, from 30 onwards. Pixel 50, 50 lies in both and shows
    // which is on top, while 20, 20 lies in the box alone.
    boxData(overlay)->rect = QRectF(30, 30, 50, 50);
    boxData(overlay)->color = Qt::green;
    shown.view.appendControl(overlay);

    struct Case
    {
        bool bounds;
        bool selection;
        int paints;
    };
    // Either switch asks for a second pass over the model, and both together still make just one
    // extra pass.
    for (const Case& c : {Case{false, false, 1}, Case{true, false, 2}, Case{false, true, 2}, Case{true, true, 2}}) {
        shown.view.showBounds = c.bounds;
        shown.view.showSelection = c.selection;
        // The counters add up over paints, so they are cleared before each grab.
        boxData(box)->paints = 0;
        boxData(box)->overlayPaints = 0;
        const QImage image = shown.grab();
        EXPECT_EQ(boxData(box)->paints, c.paints);
        EXPECT_EQ(boxData(box)->overlayPaints, c.paints - 1);
        EXPECT_TRUE(near(at(image, 20, 20), Qt::blue));
        EXPECT_TRUE(near(at(image, 50, 50), Qt::green));
    }

    // An active layer (the one holding the selection) that is not a
    // section shows no model.
    shown.view.setSelected(layer, true, false);
    shown.view.appendControl(overlay);
    boxData(box)->paints = 0;
    const QImage image = shown.grab();
    EXPECT_EQ(boxData(box)->paints, 0);
    EXPECT_TRUE(near(at(image, 20, 20), Qt::white));
    EXPECT_TRUE(near(at(image, 50, 50), Qt::green));
}

TEST(ViewOnScreen, WithTheFocusCancellingRemovesTransformAndCurveControls)
{
    ShownView shown(QSize(300, 200));
    REQUIRE_GL(shown);
    ASSERT_TRUE(testsupport::focusAndWait(shown.view));

    const TGraphicsBase frame = control(0x1001002u);
    shown.view.appendControl(frame);
    // Created after the first control is appended, so it does not record that change.
    HubRecorder hub;
    // With just the frame present the call reports false, and cancelChanges is the one signal
    // sent.
    EXPECT_FALSE(shown.view.cancelCurrentOperation());
    EXPECT_EQ(hub.names, QStringList{"cancelChanges"});

    shown.view.appendControl(control(0x1001003u));
    // Drops what appending the second control announced.
    hub.names.clear();
    EXPECT_TRUE(shown.view.cancelCurrentOperation());
    EXPECT_EQ(hub.names, QStringList({"cancelChanges", "controlsChanged", "controlsChanged"}));
    // The control appended last is gone and the frame is the one that remains.
    EXPECT_EQ(shown.view.controls(0), QList<TGraphicsBase>{frame});
}

TEST(ViewOnScreen, FittingTheDocumentStretchesTheModelOverTheWidget)
{
    ShownView shown(QSize(300, 200), vGLWidget::FitDocument);
    REQUIRE_GL(shown);
    SourceSwitches source(false, 1.0);
    const vDocument document(QSizeF(100, 80), 72);
    document.model()->addChild(paintedBox(QRectF(10, 20, 40, 10), Qt::blue));
    shown.view.installDocument(document);
    // The box spans 10 to 50 by 20 to 30, so with 5 added all round the area is 50 x 20, starting
    // at 5, 15.
    shown.view.setAdjustFit(5);
    const QImage image = shown.grab();
    // The model's bounds grown by 5 on every side fill the widget, each axis
    // with its own scale.
    const QTransform t = shown.view.viewTransform();
    EXPECT_NEAR(t.m11(), 300 / 50.0, 1e-9);
    EXPECT_NEAR(t.m22(), 200 / 20.0, 1e-9);
    // With scales of 6 and 10, pixel 150, 100 is scene point 30, 25, the centre of the box. Pixel
    // 35, 55 is about 10.8, 20.5, just inside its corner, and 20, 20 is about 8.3, 17, in the
    // margin.
    EXPECT_TRUE(near(at(image, 150, 100), Qt::blue));
    EXPECT_TRUE(near(at(image, 35, 55), Qt::blue));
    EXPECT_FALSE(near(at(image, 20, 20), Qt::blue));
}

TEST(ViewOnScreen, ARenderedDocumentLooksOnTheCanvasAsInItsPngExport)
{
    // The example's page at its own resolution, one widget pixel a pixel of
    // the export.
    const double k = example::PageDpi / 72.0;
    const QRectF page(0, 0, example::PageWidthMM * example::pointsPerMM(),
                      example::PageHeightMM * example::pointsPerMM());
    // Rounded up, so that a page ending within a pixel still fits into the window.
    ShownView shown(QSize(int(std::ceil(page.width() * k)), int(std::ceil(page.height() * k))));
    REQUIRE_GL(shown);
    SourceSwitches source(false, 1.0);
    const vDocument document = example::exampleDocument();
    vStrokesProcessor renderer;
    // Creating the processor is enough to make it the active one, which the rest of the test
    // depends on.
    ASSERT_EQ(vStrokesProcessor::active(), &renderer);
    renderer.init(document.model(), false, false, true, false);
    // The strokes are rendered before either picture is taken, so the canvas and the export draw
    // on the same result.
    renderer.run(true);
    shown.view.installDocument(document);
    shown.view.setViewTransform(QTransform::fromScale(k, k));
    const QImage canvas = shown.grab();

    // Removes the exported file together with its directory when the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.png"));
    ExportParams params(ExportPNG, false, int(example::PageDpi), page, QImage::Format_ARGB32, Qt::white);
    params.reduceDetails = document.resolution();
    ASSERT_TRUE(TGraphicsPersistent(document.model())->exportTo(file, &params));
    QImage exported(file);
    ASSERT_FALSE(exported.isNull());
    // The export is transparent where nothing is drawn; the canvas shows the paper.
    {
        QImage onPaper(exported.size(), QImage::Format_RGB32);
        onPaper.fill(Qt::white);
        QPainter painter(&onPaper);
        painter.drawImage(0, 0, exported);
        // The painter has to let go of the image before it is copied and before the block destroys
        // it.
        painter.end();
        exported = onPaper;
    }

    // The page without a rim of two pixels, where the paper's edge is drawn.
    const QRect inside = QRect(QPoint(0, 0), exported.size()).intersected(canvas.rect()).adjusted(2, 2, -2, -2);
    // Makes sure a sizeable area is left to compare; an empty or tiny rectangle would make the
    // comparison worthless.
    ASSERT_GT(inside.width(), 600);
    // Both sides are cut to the same rectangle and brought to the same format, so that just the
    // colours count.
    painttest::expectLooksLike(canvas.copy(inside).convertToFormat(QImage::Format_RGB32),
                               exported.copy(inside).convertToFormat(QImage::Format_RGB32));
}
