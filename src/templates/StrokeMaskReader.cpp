#include "templates/StrokeMaskReader.h"

#include "geometry/AlphaTiles.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"

#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

// QTransform::map's own arithmetic for each kind of transform, inline: the
// mask step maps a point for every width node.
class PointMapper
{
public:
    explicit PointMapper(const QTransform& t)
        : _t(t)
        , _type(t.type())
    {
    }
    QPointF map(const QPointF& p) const
    {
        switch (_type) {
        case QTransform::TxNone:
            return p;
        case QTransform::TxTranslate:
            return QPointF(p.x() + _t.dx(), p.y() + _t.dy());
        case QTransform::TxScale:
            return QPointF(_t.m11() * p.x() + _t.dx(), _t.m22() * p.y() + _t.dy());
        case QTransform::TxRotate:
        case QTransform::TxShear:
            return QPointF(_t.m11() * p.x() + _t.m21() * p.y() + _t.dx(), _t.m12() * p.x() + _t.m22() * p.y() + _t.dy());
        default:
            return _t.map(p);
        }
    }

private:
    QTransform _t;
    QTransform::TransformationType _type;
};

// Width nodes are looked at in runs of this many: a run whose stretch of the
// stroke lies over squares of the mask that are wholly hidden or wholly
// shown needs no reads, and no points either.
const int RunLength = 16;
// Runs are first looked at this many together: most of a mask is wide
// stretches of one kind, which a block settles with one look instead of
// one a run. A block's box holds the boxes of its runs, so a block that is
// wholly hidden or shown has runs that are too, and a mixed one is looked
// at run by run as before.
const int BlockRuns = 8;

// The box of a cubic piece between t0 and t1 (0 <= t0 <= t1 <= 1): the
// control points of that stretch hold every point of it.
QRectF stretchBox(const vSegment& s, double t0, double t1)
{
    const double d = t1 - t0;
    const QPointF p0 = s.point(t0);
    const QPointF p3 = s.point(t1);
    const QPointF p1 = p0 + s.d1(t0) * (d / 3.0);
    const QPointF p2 = s.d2(t0) * (d * d / 6.0) + 2.0 * p1 - p0;
    const double left = std::min({p0.x(), p1.x(), p2.x(), p3.x()});
    const double right = std::max({p0.x(), p1.x(), p2.x(), p3.x()});
    const double top = std::min({p0.y(), p1.y(), p2.y(), p3.y()});
    const double bottom = std::max({p0.y(), p1.y(), p2.y(), p3.y()});
    // Room for the rounding of the points the step evaluates, which may
    // fall a hair outside the exact curve.
    const double size = std::abs(s.a.x()) + std::abs(s.a.y()) + std::abs(s.b.x()) + std::abs(s.b.y())
        + std::abs(s.c.x()) + std::abs(s.c.y()) + std::abs(s.d.x()) + std::abs(s.d.y());
    const double room = 1e-9 * (1.0 + size);
    return QRectF(QPointF(left - room, top - room), QPointF(right + room, bottom + room));
}

// The piece and the parameter within it the calculator evaluates at x
// (0 <= x <= n): a whole x past the start ends the piece before.
void pieceOf(double x, int n, int& piece, double& t)
{
    if (std::abs(x - n) < 1e-4)
        x = n;
    const double i = std::trunc(x);
    piece = int(i);
    t = x - i;
    if (t == 0.0 && x > 0.0) {
        --piece;
        t = 1.0;
    }
}

// Whether the width nodes first..last (at parameters h0..h1) all lie over
// hidden squares or beyond the picture (Transparent), all over shown squares
// inside it (Opaque), or neither can be told without reading (Mixed).
AlphaTiles::State runState(vCurveCalculator& calc, const CurveData* widths, int first, int last, double h0,
                           double h1, const QTransform& toPixels, const AlphaTiles& tiles)
{
    if (toPixels.type() > QTransform::TxShear)
        return AlphaTiles::Mixed;
    const QVector<vSegment>& pieces = calc.segments();
    const int n = pieces.size();
    int from, to;
    double t0, t1;
    pieceOf(h0, n, from, t0);
    pieceOf(h1, n, to, t1);
    if (from < 0 || to >= n || from > to)
        return AlphaTiles::Mixed;
    QRectF box;
    for (int piece = from; piece <= to; ++piece)
        box |= stretchBox(pieces.at(piece), piece == from ? t0 : 0.0, piece == to ? t1 : 1.0);
    // Offset nodes lie off the stroke by at most their offset.
    double reach = 0.0;
    for (int i = first; i <= last; ++i)
        reach = std::max(reach, std::abs(widths->nodeAt(i).position.x()));
    if (reach > 1e-12)
        box.adjust(-reach * (1.0 + 1e-9), -reach * (1.0 + 1e-9), reach * (1.0 + 1e-9), reach * (1.0 + 1e-9));
    QRectF pixels = toPixels.mapRect(box);
    const double room = 1e-9 * (1.0 + std::abs(pixels.left()) + std::abs(pixels.right()) + std::abs(pixels.top())
                                + std::abs(pixels.bottom()));
    pixels.adjust(-room, -room, room, room);
    if (!(std::isfinite(pixels.left()) && std::isfinite(pixels.right()) && std::isfinite(pixels.top())
          && std::isfinite(pixels.bottom())))
        return AlphaTiles::Mixed;
    const double width = tiles.width();
    const double height = tiles.height();
    // Wholly beyond the picture: every read there hides.
    if (pixels.left() > width || pixels.right() < 0.0 || pixels.top() > height || pixels.bottom() < 0.0)
        return AlphaTiles::Transparent;
    const bool within = pixels.left() >= 0.0 && pixels.right() <= width && pixels.top() >= 0.0
        && pixels.bottom() <= height;
    if (std::max(std::abs(pixels.left()), std::abs(pixels.right())) > 1e9
        || std::max(std::abs(pixels.top()), std::abs(pixels.bottom())) > 1e9)
        return AlphaTiles::Mixed;
    // The reads clamp a place on the far edge onto the last pixel.
    const int left = std::max(0, int(std::floor(pixels.left())));
    const int top = std::max(0, int(std::floor(pixels.top())));
    const int right = std::min(tiles.width() - 1, int(std::floor(pixels.right())));
    const int bottom = std::min(tiles.height() - 1, int(std::floor(pixels.bottom())));
    const AlphaTiles::State state = tiles.over(QRect(QPoint(left, top), QPoint(right, bottom)));
    // Shown squares show only the places inside the picture.
    if (state == AlphaTiles::Opaque && !within)
        return AlphaTiles::Mixed;
    return state;
}

} // namespace

