// PostScript path output of a curve, for the AI and EPS writers.

#include "geometry/vCurve.h"

#include "geometry/EpsText.h"
#include "geometry/vSegment.h"
#include "model/ExportParams.h"

#include <QTextStream>

void CurveData::exportEPS(QTextStream* stream, const ExportParams& params)
{
    if (!stream)
        return;
    QTextStream& out = *stream;
    // A line of a cubic piece is about 80 bytes.
    QByteArray text;
    text.reserve(64 + 30 * _nodes.size());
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
    while (getSegment(index, s)) {
        if (s.isNan()) {
            needMove = true;
            continue;
        }
        if (needMove) {
            EpsText::appendPoint(text, s.d);
            text += " m\n";
            needMove = false;
        }
        const QPointF end = s.a + s.b + s.c + s.d;
        if (s.type == vSegment::Straight) {
            EpsText::appendPoint(text, end);
            text += " L\n";
        } else {
            // Spline pieces go out as the cubic they evaluate to.
            EpsText::appendPoint(text, s.d + s.c / 3.0);
            text += ' ';
            EpsText::appendPoint(text, s.d + 2.0 * s.c / 3.0 + s.b / 3.0);
            text += ' ';
            EpsText::appendPoint(text, end);
            text += " C\n";
        }
    }
    if (!isClosed())
        text += "S\n";
    else
        text += brushColor().alpha() > 0 ? "f\n" : "s\n";
    EpsText::flush(stream, text);
}
