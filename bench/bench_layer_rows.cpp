// The layer list after a command on a project of 10,000 objects (20
// sections of 10 free meshes of 49 templates, all expanded): every row
// exists already, so a rebuild walks the tree, finds each row by its
// object's id, leaves its place and look alone when nothing changed and
// deletes nothing. The floor walks the same tree in the same order and
// collects the same objects; it touches no row.
#include "BenchDocuments.h"

#include "legacy/ListRowWidget.h"
#include "legacy/ListWidget.h"

#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"

#include <QApplication>
#include <QVector>

#include <benchmark/benchmark.h>

namespace {

const int Sections = 20;
const int MeshesPerSection = 10;
const int TemplatesPerMesh = 49;

TLrSection bigModel()
{
    TLrSection model(QStringLiteral("model"));
    model->setExpanded(true);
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

void expandAll(const TGraphicsBase& object)
{
    object->setExpanded(true);
    const unsigned int type = object->objectType();
    if ((type & 0x1001100u) == 0x1001100u || !(type & 0x100u))
        return;
    for (const TGraphicsBase& child : TGraphicsGroup(object)->children())
        expandAll(child);
}

// What the list shows, in the list's order: the floor.
void collect(const TGraphicsBase& object, QVector<TGraphicsBase>& out)
{
    out.append(object);
    if (!object->isExpanded())
        return;
    const unsigned int type = object->objectType();
    const QList<TGraphicsBase>& children = TGraphicsGroup(object)->children();
    for (int i = children.size() - 1; i >= 0; --i) {
        const TGraphicsBase& child = children.at(i);
        const unsigned int kind = child->objectType();
        if ((type & 0x1000182u) == 0x1000182u) {
            if ((kind & 0x1000182u) == 0x1000182u || kind == 0x1004101u)
                collect(child, out);
        } else if ((kind & 0x1001100u) == 0x1001100u) {
            out.append(child);
        }
    }
}

struct Scene
{
    Scene()
    {
        vDocument document(QSizeF(200, 200), 72);
        document.setModel(model);
        emit vEnvironment::instance()->documentInstalled(document);
        expandAll(model);
        list._update_list();
    }
    TLrSection model = bigModel();
    ListWidget list{nullptr};
};

Scene& scene()
{
    static Scene* shared = new Scene;
    return *shared;
}

void BM_RebuildRows10k(benchmark::State& state)
{
    Scene& s = scene();
    const int restylesBefore = s.list.rows().first()->restyleCount();
    for (auto _ : state)
        s.list._update_list();
    const QList<ListRowWidget*> rows = s.list.rows();
    state.counters["rows"] = rows.size();
    state.counters["restyled"] = rows.first()->restyleCount() - restylesBefore;
}
BENCHMARK(BM_RebuildRows10k)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DepthFirstWalk10kFloor(benchmark::State& state)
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
BENCHMARK(BM_DepthFirstWalk10kFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QApplication>(argc, argv);
}
