// PostScript path output of a curve, for the AI and EPS writers.

#include "geometry/vCurve.h"

#include "geometry/GeometryUtils.h"
#include "geometry/vSegment.h"
#include "model/ExportParams.h"

#include <QTextStream>

namespace {

QString cmykText(const QColor& color)
{
    const QColor c = color.toCmyk();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(c.cyanF(), 0, 'g', 6)
        .arg(c.magentaF(), 0, 'g', 6)
        .arg(c.yellowF(), 0, 'g', 6)
        .arg(c.blackF(), 0, 'g', 6);
}

QString pointText(const QPointF& p)
{
    return QStringLiteral("%1 %2").arg(fmtValue(p.x(), 6, QStringLiteral("%1")),
                                       fmtValue(p.y(), 6, QStringLiteral("%1")));
}

} // namespace

void CurveData::exportEPS(QTextStream* stream, const ExportParams& params)
{
    if (!stream)
        return;
    QTextStream& out = *stream;
    if (params.format == ExportAI || params.format == ExportEPS) {
        out << cmykText(penColor()) << " K\n";
        out << "1 j\n";
        out << (roundCups() ? "1 J\n" : "0 J\n");
        out << thickness() << " w\n";
        out << "[]0 d\n";
    }
    out << cmykText(brushColor()) << " k\n";

    // After a skipped piece the next one starts a new subpath, so the path
    // never runs from a point it did not reach.
    bool needMove = true;
    for (const vSegment& s : getSegments()) {
        if (s.isNan()) {
            needMove = true;
            continue;
        }
        if (needMove) {
            out << pointText(s.d) << " m\n";
            needMove = false;
        }
        const QPointF end = s.a + s.b + s.c + s.d;
        if (s.type == vSegment::Straight) {
            out << pointText(end) << " L\n";
        } else {
            // Spline pieces go out as the cubic they evaluate to.
            out << pointText(s.d + s.c / 3.0) << ' ' << pointText(s.d + 2.0 * s.c / 3.0 + s.b / 3.0)
                << ' ' << pointText(end) << " C\n";
        }
    }
    if (!isClosed())
        out << "S\n";
    else
        out << (brushColor().alpha() > 0 ? "f\n" : "s\n");
}
