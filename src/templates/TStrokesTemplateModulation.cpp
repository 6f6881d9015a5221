// The picture-driven steps of a template: every stroke's width and relief
// offset from the thickness and bas-relief pictures, where it stays visible
// from the continuity picture, and its colours.

#include "templates/TStrokesTemplate.h"
#include "templates/TemplateStepSupport.h"

#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"
#include "geometry/vSegment.h"
#include "model/vEnvironment.h"
#include "rendering/RenderStrokesData.h"
#include "rendering/TStrokesGroup.h"
#include "templates/RenderingProgressNotifier.h"
#include "templates/StrokeSampleDensity.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPolygonF>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

using namespace TemplateSteps;

const unsigned int StepContinuity = 0x02u;
const unsigned int StepBasrelief = 0x20u;

// Sample counts grow with a stroke's length; a length no document can hold
// (or NaN from a damaged file) must neither overflow the count nor allocate
// without bound.
const double MaxSamples = double(1 << 24);

// Relief levels that are snapped: more distinct offsets than this are a
// continuous relief.
const int MaxSnappedLevels = 9;

int boundedCount(double samples)
{
    if (!(samples > 2.0) || !std::isfinite(samples))
        return 2;
    return int(std::min(samples, MaxSamples));
}

int boundedWindow(double window)
{
    if (!(window >= 1.0))
        return 0;
    return int(std::min(window, MaxSamples));
}

// How document points reach the pixels of one picture: the source picture's
// scene quad is stretched over the pixel rectangle (0, 0, w - 1, h - 1) of the
// image, edges included. Each picture is mapped by its own size, so no read
// leaves it. Whether a point lies on the picture is judged in the unit square
// of the quad, so a picture one pixel wide or high, whose pixel rectangle has
// no width or height, still covers its area and nothing beyond it.
// A plain value, copied into the sampling loops so that it stays in registers.
struct PixelMap
{
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    double scaleX = 0.0;
    double scaleY = 0.0;
    double m11 = 1, m12 = 0, m13 = 0, m21 = 0, m22 = 1, m23 = 0, m31 = 0, m32 = 0, m33 = 1;
    quint32 invert = 0;
    bool projective = false;
    bool valid = false;

    // The pixel coordinates of a document point, and whether it lies on the picture.
    bool map(const QPointF& p, double& x, double& y) const
    {
        if (!valid)
            return false;
        return projective ? mapAs<true>(p, x, y) : mapAs<false>(p, x, y);
    }

    // The same for a valid map whose kind is known where it is called, so
    // that a loop over many points carries no test of it.
    template <bool Projective>
    bool mapAs(const QPointF& p, double& x, double& y) const
    {
        double u = m11 * p.x() + m21 * p.y() + m31;
        double v = m12 * p.x() + m22 * p.y() + m32;
        if (Projective) {
            const double w = m13 * p.x() + m23 * p.y() + m33;
            u /= w;
            v /= w;
        }
        if (!(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0))
            return false;
        x = u * scaleX;
        y = v * scaleY;
        return true;
    }

    // The grey level of the pixel at mapped coordinates that lie on the picture.
    int greyAt(int x, int y) const
    {
        return grey(reinterpret_cast<const quint32*>(bits + std::ptrdiff_t(y) * stride)[x]);
    }

    int grey(quint32 v) const
    {
        v ^= invert;
        return int((11u * ((v >> 16) & 0xffu) + 16u * ((v >> 8) & 0xffu) + 5u * (v & 0xffu)) >> 5);
    }
};

// A picture held for one step, with its pixel map.
class PictureSampler
{
public:
    PictureSampler() = default;

