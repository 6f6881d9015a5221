#include "templates/StrokeSampleDensity.h"

#include <atomic>
#include <cmath>

namespace {
// Read by the render and batch threads while a test or tool may set it.
std::atomic<double> density{1.0};
} // namespace

double StrokeSampleDensity::perPixel()
{
    return density.load(std::memory_order_relaxed);
}

void StrokeSampleDensity::setPerPixel(double samplesPerPixel)
{
    if (std::isfinite(samplesPerPixel) && samplesPerPixel > 0.0)
        density.store(samplesPerPixel, std::memory_order_relaxed);
}
