/*
 * Prepares one stroke for drawing as a free mesh: the constructor takes the visible parts from the
 * sampler, sorts them and decides whether they form a whole loop. Part ends are then turned into a
 * piece and a local parameter for the sampler, and the resulting samples can be given round caps.
 * The static helpers supply cap settings and output densities, the latter partly from the current
 * document.
 */
#include "rendering/MeshStroke.h"

#include "geometry/LengthUnits.h"
#include "geometry/RoundM.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "templates/TStrokesTemplate.h"

#include <QPainter>

#include <algorithm>

namespace {

const unsigned int DocumentType = 0x1000003u;
using LengthUnits::MillimetresPerInch;
const double FallbackDpi = 300.0;
// How close to the ends a part must come to count as the whole stroke.
const double SameParameter = 1e-9;

double documentDpi()
{
    const TGraphicsBase document = currentDocument();
    if (document.isNull() || document->objectType() != DocumentType)
        return FallbackDpi;
    const double dpi = vDocument(document).resolutionDPI();
    return std::isfinite(dpi) && dpi > 0.0 ? dpi : FallbackDpi;
}

} // namespace

// _parts is filled from _sampler, so _sampler has to stay declared before it in the class.
MeshStroke::MeshStroke(const vCurve& stroke, CurveCup front, CurveCup back, DashesCup dashes, bool closeUp)
    : _sampler(stroke), _parts(_sampler.parts()), _front(front), _back(back), _dashes(dashes)
{
    _closed = !stroke.isNull() && stroke->isClosed();
    std::sort(_parts.begin(), _parts.end(),
              [](const vInterval& a, const vInterval& b) { return a.start < b.start; });
    const int n = _sampler.pieceCount();
    // With 4 pieces, a single part from 0 to 4 is a whole loop, while one ending at 3.9 is not.
    _whole_loop = _closed && _parts.size() == 1 && _parts.first().start <= SameParameter
                  && _parts.first().end >= n - SameParameter;
    if (_whole_loop && closeUp)
        _sampler.closeWidthUp();
}

bool MeshStroke::capAtStart(int i) const
{
    // Of three parts, the first starts by the front value and the other two by the dashes value.
    return i == 0 ? _front != CurveCupNone : _dashes == DashesCupRounded;
}

bool MeshStroke::capAtEnd(int i, int count) const
{
    return i == count - 1 ? _back != CurveCupNone : _dashes == DashesCupRounded;
}

bool MeshStroke::startSample(double t, Sample& out)
{
    const int n = _sampler.pieceCount();
    if (n <= 0 || !std::isfinite(t))
        return false;
    // With 4 pieces, -0.5 becomes 3.5, the middle of piece 3; a start at 4 is refused below.
    if (t < 0.0)
        t += n;
    const int k = int(std::floor(t));
    if (k < 0 || k >= n)
        return false;
    return _sampler.sampleAt(k, t - k, out);
}

bool MeshStroke::endSample(double t, Sample& out, bool* valid)
{
    if (valid)
        *valid = false;
    const int n = _sampler.pieceCount();
    if (n <= 0 || !std::isfinite(t))
        return false;
    if (t < 0.0)
        t += n;
    // An end at a whole number lies at the end of the piece before it; an
    // end at 0 has no piece before it.
    if (!(t > 0.0))
        return false;
    int k = int(std::floor(t));
    double local = t - k;
    // An end at 2.0 is read as piece 1 at local 1, so the sample comes from the piece the part
    // really covers.
    if (local == 0.0) {
        --k;
        local = 1.0;
    }
    if (k >= n) {
        k = n - 1;
        local = 1.0;
    }
    const vSegment& piece = _sampler.pieces().at(k);
    // With all three of these coefficients zero the piece stays on one point and gives no
    // direction for a cap.
    const bool moves = !(piece.a.isNull() && piece.b.isNull() && piece.c.isNull());
    if (valid)
        *valid = moves;
    return moves && _sampler.sampleAt(k, local, out);
}

void MeshStroke::roundCap(const Sample& s, bool ahead, QVector<QPointF>& out)
{
    const RoundM& round = RoundM::instance();
    // Backwards along the stroke: the normal turned a quarter.
    const QPointF back(s.normal.y(), -s.normal.x());
    const QPointF along = ahead ? -back : back;
    for (int j = 0; j <= 16; ++j) {
        // The reach along the stroke is 0 at j = 0, 0.75 at 4, 1 at 8 and 0 again at 16, in half
        // widths.
        const double a = j * (16.0 - j) / 64.0;
        // The second half reads the table mirrored, j = 10 taking entry 6, so entries 0 to 8 serve
        // both sides.
        const double r = round[j <= 8 ? j : 16 - j];
        const double sign = j < 8 ? -1.0 : 1.0;
        out.append(s.centre + a * s.half * along + sign * s.half * r * s.normal);
    }
}

CurveCup MeshStroke::frontCup(const StrokesTemplateData* t)
{
    return t->alwaysRoundCups() ? CurveCupRound : CurveCup(t->curve_cup_front);
}

CurveCup MeshStroke::backCup(const StrokesTemplateData* t)
{
    return t->alwaysRoundCups() ? CurveCupRound : CurveCup(t->curve_cup_back);
}

double MeshStroke::rasterDensity(QPainter* painter)
{
    return StrokeSampler::deviceScale(painter->combinedTransform());
}

double MeshStroke::documentPixelsPerMm()
{
    return documentDpi() / MillimetresPerInch;
}

double MeshStroke::documentPixelsPerPoint()
{
    // At 300 dpi this gives about 4.17 pixels per point.
    return documentDpi() / 72.0;
}
