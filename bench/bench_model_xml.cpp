// Writes and reads back a tree of 100,000 small objects (plain groups) and
// compares the time with QDom alone serialising and parsing the same text.
// The program writes its text with its own serialiser (sorted attributes,
// checked names and characters); its cost is set beside QDom's own
// serialisation of the same DOM, which does none of those checks.

#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/XmlParsing.h"
#include "model/XmlWriting.h"
#include "model/vEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDomDocument>

namespace {

// Times a full round trip, from objects through a DOM to text and back, beside QDom writing and
// parsing text from a DOM made once. Two more benchmarks time only the step from DOM to text, one
// for each serialiser. The trees are built before the timing loops, and the text stays in memory,
// so no disk access is measured.
const int Branches = 100;
const int LeavesPerBranch = 999; // 1 root + 100 branches + 99,900 leaves = 100,001 objects

TGraphicsGroup buildTree()
{
    TGraphicsGroup root;
    root->setCaption(QStringLiteral("root"));
    for (int b = 0; b < Branches; ++b) {
        TGraphicsGroup branch;
        branch->setCaption(QStringLiteral("branch %1").arg(b));
        for (int l = 0; l < LeavesPerBranch; ++l) {
            TGraphicsGroup leaf;
            // Gives 100 leaves in each branch a transform, 10,000 in all. Leaf 0 turns by 0
            // degrees but is still scaled; leaf 370 turns by 370 % 360 = 10.
            if (l % 10 == 0)
                leaf->setTransform(QTransform().rotate(l % 360).scale(0.5, 0.5));
            branch->addChild(leaf);
        }
        root->addChild(branch);
    }
    return root;
}

// The DOM and the storage are made and destroyed within the call, so the round trip pays for both
// on every pass.
QByteArray writeTree(const TGraphicsGroup& root)
{
    QDomDocument doc;
    StorageData storage;
    doc.appendChild(root->createDomElement(QStringLiteral("Root"), doc, &storage));
    QByteArray text;
    writeXmlDocument(doc, text, 1);
    return text;
}

// Text that does not parse gives a null tree, which the caller reports as an error.
TGraphicsBase readTree(const QByteArray& text)
{
    QDomDocument doc;
    if (!parseXmlDocument(text, doc, MaxXmlElementDepth))
        return TGraphicsBase();
    QDomElement element = doc.documentElement();
    StorageData storage;
    return vEnvironment::readObject(element, &storage);
}

void BM_ObjectsWriteAndRead(benchmark::State& state)
{
    const TGraphicsGroup root = buildTree();
    for (auto _ : state) {
        const QByteArray text = writeTree(root);
        TGraphicsBase back = readTree(text);
        if (back.isNull() || back->getChildsCount() != Branches)
            state.SkipWithError("tree did not come back");
        // Taking the tree apart is kept off the clock; only writing and reading count.
        state.PauseTiming();
        TGraphicsGroup(back)->clearAll();
        back.release();
        state.ResumeTiming();
        benchmark::DoNotOptimize(text.size());
    }
    state.counters["objects"] = 1 + Branches + Branches * LeavesPerBranch;
}

void BM_QDomSerialiseAndParseFloor(benchmark::State& state)
{
    const TGraphicsGroup root = buildTree();
    QDomDocument source;
    StorageData storage;
    source.appendChild(root->createDomElement(QStringLiteral("Root"), source, &storage));
    for (auto _ : state) {
        // The DOM was made from the objects before the loop, so a pass covers text out, text in
        // and freeing the parsed DOM.
        const QByteArray text = source.toByteArray(1);
        QDomDocument parsed;
        if (!parsed.setContent(text))
            state.SkipWithError("QDom could not parse");
        benchmark::DoNotOptimize(parsed.documentElement().tagName());
    }
    state.SetLabel("floor: QDom text only, makes and reads no objects: less work than ours");
}

// Prepares its DOM just as BM_SerialiseQDomReference does, so the two figures differ by the
// serialiser. Change both set-ups together.
void BM_SerialiseOwnWriter(benchmark::State& state)
{
    const TGraphicsGroup root = buildTree();
    QDomDocument source;
    StorageData storage;
    source.appendChild(root->createDomElement(QStringLiteral("Root"), source, &storage));
    for (auto _ : state) {
        // A new array each pass, so growing the buffer is part of the time, as it is for the array
        // toByteArray returns.
        QByteArray text;
        if (!writeXmlDocument(source, text, 1))
            state.SkipWithError("not written");
        benchmark::DoNotOptimize(text.size());
    }
}

void BM_SerialiseQDomReference(benchmark::State& state)
{
    const TGraphicsGroup root = buildTree();
    QDomDocument source;
    StorageData storage;
    source.appendChild(root->createDomElement(QStringLiteral("Root"), source, &storage));
    for (auto _ : state) {
        const QByteArray text = source.toByteArray(1);
        benchmark::DoNotOptimize(text.size());
    }
}

} // namespace

// The two serialisers are measured by wall clock. The two benchmarks after them lack UseRealTime,
// so CPU time decides how many passes they run.
BENCHMARK(BM_SerialiseOwnWriter)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SerialiseQDomReference)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ObjectsWriteAndRead)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_QDomSerialiseAndParseFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    vEnvironment::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
