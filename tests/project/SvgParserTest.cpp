/*
 * Feeds small SVG documents, mostly built in memory, to the parser and checks the curves, colours
 * and error codes that come out. Most tests walk a table of cases: each case is wrapped in a root
 * element where needed and parsed by a fresh parser, and the resulting curves are read back as
 * nodes. The geometry checks rest on one layout, in which cubic pieces share their end corners, so
 * a curve of n pieces has 3n + 1 nodes. Parsing adds to the parser's list of curves, so a parser
 * used twice must be judged by its running total.
 */
#include "project/vSVGParser.h"

#include "geometry/vCurve.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <functional>

namespace {

// The attributes land on the root element, so a case can set its own page size and view box. The
// default has no view box, which makes one user unit one pixel.
QByteArray svg(const QByteArray& body, const QByteArray& attributes = "width=\"200\" height=\"200\"")
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" " +
           attributes + ">\n" + body + "\n</svg>\n";
}

QVector<vNode> nodesOf(const TGraphicsBase& object)
{
    return vCurve(object)->nodes();
}

// A point of the cubic piece that starts at node `first` (a corner), at t.
QPointF cubicAt(const QVector<vNode>& nodes, int first, double t)
{
    // Needs first + 3 to be a valid index, so callers loop while that holds.
    const QPointF p0 = nodes[first].position, p1 = nodes[first + 1].position, p2 = nodes[first + 2].position,
                  p3 = nodes[first + 3].position;
    const double s = 1 - t;
    // Cubic Bernstein weights: t = 0 gives p0, t = 1 gives p3, and t = 0.5 weighs the four points
    // 1/8, 3/8, 3/8, 1/8.
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

// Every node sits where its kind says: a corner, then control, control,
// corner per cubic piece.
void expectCubicKinds(const QVector<vNode>& nodes)
{
    // One piece has 4 nodes, two have 7, four have 13: always one more than a multiple of three. A
    // failure here returns from this helper only, and the calling test goes on.
    ASSERT_EQ(nodes.size() % 3, 1);
    for (int i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i].kind(), i % 3 == 0 ? vNode::Corner : vNode::Control) << "node " << i;
}

// The largest distance from `centre` minus `radius` over points of every
// piece (16 samples a piece).
double worstCircleError(const QVector<vNode>& nodes, QPointF centre, double radius)
{
    // With fewer than four nodes no piece is sampled and the result is 0, a perfect score, so the
    // node count has to be checked before this is called.
    double worst = 0;
    // Steps by three, not four, because the last corner of one piece is the first corner of the
    // next.
    for (int first = 0; first + 3 < nodes.size(); first += 3)
        for (int k = 0; k <= 16; ++k) {
            const QPointF p = cubicAt(nodes, first, k / 16.0);
            worst = std::max(worst, std::abs(std::hypot(p.x() - centre.x(), p.y() - centre.y()) - radius));
        }
    return worst;
}

// One body that must give exactly one curve. The check runs last, after node count, node kinds and
// closedness have been looked at.
struct ShapeCase
{
    const char* name;
    QByteArray body;
    // Exact node count, or -1 where the number of pieces is left to the parser; then only the
    // minimum of four nodes is required.
    int nodes;
    bool closed;
    std::function<void(const QVector<vNode>&)> check;
};

