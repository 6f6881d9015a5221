// The batch export of ten pictures (a 120 x 80 mm page at 150 dpi, one free
// mesh of two linear templates of about 100 and 70 lines over a 708 x 472
// picture, SVG out), against the floor: the same ten pictures each rendered
// and exported as the console export does it (picture put in place, the
// controller's renderer over everything, the controller's export). The batch
// also copies the document once per run and makes a renderer per picture;
// its overhead per picture is the difference of the two, divided by ten.
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/BatchThread.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int Pictures = 10;
const double PageWidthMM = 120.0;
const double PageHeightMM = 80.0;
const double Dpi = 150.0;

QImage picture(int index, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ramp(0, 0, size.width(), size.height());
    ramp.setColorAt(0.0, QColor::fromHsv(0, 0, 30 + index * 15));
    ramp.setColorAt(1.0, QColor::fromHsv(0, 0, 240 - index * 10));
    painter.fillRect(image.rect(), ramp);
    return image;
}

struct Setup
{
    Setup()
    {
        vDocument document(QSizeF(PageWidthMM, PageHeightMM), Dpi);
        {
            CurrentDocumentScope scope(document);
            const QRectF page(0, 0, PageWidthMM * 72.0 / 25.4, PageHeightMM * 72.0 / 25.4);
            const double resolution = Dpi / 72.0;
            const QSize size(int(page.width() * resolution), int(page.height() * resolution));
            TLrSection model(document.model());
            model.setSourcePict(TPict(picture(0, size), resolution, resolution));
            TFreeMesh mesh(page);
            for (double angle : {30.0, 120.0}) {
                TLinearStrokesTemplate lines;
                lines->angle = angle;
                lines->interval = angle < 90 ? 2.5 : 3.5;
                mesh->addTemplate(lines);
            }
            model->addChild(mesh);
            mesh->setOwner(model);
            for (int i = 0; i < Pictures; ++i) {
                const QString file = dir.filePath(QStringLiteral("p%1.png").arg(i));
                picture(i + 1, size).save(file);
                files << file;
            }
        }
        vEnvironment::instance();
        view = std::make_unique<vGLWidget>();
        vProjectHandler::init(view.get());
        view->installDocument(document);
    }

    QTemporaryDir dir;
    QStringList files;
    std::unique_ptr<vGLWidget> view;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_BatchTenPictures(benchmark::State& state)
{
    Setup& s = setup();
    BatchThread thread;
    int failed = 0;
    QObject::connect(&thread, &BatchThread::failedRender, [&failed](int, const QString&) { ++failed; });
    for (auto _ : state) {
        thread.setup(s.files, s.view->document(), ExportSVG, -1);
        thread.start();
        thread.wait();
        thread.release();
    }
    QCoreApplication::processEvents();
    if (failed)
        state.SkipWithError("an export failed");
    state.SetItemsProcessed(state.iterations() * Pictures);
}
BENCHMARK(BM_BatchTenPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console export's road for each picture.
void BM_ConsoleRoadTenPictures(benchmark::State& state)
{
    Setup& s = setup();
    vProjectHandler* controller = vProjectHandler::_instance;
    const TLrSection section(s.view->document().model());
    const TPict saved = section.sourcePict(true);
    for (auto _ : state) {
        for (const QString& file : qAsConst(s.files)) {
            QImageReader reader(file);
            QImage image;
            reader.read(&image);
            section.setSourcePict(TPict(image, saved.hResolution(), saved.vResolution()));
            controller->processor().run(true);
            if (!controller->exportProject(file + QStringLiteral(".floor.svg"), ExportSVG, -1)) {
                state.SkipWithError("an export failed");
                return;
            }
        }
    }
    section.setSourcePict(saved);
    state.SetItemsProcessed(state.iterations() * Pictures);
}
BENCHMARK(BM_ConsoleRoadTenPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete vProjectHandler::_instance;
    return 0;
}
