// One repaint of the canvas view against the floor of drawing the same
// vertex arrays alone.
//
// The document: the strokes of a built group (5 linear templates of 400
// lines over a 400-point square, crossing, dashed and cut by a circle, as in
// the group-build benchmark), each template's strokes held as one cached
// vertex array of line strips and drawn with one multi-draw call. The view
// frame is a whole paint event of a 1200 x 800 view fitted to the page:
// background and page, the walks of the paint, the model pass (and the
// overlay pass when bounds are shown), controls, all through the painter's
// native-painting brackets; the source picture is drawn or not as the
// argument says. The floor draws the same arrays in the same context and
// framebuffer with nothing around them. Both end with glFinish, so the time
// is the frame's, not the time to queue it; they run in turn within one
// benchmark so that both meet the same load. Needs an X display (run under
// xvfb-run); without one it reports an error and measures nothing.
#include "geometry/GlFunctions.h"
#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"
#include "templates/FormCalculator.h"
#include "templates/TBigPict.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "view/PaintParams.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const double Side = 400.0;
const int Templates = 5;

QImage makePicture()
{
    QImage image(static_cast<int>(Side), static_cast<int>(Side), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 g = quint32((x * 3 + y * 5) & 255);
            line[x] = 0xff000000u | (g << 16) | (g << 8) | g;
        }
    }
    return image;
}

// The strokes of one template as one vertex array of line strips.
struct StrokeArrays
{
    QVector<GLfloat> vertices;
    QVector<GLint> first;
    QVector<GLsizei> count;
    QColor color = Qt::black;

    void draw(QOpenGLFunctions_2_1* gl) const
    {
        gl->glColor4f(GLfloat(color.redF()), GLfloat(color.greenF()), GLfloat(color.blueF()), 1.0f);
        gl->glEnableClientState(GL_VERTEX_ARRAY);
        gl->glVertexPointer(2, GL_FLOAT, 0, vertices.constData());
        gl->glMultiDrawArrays(GL_LINE_STRIP, first.constData(), count.constData(), first.size());
        gl->glDisableClientState(GL_VERTEX_ARRAY);
    }
};

void loadMatrix(QOpenGLFunctions_2_1* gl, const QTransform& m)
{
    const GLfloat matrix[16] = {GLfloat(m.m11()), GLfloat(m.m12()), 0, GLfloat(m.m13()),
                                GLfloat(m.m21()), GLfloat(m.m22()), 0, GLfloat(m.m23()),
                                0,                0,                1, 0,
                                GLfloat(m.dx()),  GLfloat(m.dy()),  0, GLfloat(m.m33())};
    gl->glLoadMatrixf(matrix);
}

// A document object that draws its cached arrays, as the renderer's
// templates draw theirs.
class ArraysData : public GraphicsBaseData
{
public:
    explicit ArraysData(const StrokeArrays& arrays) : arrays(arrays) {}
    unsigned int objectType() const override { return 0x1077002u; }
    QRectF boundingRect() override { return QRectF(0, 0, Side, Side); }
    void paintGl(PaintParams* params) override
    {
        if (!params->drawContent || !params->painter)
            return;
        QOpenGLFunctions_2_1* gl = glFunctionsOf(params->context);
        if (!gl)
            return;
        params->painter->beginNativePainting();
        gl->glPushMatrix();
        loadMatrix(gl, params->painter->transform());
        arrays.draw(gl);
        gl->glPopMatrix();
        params->painter->endNativePainting();
    }
    StrokeArrays arrays;
};

