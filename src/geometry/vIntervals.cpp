/*
 * Does set arithmetic on closed intervals held as one flat, ascending run of bounds, where a piece
 * is the pair of values starting at an even index. The operators that take a single interval edit
 * that run in place; union and difference with a whole set apply them piece by piece, ordering
 * each incoming pair first. The searches and the operators rely on the ascending order. Mirroring,
 * or scaling with a negative factor, leaves the order descending, and adding such a result to an
 * empty set restores it.
 */
#include "geometry/vIntervals.h"

#include <algorithm>
#include <cmath>

namespace {

bool allFinite(double v)
{
    return std::isfinite(v);
}

bool allFinite(const vInterval& iv)
{
    return std::isfinite(iv.start) && std::isfinite(iv.end);
}

vInterval ordered(const vInterval& iv)
{
    return iv.start <= iv.end ? iv : vInterval(iv.end, iv.start);
}

// Removes the pieces for which `drop(start, end)` holds, keeping the rest in
// order and a lone trailing value where there is one.
template <typename Drop>
void removePieces(QVector<double>& values, Drop drop)
{
    // The write index w never passes the read index r, so each pair is read before its slot can be
    // overwritten, and the final resize only ever shrinks the vector.
    double* p = values.data();
    const int n = values.size();
    int w = 0;
    for (int r = 0; r + 1 < n; r += 2) {
        if (drop(p[r], p[r + 1]))
            continue;
        p[w] = p[r];
        p[w + 1] = p[r + 1];
        w += 2;
    }
    if (n % 2)
        p[w++] = p[n - 1];
    values.resize(w);
}

} // namespace

// A NaN passes the range check because both comparisons are false, then fails the last test, so
// the answer is false.
bool vIntervals::contains(double x) const
{
    const int pieces = pieceCount();
    if (pieces == 0)
        return false;
    const double* p = constData();
    if (x < p[0] || x > p[size() - 1])
        return false;
    // The last piece starting at or before x is the only candidate. The search
    // has no data-dependent branch: queries along a stroke jump unpredictably.
    const double* base = p;
    int len = pieces;
    // With {0,1, 3,4, 6,8} and x = 3.5, the first step moves base to the piece at 3 and the second
    // stays because 6 > 3.5. Subtracting half, not halving, keeps the candidate in range when len
    // is odd.
    while (len > 1) {
        const int half = len / 2;
        base += base[2 * half] <= x ? 2 * half : 0;
        len -= half;
    }
    return base[0] <= x && x <= base[1];
}

int vIntervals::findIndex(double x) const
{
    const int n = size();
    if (n == 0)
        return 0;
    if (std::isnan(x))
        return -1;
    const double* p = constData();
    if (p[0] >= x)
        return -1;
    if (x >= p[n - 1])
        return n;
    int low = 0;
    int high = n - 1;
    // Holds p[low] <= x < p[high] throughout; the early returns above make it true at the start.
    // For {0,2,5,7} and x = 3 it ends with low = 1, the gap after piece 0.
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        if (p[mid] <= x)
            low = mid;
        else
            high = mid;
    }
    return low;
}

vIntervals vIntervals::inverted() const
{
    if (size() < 2)
        return vIntervals();
    const double first = at(0);
    const double last = at(size() - 1);
    // Starts from the whole span and cuts each piece out of it: {0,2,5,7} gives [0,7], then [2,7],
    // then [2,5].
    vIntervals gaps{std::min(first, last), std::max(first, last)};
    for (int i = 0; i + 1 < size(); i += 2)
        gaps -= vInterval(at(i), at(i + 1));
    return gaps;
}

