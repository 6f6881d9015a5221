/*
 * Appends first, following and closing points in the order they arrive, so pixel (3, 7) is stored
 * as (3.5, 7.5), and ignores other kinds.
 */
#include "templates/advanced/ContursAccumulator.h"

ContursAccumulator::ContursAccumulator() = default;

ContursAccumulator::~ContursAccumulator() = default;

void ContursAccumulator::receivePoint(long long x, long long y, int kind)
{
    if (kind != FollowingPoint && kind != FirstPoint && kind != ClosingPoint)
        return;
    points.append(QPointF(double(static_cast<unsigned long long>(x)) + 0.5,
                          double(static_cast<unsigned long long>(y)) + 0.5));
}
