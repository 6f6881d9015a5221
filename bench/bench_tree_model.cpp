// Walking the project tree model of 10,000 objects (20 sections of 10 free
// meshes of 49 templates) as a view paints it: for every row the index, its
// parent, the display text and the decoration. The floor walks the same
// tree depth first and reads each object's caption. Once a walk has made
// the items and icons, rows are found by id and their icons come from the
// cache; the first walk after a reset makes them all.
#include "legacy/vProjectTreeModel.h"

#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"

#include <QApplication>
#include <QIcon>

#include <benchmark/benchmark.h>

namespace {

const int Sections = 20;
const int MeshesPerSection = 10;
const int TemplatesPerMesh = 49;

TLrSection bigModel()
{
    TLrSection model(QStringLiteral("model"));
    for (int s = 0; s < Sections; ++s) {
        TLrSection section(QStringLiteral("section %1").arg(s));
        for (int m = 0; m < MeshesPerSection; ++m) {
            TFreeMesh mesh(QRectF(0, 0, 100, 100));
            mesh->setCaption(QStringLiteral("mesh %1").arg(m));
            for (int t = 0; t < TemplatesPerMesh; ++t) {
                TStrokesTemplate templ(TObjects::createObject(0x1001101u));
                templ->setCaption(QStringLiteral("t%1").arg(t));
                mesh->addChild(templ);
            }
            section->addChild(mesh);
        }
        model->addChild(section);
    }
    return model;
}

int walkModel(const vProjectTreeModel& model, const QModelIndex& parent, qint64& sum)
{
    int rows = 0;
    const int count = model.rowCount(parent);
    for (int r = 0; r < count; ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        sum += model.parent(index).row();
        sum += model.data(index, Qt::DisplayRole).toString().size();
        sum += qint64(model.data(index, Qt::DecorationRole).value<QIcon>().cacheKey() & 1);
        rows += 1 + walkModel(model, index, sum);
    }
    return rows;
}

int walkTree(const TGraphicsBase& object, qint64& sum)
{
    sum += object->caption().size();
    const unsigned int type = object->objectType();
    if (!(type & 0x100u) || (type & 0x1001100u) == 0x1001100u)
        return 1;
    int rows = 1;
    const QList<TGraphicsBase>& children = TGraphicsGroup(object)->children();
    for (int i = children.size() - 1; i >= 0; --i)
        rows += walkTree(children.at(i), sum);
    return rows;
}

struct Scene
{
    TLrSection model = bigModel();
    vProjectTreeModel tree{model};
};

Scene& scene()
{
    static Scene* shared = new Scene;
    return *shared;
}

void BM_TreeModelWalk10k(benchmark::State& state)
{
    Scene& s = scene();
    qint64 sum = 0;
    int rows = walkModel(s.tree, QModelIndex(), sum);
    for (auto _ : state) {
        rows = walkModel(s.tree, QModelIndex(), sum);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_TreeModelWalk10k)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TreeModelWalkAfterReset10k(benchmark::State& state)
{
    Scene& s = scene();
    qint64 sum = 0;
    int rows = 0;
    for (auto _ : state) {
        s.tree.refresh();
        rows = walkModel(s.tree, QModelIndex(), sum);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_TreeModelWalkAfterReset10k)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DepthFirstCaptions10kFloor(benchmark::State& state)
{
    Scene& s = scene();
    qint64 sum = 0;
    int rows = 0;
    for (auto _ : state) {
        rows = walkTree(s.model, sum);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_DepthFirstCaptions10kFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vEnvironment::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