TEST(SvgParser, ShapesBecomeCubicPiecesInDocumentPixels)
{
    const QVector<ShapeCase> cases = {
        {"two cubics", "<path d=\"M 10 10 C 20 0 30 0 40 10 C 50 20 60 20 70 10\" stroke=\"black\"/>", 7, false,
         [](const QVector<vNode>& n) {
             const QPointF expected[] = {{10, 10}, {20, 0}, {30, 0}, {40, 10}, {50, 20}, {60, 20}, {70, 10}};
             for (int i = 0; i < 7; ++i)
                 EXPECT_EQ(n[i].position, expected[i]) << "node " << i;
         }},
        {"open polyline of three points", "<polyline points=\"0,0 30,0 30,60\" fill=\"none\" stroke=\"black\"/>", 7,
         false,
         [](const QVector<vNode>& n) {
             // Straight pieces keep their controls on the thirds of the line.
             const QPointF expected[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 20}, {30, 40}, {30, 60}};
             // Compared with a tolerance, since thirds of a length need not be exact in floating
             // point.
             for (int i = 0; i < 7; ++i) {
                 EXPECT_NEAR(n[i].position.x(), expected[i].x(), 1e-9) << "node " << i;
                 EXPECT_NEAR(n[i].position.y(), expected[i].y(), 1e-9) << "node " << i;
             }
         }},
        {"rect", "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>", 13, true,
         [](const QVector<vNode>& n) {
             // Four sides make 4 * 3 + 1 = 13 nodes, with corners at 0, 3, 6, 9 and 12. The start
             // corner appears again at the end because the closing side is a piece of its own.
             const QPointF corners[] = {{10, 20}, {40, 20}, {40, 60}, {10, 60}, {10, 20}};
             for (int i = 0; i < 5; ++i)
                 EXPECT_EQ(n[3 * i].position, corners[i]) << "corner " << i;
         }},
        {"circle", "<circle cx=\"100\" cy=\"80\" r=\"50\"/>", -1, true,
         [](const QVector<vNode>& n) {
             // Allows 0.05 pixels on a radius of 50. A cubic quarter circle strays by about 0.027
             // % of the radius, some 0.014 pixels, so it passes while coarser pieces do not.
             EXPECT_LT(worstCircleError(n, {100, 80}, 50), 50 * 1e-3);
             EXPECT_EQ(n.last().position, n.first().position);
             // No piece is a closing stub of rounding noise.
             for (int first = 0; first + 3 < n.size(); first += 3) {
                 const QPointF chord = n[first + 3].position - n[first].position;
                 // A quarter of this circle has a chord of about 70.7, whereas a stub left by
                 // rounding would be close to 0; 10 lies well between them.
                 EXPECT_GT(std::hypot(chord.x(), chord.y()), 10.0) << "piece at " << first;
             }
         }},
        {"arc", "<path d=\"M 0 100 A 50 50 0 0 1 100 100\" fill=\"none\" stroke=\"black\"/>", -1, false,
         [](const QVector<vNode>& n) {
             // The ends are 100 apart and the radius is 50, so the arc is exactly half a circle
             // and its centre is the midpoint of the ends.
             EXPECT_LT(worstCircleError(n, {50, 100}, 50), 50 * 1e-3);
             EXPECT_EQ(n.first().position, QPointF(0, 100));
             EXPECT_NEAR(n.last().position.x(), 100, 1e-9);
             EXPECT_NEAR(n.last().position.y(), 100, 1e-9);
             // Sweeping with the angle in a y-down drawing goes over the top.
             double top = 1e9;
             for (int first = 0; first + 3 < n.size(); first += 3)
                 for (int k = 0; k <= 16; ++k)
                     top = std::min(top, cubicAt(n, first, k / 16.0).y());
             // The centre is at y = 100, so the top lies at 100 - 50 = 50. Swept the other way,
             // the arc would never rise above y = 100.
             EXPECT_NEAR(top, 50, 0.05);
         }},
        {"nested transforms",
         "<g transform=\"translate(100,50)\"><g transform=\"rotate(90)\"><path d=\"M 1 1 L 4 1\" "
         "transform=\"scale(2,3)\"/></g></g>",
         4, false,
         [](const QVector<vNode>& n) {
             // scale, then rotate by 90 degrees ((x, y) -> (-y, x)), then translate.
             auto map = [](QPointF p) {
                 // The innermost transform applies first. (1, 1) scales to (2, 3), turns to (-3,
                 // 2) and moves to (97, 52); (4, 1) ends at (97, 58). Any other order gives other
                 // points.
                 QPointF s(2 * p.x(), 3 * p.y());
                 QPointF r(-s.y(), s.x());
                 return r + QPointF(100, 50);
             };
             EXPECT_NEAR(n.first().position.x(), map({1, 1}).x(), 1e-9);
             EXPECT_NEAR(n.first().position.y(), map({1, 1}).y(), 1e-9);
             EXPECT_NEAR(n.last().position.x(), map({4, 1}).x(), 1e-9);
             EXPECT_NEAR(n.last().position.y(), map({4, 1}).y(), 1e-9);
         }},
        {"millimetre page with a view box", "<path d=\"M 0 0 L 10 10\"/>", 4, false,
         [](const QVector<vNode>& n) {
             // 100 mm wide over a 10-unit box: one unit is 10 mm = 10 / 25.4 * 96 pixels.
             const double unit = 10 / 25.4 * 96;
             // Ten units are the full 100 mm, about 377.95 pixels.
             EXPECT_NEAR(n.last().position.x(), 10 * unit, 1e-6);
             EXPECT_NEAR(n.last().position.y(), 10 * unit, 1e-6);
         }},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        vSVGParser parser;
        // The case is found by its name, so renaming it in the table means renaming it here too.
        // Otherwise it gets the default page without a view box and its line ends at 10 instead of
        // about 377.95.
        const QByteArray attributes = QByteArray(c.name) == "millimetre page with a view box"
                                          ? QByteArray("width=\"100mm\" height=\"100mm\" viewBox=\"0 0 10 10\"")
                                          : QByteArray("width=\"200\" height=\"200\"");
        // A failed ASSERT leaves the whole test, so the cases after it in the table do not run.
        ASSERT_TRUE(parser.parseData(svg(c.body, attributes))) << qPrintable(parser.errorText);
        EXPECT_EQ(parser.errorCode, 0);
        ASSERT_EQ(parser.curves.size(), 1);
        const QVector<vNode> nodes = nodesOf(parser.curves.first());
        if (c.nodes > 0) {
            ASSERT_EQ(nodes.size(), c.nodes);
        }
        // Guards the cases without a fixed count: the checks index whole pieces and take first and
        // last nodes.
        ASSERT_GE(nodes.size(), 4);
        expectCubicKinds(nodes);
        EXPECT_EQ(vCurve(parser.curves.first())->isClosed(), c.closed);
        c.check(nodes);
    }
}

