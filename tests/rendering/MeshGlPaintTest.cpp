// A free mesh on the canvas: vertex buffers read back from a framebuffer
// against the QPainter output, uploads only of what changed, nothing without
// a context, and buffers freed in the context that made them.
#include "GlPageSupport.h"
#include "MeshPaintTestSupport.h"

#include "geometry/vCurveGlCache.h"
#include "rendering/vStrokesProcessor.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "view/PaintParams.h"

#include <gtest/gtest.h>

#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <functional>
#include <memory>

using namespace meshtest;

namespace {

// The painter's reference images and the point-to-pixel conversions in these tests share the GL
// page's resolution, so pixel (x, y) means the same spot in both outputs.
const double Dpi = GlDpi;

// Pixels that pass the test, on every `step`-th row and column.
int countPixels(const QImage& image, const std::function<bool(QRgb)>& test, int step = 1)
{
    int n = 0;
    // A step of 2 samples one pixel in four, which is enough where two counts taken with the same
    // step are compared. The step must be positive, or the loops would not advance.
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step)
            n += test(image.pixel(x, y));
    return n;
}

// Buffer names have meaning only within a context, so the page's own context is made current
// before asking. It stays current afterwards: a test that needs another context current must
// switch after this call.
bool isBuffer(GlPage& page, quint32 name)
{
    page.makeCurrent();
    return page.f->glIsBuffer(name) == GL_TRUE;
}

// A mesh built as the renderer builds it: strokes first, then the vertex
// arrays of every template into the renderer's store.
struct GlMesh : MeshScene
{
    // Owned by the scene, so each test starts with an empty store. The first test checks that this
    // instance is the one vStrokesProcessor::active() returns, which is how the mesh can reach the
    // arrays without being handed the renderer.
    vStrokesProcessor renderer;

    // Marks everything as changed, builds the strokes and then fills the store. The arrays are
    // made from the built strokes, so renderTemplateVBO has to come after build(). Calling it
    // again after a paint has emptied the store fills it anew.
    void buildAll()
    {
        mesh->setDisplayListDirty(true);
        mesh->needUpdatePaintData();
        build();
        // The qualified call names the group's own child list and bypasses any override further
        // down the class hierarchy.
        for (const TGraphicsBase& child : mesh->GraphicsGroupData::children())
            renderer.renderTemplateVBO(TStrokesTemplate(child));
    }
    // Tells whether a template's arrays still wait for upload. A paint that uploads them takes
    // them out, so the tests read true as "not uploaded yet" and false as "taken".
    bool stored(const TGraphicsBase& t)
    {
        // The store is shared with the renderer, so even this lookup holds its mutex. Do not call
        // it while already holding the lock.
        QMutexLocker locker(&renderer.vboMutex);
        return renderer.vertexArrays.contains(t->objectId());
    }
};

} // namespace

// Compares the two outputs by look and follows the arrays from store to buffer: both templates are
// stored before the paint, neither is after it, and the mesh then holds one buffer for each.
TEST(MeshGlPaintTest, CanvasMatchesThePainterOutputAndEmptiesTheStore)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    GlMesh scene;
    ASSERT_EQ(vStrokesProcessor::active(), &scene.renderer);
    const TLinearStrokesTemplate a = scene.addLines(2 * Mm, 0.0);
    const TLinearStrokesTemplate b = scene.addLines(3 * Mm, 60.0);
    scene.buildAll();
    // Without this check, the two expectations after the paint would also pass if the arrays had
    // never been made.
    ASSERT_TRUE(scene.stored(a) && scene.stored(b));

    expectLooksLike(gl.paint(scene.mesh), renderImage(scene.mesh, Dpi));
    EXPECT_FALSE(scene.stored(a));
    EXPECT_FALSE(scene.stored(b));
    EXPECT_EQ(scene.mesh->glBuffers.size(), 2);
}

