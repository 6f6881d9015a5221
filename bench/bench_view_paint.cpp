// One repaint of the canvas view against the floor of replaying the same
// cached display lists alone.
//
// The document: the strokes group of the group-build benchmark (5 linear
// templates of 400 lines over a 400-point square, crossing, dashed and cut by
// a circle), built once; its first paint compiles one display list per
// template, every later paint replays them. The view frame is a whole paint
// event of a 1200 x 800 view fitted to the page: background and page, the
// walks of the paint, the model pass, controls, all through the painter's
// native-painting brackets; the source picture is drawn or not as the
// argument says. The floor calls the same lists with the same matrices in
// the same context and framebuffer, with nothing around them. Both end with
// glFinish, so the time is the frame's, not the time to queue it; they run
// in turn within one benchmark so that both meet the same load. Needs an X
// display (run under xvfb-run); without one it reports an error and
// measures nothing.
#include "BenchDocuments.h"

#include "geometry/GlFunctions.h"
#include "model/vEnvironment.h"
#include "templates/TBigPict.h"
#include "view/PaintParams.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const double Side = benchdoc::CrossingGroup::Side;

void loadMatrix(QOpenGLFunctions_2_1* gl, const QTransform& m)
{
    const GLfloat matrix[16] = {GLfloat(m.m11()), GLfloat(m.m12()), 0, GLfloat(m.m13()),
                                GLfloat(m.m21()), GLfloat(m.m22()), 0, GLfloat(m.m23()),
                                0,                0,                1, 0,
                                GLfloat(m.dx()),  GLfloat(m.dy()),  0, GLfloat(m.m33())};
    gl->glLoadMatrixf(matrix);
}

// The group of the group-build benchmark, built.
struct Strokes : benchdoc::CrossingGroup
{
    Strokes() { build(); }
};

struct Scene
{
    Scene()
    {
        vEnvironment::init();
        view = std::make_unique<vGLWidget>(nullptr, 6);
        vEnvironment::setCurrentGLWidget(view.get());
        const vDocument document(QSizeF(Side / 2.83465, Side / 2.83465), 300);
        document.model()->addChild(strokes.group);
        TLrSection(document.model()).setSourcePict(TBigPict(benchdoc::bands(int(Side)), 1.0, 1.0, true));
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
        // Textures and display lists are made by the first frames.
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
        const QTransform transform = strokes.group->transformTo(TGraphicsBase()) * view->viewTransform();
        for (const TLinearStrokesTemplate& t : strokes.templates) {
            const quint32 list = strokes.group->displayLists.value(t->objectId(), 0);
            if (list == 0)
                continue;
            loadMatrix(gl, t->transform() * transform);
            gl->glCallList(list);
        }
        gl->glFinish();
    }

    // Lists the view's first paint compiled, one per template.
    int lists() const
    {
        int count = 0;
        for (const TLinearStrokesTemplate& t : strokes.templates)
            count += strokes.group->displayLists.value(t->objectId(), 0) != 0;
        return count;
    }

    Strokes strokes;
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
    if (s->lists() != benchdoc::CrossingGroup::Templates) {
        state.SkipWithError("the view's paint compiled no display lists");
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
    state.counters["strokes"] = s->strokes.strokes();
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
