#pragma once

#include "geometry/vInterval.h"
#include "rendering/StrokeCups.h"
#include "rendering/StrokeSampler.h"

#include <QPointF>
#include <QVector>

#include <cmath>

class QPainter;
class StrokesTemplateData;

// One rendered stroke of a free mesh as its QPainter output and its EPS
// export see it: the visible parts in ascending order, whether it is a
// whole loop, where it gets round caps, and walks over a part with a
// sample count chosen per piece.
//
// Built on the strokes group's sampler, so that the mesh draws the same
// visible set, widths and centre offsets as every other painter. Nothing
// of the stroke is changed: a whole loop reads its widths from a closed-up
// copy of the function.
class MeshStroke
{
public:
    using Sample = StrokeSampler::Sample;

    // No cap is made where the stroke is this thin.
    static constexpr double MinCapHalf = 0.001;
    // Beyond this per piece a walk only costs time.
    static constexpr int MaxSamplesPerPiece = 10000;

    // `closeUp`: a whole loop reads its widths from a copy of the function
    // whose last node repeats its first.
    MeshStroke(const vCurve& stroke, CurveCup front, CurveCup back, DashesCup dashes, bool closeUp);

    StrokeSampler& sampler() { return _sampler; }
    bool hasWidth() const { return _sampler.hasWidth(); }
    int pieceCount() const { return _sampler.pieceCount(); }
    bool isClosed() const { return _closed; }
    // Ascending by start.
    const QVector<vInterval>& parts() const { return _parts; }
    // Closed and seen from its start to its end in one part.
    bool isWholeLoop() const { return _whole_loop; }

    // The cap rule for the ends of part i of `count` parts: the stroke's
    // own ends by the front and back values, inner ends by the dashes value.
    // Callers leave out the caps of a loop drawn as a ring.
    bool capAtStart(int i) const;
    bool capAtEnd(int i, int count) const;

    // The stroke at global parameter t: the piece int(t), or for the end of
    // a part the piece before a whole number (the last piece at most).
    // Parameters below 0 stand for the same place one turn further on.
    bool startSample(double t, Sample& out);
    // `valid` tells whether the end's piece moves at all.
    bool endSample(double t, Sample& out, bool* valid = nullptr);

    // Half a circle of 17 points round `s` from its minus side to its plus
    // side, bulging backwards (`ahead` false: behind the start of a part)
    // or forwards (beyond its end).
    static void roundCap(const Sample& s, bool ahead, QVector<QPointF>& out);

    // Template settings as the outputs take them: both ends round when the
    // kind always wants them so.
    static CurveCup frontCup(const StrokesTemplateData* t);
    static CurveCup backCup(const StrokesTemplateData* t);

    // Device units per unit of the mesh for raster output.
    static double rasterDensity(QPainter* painter);
    // Pixels per millimetre of the current document; 300 dpi without one.
    static double documentPixelsPerMm();
    // Pixels per point of the current document; 300 dpi without one.
    static double documentPixelsPerPoint();

    // Visits (piece, local t, global t) along [from, to] piece by piece:
    // `intervals(piece)` equal steps over a whole piece (a piece given 0 is
    // passed over), with both ends of every piece's stretch included.
    // `from` may be negative for a part wrapped round a loop's seam.
    template <class Intervals, class Visit>
    void walk(double from, double to, Intervals&& intervals, Visit&& visit) const;

private:
    StrokeSampler _sampler;
    QVector<vInterval> _parts;
    CurveCup _front;
    CurveCup _back;
    DashesCup _dashes;
    bool _closed = false;
    bool _whole_loop = false;
};

template <class Intervals, class Visit>
void MeshStroke::walk(double from, double to, Intervals&& intervals, Visit&& visit) const
{
    const int n = _sampler.pieceCount();
    if (n <= 0 || !(to > from) || !std::isfinite(from) || !std::isfinite(to))
        return;
    const QVector<vSegment>& pieces = _sampler.pieces();
    // A part lies within one turn before the end: the loop bounds stay small.
    const long long first = static_cast<long long>(std::floor(std::max(from, -double(n))));
    const long long last = static_cast<long long>(std::ceil(std::min(to, double(n)))) - 1;
    for (long long j = first; j <= last; ++j) {
        const double lo = std::max(from, double(j)) - double(j);
        const double hi = std::min(to, double(j + 1)) - double(j);
        if (hi < lo)
            continue;
        const int k = int(((j % n) + n) % n);
        const int steps = std::min(int(intervals(pieces.at(k))), int(MaxSamplesPerPiece));
        if (steps <= 0)
            continue;
        const int count = std::max(1, int(std::ceil((hi - lo) * steps - 1e-9)));
        for (int i = 0; i <= count; ++i) {
            const double t = i == count ? hi : lo + (hi - lo) * i / count;
            visit(k, t, double(j) + t);
        }
    }
}
