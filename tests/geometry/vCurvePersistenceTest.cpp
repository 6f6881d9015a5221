/*
 * Saves curves as XML and reads them back, in a plain form with one element per node and a
 * compressed form with one block of records, and reads curves from the old object stream. Several
 * XML tests save the curve they have read once more, to see that the text has settled. Compressed
 * blocks are also built by hand, so the reader meets damaged ones. For the stream, a description
 * of a curve is written into a builder, built into a file and read as an object. Objects are
 * numbered as the stream goes on and can be referred to by number, so the order of the records
 * matters.
 */
#include "geometry/TNodeXY.h"
#include "geometry/vCurve.h"
#include "geometry/vSegment.h"
#include "model/ObjStreamReader.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"

#include "support/ObjStreamBuilder.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>
#include <QTextStream>

#include <cstring>
#include <limits>
#include <random>

using testsupport::OpenReader;
using testsupport::StreamBuilder;
using testsupport::TempFiles;
using testsupport::WarningLog;

namespace {

// The element is created by the document but not put into its tree, so tests that need the text
// save the element and not the document.
QDomElement write(const vCurve& curve, QDomDocument& doc, bool compressed)
{
    QDomElement e = doc.createElement(QStringLiteral("Object"));
    StorageData storage;
    storage.compressCurves = compressed;
    curve->writeData(e, doc, &storage);
    return e;
}

// Reads an element into a new curve; null when the read fails.
vCurve read(const QDomElement& e)
{
    vCurve curve(0);
    // The same default settings serve both forms, so the reader has to tell them apart by what the
    // element itself holds.
    StorageData storage;
    return curve->readData(e, &storage) ? curve : vCurve(TGraphicsBase());
}

// The 24-byte records of the compressed form, written here from the format's definition.
QByteArray records(const QVector<vNode>& nodes)
{
    QByteArray out;
    for (const vNode& n : nodes) {
        // x lies at byte 0, y at 8 and the state at 16 as a 32-bit number, each little endian; the
        // last four bytes stay zero.
        char r[24] = {};
        const double x = n.position.x(), y = n.position.y();
        quint64 bits;
        // Copying the bits into an integer keeps the value exact and gives the byte-order function
        // an integer to work on.
        std::memcpy(&bits, &x, 8);
        qToLittleEndian(bits, r);
        std::memcpy(&bits, &y, 8);
        qToLittleEndian(bits, r + 8);
        qToLittleEndian<qint32>(n.state, r + 16);
        out.append(r, 24);
    }
    return out;
}

// The text and the count come separately, and the count as a string, so that a test can make them
// disagree or pass a count out of range.
QDomElement compressedElement(QDomDocument& doc, const QByteArray& nodesText, const QString& count)
{
    QDomElement e = doc.createElement(QStringLiteral("Object"));
    e.setAttribute(QStringLiteral("compressed"), 1);
    e.setAttribute(QStringLiteral("nodes_cnt"), count);
    QDomElement nodes = doc.createElement(QStringLiteral("Nodes"));
    nodes.appendChild(doc.createCDATASection(QString::fromLatin1(nodesText)));
    e.appendChild(nodes);
    return e;
}

TEST(vCurveXml, AttributesAsWritten)
{
    QDomDocument doc;
    const vCurve plain(QVector<QPointF>{{0, 0}, {1, 1}}, false);
    const QDomElement e = write(plain, doc, false);
    // An open curve without a brush, saved plain, leaves these three attributes out altogether.
    EXPECT_FALSE(e.hasAttribute(QStringLiteral("closed")));
    EXPECT_FALSE(e.hasAttribute(QStringLiteral("brush_color")));
    EXPECT_FALSE(e.hasAttribute(QStringLiteral("compressed")));
    // Colours are saved as one decimal number with alpha in the top byte: opaque black is
    // 4278190080.
    EXPECT_EQ(e.attribute(QStringLiteral("pen_color")), QString::number(0xFF000000u));
    EXPECT_EQ(e.attribute(QStringLiteral("allocation_t")), QStringLiteral("0.5"));
    EXPECT_EQ(e.attribute(QStringLiteral("type")), QString::number(0x1002400));
    const vCurve back = read(e);
    ASSERT_FALSE(back.isNull());
    EXPECT_FALSE(back->isClosed());
    EXPECT_EQ(back.penColor(), QColor(Qt::black));
    EXPECT_EQ(back.brushColor(), QColor(0, 0, 0, 0));
    EXPECT_EQ(back->changeState(), 2);

    const vCurve node(QVector<vNode>{vNode(1.23456, 7.00004, 0x21), vNode(-2.00005, 0, 1)}, true);
    const QDomElement n = write(node, doc, false);
    EXPECT_EQ(n.attribute(QStringLiteral("closed")), QStringLiteral("1"));
    const QDomElement first = n.firstChildElement(QStringLiteral("Nodes")).firstChildElement(QStringLiteral("Node"));
    // Coordinates have at most four decimals and no trailing zeros: 1.23456 becomes 1.2346 and
    // 7.00004 becomes 7.
    EXPECT_EQ(first.attribute(QStringLiteral("x")), QStringLiteral("1.2346"));
    EXPECT_EQ(first.attribute(QStringLiteral("y")), QStringLiteral("7"));
    // The state is saved in decimal, so 0x21 reads 33.
    EXPECT_EQ(first.attribute(QStringLiteral("state")), QStringLiteral("33"));
    // Half away from zero.
    EXPECT_EQ(first.nextSiblingElement().attribute(QStringLiteral("x")), QStringLiteral("-2.0001"));
}

TEST(vCurveXml, CompressedBlockIsTheRecordsOfTheFormat)
{
    QDomDocument doc;
    const QVector<vNode> nodes = {vNode(0, 0, 1)};
    const QDomElement e = write(vCurve(nodes, false), doc, true);
    EXPECT_EQ(e.attribute(QStringLiteral("compressed")), QStringLiteral("1"));
    EXPECT_EQ(e.attribute(QStringLiteral("nodes_cnt")), QStringLiteral("1"));
    const QDomNode cdata = e.firstChildElement(QStringLiteral("Nodes")).firstChild();
    ASSERT_TRUE(cdata.isCDATASection());
    const QByteArray text = cdata.toCDATASection().data().toLatin1();
    EXPECT_FALSE(text.contains('\n'));
    const QByteArray packed = QByteArray::fromBase64(text);
    ASSERT_GE(packed.size(), 4);
    // qCompress() puts the unpacked size in front as four big-endian bytes; one record makes it
    // 24.
    EXPECT_EQ(qFromBigEndian<quint32>(packed.constData()), 24u);
    // Both coordinates are 0.0, which is sixteen zero bytes, followed by the state 1 and the
    // padding. The length has to be given, as the literal contains zero bytes.
    const QByteArray expected = QByteArray(16, '\0') + QByteArray("\x01\0\0\0\0\0\0\0", 8);
    EXPECT_EQ(qUncompress(packed), expected);
    // Holds the helper to the same hand-written bytes, because the tests of damaged blocks rely on
    // it.
    EXPECT_EQ(records(nodes), expected);
}

TEST(vCurveXml, RoundTripsKeepNodesStatesAndAttributes)
{
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-500, 500);
    for (bool compressed : {false, true}) {
        for (int round = 0; round < 6; ++round) {
            QVector<vNode> nodes;
            // The counts are 1, 8, 15, 22, 29 and 36. The states go up to 0x2FF, so some have bits
            // above the low byte.
            const int count = 1 + round * 7;
            for (int i = 0; i < count; ++i)
                nodes.append(vNode(u(rng), u(rng), int(rng() % 0x300)));
            vCurve curve(nodes, round % 2 == 1, QColor(10, 20, 30, 40), QColor(50, 60, 70, 80));
            curve.setThickness(1.25);
            curve.setThicknessFuncEnbl(round % 3 != 0);
            curve->setAllocationT(0.125);
            curve->setCaption(QStringLiteral("c%1").arg(round));
            QDomDocument doc;
            const vCurve back = read(write(curve, doc, compressed));
            ASSERT_FALSE(back.isNull());
            // The update after reading drops a closing repeat; these random nodes have none.
            ASSERT_EQ(back->nodesCount(), count);
            for (int i = 0; i < count; ++i) {
                const vNode& a = nodes[i];
                const vNode& b = back->nodes()[i];
                if (compressed) {
                    // Exact equality is right here, since the records carry the doubles bit for
                    // bit and the state whole.
                    EXPECT_EQ(b.position.x(), a.position.x());
                    EXPECT_EQ(b.position.y(), a.position.y());
                    EXPECT_EQ(b.state, a.state);
                } else {
                    // The plain form keeps four decimals and the low byte of the state: 0x123
                    // would come back as 0x23.
                    EXPECT_EQ(b.position.x(), std::round(a.position.x() * 1e4) / 1e4);
                    EXPECT_EQ(b.position.y(), std::round(a.position.y() * 1e4) / 1e4);
                    EXPECT_EQ(b.state, a.state & 0xFF);
                }
            }
            EXPECT_EQ(back->isClosed(), curve->isClosed());
            // Colours come back with their alpha.
            EXPECT_EQ(back.penColor(), QColor(10, 20, 30, 40));
            EXPECT_EQ(back.brushColor(), QColor(50, 60, 70, 80));
            EXPECT_EQ(back.thickness(), 1.25);
            EXPECT_EQ(back.isEnblThicknessFunc(), round % 3 != 0);
            EXPECT_EQ(back->allocationT(), 0.125);
            EXPECT_EQ(back->caption(), curve->caption());
            // No update is asked for between reading and counting, so readData() itself has to
            // leave the pieces up to date.
            EXPECT_EQ(back->segmentsCount(), curve->getSegments().size());
        }
    }
}

