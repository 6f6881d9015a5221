// Reads a project file of about 10 MB through the project reader (parse,
// object tree, document) and sets it beside QXmlStreamReader alone walking
// the same bytes, the floor of any XML reader. A second project carries one
// large embedded picture; the picture's decode is measured on its own.

#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "model/StorageData.h"
#include "model/ViewServices.h"
#include "model/XmlParsing.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "project/vXProjectReader.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDomDocument>
#include <QImage>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace {

// Strokes groups of a few templates each, with form and mask curves of some
// hundred nodes, until the file reaches the size asked for.
vDocument largeDocument(int targetBytes, QByteArray& bytes)
{
    // The scope is entered before the model is filled and lasts until the return, so every group
    // is created and written out with this document as the current one.
    vDocument document(QSizeF(420, 297), 300);
    CurrentDocumentScope scope(document);
    TLrSection model(document.model());
    model->setCaption(QStringLiteral("large"));
    int groups = 0;
    int batch = 20;
    // Each pass adds a batch, writes the whole document out again and measures it. The result
    // therefore reaches the target or goes somewhat over it, by at most the last batch.
    for (;;) {
        for (int i = 0; i < batch; ++i, ++groups) {
            TStrokesGroup group;
            group->setCaption(QStringLiteral("group %1").arg(groups));
            for (int t = 0; t < 3; ++t)
                group.data()->addTemplate(TLinearStrokesTemplate());
            // A closed curve of 200 nodes, one every 1.8 degrees. The group number shifts it
            // sideways, so no two groups carry the same coordinates: group 0 spans x from 20 to
            // 180, group 5 from 25 to 185.
            QVector<QPointF> points;
            for (int n = 0; n < 200; ++n) {
                const double a = n * 2 * M_PI / 200;
                points.append(QPointF(100 + 80 * std::cos(a) + groups, 100 + 60 * std::sin(3 * a)));
            }
            const vCurve curve(points, true);
            // Parent and child are linked in both directions by separate calls, here for the curve
            // and below for the group.
            group->addChild(curve);
            curve->setOwner(group);
            model->addChild(group);
            group->setOwner(model);
        }
        bytes.clear();
        vProjectHandler::projectFileBytes(document, Qt::white, bytes);
        if (bytes.size() >= targetBytes)
            return document;
        // The next batch is sized from the bytes a group took so far.
        const double perGroup = double(bytes.size()) / groups;
        // With 20 groups taking 400,000 bytes, a group counts as 20,000; the 10,085,760 bytes left
        // of 10 MB give 504 whole groups, plus one to round up. Later batches shrink as the gap
        // closes, and at least one group is added each time, so the loop cannot stall.
        batch = qMax(1, int((targetBytes - bytes.size()) / perGroup) + 1);
    }
}

vDocument pictureDocument(QByteArray& bytes)
{
    vDocument document(QSizeF(420, 297), 300);
    CurrentDocumentScope scope(document);
    QImage image(3500, 2480, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The waves give 67 to 187 and the remainder adds 0 to 60, so v stays within 67 to 247
            // and both v and 255 - v fit a colour byte. Only the tripled green channel needs the
            // wrap: v = 100 gives 300 % 256 = 44. The remainder varies from pixel to pixel, which
            // keeps the picture from being smooth.
            const int v = int(127 + 60 * std::sin(x * 0.013) * std::cos(y * 0.021) + ((x * 7 + y * 13) % 61));
            line[x] = qRgb(v, (v * 3) % 256, 255 - v);
        }
    }
    TLrSection(document.model()).setSourcePict(TPict(image, 300.0 / 72, 300.0 / 72));
    vProjectHandler::projectFileBytes(document, Qt::white, bytes);
    return document;
}

// Built on the first call and kept for the whole run, because the library may call a benchmark
// function several times while it settles the iteration count. The callers fetch it before their
// timed loops, so building is never measured. Only the bytes are kept; the document is cleared at
// once.
const QByteArray& largeFile()
{
    static QByteArray bytes;
    if (bytes.isEmpty())
        largeDocument(10 * 1024 * 1024, bytes)->clearAll();
    return bytes;
}

const QByteArray& pictureFile()
{
    static QByteArray bytes;
    if (bytes.isEmpty())
        pictureDocument(bytes)->clearAll();
    return bytes;
}

