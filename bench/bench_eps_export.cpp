// EPS export of 4 free meshes of 3 linear templates of about 400 lines each
// (MeshSquares of BenchDocuments.h), filled outlines, the writer's y flip.
// Measured side by side: our export writing the paths of every mesh into memory, and
// Ghostscript reading the same text as a whole EPS file (with a prolog that
// defines the path operators) onto its null page. Both report the bytes of
// the mesh text per second of wall-clock time; Ghostscript's run includes
// starting the interpreter, which is measured alone as a third figure.
#include "BenchDocuments.h"

#include "model/ExportParams.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace {

const char* Prolog = "/_sc [0 0 0 1] def /_fc [0 0 0 1] def\n"
                     "/K { 4 array astore /_sc exch def } bind def\n"
                     "/k { 4 array astore /_fc exch def } bind def\n"
                     "/j { setlinejoin } bind def /J { setlinecap } bind def\n"
                     "/w { setlinewidth } bind def /d { setdash } bind def\n"
                     "/m { moveto } bind def /L { lineto } bind def /C { curveto } bind def\n"
                     "/S { _sc aload pop setcmykcolor stroke } bind def\n"
                     "/s { closepath S } bind def\n"
                     "/f { closepath _fc aload pop setcmykcolor fill } bind def\n"
                     "/*u { } bind def /*U { } bind def\n";

ExportParams params(const QRectF& page)
{
    ExportParams p(ExportEPS, false, 300, page, QImage::Format_ARGB32, Qt::white);
    p.transform = QTransform(1, 0, 0, -1, 0, page.height());
    p.reduceError = 0.001;
    p.reduceDetails = 1.0;
    return p;
}

QByteArray exportBody(const benchdoc::MeshSquares& doc)
{
    QByteArray bytes;
    QTextStream out(&bytes);
    const ExportParams p = params(doc.page);
    for (const TFreeMesh& mesh : doc.meshes)
        mesh->exportEPS(&out, p);
    out.flush();
    return bytes;
}

benchdoc::MeshSquares& document()
{
    static benchdoc::MeshSquares doc;
    return doc;
}

// With QUILLION_BENCH_OUTPUT naming a folder, the mesh text is written there as
// "mesh.eps", so that outputs of two builds can be compared byte for byte.
void keepOutput(const QByteArray& body)
{
    const QString keep = qEnvironmentVariable("QUILLION_BENCH_OUTPUT");
    if (keep.isEmpty())
        return;
    QFile out(keep + QStringLiteral("/mesh.eps"));
    if (out.open(QIODevice::WriteOnly))
        out.write(body);
}

void BM_EpsExport(benchmark::State& state)
{
    benchdoc::MeshSquares& doc = document();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray body = exportBody(doc);
        bytes = body.size();
        benchmark::DoNotOptimize(body.constData());
    }
    keepOutput(exportBody(doc));
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["strokes"] = doc.strokes();
    state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_EpsExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ghostscript on an EPS file; `body` empty for the interpreter's start alone.
void runGhostscript(benchmark::State& state, bool withBody)
{
    const QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty()) {
        state.SkipWithError("gs is not installed");
        return;
    }
    benchdoc::MeshSquares& doc = document();
    const QByteArray body = withBody ? exportBody(doc) : QByteArray();
    QTemporaryDir dir;
    const QString file = dir.path() + "/doc.eps";
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the EPS file");
            return;
        }
        out.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 ");
        out.write(QByteArray::number(int(doc.page.width())) + ' ' + QByteArray::number(int(doc.page.height())));
        out.write("\n%%EndComments\n");
        out.write(Prolog);
        out.write(body);
        out.write("showpage\n%%EOF\n");
    }
    for (auto _ : state) {
        QProcess p;
        p.start(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", file});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("gs failed");
            return;
        }
    }
    state.SetBytesProcessed(qint64(body.size()) * state.iterations());
}

void BM_GhostscriptReadsEps(benchmark::State& state)
{
    runGhostscript(state, true);
}
BENCHMARK(BM_GhostscriptReadsEps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GhostscriptStartsAlone(benchmark::State& state)
{
    runGhostscript(state, false);
}
BENCHMARK(BM_GhostscriptStartsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QGuiApplication>(argc, argv);
}
