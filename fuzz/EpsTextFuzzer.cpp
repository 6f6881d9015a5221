// Fuzz target of the reader of drawing-program clipboard text (`read_eps`):
// whatever the text, the reader ends, and every curve it hands out has at
// least two nodes, all of them at finite points of node kinds it makes.
// Seeds: the PostScript our own clipboard copy writes (both forms, from a
// rendered form), and curve paths of the curve writer in that envelope.

#include "FuzzSupport.h"

#include "geometry/vCurve.h"
#include "model/ExportParams.h"
#include "model/TLrSection.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "project/ipsstream.h"
#include "project/vExportEPS.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"

#include <QRectF>
#include <QTextStream>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

QByteArray written(const TGraphicsBase& root, ExportFileFormat format, const QRectF& area)
{
    QByteArray bytes;
    {
        // The inner block ends the stream before bytes is returned; its destructor flushes the
        // text still buffered, which would otherwise be missing from the result.
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        ExportParams params(format, true, 300, area, QImage::Format_ARGB32, Qt::white);
        params.reduceDetails = 300;
        vExportEPS writer(root, area, params, 1.0, false);
        writer.process(&stream);
    }
    return bytes;
}

// A rendered form of a few lines in a section of a document.
TLrSection renderedForm(vDocument& document)
{
    TLrSection section;
    document.setModel(section);
    // This scope ends with the function, so writeSeeds opens its own on the same document before
    // it measures and writes the section.
    CurrentDocumentScope scope(document);
    TFreeMesh mesh(QRectF(20, 30, 120, 60));
    TLinearStrokesTemplate lines;
    lines->interval = 12;
    lines->angle = 30;
    mesh->addTemplate(lines);
    section->add(mesh);
    mesh->setOwner(section);
    RenderStrokesData ctx;
    // Pixels per point: 300 dots per inch over 72 points per inch, about 4.17. The 300 matches the
    // one that written() passes to the export.
    ctx.resolution = 300.0 / 72.0;
    ctx.stepMask = 63;
    mesh->buildStrokes(&ctx);
    return section;
}

// Puts three curves, an open line, a closed box and a cubic wave, into a minimal hand-written
// envelope. This gives small seeds that hold path operators without the rest of a full export.
QByteArray curvesText(ExportFileFormat format)
{
    QByteArray body;
    {
        QTextStream out(&body);
        const ExportParams params(format, false, 300, QRectF(0, 0, 100, 100), QImage::Format_ARGB32, Qt::white);
        vCurve line(QPointF(10, 10), QPointF(90, 40));
        line->exportEPS(&out, params);
        vCurve box(QRectF(5, 5, 50, 25), QColor(0, 0, 0), QColor(255, 0, 0));
        box->setClosed(true);
        box->exportEPS(&out, params);
        // One cubic piece: a corner, two controls, a corner. The controls pull to opposite sides,
        // so the wave leaves the declared box of 0 to 100: at t = 0.75 its y is 90 * 0.0625 * 0.75
        // - 90 * 0.25 * 0.5625, about -8.4.
        vCurve wave(QVector<vNode>{vNode(0, 0, vNode::Corner), vNode(10, 30, vNode::Control),
                                   vNode(30, -30, vNode::Control), vNode(40, 0, vNode::Corner)},
                    false);
        wave->exportEPS(&out, params);
    }
    return QByteArray("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 100 100\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n") + body
           + "%%PageTrailer\n%%Trailer\n%%EOF\n";
}

bool writeSeeds(const QString& dir)
{
    vDocument document(QSizeF(100, 80), 300);
    const TLrSection section = renderedForm(document);
    CurrentDocumentScope scope(document);
    // Taken once, so that both full exports cover the same area.
    const QRectF area = section->boundingRect();
    bool ok = fuzzsupport::writeSeed(dir, QStringLiteral("form.eps"), written(section, ExportEPS, area));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("form.ai"), written(section, ExportAI, area));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("curves-eps.txt"), curvesText(ExportEPS));
    ok &= fuzzsupport::writeSeed(dir, QStringLiteral("curves-ai.txt"), curvesText(ExportAI));
    QByteArray dictionary;
    // Envelope marks, operators with the space that parts them from their operands, number forms
    // (2#101 is 5 in base 2, 1e3 has an exponent, -.5 lacks the leading zero) and single brackets,
    // which let the fuzzer build unbalanced nesting.
    for (const char* word : {"%!PS-Adobe-3.0", "%%BoundingBox:", "%%EndProlog", "%%BeginSetup", "%%EndSetup",
                             "%%Trailer", "%%PageTrailer", " m", " l", " c", " v", " y", " f", " S", " clp",
                             " *u", " Xa", " scale", " translate", "2#101", "1e3", "-.5", "(", ")", "<", ">"})
        dictionary += fuzzsupport::dictionaryEntry(QByteArray(word));
    // The dictionary is written only when every seed was.
    return ok && fuzzsupport::writeDictionary(dir, dictionary);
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
    // The string is built with an explicit size, so zero bytes inside the input reach the reader
    // instead of ending the text.
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    QList<TGraphicsBase> curves;
    QRectF rect;
    // A false result does not end the test: curves handed out by a failed read are held to the
    // same rules, and ok matters only for the box at the end.
    const bool ok = read_eps(&in, curves, rect);
    for (const TGraphicsBase& item : curves) {
        const vCurve curve(item);
        // Checked before the nodes, so a curve that is empty or a lone point aborts here. The
        // message goes to stderr first, because abort ends the process and is what the fuzzer
        // records as a crash.
        if (curve->nodesCount() < 2) {
            std::fprintf(stderr, "eps_text: a curve of %d nodes\n", curve->nodesCount());
            std::abort();
        }
        // One infinite or NaN coordinate is enough to abort, and so is a node of any kind but
        // Corner or Control.
        for (const vNode& node : curve->nodes()) {
            if (!std::isfinite(node.position.x()) || !std::isfinite(node.position.y())
                || (node.kind() != vNode::Corner && node.kind() != vNode::Control)) {
                std::fprintf(stderr, "eps_text: a node at (%g, %g) of kind %d\n", node.position.x(),
                             node.position.y(), node.kind());
                std::abort();
            }
        }
    }
    // The box is judged only when the read succeeded. A width or height of zero passes, as a
    // single upright or level line may give; negative or non-finite sizes do not.
    if (ok && (!std::isfinite(rect.width()) || !std::isfinite(rect.height()) || rect.width() < 0
               || rect.height() < 0)) {
        std::fprintf(stderr, "eps_text: a text read whole gave the box (%g, %g, %g, %g)\n", rect.x(), rect.y(),
                     rect.width(), rect.height());
        std::abort();
    }
    return 0;
}