    PictureSampler(const QPolygonF& sceneQuad, const QImage& image, bool invert)
    {
        _map.invert = invert ? 0xffffffffu : 0u;
        if (image.isNull() || sceneQuad.size() != 4)
            return;
        QTransform t;
        if (!QTransform::quadToSquare(sceneQuad, t))
            return;
        const QImage::Format f = image.format();
        _image = f == QImage::Format_ARGB32 || f == QImage::Format_RGB32
                    || f == QImage::Format_ARGB32_Premultiplied
                ? image
                : image.convertToFormat(QImage::Format_ARGB32);
        if (_image.isNull())
            return;
        _map.bits = _image.constBits();
        _map.stride = _image.bytesPerLine();
        _map.scaleX = _image.width() - 1;
        _map.scaleY = _image.height() - 1;
        _map.m11 = t.m11();
        _map.m12 = t.m12();
        _map.m13 = t.m13();
        _map.m21 = t.m21();
        _map.m22 = t.m22();
        _map.m23 = t.m23();
        _map.m31 = t.m31();
        _map.m32 = t.m32();
        _map.m33 = t.m33();
        _map.projective = t.type() == QTransform::TxProject;
        _map.valid = true;
    }

    const PixelMap& pixels() const { return _map; }

private:
    QImage _image;
    PixelMap _map;
};

// The source picture's bounds placed in the document, as four corners.
QPolygonF sceneQuad(const TPict& source)
{
    if (source.isNull())
        return QPolygonF();
    const QRectF bounds = source->boundingRect();
    const QTransform toDocument = source->transformTo(TGraphicsBase());
    QPolygonF quad;
    quad << toDocument.map(bounds.topLeft()) << toDocument.map(bounds.topRight())
         << toDocument.map(bounds.bottomRight()) << toDocument.map(bounds.bottomLeft());
    return quad;
}

QImage imageOf(const TPict& picture)
{
    return picture.isNull() ? QImage() : picture->image();
}

QPointF unit(const QPointF& v)
{
    const double length = std::hypot(v.x(), v.y());
    if (!(length > 0.0) || !std::isfinite(length))
        return QPointF();
    return v / length;
}

// Points of a curve by its global parameter x in 0..n (n pieces): the whole
// part of x picks the piece, the rest is the parameter within it, and a whole
// x > 0 is the end of the piece before (so a corner takes the normal of the
// piece that arrives there, as the curve calculator does). The steps sample forward along each stroke
// millions of times, so the pieces are evaluated in place, through a plain
// view that the sampling loops keep in registers.
struct PieceView
{
    const vSegment* pieces;
    int last;

    const vSegment& piece(double x, double& t) const
    {
        int k = x > 0.0 ? int(std::min(x, double(last))) : 0;
        t = x - k;
        if (t == 0.0 && k > 0) {
            --k;
            t = 1.0;
        }
        return pieces[k];
    }
    QPointF point(double x) const
    {
        double t;
        return piece(x, t).point(t);
    }
    QPointF unitNormal(double x) const
    {
        double t;
        return unit(piece(x, t).getNormal(t, 0.001));
    }
};

class PieceWalk
{
public:
    explicit PieceWalk(const vCurve& curve) : _pieces(curve->getSegments()), _count(_pieces.size())
    {
        // A curve without pieces sits at the origin.
        if (_pieces.isEmpty())
            _pieces.append(vSegment());
    }
    int count() const { return _count; }
    PieceView view() const { return PieceView{_pieces.constData(), _pieces.size() - 1}; }

private:
    QVector<vSegment> _pieces;
    int _count;
};

// The 32-bit step of the templates' pseudo-random sequence, wrapping.
qint32 nextRandom(qint32 s)
{
    return qint32(quint32(s) * 273419u + 7331341u);
}

// Distinct keys of the relief offsets seen in one thickness run, sorted;
// counting stops once there are more than can be snapped.
class KeyCensus
{
public:
    void add(double offset)
    {
        if (_has_last && offset == _last)
            return;
        _has_last = true;
        _last = offset;
        if (_keys.size() > MaxSnappedLevels)
            return;
        const int key = StrokesTemplateData::_b_key(offset);
        const auto at = std::lower_bound(_keys.begin(), _keys.end(), key);
        if (at == _keys.end() || *at != key)
            _keys.insert(at, key);
    }
    const QList<int>& keys() const { return _keys; }

private:
    QList<int> _keys;
    double _last = 0.0;
    bool _has_last = false;
};

} // namespace

