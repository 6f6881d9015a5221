// The curve-edit control on a template curve of 100,000 nodes (cubic pieces
// drawn through a rectangular form) at zoom 1.
//
// Hover test: the control's node, add-marker and line hit tests at one
// pointer position, beside the floor: one plain loop over the nodes mapped
// through the form, keeping the nearest. The floor does less work than the
// hover test: it looks at no piece of the curve (no add markers, no line).
//
// Node drag step: one drag step of a node of that curve (the curve rebuilt,
// the change announced), and the same step followed by the free template's
// refresh (its curves copied again), beside the 16 ms a smooth drag allows.
//
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsSceneMouseEvent>

#include <cmath>
#include <memory>

namespace {

const int kPieces = 33333; // 3 nodes a piece and the last end: 100,000 nodes

vCurve wavyCurve()
{
    QVector<vNode> nodes;
    nodes.reserve(3 * kPieces + 1);
    const auto at = [](double s) { return QPointF(0.02 + 0.96 * s, 0.5 + 0.3 * std::sin(s * 200.0)); };
    for (int i = 0; i < kPieces; ++i) {
        const double s0 = double(i) / kPieces;
        const double h = 1.0 / kPieces;
        nodes << vNode(at(s0), vNode::Corner) << vNode(at(s0 + h / 3), vNode::Control)
              << vNode(at(s0 + 2 * h / 3), vNode::Control);
    }
    nodes << vNode(at(1.0), vNode::Corner);
    vCurve curve(nodes, false);
    curve->updateCurve();
    return curve;
}

std::unique_ptr<QGraphicsSceneMouseEvent> event(const QPointF& at, QEvent::Type type)
{
    std::unique_ptr<QGraphicsSceneMouseEvent> e(new QGraphicsSceneMouseEvent(type));
    e->setScenePos(at);
    e->setButton(Qt::LeftButton);
    return e;
}

struct Setup
{
    Setup() : form(QRectF(0, 0, 2000, 1000)), curve(wavyCurve())
    {
        vEnvironment::setCurrentGLWidget(&view);
        document.setModel(section);
        view.installDocument(document);
        form->addTemplate(freeTemplate);
        section->addChild(form);
        freeTemplate.addTemplateCurve(curve);
        QTransform affine;
        form.getAffineTransform(affine);
        control = vCurveControl(&view);
        control.setCurve(curve, affine);
        control->setOwner(form);
        view.appendControl(control);
        grid = form.formCalculator();
        // A pointer over a node in the middle of the curve.
        const QPointF node = curve->nodes().at(3 * (kPieces / 2)).position;
        pointer = grid->getNewXY(node.x(), node.y()) + QPointF(2, 2);
    }

    vDocument document{QSizeF(2000, 1000), 72};
    TLrSection section{QStringLiteral("model")};
    vGLWidget view;
    TFreeMesh form;
    TFreeCurveStrokesTemplate freeTemplate;
    vCurve curve;
    vCurveControl control;
    FormCalculator* grid = nullptr;
    QPointF pointer;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_HoverTest(benchmark::State& state)
{
    Setup& s = setup();
    const auto move = event(s.pointer, QEvent::GraphicsSceneMouseMove);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.control->canAcceptHover(move.get()));
    state.counters["hovered"] = s.control->hoveredNodeIx();
}

// The floor: every node mapped through the form, the nearest one kept.
void BM_MappedNodesLoopFloor(benchmark::State& state)
{
    Setup& s = setup();
    const QVector<vNode>& nodes = s.curve->nodes();
    for (auto _ : state) {
        int best = -1;
        double bestDistance = 16.0;
        for (int i = 0; i < nodes.size(); ++i) {
            const QPointF p = s.grid->getNewXY(nodes.at(i).position.x(), nodes.at(i).position.y());
            const double d = std::hypot(p.x() - s.pointer.x(), p.y() - s.pointer.y());
            if (d <= bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}

void dragStep(benchmark::State& state, bool refresh)
{
    Setup& s = setup();
    const auto move = event(s.pointer, QEvent::GraphicsSceneMouseMove);
    s.control->canAcceptHover(move.get());
    s.control->hoverEnter(move.get());
    const auto press = event(s.pointer, QEvent::GraphicsSceneMousePress);
    if (!s.control->canAcceptDrag(press.get())) {
        state.SkipWithError("the node was not hit");
        return;
    }
    s.control->beginDrag(press.get());
    int k = 0;
    for (auto _ : state) {
        const auto step = event(s.pointer + QPointF(k % 7, k % 5), QEvent::GraphicsSceneMouseMove);
        ++k;
        s.control->drag(step.get());
        if (refresh)
            s.freeTemplate.cloneCurves(true);
    }
    s.control->endDrag(move.get());
    s.view.undo();
    state.counters["smooth_drag_ms"] = 16;
}

void BM_NodeDragStep(benchmark::State& state)
{
    dragStep(state, false);
}

void BM_NodeDragStepTemplateRefreshed(benchmark::State& state)
{
    dragStep(state, true);
}

BENCHMARK(BM_MappedNodesLoopFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HoverTest)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NodeDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NodeDragStepTemplateRefreshed)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
