/*
 * Draws curves with QPainter and with OpenGL into small off-screen pictures and judges them by
 * their ink. The helpers measure the ink in one pixel column, the overlap of two pictures, or the
 * pixels of one that have no ink near them in the other. The painter tests also send curves
 * through PDF and SVG files rendered by outside programs. The OpenGL tests draw through a scene
 * object that must be set up successfully first and that leaves its context current, which the
 * tests on the lifetime of a curve's vertex buffer depend on.
 */
#include "geometry/vCurve.h"
#include "geometry/vCurveGlCache.h"
#include "model/RenderParameters.h"
#include "templates/FormCalculator.h"
#include "view/PaintParams.h"
#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The raster, the PDF page, the SVG and the framebuffer share this size, so their pictures can be
// compared pixel by pixel.
const int W = 200, H = 120;

QImage blank(const QColor& fill = Qt::transparent)
{
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so even a transparent picture has to be filled.
    img.fill(fill);
    return img;
}

// Ink of a column: summed coverage in pixels.
double columnInk(const QImage& img, int x, bool darkness = false, int from = 0, int to = H - 1)
{
    double sum = 0.0;
    for (int y = from; y <= to; ++y) {
        const QRgb p = img.pixel(x, y);
        // On a transparent picture alpha is the coverage. On a white page each pixel is opaque, so
        // missing brightness is measured instead: a gray of 127 counts as 128 / 255, about half a
        // pixel.
        sum += darkness ? (255 - qGray(p)) / 255.0 : qAlpha(p) / 255.0;
    }
    return sum;
}

vCurve straight(double y, double thickness)
{
    vCurve c(QPointF(20, y), QPointF(180, y));
    c.setThickness(thickness);
    return c;
}

// A thickness function whose y is the width everywhere.
vCurve constantWidth(double width)
{
    return vCurve(QVector<QPointF>{{0, width}, {1, width}, {2, width}}, false);
}

// Holds a cubic piece with two control nodes and a spline node between two corners, so one curve
// exercises both kinds of drawing.
vCurve wavy()
{
    vCurve c(QVector<vNode>{vNode(20, 90, vNode::Corner), vNode(60, 10, vNode::Control),
                            vNode(100, 10, vNode::Control), vNode(120, 60, vNode::Corner),
                            vNode(150, 100, vNode::SplineNode), vNode(180, 30, vNode::Corner)},
             false);
    c.setThickness(3.0);
    return c;
}

// Intersection over union for partly covered pixels: values of 100 and 200 add 100 to both and 200
// to either. Two blank pictures count as equal. The loops follow the size of a, so b must not be
// smaller.
double softIoU(const QImage& a, const QImage& b, bool darkness)
{
    double both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const double u = darkness ? 255 - qGray(a.pixel(x, y)) : qAlpha(a.pixel(x, y));
            const double v = darkness ? 255 - qGray(b.pixel(x, y)) : qAlpha(b.pixel(x, y));
            both += std::min(u, v);
            either += std::max(u, v);
        }
    }
    return either > 0 ? both / either : 1.0;
}

} // namespace

TEST(vCurvePaintingTest, CosmeticPenMeasuresItsThicknessInPixels)
{
    for (double scale : {1.0, 3.0}) {
        QImage img = blank();
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            // Dividing y by the scale puts the line at device y 30.5 both times. A pen that grew
            // with the scale would leave 6 pixels of ink at scale 3 instead of 2.
            straight(30.5 / scale, 2.0)->renderTo(&p, nullptr);
        }
        EXPECT_NEAR(columnInk(img, 100), 2.0, 0.05) << scale;
    }
}

