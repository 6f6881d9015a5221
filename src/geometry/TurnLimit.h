#pragma once

#include <QPointF>

#include <cmath>

// Whether two directions differ by less than a tolerance, answered exactly as
// comparing their headings from std::atan2 would answer it: the difference
// of the two headings, taken modulo a full turn and folded to 0..pi. Most
// pairs are decided from the sine and cosine of the angle between them,
// which takes no arc tangent; only pairs whose angle lies within a hair of
// the tolerance, and vectors that are zero, tiny, huge or not finite, take
// the headings.
class TurnLimit
{
public:
    explicit TurnLimit(double tolerance);

    // Inline: the reduction asks this millions of times.
    bool below(const QPointF& u, const QPointF& v) const
    {
        if (_quick) {
            const double uu = u.x() * u.x() + u.y() * u.y();
            const double vv = v.x() * v.x() + v.y() * v.y();
            if (uu >= SmallestSquare && uu <= LargestSquare && vv >= SmallestSquare && vv <= LargestSquare) {
                const double scale = std::sqrt(uu * vv);
                const double dot = u.x() * v.x() + u.y() * v.y();
                // At a right angle or beyond: far above any quick tolerance.
                if (dot <= 0.0)
                    return false;
                const double cross = std::abs(u.x() * v.y() - u.y() * v.x());
                if (cross < _sine_low * scale)
                    return true;
                if (cross > _sine_high * scale)
                    return false;
            }
        }
        return belowByHeadings(u, v, _tolerance);
    }

    // The answer from the two headings alone.
    static bool belowByHeadings(const QPointF& u, const QPointF& v, double tolerance);

private:
    // Squared lengths whose products neither overflow nor lose digits.
    static constexpr double SmallestSquare = 1e-140;
    static constexpr double LargestSquare = 1e140;

    double _tolerance;
    double _sine_low = 0.0;
    double _sine_high = 0.0;
    bool _quick = false;
};