// Uses a planted empty entry as a detector: as long as it stays in the store, no paint has
// uploaded for that template. The second half then flags the template and expects the entry to be
// consumed.
TEST(MeshGlPaintTest, ASecondPaintUploadsNothing)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    GlMesh scene;
    const TLinearStrokesTemplate a = scene.addLines(2 * Mm, 0.0);
    const TLinearStrokesTemplate b = scene.addLines(3 * Mm, 60.0);
    scene.buildAll();
    const QImage first = gl.paint(scene.mesh);
    // A copy taken before the later paints, so the comparisons below show that neither the keys
    // nor the buffer names changed.
    const QMap<quint32, quint32> buffers = scene.mesh->glBuffers;

    // Arrays put in the store behind the mesh's back: a paint that uploaded
    // would take them and draw nothing for that template.
    {
        // The inner block releases the lock before the paint and before stored(), which takes the
        // same mutex.
        QMutexLocker locker(&scene.renderer.vboMutex);
        scene.renderer.vertexArrays.insert(a->objectId(), vStrokesProcessor::VertexArrays());
    }
    const QImage second = gl.paint(scene.mesh);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(scene.stored(a));
    EXPECT_EQ(scene.mesh->glBuffers, buffers);

    // Once the template is flagged, its arrays go into the same buffer.
    scene.mesh->needUpdatePaintData(a);
    // The template is flagged and the display list is marked dirty as well, so that the next paint
    // refreshes the buffers and looks at the store again.
    scene.mesh->setDisplayListDirty(true);
    const QImage third = gl.paint(scene.mesh);
    EXPECT_FALSE(scene.stored(a));
    EXPECT_EQ(scene.mesh->glBuffers, buffers);
    // The default of -1 separates a missing entry from a recorded total of 0: the template must
    // still be listed, with nothing to draw.
    EXPECT_EQ(scene.mesh->stripTotals.value(a->objectId(), -1), 0);
    EXPECT_GT(scene.mesh->stripTotals.value(b->objectId(), 0), 0);
    // The planted arrays were empty, so the first template's ink is gone while the second one's
    // remains.
    EXPECT_LT(inkFraction(third), inkFraction(first));
}

// Tries three ways of lacking a usable context: parameters left at their defaults, no parameters
// at all, and a context named that is not the current one. In each case the arrays must stay
// stored for a later paint.
TEST(MeshGlPaintTest, WithoutItsContextCurrentNothingIsDrawnOrUploaded)
{
    GlPage gl, other;
    QUILLION_REQUIRE(gl.make() && other.make(), "Two OpenGL 2.1 contexts");
    GlMesh scene;
    const TLinearStrokesTemplate a = scene.addLines(2 * Mm, 0.0);
    scene.buildAll();
    // An empty mesh gives the reference for "nothing drawn", page background included, so the test
    // can ask for exact equality.
    const QImage blank = gl.paint(TFreeMesh(QRectF(0, 0, Side, Side)));

    PaintParams none;
    scene.mesh->paintGl(&none);
    scene.mesh->paintGl(nullptr);
    // The painter's context is current, the one named is not.
    EXPECT_EQ(gl.paint(scene.mesh, &other.context), blank);
    EXPECT_TRUE(scene.stored(a));
    EXPECT_TRUE(scene.mesh->glBuffers.isEmpty());
}

// Follows two buffers to their end: the first is freed by a refresh after its template has left,
// the second outlives its mesh until its own context collects it.
TEST(MeshGlPaintTest, BuffersAreFreedInTheContextThatMadeThem)
{
    GlPage gl, other;
    QUILLION_REQUIRE(gl.make() && other.make(), "Two OpenGL 2.1 contexts");
    // Held by pointer so that the mesh and its renderer can be destroyed in the middle of the
    // test, while the pages and their contexts live on.
    std::unique_ptr<GlMesh> scene(new GlMesh);
    quint32 nameA = 0, nameB = 0;
    {
        // These handles end with the block, so they hold no template when the scene is destroyed
        // below. The buffer names are kept outside it because they are still checked afterwards.
        const TLinearStrokesTemplate a = scene->addLines(2 * Mm, 0.0);
        const TLinearStrokesTemplate b = scene->addLines(3 * Mm, 60.0);
        scene->buildAll();
        gl.paint(scene->mesh);
        nameA = scene->mesh->glBuffers.value(a->objectId());
        nameB = scene->mesh->glBuffers.value(b->objectId());
        ASSERT_TRUE(isBuffer(gl, nameA) && isBuffer(gl, nameB));

        // A template that leaves the mesh frees its buffer at the next refresh.
        scene->mesh->removeTemplate(a);
        scene->mesh->setDisplayListDirty(true);
        gl.paint(scene->mesh);
        EXPECT_FALSE(isBuffer(gl, nameA));
        EXPECT_TRUE(isBuffer(gl, nameB));
        EXPECT_FALSE(scene->mesh->glBuffers.contains(a->objectId()));
    }

    // The mesh going while another context is current: the buffer waits
    // for its own context rather than being deleted in the wrong one.
    ASSERT_TRUE(other.makeCurrent());
    scene->mesh->clearAll();
    scene.reset();
    // One buffer waits, not two: the first template's was already deleted by the refresh above.
    EXPECT_EQ(vCurveGlCache::pendingCount(&gl.context), 1);
    EXPECT_TRUE(isBuffer(gl, nameB));
    // The isBuffer call just before has made this page's context current again, so the deletion
    // happens where the name is valid.
    vCurveGlCache::collect(&gl.context);
    EXPECT_FALSE(isBuffer(gl, nameB));
    EXPECT_EQ(vCurveGlCache::pendingCount(&gl.context), 0);
}