TEST(vCurvePaintingTest, VariableWidthBandHasTheFunctionsWidth)
{
    struct Case
    {
        bool leastSquares;
        QColor pen;
        double ink;
    };
    // With a visible pen the outline of width 1 adds half a pixel each side.
    for (const Case& k : {Case{true, QColor(0, 0, 0, 0), 2.0}, Case{false, QColor(0, 0, 0, 0), 2.0},
                          Case{true, QColor(0, 0, 0), 3.0}, Case{false, QColor(0, 0, 0), 3.0}}) {
        vCurve c = straight(60, 1.0);
        c.setPenColor(k.pen);
        c.setBrushColor(Qt::black);
        c.setThicknesFunc(constantWidth(2.0));
        QImage img = blank();
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            RenderParameters params;
            // leastSquares decides only whether a default RenderParameters or null is passed, and
            // the width must come out alike for both.
            c->renderTo(&p, k.leastSquares ? &params : nullptr);
        }
        for (int x : {40, 100, 160})
            EXPECT_NEAR(columnInk(img, x), k.ink, 0.1) << k.leastSquares << " " << x;
        // The curve starts at x 20, so column 10 must stay empty.
        EXPECT_NEAR(columnInk(img, 10), 0.0, 1e-9);
    }
}

TEST(vCurvePaintingTest, PenAndBrushFollowClosedFlagAndAlpha)
{
    const QVector<QPointF> square{{40, 20}, {120, 20}, {120, 100}, {40, 100}};
    struct Case
    {
        bool closed;
        QColor pen;
        double insideAlpha;  // centre of the square
        double edgeAlpha;    // on the outline, away from the fill
    };
    // The second case expects an empty picture although the brush is red, because an open curve is
    // not filled.
    for (const Case& k : {Case{true, QColor(0, 0, 0, 0), 255, 0}, Case{false, QColor(0, 0, 0, 0), 0, 0},
                          Case{false, QColor(0, 0, 255), 0, 255}, Case{true, QColor(0, 0, 255), 255, 255}}) {
        vCurve c(square, k.closed, k.pen, QColor(255, 0, 0));
        // A pen of 4 on the side at y 20 reaches from 18 to 22, so the pixel in row 18 can be hit
        // by the pen but not by the fill.
        c.setThickness(4.0);
        QImage img = blank();
        {
            QPainter p(&img);
            c->renderTo(&p, nullptr);
        }
        EXPECT_EQ(qAlpha(img.pixel(80, 60)), k.insideAlpha);
        EXPECT_EQ(qAlpha(img.pixel(80, 18)), k.edgeAlpha);
    }
}

TEST(vCurvePaintingTest, CanvasPaintingLeavesThePainterAsItFoundIt)
{
    vCurve c(QVector<QPointF>{{40, 20}, {120, 20}, {120, 100}}, true, Qt::black, Qt::black);
    c.setOpacity(0.5);
    c.setThickness(2.0);
    QImage img = blank();
    QPainter p(&img);
    const QPen pen(Qt::green, 7);
    const QBrush brush(Qt::blue, Qt::Dense3Pattern);
    p.setPen(pen);
    p.setBrush(brush);
    // Multiplied with the curve's 0.5, this opacity would give an alpha near 102. The pixel
    // checked below must be near 128, the curve's opacity alone.
    p.setOpacity(0.8);
    PaintParams params;
    params.painter = &p;
    c->paintGl(&params);
    EXPECT_EQ(p.pen(), pen);
    EXPECT_EQ(p.brush(), brush);
    EXPECT_DOUBLE_EQ(p.opacity(), 0.8);
    p.end();
    // The curve itself drew with its own opacity.
    EXPECT_NEAR(qAlpha(img.pixel(100, 40)), 128, 2);
    // Nothing happens without a painter.
    PaintParams none;
    c->paintGl(&none);
}

