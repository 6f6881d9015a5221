// A gallery of 1,000 strokes-group items in 50 folders, previews stored:
// opened to a shown dock beside reading the file with the object reader
// alone (the floor), and saved beside writing the same tree with the object
// writer alone (the floor). The dock shows the top level, the 50 folders.

#include "library/vGallery.h"
#include "library/vGalleryWidget.h"
#include "model/StorageData.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDockWidget>
#include <QTemporaryDir>

namespace {

// One temporary directory serves the whole run: it is created on the first call and deleted with
// its contents when statics are destroyed at exit.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

vGallery buildGallery()
{
    vGallery top(QStringLiteral("Bench"), vGallery(vxGraphics()));
    QImage picture(64, 64, QImage::Format_ARGB32);
    // Red grows with x and green with y, from 0 to 252 in steps of 4, so no channel overflows;
    // every pixel is opaque.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgba(x * 4, y * 4, 128, 255));
    for (int f = 0; f < 50; ++f) {
        vGallery folder(QStringLiteral("Folder %1").arg(f), top);
        top.addGallery(folder);
        for (int i = 0; i < 20; ++i) {
            TStrokesGroup group;
            group->setCaption(QStringLiteral("item %1").arg(i));
            TLinearStrokesTemplate lines;
            // Within a folder the angle runs from 0 to 133 and the interval from 1.0 to 2.9, so
            // its twenty items differ; each folder repeats the same twenty.
            lines->angle = i * 7.0;
            lines->interval = 1.0 + i * 0.1;
            group->add(lines);
            group->setPreview(TPict(picture, 72, 72));
            folder.addItem(group);
        }
    }
    return top;
}

// The lambda runs once, on the first call, and writes the file; later calls just return the path.
// Callers ask for it before their timed loop, so building the gallery is not measured.
const QString& galleryFile()
{
    static const QString path = [] {
        const QString file = scratch().filePath(QStringLiteral("bench.glrx"));
        const vGallery gallery = buildGallery();
        StorageData storage;
        storage.compressCurves = true;
        storage.writePreviews = true;
        gallery.save(file, &storage);
        return file;
    }();
    return path;
}

void BM_GalleryOpenToShownDock(benchmark::State& state)
{
    const QString file = galleryFile();
    for (auto _ : state) {
        vGallery gallery{vxGraphics()};
        if (!gallery.read(file))
            state.SkipWithError("the gallery did not read");
        QDockWidget dock;
        // Once set as the dock's widget the content belongs to the dock, which deletes it at the
        // end of each pass. That teardown is timed too.
        auto* content = new vGalleryWidget(gallery, &dock);
        dock.setWidget(content);
        dock.resize(500, 400);
        dock.show();
        // Painting after show() waits in the event queue; without this call the pass would end
        // before the dock had drawn itself.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dock.isVisible());
    }
}
BENCHMARK(BM_GalleryOpenToShownDock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_GalleryObjectReaderAloneFloor(benchmark::State& state)
{
    const QString file = galleryFile();
    for (auto _ : state) {
        vGallery gallery;
        benchmark::DoNotOptimize(gallery->readDataFromFile(file));
    }
}
// Real time counts the waits on the disk that CPU time would leave out.
BENCHMARK(BM_GalleryObjectReaderAloneFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_GallerySave(benchmark::State& state)
{
    vGallery gallery{vxGraphics()};
    gallery.read(galleryFile());
    // A name of its own keeps this save from writing over bench.glrx, which the other benchmarks
    // read.
    const QString file = scratch().filePath(QStringLiteral("saved.glrx"));
    // The timed save() takes no path, so a save that names the file comes first, outside the loop.
    StorageData first;
    gallery.save(file, &first);
    for (auto _ : state)
        benchmark::DoNotOptimize(gallery.save());
}
BENCHMARK(BM_GallerySave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_GalleryObjectWriterAloneFloor(benchmark::State& state)
{
    vGallery gallery{vxGraphics()};
    gallery.read(galleryFile());
    const QString file = scratch().filePath(QStringLiteral("floor.glrx"));
    for (auto _ : state) {
        StorageData storage;
        // The same two settings that galleryFile() writes with.
        storage.compressCurves = true;
        storage.writePreviews = true;
        benchmark::DoNotOptimize(gallery->writeDataToFile(file, QStringLiteral("Gallery"), &storage));
    }
}
BENCHMARK(BM_GalleryObjectWriterAloneFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Qt gets an argument count of one and so sees just the program name. QApplication keeps a
    // reference to the count, so the variable must outlive it.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Drops all Qt messages, so that logging neither mixes with the results nor adds printing
    // time.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
