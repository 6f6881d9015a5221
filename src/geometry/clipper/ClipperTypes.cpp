/*
 * Multiplies two 64-bit integers exactly into a 128-bit sign-and-halves result, so products can be
 * compared without overflow, and prints points and paths as text. The path printers build on one
 * another, and Z is not printed.
 */
#include "geometry/clipper/ClipperTypes.h"

#include <ostream>

namespace ClipperLib {

Int128 Int128Mul(cInt lhs, cInt rhs)
{
    const bool negate = (lhs < 0) != (rhs < 0);
    // Negating in unsigned arithmetic keeps even the most negative input well defined.
    const cUInt a = lhs < 0 ? cUInt(0) - cUInt(lhs) : cUInt(lhs);
    const cUInt b = rhs < 0 ? cUInt(0) - cUInt(rhs) : cUInt(rhs);

    const cUInt aHi = a >> 32, aLo = a & 0xFFFFFFFFu;
    const cUInt bHi = b >> 32, bLo = b & 0xFFFFFFFFu;

    const cUInt hiPart = aHi * bHi;
    const cUInt loPart = aLo * bLo;
    const cUInt cross = aHi * bLo + aLo * bHi; // magnitudes stay below 2^62, so no wrap

    Int128 r;
    r.hi = cInt(hiPart + (cross >> 32));
    r.lo = cross << 32;
    r.lo += loPart;
    // A sum smaller than an addend has wrapped, so carry one into hi.
    if (r.lo < loPart)
        r.hi++;
    // Two's complement negation across both halves: -1 times 1 gives lo 1, then lo all ones and hi
    // -1.
    if (negate) {
        if (r.lo == 0) {
            r.hi = -r.hi;
        } else {
            r.lo = cUInt(0) - r.lo;
            r.hi = ~r.hi;
        }
    }
    return r;
}

std::ostream& operator<<(std::ostream& s, const IntPoint& p)
{
    s << "(" << p.X << "," << p.Y << ")";
    return s;
}

std::ostream& operator<<(std::ostream& s, const Path& p)
{
    // Without this return, size() - 1 would wrap; an empty path prints nothing, not even a
    // newline.
    if (p.empty())
        return s;
    const size_t last = p.size() - 1;
    for (size_t i = 0; i < last; i++)
        s << "(" << p[i].X << "," << p[i].Y << "), ";
    s << "(" << p[last].X << "," << p[last].Y << ")\n";
    return s;
}

std::ostream& operator<<(std::ostream& s, const Paths& p)
{
    for (const Path& path : p)
        s << path;
    s << "\n";
    return s;
}

} // namespace ClipperLib
