#include "templates/StrokeRenderWork.h"

#include "geometry/SmoothPixelGetter.h"
#include "geometry/vSegment.h"
#include "templates/TStrokesTemplate.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

// Where the picture has no pixel: blue 128, a grey of 20.
const unsigned int OutsideColour = 0x00000080u;

} // namespace

double dashPictureValue(const StrokeRenderWork& work, const QPointF& point, SmoothPixelGetter& getter,
                        double blend)
{
    const StrokesTemplateData* t = work.templateData;
    if (!t)
        return 0.0;
    const QPointF p = work.imageTransform.map(point);
    const double px = std::trunc(p.x());
    const double py = std::trunc(p.y());
    const QRect& r = work.sampleRect;
    // Compared as doubles: a point far off (or no number) must not be cast first.
    unsigned int c = OutsideColour;
    if (px >= r.left() && px <= r.right() && py >= r.top() && py <= r.bottom())
        c = getter.smoothClAt(p.x(), p.y());
    if (t->channel_invert)
        c = ~c;
    const int g = (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) >> 5;
    double z = t->invert_dotted ? 255 - g : g;
    if (blend > 0.0)
        z = std::trunc(z + (255.0 - z) * (1.0 - blend));
    const double c0 = t->white_down_limit;
    if (!(z > c0))
        return 0.0;
    const double lim = 255.0 - (t->invert_cont ? t->downlimit : t->uplimit);
    // A limit at full brightness leaves no range to scale: everything above
    // the lower limit reads as white.
    const double scaled = lim > 0.0 ? std::trunc(std::min(z, lim) * 255.0 / lim) : 255.0;
    return (scaled - c0) / (256.0 - c0);
}

double curveLengthBetween(const vCurveCalculator& calc, int steps, double t1, double t2)
{
    const QVector<vSegment>& pieces = calc.segments();
    const int n = pieces.size();
    if (n == 0 || !std::isfinite(t1) || !std::isfinite(t2))
        return 0.0;
    const double lo = std::min(t1, t2);
    const double hi = std::max(t1, t2);
    const double f = std::floor(hi);
    const double c = std::ceil(lo);
    auto valid = [n](double k) { return k >= 0.0 && k < n; };
    if (f < c) {
        if (!valid(f))
            return 0.0;
        return pieces.at(int(f)).subSeg(lo - f, hi - f).getLength(steps);
    }
    double length = 0.0;
    // Pieces outside the curve add nothing, so the walk stays within it.
    const int first = int(std::max(c, 0.0));
    const int last = int(std::min(f, double(n)));
    for (int k = first; k < last; ++k)
        length += pieces.at(k).getLength(steps);
    if (c > 0.0 && lo < c && valid(c - 1.0))
        length += pieces.at(int(c) - 1).subSeg(lo - c + 1.0, 1.0).getLength(steps);
    if (valid(f) && hi > f)
        length += pieces.at(int(f)).subSeg(0.0, hi - f).getLength(steps);
    return length;
}

bool __sort_intersetion_by_t_e(const Edge::IntersectionInfo& a, const Edge::IntersectionInfo& b)
{
    return a.pos1 < b.pos1;
}