// The first paint consumed the arrays, so the second context has neither a usable buffer nor
// anything to upload. Its first paint is therefore blank, and strokes return only after another
// buildAll.
TEST(MeshGlPaintTest, InANewContextTheMeshDropsTheOldBuffersAndDrawsFromItsNextUpload)
{
    GlPage first, second;
    QUILLION_REQUIRE(first.make() && second.make(), "Two OpenGL 2.1 contexts");
    GlMesh scene;
    const TLinearStrokesTemplate a = scene.addLines(2 * Mm, 0.0);
    scene.buildAll();
    const QImage drawn = first.paint(scene.mesh);
    // Guards the final comparison: without ink here, two blank pages would look alike and pass.
    ASSERT_GT(inkFraction(drawn), 0.05);
    const quint32 old = scene.mesh->glBuffers.value(a->objectId());
    ASSERT_TRUE(isBuffer(first, old));

    // The names belong to the first context: the second draws nothing of
    // them, and they are freed in their own context.
    const QImage blank = second.paint(TFreeMesh(QRectF(0, 0, Side, Side)));
    EXPECT_EQ(second.paint(scene.mesh), blank);
    EXPECT_TRUE(scene.mesh->glBuffers.isEmpty());
    EXPECT_EQ(vCurveGlCache::pendingCount(&first.context), 1);
    // The last paint was on the second page, so the first context has to be made current before
    // its waiting buffer is collected.
    ASSERT_TRUE(first.makeCurrent());
    vCurveGlCache::collect(&first.context);
    EXPECT_FALSE(isBuffer(first, old));

    scene.buildAll();
    expectLooksLike(second.paint(scene.mesh), drawn);
}

// Paints the same mesh three times: unselected and selected in the decorations pass, then still
// selected in the strokes pass. Only the second may show the grid.
TEST(MeshGlPaintTest, TheOverlayPassShowsTheGridOfASelectedMeshOnly)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    const TFreeMesh mesh(QRectF(20, 20, 60, 60));
    auto overlay = [](PaintParams& p) {
        p.drawContent = false;
        p.maskOverlay = true;
        p.selectionColor = QColor(255, 0, 0);
    };
    auto redAt = [&](const QImage& image, const QPointF& point) {
        const QPoint pixel = (point * pixelsPerPoint(Dpi)).toPoint();
        const QColor c = image.pixelColor(pixel);
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    };
    const QImage unselected = gl.paint(mesh, nullptr, overlay);
    // The mesh spans 20 to 80 both ways, so (50, 20) is the middle of its top side, well away from
    // the corner handles.
    EXPECT_FALSE(redAt(unselected, QPointF(50, 20)));

    mesh->setSelected(true);
    const QImage selected = gl.paint(mesh, nullptr, overlay);
    // The top side and a corner handle; the inside stays white.
    EXPECT_TRUE(redAt(selected, QPointF(50, 20)));
    EXPECT_TRUE(redAt(selected, QPointF(20, 20)));
    EXPECT_EQ(selected.pixelColor((QPointF(50, 50) * pixelsPerPoint(Dpi)).toPoint()), QColor(Qt::white));

    // The strokes pass draws no grid.
    const QImage strokesPass = gl.paint(mesh, nullptr, [](PaintParams& p) { p.selectionColor = Qt::red; });
    EXPECT_FALSE(redAt(strokesPass, QPointF(50, 20)));
}