int StrokesTemplateData::_b_key(double x)
{
    const double k = std::round(x * 1000.0);
    if (!(std::abs(k) < 2147483647.0))
        return 0;
    return int(k);
}

void StrokesTemplateData::_fix_basrelief(const vCurve& function, const QList<int>& keys)
{
    if (function.isNull() || keys.size() < 2)
        return;
    vCurve smoothed = function->clone();
    smoothed->averanging(10, AverangingX);
    const QVector<vNode>& probe = smoothed->nodes();
    QVector<vNode>& nodes = function->nodesRef();
    const int count = std::min(probe.size(), nodes.size());
    for (int i = 0; i < count; ++i) {
        const double b = std::round(probe.at(i).position.x() * 1000.0);
        for (int k = 0; k + 1 < keys.size(); ++k) {
            const int lower = keys.at(k);
            const int upper = keys.at(k + 1);
            if (!(lower <= b && b <= upper))
                continue;
            nodes[i].position.setX((b - lower < upper - b ? lower : upper) / 1000.0);
            break;
        }
    }
    function->doChanged_s();
}

bool StrokesTemplateData::_is_contain_mask_and_above(double x, double y, double dx, double dy,
                                                     const QRectF& rect, const QImage& mask,
                                                     const QImage& above, unsigned int value,
                                                     bool useAbove)
{
    if (!rect.contains(QPointF(x, y)))
        return value < 240u;
    // Pixels beyond an image read as transparent.
    auto alphaAt = [](const QImage& image, double px, double py) {
        if (!(std::abs(px) < 1e9 && std::abs(py) < 1e9))
            return 0;
        const int ix = int(px);
        const int iy = int(py);
        return image.valid(ix, iy) ? qAlpha(image.pixel(ix, iy)) : 0;
    };
    const int m = 255 - alphaAt(mask, x, y);
    const int a = useAbove ? alphaAt(above, x - dx, y - dy) : 0;
    return std::max(m, a) < 240;
}