TEST(vCurvePaintingTest, PdfAndSvgMatchOurRaster)
{
    const QString pdftoppm = testsupport::findProgram("pdftoppm");
    const QString rsvg = testsupport::findProgram("rsvg-convert");
    QUILLION_REQUIRE(!pdftoppm.isEmpty(), "poppler (pdftoppm)");
    QUILLION_REQUIRE(!rsvg.isEmpty(), "rsvg (rsvg-convert)");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    vCurve band = straight(100, 1.0);
    band.setPenColor(QColor(0, 0, 0, 0));
    band.setBrushColor(Qt::black);
    band.setThicknesFunc(constantWidth(6.0));
    vCurve closed(QVector<QPointF>{{130, 20}, {190, 30}, {170, 80}}, true, Qt::black, Qt::black);
    // A zero width means the thinnest line each renderer can draw: not comparable.
    closed.setThickness(2.0);
    const QList<vCurve> curves{wavy(), band, closed};
    auto paintAll = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        for (const vCurve& c : curves)
            c->renderTo(&p, nullptr);
    };

    QImage ours = blank(Qt::white);
    {
        QPainter p(&ours);
        paintAll(p);
    }

    const QString pdf = dir.path() + "/c.pdf";
    {
        QPdfWriter writer(pdf);
        // At 72 dots per inch one painter unit is one point, so the page of W by H points takes
        // the same coordinates as the raster.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(W, H), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Declared after the writer, the painter is destroyed first, which completes the PDF
        // before the outside program opens it.
        QPainter p(&writer);
        paintAll(p);
    }
    QProcess pp;
    // Rendering at 72 gives one pixel per point again, and -singlefile keeps a page number out of
    // the file name, so the result is pdf.png.
    pp.start(pdftoppm, {"-r", "72", "-png", "-singlefile", pdf, dir.path() + "/pdf"});
    // This says only that the program ended in time; a failed conversion shows up as a null
    // picture below.
    ASSERT_TRUE(pp.waitForFinished(60000));
    QImage fromPdf(dir.path() + "/pdf.png");
    ASSERT_FALSE(fromPdf.isNull());
    // softIoU() reads the second picture at the first one's coordinates, so the sizes must agree
    // whatever the renderer rounded to.
    fromPdf = fromPdf.scaled(W, H);

    const QString svg = dir.path() + "/c.svg";
    {
        QSvgGenerator gen;
        gen.setFileName(svg);
        gen.setSize(QSize(W, H));
        // With the view box equal to the size, one SVG unit is one pixel.
        gen.setViewBox(QRect(0, 0, W, H));
        gen.setResolution(72);
        QPainter p(&gen);
        paintAll(p);
    }
    QProcess rs;
    // The white background is needed because darkness is measured, and a fully transparent pixel
    // would count as black.
    rs.start(rsvg, {"-w", QString::number(W), "-h", QString::number(H), "-b", "white", "-o",
                    dir.path() + "/svg.png", svg});
    ASSERT_TRUE(rs.waitForFinished(60000));
    QImage fromSvg(dir.path() + "/svg.png");
    ASSERT_FALSE(fromSvg.isNull());

    EXPECT_GT(softIoU(ours, fromPdf, true), 0.95);
    EXPECT_GT(softIoU(ours, fromSvg, true), 0.95);
    // The band keeps its width of 6 in both.
    EXPECT_NEAR(columnInk(fromPdf, 100, true, 85, 115), 6.0, 0.5);
    // Rows 85 to 115 take in the band, which spans 97 to 103, and leave out the wavy curve, which
    // crosses column 100 well above them.
    EXPECT_NEAR(columnInk(fromSvg, 100, true, 85, 115), 6.0, 0.5);
}

// ---------------------------------------------------------------------------
// OpenGL