// An arc without a radius is a straight line; nothing undefined is computed.
TEST(SvgParser, ArcWithoutARadiusIsALine)
{
    vSVGParser parser;
    // Only the second radius is zero; one is enough to turn the arc into a line, whatever the
    // rotation and flags say.
    ASSERT_TRUE(parser.parseData(svg("<path d=\"M 0 100 A 50 0 5 0 1 100 100\" stroke=\"black\"/>")));
    const QVector<vNode> nodes = nodesOf(parser.curves.first());
    ASSERT_EQ(nodes.size(), 4);
    EXPECT_EQ(nodes.last().position, QPointF(100, 100));
}

TEST(SvgParser, EverySubpathIsOneCurveAndHiddenPartsAreLeftOut)
{
    vSVGParser parser;
    // The first path holds three subpaths. The relative m starts from (30, 20), the end of the
    // second one, and so opens the third at (35, 25). The path inside defs, the one in the
    // undisplayed group and the lone move add no curve.
    ASSERT_TRUE(parser.parseData(svg("<path d=\"M 0 0 L 10 0 L 10 10 Z M 20 20 L 30 20 m 5 5 l 1 1\"/>"
                                     "<defs><path d=\"M 0 0 L 5 5\"/></defs>"
                                     "<g display=\"none\"><path d=\"M 0 0 L 5 5\"/></g>"
                                     "<path d=\"M 0 0\"/>")));
    ASSERT_EQ(parser.curves.size(), 3);
    EXPECT_TRUE(vCurve(parser.curves[0])->isClosed());
    // Two drawn sides and the closing one: 3 * 3 + 1 nodes.
    EXPECT_EQ(nodesOf(parser.curves[0]).size(), 10);
    EXPECT_FALSE(vCurve(parser.curves[1])->isClosed());
    EXPECT_EQ(nodesOf(parser.curves[2]).first().position, QPointF(35, 25));

    // A second parse appends to the first.
    ASSERT_TRUE(parser.parseData(svg("<path d=\"M 0 0 L 10 0 L 10 10 Z M 20 20 L 30 20 m 5 5 l 1 1\"/>")));
    EXPECT_EQ(parser.curves.size(), 6);
}

// The pen is what the stroke gives and the brush what the fill gives, both after inheritance and
// opacity.
struct ColourCase
{
    const char* name;
    QByteArray body;
    QColor pen;
    QColor brush;
};

