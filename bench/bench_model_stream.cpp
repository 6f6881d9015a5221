// Reads one tree from the old object stream and from its XML text, both
// from files, in the same run: reading the old stream must take no longer
// than reading the XML. The tree is 1 root, 100 branches and 99,900 leaves
// (three in four a captioned empty group, one in four a curve of 8 nodes).
// Both readers do the same work: they build every object and every node;
// the XML reader also parses the text into a DOM first, which is part of
// what reading XML costs.

#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/XmlParsing.h"
#include "model/vEnvironment.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Makes the same tree twice, as live objects saved to XML and as bytes laid out by hand, then
// times vEnvironment reading each file back. Both forms draw on nodePoint, isCurve and the counts
// below, so a change to the tree must be made in buildTree and streamOfTree alike. The first call
// of files() writes both files, and main makes it before the benchmarks run. Each timed pass then
// checks the object count and releases the tree with the clock stopped.
const int Branches = 100;
const int LeavesPerBranch = 999;
const int NodesPerCurve = 8;
const qint32 GroupClass = 1;
const qint32 LineClass = 2;
const qint32 NodeClass = 3;

QPointF nodePoint(int leaf, int node)
{
    // Exact in single precision, as the old stream stores them.
    return QPointF(leaf % 97 + node * 0.5, node * 0.25 - leaf % 13);
}

// Picks leaves 0, 4, 8 up to 996, so a branch holds 250 curves and 749 groups.
bool isCurve(int leaf)
{
    return leaf % 4 == 0;
}

TGraphicsGroup buildTree()
{
    TGraphicsGroup root;
    root->setCaption(QStringLiteral("root"));
    for (int b = 0; b < Branches; ++b) {
        TGraphicsGroup branch;
        branch->setCaption(QStringLiteral("branch %1").arg(b));
        for (int l = 0; l < LeavesPerBranch; ++l) {
            if (isCurve(l)) {
                QVector<QPointF> points;
                for (int n = 0; n < NodesPerCurve; ++n)
                    points.append(nodePoint(l, n));
                // The false leaves the curve open, matching the open byte that StreamWriter::curve
                // writes.
                vCurve curve(points, false);
                curve->setCaption(QStringLiteral("curve"));
                branch->addChild(curve);
            } else {
                TGraphicsGroup leaf;
                leaf->setCaption(QStringLiteral("leaf %1").arg(l));
                branch->addChild(leaf);
            }
        }
        root->addChild(branch);
    }
    return root;
}

// The old stream of the same tree, written byte by byte as version 104005.
class StreamWriter
{
public:
    QByteArray body;

    void i32(qint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        body.append(b, 4);
    }
    void u8(quint8 v) { body.append(char(v)); }
    // Copies the bits with memcpy, as reading a float through an integer pointer is undefined,
    // then reuses i32 for the byte order.
    void f32(float v)
    {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        i32(qint32(bits));
    }
    void text(const QByteArray& t)
    {
        i32(t.size());
        body.append(t);
    }
    // Writes an 80-bit extended number: 64 mantissa bits with the leading 1 stored, then sign and
    // exponent biased by 16383. frexp returns a mantissa from 0.5 up to but not including 1, so
    // scaling by 2^64 still fits 64 bits, and the exponent drops by one to match. For 1.0 it gives
    // 0.5 and e = 1, stored as 2^63 and 16383. Zero has no leading 1 and stays ten zero bytes.
    void extended(double d)
    {
        QByteArray out(10, '\0');
        if (d != 0) {
            int e = 0;
            const double m = std::frexp(std::fabs(d), &e);
            qToLittleEndian<quint64>(quint64(std::ldexp(m, 64)), out.data());
            qToLittleEndian<quint16>(quint16((e - 1 + 16383) | (d < 0 ? 0x8000 : 0)), out.data() + 8);
        }
        body.append(out);
    }
    // A group's caption follows its children in the stream, so it waits here until endGroup. The
    // caller must write exactly count child records in between.
    void group(const QByteArray& caption, int count)
    {
        i32(GroupClass);
        i32(-1);
        i32(count);
        pendingCaptions.append(caption);
    }
    // Takes the innermost open group's caption, so calls must nest and each needs an earlier
    // group().
    void endGroup() { text(pendingCaptions.takeLast()); }
    void curve(int leaf)
    {
        i32(LineClass);
        i32(-1);
        text("curve");
        text("");
        for (int i = 0; i < 6; ++i)
            extended(0.0);
        i32(qint32(0xff000000u)); // pen
        i32(0);                   // brush
        u8(1);                    // width function switch
        i32(0);                   // no width function
        u8(0);
        u8(0);
        u8(0);
        u8(0);                    // open
        i32(NodesPerCurve);
        for (int n = 0; n < NodesPerCurve; ++n) {
            const QPointF p = nodePoint(leaf, n);
            i32(NodeClass);
            i32(-1);
            u8(0);
            f32(float(p.x()));
            f32(float(p.y()));
        }
    }