// Widens the new interval to the outer ends of the pieces it reaches, removes what it now covers
// and inserts it once. Adding [1,6] to {0,2,5,7} widens it to [0,7], both old pieces go, and {0,7}
// remains.
vIntervals& vIntervals::operator+=(const vInterval& interval)
{
    if (!allFinite(interval))
        return *this;
    double s = interval.start;
    double e = interval.end;
    const int n = size();
    // The comparison is strict so that an interval starting exactly at the last bound goes on to
    // be joined with that piece; appending it would leave two touching pieces with no gap.
    if (n == 0 || s > at(n - 1)) {
        append(s);
        append(e);
        return *this;
    }
    if (e < at(0)) {
        insert(0, 2, s);
        data()[1] = e;
        return *this;
    }

    double* p = data();
    for (int i = 0; i + 1 < n; i += 2) {
        if (p[i] <= s && e <= p[i + 1])
            return *this;
        // Only a bound that falls inside a piece moves, out to that piece's far end; a bound lying
        // in a gap stays where it is.
        if (p[i] < s && s <= p[i + 1])
            s = p[i];
        if (p[i] <= e && e < p[i + 1])
            e = p[i + 1];
    }

    // Drop the pieces the widened interval covers.
    removePieces(*this, [s, e](double start, double end) { return s <= start && end <= e; });
    const int w = size();

    int pos = w;
    if (w == 0 || e < at(0)) {
        pos = 0;
    } else if (!(s > at(w - 1))) {
        // The widened interval now lies wholly in one gap, so the search is for the gap with the
        // previous end below s and the next start above e. The position must be even to keep
        // starts and ends paired.
        for (int i = 2; i + 1 < w; i += 2) {
            if (at(i - 1) < s && at(i) > e) {
                pos = i;
                break;
            }
        }
    }
    insert(pos, 2, s);
    data()[pos + 1] = e;
    return *this;
}

vIntervals& vIntervals::operator+=(const vIntervals& other)
{
    // Without the copy, adding a set to itself would walk bounds that the loop is changing.
    const vIntervals src = other; // other may be this set
    for (int i = 0; i + 1 < src.size(); i += 2)
        *this += ordered(vInterval(src.at(i), src.at(i + 1)));
    return *this;
}

vIntervals& vIntervals::operator-=(const vInterval& interval)
{
    if (!allFinite(interval))
        return *this;
    const double s = interval.start;
    const double e = interval.end;
    const int n = size();
    if (n < 2 || s > at(n - 1) || e < at(0))
        return *this;

    // Whole pieces go first, with the 0.01 margin, so the cutting below only meets pieces that
    // reach further out on some side.
    removePieces(*this, [s, e](double start, double end) { return start > s - 0.01 && end < e + 0.01; });
    const int w = size();

    double* p = data();
    for (int i = 0; i + 1 < w; i += 2) {
        // The interval lies strictly inside one piece, which splits in two: {0,10} minus [3,4]
        // becomes {0,3,4,10}. The old end is saved before the insertion shifts it, and the pointer
        // is fetched again because inserting may reallocate.
        if (p[i] < s && e < p[i + 1]) {
            const double end = p[i + 1];
            insert(i + 1, 2, s);
            p = data();
            p[i + 2] = e;
            p[i + 3] = end;
            break;
        }
        // Trims an overlap at one side: {0,5,8,12} minus [3,9] cuts the first piece to [0,3] here
        // and the second to [9,12] below. Once e has cut a piece, the later ones lie beyond it and
        // the loop can stop.
        if (p[i] < s && s < p[i + 1])
            p[i + 1] = s;
        if (p[i] < e && e < p[i + 1]) {
            p[i] = e;
            break;
        }
    }
    return *this;
}

vIntervals& vIntervals::operator-=(const vIntervals& other)
{
    const vIntervals src = other;
    for (int i = 0; i + 1 < src.size(); i += 2)
        *this -= ordered(vInterval(src.at(i), src.at(i + 1)));
    return *this;
}

vIntervals& vIntervals::operator&=(const vInterval& interval)
{
    if (!allFinite(interval))
        return *this;
    const double s = interval.start;
    const double e = interval.end;
    const int n = size();
    if (n == 0)
        return *this;
    if (s > at(n - 1) || e < at(0)) {
        clear();
        return *this;
    }
    // Pieces that merely touch the interval keep the touching point: the pieces
    // are closed, so their intersection is that single point.
    double* p = data();
    int w = 0;
    for (int r = 0; r + 1 < n; r += 2) {
        if (p[r + 1] < s || p[r] > e)
            continue;
        // Clipping {0,4,6,9} to [4,7] gives {4,4,6,7}; the zero-length piece is the touching
        // point.
        p[w] = std::max(p[r], s);
        p[w + 1] = std::min(p[r + 1], e);
        w += 2;
    }
    resize(w);
    return *this;
}