// Level indices count templates from 0. With two templates, 0 and 1 each draw less than the whole,
// 2 is past the end and draws nothing, and the two single pages merged must give back the full
// one.
TEST(MeshGlPaintTest, ALevelIndexDrawsThatTemplateAlone)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    GlMesh scene;
    scene.addLines(2 * Mm, 0.0);
    scene.addLines(3 * Mm, 60.0);
    scene.buildAll();
    // The index is captured by value because the inner function is called during the paint, after
    // this outer call has returned.
    auto level = [](int index) { return [index](PaintParams& p) { p.levelIndex = index; }; };
    const QImage all = gl.paint(scene.mesh);
    const QImage first = gl.paint(scene.mesh, nullptr, level(0));
    const QImage second = gl.paint(scene.mesh, nullptr, level(1));
    const QImage beyond = gl.paint(scene.mesh, nullptr, level(2));
    const QImage blank = gl.paint(TFreeMesh(QRectF(0, 0, Side, Side)));

    EXPECT_EQ(beyond, blank);
    ASSERT_GT(inkFraction(first), 0.01);
    ASSERT_GT(inkFraction(second), 0.01);
    EXPECT_LT(inkFraction(first), inkFraction(all));
    EXPECT_LT(inkFraction(second), inkFraction(all));
    // Both levels together cover what the whole mesh covers.
    QImage both = first;
    for (int y = 0; y < both.height(); ++y) {
        for (int x = 0; x < both.width(); ++x) {
            // A lower grey value is darker, so keeping the darker of the two pixels gives the
            // union of both pages' ink.
            if (qGray(second.pixel(x, y)) < qGray(both.pixel(x, y)))
                both.setPixel(x, y, second.pixel(x, y));
        }
    }
    EXPECT_GE(binaryIoU(both, all), 0.95);
}

namespace {

// A solid template whose object type the test can choose, so that the mesh meets the type number
// under test without needing that kind's real class.
class SolidKindData : public StrokesTemplateData
{
public:
    // In the initialiser the inner name is the parameter and the outer one the member.
    explicit SolidKindData(unsigned int type) : type(type) { style = 2; }
    unsigned int objectType() const override { return type; }
    // Passes the type on, so data created from this object reports the same kind. The caller
    // receives a newly allocated object.
    GraphicsData* createData() const override { return new SolidKindData(type); }
    unsigned int type;
};

} // namespace

// Solid templates here are shown from an image that a separate pass prepares. The first paint
// shows white and starts the timer, the pass is run by hand, and the next paint shows the colours.
TEST(MeshGlPaintTest, SolidTemplatesOfTheShapeKindsShowTheirImageOnceTheCachePassHasRun)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    TStrokesTemplate t(new SolidKindData(0x1001106u));
    t->color_mode = 2;
    // The two items tell the colour sources apart: the shape keeps its own blue brush, while the
    // bare curve has none set and takes this red.
    t->color_argb = qRgb(255, 0, 0);
    t->add(vShape(vCurve::createRect(QRectF(10, 10, 30, 30)), QPen(Qt::NoPen), QBrush(Qt::blue), 1.0));
    t->add(vCurve::createRect(QRectF(60, 60, 30, 30)));
    TFreeMesh mesh(QRectF(0, 0, Side, Side));
    mesh->addTemplate(t);
    auto at = [](const QImage& image, const QPointF& point) {
        return QColor(image.pixel((point * pixelsPerPoint(Dpi)).toPoint()));
    };

    const QImage before = gl.paint(mesh);
    EXPECT_EQ(at(before, {25, 25}), QColor(Qt::white));
    EXPECT_TRUE(mesh->cacheTimer().isActive());
    EXPECT_EQ(mesh->cacheTimer().interval(), 50);

    // Runs the pass at once by its name instead of waiting for the 50 ms timer in an event loop.
    // The name is looked up at run time, so renaming the method fails here rather than at compile
    // time.
    ASSERT_TRUE(QMetaObject::invokeMethod(mesh.data(), "_rebuid_cache"));
    const QImage after = gl.paint(mesh);
    // The view has not moved since the pass: no new pass is asked for.
    EXPECT_FALSE(mesh->cacheTimer().isActive());
    EXPECT_EQ(at(after, {25, 25}), QColor(Qt::blue));
    EXPECT_EQ(at(after, {75, 75}), QColor(Qt::red));
    // The rectangles cover 10 to 40 and 60 to 90, so the centre lies between them and must stay
    // unpainted.
    EXPECT_EQ(at(after, {50, 50}), QColor(Qt::white));
    mesh->clearAll();
}

