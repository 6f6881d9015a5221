// The Layers panel's rows after a command on a project of about 5,000
// objects (10 sections of 10 free meshes of 49 templates): every item exists
// already, so a rebuild walks the tree, finds each item again, refills the
// rows and the id map and deletes nothing. The floor walks the same tree in
// the same order and collects the same objects into a list; it keeps no map
// and touches no item.
#include "BenchDocuments.h"

#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "panels/vDataServer.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"

#include <QApplication>
#include <QVector>

#include <benchmark/benchmark.h>

namespace {

const int Sections = 10;
const int MeshesPerSection = 10;
const int TemplatesPerMesh = 49;

TLrSection bigModel()
{
    TLrSection model(QStringLiteral("model"));
    for (int s = 0; s < Sections; ++s) {
        TLrSection section(QStringLiteral("section %1").arg(s));
        for (int m = 0; m < MeshesPerSection; ++m) {
            TFreeMesh mesh(QRectF(0, 0, 100, 100));
            for (int t = 0; t < TemplatesPerMesh; ++t)
                mesh->addTemplate(TStrokesTemplate(TObjects::createObject(0x1001101u)));
            section->addChild(mesh);
        }
        model->addChild(section);
    }
    return model;
}

// Every object below the root, each group's children from the last to the
// first, as the rows list them: the floor.
void collect(const TGraphicsBase& object, QVector<TGraphicsBase>& out)
{
    const unsigned int type = object->objectType();
    if ((type & 0x1000182u) != 0x1000182u && type != 0x1004101u)
        return;
    const QList<TGraphicsBase>& children = TGraphicsGroup(object)->children();
    for (int i = children.size() - 1; i >= 0; --i) {
        out.append(children.at(i));
        collect(children.at(i), out);
    }
}

struct Scene
{
    Scene()
    {
        document.setModel(model);
        emit vEnvironment::instance()->documentInstalled(document);
    }
    TLrSection model = bigModel();
    vDocument document{QSizeF(200, 200), 72};
    vDataServer bridge{nullptr};
};

Scene& scene()
{
    static Scene* shared = new Scene;
    return *shared;
}

void BM_RebuildModelRows5k(benchmark::State& state)
{
    Scene& s = scene();
    ModelItem* first = s.bridge.modelItemAt(0);
    for (auto _ : state)
        emit vEnvironment::instance()->modelChanged();
    state.counters["rows"] = s.bridge.modelItemsCount();
    // The same items come back: nothing is made or deleted.
    state.counters["same_items"] = s.bridge.modelItemAt(0) == first ? 1 : 0;
}
BENCHMARK(BM_RebuildModelRows5k)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DepthFirstWalk5kFloor(benchmark::State& state)
{
    Scene& s = scene();
    QVector<TGraphicsBase> shown;
    for (auto _ : state) {
        shown.clear();
        collect(s.model, shown);
        benchmark::DoNotOptimize(shown.data());
    }
    state.counters["rows"] = shown.size();
}
BENCHMARK(BM_DepthFirstWalk5kFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
