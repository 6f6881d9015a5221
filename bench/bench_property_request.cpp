// A property request (a thickness setting) on 20,000 templates in 200 forms,
// through the hub into the project controller: the check that some template
// differs, the command with its old values, the push and its first redo; the
// render timer is started but never runs. The floor calls the setter of every
// template in a loop, with no check, no record and no history.
#include "BenchDocuments.h"

#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const unsigned int BaseWidth = 0x13020013u;

struct Setup
{
    vDocument document{QSizeF(200, 200), 72};
    TLrSection model{QStringLiteral("model")};
    QList<TGraphicsBase> templates;

    Setup()
    {
        for (int f = 0; f < 200; ++f) {
            TFreeMesh form(QRectF(0, 0, 100, 100));
            model->addChild(form);
            for (int t = 0; t < 100; ++t) {
                TLinearStrokesTemplate strokes;
                form->addTemplate(strokes);
                templates.append(strokes);
            }
        }
        document.setModel(model);
    }
};

void BM_PropertyRequestPushAndFirstRedo(benchmark::State& state)
{
    Setup s;
    vGLWidget view;
    view.installDocument(s.document);
    vProjectHandler::init(&view);
    double value = 0.5;
    for (auto _ : state) {
        value = value == 0.5 ? 0.75 : 0.5;
        emit vEnvironment::instance()->changePropertyDoubleRequest(1, BaseWidth, value, s.templates);
        state.PauseTiming();
        if (view.undoStack()->count() != 1)
            state.SkipWithError("the request pushed no step");
        view.undoStack()->clear();
        state.ResumeTiming();
    }
    delete vProjectHandler::_instance;
}
BENCHMARK(BM_PropertyRequestPushAndFirstRedo)->Unit(benchmark::kMillisecond);

void BM_SettersInALoop(benchmark::State& state)
{
    Setup s;
    double value = 0.5;
    for (auto _ : state) {
        value = value == 0.5 ? 0.75 : 0.5;
        for (const TGraphicsBase& t : qAsConst(s.templates))
            t->setPropertyDouble(BaseWidth, value);
    }
}
BENCHMARK(BM_SettersInALoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
