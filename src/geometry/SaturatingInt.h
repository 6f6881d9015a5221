#pragma once

// Doubles from files, settings and pointer positions may be anything; these
// conversions to int never leave the int range, which a plain cast would.

#include <cmath>
#include <limits>

// Toward zero; NaN gives 0 and values beyond the range its nearest end.
inline int truncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

// Halves round up; what is not finite gives 0, values beyond the range its
// nearest end.
inline int roundedHalfUpInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return truncatedInt(std::floor(value + 0.5));
}