TEST(SvgParser, ColoursAreReadChannelForChannel)
{
    // Absent paint is black with zero alpha, which differs from the opaque black of the default
    // fill only in its alpha.
    const QColor none(0, 0, 0, 0);
    // Opacities multiply down the tree: the stroke keeps 0.5 * 255, rounded to 128, and the fill
    // 0.5 * 0.5 * 255 = 63.75, rounded to 64. A fill by reference gives no brush, even where a
    // fallback colour follows the reference.
    const QVector<ColourCase> cases = {
        {"red fill only", "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/>", none, QColor(255, 0, 0)},
        {"paint after the path data", "<path d=\"M 0 0 L 10 0 L 10 10 Z\" stroke=\"#00ff00\" fill=\"#ff0000\"/>",
         QColor(0, 255, 0), QColor(255, 0, 0)},
        {"default fill is black", "<rect width=\"10\" height=\"10\"/>", none, QColor(0, 0, 0)},
        {"blue stroke, no fill", "<rect width=\"10\" height=\"10\" fill=\"none\" stroke=\"rgb(0,0,255)\"/>",
         QColor(0, 0, 255), none},
        {"inherited from a group", "<g fill=\"#102030\" stroke=\"#405060\"><rect width=\"10\" height=\"10\"/></g>",
         QColor(0x40, 0x50, 0x60), QColor(0x10, 0x20, 0x30)},
        {"style attribute", "<rect width=\"10\" height=\"10\" style=\"fill:#00ff00;stroke:#ff8000\"/>",
         QColor(255, 128, 0), QColor(0, 255, 0)},
        {"current colour", "<g color=\"#123456\"><rect width=\"10\" height=\"10\" fill=\"currentColor\"/></g>", none,
         QColor(0x12, 0x34, 0x56)},
        {"opacities", "<g opacity=\"0.5\"><rect width=\"10\" height=\"10\" fill=\"#ff0000\" fill-opacity=\"0.5\" "
                      "stroke=\"#0000ff\"/></g>",
         QColor(0, 0, 255, 128), QColor(255, 0, 0, 64)},
        {"gradient fill", "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
                          "</linearGradient></defs><rect width=\"10\" height=\"10\" fill=\"url(#g)\" stroke=\"red\"/>",
         QColor(255, 0, 0), none},
        {"gradient fill with a fallback", "<rect width=\"10\" height=\"10\" fill=\"url(#missing) #00ff00\"/>", none,
         none},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        vSVGParser parser;
        ASSERT_TRUE(parser.parseData(svg(c.body))) << qPrintable(parser.errorText);
        ASSERT_EQ(parser.curves.size(), 1);
        const vCurve curve(parser.curves.first());
        // rgba() packs each channel into 8 bits, so the comparison covers alpha and ignores finer
        // differences in how a colour was computed.
        EXPECT_EQ(curve.penColor().rgba(), c.pen.rgba())
            << qPrintable(curve.penColor().name(QColor::HexArgb)) << " pen";
        EXPECT_EQ(curve.brushColor().rgba(), c.brush.rgba())
            << qPrintable(curve.brushColor().name(QColor::HexArgb)) << " brush";
    }
}

// The bytes are the entire input, not a body to be wrapped, so a case can also break the root
// element or the XML itself.
struct BadCase
{
    const char* name;
    QByteArray bytes;
    int error;
};

