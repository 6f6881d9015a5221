// Fuzz target of the compressed node records of curves: the input becomes a
// curve element with `compressed="1"`, read through `vEnvironment::readObject`;
// a curve that reads is measured, drawn into a path, saved and read back.
//
// Input: one byte of flags, four bytes of node count (little-endian), then the
// payload. Flags & 3 choose what the payload is:
//   0  the packed data as stored (qCompress: 4-byte big-endian size, zlib)
//   1  the node records themselves, packed here, so that the fuzzer works on
//      coordinates and states rather than on the zlib stream
//   2  the text of the element as it stands in the file (Base64 or not)
// Flag 4 closes the curve; flag 8 leaves the count attribute out.

#include "FuzzSupport.h"

#include "geometry/vCurve.h"
#include "geometry/vNode.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"

#include <QDomCDATASection>
#include <QDomDocument>
#include <QDomElement>
#include <QPainterPath>
#include <QtEndian>

#include <cstdint>
#include <cstring>

namespace {

const unsigned int CurveType = 0x1002400u;
const int HeaderBytes = 5;
const int RecordBytes = 24;

// The node records of the stored form, written from the format: x and y as
// little-endian doubles, the state as a 32-bit integer, four bytes of padding.
QByteArray records(const QVector<vNode>& nodes)
{
    QByteArray out(nodes.size() * RecordBytes, '\0');
    char* r = out.data();
    for (const vNode& n : nodes) {
        const double xy[2] = {n.position.x(), n.position.y()};
        for (int i = 0; i < 2; ++i) {
            quint64 bits;
            std::memcpy(&bits, &xy[i], 8);
            qToLittleEndian<quint64>(bits, r + 8 * i);
        }
        qToLittleEndian<qint32>(n.state, r + 16);
        r += RecordBytes;
    }
    return out;
}

QByteArray input(quint8 flags, qint32 count, const QByteArray& payload)
{
    QByteArray out(HeaderBytes, '\0');
    out[0] = char(flags);
    qToLittleEndian<qint32>(count, out.data() + 1);
    return out + payload;
}

bool writeSeeds(const QString& dir)
{
    using fuzzsupport::writeSeed;
    bool ok = true;
    const QVector<vNode> polyline = {vNode(0, 0, vNode::Corner), vNode(10, 0, vNode::Corner),
                                     vNode(10, 10, vNode::Corner | vNode::TransformLock)};
    const QVector<vNode> bezier = {vNode(0, 0, vNode::Corner), vNode(3, 5, vNode::Control),
                                   vNode(7, 5, vNode::Control), vNode(10, 0, vNode::Corner | vNode::Smooth),
                                   vNode(13, -5, vNode::Control), vNode(17, -5, vNode::Control),
                                   vNode(20, 0, vNode::Corner)};
    const QVector<vNode> spline = {vNode(0, 0, vNode::SplineNode), vNode(5, 8, vNode::SplineNode),
                                   vNode(12, -3, vNode::PassThrough), vNode(20, 0, vNode::SplineNode)};
    // The curve's own writer gives the stored form of the seeds that keep it.
    const struct { const char* name; vCurve curve; } curves[] = {
        {"circle", vCurve::createCircle(QRectF(0, 0, 10, 10))},
        {"rect", vCurve::createRect(QRectF(0, 0, 40, 20))},
        {"polyline", vCurve(new CurveData(polyline))},
        {"bezier", vCurve(new CurveData(bezier))},
        {"spline", vCurve(new CurveData(spline, true))},
    };
    for (const auto& c : curves) {
        QDomDocument doc;
        QDomElement e = doc.createElement(QStringLiteral("Curve"));
        StorageData storage;
        storage.compressCurves = true;
        c.curve->writeData(e, doc, &storage);
        const QString text = e.firstChildElement(QStringLiteral("Nodes")).text();
        const QByteArray packed = QByteArray::fromBase64(text.toLatin1());
        const qint32 count = e.attribute(QStringLiteral("nodes_cnt")).toInt();
        const quint8 closed = e.attribute(QStringLiteral("closed")).toInt() ? 4 : 0;
        const QString name = QString::fromLatin1(c.name);
        ok &= writeSeed(dir, name + QStringLiteral("-packed"), input(0 | closed, count, packed));
        ok &= writeSeed(dir, name + QStringLiteral("-text"), input(2 | closed, count, text.toLatin1()));
        ok &= writeSeed(dir, name + QStringLiteral("-records"),
                        input(1 | closed, count, qUncompress(packed)));
    }
    ok &= writeSeed(dir, QStringLiteral("bezier-records-nocount"), input(1 | 8, 0, records(bezier)));
    ok &= writeSeed(dir, QStringLiteral("empty"), input(0, 0, QByteArray()));
    return ok;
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
    if (size < size_t(HeaderBytes))
        return 0;
    const quint8 flags = data[0];
    const qint32 count = qFromLittleEndian<qint32>(data + 1);
    const QByteArray payload(reinterpret_cast<const char*>(data) + HeaderBytes, int(size) - HeaderBytes);

    QString text;
    switch (flags & 3) {
    case 0:
        text = QString::fromLatin1(payload.toBase64());
        break;
    case 1:
        text = QString::fromLatin1(qCompress(payload).toBase64());
        break;
    default:
        text = QString::fromLatin1(payload);
        break;
    }

    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("Curve"));
    element.setAttribute(QStringLiteral("type"), QString::number(CurveType));
    element.setAttribute(QStringLiteral("compressed"), 1);
    if (flags & 4)
        element.setAttribute(QStringLiteral("closed"), 1);
    if (!(flags & 8))
        element.setAttribute(QStringLiteral("nodes_cnt"), QString::number(count));
    QDomElement nodes = doc.createElement(QStringLiteral("Nodes"));
    nodes.appendChild(doc.createCDATASection(text));
    element.appendChild(nodes);
    doc.appendChild(element);

    const vCurve curve(vEnvironment::readObject(element));
    if (curve.isNull())
        return 0;
    // What the program does first with a curve from a file: bounds, length,
    // the path it draws.
    curve->boundingRect();
    curve->getLength(4);
    curve->getPath();
    fuzzsupport::saveAndReload(curve);
    return 0;
}