void readProject(benchmark::State& state, const QByteArray& bytes)
{
    for (auto _ : state) {
        // QBuffer wants a pointer to a non-const array. The copy shares its storage with the
        // original, so it costs next to nothing in the timed part.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        auto reader = std::make_unique<vXProjectReader>(QStringLiteral("bench.strx"), true, nullptr);
        if (!reader->readFrom(&buffer))
            state.SkipWithError("the project did not read");
        // The reader frees the parsed file after handing the document over
        // (counted on its own below); freeing the tree is no part of a read.
        state.PauseTiming();
        // The project is reached through the reader, so it has to be cleared before the reader is
        // reset.
        reader->releaseFile();
        reader->project()->clearAll();
        reader.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["MB"] = bytes.size() / 1048576.0;
}

void streamFloor(benchmark::State& state, const QByteArray& bytes)
{
    // The walk asks for no attributes or text and builds nothing; the element count is there to
    // give the loop a result that must be computed.
    for (auto _ : state) {
        QXmlStreamReader xml(bytes);
        qint64 elements = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        // A parse error also ends the loop above, so a broken file would pass for a quick read
        // without this check.
        if (xml.hasError())
            state.SkipWithError("the floor did not parse");
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_ProjectRead(benchmark::State& state)
{
    readProject(state, largeFile());
}

void BM_ProjectRead_XmlStreamFloor(benchmark::State& state)
{
    streamFloor(state, largeFile());
}

// The reader's stages one by one: the bytes parsed into a DOM, the objects
// built from the DOM, and the DOM freed after the handover.
void BM_ProjectRead_Stage1_DomParse(benchmark::State& state)
{
    const QByteArray& bytes = largeFile();
    for (auto _ : state) {
        QDomDocument dom;
        if (!parseXmlDocument(bytes, dom, MaxXmlElementDepth))
            state.SkipWithError("the DOM did not parse");
        benchmark::DoNotOptimize(dom.documentElement());
        state.PauseTiming();
        // Assigning an empty document drops the last reference to the tree, so it is freed while
        // the clock is stopped; stage three times this same step.
        dom = QDomDocument();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_ProjectRead_Stage2_Objects(benchmark::State& state)
{
    const QByteArray& bytes = largeFile();
    // Parsed once, outside the loop: all iterations build their objects from this one tree.
    QDomDocument dom;
    parseXmlDocument(bytes, dom, MaxXmlElementDepth);
    for (auto _ : state) {
        QDomElement root = dom.documentElement();
        // Both reads of an iteration, the root and its Document child, share one storage, and the
        // next iteration starts with a fresh one.
        StorageData storage;
        const TGraphicsPersistent project = vEnvironment::readObject(root, &storage);
        QDomElement documentElement = root.firstChildElement(QStringLiteral("Document"));
        const TGraphicsPersistent document = vEnvironment::readObject(documentElement, &storage);
        if (project.isNull() || document.isNull())
            state.SkipWithError("the objects did not read");
        state.PauseTiming();
        project->clearAll();
        state.ResumeTiming();
    }
}

void BM_ProjectRead_Stage3_DomFree(benchmark::State& state)
{
    const QByteArray& bytes = largeFile();
    for (auto _ : state) {
        state.PauseTiming();
        QDomDocument dom;
        parseXmlDocument(bytes, dom, MaxXmlElementDepth);
        state.ResumeTiming();
        // The tree is freed here, inside the timed part; the destructor at the end of the pass
        // finds only an empty document.
        dom = QDomDocument();
    }
}

void BM_PictureProjectRead(benchmark::State& state)
{
    readProject(state, pictureFile());
}

void BM_PictureProjectRead_XmlStreamFloor(benchmark::State& state)
{
    streamFloor(state, pictureFile());
}

// The part of a picture project's read that is the picture's own decode.
void BM_PictureDecodeAlone(benchmark::State& state)
{
    QImage image(3500, 2480, QImage::Format_RGB32);
    QByteArray jpeg;
    {
        QByteArray bytes;
        // Only the JPEG bytes are needed after this block, so building the document and encoding
        // its picture both happen before the timing starts.
        const vDocument doc = pictureDocument(bytes);
        image = TLrSection(doc.model()).sourcePict(false).image();
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        doc->clearAll();
    }
    for (auto _ : state) {
        QImage decoded;
        decoded.loadFromData(jpeg, "JPG");
        benchmark::DoNotOptimize(decoded.bits());
    }
    // The size of the compressed data, not of the decoded pixels.
    state.counters["MB"] = jpeg.size() / 1048576.0;
}

} // namespace

BENCHMARK(BM_ProjectRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProjectRead_XmlStreamFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProjectRead_Stage1_DomParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProjectRead_Stage2_Objects)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProjectRead_Stage3_DomFree)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PictureProjectRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PictureProjectRead_XmlStreamFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PictureDecodeAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // Set before the application object is made, since Qt picks its platform plugin in that
    // constructor. Any value given from outside is overwritten.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Comes before the benchmarks run, as stage two reads its objects through vEnvironment.
    vEnvironment::init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
