// Sampling of the variable-width band shared by the OpenGL and QPainter painters.

#include "geometry/CurveBand.h"

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vCurveStepper.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond this a band only costs time: the outline cannot show more.
const int MaxBandSteps = 10000;

} // namespace

CurveData* bandFunction(const GraphFuncData* line)
{
    if (!line->hasThicknessFunc())
        return nullptr;
    return dynamic_cast<CurveData*>(line->thicknessFunc().data());
}

bool sampleCurveBand(CurveData* curve, bool forGl, CurveBand& band)
{
    CurveData* func = bandFunction(curve);
    if (!func)
        return false;
    if (curve->segmentsCount() <= 0)
        curve->updateCurve();
    if (func->segmentsCount() <= 0)
        func->updateCurve();
    const int k = curve->segmentsCount();
    const int m = func->segmentsCount();
    if (k <= 0 || m <= 0)
        return false;

    int h;
    if (forGl) {
        // With k = 2 and m = 5 this gives 25 steps per piece: 50 over the whole line, so each
        // function piece still gets 10.
        h = k < m ? int(double(m) / k * 10.0) : 10;
    } else {
        const double length = curve->getDraftLength();
        if (!(length > 0.0) || !std::isfinite(length))
            return false;
        const double perPiece = length / k;
        // The cap comes before the conversion to int, which a huge length would not fit; a length
        // of 300 over 4 pieces gives 75.
        h = perPiece < 10.0 ? 10 : int(std::min(perPiece, double(MaxBandSteps)));
    }
    h = std::max(1, std::min(h, MaxBandSteps));

    const vCurve handle(curve);
    QVector<QPointF> samples;
    samples.reserve(k * h + 1);
    vCurveStepper stepper(handle, h);
    samples.append(stepper.point());
    while (stepper.next())
        samples.append(stepper.point());
    if (samples.size() < 2)
        return false;

    vCurveCalculator width{vCurve(func)};
    // A point mirrored before the first sample, so that the first offset takes the direction of
    // the first step.
    QPointF before = 2.0 * samples.at(0) - samples.at(1);
    int e = 0;
    band.left.reserve(samples.size());
    band.right.reserve(samples.size());
    for (const QPointF& v : samples) {
        const QPointF d = before - v;
        const double len = std::hypot(d.x(), d.y());
        before = v;
        if (len == 0.0)
            continue;
        // e counts kept samples only, and u runs from 0 towards m; with k = 2, h = 10 and m = 4, e
        // = 5 gives u = 1.
        const double u = std::min(double(m), e * double(m) / (double(k) * h));
        const double w = width.getFuncXY(u).y() * 0.5;
        // d points backwards: for travel along +x it is (-len, 0), so left moves by -w in y and
        // right by +w.
        band.left.append(v + w * QPointF(-d.y(), d.x()) / len);
        band.right.append(v + w * QPointF(d.y(), -d.x()) / len);
        ++e;
    }
    return !band.left.isEmpty();
}