// Probes one pixel outside the mask, one inside it and a short column across the wrinkle, all from
// a single decorations pass.
TEST(MeshGlPaintTest, TheOverlayPassShowsTheVectorMaskAndWrinkles)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    const TFreeMesh mesh(QRectF(20, 20, 60, 60));
    mesh->appendVectorMask(TGraphicsBase(vCurve::createRect(QRectF(30, 30, 20, 20))));
    mesh->appendWrinkle(vCurve(QVector<QPointF>{{30, 70}, {70, 70}}, false));
    mesh->setSelected(true);
    const QImage page = gl.paint(mesh, nullptr, [](PaintParams& p) {
        p.drawContent = false;
        p.maskOverlay = true;
        p.selectionColor = QColor(0, 0, 255);
    });
    auto at = [&](const QPointF& point) { return QColor(page.pixel((point * pixelsPerPoint(Dpi)).toPoint())); };
    // Inside the mesh, outside the mask: white under a fifth of blue.
    const QColor tinted = at({65, 40});
    // Red keeps four fifths of white, 255 * 0.8 = 204, while blue stays full, as both white and
    // the tint have it at 255.
    EXPECT_NEAR(tinted.red(), 255 * 0.8, 3);
    EXPECT_GT(tinted.blue(), 250);
    EXPECT_EQ(at({40, 40}), QColor(Qt::white));
    // The cosmetic line is one pixel wide wherever it falls between rows.
    bool green = false;
    const QPoint centre = (QPointF(50, 70) * pixelsPerPoint(Dpi)).toPoint();
    // Searches five rows round y = 70, since rounding may put the one-pixel line beside the
    // computed row.
    for (int dy = -2; dy <= 2; ++dy) {
        const QColor c(page.pixel(centre + QPoint(0, dy)));
        green = green || (c.green() > 120 && c.red() < 100 && c.blue() < 100);
    }
    EXPECT_TRUE(green);
    mesh->clearAll();
}

// The guide curve is absent while the template is unselected and appears in an ordinary paint once
// it is selected, with no decorations pass needed.
TEST(MeshGlPaintTest, SelectedFreeCurveTemplatesShowTheirGuideCurvesInRed)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    const TFreeMesh mesh(QRectF(0, 0, Side, Side));
    const TFreeCurveStrokesTemplate free;
    // Coordinates are fractions of the mesh: on a page of side 100 the curve runs from (20, 50) to
    // (80, 50), so the column at x = 50 crosses it.
    free.addTemplateCurve(vCurve(QVector<QPointF>{{0.2, 0.5}, {0.8, 0.5}}, false));
    mesh->addChild(free);
    auto redRows = [&](const QImage& image) {
        // Red pixels in the column through the middle of the curve.
        int count = 0;
        const int x = int(50 * pixelsPerPoint(Dpi));
        for (int y = 0; y < image.height(); ++y) {
            const QColor c(image.pixel(x, y));
            count += c.red() > 200 && c.green() < 120 && c.blue() < 120;
        }
        return count;
    };
    EXPECT_EQ(redRows(gl.paint(mesh)), 0);
    free->setSelected(true);
    const QImage shown = gl.paint(mesh);
    EXPECT_GT(redRows(shown), 0);
    // Where the grid puts the curve: across the middle of the mesh.
    EXPECT_EQ(QColor(shown.pixel(int(50 * pixelsPerPoint(Dpi)), int(20 * pixelsPerPoint(Dpi)))),
              QColor(Qt::white));
    bool nearMiddle = false;
    const QPoint middle = (QPointF(50, 50) * pixelsPerPoint(Dpi)).toPoint();
    // Looks a little above and below the expected row, which leaves room for rounding of the
    // line's position.
    for (int dy = -2; dy <= 2; ++dy) {
        const QColor c(shown.pixel(middle + QPoint(0, dy)));
        nearMiddle = nearMiddle || (c.red() > 200 && c.green() < 120);
    }
    EXPECT_TRUE(nearMiddle);
    mesh->clearAll();
}