    QByteArray file() const
    {
        QByteArray out("ACSTREAM");
        char b[4];
        qToLittleEndian<qint32>(0, b);
        out.append(b, 4);
        // Offset of the class table from the start of the file: 8 bytes of signature, three 4-byte
        // numbers and four 21-byte fields make 104, and the body follows.
        qToLittleEndian<qint32>(104 + body.size(), b);
        out.append(b, 4);
        qToLittleEndian<qint32>(0, b);
        out.append(b, 4);
        for (const QByteArray& t : {QByteArray("bench"), QByteArray("VR104005"), QByteArray(), QByteArray()}) {
            // One length byte and room for 20 characters, padded with zeros. "VR104005" is stored
            // as 8, its characters and 12 zeros; a longer text would run past the field.
            QByteArray field(21, '\0');
            field[0] = char(t.size());
            std::memcpy(field.data() + 1, t.constData(), size_t(t.size()));
            out.append(field);
        }
        out.append(body);
        // The number of entries in the table below; keep the two in step.
        qToLittleEndian<qint32>(3, b);
        out.append(b, 4);
        const QPair<QByteArray, qint32> classes[] = {
            {"TGraphGroup", GroupClass}, {"TLine", LineClass}, {"TNodeXY", NodeClass}};
        for (const auto& c : classes) {
            out.append(char(c.first.size()));
            out.append(c.first);
            qToLittleEndian<qint32>(c.second, b);
            out.append(b, 4);
        }
        return out;
    }

private:
    QList<QByteArray> pendingCaptions;
};

// Visits the tree in buildTree's order, parents before children. A leaf group has no children, so
// it is closed at once.
QByteArray streamOfTree()
{
    StreamWriter w;
    w.group("root", Branches);
    for (int b = 0; b < Branches; ++b) {
        w.group(QStringLiteral("branch %1").arg(b).toLatin1(), LeavesPerBranch);
        for (int l = 0; l < LeavesPerBranch; ++l) {
            if (isCurve(l)) {
                w.curve(l);
            } else {
                w.group(QStringLiteral("leaf %1").arg(l).toLatin1(), 0);
                w.endGroup();
            }
        }
        w.endGroup();
    }
    w.endGroup();
    return w.file();
}

struct Files
{
    QTemporaryDir dir;
    QString xml;
    QString stream;

    Files()
    {
        xml = dir.filePath(QStringLiteral("tree.xml"));
        stream = dir.filePath(QStringLiteral("tree.qlp"));
        TGraphicsGroup tree = buildTree();
        tree.writeDataToFile(xml, QStringLiteral("Root"));
        tree->clearAll();
        // The file is flushed and closed when this goes out of scope at the end of the
        // constructor, before a path can be handed out.
        QFile out(stream);
        if (out.open(QIODevice::WriteOnly))
            out.write(streamOfTree());
    }
};

// A local static is built on first use, which here is after main has created the application
// object. The temporary folder lasts as long as it does.
Files& files()
{
    static Files instance;
    return instance;
}

int countObjects(const TGraphicsBase& root)
{
    int count = 1;
    for (int i = 0; i < root->getChildsCount(); ++i)
        count += countObjects(root->childAt(i));
    return count;
}

// A failed read arrives here as a null tree, because the benchmarks go on to this call after
// reporting the error; hence the test.
void release(TGraphicsBase& tree)
{
    if (!tree.isNull())
        TGraphicsGroup(tree)->clearAll();
    tree.release();
}

void BM_ReadTreeFromOldStream(benchmark::State& state)
{
    const QString path = files().stream;
    for (auto _ : state) {
        TGraphicsBase tree(vEnvironment::readObjects(path));
        state.PauseTiming();
        // Expects 1 + 100 * (1 + 999) = 100,001 objects, so a tree read only in part fails too.
        if (tree.isNull() || countObjects(tree) != 1 + Branches * (1 + LeavesPerBranch))
            state.SkipWithError("the old stream did not read");
        release(tree);
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

void BM_ReadTreeFromXml(benchmark::State& state)
{
    const QString path = files().xml;
    for (auto _ : state) {
        // Declared outside the block so that it outlives the DOM; it stays null if opening or
        // parsing fails.
        TGraphicsBase tree;
        {
            // The text's DOM is freed inside the timing: it is part of reading.
            QFile file(path);
            QDomDocument doc;
            if (file.open(QIODevice::ReadOnly) && parseXmlDocument(&file, doc, MaxXmlElementDepth)) {
                QDomElement root = doc.documentElement();
                StorageData storage;
                tree = vEnvironment::readObject(root, &storage);
            }
        }
        state.PauseTiming();
        if (tree.isNull() || countObjects(tree) != 1 + Branches * (1 + LeavesPerBranch))
            state.SkipWithError("the XML did not read");
        release(tree);
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

} // namespace

// Wall-clock time is what counts, so time spent waiting for the file is included.
BENCHMARK(BM_ReadTreeFromOldStream)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_ReadTreeFromXml)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    vEnvironment::instance();
    // Silence the reader's header lines: one per read would swamp the output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Only debug messages are dropped; warnings and errors still reach stderr.
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    files();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