namespace {

class GlScene
{
public:
    // Each step needs the one before: the functions and the framebuffer can only be made with the
    // context current. On success the context stays current for the caller.
    bool make()
    {
        surface.create();
        if (!context.create() || !context.makeCurrent(&surface))
            return false;
        f = context.versionFunctions<QOpenGLFunctions_2_1>();
        if (!f || !f->initializeOpenGLFunctions())
            return false;
        fbo.reset(new QOpenGLFramebufferObject(W, H));
        if (!fbo->isValid())
            return false;
        return true;
    }
    // Draws in scene units with y down, as the painter does.
    QImage draw(const std::function<void()>& paint)
    {
        fbo->bind();
        f->glViewport(0, 0, W, H);
        f->glMatrixMode(GL_PROJECTION);
        f->glLoadIdentity();
        // Giving H as the bottom and 0 as the top turns y downwards, and toImage() returns the
        // rows from the top, so rows match those of a painted image.
        f->glOrtho(0, W, H, 0, -1, 1);
        f->glMatrixMode(GL_MODELVIEW);
        f->glLoadIdentity();
        f->glClearColor(0, 0, 0, 0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        paint();
        f->glFinish();
        fbo->release();
        return fbo->toImage();
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // framebuffer goes before its context and the context before its surface.
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_2_1* f = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

// Every inked pixel of one image lies within one pixel of ink in the other.
int strayPixels(const QImage& a, const QImage& b)
{
    // Half coverage or more is ink, and a position outside the picture is blank, so border pixels
    // can ask for their neighbours without a range check.
    auto inked = [](const QImage& img, int x, int y) {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qAlpha(img.pixel(x, y)) >= 128;
    };
    // Counts one way only: a line missing from the first picture goes unnoticed, so a full
    // comparison needs a second call with the pictures swapped.
    int stray = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!inked(a, x, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = inked(b, x + dx, y + dy);
            stray += !near;
        }
    }
    return stray;
}

// Uses the threshold of strayPixels(). The tests ask for a minimum of ink first, because an empty
// picture has no stray pixels at all.
int inkCount(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) >= 128;
    return n;
}

QImage painterLine(const QPainterPath& path)
{
    QImage img = blank();
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1.0));
    p.drawPath(path);
    return img;
}

// A form of one cell with straight sides between four corners: the bilinear
// map of the corners.
FormCalculator quadForm(const QPointF& tl, const QPointF& tr, const QPointF& bl, const QPointF& br)
{
    FormCalculator form;
    // The corners go in around the outline, while the parameters come row by row; passing them in
    // parameter order would cross two sides.
    EXPECT_TRUE(form.createGrid(vCurve(QVector<QPointF>{tl, tr, br, bl}, true), 2, 2, 2, 2));
    return form;
}

} // namespace

TEST(vCurvePaintingTest, DisplayListDrawsTheSameLineAsThePainter)
{
    GlScene gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    vCurve c = wavy();
    c->_update_gl_list(nullptr);
    ASSERT_NE(c->displayList(), 0u);
    EXPECT_FALSE(c->isGlStale());
    const QImage fromGl = gl.draw([&] { gl.f->glCallList(c->displayList()); });
    const QImage fromPainter = painterLine(c->getPath());
    ASSERT_GT(inkCount(fromGl), 200);
    EXPECT_LE(strayPixels(fromGl, fromPainter), 2);
    EXPECT_LE(strayPixels(fromPainter, fromGl), 2);

    // A band: a straight curve of width 8 is an 8-pixel strip.
    vCurve band = straight(60, 1.0);
    band.setThicknesFunc(constantWidth(8.0));
    band->_update_gl_list(nullptr);
    const QImage strip = gl.draw([&] { gl.f->glCallList(band->displayList()); });
    QImage expected = blank();
    {
        QPainter p(&expected);
        // The centre line at y 60 with a width of 8 covers y 56 to 64, and x runs from 20 to 180.
        p.fillRect(QRectF(20, 56, 160, 8), Qt::black);
    }
    EXPECT_GT(softIoU(strip, expected, false), 0.97);
}

