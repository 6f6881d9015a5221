#pragma once

#include "geometry/vInterval.h"

#include <QVector>

#include <initializer_list>

// A set of closed intervals on one axis, stored as the flat vector of bounds
// s0, e0, s1, e1, ... so that callers may fill, store and walk it directly.
//
// Union, difference and intersection keep the invariant "bounds ascending,
// start <= end, neighbours separated by a gap wider than zero" when the set
// held it before. The mapping operations (shift, scaled, reversed, reverse,
// expand) work bound by bound in the stored order; a decreasing map leaves the
// pieces descending with their ends exchanged, which operator+=(vIntervals)
// repairs because it orders the ends of every incoming piece.
//
// Non-finite input (a NaN or infinite bound, offset or range) is refused: the
// operation leaves the set as it was, so nothing undefined enters a set.
class vIntervals : public QVector<double>
{
public:
    vIntervals() = default;
    vIntervals(const QVector<double>& bounds) : QVector<double>(bounds) {}
    vIntervals(std::initializer_list<double> bounds) : QVector<double>(bounds) {}
    explicit vIntervals(const vInterval& interval) : QVector<double>{interval.start, interval.end} {}

    int pieceCount() const { return size() / 2; }
    vInterval piece(int i) const { return vInterval(at(2 * i), at(2 * i + 1)); }

    // Whether some piece holds x (ends included).
    bool contains(double x) const;

    // -1 when x is at or before the first bound, the bound count when at or after
    // the last, otherwise the i with bound[i] <= x < bound[i + 1]: even inside
    // piece i / 2, odd in the gap after it. 0 for an empty set; -1 for NaN.
    int findIndex(double x) const;

    // The gaps between the pieces (through operator-=, so gaps narrower than
    // about 0.01 vanish).
    vIntervals inverted() const;

    vIntervals& operator+=(const vInterval& interval);
    vIntervals& operator+=(const vIntervals& other);

    // A piece lying within the interval widened by 0.01 on each side is removed
    // whole; a piece that only touches the interval keeps its end point.
    vIntervals& operator-=(const vInterval& interval);
    vIntervals& operator-=(const vIntervals& other);

    vIntervals& operator&=(const vInterval& interval);
    vIntervals& operator&=(const vIntervals& other);

    void shift(double offset);
    vIntervals shifted(double offset) const;

    // Every bound x becomes c + (d - c) (x - a) / (b - a). An empty source range
    // (a = b) has no such map; every bound then collapses to c.
    vIntervals scaled(double a, double b, double c, double d) const;

    // Every bound x becomes a + b - x.
    vIntervals reversed(double a, double b) const;
    void reverse(double a, double b);

    // Drops every piece and closes every gap no longer than `distance`, left to right.
    void mergePairs(double distance);

    // Widens every piece by `amount` at both ends without joining neighbours;
    // pieces left with their start beyond their end are removed.
    void expand(double amount);
};