StrokeMaskReader::StrokeMaskReader(const QImage& image, const QTransform& toPixels, const AlphaTiles* tiles)
    : _image(image)
    , _toPixels(toPixels)
    , _tiles(tiles)
    , _getter(&_image, 0)
{
    _getter.setAlphaTiles(_tiles);
    // A summary of another picture would tell of the wrong pixels.
    if (_tiles && (_tiles->width() != _image.width() || _tiles->height() != _image.height()))
        _tiles = nullptr;
}

void StrokeMaskReader::mask(const vCurve& stroke, vIntervals& shown) const
{
    if (stroke.isNull())
        return;
    vCurveCalculator calc(stroke);
    const int n = calc.count();
    CurveData* f = dynamic_cast<CurveData*>(stroke->thicknessFunc().data());
    const vCurve width = f ? vCurve(f) : vCurve(static_cast<CurveData*>(nullptr));
    const int k = width.isNull() ? -1 : width->nodesCount();
    // Reads are held inside the image, which would stretch its border
    // pixels over everything beyond it: there the mask hides.
    const double right = _image.width();
    const double bottom = _image.height();
    const auto inside = [right, bottom](const QPointF& q) {
        return q.x() >= 0.0 && q.x() <= right && q.y() >= 0.0 && q.y() <= bottom;
    };
    const PointMapper toMask(_toPixels);
    // One width node gives no step between nodes: such a stroke counts
    // as one without widths.
    if (k >= 2 && n > 0) {
        const double step = double(n) / (k - 1);
        // A width per device pixel: read and written where they are,
        // packed or not, rather than unpacked into node records.
        CurveData* widths = width.data();
        bool open = false;
        double e = -1.0;
        double g = -1.0;
        const auto hidden = [&]() {
            if (open && g > e)
                shown += vInterval(e, g);
            open = false;
            g = -1.0;
        };
        const auto shownBy = [&](int i, double h, double a, double y) {
            // Fully shown widths stay as they are.
            if (a != 1.0)
                widths->setNodeY(i, y * a);
            if (!open) {
                open = true;
                e = h + (1.0 - a) * step;
            }
            if (i == k - 1 && h > e)
                shown += vInterval(e, h);
            g = h;
        };
        const auto param = [&](int i) { return i == k - 1 ? double(n) : i * step; };
        int blockEnd = 0;
        AlphaTiles::State blockState = AlphaTiles::Mixed;
        for (int first = 0; first < k; first += RunLength) {
            const int last = std::min(k, first + RunLength) - 1;
            if (first >= blockEnd) {
                blockEnd = std::min(k, first + BlockRuns * RunLength);
                blockState = !_tiles || blockEnd - 1 == last
                    ? AlphaTiles::Mixed
                    : runState(calc, widths, first, blockEnd - 1, param(first), param(blockEnd - 1), _toPixels,
                               *_tiles);
            }
            const AlphaTiles::State state = blockState != AlphaTiles::Mixed ? blockState
                : !_tiles ? AlphaTiles::Mixed
                          : runState(calc, widths, first, last, param(first), param(last), _toPixels, *_tiles);
            if (state == AlphaTiles::Transparent) {
                // No node of the run shows: the first closes what was open.
                hidden();
                continue;
            }
            if (state == AlphaTiles::Opaque) {
                // Every node shows whole. Read, four opaque taps give 1 give
                // or take the last bit of the interpolation, which would
                // touch some widths in that bit and nothing else.
                for (int i = first; i <= last; ++i)
                    shownBy(i, param(i), 1.0, 0.0);
                continue;
            }
            for (int i = first; i <= last; ++i) {
                const double h = param(i);
                QPointF p = calc.getFuncXY(h);
                const QPointF node = widths->nodeAt(i).position;
                const double offset = node.x();
                if (std::abs(offset) > 1e-12) {
                    const QPointF normal = calc.getNormalAt(h, 0.001);
                    const double length = std::hypot(normal.x(), normal.y());
                    if (length > 0.0)
                        p += normal * (offset / length);
                }
                const QPointF q = toMask.map(p);
                double a = 0.0;
                if (std::isfinite(q.x()) && std::isfinite(q.y()) && inside(q))
                    a = _getter.smoothAlfaFlAt(q.x(), q.y());
                if (a > 0.0)
                    shownBy(i, h, a, node.y());
                else
                    hidden();
            }
        }
        width->doChanged_s();
    }
}
