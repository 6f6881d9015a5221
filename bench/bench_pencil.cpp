// A pencil release for a stroke of 2,000 captured points into the selected
// free-curve template of a page-sized form, as the tool does it (smoothing,
// fitting, mapping into the form's template space, the undo step and the
// curve-edit control it opens), beside the floor: smoothing the same points
// over three and fitting them with the least-squares fitter alone. The floor
// neither maps the curve nor records an undo step.
//
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include "geometry/vCurve.h"
#include "geometry/vMinSqr.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/PencilToolData.h"
#include "view/vGLWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QSettings>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

const int kPoints = 2000;

QVector<QPointF> strokePoints()
{
    QVector<QPointF> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double x = 20 + i * 0.25;
        points << QPointF(x, 300 + 120 * std::sin(i / 90.0) + 0.3 * std::sin(i * 1.7));
    }
    return points;
}

struct Setup
{
    Setup()
        : picture(600, 600, QImage::Format_ARGB32), document(TPict(picture, 1.0, 1.0), section),
          tool(new PencilToolData(&view)), handle(tool), form(QRectF(0, 0, 600, 600)), points(strokePoints())
    {
        picture.fill(Qt::white);
        QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
            .setValue(QStringLiteral("continue_drawing"), false);
        vEnvironment::setCurrentGLWidget(&view);
        document.documentPict().setImage(picture);
        view.installDocument(document);
        view.setViewTransform(QTransform::fromScale(2, 2));
        freeTemplate.setAveragind(tool->averaging());
        form->addTemplate(freeTemplate);
        section->addChild(form);
        view.setSelection({freeTemplate}, false);
    }

    QGraphicsSceneMouseEvent* event(const QPointF& at, QEvent::Type type)
    {
        auto* e = new QGraphicsSceneMouseEvent(type);
        e->setScenePos(at);
        e->setButton(Qt::LeftButton);
        return e;
    }

    // Press and drag steps, untimed: the release is what is measured.
    void draw()
    {
        std::unique_ptr<QGraphicsSceneMouseEvent> press(event(points.first(), QEvent::GraphicsSceneMousePress));
        tool->beginDrag(press.get());
        for (int i = 1; i < points.size(); ++i) {
            std::unique_ptr<QGraphicsSceneMouseEvent> move(event(points.at(i), QEvent::GraphicsSceneMouseMove));
            tool->drag(move.get());
        }
    }

    void release()
    {
        std::unique_ptr<QGraphicsSceneMouseEvent> up(event(points.last(), QEvent::GraphicsSceneMouseRelease));
        tool->endDrag(up.get());
    }

    QImage picture;
    TLrSection section;
    vDocument document;
    vGLWidget view;
    PencilToolData* tool;
    vAbstractTool handle;
    TFreeMesh form;
    TFreeCurveStrokesTemplate freeTemplate;
    const QVector<QPointF> points;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_PencilRelease(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.draw();
        state.ResumeTiming();
        s.release();
        state.PauseTiming();
        s.view.undo();
        s.view.setSelection({s.freeTemplate}, false);
        state.ResumeTiming();
    }
}

// The floor: the same points smoothed over three, scaled to device pixels
// and fitted with a tolerance of one pixel.
void BM_SmoothAndFitFloor(benchmark::State& state)
{
    const QVector<QPointF> points = strokePoints();
    const double scale = 2.0;
    for (auto _ : state) {
        vCurve line(points, false);
        line->averanging(3, AverangingXY);
        QVector<QPointF> device;
        device.reserve(line->nodesCount());
        for (const vNode& node : line->nodes())
            device << node.position * scale;
        vMinSqr fitter(device, false);
        vCurve fitted = fitter.simplify(1.0, 1);
        benchmark::DoNotOptimize(fitted->nodesCount());
    }
}

BENCHMARK(BM_SmoothAndFitFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PencilRelease)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
