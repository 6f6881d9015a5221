#pragma once

// One closed interval [start, end] of an interval set (vIntervals).
// Operations that take a single interval use it as given and expect start <= end.
struct vInterval
{
    double start = 0.0;
    double end = 0.0;

    vInterval() = default;
    vInterval(double start, double end) : start(start), end(end) {}

    double length() const { return end - start; }
};
