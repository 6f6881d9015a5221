#include "templates/TBigPict.h"

#include "PictTestSupport.h"
#include "geometry/GlFunctions.h"
#include "model/ObjectInfo.h"
#include "view/PaintParams.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLPaintDevice>
#include <QPainter>

#include <memory>

using namespace pictsupport;

namespace {

// An offscreen GL canvas the pictures paint into, read back as an image.
class GlCanvas
{
public:
    GlCanvas()
    {
        _surface.create();
        _ok = _context.create() && _context.makeCurrent(&_surface) && glFunctionsOf(&_context);
        if (_ok)
            _fbo = std::make_unique<QOpenGLFramebufferObject>(Size, Size);
    }
    ~GlCanvas()
    {
        if (_ok && _context.makeCurrent(&_surface))
            _fbo.reset();
    }
    bool ok() const { return _ok; }
    QOpenGLContext* context() { return &_context; }
    void makeCurrent() { _context.makeCurrent(&_surface); }

    QImage paint(const TPict& picture, const QTransform& transform, int pixelRatio = 1)
    {
        _fbo->bind();
        QOpenGLPaintDevice device(Size, Size);
        QPainter painter(&device);
        painter.fillRect(QRect(0, 0, Size, Size), Qt::black);
        painter.setTransform(transform);
        PaintParams params;
        params.painter = &painter;
        params.context = &_context;
        params.devicePixelRatio = pixelRatio;
        // The zoom is the painter's business: it must not scale the picture again.
        params.scale = 3.0;
        picture->paintGl(&params);
        painter.end();
        const QImage image = _fbo->toImage();
        _fbo->release();
        return image;
    }

    static constexpr int Size = 100;

private:
    QOffscreenSurface _surface;
    QOpenGLContext _context;
    std::unique_ptr<QOpenGLFramebufferObject> _fbo;
    bool _ok = false;
};

// The rectangle holds the colour as blended onto the black canvas, the ring
// around it stays black.
void expectDrawnAt(const QImage& read, const QRect& rect, const QColor& colour, const char* what)
{
    const QImage image = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const QPoint& inside : {rect.topLeft() + QPoint(1, 1), rect.bottomRight() - QPoint(1, 1), rect.center()}) {
        const QRgb got = reinterpret_cast<const QRgb*>(image.constScanLine(inside.y()))[inside.x()];
        EXPECT_NEAR(qRed(got), colour.red(), 2) << what;
        EXPECT_NEAR(qGreen(got), colour.green(), 2) << what;
        EXPECT_NEAR(qBlue(got), colour.blue(), 2) << what;
    }
    for (const QPoint& outside : {rect.topLeft() - QPoint(2, 2), rect.bottomRight() + QPoint(2, 2)})
        EXPECT_EQ(image.pixelColor(outside), QColor(Qt::black)) << what;
}

} // namespace

TEST(BigPict, KindAndConstructors)
{
    const TBigPict made = TBigPict::createInstance();
    EXPECT_EQ(made->objectType(), 0x1000201u);
    EXPECT_TRUE(made->useDisplayList());
    EXPECT_TRUE(made.image().isNull());
    // A copy keeps drawing as a large picture.
    const TGraphicsPersistent copy = TBigPict(filled(4, 4, Qt::red), 1, 1, false).clone();
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy->objectType(), 0x1000201u);

    const TBigPict page(QSizeF(10.4, 20.6), QImage::Format_ARGB32, 2, 2, false);
    EXPECT_EQ(page.image().size(), QSize(10, 21));
    EXPECT_TRUE(page.isWhite());
    EXPECT_FALSE(page->useDisplayList());
    EXPECT_EQ(page->boundingRect(), QRectF(0, 0, 5, 10.5));

    ObjectInfo info;
    info.distance = 1e9;
    EXPECT_FALSE(page->getHitObject(QPointF(1, 1), info));
    page->applyTransform(QTransform::fromTranslate(4, 5));
    EXPECT_EQ(page->transform(), QTransform::fromTranslate(4, 5));
}

TEST(BigPict, WithoutAContextNothingIsDrawnAndNothingBreaks)
{
    const TBigPict p(filled(20, 10, Qt::red), 1, 1, true);
    QImage canvas(50, 50, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        PaintParams params;
        params.painter = &painter;
        p->paintGl(&params);
        p->paintGl(nullptr);
        // A context that is not the current one is not drawn with either.
        QOpenGLContext other;
        other.create();
        params.context = &other;
        p->paintGl(&params);
    }
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(p.texture(), 0u);
    EXPECT_TRUE(p->textureDirty());
    EXPECT_EQ(p->displayList(), 0u);
}

