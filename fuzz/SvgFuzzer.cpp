// Fuzz target of the SVG reader (`vSVGParser::parseData`). Whatever it
// reads must be curves of cubic pieces with finite coordinates, within the
// reader's node bound, and must survive what the import does with them. The
// seeds are drawings the program's own SVG export wrote, plus hand-made
// files of every element and attribute the reader knows.

#include "FuzzSupport.h"

#include "geometry/vCurve.h"
#include "model/ExportParams.h"
#include "model/TGraphicsGroup.h"
#include "project/vSVGParser.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Wraps a fragment in a root whose 200 by 150 size equals its `viewBox`, so one user unit is one
// pixel. The xlink namespace is declared here because a body may use `xlink:href`.
QByteArray svgFile(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" height=\"150\" viewBox=\"0 0 200 150\">\n" +
           body + "\n</svg>\n";
}

// A drawing written by the program's SVG export.
QByteArray exportedDrawing(const QList<TGraphicsBase>& curves)
{
    // The directory and the drawing in it are removed on return, so the bytes must be read out
    // before then. An empty array stands for any failure, and `writeSeeds` turns it into a failed
    // run.
    QTemporaryDir dir;
    if (!dir.isValid())
        return QByteArray();
    TGraphicsGroup group(curves);
    const QString name = dir.filePath(QStringLiteral("drawing.svg"));
    ExportParams params(ExportSVG, false, 72, QRectF(0, 0, 200, 150), QImage::Format_ARGB32, Qt::white);
    if (!group->exportTo(name, &params))
        return QByteArray();
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeSeeds(const QString& dir)
{
    QList<QByteArray> files;
    {
        // Corner, control, control, corner is one cubic piece, the same node pattern the fuzz
        // target demands of every curve read.
        vCurve wave(QVector<vNode>{{10, 10, vNode::Corner}, {30, 0, vNode::Control}, {50, 20, vNode::Control},
                                   {70, 10, vNode::Corner}},
                    false, QColor(200, 0, 0), QColor(0, 0, 0, 0));
        vCurve box(QRectF(20, 30, 80, 40), QColor(0, 0, 0), QColor(0, 128, 255));
        vCurve circle = vCurve::createCircle(QRectF(100, 50, 60, 60));
        circle.setBrushColor(QColor(10, 200, 30, 128));
        files.append(exportedDrawing({wave, box, circle}));
        files.append(exportedDrawing({vCurve(QPointF(0, 0), QPointF(190, 140))}));
    }
    files.append(svgFile("<path d=\"M 10 10 C 20 0 30 0 40 10 C 50 20 60 20 70 10\" stroke=\"black\" fill=\"none\"/>"));
    files.append(svgFile("<polyline points=\"0,0 30,0 30,60\" fill=\"none\" stroke=\"#ff0000\"/>"
                         "<polygon points=\"50,50 80,50 65,80\" fill=\"rgb(0,0,255)\"/>"));
    // `rx` without `ry` makes the reader derive the other radius, and the circle takes its colours
    // from `style` instead of attributes.
    files.append(svgFile("<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" rx=\"5\"/>"
                         "<circle cx=\"100\" cy=\"80\" r=\"50\" style=\"fill:#00ff00;stroke:#123456\"/>"
                         "<ellipse cx=\"50\" cy=\"50\" rx=\"20\" ry=\"10\"/><line x1=\"0\" y1=\"0\" x2=\"9\" y2=\"9\" "
                         "stroke=\"red\"/>"));
    // `T` reflects the control point of `Q`: 120,120 mirrored about 140,100 gives 160,80. `S`
    // follows a quadratic, so it has no cubic control point to reflect. The `m` after `z` counts
    // from the subpath's start, 0,100, and so lands on 5,105.
    files.append(svgFile("<path d=\"M 0 100 A 50 50 0 0 1 100 100 Q 120 120 140 100 T 180 100 S 190 90 195 95 "
                         "H 10 V 5 h 3 v 3 z m 5 5 l 2 2\" fill-opacity=\"0.5\" opacity=\"0.7\"/>"));
    // `currentColor` has to be inherited from the outer group's `color`. The inner `svg` is 50% of
    // 200, so 100 by 40, over a 10 by 10 box; `slice` takes the larger scale, 10 rather than 4.
    files.append(svgFile("<g transform=\"translate(100,50)\" fill=\"#102030\" color=\"#aabbcc\">"
                         "<g transform=\"rotate(30) skewX(10) matrix(1 0 0 1 3 4)\"><path transform=\"scale(2,3)\" "
                         "d=\"M 1 1 L 4 1\" stroke=\"currentColor\"/></g><svg x=\"5\" y=\"5\" width=\"50%\" "
                         "height=\"40\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMidYMid slice\">"
                         "<rect width=\"10\" height=\"10\" display=\"none\"/><rect width=\"5\" height=\"5\"/></svg></g>"));
    // The second paint has a fallback colour after its reference and the first has none; `use`
    // points at a gradient, which is not a drawable element.
    files.append(svgFile("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient>"
                         "</defs><rect width=\"10\" height=\"10\" fill=\"url(#g)\" stroke=\"url(#g) blue\"/>"
                         "<use xlink:href=\"#g\"/>"));
    files.append("<!DOCTYPE svg [<!ENTITY a \"M 0 0 L 1 1\">]>\n" + svgFile("<title>&a;&amp;&#65;</title>"
                                                                              "<path d=\"M 0 0 L 1 1\"/>"));
    bool ok = true;
    int index = 0;
    // A failure is remembered but does not stop the loop, so the remaining seeds are still
    // written. The dictionary is written only if all of them succeeded.
    for (const QByteArray& file : files) {
        ok &= !file.isEmpty();
        ok &= fuzzsupport::writeSeed(dir, QStringLiteral("drawing-%1.svg").arg(index++), file);
    }
    return ok && fuzzsupport::writeDictionary(dir, fuzzsupport::xmlDictionary(files));
}

// Aborting is what makes libFuzzer report the input as a crash and keep it.
[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "svg: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialize();
    fuzzsupport::writeSeedsIfAsked(*argc, *argv, &writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vSVGParser parser;
    const bool read = parser.parseData(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    // Success and a non-empty curve list must go together, so reporting success with nothing read
    // is a fault too.
    if (read != !parser.curves.isEmpty())
        fault("the result disagrees with the curves read");
    if (!read && (parser.errorCode == vSVGParser::NoError || parser.errorText.isEmpty()))
        fault("a failure without its error");
    int nodes = 0;
    for (const TGraphicsBase& object : parser.curves) {
        const vCurve curve(object);
        const QVector<vNode>& list = curve->nodes();
        nodes += list.size();
        // Neighbouring pieces share a corner, so n pieces have 3n + 1 nodes: 4, 7 and 10 pass, 5
        // and 6 do not. A single node also leaves remainder 1, hence the separate lower limit.
        if (list.size() < 4 || list.size() % 3 != 1)
            fault("a curve that is not whole cubic pieces");
        for (int i = 0; i < list.size(); ++i) {
            if (!std::isfinite(list[i].position.x()) || !std::isfinite(list[i].position.y()))
                fault("a coordinate that is not finite");
            if (list[i].kind() != (i % 3 == 0 ? vNode::Corner : vNode::Control))
                fault("a node of the wrong kind");
        }
    }
    // The bound covers the sum over all curves, not each curve alone.
    if (nodes > vSVGParser::MaxNodes)
        fault("more nodes than the bound");
    if (!parser.curves.isEmpty()) {
        // What the import does next: group, measure and fit the drawing.
        TGraphicsGroup group(parser.curves);
        // Finite coordinates do not ensure finite bounds: in doubles, a span from -1e308 to 1e308
        // overflows to infinity.
        const QRectF bounds = group->boundingRect();
        if (!std::isfinite(bounds.width()) || !std::isfinite(bounds.height()))
            fault("bounds that are not finite");
        fuzzsupport::saveAndReload(group);
    }
    return 0;
}