// Coordinates so large that scaling them for the rounding to four decimals
// overflows still save as themselves in the plain form: the compressed form
// and the old stream read them, and a saved "inf" would never read back.
TEST(vCurveXml, HugeCoordinatesSurviveThePlainForm)
{
    const double largest = std::numeric_limits<double>::max();
    // 1e305 times 10000 is 1e309, past the largest double of about 1.8e308, and 3.5e304 overflows
    // likewise. The value near 1.4e97 does not, but lies far beyond 2^52.
    const QVector<vNode> nodes = {vNode(-largest, 0, 1), vNode(1e305, -3.5e304, 1), vNode(-1.4418437029230535e+97, 2, 1)};
    const vCurve curve(nodes, false);
    QDomDocument doc;
    const QDomElement element = write(curve, doc, false);
    for (QDomElement e = element.firstChildElement(QStringLiteral("Nodes")).firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        EXPECT_FALSE(e.attribute(QStringLiteral("x")).contains(QLatin1String("inf"))) << e.attribute(QStringLiteral("x")).toStdString();
        EXPECT_FALSE(e.attribute(QStringLiteral("y")).contains(QLatin1String("inf"))) << e.attribute(QStringLiteral("y")).toStdString();
    }
    const vCurve back = read(element);
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back->nodesCount(), nodes.size());
    // Past 2^52 a double holds no fraction: the rounding leaves it as it is.
    for (int i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(back->nodes()[i].position.x(), nodes[i].position.x()) << i;
        EXPECT_EQ(back->nodes()[i].position.y(), nodes[i].position.y()) << i;
    }
}

