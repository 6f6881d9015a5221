// The mask editor and the gather panel.
//
// One mask write for 1,000 templates in 100 forms: the editor's write hook
// after the opacity box moved, which finds the distinct forms of its list and
// sets the opacity of each, flagging its templates. The floor calls the same
// form setters directly on the 100 forms. The undo snapshot the hook asks for
// is measured apart: once with no view listening (the hook alone) and once
// with the view's undo step, which writes the 100 forms as XML.
//
// A 50-step Z-order drag on a mesh of about 400 z-cells: 50 slider moves,
// each restarting the panel's debounce, then the rest that lets it fire, which
// rebuilds the z-mask once and refreshes the view. The floor is one z-mask
// build.
#include "BenchDocuments.h"

#include "legacy/GatherWidget.h"
#include "legacy/MaskPropertiesWidget.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "view/ViewClock.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QUndoStack>

#include <benchmark/benchmark.h>

namespace {

const int FormCount = 100;
const int TemplatesPerForm = 10;

struct Forms
{
    vDocument document{QSizeF(200, 200), 72};
    TLrSection model{QStringLiteral("model")};
    QList<TGraphicsBase> templates;
    QList<TFreeMesh> forms;

    Forms()
    {
        for (int f = 0; f < FormCount; ++f) {
            TFreeMesh form(QRectF(0, 0, 100, 100));
            form->setMaskEnabled(true);
            form->setTransparentMask(false);
            model->addChild(form);
            forms.append(form);
            for (int t = 0; t < TemplatesPerForm; ++t) {
                TLinearStrokesTemplate strokes;
                form->addTemplate(strokes);
                templates.append(strokes);
            }
        }
        document.setModel(model);
    }
};

void maskWrite(benchmark::State& state, bool withUndo)
{
    Forms s;
    vGLWidget view;
    view.installDocument(s.document);
    view.undoStack()->setUndoLimit(1);
    if (withUndo)
        QObject::connect(vEnvironment::instance(), &vEnvironment::storeUndoData, &view,
                         &vGLWidget::executeStoreUndoData);
    MaskPropertiesWidget editor;
    for (const TGraphicsBase& t : qAsConst(s.templates))
        editor.appendObject(t);
    auto* combo = editor.findChild<QComboBox*>(QStringLiteral("opacityCombo"));
    int item = 0;
    // Moving the box is timed too: pausing the clock around it costs more
    // than the move on this machine.
    for (auto _ : state) {
        item = item == 3 ? 7 : 3;
        {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(item);
        }
        editor.valuesChanged();
    }
    if (s.forms.last()->transparency() != MaskPropertiesWidget::opacityOfItem(item))
        state.SkipWithError("the write reached not every form");
    if (withUndo)
        QObject::disconnect(vEnvironment::instance(), &vEnvironment::storeUndoData, &view,
                            &vGLWidget::executeStoreUndoData);
}

void BM_MaskWrite1000In100(benchmark::State& state)
{
    maskWrite(state, false);
}
BENCHMARK(BM_MaskWrite1000In100)->Unit(benchmark::kMicrosecond);

void BM_MaskWrite1000In100WithUndo(benchmark::State& state)
{
    maskWrite(state, true);
}
BENCHMARK(BM_MaskWrite1000In100WithUndo)->Unit(benchmark::kMicrosecond);

void BM_FormSettersOn100(benchmark::State& state)
{
    Forms s;
    int item = 0;
    for (auto _ : state) {
        item = item == 3 ? 7 : 3;
        for (const TFreeMesh& form : qAsConst(s.forms)) {
            form->setTransparency(MaskPropertiesWidget::opacityOfItem(item));
            form->setMaskChanged(true);
            form->setNeedRender(RenderContinuity);
        }
    }
}
BENCHMARK(BM_FormSettersOn100)->Unit(benchmark::kMicrosecond);

// The level the panel asks for with its quality box at its first item.
const int ZQuality = 0;
const int DragRestOrder = 2;

// A square mesh whose z-grid at ZQuality has about 400 cells.
TFreeMesh meshOf400Cells()
{
    for (double side = 50; side < 5000; side += 5) {
        TFreeMesh mesh(QRectF(0, 0, side, side));
        mesh.setZMaskEnbl(true);
        mesh.createZMask(0, ZQuality);
        if (mesh->zGridColumns() * mesh->zGridRows() >= 400)
            return mesh;
    }
    return TFreeMesh(QRectF(0, 0, 100, 100));
}

void BM_ZOrderDrag50Steps(benchmark::State& state)
{
    const TFreeMesh mesh = meshOf400Cells();
    vDocument document(QSizeF(200, 200), 72);
    TLrSection model(QStringLiteral("model"));
    model->addChild(mesh);
    document.setModel(model);
    vGLWidget view;
    view.installDocument(document);
    vEnvironment::setCurrentGLWidget(&view);
    auto* panel = new GatherWidget(&view);
    view.setSelection({mesh}, true);
    auto* slider = panel->findChild<QSlider*>(QStringLiteral("mode"));
    ViewClock::setManual(true);
    for (auto _ : state) {
        slider->setSliderDown(true);
        for (int step = 0; step < 50; ++step)
            slider->setSliderPosition(step == 49 ? DragRestOrder : 1 + step % 4);
        slider->setSliderDown(false);
        ViewClock::advance(GatherWidget::RebuildDelay);
    }
    ViewClock::setManual(false);
    state.counters["cells"] = double(mesh->zGridColumns()) * mesh->zGridRows();
    if (mesh.zOrder() != DragRestOrder)
        state.SkipWithError("the drag rebuilt nothing");
    vEnvironment::setCurrentGLWidget(nullptr);
}
BENCHMARK(BM_ZOrderDrag50Steps)->Unit(benchmark::kMillisecond);

void BM_ZMaskBuildOnce(benchmark::State& state)
{
    const TFreeMesh mesh = meshOf400Cells();
    // The order the drag comes to rest on: orders differ in clipping work.
    for (auto _ : state)
        mesh.createZMask(DragRestOrder, ZQuality);
    state.counters["cells"] = double(mesh->zGridColumns()) * mesh->zGridRows();
}
BENCHMARK(BM_ZMaskBuildOnce)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
