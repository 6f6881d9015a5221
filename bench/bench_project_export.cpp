// The file export of the render benchmark's document (an A4 page at 300 dpi,
// 4 free meshes with curved sides, 3 linear templates of about 400 lines
// each, rendered once beforehand) through the AI and EPS writer, whole files
// with their envelopes, in bytes per second of wall-clock time. Beside it,
// Ghostscript reading the same files onto its null page (the AI file with our
// prolog put in front, as a reader of that form supplies it), and
// Ghostscript's start alone, which its figures include.
#include "BenchDocuments.h"
#include "geometry/vCurve.h"
#include "model/ExportParams.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "project/vExportEPS.h"
#include "rendering/TFreeMesh.h"
#include "rendering/vStrokesProcessor.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const double PageWidth = benchdoc::MeshPage::Width;
const double PageHeight = benchdoc::MeshPage::Height;

// The render benchmark's page, rendered whole as the console export renders it.
struct Page : benchdoc::MeshPage
{
    Page()
    {
        CurrentDocumentScope scope(document);
        vStrokesProcessor processor;
        processor.init(model, false, false, true, false);
        processor.run(true);
    }
};

Page& page()
{
    static Page p;
    return p;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// With QUILLION_BENCH_OUTPUT naming a folder, the last file written is copied
// there, so that outputs of two builds can be compared byte for byte.
void keepOutput(const QString& file)
{
    const QString keep = qEnvironmentVariable("QUILLION_BENCH_OUTPUT");
    if (keep.isEmpty())
        return;
    const QString target = keep + QLatin1Char('/') + QFileInfo(file).fileName();
    QFile::remove(target);
    QFile::copy(file, target);
}

// Writes the page as the file export does; the file's size in bytes, -1 on failure.
qint64 writePage(ExportFileFormat format, const QString& file)
{
    Page& p = page();
    CurrentDocumentScope scope(p.document);
    ExportParams params(format, true, 300, QRectF(0, 0, PageWidth, PageHeight), QImage::Format_ARGB32, Qt::white);
    params.reduceDetails = p.document.resolution();
    vExportEPS writer(p.model, p.document->boundingRect(), params, 1.0, false);
    if (!writer.process(file))
        return -1;
    return QFileInfo(file).size();
}

void exportFile(benchmark::State& state, ExportFileFormat format, const char* name)
{
    const QString file = folder().filePath(QString::fromLatin1(name));
    // The page is rendered before the clock starts: otherwise the first
    // format measured pays for it.
    page();
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = writePage(format, file);
        if (bytes < 0) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["MB"] = bytes / 1e6;
    keepOutput(file);
}

void BM_ExportEps(benchmark::State& state)
{
    exportFile(state, ExportEPS, "page.eps");
}
BENCHMARK(BM_ExportEps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportAi(benchmark::State& state)
{
    exportFile(state, ExportAI, "page.ai");
}
BENCHMARK(BM_ExportAi)->Unit(benchmark::kMillisecond)->UseRealTime();

// The AI form names its procsets and carries none: our EPS prolog stands in.
QString aiWithProlog(const QString& ai)
{
    QFile prolog(QStringLiteral(":/headers/resources/files/header_eps.txt"));
    QFile body(ai);
    if (!prolog.open(QIODevice::ReadOnly) || !body.open(QIODevice::ReadOnly))
        return QString();
    const QString file = folder().filePath(QStringLiteral("page-ai.ps"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    body.readLine();
    out.write("%!PS-Adobe-3.0\n");
    out.write(prolog.readAll());
    out.write("userdict /Adobe_Illustrator_AI3 Adobe_IllustratorA_AI3 put\n"
              "userdict /Adobe_pattern_AI3 2 dict dup begin /terminate { } def end put\n");
    out.write(body.readAll());
    return file;
}

void ghostscript(benchmark::State& state, const QString& file, qint64 bytes)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty()) {
        state.SkipWithError("gs is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(gs, {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                     QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=nullpage"), file});
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("gs failed");
            return;
        }
    }
    state.SetBytesProcessed(bytes * state.iterations());
}

void BM_GhostscriptReadsEps(benchmark::State& state)
{
    const QString file = folder().filePath(QStringLiteral("gs.eps"));
    const qint64 bytes = writePage(ExportEPS, file);
    ghostscript(state, file, bytes);
}
BENCHMARK(BM_GhostscriptReadsEps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GhostscriptReadsAi(benchmark::State& state)
{
    const QString ai = folder().filePath(QStringLiteral("gs.ai"));
    const qint64 bytes = writePage(ExportAI, ai);
    ghostscript(state, aiWithProlog(ai), bytes);
}
BENCHMARK(BM_GhostscriptReadsAi)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GhostscriptStartsAlone(benchmark::State& state)
{
    const QString file = folder().filePath(QStringLiteral("empty.ps"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write("%!PS\n");
    out.close();
    ghostscript(state, file, 0);
}
BENCHMARK(BM_GhostscriptStartsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    return 0;
}