// A coordinate read from a file saves as a value that reads back as itself,
// so that a second save writes the same text. Rounding to four decimals
// holds that up to 2^51 / 10000; past it the scaled value is too coarse
// ("291923032055.9686" rounded to "…9687", a change made by the save alone)
// and the coordinate is written as it is.
TEST(vCurveXml, PlainCoordinatesSaveWhatTheNextReadKeeps)
{
    struct Case
    {
        const char* inFile;
        const char* saved;
    };
    // 2^51 / 10000 is 225179981368.5248, so the third value is the last that is still rounded and
    // the ones after it are written as they are. Near 2.9e13 doubles lie 1/256 apart, so there two
    // decimals are enough to name the same double.
    const Case cases[] = {
        {"1.23456", "1.2346"},
        {"-7.77777", "-7.7778"},
        {"225179981368.5247", "225179981368.5247"},
        {"291923032055.9686", "291923032055.9686"},
        {"-982917990410.7247", "-982917990410.7247"},
        {"28991416886277.1270", "28991416886277.13"},
    };
    // Joins the coordinates in node order, x before y, into one string, so that a single
    // comparison covers the whole curve.
    const auto nodeTexts = [](const QDomElement& curve) {
        QStringList out;
        for (QDomElement e = curve.firstChildElement(QStringLiteral("Nodes")).firstChildElement(); !e.isNull();
             e = e.nextSiblingElement())
            out << e.attribute(QStringLiteral("x")) << e.attribute(QStringLiteral("y"));
        return out.join(QLatin1Char(' ')).toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inFile);
        const double v = QString::fromLatin1(c.inFile).toDouble();
        // The value stands once as an x and once as a y, so both coordinates are tested.
        const vCurve curve(QVector<vNode>{vNode(v, 1, 1), vNode(2, v, 1)}, false);
        QDomDocument doc;
        const QDomElement first = write(curve, doc, false);
        const std::string saved = c.saved;
        EXPECT_EQ(nodeTexts(first), saved + " 1 2 " + saved);
        const vCurve back = read(first);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(nodeTexts(write(back, doc, false)), nodeTexts(first));
    }
}