// Collects the overlap of each piece with each incoming interval in a separate result. Adding
// through += joins overlaps that meet when the incoming intervals overlap one another, and this
// set stays unchanged until the end, so `other` may be this set.
vIntervals& vIntervals::operator&=(const vIntervals& other)
{
    vIntervals result;
    const int n = size();
    if (n >= 2) {
        const double* p = constData();
        const double first = p[0];
        const double last = p[n - 1];
        for (int i = 0; i + 1 < other.size(); i += 2) {
            const vInterval iv = ordered(vInterval(other.at(i), other.at(i + 1)));
            if (!allFinite(iv) || iv.start > last || iv.end < first)
                continue;
            for (int r = 0; r + 1 < n; r += 2) {
                if (p[r + 1] < iv.start || p[r] > iv.end)
                    continue;
                result += vInterval(std::max(p[r], iv.start), std::min(p[r + 1], iv.end));
            }
        }
    }
    *this = result;
    return *this;
}

void vIntervals::shift(double offset)
{
    if (!allFinite(offset) || isEmpty())
        return;
    double* p = data();
    for (int i = 0, n = size(); i < n; ++i)
        p[i] += offset;
}

vIntervals vIntervals::shifted(double offset) const
{
    vIntervals r(*this);
    r.shift(offset);
    return r;
}

vIntervals vIntervals::scaled(double a, double b, double c, double d) const
{
    vIntervals r(*this);
    if (!allFinite(a) || !allFinite(b) || !allFinite(c) || !allFinite(d) || r.isEmpty())
        return r;
    double* p = r.data();
    const int n = r.size();
    const double range = b - a;
    // The quotient is also tested because a tiny range can overflow it to infinity; such a map is
    // treated like an empty range.
    if (range == 0.0 || !allFinite((d - c) / range)) {
        std::fill(p, p + n, c);
        return r;
    }
    for (int i = 0; i < n; ++i)
        p[i] = c + (d - c) * (p[i] - a) / range;
    return r;
}

vIntervals vIntervals::reversed(double a, double b) const
{
    vIntervals r(*this);
    r.reverse(a, b);
    return r;
}

// Mirroring exchanges the ends: with a = 0 and b = 10, {1,3} becomes {9,7}.
void vIntervals::reverse(double a, double b)
{
    if (!allFinite(a) || !allFinite(b) || isEmpty())
        return;
    double* p = data();
    for (int i = 0, n = size(); i < n; ++i)
        p[i] = a + b - p[i];
}

void vIntervals::mergePairs(double distance)
{
    const int n = size();
    if (n < 2)
        return;
    // Compacts in place: the scan never looks back, so bounds before the write
    // index are final and each removal costs nothing.
    double* p = data();
    int w = 0;
    int r = 0;
    while (r + 1 < n) {
        // The same test serves pieces and gaps, as r may stand on a start or an end. With distance
        // 1, {0,5,5.5,9,20,20.2} loses the gap 5 to 5.5 and the piece 20 to 20.2, leaving {0,9}.
        // Values leave in pairs, so starts and ends keep their roles.
        if (p[r + 1] - p[r] <= distance) {
            r += 2;
        } else {
            p[w++] = p[r++];
        }
    }
    while (r < n)
        p[w++] = p[r++];
    resize(w);
}

void vIntervals::expand(double amount)
{
    if (!allFinite(amount) || size() < 2)
        return;
    double* p = data();
    const int n = size();
    // A negative amount shrinks: {0,10,12,13} by -1 gives [1,9] and the inside-out [13,12], which
    // is then removed. A positive one can make neighbours overlap.
    for (int i = 0; i + 1 < n; i += 2) {
        p[i] -= amount;
        p[i + 1] += amount;
    }
    // Every inside-out piece goes, the last one too, so the set stays a set of pieces.
    removePieces(*this, [](double start, double end) { return start > end; });
}
