// A mask brush release on a 2480 x 3508 picture (A4 at 300 dpi): the
// outline of a long wavy stroke, the undo command and the form's mask
// update, as the tool does them on a selected form (Shift), beside the
// floor: filling the same outline into an image of that size with QPainter.
// A second measure adds drawing the form's whole mask picture at that size
// from its curves, which the release itself does not do.
//
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include "commands/MaskPicture.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "tools/vMaskTool.h"
#include "view/vGLWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

const int kWidth = 2480;
const int kHeight = 3508;

QList<QPointF> strokePoints()
{
    QList<QPointF> points;
    for (int i = 0; i <= 400; ++i) {
        const double x = 200 + i * 5.0;
        points << QPointF(x, 1700 + 600 * std::sin(i / 40.0));
    }
    return points;
}

struct Setup
{
    Setup() : picture(kWidth, kHeight, QImage::Format_ARGB32), document(TPict(picture, 1.0, 1.0), section),
              tool(&view, 5), form(QRectF(0, 0, kWidth, kHeight))
    {
        picture.fill(Qt::white);
        vEnvironment::setCurrentGLWidget(&view);
        document.documentPict().setImage(picture);
        view.installDocument(document);
        form->addTemplate(TLinearStrokesTemplate());
        section->addChild(form);
        view.setSelection({form}, false);
        tool->setRadius(40);
    }

    QGraphicsSceneMouseEvent* event(const QPointF& at, QEvent::Type type)
    {
        auto* e = new QGraphicsSceneMouseEvent(type);
        e->setScenePos(at);
        e->setModifiers(Qt::ShiftModifier);
        e->setButton(Qt::LeftButton);
        return e;
    }

    // Press and drag steps, untimed: the release is what is measured.
    void paint()
    {
        const QList<QPointF> points = strokePoints();
        std::unique_ptr<QGraphicsSceneMouseEvent> press(event(points.first(), QEvent::GraphicsSceneMousePress));
        tool->canAcceptDrag(press.get());
        tool->beginDrag(press.get());
        for (const QPointF& p : points) {
            std::unique_ptr<QGraphicsSceneMouseEvent> move(event(p, QEvent::GraphicsSceneMouseMove));
            tool->drag(move.get());
        }
    }

    void release()
    {
        std::unique_ptr<QGraphicsSceneMouseEvent> up(event(strokePoints().last(), QEvent::GraphicsSceneMouseRelease));
        tool->endDrag(up.get());
    }

    QImage picture;
    TLrSection section;
    vDocument document;
    vGLWidget view;
    vMaskTool tool;
    TFreeMesh form;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_BrushRelease(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.paint();
        state.ResumeTiming();
        s.release();
        state.PauseTiming();
        s.view.undo();
        state.ResumeTiming();
    }
}

void BM_BrushReleaseAndMaskPicture(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.paint();
        state.ResumeTiming();
        s.release();
        const QImage mask = MaskPicture::render(s.form->maskObjects()->children(), QSize(kWidth, kHeight));
        benchmark::DoNotOptimize(mask.constBits());
        state.PauseTiming();
        s.view.undo();
        state.ResumeTiming();
    }
}

// The floor: the same outline filled into a picture of that size.
void BM_FillPathFloor(benchmark::State& state)
{
    Setup& s = setup();
    s.paint();
    const QPainterPath outline = s.tool->strokeOutline();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillPath(outline, Qt::black);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_FillPathFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BrushRelease)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BrushReleaseAndMaskPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