TEST(BigPict, DrawsItsTextureOverItsBoundsBothWays)
{
    GlCanvas canvas;
    if (!canvas.ok())
        GTEST_SKIP() << "no OpenGL 2.1 context here";
    for (bool displayList : {true, false}) {
        const char* way = displayList ? "display list" : "direct";
        // 20 x 10 pixels at half a pixel a point: 40 x 20 points.
        const TBigPict p(filled(20, 10, Qt::red), 0.5, 0.5, displayList);
        const QTransform at = QTransform::fromTranslate(10, 30);
        expectDrawnAt(canvas.paint(p, at), QRect(10, 30, 40, 20), Qt::red, way);
        EXPECT_NE(p.texture(), 0u);
        EXPECT_FALSE(p->textureDirty());
        EXPECT_EQ(p->displayList() != 0, displayList);
        // Painted again unchanged: the same picture.
        expectDrawnAt(canvas.paint(p, at), QRect(10, 30, 40, 20), Qt::red, way);

        p.setImage(filled(20, 10, Qt::blue));
        expectDrawnAt(canvas.paint(p, at), QRect(10, 30, 40, 20), Qt::blue, way);
        // An edit through the image reference reaches the canvas too.
        p.image().fill(Qt::green);
        expectDrawnAt(canvas.paint(p, at), QRect(10, 30, 40, 20), Qt::green, way);
        p.setOpacity(0.5);
        expectDrawnAt(canvas.paint(p, at), QRect(10, 30, 40, 20), QColor(0, 128, 0), way);
        // The device pixel ratio scales the device coordinates the painter's transform gives.
        p.setOpacity(1.0);
        expectDrawnAt(canvas.paint(p, QTransform::fromTranslate(5, 5), 2), QRect(10, 10, 80, 40), Qt::green,
                      way);
    }
}

TEST(BigPict, DestroyedDisplayListsWaitForTheNextPaint)
{
    GlCanvas canvas;
    if (!canvas.ok())
        GTEST_SKIP() << "no OpenGL 2.1 context here";
    QOpenGLFunctions_2_1* gl = glFunctionsOf(canvas.context());
    const TBigPict plain(filled(8, 8, Qt::blue), 1, 1, false);
    // Lists left by pictures of earlier tests go first.
    for (int i = 0; i < 1000 && !BigPictData::trash().isEmpty(); ++i)
        canvas.paint(plain, QTransform());
    ASSERT_TRUE(BigPictData::trash().isEmpty());
    QList<unsigned int> lists;
    {
        TBigPict first(filled(8, 8, Qt::red), 1, 1, true);
        TBigPict second(filled(8, 8, Qt::red), 1, 1, true);
        canvas.paint(first, QTransform());
        canvas.paint(second, QTransform());
        lists << first->displayList() << second->displayList();
        ASSERT_NE(lists[0], 0u);
        ASSERT_NE(lists[1], 0u);
        canvas.context()->doneCurrent();
        first.release();
        second.release();
    }
    // Destroyed outside any context: both wait.
    EXPECT_EQ(BigPictData::trash(), lists);

    canvas.makeCurrent();
    EXPECT_TRUE(gl->glIsList(lists[0]));
    // One list is deleted per paint.
    canvas.paint(plain, QTransform());
    EXPECT_EQ(BigPictData::trash(), QList<unsigned int>{lists[1]});
    canvas.paint(plain, QTransform());
    EXPECT_TRUE(BigPictData::trash().isEmpty());
    EXPECT_FALSE(gl->glIsList(lists[0]));
    EXPECT_FALSE(gl->glIsList(lists[1]));
}

// Two canvases that share nothing, as the main window's and a second view's:
// a picture destroyed after painting on one must not take the names of the
// other's pictures with it, and a picture shown on both draws on each.
TEST(BigPict, NamesOfOneContextAreNeverDeletedInAnother)
{
    auto first = std::make_unique<GlCanvas>();
    GlCanvas second;
    if (!first->ok() || !second.ok())
        GTEST_SKIP() << "no OpenGL 2.1 context here";
    ASSERT_NE(first->context()->shareGroup(), second.context()->shareGroup());
    for (const bool lists : {true, false}) {
        const char* way = lists ? "display list" : "texture";
        // Drained of what earlier tests left in either group.
        const TBigPict plain(filled(8, 8, Qt::blue), 1, 1, false);
        for (int i = 0; i < 1000 && !BigPictData::trash().isEmpty(); ++i) {
            first->makeCurrent();
            first->paint(plain, QTransform());
            second.makeCurrent();
            second.paint(plain, QTransform());
        }
        {
            first->makeCurrent();
            TBigPict gone(filled(8, 8, Qt::red), 1, 1, lists);
            first->paint(gone, QTransform(5, 0, 0, 5, 10, 10));
        }
        second.makeCurrent();
        const TBigPict kept(filled(8, 8, Qt::green), 1, 1, lists);
        expectDrawnAt(second.paint(kept, QTransform(5, 0, 0, 5, 10, 10)), QRect(10, 10, 40, 40), Qt::green, way);
        // The paints after the trash was looked at still find the picture's names.
        for (int i = 0; i < 3; ++i)
            expectDrawnAt(second.paint(kept, QTransform(5, 0, 0, 5, 10, 10)), QRect(10, 10, 40, 40), Qt::green, way);

        // Shown on the first canvas too, it draws there with names of that group.
        first->makeCurrent();
        expectDrawnAt(first->paint(kept, QTransform(5, 0, 0, 5, 10, 10)), QRect(10, 10, 40, 40), Qt::green, way);
        second.makeCurrent();
        expectDrawnAt(second.paint(kept, QTransform(5, 0, 0, 5, 10, 10)), QRect(10, 10, 40, 40), Qt::green, way);
    }
    // Names of a context that is gone are dropped, not deleted elsewhere.
    {
        first->makeCurrent();
        TBigPict gone(filled(8, 8, Qt::red), 1, 1, true);
        first->paint(gone, QTransform());
    }
    first.reset();
    second.makeCurrent();
    const TBigPict kept(filled(8, 8, Qt::green), 1, 1, true);
    for (int i = 0; i < 3; ++i)
        expectDrawnAt(second.paint(kept, QTransform(5, 0, 0, 5, 10, 10)), QRect(10, 10, 40, 40), Qt::green, "after");
    EXPECT_TRUE(BigPictData::trash().isEmpty());
}
