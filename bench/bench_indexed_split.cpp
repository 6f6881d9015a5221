// The indexed-colour split of an A4 picture at 300 dpi (2480 x 3508 pixels)
// of 255 colours in 16-pixel cells, on a form of one linear template: the
// dialog as Start runs it (colours counted, every colour's mask traced, 255
// copies of the form made, masked and turned, one undo step), against the
// floor: one pass over the pixels that files every run of each colour in
// that colour's mask. The floor makes no copies, curves or undo step.
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/ColorIndexDialog.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QHash>
#include <QMetaObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int Colours = 255;

// Each 16-pixel cell gets an index k below 255, and red is k itself, so different indexes are
// different colours. Pixel (40, 20) lies in cell (2, 1): k = 14 + 13 = 27, giving (27, 231, 153).
// Neighbouring cells differ by 7 across and 13 down, modulo 255, so a run of one colour is exactly
// 16 pixels long.
QImage cells()
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int k = ((x / 16) * 7 + (y / 16) * 13) % Colours;
            line[x] = qRgb(k, (k * 37) % 256, (k * 91) % 256);
        }
    }
    return image;
}

struct Setup
{
    Setup()
    {
        // Both settings paths must point to the temporary directory before the environment or any
        // QSettings object is created, so that the benchmark leaves the user's own configuration
        // alone.
        qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        vEnvironment::instance();
        image = cells();
        vDocument document(QSizeF(210, 297), 300);
        {
            CurrentDocumentScope scope(document);
            section = TLrSection(document.model());
            // Pixels per point: 2480 / 4.1667 is about 595 and 3508 / 4.1667 about 842, so the
            // form below covers the whole picture.
            const double resolution = 300.0 / 72.0;
            section.setSourcePict(TPict(image, resolution, resolution));
            mesh = TFreeMesh(QRectF(0, 0, 595, 842));
            TLinearStrokesTemplate lines;
            lines->angle = 30;
            lines->interval = 3;
            mesh->addTemplate(lines);
            section->addChild(mesh);
            mesh->setOwner(section);
        }
        view = std::make_unique<vGLWidget>();
        vEnvironment::setCurrentGLWidget(view.get());
        view->installDocument(document);
        mesh->setSelected(true);
        view->setSelection({mesh}, false);
        QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
        store.setValue(QStringLiteral("index_colors"), Colours);
    }

    // Declared first, so the directory exists before the other members and is removed after they
    // are gone.
    QTemporaryDir settings;
    QImage image;
    TLrSection section = TLrSection(vxGraphics());
    TFreeMesh mesh = TFreeMesh(vxGraphics());
    std::unique_ptr<vGLWidget> view;
};

// Shared by both benchmarks and built on the first call, which comes from a benchmark body: after
// the application exists and ahead of the timed loop.
Setup& setup()
{
    static Setup s;
    return s;
}

void BM_IndexedSplit(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        ColorIndexDialog dialog(s.view.get());
        // The slot is invoked by name and, on the same thread, runs directly, so the call returns
        // when the slot does.
        QMetaObject::invokeMethod(&dialog, "on_startButton_clicked");
        state.PauseTiming();
        // The section held just the form; a successful split adds one child, which makes two.
        if (s.section->getChildsCount() != 2) {
            // Static, so the message text outlives this block.
            static QByteArray why;
            why = ("no section was added: " + dialog.problem()).toUtf8();
            state.SkipWithError(why.constData());
            return;
        }
        // Back to the form alone and selected, the copies let go.
        s.view->undo();
        // An undone command stays on the stack for redo; clearing it releases what it holds, so
        // the copies do not pile up from pass to pass.
        s.view->undoStack()->clear();
        s.mesh->setSelected(true);
        s.view->setSelection({s.mesh}, false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IndexedSplit)->Unit(benchmark::kMillisecond)->UseRealTime();

// One horizontal run in row y, from x0 up to but not including x1; the first cell's top row is {0,
// 0, 16}.
struct Run
{
    int y;
    int x0;
    int x1;
};

void BM_FloorMasksInOnePass(benchmark::State& state)
{
    const QImage& image = setup().image;
    for (auto _ : state) {
        // Maps a colour to its place in masks. Places are given in order of first appearance, so
        // the size before the append is the new colour's number.
        QHash<QRgb, int> index;
        QVector<QVector<Run>> masks;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width();) {
                int end = x + 1;
                while (end < image.width() && line[end] == line[x])
                    ++end;
                // The unused top byte is masked off, leaving the colour alone as the key.
                const QRgb rgb = line[x] & 0xffffffu;
                auto it = index.find(rgb);
                if (it == index.end()) {
                    it = index.insert(rgb, masks.size());
                    masks.append(QVector<Run>());
                }
                masks[it.value()].append(Run{y, x, end});
                // The scan jumps to the end of the run, so the hash is consulted once per run: 155
                // times a row instead of 2480.
                x = end;
            }
        }
        benchmark::DoNotOptimize(masks.data());
        if (masks.size() != Colours)
            state.SkipWithError("wrong colour count");
    }
}
BENCHMARK(BM_FloorMasksInOnePass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so the default must be set before
    // that; a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
