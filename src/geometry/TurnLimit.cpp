#include "geometry/TurnLimit.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The headings' difference is within a few units in the last place of pi of
// the true angle between the vectors, and the sine and cosine from the cross
// and dot products within a few of 1: far inside this margin, in radians and
// in sine alike.
const double Margin = 1e-9;
// Above this tolerance the sine no longer orders the angles it is compared
// with; such tolerances always take the headings.
const double LargestQuick = 1.0;

} // namespace

TurnLimit::TurnLimit(double tolerance)
    : _tolerance(tolerance)
{
    // Up to the largest tolerance the sine rises with the angle at a slope
    // of at most 1, so a sine beyond the tolerance's by the margin is an
    // angle beyond it by the margin or more, and so is the headings'
    // difference.
    if (std::isfinite(tolerance) && tolerance > 4.0 * Margin && tolerance <= LargestQuick) {
        const double sine = std::sin(tolerance);
        _sine_low = sine - Margin;
        _sine_high = sine + Margin;
        _quick = true;
    }
}

bool TurnLimit::belowByHeadings(const QPointF& u, const QPointF& v, double tolerance)
{
    const double a = std::atan2(u.y(), u.x());
    const double b = std::atan2(v.y(), v.x());
    double d = std::fmod(std::abs(a - b), 2.0 * kPi);
    d = d > kPi ? 2.0 * kPi - d : d;
    return d < tolerance;
}
