// Strokes of variable width of a free mesh written as lines, for output
// devices that cannot fill: parallel lines that follow the stroke, or one
// line zigzagging across it.

#include "rendering/TFreeMesh.h"

#include "geometry/LengthUnits.h"
#include "geometry/RoundZ.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vCurveStepper.h"
#include "geometry/vReduce.h"
#include "model/ExportParams.h"
#include "rendering/MeshStroke.h"

#include <QLineF>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

const double PointsPerMm = LengthUnits::ParameterPointsPerMillimetre;
const double CornerTolerance = 0.1;
// Either side of a corner the lines are sampled this far from it.
const double CornerStep = 0.001;
const double SamePoint = 1e-9;
// A centre offset beyond this is no bas-relief: such samples are left out.
const double MaxCentreOffset = 10.0;
const double NormalStep = 0.001;
const int MaxPasses = 10000;

// The stroke, its width function and visible parts, read the way the line
// styles read them: the normal from the curve's calculator, the width at
// t fN / (N + 1e-9).
struct LineStroke
{
    vCurveCalculator curve;
    vCurveCalculator width;
    QVector<vInterval> parts;
    int n = 0;
    int fn = 0;

    explicit LineStroke(const vCurve& stroke) : curve(stroke)
    {
        n = curve.count();
        const TGraphFunc function = stroke.thicknessFunc();
        if (!function.isNull() && dynamic_cast<CurveData*>(function.data())) {
            const vCurve f{TGraphicsBase(function)};
            if (f->segmentsCount() <= 0)
                f->updateCurve();
            width = vCurveCalculator(f);
            fn = width.count();
        }
        parts = StrokeSampler(stroke).parts();
        std::sort(parts.begin(), parts.end(), [](const vInterval& a, const vInterval& b) { return a.start < b.start; });
    }

    bool valid() const { return n > 0 && fn > 0; }

    // Point, unit normal and width function (offset, full width) at t.
    bool at(double t, QPointF& point, QPointF& normal, QPointF& function)
    {
        point = curve.getFuncXY(t);
        const QPointF raw = curve.getNormalAt(t, NormalStep);
        const double length = std::hypot(raw.x(), raw.y());
        if (!(length > 0.0) || !std::isfinite(length))
            return false;
        normal = raw / length;
        function = width.getFuncXY(t * fn / (n + 1e-9));
        return std::isfinite(point.x()) && std::isfinite(point.y()) && std::isfinite(function.x())
               && std::isfinite(function.y());
    }
};

void writeLine(QTextStream* stream, const ExportParams& params, const QTransform& transform, const vCurve& line,
               const QColor& colour)
{
    if (line->nodesCount() < 2)
        return;
    if (!transform.isIdentity())
        line->applyTransform(transform);
    line->setPenColor(colour);
    line->setClosed(false);
    line->updateCurve();
    line->exportEPS(stream, params);
}

void writeRun(QTextStream* stream, const ExportParams& params, const QTransform& transform,
              QVector<QPointF>& run, const QColor& colour)
{
    if (!run.isEmpty()) {
        // As a list of points is reduced: read as a polyline.
        const vCurve reduced = vReduce::reduceCurve(vCurve(run, false), params.reduceError, params.reduceDetails);
        writeLine(stream, params, transform, reduced, colour);
    }
    run.clear();
}

// The pairs of a round zigzag cap: from the tip out to the two sides when
// `outwards`, else back from the sides to the tip.
void appendZigzagCap(QVector<QPointF>& points, const QPointF& centre, const QPointF& tip, const QPointF& side,
                     int count, bool outwards)
{
    const RoundZ& round = RoundZ::instance();
    for (int i = 0; i <= count; ++i) {
        const int k = outwards ? i : count - i;
        const int g = int(k * 100.0 / count);
        const double f = (100 - g) / 100.0;
        const double r = round[100 - g];
        const QPointF base = tip * f + centre * (1.0 - f);
        points.append(base + side * r);
        points.append(base - side * r);
    }
}

} // namespace

