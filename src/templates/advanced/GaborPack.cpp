/*
 * Runs a set of Gabor filters over one picture and serves their grey responses to a line tracer,
 * which samples them, climbs to ridges and blacks out what it has followed. The lookups fold a
 * direction index into the response list, while the angle comes from the unfolded index, so
 * opposite senses share one image. Erasing uses painters that stay open on the stored images
 * between calls; they must be closed before the list changes or the object goes. Apart from
 * tracing, gradientLines lays parallel lines over a response, clips them to the picture and
 * collects the peaks along them.
 */
#include "templates/advanced/GaborPack.h"

#include <QPainter>
#include <QPen>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double degree = 3.14159265358979323846 / 180.0;

QPen clearPen(double width)
{
    // Square caps add half the pen width beyond both ends: a segment 4 long with width 2 paints a
    // bar 6 long.
    return QPen(QBrush(Qt::black), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Takes a long long so that callers can add offsets to an int without overflow; n must be
// positive.
int wrapIndex(long long i, int n)
{
    // The remainder keeps the sign of i: -1 % 12 is -1, which the next line turns into 11.
    const long long m = i % n;
    return int(m < 0 ? m + n : m);
}

// Folds a coordinate into [0, n).
double wrapCoordinate(double c, int n)
{
    double m = std::fmod(c, double(n));
    if (m < 0)
        m += n;
    // Adding n to a tiny negative remainder can round to n itself, which would index one past the
    // last pixel; that case becomes 0.
    return m < n ? m : 0.0;
}

int blueAt(const QImage& image, int x, int y)
{
    // The responses are grey, so one channel carries the whole value. The image must have 32-bit
    // pixels and the coordinates must lie inside it.
    return qBlue(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
}

// The pixels of one response as a tracer reads them thousands of times a
// second: its rows without a call into the image per pixel.
struct Plane
{
    // Borrows the pixels without holding a share of the image: the image has to outlive the plane
    // and must not be detached or replaced meanwhile.
    explicit Plane(const QImage& image)
        : bits(image.constBits()), stride(image.bytesPerLine()), width(image.width()), height(image.height())
    {
    }
    int blue(int x, int y) const
    {
        return qBlue(reinterpret_cast<const QRgb*>(bits + qsizetype(y) * stride)[x]);
    }
    // Null for a null image; getMaxAt tests it before sampling.
    const uchar* bits;
    qsizetype stride;
    int width;
    int height;
};

// Whether every pixel of the rectangle (inclusive, clipped to the image) is
// opaque black, what a clearing stroke paints.
bool allBlack(const QImage& image, int left, int top, int right, int bottom)
{
    // A rectangle wholly outside the image becomes empty here, and an empty one counts as black.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.width() - 1);
    bottom = std::min(bottom, image.height() - 1);
    // qRgb sets alpha to 255, so the comparison covers the alpha byte as well as the colour.
    const QRgb black = qRgb(0, 0, 0);
    for (int y = top; y <= bottom; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = left; x <= right; ++x) {
            if (row[x] != black)
                return false;
        }
    }
    return true;
}

// Pixel centres lie at (x + 0.5, y + 0.5): a point between two of them
// weighs the second by its distance past the first. Coordinates inside the
// picture skip the wrapping, which leaves them as they are.
inline void splitCoordinate(double c, int n, int& first, int& second, double& weight)
{
    const double m = (c >= 0.0 && c < n) ? c : wrapCoordinate(c, n);
    const int whole = int(m);
    const double f = m - whole;
    // With n = 10, c = 3.75 lies 0.25 past the centre of pixel 3, giving pixels 3 and 4 with
    // weight 0.25. c = 0.2 lies before the first centre, so it pairs pixel 9 with pixel 0 at
    // weight 0.7.
    if (f < 0.5) {
        first = whole > 0 ? whole - 1 : n - 1;
        second = whole;
        weight = f + 0.5;
    } else {
        first = whole;
        second = whole + 1 < n ? whole + 1 : 0;
        weight = f - 0.5;
    }
}

// Bilinear between the pixel centres around the point, wrapping around the
// picture; the point is finite.
inline double sampleAt(const Plane& plane, double px, double py)
{
    int x0, x1, y0, y1;
    double wx, wy;
    splitCoordinate(px, plane.width, x0, x1, wx);
    splitCoordinate(py, plane.height, y0, y1, wy);
    const double top = (1.0 - wx) * plane.blue(x0, y0) + wx * plane.blue(x1, y0);
    const double bottom = (1.0 - wx) * plane.blue(x0, y1) + wx * plane.blue(x1, y1);
    return (1.0 - wy) * top + wy * bottom;
}

// Cosine and sine of right angles come out as tiny nonzero numbers. Snapping them to 0 keeps steps
// along an axis exactly on their row or column; 90 degrees gives (0, 1).
QPointF unitAt(double degrees)
{
    double x = std::cos(degrees * degree);
    double y = std::sin(degrees * degree);
    if (std::abs(x) <= 1e-12)
        x = 0.0;
    if (std::abs(y) <= 1e-12)
        y = 0.0;
    return QPointF(x, y);
}

} // namespace

GaborPack::GaborPack(float wavelength, float samplingFactor, Gabor::ParityMode parity, Gabor::TraceDensity density,
                     QObject* parent)
    : QObject(parent), _wavelength(wavelength), _samplingFactor(samplingFactor), _parity(parity), _density(density)
{
}

GaborPack::~GaborPack()
{
    // Members are destroyed after this body, so the painters let go of the response images while
    // those still exist.
    endClearPainters();
}

// Leaves the list empty, so a repeated call does nothing and ensureClearPainters can open a new
// set.
void GaborPack::endClearPainters()
{
    for (QPainter* painter : qAsConst(_clearPainters)) {
        painter->end();
        delete painter;
    }
    _clearPainters.clear();
}

bool GaborPack::process(const QImage& picture, int steps, float from, float to, bool withMaximum)
{
    if (steps < 1 || !std::isfinite(from) || !std::isfinite(to))
        return false;
    // The responses are about to change; painters open on them would be left
    // pointing at images that moved.
    endClearPainters();

    emit started();
    _width = picture.width();
    _height = picture.height();
    if (withMaximum) {
        // Starts at zero so that the first Lighten pass takes over the response as it is. If the
        // image cannot be allocated, the filtering goes on without a maximum.
        _maximum = QImage(picture.size(), QImage::Format_RGB32);
        if (!_maximum.isNull())
            _maximum.fill(0);
    }

    _angleStep = (to - from) / float(steps);
    // The tracer asks for the normals of both senses of every direction
    // millions of times: they are worked out once.
    _normals.clear();
    // Covers indices up to two full sets plus a little: 12 steps give 26 entries. The cap limits
    // memory for large step counts, and normal() computes what lies beyond it.
    const int cached = int(std::min<long long>(2LL * steps + 2, 1440));
    _normals.reserve(cached);
    for (int i = 0; i < cached; ++i)
        _normals.append(unitAt(double(i) * double(_angleStep) + 90.0));
    std::vector<float> done;
    // Both ends of the range are visited. From 0 to 180 in 12 steps the last angle, 180, folds to
    // 0 and is skipped as a repeat, leaving 12 responses.
    for (long long d = 0; d <= steps; ++d) {
        float angle = from + float(d) * _angleStep;
        // A single shift by 180 folds angles from -180 up to, but not including, 360.
        if (angle < 0.0f)
            angle += 180.0f;
        else if (angle >= 180.0f)
            angle -= 180.0f;
        bool seen = false;
        // Compared with a tolerance because the angles are float sums and products, where equal
        // directions may differ in the last digits.
        for (float a : done)
            seen = seen || std::abs(a - angle) < 1e-4f;
        if (seen)
            continue;
        done.push_back(angle);

        Gabor filter(angle, _wavelength, _samplingFactor, _parity, _density);
        if (!filter.process(picture))
            return false;
        _responses.append(filter.response());
        // Updated inside the loop so that the count matches the stored responses even when a later
        // filter fails.
        _count = _responses.size();
        if (withMaximum && !_maximum.isNull()) {
            // The painter lives for this block alone, so it has finished with the image before the
            // next direction. Lighten keeps the larger value of each channel.
            QPainter painter(&_maximum);
            painter.setCompositionMode(QPainter::CompositionMode_Lighten);
            painter.drawImage(0, 0, filter.response());
        }
        // d is a long long, so the product cannot overflow. With 12 steps, d = 6 reports 49; 100
        // is kept for the end.
        emit progress(int(d * 99 / steps));
    }
    emit progress(100);
    emit finished();
    return true;
}

int GaborPack::responseIndex(int index) const
{
    if (_responses.isEmpty())
        return -1;
    // With 12 responses, index 15 gives 3 and index -1 gives 11.
    return wrapIndex(index, _responses.size());
}

const QImage& GaborPack::matrix(int index) const
{
    // Gives the returned reference something lasting to refer to when there is no response.
    static const QImage none;
    const int k = responseIndex(index);
    return k < 0 ? none : _responses.at(k);
}

QPointF GaborPack::normal(int index) const
{
    // Indices that are negative or past the table take the same formula below, so both ways agree.
    if (index >= 0 && index < _normals.size())
        return _normals.at(index);
    return unitAt(double(index) * double(_angleStep) + 90.0);
}

bool GaborPack::inRange(const QPointF& point) const
{
    return point.x() >= 0 && point.x() < _width && point.y() >= 0 && point.y() < _height;
}

double GaborPack::getPxAt(int index, const QPointF& point) const
{
    const QImage& image = matrix(index);
    if (image.isNull() || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return 0.0;
    return sampleAt(Plane(image), point.x(), point.y());
}

// Walks along the normal with a step that turns round and halves whenever the response stops
// rising, until the step is too small to matter. The output position is written only after the
// checks at the top have passed.
double GaborPack::getMaxAt(int index, const QPointF& point, QPointF& position) const
{
    if (responseIndex(index) < 0)
        return 0.0;
    const QPointF n = normal(index);
    if (!inRange(point) || !inRange(point + n) || !inRange(point - n))
        return 0.0;
    // One plane serves the whole climb, sparing the image lookup that getPxAt makes for every
    // sample.
    const Plane plane(matrix(index));
    auto at = [&plane](const QPointF& p) {
        return plane.bits && std::isfinite(p.x()) && std::isfinite(p.y()) ? sampleAt(plane, p.x(), p.y()) : 0.0;
    };
    const double r = at(point);
    // Starts towards the side that does not fall: along n when the value there is at least r,
    // otherwise the opposite way.
    QPointF delta = at(point + n) < r ? -n : n;
    double best = r;
    QPointF q = point;
    // Every step either climbs or halves; a climb cannot go on for ever on
    // a picture of bytes, but a bound keeps a pathological one finite.
    for (int i = 0; i < 100000; ++i) {
        position = q + delta;
        // The step starts with length 1, so along an axis seven halvings (1/128) end the walk, and
        // on a diagonal eight.
        if (std::abs(delta.x()) + std::abs(delta.y()) <= 0.01)
            return best;
        const double g = at(position);
        // An equal value counts as no rise, so a flat stretch also shrinks the step. The walk
        // moves to the new point either way: after an overshoot it comes back over the top in
        // steps half as long, and best is the value at the latest point.
        if (best >= g)
            delta = -delta / 2.0;
        best = g;
        q = position;
    }
    return best;
}

void GaborPack::ensureClearPainters()
{
    if (!_clearPainters.isEmpty())
        return;
    for (int k = 0; k < _responses.size(); ++k) {
        // Keeps the address of the vector's element, which holds only while the vector is neither
        // resized nor detached.
        auto* painter = new QPainter(&_responses[k]);
        painter->setPen(clearPen(2));
        _clearPainters.append(painter);
    }
}

void GaborPack::clearNorm(const QPointF& point, int index, double width)
{
    const int k = responseIndex(index);
    if (k < 0 || !std::isfinite(width) || width < 0 || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return;
    ensureClearPainters();
    if (k >= _clearPainters.size())
        return;
    QPainter* painter = _clearPainters.at(k);
    // Setting a pen makes the painter update its state, so it is done only when the width differs
    // from the last stroke's.
    if (painter->pen().widthF() != width)
        painter->setPen(clearPen(width));
    // The unfolded index may give the opposite normal, which merely swaps the two ends of the same
    // stroke.
    const QPointF c = normal(index) * width;
    const QPointF a = point - c;
    const QPointF b = point + c;
    // Blackening pixels that are black already changes nothing, and a tracer
    // goes over erased parts again and again: such a stroke is passed by.
    // The stroke and its caps lie within half the pen of the segment; the
    // margin holds the rasterizer's rounding.
    const double margin = width + 2.0;
    // With the point (50, 50), width 2 and normal (0, 1), the segment runs from y = 48 to 52 and
    // the margin is 4, so the box spans x 46 to 54 and y 44 to 56.
    const double left = std::floor(std::min(a.x(), b.x()) - margin);
    const double top = std::floor(std::min(a.y(), b.y()) - margin);
    const double right = std::ceil(std::max(a.x(), b.x()) + margin);
    const double bottom = std::ceil(std::max(a.y(), b.y()) + margin);
    // Read through at(), which does not detach the vector beneath the open painters.
    const QImage& response = _responses.at(k);
    const QImage::Format format = response.format();
    // In these formats opaque black is the same 32-bit word, the one allBlack compares with.
    const bool blackIsOpaqueZero = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
                                   || format == QImage::Format_ARGB32_Premultiplied;
    // Limits the value before the cast, as converting a double outside the range of int is
    // undefined. The bounds -1 and n still lie outside the image, so allBlack clips them as
    // before.
    auto clampTo = [](double v, int n) { return int(std::min(std::max(v, -1.0), double(n))); };
    // The pixel under the point is the one a stroke is most likely to find
    // unerased: it is read first, before the whole neighbourhood.
    const bool centreInside = point.x() >= 0 && point.y() >= 0 && point.x() < response.width()
                              && point.y() < response.height();
    // A centre outside the picture has no pixel to read and leaves the decision to the box test.
    const bool centreBlack =
        !centreInside
        || reinterpret_cast<const QRgb*>(response.constScanLine(int(point.y())))[int(point.x())] == qRgb(0, 0, 0);
    // Boxes above 64 pixels a side are drawn without being scanned, which bounds the cost of the
    // test.
    if (blackIsOpaqueZero && centreBlack && right - left <= 64 && bottom - top <= 64
        && allBlack(response, clampTo(left, response.width()), clampTo(top, response.height()),
                    clampTo(right, response.width()), clampTo(bottom, response.height())))
        return;
    painter->drawLine(a, b);
}

double GaborPack::findMaxAt(const QPointF& point, QPointF& position, int& index) const
{
    double best = 0.0;
    int bestIndex = -1;
    QPointF bestPosition;
    for (int k = 0; k < _count; ++k) {
        // A local copy per direction keeps a losing direction from overwriting the position found
        // so far.
        QPointF at = point;
        const double value = getMaxAt(k, point, at);
        if (value > best) {
            best = value;
            bestIndex = k;
            bestPosition = at;
        }
    }
    index = bestIndex;
    if (bestIndex >= 0)
        position = bestPosition;
    return best;
}

int GaborPack::getPixel(const QPoint& pixel, int& value, int& index) const
{
    Q_UNUSED(value);
    Q_UNUSED(index);
    if (!_maximum.isNull() && _maximum.valid(pixel))
        (void)_maximum.pixel(pixel);
    return 0;
}

QImage GaborPack::getSpotIcon(const QPoint& pixel, int index) const
{
    QImage icon(14, 14, QImage::Format_ARGB32);
    icon.fill(qRgb(0, 0, 0));
    if (_count == 0)
        return icon;
    for (int r = 0; r < 14; ++r) {
        // Row 7 is the index itself and column 7 the pixel itself.
        const QImage& response = matrix(index - 7 + r);
        QRgb* line = reinterpret_cast<QRgb*>(icon.scanLine(r));
        for (int c = 0; c < 14; ++c) {
            const int x = wrapIndex(pixel.x(), response.width());
            const int y = wrapIndex((long long)pixel.y() - 7 + c, response.height());
            const int v = blueAt(response, x, y);
            line[c] = qRgb(v, v, v);
        }
    }
    return icon;
}

QPoint GaborPack::dirV(int index) const
{
    const QPointF d = unitAt(double(index) * double(_angleStep));
    // The larger component of a unit vector is at least 0.7, so the division is safe from zero. 15
    // degrees gives (1, 0.27) and the step (1, 0); 30 degrees gives (1, 0.58) and the step (1, 1).
    const double m = std::max(std::abs(d.x()), std::abs(d.y()));
    return QPoint(qRound(d.x() / m), qRound(d.y() / m));
}

void GaborPack::getSpotMatrix(const QPoint& pixel, int count, QVector<double>& values, QVector<QPointF>& points) const
{
    // The lists are appended to, three entries per direction in the order behind, at, ahead;
    // earlier contents stay.
    for (int d = std::max(0, count - 1); d < _count; ++d) {
        const QImage& response = matrix(d);
        const QPoint step = dirV(d);
        for (int s = -1; s <= 1; ++s) {
            const int x = wrapIndex((long long)pixel.x() + (long long)s * step.x(), response.width());
            const int y = wrapIndex((long long)pixel.y() + (long long)s * step.y(), response.height());
            values.append(blueAt(response, x, y));
            points.append(QPointF(x, y));
        }
    }
}

void GaborPack::gradientLines(int index, double spacing)
{
    // Emptied before the checks, so a rejected call leaves no results of an earlier one.
    _gradientLines.clear();
    _gradientMaxima.clear();
    _gradientValues.clear();
    const QImage& response = matrix(index);
    if (response.isNull() || !std::isfinite(spacing) || spacing < 0.5)
        return;
    const int w = response.width();
    const int h = response.height();
    const QPointF along = unitAt(double(index) * double(_angleStep));
    const QPointF across(-along.y(), along.x());
    const QPointF centre(w / 2.0, h / 2.0);
    // Half the diagonal plus 1 reaches past the corners at any angle. A 100 x 100 response gives
    // about 71.7, and with a spacing of 10 that makes 15 lines.
    const double reach = std::hypot(double(w), double(h)) / 2.0 + 1.0;
    const QRectF area(0, 0, w - 1, h - 1);
    const int lines = int(2.0 * reach / spacing) + 1;
    std::vector<double> samples;
    for (int l = 0; l < lines; ++l) {
        const QPointF base = centre + across * (-reach + l * spacing);
        QPointF p1 = base - along * reach;
        QPointF p2 = base + along * reach;
        if (!clipLineF(p1, p2, area))
            continue;
        _gradientLines.append(QLineF(p1, p2));
        const double length = QLineF(p1, p2).length();
        // Samples at whole distances from p1: a length of 9.5 gives 10, at 0 to 9. A line clipped
        // to a point gives one, with a zero step instead of a division by zero.
        const int count = int(length) + 1;
        const QPointF step = length > 0 ? (p2 - p1) / length : QPointF();
        samples.assign(size_t(count), 0.0);
        for (int s = 0; s < count; ++s)
            samples[size_t(s)] = getPxAt(index, p1 + step * s);
        for (int s = 1; s + 1 < count; ++s) {
            const double v = samples[size_t(s)];
            // Strict on one side only, so a flat top counts once, at its first sample: 10, 20, 20,
            // 5 keeps the first 20. The two end samples lack a neighbour and are not tested.
            if (v > 0 && v > samples[size_t(s) - 1] && v >= samples[size_t(s) + 1]) {
                _gradientMaxima.append(p1 + step * s);
                _gradientValues.append(v);
            }
        }
    }
}

// The comparisons are strict, so a point exactly on an edge counts as inside; clipLineF relies on
// this to finish. For a square from 0 to 99, (-5, 120) gives 8 + 1 = 9.
int getcode(double x, double y, double xmin, double ymin, double xmax, double ymax)
{
    int code = 0;
    if (y > ymax)
        code |= 8;
    if (y < ymin)
        code |= 4;
    if (x < xmin)
        code |= 1;
    if (x > xmax)
        code |= 2;
    return code;
}

// Replaces an outer end by the crossing with one edge until both codes are 0. The arguments are
// written only on success.
bool clipLineF(QPointF& p1, QPointF& p2, const QRectF& rect)
{
    const double xmin = rect.left();
    const double xmax = rect.right();
    const double ymin = rect.top();
    const double ymax = rect.bottom();
    double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    // Every round moves one end onto an edge line for good; four edges at
    // each end bound the rounds.
    for (int round = 0; round < 8; ++round) {
        const int c1 = getcode(x1, y1, xmin, ymin, xmax, ymax);
        const int c2 = getcode(x2, y2, xmin, ymin, xmax, ymax);
        if ((c1 | c2) == 0) {
            p1 = QPointF(x1, y1);
            p2 = QPointF(x2, y2);
            return true;
        }
        // A shared bit puts both ends beyond the same edge. Past this test the ends differ in the
        // coordinate being clipped, so the divisions below have a nonzero divisor.
        if (c1 & c2)
            return false;
        const bool first = c1 != 0;
        const int code = first ? c1 : c2;
        double x = 0, y = 0;
        // On a vertical segment a left or right code would be shared by both ends and already
        // rejected, so only y can need moving.
        if (x1 == x2) {
            x = x1;
            y = std::clamp(first ? y1 : y2, ymin, ymax);
        } else if (code & 8) {
            x = x1 + (x2 - x1) * (ymax - y1) / (y2 - y1);
            y = ymax;
        } else if (code & 4) {
            x = x1 + (x2 - x1) * (ymin - y1) / (y2 - y1);
            y = ymin;
        } else if (code & 2) {
            y = y1 + (y2 - y1) * (xmax - x1) / (x2 - x1);
            x = xmax;
        } else {
            // From (-10, 20) to (90, 70) with xmin = 0 this gives y = 20 + 50 * 10 / 100 = 25.
            y = y1 + (y2 - y1) * (xmin - x1) / (x2 - x1);
            x = xmin;
        }
        if (first) {
            x1 = x;
            y1 = y;
        } else {
            x2 = x;
            y2 = y;
        }
    }
    return false;
}