void StrokesTemplateData::renderThickness(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes)
{
    if (!ctx)
        return;
    const QPolygonF quad = sceneQuad(ctx->sourcePict);
    const bool readPictures = channel_mode >= 0 && channel_mode <= 2;
    const bool relief = enbl_basrelief && (enabledSteps & StepBasrelief) != 0;

    const TPict widthPicture = thickness_pict.isNull() ? ctx->sourcePict : thickness_pict;
    const PictureSampler widthSampler(quad, imageOf(widthPicture), channel_invert);
    PictureSampler reliefSampler;
    if (relief) {
        TPict reliefPicture = basrelief_pict;
        if (reliefPicture.isNull())
            reliefPicture = ctx->basreliefPict.isNull() ? ctx->sourcePict : ctx->basreliefPict;
        reliefSampler = PictureSampler(quad, imageOf(reliefPicture), channel_invert);
    }
    const PixelMap widths = widthSampler.pixels();
    const PixelMap reliefs = reliefSampler.pixels();
    const int outsideGrey = widths.grey(0xffffffu);
    const bool widthsReadable = readPictures && widths.valid;

    const double W = ctx->thicknessMul * (multiplier - base_width);
    const double W0 = ctx->thicknessMul * base_width;
    const double toWidth = 255.0 / 256.0 * PointsPerMillimetre;
    // The extra width and the stored width of every grey level, worked out
    // once: a sample only looks its grey level up.
    double extraOf[256];
    double widthOf[256];
    for (int level = 0; level < 256; ++level) {
        int g = level;
        if (width_mode == 1) {
            const double f = g / 256.0;
            g = int(f * f * 256.0);
        } else if (width_mode == 2) {
            const double f = 1.0 - g / 256.0;
            g = int((1.0 - f * f) * 256.0);
        }
        const int d = invert_wdth ? g : 255 - g;
        double w = 0.0;
        // A lower limit at full darkness (a damaged file) leaves no range to scale over.
        if (null_in_cut == 0)
            w = W * d / 255.0;
        else if (null_in_cut == 1 && d >= uplimit && uplimit < 255)
            w = W * (d - uplimit) / (255.0 - uplimit);
        extraOf[level] = w;
        widthOf[level] = (W0 + w) * toWidth;
    }
    const double density = StrokeSampleDensity::perPixel();
    const double jitterScale = bsrf_random * 0.283 * 0.0001;
    qint32 seed = 100174;
    double jitter = 0.0;
    KeyCensus census;
    const int total = strokes.size();
    int done = 0;

    const double spread =
        (ctx->intervalMul >= 0.0 ? std::sqrt(ctx->intervalMul) : 0.0) * density / StrokeSampleDensity::WindowDensity;
    const int widthWindow = smooth_width >= 1 ? boundedWindow(spread * smooth_width * 10.0) : 0;
    const int reliefWindow = bsrf_smoothness >= 1 ? boundedWindow(spread * bsrf_smoothness) : 0;
    auto finish = [&](const vCurve& function) {
        if (widthWindow > 0)
            function->averanging(widthWindow, AverangingY);
        if (reliefWindow > 0)
            function->averanging(reliefWindow, AverangingX);
        function->updateCurve();
        // A width per device pixel of every stroke adds up: kept packed.
        function->pack();
    };
    // Without relief no width is snapped to the levels of the whole
    // template, so each stroke's widths are finished and packed as soon as
    // they are sampled: unpacked, a template's widths would take three
    // times the room until its last stroke was done.
    QSet<const CurveData*> finished;

    for (const TGraphicsBase& item : qAsConst(strokes)) {
        if (!isCurve(item))
            continue;
        const vCurve stroke(item);
        if (stroke->nodesCount() < 2 || !stroke->isEnblThicknessFunc())
            continue;

        if (std::abs(W) <= 1e-12 && !enbl_basrelief && (enabledSteps & StepBasrelief) != 0) {
            const double y = W0 * PointsPerMillimetre;
            stroke->setThicknesFunc(vCurve(QVector<vNode>{vNode(0.0, y, vNode::Corner),
                                                          vNode(0.0, y, vNode::Corner)},
                                           false));
            continue;
        }

        const double length = stroke.getLength(5);
        const int N = boundedCount(std::round(ctx->resolution * length * density));
        const PieceWalk walk(stroke);
        const PieceView path = walk.view();
        const double n = walk.count();
        const PieceWalk compensationWalk(isCurve(stroke->compensateFunc())
                                             ? vCurve(TGraphicsBase(stroke->compensateFunc()))
                                             : vCurve());
        const PieceView compensation = compensationWalk.view();
        const double mc = compensationWalk.count();

        vCurve function = thicknessCurveOf(stroke);
        if (function.isNull()) {
            function = vCurve();
            stroke->setThicknesFunc(function);
        }
        QVector<vNode>& nodes = function->nodesRef();
        nodes.resize(N);
        vNode* out = nodes.data();

        // One loop for each kind of run, so that no sample tests what holds
        // for the whole stroke.
        auto sampleAll = [&](auto reliefOn, auto widthsRead, auto projective) {
            constexpr bool Relief = decltype(reliefOn)::value;
            constexpr bool Read = decltype(widthsRead)::value;
            constexpr bool Projective = decltype(projective)::value;
            // The width at sample i, read where the sample point S lies.
            auto write = [&](int i, const QPointF& S, double off) {
                double qx;
                double qy;
                // Relief is the rarer run: it keeps the general map.
                const bool inside = Relief ? readPictures && widths.map(S, qx, qy)
                                           : Read && widths.mapAs<Projective>(S, qx, qy);
                const int g = inside ? widths.greyAt(int(qx), int(qy)) : outsideGrey;
                double y = widthOf[g];
                if (mc > 0.0)
                    y = (W0 + extraOf[g] * compensation.point(i * mc / N).y()) * toWidth;
                const double x = off * PointsPerMillimetre;
                out[i] = vNode(x, y, vNode::Corner);
                if (Relief)
                    census.add(x);
            };
            if (!Relief) {
                // The samples walk forward: those at x in (k, k + 1] lie on
                // piece k at t = x - k, the first one (x = 0) on piece 0 and
                // those past the last whole x on the last piece, as PieceView
                // places them; each piece is read once.
                int i = 0;
                for (int k = 0; k <= path.last && i < N; ++k) {
                    const vSegment piece = path.pieces[k];
                    const double end = k < path.last ? k + 1.0 : std::numeric_limits<double>::infinity();
                    for (; i < N; ++i) {
                        const double x = i * n / N;
                        if (x > end)
                            break;
                        write(i, piece.point(x - k), 0.0);
                    }
                }
                return;
            }
            for (int i = 0; i < N; ++i) {
                const double t = i * n / N;
                QPointF S = path.point(t);
                double qx;
                double qy;
                int b = 255;
                if (readPictures && reliefs.map(S, qx, qy))
                    b = reliefs.greyAt(int(qx + 0.5), int(qy + 0.5));
                if (bsrf_random > 0.0) {
                    seed = nextRandom(seed);
                    jitter = jitterScale * (seed % 10000);
                }
                const double off = bsrf_rise * b / 255.0 + jitter;
                S += off * path.unitNormal(t);
                write(i, S, off);
            }
        };
        const std::true_type yes;
        const std::false_type no;
        if (relief)
            sampleAll(yes, no, no);
        else if (!widthsReadable)
            sampleAll(no, no, no);
        else if (widths.projective)
            sampleAll(no, yes, yes);
        else
            sampleAll(no, yes, no);
        if (!relief)
            census.add(0.0);
        function->doChanged_s();
        if (!relief) {
            finish(function);
            finished.insert(function.data());
        }

        // Long renders keep the interface alive and tell the renderer how far they are.
        ++done;
        QElapsedTimer& clock = vEnvironment::progressTime;
        if (!clock.isValid()) {
            clock.start();
        } else if (clock.elapsed() > 100) {
            QCoreApplication::processEvents();
            const TGraphicsBase group = ownerGroup();
            if (!group.isNull()) {
                RenderingProgressNotifier* notifier = TStrokesGroup(group)->progressNotifier();
                emit notifier->renderingProgress(notifier->offset() + int(qint64(done) * 50 / total));
            }
            clock.restart();
        }
    }

    if (bsrf_random == 0.0 && census.keys().size() >= 2
        && census.keys().size() <= MaxSnappedLevels) {
        for (const TGraphicsBase& item : qAsConst(strokes)) {
            if (isCurve(item))
                _fix_basrelief(thicknessCurveOf(vCurve(item)), census.keys());
        }
    }

    for (int i = strokes.size() - 1; i >= 0; --i) {
        const TGraphicsBase& item = strokes.at(i);
        if (!isCurve(item) || vCurve(item)->nodesCount() < 2 || thicknessCurveOf(vCurve(item)).isNull())
            strokes.removeAt(i);
    }

    for (const TGraphicsBase& item : qAsConst(strokes)) {
        const vCurve function = thicknessCurveOf(vCurve(item));
        if (!finished.contains(function.data()))
            finish(function);
    }
}