TEST(vCurvePaintingTest, VertexBufferDrawsTheCurveThroughTheForm)
{
    GlScene gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    const QPointF tl(20, 15), tr(180, 25), bl(10, 110), br(190, 100);
    FormCalculator form = quadForm(tl, tr, bl, br);
    // A curve in the form's unit square.
    vCurve c(QVector<vNode>{vNode(0.05, 0.5, vNode::Corner), vNode(0.3, -0.2, vNode::Control),
                            vNode(0.7, 1.2, vNode::Control), vNode(0.95, 0.5, vNode::Corner)},
             false);
    c.setThickness(1.0);
    PaintParams params;
    params.scale = 1.0;
    // Painting through a form also fills the vertex buffer, so its name, count and freshness are
    // checked only after this call.
    const QImage fromGl = gl.draw([&] { c->paintGl(&params, &form); });
    EXPECT_NE(c->vertexBuffer(), 0u);
    EXPECT_GE(c->vertexCount(), 16);
    EXPECT_FALSE(c->isGlStale());

    // Independent mapping: de Casteljau in the square, bilinear into the form.
    QPainterPath expected;
    // With 400 steps the chords stay shorter than a pixel, so the polyline stands in for the true
    // curve.
    for (int i = 0; i <= 400; ++i) {
        const double t = i / 400.0, u = 1 - t;
        const QPointF p = u * u * u * QPointF(0.05, 0.5) + 3 * u * u * t * QPointF(0.3, -0.2)
                          + 3 * u * t * t * QPointF(0.7, 1.2) + t * t * t * QPointF(0.95, 0.5);
        // At t = 0.5 the weights 1/8, 3/8, 3/8 and 1/8 give p = (0.5, 0.5), which maps to the mean
        // of the four corners, (100, 62.5).
        const QPointF q = (1 - p.x()) * (1 - p.y()) * tl + p.x() * (1 - p.y()) * tr
                          + (1 - p.x()) * p.y() * bl + p.x() * p.y() * br;
        i ? expected.lineTo(q) : expected.moveTo(q);
    }
    const QImage fromPainter = painterLine(expected);
    ASSERT_GT(inkCount(fromGl), 100);
    EXPECT_LE(strayPixels(fromGl, fromPainter), 2);
    EXPECT_LE(strayPixels(fromPainter, fromGl), 2);
    // The path form follows the same mapping.
    EXPECT_LE(strayPixels(painterLine(c->getPath(&form)), fromPainter), 2);
}

TEST(vCurvePaintingTest, WithoutAContextNothingIsDrawn)
{
    // A context left current on this thread would let the calls below draw, so its absence is
    // checked first.
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    vCurve c = wavy();
    FormCalculator form;
    PaintParams params;
    c->_update_gl_list(&params);
    c->paintGl(&params, &form);
    c->_paintGL_width_func(&params);
    c->paintSolidGL(&params);
    EXPECT_EQ(c->displayList(), 0u);
    EXPECT_EQ(c->vertexBuffer(), 0u);
    EXPECT_TRUE(c->isGlStale());
}

TEST(vCurvePaintingTest, VertexBufferGoesWithItsCurve)
{
    GlScene gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    FormCalculator form = quadForm(QPointF(0, 0), QPointF(W, 0), QPointF(0, H), QPointF(W, H));
    PaintParams params;
    // The returned curve is the only handle left on its data, so a test that lets go of it ends
    // the curve and its claim on the buffer.
    auto makeBuffer = [&]() {
        vCurve c(QPointF(0.1, 0.1), QPointF(0.9, 0.8));
        gl.draw([&] { c->paintGl(&params, &form); });
        const unsigned int name = c->vertexBuffer();
        EXPECT_NE(name, 0u);
        EXPECT_TRUE(gl.f->glIsBuffer(name));
        return std::make_pair(c, name);
    };

    // Released at once where its context is current.
    {
        auto made = makeBuffer();
        made.first = vCurve(static_cast<CurveData*>(nullptr));
        EXPECT_FALSE(gl.f->glIsBuffer(made.second));
    }
    // Released on a worker thread: kept until the context paints again on its own thread.
    auto made = makeBuffer();
    // The heap copy is made before the handle here is cleared, so the worker's delete drops the
    // last reference. The context is current on this thread and not on the worker, which therefore
    // cannot delete the buffer itself.
    vCurve* last = new vCurve(made.first);
    made.first = vCurve(static_cast<CurveData*>(nullptr));
    QThread* worker = QThread::create([last]() { delete last; });
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_EQ(vCurveGlCache::pendingCount(&gl.context), 1);
    EXPECT_TRUE(gl.f->glIsBuffer(made.second));
    // Painting any curve in the context is enough to delete the buffers waiting for it, so a fresh
    // curve is used.
    vCurve next(QPointF(0.2, 0.2), QPointF(0.4, 0.9));
    gl.draw([&] { next->paintGl(&params, &form); });
    EXPECT_EQ(vCurveGlCache::pendingCount(&gl.context), 0);
    // OpenGL may hand a deleted name out again, here to the new curve's buffer, so a name that is
    // still valid is a failure only if it is not that one.
    EXPECT_FALSE(gl.f->glIsBuffer(made.second) && made.second != next->vertexBuffer());
}
