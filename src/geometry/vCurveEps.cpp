// PostScript path output of a curve, for the AI and EPS writers.

#include "geometry/vCurve.h"

#include "geometry/EpsText.h"
#include "geometry/vSegment.h"
#include "model/ExportParams.h"

#include <QTextStream>

#include <cstring>

namespace {

// A line holds six plain numbers, their spaces and its operator; a number
// in the general form goes straight onto the text instead.
const int LineRoom = 6 * EpsText::PlainRoom + 16;

} // namespace

void CurveData::exportEPS(QTextStream* stream, const ExportParams& params)
{
    if (!stream)
        return;
    QTextStream& out = *stream;
    // A line of a cubic piece is about 80 bytes.
    QByteArray text;
    text.reserve(64 + 30 * nodesCount());
    if (params.format == ExportAI || params.format == ExportEPS) {
        EpsText::appendCmyk(text, penColor());
        text += " K\n1 j\n";
        text += roundCups() ? "1 J\n" : "0 J\n";
        // The width in the stream's own number form.
        EpsText::flush(stream, text);
        out << thickness() << " w\n";
        text += "[]0 d\n";
    }
    EpsText::appendCmyk(text, brushColor());
    text += " k\n";

    // After a skipped piece the next one starts a new subpath, so the path
    // never runs from a point it did not reach.
    bool needMove = true;
    vSegment s;
    int index = 0;
    // Each line is put together here and added to the text whole.
    char line[LineRoom];
    char* p = line;
    const auto number = [&](double value) {
        if (char* end = EpsText::writePlainNumber(p, value)) {
            p = end;
            return;
        }
        text.append(line, int(p - line));
        p = line;
        EpsText::appendNumber(text, value);
    };
    const auto point = [&](const QPointF& at) {
        number(at.x());
        *p++ = ' ';
        number(at.y());
    };
    const auto endLine = [&](const char* ending, int length) {
        std::memcpy(p, ending, size_t(length));
        p += length;
        text.append(line, int(p - line));
        p = line;
    };
    while (getSegment(index, s)) {
        if (s.isNan()) {
            needMove = true;
            continue;
        }
        if (needMove) {
            point(s.d);
            endLine(" m\n", 3);
            needMove = false;
        }
        const QPointF end = s.a + s.b + s.c + s.d;
        if (s.type == vSegment::Straight) {
            point(end);
            endLine(" L\n", 3);
        } else {
            // Spline pieces go out as the cubic they evaluate to.
            point(s.d + s.c / 3.0);
            *p++ = ' ';
            point(s.d + 2.0 * s.c / 3.0 + s.b / 3.0);
            *p++ = ' ';
            point(end);
            endLine(" C\n", 3);
        }
    }
    if (!isClosed())
        text += "S\n";
    else
        text += brushColor().alpha() > 0 ? "f\n" : "s\n";
    EpsText::flush(stream, text);
}
