// A 6000 x 4000 PNG dropped on the new-project wizard until it is shown with
// Ok enabled, against decoding the same file alone (the floor). Ours also
// reads the header once for the size check, builds the source picture
// around the decoded pixels (shared, not copied) and repaints the area.

#include "library/ProjectWizard.h"
#include "library/WizardImagePreviewForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QString& pictureFile()
{
    static QString file;
    return file;
}

void BM_DecodeAloneFloor(benchmark::State& state)
{
    for (auto _ : state) {
        QImageReader reader(pictureFile());
        const QImage image = reader.read();
        if (image.isNull())
            state.SkipWithError("the picture did not decode");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DecodeAloneFloor)->Unit(benchmark::kMillisecond);

void BM_DroppedOnTheWizard(benchmark::State& state)
{
    ProjectWizard wizard(true);
    wizard.show();
    QCoreApplication::processEvents();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pictureFile())});
    for (auto _ : state) {
        // As the window system offers it: the drag enters, then drops. A
        // drop without the entry before it reaches no widget.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(&wizard, &enter);
        QDropEvent drop(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QCoreApplication::sendEvent(&wizard, &drop);
        QCoreApplication::processEvents();
        if (!drop.isAccepted() || !wizard.finishButton->isEnabled()
            || wizard.imagePreview->image().width() != 6000)
            state.SkipWithError("the picture was not taken");
    }
}
BENCHMARK(BM_DroppedOnTheWizard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // A photograph-like picture: smooth gradients with some texture, so the
    // file neither compresses to nothing nor is pure noise.
    QImage picture(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb((x / 24) & 0xff, (y / 16) & 0xff, ((x * 7 + y * 13) >> 3) & 0xff);
    }
    pictureFile() = dir.filePath(QStringLiteral("large.png"));
    if (!picture.save(pictureFile()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