// While the build flag is set, a paint must neither draw nor consume the arrays. The display list
// also stays dirty, and this lets the first paint after the build upload them.
TEST(MeshGlPaintTest, APaintDuringABuildDrawsNoStrokesAndLeavesTheStoreAlone)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    GlMesh scene;
    const TLinearStrokesTemplate a = scene.addLines(2 * Mm, 0.0);
    scene.buildAll();
    const QImage blank = gl.paint(TFreeMesh(QRectF(0, 0, Side, Side)));
    scene.mesh->buildInProgress = true;
    EXPECT_EQ(gl.paint(scene.mesh), blank);
    EXPECT_TRUE(scene.stored(a));
    EXPECT_TRUE(scene.mesh->isDisplayListDirty());
    scene.mesh->buildInProgress = false;
    EXPECT_GT(inkFraction(gl.paint(scene.mesh)), 0.05);
    EXPECT_FALSE(scene.stored(a));
}

// Compares two paints of one selected template, with and without the selection frame option.
// Selection alone must not change the colour.
TEST(MeshGlPaintTest, SelectedTemplatesCanBeHighlightedInTheSelectionColour)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    GlMesh scene;
    const TLinearStrokesTemplate a = scene.addLines(2 * Mm, 0.0);
    scene.buildAll();
    a->setSelected(true);
    auto blueInk = [](const QImage& image) {
        return countPixels(image, [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80; }, 2);
    };
    const QImage plain = gl.paint(scene.mesh);
    const QImage highlighted = gl.paint(scene.mesh, nullptr, [](PaintParams& p) {
        p.selectionFrame = true;
        p.selectionColor = QColor(0, 0, 255);
    });
    EXPECT_EQ(blueInk(plain), 0);
    EXPECT_GT(blueInk(highlighted), 0);
    // The same pixels are drawn, only in another colour.
    auto drawn = [](const QImage& image) {
        return countPixels(image, [](QRgb c) { return c != qRgb(255, 255, 255); }, 2);
    };
    // Both counts use the same sampling grid, so their ratio is comparable although three pixels
    // in four are skipped.
    EXPECT_NEAR(double(drawn(highlighted)) / drawn(plain), 1.0, 0.03);
}

namespace {

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}

// Passed to paint to adjust its parameters to the decorations pass. The red chosen here is what
// isRed looks for.
void overlayPass(PaintParams& p)
{
    p.drawContent = false;
    p.maskOverlay = true;
    p.selectionColor = QColor(255, 0, 0);
}

} // namespace

// Puts a red overlay on the first template and varies pass and level index. The index decides
// whether overlays are shown at all, not whose overlay is shown.
TEST(MeshGlPaintTest, RasterOverlaysShowInEveryPassUnlessTheIndexIsBeyondTheTemplates)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    const TFreeMesh mesh(QRectF(20, 20, 60, 60));
    const TLinearStrokesTemplate first = linesOverHalves(2 * Mm, 0.0);
    mesh->addTemplate(first);
    mesh->addTemplate(linesOverHalves(3 * Mm, 60.0));
    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(Qt::red);
    first->rasterOverlay = red;
    // The image alone is not enough: the end of the test clears this flag, leaves the image set
    // and expects the overlay to vanish.
    first->rasterOverlayValid = true;
    auto redAt = [](const QImage& image, const QPointF& point) {
        return isRed(image.pixel((point * pixelsPerPoint(Dpi)).toPoint()));
    };
    auto level = [](int index) { return [index](PaintParams& p) { p.levelIndex = index; }; };

    struct Case {
        const char* name;
        // Left null for the strokes pass, which then runs with the page's parameters as they are.
        std::function<void(PaintParams&)> adjust;
        bool shown;
    };
    const Case cases[] = {
        {"strokes pass", nullptr, true},
        {"decorations pass", overlayPass, true},
        {"first template", level(0), true},
        // The overlay belongs to the first template, yet a valid index of
        // another template still shows every overlay.
        {"second template", level(1), true},
        {"beyond the templates", level(2), false},
    };
    for (const Case& c : cases) {
        const QImage page = gl.paint(mesh, nullptr, c.adjust);
        EXPECT_EQ(redAt(page, {50, 50}), c.shown) << c.name;
        // The mesh starts at 20, so (10, 10) lies outside it and shows that the overlay stays
        // within the mesh.
        EXPECT_FALSE(redAt(page, {10, 10})) << c.name;
    }
    first->rasterOverlayValid = false;
    EXPECT_FALSE(redAt(gl.paint(mesh), {50, 50}));
}

