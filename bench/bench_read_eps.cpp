// Reading drawing-program clipboard text: read_eps over about 20 MB of path
// text that our own curve writer produced (cubic and straight pieces, the
// colour and width lines a curve writes before its path), against the
// floor, a plain tokenizer that splits the same bytes at whitespace and
// touches every token. The floor does less work: it neither classifies
// tokens nor converts numbers nor builds curves. Both report bytes per second
// of wall-clock time.
#include "BenchDocuments.h"

#include "geometry/vCurve.h"
#include "model/ExportParams.h"
#include "project/ipsstream.h"

#include <QGuiApplication>
#include <QRectF>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>

namespace {

const int TargetBytes = 20 * 1024 * 1024;

const std::string& pathText()
{
    static const std::string text = [] {
        QByteArray body;
        {
            QTextStream out(&body);
            const ExportParams params(ExportEPS, false, 300, QRectF(0, 0, 600, 800), QImage::Format_ARGB32, Qt::white);
            std::mt19937 random(7);
            std::uniform_real_distribution<double> coordinate(0.0, 600.0);
            while (body.size() < TargetBytes) {
                QVector<vNode> nodes;
                nodes.append(vNode(coordinate(random), coordinate(random), vNode::Corner));
                for (int piece = 0; piece < 40; ++piece) {
                    if (piece % 3 == 0) {
                        nodes.append(vNode(coordinate(random), coordinate(random), vNode::Corner));
                        continue;
                    }
                    nodes.append(vNode(coordinate(random), coordinate(random), vNode::Control));
                    nodes.append(vNode(coordinate(random), coordinate(random), vNode::Control));
                    nodes.append(vNode(coordinate(random), coordinate(random), vNode::Corner));
                }
                vCurve curve(nodes, false);
                curve->exportEPS(&out, params);
                out.flush();
            }
        }
        return "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 600 800\n%%EndProlog\n" + body.toStdString() + "%%Trailer\n";
    }();
    return text;
}

void BM_ReadEps(benchmark::State& state)
{
    const std::string& text = pathText();
    int curves = 0;
    for (auto _ : state) {
        std::istringstream in(text);
        QList<TGraphicsBase> result;
        QRectF rect;
        if (!read_eps(&in, result, rect))
            state.SkipWithError("the text was not read");
        curves = result.size();
        benchmark::DoNotOptimize(curves);
    }
    state.counters["curves"] = curves;
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_ReadEps)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: tokens split at whitespace from the same kind of stream, each
// token's length summed so that none is skipped.
void BM_WhitespaceTokenizer(benchmark::State& state)
{
    const std::string& text = pathText();
    for (auto _ : state) {
        std::istringstream in(text);
        std::streambuf* buffer = in.rdbuf();
        qint64 tokens = 0;
        qint64 length = 0;
        bool inToken = false;
        for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
            if (c <= ' ') {
                inToken = false;
                continue;
            }
            if (!inToken) {
                ++tokens;
                inToken = true;
            }
            ++length;
        }
        benchmark::DoNotOptimize(tokens);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}
BENCHMARK(BM_WhitespaceTokenizer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchdoc::runOffscreen<QGuiApplication>(argc, argv, true);
}