TEST(SvgParser, BadFilesGiveTheirErrorAndLeaveTheCurvesAlone)
{
    // Five groups more than the depth limit, followed by a valid path, so depth is the only thing
    // wrong with the drawing.
    QByteArray deep;
    for (int i = 0; i < vSVGParser::MaxDepth + 5; ++i)
        deep += "<g>";
    deep += "<path d=\"M 0 0 L 1 1\"/>";
    for (int i = 0; i < vSVGParser::MaxDepth + 5; ++i)
        deep += "</g>";
    QByteArray manyNodes = "<path d=\"M 0 0";
    // Each nearly full circle becomes four cubic pieces.
    for (int i = 0; i < vSVGParser::MaxNodes / 12 + 10; ++i)
        manyNodes += " a1 1 0 1 1 0 1";
    manyNodes += "\"/>";
    // The cut at 60 bytes falls inside the root tag. The broken path follows a good one, whose
    // curve must not be kept either. The oversized input is nothing but spaces, so it must be
    // reported for its size and not as malformed.
    const QVector<BadCase> cases = {
        {"empty", "", vSVGParser::Malformed},
        {"not XML", "this is not a drawing", vSVGParser::Malformed},
        {"cut short", svg("<path d=\"M 0 0 L 1 1\"/>").left(60), vSVGParser::Malformed},
        {"not SVG", "<html><body/></html>", vSVGParser::Malformed},
        {"broken path data", svg("<path d=\"M 0 0 L 1 1\"/><path d=\"M 0 0 L x y\"/>"), vSVGParser::Malformed},
        {"broken transform", svg("<g transform=\"rotate(\"><path d=\"M 0 0 L 1 1\"/></g>"), vSVGParser::Malformed},
        {"no paths", svg("<g/>"), vSVGParser::NoPaths},
        {"nested too deep", svg(deep), vSVGParser::TooDeep},
        {"too many nodes", svg(manyNodes), vSVGParser::TooManyNodes},
        {"too large", QByteArray(int(vSVGParser::MaxFileBytes) + 1, ' '), vSVGParser::TooLarge},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        vSVGParser parser;
        // A curve already in the list shows whether a failed parse clears it or adds to it; the
        // count must still be 1 afterwards.
        parser.curves.append(vCurve(QPointF(1, 2), QPointF(3, 4)));
        EXPECT_FALSE(parser.parseData(c.bytes));
        EXPECT_EQ(parser.errorCode, c.error);
        EXPECT_FALSE(parser.errorText.isEmpty());
        EXPECT_EQ(parser.curves.size(), 1);
    }

    // Just inside the depth bound is still read.
    QByteArray deepEnough;
    // Together with the root element and the path, these groups nest exactly MaxDepth elements.
    for (int i = 0; i < vSVGParser::MaxDepth - 2; ++i)
        deepEnough += "<g>";
    deepEnough += "<path d=\"M 0 0 L 1 1\"/>";
    for (int i = 0; i < vSVGParser::MaxDepth - 2; ++i)
        deepEnough += "</g>";
    vSVGParser parser;
    EXPECT_TRUE(parser.parseData(svg(deepEnough))) << qPrintable(parser.errorText);

    // Uses the parser that has just succeeded, so the error code must be set anew by this call.
    EXPECT_FALSE(parser.parseFile(QStringLiteral("/nonexistent/drawing.svg")));
    EXPECT_EQ(parser.errorCode, vSVGParser::CannotOpen);
}

// The document points to other files in three ways: an external entity, a use element and an
// image. Each source has coordinates far from the document's own path, so a curve taken from one
// would show by its position.
TEST(SvgParser, NothingOutsideTheFileIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outside = dir.filePath(QStringLiteral("outside.svg"));
    {
        // The block closes the file at its end, which puts the bytes on disk before anything is
        // parsed.
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(svg("<path id=\"p\" d=\"M 500 500 L 600 600\"/>"));
    }
    const QString pathText = dir.filePath(QStringLiteral("path.txt"));
    {
        QFile file(pathText);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Bare path data, so that expanding the entity inside a d attribute would give a valid
        // path and not an error.
        file.write("M 500 500 L 600 600");
    }
    const QByteArray url = QUrl::fromLocalFile(outside).toEncoded();
    const QByteArray textUrl = QUrl::fromLocalFile(pathText).toEncoded();
    const QByteArray doc =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY outside SYSTEM \"" + textUrl +
        "\">\n<!ENTITY inside \"M 700 700 L 800 800\">\n]>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
        "height=\"100\">\n<path d=\"M 1 1 L 2 2\"/>\n<use xlink:href=\"" +
        url + "#p\"/>\n<image xlink:href=\"" + url +
        "\" width=\"50\" height=\"50\"/>\n<title>&outside;&inside;</title>\n</svg>\n";
    vSVGParser parser;
    // The references do not make the parse fail; they are passed over and the one path of the
    // document is still read.
    ASSERT_TRUE(parser.parseData(doc)) << qPrintable(parser.errorText);
    ASSERT_EQ(parser.curves.size(), 1);
    // The document's own path ends at x = 2, while the other sources begin at 500 or 700.
    for (const vNode& node : nodesOf(parser.curves.first()))
        EXPECT_LT(node.position.x(), 3);

    // An entity in path data stays unexpanded text, which is no path data.
    vSVGParser entityPath;
    const QByteArray inPath = "<!DOCTYPE svg [<!ENTITY outside SYSTEM \"" + textUrl +
                              "\">]><svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"&outside;\"/></svg>";
    // Failure is the proof here: had the entity been expanded, the path would have parsed and left
    // a curve.
    EXPECT_FALSE(entityPath.parseData(inPath));
    EXPECT_TRUE(entityPath.curves.isEmpty());
}

} // namespace