void FreeMeshData::_export_stroked_lines(const vCurve& stroke, QTextStream* stream, const ExportParams& params,
                                         const QColor& colour, CurveCup, ThickCup, double)
{
    vCurveStepper stepper(stroke, 2);
    const QPointF p0 = stepper.point();
    if (!stepper.next())
        return;
    const QPointF start = 2.0 * p0 - stepper.point();
    LineStroke line(stroke);
    if (!line.valid() || line.parts.isEmpty())
        return;
    const QRectF box = line.width.bounds();
    const double widest = box.top() + box.height();
    if (!(widest > 0.0) || !std::isfinite(widest))
        return;
    // The setting counts lines per millimetre.
    const double spacing = PointsPerMm / std::max(1, int(params.linesOnMm));
    // Passes beyond half the widest width write nothing; a width read from a
    // file may be absurd, so their number stays bounded.
    const int passes = int(std::min(widest / spacing, double(MaxPasses)));
    const QTransform transform = stroke->transform() * params.transform;

    QVector<double> gaps;
    line.curve.getDerivativeGapsT(gaps, CornerTolerance);
    const QSet<double> corners(gaps.begin(), gaps.end());

    // The sample parameters of every part, the same for every pass.
    QVector<QVector<double>> samples;
    for (const vInterval& part : qAsConst(line.parts)) {
        const double u = part.start, v = part.end;
        const double perPart = exportSamples / double(line.n) * (v - u);
        int z = int(std::min(perPart, MeshStroke::MaxSamplesPerPiece * std::ceil(v - u)));
        if (z < 3)
            z = 2;
        const double q = (v - u) / z;
        QVector<double> ps{u};
        for (double y = u; y < v;) {
            const double e = std::min(v, std::floor(y) + 1.0);
            const int count = std::max(1, int((e - y) / q));
            for (int k = 1; k <= count; ++k) {
                const double p = k == count ? e : y + k * (e - y) / count;
                if (corners.contains(p)) {
                    ps << std::max(u, p - CornerStep) << std::min(v, p + CornerStep);
                } else {
                    ps << p;
                }
            }
            y = e;
        }
        samples.append(ps);
    }

    QVector<QPointF> plusRun, minusRun;
    QPointF point, normal, width;
    for (int o = -1; o <= passes; ++o) {
        const double inner = o < 0 ? 0.0 : o * spacing;
        const double outer = (o + 1) * spacing;
        for (const QVector<double>& ps : qAsConst(samples)) {
            QPointF previous = start;
            for (double p : ps) {
                if (!line.at(std::min(p, double(line.n)), point, normal, width))
                    continue;
                if (QLineF(point, previous).length() <= SamePoint)
                    continue;
                previous = point;
                const double half = width.y() / 2.0;
                if (half >= inner) {
                    const QPointF centre = point + width.x() * normal;
                    const double c = std::min(half, outer);
                    plusRun.append(centre + c * normal);
                    minusRun.append(centre - c * normal);
                } else {
                    writeRun(stream, params, transform, plusRun, colour);
                    if (o >= 0)
                        writeRun(stream, params, transform, minusRun, colour);
                    minusRun.clear();
                }
            }
            writeRun(stream, params, transform, plusRun, colour);
            if (o >= 0)
                writeRun(stream, params, transform, minusRun, colour);
            minusRun.clear();
        }
    }
}

void FreeMeshData::_export_zigzag(const vCurve& stroke, QTextStream* stream, const ExportParams& params,
                                  const QColor& colour, CurveCup front, ThickCup, double)
{
    const double length = stroke.getLength(15);
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    LineStroke line(stroke);
    if (!line.valid())
        return;
    // Zigzags per point of length; the setting counts them per millimetre.
    const double h = std::max(1, int(params.zigzagOnMm)) / PointsPerMm;
    const double span = line.n / (length * h);
    const bool caps = front == CurveCupRound && !stroke->isClosed();
    const QTransform transform = stroke->transform() * params.transform;
    QPointF point, normal, width;
    for (const vInterval& part : qAsConst(line.parts)) {
        const double j0 = part.start, k0 = part.end;
        const double wanted = std::round((k0 - j0) / span);
        if (!std::isfinite(wanted))
            continue;
        // At most as many zigzags a piece as samples elsewhere.
        const double most = MeshStroke::MaxSamplesPerPiece * std::ceil(k0 - j0);
        const int n = wanted < 3.0 ? 2 : int(std::min(wanted, most));
        const double step = (k0 - j0) / n;
        QVector<QPointF> points;
        bool hasPrevious = false;
        QPointF previousCentre;
        for (int j = 0; j <= n; ++j) {
            const double t = j == n ? k0 : j0 + j * step;
            if (!line.at(t, point, normal, width) || width.x() > MaxCentreOffset)
                continue;
            const double half = width.y() / 2.0;
            const QPointF centre = point + width.x() * normal;
            const QPointF side = half * normal;
            int capPairs = int(std::min(h * half, double(MeshStroke::MaxSamplesPerPiece)));
            if (capPairs < 3)
                capPairs = 2;
            if (caps && j == 0) {
                const QPointF along(-normal.y(), normal.x());
                appendZigzagCap(points, centre, centre - half * along, side, capPairs, true);
            }
            points.append(centre + side);
            points.append(centre - side);
            if (caps && j == n && hasPrevious) {
                const QLineF back(centre, previousCentre);
                if (back.length() > 0.0) {
                    const QPointF u = (previousCentre - centre) / back.length();
                    appendZigzagCap(points, centre, centre - half * u, side, capPairs, false);
                }
            }
            previousCentre = centre;
            hasPrevious = true;
        }
        const vCurve polyline(points, false, QColor(Qt::black), QColor(Qt::transparent));
        writeLine(stream, params, transform, polyline, colour);
    }
}