// A read drops a closed curve's last corner that lies on its first, and the
// plain form rounds to four decimals: in either form a save must write what
// the next read keeps, so that a second save writes the same text.
TEST(vCurveXml, AClosedCurveSavesTheSameTextTwice)
{
    struct Case
    {
        const char* name;
        QVector<vNode> nodes;
        int plain;      // nodes written in the plain form
        int compressed; // and in the compressed one
    };
    // 5e-5 rounds up to 0.0001 and 1.49e-4 rounds down to it, so in the plain form such a last
    // node meets the first. Unrounded they are about 1e-4 apart on each axis and stay two nodes.
    const QVector<vNode> square = {vNode(5e-5, 5e-5, 65), vNode(10, 0, 65), vNode(10, 10, 65)};
    // The repeats added to this triangle are at most 3e-5 from its first node, which counts as
    // lying on it even without rounding, so the compressed form drops them as well.
    const QVector<vNode> triangle = {vNode(0, 0, 1), vNode(10, 0, 1), vNode(10, 10, 1)};
    // Repeats are dropped from the end, one after another, until a node stands apart. A spline
    // node stays even where it rounds onto the first.
    const Case cases[] = {
        {"last rounds onto first", square + QVector<vNode>{vNode(1.49e-4, 1.49e-4, 65)}, 3, 4},
        {"last two round onto first", square + QVector<vNode>{vNode(1.4e-4, 6e-5, 1), vNode(1.45e-4, 1.45e-4, 1)}, 3,
         5},
        {"last stays apart", square + QVector<vNode>{vNode(3e-4, 3e-4, 65)}, 4, 4},
        {"last a spline node", square + QVector<vNode>{vNode(1.49e-4, 1.49e-4, 3)}, 4, 4},
        {"last three lie on first",
         triangle + QVector<vNode>{vNode(1e-5, 0, 1), vNode(2e-5, 0, 1), vNode(3e-5, 0, 1)}, 3, 3},
        {"last lies on first, the one before apart",
         triangle + QVector<vNode>{vNode(0, 5, 1), vNode(0, 2e-5, 1)}, 4, 4},
    };
    const auto text = [](const QDomElement& e) {
        QString out;
        QTextStream stream(&out);
        e.save(stream, 0);
        return out;
    };
    for (const Case& c : cases) {
        for (const bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (compressed ? ", compressed" : ", plain"));
            const int written = compressed ? c.compressed : c.plain;
            const vCurve curve(c.nodes, true);
            // Building the curve keeps each node it is given, so any node missing below was
            // dropped by the save.
            ASSERT_EQ(curve->nodesCount(), c.nodes.size());
            QDomDocument doc;
            const QDomElement first = write(curve, doc, compressed);
            const QDomElement list = first.firstChildElement(QStringLiteral("Nodes"));
            // The compressed form has a single CDATA child whatever the number of nodes, so its
            // count comes from the attribute.
            EXPECT_EQ(compressed ? first.attribute(QStringLiteral("nodes_cnt")).toInt() : list.childNodes().count(),
                      written);
            const vCurve back = read(first);
            ASSERT_FALSE(back.isNull());
            EXPECT_EQ(back->nodesCount(), written);
            EXPECT_EQ(text(write(back, doc, compressed)), text(first));
        }
    }
}

// A node that is no finite number could not be read back in either form:
// it is never written, and what is written reads back.
TEST(vCurveXml, NodesThatAreNoFiniteNumbersAreNeverWritten)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QPointF bad[] = {{inf, 0}, {0, -inf}, {nan, 1}, {1, nan}};
    for (const QPointF& p : bad) {
        for (const bool compressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << p.x() << ", " << p.y() << (compressed ? ", compressed" : ", plain"));
            // The bad node stands between two good ones, so neither the start nor the end of the
            // list hides it.
            const vCurve curve(QVector<vNode>{vNode(0, 0, 1), vNode(p, 1), vNode(5, 5, 1)}, false);
            QDomDocument doc;
            const QDomElement e = write(curve, doc, compressed);
            QString all;
            QTextStream stream(&all);
            e.save(stream, 0);
            EXPECT_FALSE(all.contains(QLatin1String("inf"), Qt::CaseInsensitive)) << all.toStdString();
            EXPECT_FALSE(all.contains(QLatin1String("nan"), Qt::CaseInsensitive)) << all.toStdString();
            // In the compressed form a bad coordinate is no readable text, so this read is what
            // would reveal it there.
            EXPECT_FALSE(read(e).isNull()) << all.toStdString();
        }
    }
}

