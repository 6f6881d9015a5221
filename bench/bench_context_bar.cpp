// The context bar after a selection change.
//
// With 2,000 free meshes selected, the bar gathers the forms of the
// selection, measures their common bounds (and the page's), then refreshes:
// enables its fields, walks the view's overlay controls for a curve under
// edit and fills the four fields from the bounds it measures again. The
// floor is one walk over the selection that unites the forms' bounds and
// does nothing else: no type checks, no duplicate check, no widgets.
#include "dialogs/TransformBar.h"
#include "model/TLrSection.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "view/ViewClock.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int MeshCount = 2000;

struct Scene
{
    vDocument document{QSizeF(210, 297), 72};
    TLrSection model{QStringLiteral("model")};
    vGLWidget view;
    QList<TGraphicsBase> meshes;

    Scene()
    {
        document.setModel(model);
        view.installDocument(document);
        vEnvironment::setCurrentGLWidget(&view);
        for (int i = 0; i < MeshCount; ++i) {
            TFreeMesh mesh(QRectF(10 + (i % 50) * 11, 10 + (i / 50) * 7, 9, 5));
            model->addChild(mesh);
            meshes.append(mesh);
        }
        view.setSelection(meshes, false);
    }
    ~Scene() { vEnvironment::setCurrentGLWidget(nullptr); }
};

void BM_CollectAndRefresh2000Meshes(benchmark::State& state)
{
    Scene scene;
    ViewClock::setManual(true);
    TransformBar bar;
    for (auto _ : state) {
        emit vEnvironment::instance()->selectionChanged();
        ViewClock::advance(100);
        benchmark::DoNotOptimize(bar.collectedRect());
    }
    if (bar.collectedMeshes().size() != MeshCount)
        state.SkipWithError("the bar did not gather every form");
    ViewClock::setManual(false);
}
BENCHMARK(BM_CollectAndRefresh2000Meshes)->Unit(benchmark::kMicrosecond);

void BM_UnionOfBounds2000MeshesFloor(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        QRectF bounds;
        const TGraphicsGroup selection = scene.view.selection(false);
        for (const TGraphicsBase& object : selection->children())
            bounds |= object->transform().mapRect(object->boundingRect());
        benchmark::DoNotOptimize(bounds);
    }
}
BENCHMARK(BM_UnionOfBounds2000MeshesFloor)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
