// The Layers panel after one command on a project of 2,020 rows (20 sections
// of 4 free meshes of 24 templates): the bridge rebuilds its rows and the
// panel brings its list model in step. The panel leaves every row whose
// object, level and shown flag did not change alone, so it should cost little
// beyond the bridge's own rebuild.
//
// The floor is that rebuild alone: the same command announced to the bridge
// with no panel listening. The panel's run does the floor's work and then its
// own, on the same rows.
#include "BenchDocuments.h"

#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "panels/vDataServer.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int Sections = 20;
const int MeshesPerSection = 4;
const int TemplatesPerMesh = 24;

TLrSection project()
{
    TLrSection model(QStringLiteral("model"));
    for (int s = 0; s < Sections; ++s) {
        TLrSection section(QStringLiteral("section %1").arg(s));
        for (int m = 0; m < MeshesPerSection; ++m) {
            TFreeMesh mesh(QRectF(0, 0, 100, 100));
            mesh->setCaption(QStringLiteral("mesh %1").arg(m));
            for (int t = 0; t < TemplatesPerMesh; ++t) {
                TStrokesTemplate templ(TObjects::createObject(0x1001101u));
                mesh->addChild(templ);
            }
            section->addChild(mesh);
        }
        model->addChild(section);
    }
    return model;
}

struct Setup
{
    Setup()
    {
        bridge = std::make_unique<vDataServer>();
        emit vEnvironment::instance()->documentInstalled(model);
        QCoreApplication::processEvents();
    }
    ~Setup()
    {
        panel.reset();
        engine.reset();
        bridge.reset();
    }
    // The panel as the main window loads it; its rows are read at once.
    bool loadPanel()
    {
        engine = std::make_unique<QQmlEngine>();
        engine->rootContext()->setContextProperty(QStringLiteral("dataServer"), bridge.get());
        engine->rootContext()->setContextProperty(QStringLiteral("devicePixelRatio"), 1);
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/qml/resources/qml/LayersPanel.qml")));
        panel.reset(component.create());
        QCoreApplication::processEvents();
        return panel != nullptr;
    }
    // One command's announcement: the bridge rebuilds, the panel follows.
    void command()
    {
        emit vEnvironment::instance()->modelChanged();
        QCoreApplication::sendPostedEvents();
    }

    TLrSection model = project();
    std::unique_ptr<vDataServer> bridge;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> panel;
};

void BM_LayersPanelAfterCommand2k(benchmark::State& state)
{
    Setup setup;
    if (!setup.loadPanel()) {
        state.SkipWithError("the panel did not load");
        return;
    }
    for (auto _ : state)
        setup.command();
    state.counters["rows"] = setup.bridge->modelItemsCount();
}
BENCHMARK(BM_LayersPanelAfterCommand2k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BridgeRowRebuild2kFloor(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state)
        setup.command();
    state.counters["rows"] = setup.bridge->modelItemsCount();
}
BENCHMARK(BM_BridgeRowRebuild2kFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