TEST(vCurveXml, ThroughTheFactory)
{
    const vCurve curve(QVector<vNode>{vNode(1, 2, 1), vNode(3, 4, 4), vNode(5, 6, 4), vNode(7, 8, 1)}, false);
    const TGraphicsBase copy = TObjects::duplicate(curve);
    ASSERT_FALSE(copy.isNull());
    // The type is checked before the copy is taken as a curve in the next line.
    ASSERT_EQ(copy->objectType(), 0x1002400u);
    EXPECT_EQ(vCurve(copy)->nodes(), curve->nodes());
}

TEST(vCurveXml, BrokenNodeDataFailsTheRead)
{
    QDomDocument doc;
    const QByteArray good = qCompress(records({vNode(1, 2, 1), vNode(3, 4, 1)})).toBase64();
    QByteArray lying = qCompress(records({vNode(1, 2, 1)}));
    // Overwrites the size that qCompress() put in front with one close to 2 GB, while the data
    // behind it still holds a single record.
    qToBigEndian<quint32>(0x7FFFFFF0u, lying.data());
    const QByteArray nan = qCompress(records({vNode(std::nan(""), 2, 1)})).toBase64();
    // ok is the answer readData() must give, and nodes is the number of nodes the curve must hold
    // afterwards.
    struct Case { const char* name; QByteArray text; QString count; bool ok; int nodes; };
    // Counting fewer nodes than are stored reads just those counted; counting more fails, as does
    // a count below zero.
    const Case cases[] = {
        {"good", good, "2", true, 2},
        {"fewer counted than stored", good, "1", true, 1},
        {"not base64", "@@@@not*base64", "2", false, 0},
        {"not compressed", QByteArray("plain text, no zlib").toBase64(), "2", false, 0},
        {"more counted than stored", good, "3", false, 0},
        {"huge count", good, "2147483647", false, 0},
        {"negative count", good, "-1", false, 0},
        {"lying length", lying.toBase64(), "1", false, 0},
        {"not a number", nan, "1", false, 0},
        {"empty", "", "0", true, 0},
    };
    for (const Case& c : cases) {
        // The curve starts with two nodes, so the failing cases, which expect none, also show that
        // a failed read does not leave the old ones in place.
        vCurve curve(QVector<QPointF>{{9, 9}, {8, 8}}, false);
        StorageData storage;
        EXPECT_EQ(curve->readData(compressedElement(doc, c.text, c.count), &storage), c.ok) << c.name;
        EXPECT_EQ(curve->nodesCount(), c.nodes) << c.name;
    }
    // A record cut short keeps zeros in its missing bytes.
    const QByteArray shortRecord = qCompress(records({vNode(1, 2, 1), vNode(3, 4, 1)}).left(32)).toBase64();
    // The cut at 32 bytes leaves one record of 24 and 8 bytes of the next, which is just its x: 3
    // survives, while y and the state read as zero.
    vCurve cut(0);
    StorageData storage;
    ASSERT_TRUE(cut->readData(compressedElement(doc, shortRecord, "2"), &storage));
    ASSERT_EQ(cut->nodesCount(), 2);
    EXPECT_EQ(cut->nodes()[1].position, QPointF(3, 0));
    EXPECT_EQ(cut->nodes()[1].state, 0);

    // Plain nodes: a coordinate that is no finite number fails; missing "Nodes" reads as no nodes.
    QDomElement plain = doc.createElement(QStringLiteral("Object"));
    QDomElement list = doc.createElement(QStringLiteral("Nodes"));
    QDomElement node = doc.createElement(QStringLiteral("Node"));
    // Qt's conversion from text takes "inf" as a number, so looking for a failed conversion would
    // not be enough to refuse it.
    node.setAttribute(QStringLiteral("x"), QStringLiteral("inf"));
    list.appendChild(node);
    plain.appendChild(list);
    EXPECT_TRUE(read(plain).isNull());
    // An element without attributes or children is still a valid curve: it reads as empty, with
    // the default black pen.
    const vCurve none = read(doc.createElement(QStringLiteral("Object")));
    ASSERT_FALSE(none.isNull());
    EXPECT_EQ(none->nodesCount(), 0);
    EXPECT_EQ(none.penColor(), QColor(Qt::black));
}

// ---------------------------------------------------------------------------
// Old object stream

