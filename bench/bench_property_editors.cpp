// The legacy property editors.
//
// One drag step on a 400 px line scale: a mouse move on its upper handle,
// through the scale's event filter (value, layout pass, immediate repaint,
// valueChanged). The floor repaints a plain widget of the same size.
//
// Committing a thickness drag on an editor of 5,000 templates: the editor's
// write hook, which asks the view for its undo step through the environment
// (the step snapshots every template as XML) and then sets the width of every
// template. The floor writes the same XML snapshots and sets the widths in a
// loop, with no undo stack, no signal and no settings.
#include "BenchDocuments.h"

#include "commands/CommandSnapshot.h"
#include "legacy/LineControl.h"
#include "legacy/ThicknessAdvancedControl.h"
#include "legacy/ThicknessControl.h"
#include "model/StorageData.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QDomDocument>
#include <QMouseEvent>
#include <QUndoStack>

#include <benchmark/benchmark.h>

namespace {

void BM_LineScaleDragStep(benchmark::State& state)
{
    QWidget window;
    auto* scale = new LineControl(&window);
    scale->setGeometry(0, 0, 400, 26);
    window.resize(400, 26);
    window.show();
    QCoreApplication::processEvents();
    auto* handle = scale->findChild<QWidget*>(QStringLiteral("upButton"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    // Alternately two pixels right and left of the grip: the value moves
    // every step.
    int dx = 2;
    for (auto _ : state) {
        QMouseEvent move(QEvent::MouseMove, QPointF(5 + dx, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        dx = -dx;
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
}
BENCHMARK(BM_LineScaleDragStep)->Unit(benchmark::kMicrosecond);

void BM_PlainWidgetRepaint(benchmark::State& state)
{
    QWidget window;
    auto* plain = new QWidget(&window);
    plain->setAutoFillBackground(true);
    plain->setGeometry(0, 0, 400, 26);
    window.resize(400, 26);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        plain->repaint();
}
BENCHMARK(BM_PlainWidgetRepaint)->Unit(benchmark::kMicrosecond);

const int TemplateCount = 5000;

struct Forms
{
    vDocument document{QSizeF(200, 200), 72};
    TLrSection model{QStringLiteral("model")};
    QList<TGraphicsBase> templates;

    Forms()
    {
        for (int f = 0; f < 50; ++f) {
            TFreeMesh form(QRectF(0, 0, 100, 100));
            model->addChild(form);
            for (int t = 0; t < TemplateCount / 50; ++t) {
                TLinearStrokesTemplate strokes;
                form->addTemplate(strokes);
                templates.append(strokes);
            }
        }
        document.setModel(model);
    }
};

void BM_ThicknessCommitOn5000(benchmark::State& state)
{
    Forms s;
    vGLWidget view;
    view.installDocument(s.document);
    view.undoStack()->setUndoLimit(1);
    QObject::connect(vEnvironment::instance(), &vEnvironment::storeUndoData, &view,
                     &vGLWidget::executeStoreUndoData);
    ThicknessAdvancedControl editor;
    for (const TGraphicsBase& t : qAsConst(s.templates))
        editor.appendObject(t);
    auto* scale = editor.findChild<ThicknessControl*>();
    double value = 0.5;
    for (auto _ : state) {
        state.PauseTiming();
        value = value == 0.5 ? 0.75 : 0.5;
        scale->setBaseValue(value);
        state.ResumeTiming();
        editor.valuesChanged();
    }
    if (s.templates.first()->getPropertyDouble(0x13020013u, 0) != value)
        state.SkipWithError("the commit wrote nothing");
    QObject::disconnect(vEnvironment::instance(), &vEnvironment::storeUndoData, &view,
                        &vGLWidget::executeStoreUndoData);
}
BENCHMARK(BM_ThicknessCommitOn5000)->Unit(benchmark::kMillisecond);

void BM_SnapshotAndSettersOn5000(benchmark::State& state)
{
    Forms s;
    double value = 0.5;
    for (auto _ : state) {
        value = value == 0.5 ? 0.75 : 0.5;
        QDomDocument doc;
        StorageData storage;
        storage.writePictures = false;
        QList<QDomElement> snapshots;
        for (const TGraphicsBase& t : qAsConst(s.templates))
            snapshots.append(CommandSnapshot::write(doc, QStringLiteral("object"), t, &storage));
        for (const TGraphicsBase& object : qAsConst(s.templates)) {
            StrokesTemplateData* t = TStrokesTemplate(object).data();
            t->base_width = value;
            t->needThickness = true;
            t->doChanged_s();
        }
        benchmark::DoNotOptimize(snapshots);
    }
}
BENCHMARK(BM_SnapshotAndSettersOn5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