void StrokesTemplateData::renderContinuity(RenderStrokesData* ctx, const QList<TGraphicsBase>& in,
                                           QList<TGraphicsBase>& out)
{
    if (!ctx || (enabledSteps & StepContinuity) == 0 || in.isEmpty())
        return;
    const TPict picture = continuity_pict.isNull() ? ctx->sourcePict : continuity_pict;
    const PictureSampler pictureSampler(sceneQuad(ctx->sourcePict), imageOf(picture), channel_invert);
    const PixelMap sampler = pictureSampler.pixels();
    const bool formGathers = ctx->zMaskEnabled && style == 1;

    if (uplimit == 0 && downlimit == 255 && !formGathers) {
        for (const TGraphicsBase& item : in) {
            if (!isCurve(item))
                continue;
            const vCurve stroke(item);
            if (stroke->nodesCount() < 2)
                continue;
            stroke->setAuxValues(0, vIntervals{0.0, double(stroke->getSegments().size())});
            out.append(item);
        }
        return;
    }

    const bool readPicture = channel_mode >= 0 && channel_mode <= 2;
    const int whiteGrey = sampler.grey(0xffffffu);
    const double minWidth = vEnvironment::minThickness();

    for (const TGraphicsBase& item : in) {
        if (!isCurve(item))
            continue;
        const vCurve stroke(item);
        if (stroke->nodesCount() < 2)
            continue;
        const vCurve function = thicknessCurveOf(stroke);
        if (function.isNull())
            continue;
        const double length = stroke.getLength(5);
        const int P = boundedCount(std::trunc(ctx->resolution * length * 10.0));
        const QVector<vNode>& ends = stroke->nodes();
        const QPointF gap = ends.last().position - ends.first().position;
        const int U = std::hypot(gap.x(), gap.y()) < 0.0001 ? P + 1 : P;

        const PieceWalk walk(stroke);
        const PieceWalk widthWalk(function);
        const PieceView path = walk.view();
        const PieceView widthPath = widthWalk.view();
        const double n = walk.count();
        const double m = widthWalk.count();
        double start = -1.0;
        double end = -1.0;
        double first = -1.0;
        double last = -1.0;
        bool open = false;
        vIntervals visible;
        vIntervals span;

        for (int j = 0; j <= U; ++j) {
            const double t = j * n / U;
            QPointF p = path.point(t);
            double qx;
            double qy;
            if (!sampler.map(p, qx, qy))
                continue;
            const QPointF f = widthPath.point(j * m / U);
            bool inside = true;
            if (enbl_basrelief) {
                p += f.x() * path.unitNormal(t);
                inside = sampler.map(p, qx, qy);
            }
            if (first < 0.0)
                first = t;
            else
                last = t;

            bool shown = false;
            if (inside) {
                const int g = readPicture ? sampler.greyAt(int(qx), int(qy)) : whiteGrey;
                const int d = invert_cont ? g : 255 - g;
                shown = uplimit <= d && d <= downlimit && f.y() >= minWidth;
            }
            if (shown) {
                if (start < 0.0)
                    start = t;
                else
                    end = t;
                open = true;
            } else {
                if (end > 0.0 && end - start > 0.0)
                    visible += vInterval(start, end);
                start = -1.0;
                end = -1.0;
                open = false;
            }
        }
        if (first >= 0.0 && last > 0.0)
            span += vInterval(first, last);
        if (open && end > 0.0 && end - start > 0.0)
            visible += vInterval(start, end);
        if (visible.isEmpty() && span.isEmpty())
            continue;

        if (visible.size() >= 4) {
            const double join = 25.0 * n / U;
            for (int k = visible.size() / 2 - 1; k >= 1; --k) {
                if (visible.at(2 * k) - visible.at(2 * k - 1) < join)
                    visible.remove(2 * k - 1, 2);
            }
        }
        if (formGathers)
            visible &= vIntervals(stroke->auxValues(3));
        if (visible.isEmpty())
            continue;
        stroke->setAuxValues(0, visible);
        stroke->setAuxValues(1, span);
        out.append(item);
    }
}

void StrokesTemplateData::renderColors(RenderStrokesData*, QList<TGraphicsBase>& strokes)
{
    QColor pen;
    QColor brush;
    switch (color_mode) {
    case 0:
        pen = QColor(0, 0, 0, 0);
        brush = QColor(0, 0, 0);
        break;
    case 1:
        pen = QColor(0, 0, 0, 0);
        brush = QColor(255, 255, 255);
        break;
    case 2:
        pen = QColor(0, 0, 0);
        brush = QColor(QRgb(color_argb));
        break;
    default:
        return;
    }
    for (const TGraphicsBase& item : qAsConst(strokes)) {
        if (!isCurve(item))
            continue;
        const vCurve stroke(item);
        stroke->setPenColor(pen);
        stroke->setBrushColor(brush);
    }
}