enum ClassIds { GroupId = 1, LineId = 2, NodeId = 3, BzId = 4, SplId = 5 };

// Describes one curve of the old stream. The defaults make a complete record, so a test sets only
// the fields it is about.
struct OldCurve
{
    bool closed = false;
    quint32 pen = 0x00FF0000u;
    // This value reads back as no brush at all, not as a colour.
    quint32 brush = 0x1FFFFFFFu;
    double thickness = 1.5;
    bool switchOn = true;
    std::function<void(StreamBuilder&)> function; // writes the function reference after its marker
    std::function<int(StreamBuilder&)> nodes;     // writes the node objects, returns their count
};

StreamBuilder oldStream(const QByteArray& version = "VR104005")
{
    // The version text matters beyond the file header, because writeCurve() asks the builder for
    // the version to decide which fields to write.
    StreamBuilder b;
    b.versionText = version;
    b.classes = {{"TGraphGroup", GroupId}, {"TLine", LineId}, {"TNodeXY", NodeId},
                 {"TBzNode", BzId}, {"TSplNode", SplId}};
    return b;
}

// The fields go out in the order the reader takes them, so a field added, moved or left out shifts
// everything behind it.
void writeCurve(StreamBuilder& b, qint32 index, const OldCurve& c)
{
    b.record(LineId, index);
    b.base("curve");
    const int v = b.version();
    for (int i = 0; i < 5; ++i)
        b.ext(123.0);
    b.ext(c.thickness);
    b.u32(c.pen);
    // The brush colour, and three bytes further down, belong only to versions above 104001; in a
    // VR104001 stream both are absent.
    if (v > 104001)
        b.u32(c.brush);
    b.u8(c.switchOn ? 1 : 0);
    // A 1 announces that an object reference follows, a 0 that there is none, and the reader
    // depends on the two agreeing.
    if (c.function) {
        b.u32(1);
        c.function(b);
    } else {
        b.u32(0);
    }
    if (v > 104001)
        b.u8(1).u8(0).u8(1);
    b.u8(c.closed ? 1 : 0);
    // The count goes before the nodes: write them into a scratch builder first.
    StreamBuilder nodes = b;
    // The scratch builder is a copy and so keeps the version and the classes; only the body is
    // emptied, or the fields written so far would appear twice.
    nodes.body.clear();
    const int count = c.nodes ? c.nodes(nodes) : 0;
    // The count is what the nodes function returned, not a tally of what it wrote, so a test can
    // announce more nodes than there are.
    b.i32(count);
    b.raw(nodes.body);
}

// An index of -1 marks a new object whose fields follow. A reference to an earlier object is a
// bare record with that object's number and no fields.
void nodeXY(StreamBuilder& b, float x, float y, qint32 index = -1)
{
    b.record(NodeId, index).u8(7).f32(x).f32(y);
}

// Four more numbers follow the position. They do not appear among the curve's nodes, but they have
// to be there for the next record to be found.
void splNode(StreamBuilder& b, float x, float y)
{
    b.record(SplId, -1).u8(7).f32(x).f32(y).f32(1).f32(2).f32(3).f32(4);
}

// Both controls are written as complete node objects behind the Bezier node's own fields, so each
// takes a number in the object table.
void bzNode(StreamBuilder& b, float x, float y, QPointF c0, QPointF c1)
{
    b.record(BzId, -1).u8(7).f32(x).f32(y);
    nodeXY(b, float(c0.x()), float(c0.y()));
    nodeXY(b, float(c1.x()), float(c1.y()));
}

TEST(vCurveOldStream, NodesBecomeCurveNodes)
{
    TempFiles files;
    StreamBuilder b = oldStream();
    OldCurve c;
    c.nodes = [](StreamBuilder& n) {
        bzNode(n, 0, 0, {5, 5}, {6, 6}); // first: only its corner
        bzNode(n, 30, 0, {10, 10}, {20, 10});
        splNode(n, 40, 5);
        nodeXY(n, 50, 0);
        return 4;
    };
    writeCurve(b, -1, c);
    OpenReader r(files.write(b.build()));
    ASSERT_TRUE(r.valid);
    TGraphicsPersistent object;
    ASSERT_TRUE(r.reader.readObject(object));
    ASSERT_EQ(object->objectType(), 0x1002400u);
    const vCurve curve(object);
    // Four node objects become six curve nodes: the second Bezier node puts its controls before
    // its corner, as they shape the piece leading up to it.
    const QVector<vNode> expected = {vNode(0, 0, 1), vNode(10, 10, 4), vNode(20, 10, 4), vNode(30, 0, 1),
                                     vNode(40, 5, 3), vNode(50, 0, 1)};
    EXPECT_EQ(curve->nodes(), expected);
    EXPECT_EQ(curve->getSegments().first().type, vSegment::Cubic);
    EXPECT_EQ(curve.thickness(), 1.5);
    // The pen was written with a top byte of zero and still comes back opaque.
    EXPECT_EQ(curve.penColor(), QColor(QRgb(0xFFFF0000u)));
    // A brush of "no colour" stays without fill.
    EXPECT_EQ(curve.brushColor(), QColor(0, 0, 0, 0));
    EXPECT_TRUE(curve.isEnblThicknessFunc());
    EXPECT_EQ(curve->caption(), QStringLiteral("curve"));
    // One cubic from x 0 to 30, then two pieces that meet at the spline node.
    EXPECT_EQ(curve->segmentsCount(), 3);
}

