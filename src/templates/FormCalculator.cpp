#include "templates/FormCalculator.h"

#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"

#include <cmath>

FormCalculator::FormCalculator() : _tl(0, 0), _tr(1, 0), _bl(0, 1), _br(1, 1) {}

FormCalculator::FormCalculator(const QPointF& topLeft, const QPointF& topRight,
                               const QPointF& bottomLeft, const QPointF& bottomRight)
    : _tl(topLeft), _tr(topRight), _bl(bottomLeft), _br(bottomRight)
{
}

QPointF FormCalculator::getNewXY(double u, double v) const
{
    return (1 - u) * (1 - v) * _tl + u * (1 - v) * _tr + (1 - u) * v * _bl + u * v * _br;
}

double FormCalculator::getDraftLength(const vCurve& curve) const
{
    if (curve.isNull())
        return 0.0;
    if (curve->segmentsCount() <= 0)
        curve->updateCurve();
    vCurveCalculator calc(curve);
    const int pieces = calc.count();
    if (pieces <= 0)
        return 0.0;
    const QTransform& tx = curve->transform();
    const int samples = pieces * 10;
    double length = 0.0;
    QPointF prev;
    for (int i = 0; i <= samples; ++i) {
        const QPointF p = tx.map(calc.getFuncXY(double(i) * pieces / samples));
        const QPointF q = getNewXY(p.x(), p.y());
        if (i > 0)
            length += std::hypot(q.x() - prev.x(), q.y() - prev.y());
        prev = q;
    }
    return length;
}