// Paints the same selected mesh before and after it becomes unbounded, so the missing grid can be
// put down to that change alone.
TEST(MeshGlPaintTest, AnUnboundedMeshShowsNoGridButStillItsWrinkles)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    const TFreeMesh mesh(QRectF(0, 0, Side, Side));
    mesh->appendWrinkle(vCurve(QVector<QPointF>{{30, 70}, {70, 70}}, false));
    mesh->setSelected(true);
    auto isGreen = [](QRgb c) { return qGreen(c) > 120 && qRed(c) < 100 && qBlue(c) < 100; };

    const QImage bounded = gl.paint(mesh, nullptr, overlayPass);
    // Proves that the grid is visible to this count at first; otherwise the zero below would say
    // nothing.
    EXPECT_GT(countPixels(bounded, isRed), 0);
    // A picture exactly under the mesh's outline makes it unbounded.
    mesh->setOwnSourcePict(TPict(halves(), 1.0, 1.0));
    ASSERT_TRUE(mesh->isUnbounded());
    const QImage unbounded = gl.paint(mesh, nullptr, overlayPass);
    EXPECT_EQ(countPixels(unbounded, isRed), 0);
    EXPECT_GT(countPixels(unbounded, isGreen), 0);
    mesh->clearAll();
}

// Measures the top edge of one selected mesh twice, before and after moving is disabled: its
// thickness in pixel rows and how much of a row is red.
TEST(MeshGlPaintTest, AGridThatCannotMoveIsDrawnThinnerAndDotted)
{
    GlPage gl;
    QUILLION_REQUIRE(gl.make(), "An OpenGL 2.1 context");
    const TFreeMesh mesh(QRectF(20, 20, 60, 60));
    mesh->setSelected(true);
    const double k = pixelsPerPoint(Dpi);
    // Rows of the top edge with red in them, and the largest red share of
    // such a row, between the corner handles.
    auto measure = [&](const QImage& image, int* rows, double* share) {
        *rows = 0;
        *share = 0;
        // The edge lies at y = 20, so rows from 15 to 25 take it in. Columns from 30 to 70 keep
        // clear of the handles at 20 and 80.
        for (int y = int(15 * k); y < int(25 * k); ++y) {
            int red = 0, all = 0;
            // The pixel total advances together with x, so the share is taken over the columns
            // really visited.
            for (int x = int(30 * k); x < int(70 * k); ++x, ++all)
                red += isRed(image.pixel(x, y));
            if (red > 0)
                ++*rows;
            *share = std::max(*share, double(red) / all);
        }
    };
    int solidRows = 0, dottedRows = 0;
    double solidShare = 0, dottedShare = 0;
    measure(gl.paint(mesh, nullptr, overlayPass), &solidRows, &solidShare);
    mesh->enbl_move = false;
    measure(gl.paint(mesh, nullptr, overlayPass), &dottedRows, &dottedShare);

    EXPECT_EQ(solidRows, 3);
    EXPECT_EQ(dottedRows, 2);
    EXPECT_GT(solidShare, 0.99);
    // About half of the row is red when dotted. The wide range allows for where the pattern starts
    // and for the ends of the measured stretch.
    EXPECT_GT(dottedShare, 0.3);
    EXPECT_LT(dottedShare, 0.7);
}