TEST(vCurveOldStream, VersionsColoursAndClosing)
{
    TempFiles files;
    for (const QByteArray& version : {QByteArray("VR104001"), QByteArray("VR104005")}) {
        StreamBuilder b = oldStream(version);
        OldCurve c;
        c.closed = true;
        c.pen = 0xAB00FF00u; // the top byte is no alpha
        c.brush = 0x000000FFu;
        c.nodes = [](StreamBuilder& n) {
            nodeXY(n, 0, 0);
            nodeXY(n, 10, 0);
            nodeXY(n, 10, 10);
            nodeXY(n, 0, 0); // a repeat of the first, dropped when the curve is updated
            return 4;
        };
        writeCurve(b, -1, c);
        OpenReader r(files.write(b.build()));
        TGraphicsPersistent object;
        ASSERT_TRUE(r.reader.readObject(object)) << version.constData();
        const vCurve curve(object);
        EXPECT_TRUE(curve->isClosed());
        EXPECT_EQ(curve->nodesCount(), 3);
        EXPECT_EQ(curve.penColor(), QColor(0, 255, 0));
        // The older stream has no place for a brush colour, so the curve has none there, although
        // c.brush is set for both versions.
        EXPECT_EQ(curve.brushColor(), version == "VR104001" ? QColor(0, 0, 0, 0) : QColor(0, 0, 255));
    }
}

TEST(vCurveOldStream, NodeObjectsKeepTheObjectNumbering)
{
    // Table: curve 0; the corner node 1 (no object of its own); the Bezier
    // node's two controls 2 and 3, then the Bezier node itself 4 (none of
    // its own either); the second curve 5, whose Bezier node takes both its
    // controls from the first curve's by reference.
    TempFiles files;
    StreamBuilder b = oldStream();
    OldCurve first;
    first.nodes = [](StreamBuilder& n) {
        nodeXY(n, 0, 0);
        bzNode(n, 3, 0, {1, 1}, {2, 1});
        return 2;
    };
    writeCurve(b, -1, first);
    OldCurve second;
    second.nodes = [](StreamBuilder& n) {
        nodeXY(n, 5, 5);
        n.record(BzId, -1).u8(7).f32(9).f32(5);
        // The controls are named in the opposite order, 3 before 2, so the second curve must have
        // (2, 1) ahead of (1, 1).
        n.record(NodeId, 3);
        n.record(NodeId, 2);
        return 2;
    };
    writeCurve(b, -1, second);
    // These bare records stand after both curves and only refer back; what each one yields shows
    // which number an object was given.
    b.record(LineId, 5);
    b.record(NodeId, 3);
    b.record(NodeId, 2);
    b.record(NodeId, 4);
    OpenReader r(files.write(b.build()));
    TGraphicsPersistent a, c, ref, control1, control0, node;
    ASSERT_TRUE(r.reader.readObject(a));
    ASSERT_TRUE(r.reader.readObject(c));
    EXPECT_EQ(vCurve(a)->nodesCount(), 4);
    const QVector<vNode> expected = {vNode(5, 5, 1), vNode(2, 1, 4), vNode(1, 1, 4), vNode(9, 5, 1)};
    EXPECT_EQ(vCurve(c)->nodes(), expected);
    ASSERT_TRUE(r.reader.readObject(ref));
    // Compares the handles: the reference must lead to the second curve itself, not to an equal
    // one.
    EXPECT_EQ(ref, c);
    ASSERT_TRUE(r.reader.readObject(control1));
    ASSERT_EQ(control1->objectType(), 0x1000800u);
    EXPECT_EQ(TNodeXY(control1)->point(), QPointF(2, 1));
    ASSERT_TRUE(r.reader.readObject(control0));
    ASSERT_EQ(control0->objectType(), 0x1000800u);
    EXPECT_EQ(TNodeXY(control0)->point(), QPointF(1, 1));
    // A node the curve read by itself has no object to refer to.
    EXPECT_FALSE(r.reader.readObject(node));
}

