/*
 * Collects the parameters of a curve's piece boundaries into a list that may already hold those of
 * other curves.
 */
#include "legacy/CubicParam.h"

#include "geometry/vCurve.h"

void append_cubic_params(const vCurve& curve, QList<CubicParam>& params)
{
    if (curve.isNull())
        return;
    CurveData* data = curve.data();
    int n = data->segmentsCount();
    if (n < 1) {
        data->updateCurve();
        n = data->segmentsCount();
    }
    // A curve without pieces has no places to offer (k / 0 has no value).
    if (n < 1)
        return;
    for (int k = 0; k <= n; ++k) {
        const double t = double(k) / double(n);
        bool present = false;
        // Exact comparison is enough: equal fractions divide to the same double, so 1/2 and 2/4
        // both give 0.5 and one entry is kept.
        for (const CubicParam& p : params) {
            if (p.t == t) {
                present = true;
                break;
            }
        }
        if (!present)
            params.append(CubicParam(t, 0));
    }
}