// Builds the group of the group-build benchmark and turns each template's
// strokes into arrays.
QVector<StrokeArrays> buildStrokes()
{
    FormCalculator form;
    RenderStrokesData ctx;
    const vCurve outline(QVector<QPointF>{QPointF(0, 0), QPointF(Side, 0), QPointF(Side, Side), QPointF(0, Side)},
                         true);
    form.createGrid(outline, 2, 2, 2, 2);
    form._init_transform();
    ctx.formCalculator = &form;
    ctx.stepMask = 63;
    const TPict picture(makePicture(), 1.0, 1.0);
    ctx.sourcePict = picture;
    TStrokesGroup group;
    group->setOwnSourcePict(picture);
    QList<TLinearStrokesTemplate> templates;
    {
        CurrentDocumentScope none{TGraphicsBase()};
        for (int i = 0; i < Templates; ++i) {
            TLinearStrokesTemplate t;
            t->interval = 1.0;
            t->angle = 90.0 * i / Templates;
            t->is_edge = i == Templates - 1;
            t->edged_strokes = i < Templates - 1;
            t->crossed_dir = i % 2;
            t->enbl_dotted = i < Templates - 1;
            group->addTemplate(t);
            templates.append(t);
        }
        QPainterPath circle;
        circle.addEllipse(QPointF(Side / 2, Side / 2), Side * 0.4, Side * 0.4);
        QList<TGraphicsBase> curves;
        vCurve::convertPath(circle, curves, true, QColor(Qt::red), QColor(0, 0, 0, 0), 1.0);
        group->appendVectorMask(curves);
        group->vectorMaskIntf()->paintMask(ctx.resolution, QRectF(), group->getCombinedVectorMask(TGraphicsBase()));
        group->buildStrokes(&ctx);
    }
    QVector<StrokeArrays> result;
    for (const TLinearStrokesTemplate& t : templates) {
        StrokeArrays arrays;
        for (int i = 0; i < t->getChildsCount(); ++i) {
            const vCurve stroke(t->childAt(i));
            if (stroke.isNull())
                continue;
            for (const QPolygonF& polygon : stroke->getPath().toSubpathPolygons()) {
                if (polygon.size() < 2)
                    continue;
                arrays.first.append(arrays.vertices.size() / 2);
                arrays.count.append(polygon.size());
                for (const QPointF& p : polygon)
                    arrays.vertices << GLfloat(p.x()) << GLfloat(p.y());
            }
        }
        result.append(arrays);
    }
    return result;
}

struct Scene
{
    Scene()
    {
        vEnvironment::init();
        arrays = buildStrokes();
        for (const StrokeArrays& a : arrays)
            vertices += a.vertices.size() / 2;
        view = std::make_unique<vGLWidget>(nullptr, 6);
        vEnvironment::setCurrentGLWidget(view.get());
        const vDocument document(QSizeF(Side / 2.83465, Side / 2.83465), 300);
        const TGraphicsGroup strokes;
        for (const StrokeArrays& a : arrays)
            strokes->addChild(TGraphicsBase(new ArraysData(a)));
        document.model()->addChild(strokes);
        TLrSection(document.model()).setSourcePict(TBigPict(makePicture(), 1.0, 1.0, true));
        view->installDocument(document);
        view->resize(1200, 800);
        view->show();
        QElapsedTimer waited;
        waited.start();
        while (!(view->context() && view->windowHandle() && view->windowHandle()->isExposed())
               && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!view->context())
            return;
        view->zoomToFit();
        // Textures and caches are made by the first frames.
        frame();
        frame();
    }

    bool ready() const { return view && view->context(); }

    void finish()
    {
        view->makeCurrent();
        view->context()->functions()->glFinish();
    }

    void frame()
    {
        QPaintEvent paint(view->rect());
        QCoreApplication::sendEvent(view.get(), &paint);
        finish();
    }

    void floor()
    {
        view->makeCurrent();
        QOpenGLFunctions_2_1* gl = glFunctionsOf(view->context());
        view->context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, view->defaultFramebufferObject());
        gl->glViewport(0, 0, view->width(), view->height());
        gl->glMatrixMode(GL_PROJECTION);
        gl->glLoadIdentity();
        gl->glOrtho(0, view->width(), view->height(), 0, -1, 1);
        gl->glMatrixMode(GL_MODELVIEW);
        const QTransform transform = view->document().model()->transform() * view->viewTransform();
        for (const StrokeArrays& a : arrays) {
            loadMatrix(gl, transform);
            a.draw(gl);
        }
        gl->glFinish();
    }

    QVector<StrokeArrays> arrays;
    int vertices = 0;
    std::unique_ptr<vGLWidget> view;
};

Scene* scene()
{
    static Scene* made = new Scene;
    return made;
}

double millisecondsOf(QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// A view frame and a floor frame in turn, so that both meet the same load of
// a shared machine; the counters give each one's mean and their ratio.
void BM_ViewRepaintAgainstFloor(benchmark::State& state)
{
    Scene* s = scene();
    if (!s->ready()) {
        state.SkipWithError("no OpenGL view on an X display");
        return;
    }
    vEnvironment::_source_visible = state.range(0) != 0;
    vEnvironment::_source_opacity = 0.9;
    s->frame();
    s->floor();
    double view = 0;
    double floor = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        s->frame();
        const double v = millisecondsOf(clock);
        clock.restart();
        s->floor();
        const double f = millisecondsOf(clock);
        view += v;
        floor += f;
        state.SetIterationTime((v + f) / 1000);
    }
    const double n = double(state.iterations());
    state.counters["view_ms"] = view / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["ratio"] = floor > 0 ? view / floor : 0;
    state.counters["vertices"] = s->vertices;
}
BENCHMARK(BM_ViewRepaintAgainstFloor)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("source")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