TEST(vCurveOldStream, BrokenCurvesFail)
{
    TempFiles files;
    // warning is null where only the failure counts and no message is looked for.
    struct Case { const char* name; std::function<void(StreamBuilder&)> build; const char* warning; };
    const Case cases[] = {
        {"unknown node class",
         [](StreamBuilder& b) {
             OldCurve c;
             c.nodes = [](StreamBuilder& n) {
                 n.record(GroupId, -1).u8(0).f32(0).f32(0);
                 return 1;
             };
             writeCurve(b, -1, c);
         },
         "undef node class index"},
        {"function is the curve itself",
         [](StreamBuilder& b) {
             OldCurve c;
             // Number 0 is the curve still being read, so accepting it would make a curve its own
             // width function.
             c.function = [](StreamBuilder& f) { f.record(LineId, 0); };
             writeCurve(b, -1, c);
         },
         nullptr},
        {"control node is no node",
         [](StreamBuilder& b) {
             OldCurve c;
             c.nodes = [](StreamBuilder& n) {
                 nodeXY(n, 0, 0);
                 // Both controls refer to number 0, which exists but is the curve and not a node,
                 // so a check that the number is known would not catch it.
                 n.record(BzId, -1).u8(0).f32(3).f32(0).record(LineId, 0).record(LineId, 0);
                 return 2;
             };
             writeCurve(b, -1, c);
         },
         nullptr},
        {"node count beyond the file",
         [](StreamBuilder& b) {
             OldCurve c;
             c.nodes = [](StreamBuilder& n) {
                 // One node is written under a count of 2^31 - 1, so the reader must fail when the
                 // data ends instead of relying on the count.
                 nodeXY(n, 0, 0);
                 return 0x7FFFFFFF;
             };
             writeCurve(b, -1, c);
         },
         nullptr},
        {"coordinate is no number",
         [](StreamBuilder& b) {
             OldCurve c;
             c.nodes = [](StreamBuilder& n) {
                 nodeXY(n, std::nanf(""), 0);
                 return 1;
             };
             writeCurve(b, -1, c);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        // The log is made anew for each case, before the read, so a warning found in it belongs to
        // this case.
        WarningLog log;
        StreamBuilder b = oldStream();
        c.build(b);
        OpenReader r(files.write(b.build()));
        TGraphicsPersistent object;
        EXPECT_FALSE(r.reader.readObject(object)) << c.name;
        if (c.warning) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.warning))) << c.name << log.all().toStdString();
        }
    }

    // A function that is a curve of its own is attached, with its switch off.
    StreamBuilder b = oldStream();
    OldCurve outer;
    // The inner curve is written in the middle of the outer one, between the marker and the fields
    // after it, by calling writeCurve() again on the same builder.
    outer.function = [](StreamBuilder& f) {
        OldCurve inner;
        inner.nodes = [](StreamBuilder& n) {
            nodeXY(n, 0, 1);
            nodeXY(n, 1, 2);
            return 2;
        };
        writeCurve(f, -1, inner);
    };
    writeCurve(b, -1, outer);
    OpenReader r(files.write(b.build()));
    TGraphicsPersistent object;
    ASSERT_TRUE(r.reader.readObject(object));
    const vCurve curve(object);
    ASSERT_FALSE(curve.thicknessFunc().isNull());
    // The inner curve was written with its switch on, the default, so it must have been turned off
    // when it became a width function.
    EXPECT_FALSE(curve.thicknessFunc().isEnblThicknessFunc());
    EXPECT_EQ(vCurve(curve.thicknessFunc())->nodesCount(), 2);
}

TEST(vCurveOldStream, LegacyClassesBuildCurvesAndNodes)
{
    // Five old class numbers all lead to the curve type, and the three in the loop below to the
    // type that the stream tests read as TNodeXY.
    for (int index : {3, 9, 12, 13, 14})
        EXPECT_EQ(TObjects::_create_persistent(index)->objectType(), 0x1002400u) << index;
    for (int index : {4, 11, 15})
        EXPECT_EQ(TObjects::_create_persistent(index)->objectType(), 0x1000800u) << index;
}

} // namespace
