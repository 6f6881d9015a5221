#include "geometry/vxImageConturIterator.h"

#include "geometry/ConturIteratorReciver.h"
#include "geometry/ConvolutionIntfHelper32Bit.h"

#include <QPoint>

#include <algorithm>

ImageConvolutionIteratorData::ImageConvolutionIteratorData(ScanlinesIntf* lines)
    : _lines(lines), _helper(new ConvolutionIntfHelper32Bit(lines))
{
}

ImageConvolutionIteratorData::~ImageConvolutionIteratorData() = default;

GraphicsData* ImageConvolutionIteratorData::createData() const
{
    return new ImageConvolutionIteratorData(_lines);
}

vxImageConturIterator::vxImageConturIterator() = default;

vxImageConturIterator::vxImageConturIterator(const vxGraphics& other)
    : vxGraphics(dynamic_cast<ImageConvolutionIteratorData*>(other.data()))
{
}

vxImageConturIterator::vxImageConturIterator(ScanlinesIntf* lines)
    : vxGraphics(new ImageConvolutionIteratorData(lines))
{
}

unsigned int vxImageConturIterator::labelForValue(int value)
{
    unsigned int label = unsigned(value) * 0x010101u - 0x01010101u;
    if ((label & 0xffu) == 0)
        label |= 1u;
    else if ((label & 0xffu) == 0xffu)
        label = (label & ~0xffu) | 0xfeu;
    return label;
}

bool vxImageConturIterator::getStart(QPoint& point) const
{
    if (isNull())
        return false;
    ConvolutionIntfHelper32Bit& h = data()->helper();
    unsigned char code = 0;
    for (long long i = std::max<long long>(point.y(), 0); i < h.rows() - 1; ++i) {
        for (long long j = 0; j < h.width() - 1; ++j) {
            if (h.getCodeByDepth(j, i, code) && code == 14 && h.pixelAt(j + 1, i + 1) == 0) {
                point = QPoint(int(j), int(i));
                return true;
            }
        }
    }
    return false;
}

bool vxImageConturIterator::iterateImageContour(const QPoint& start, int value,
                                                ConturIteratorReciver* receiver)
{
    if (isNull())
        return false;
    ConvolutionIntfHelper32Bit& h = data()->helper();
    const long long sx = start.x();
    const long long sy = start.y();
    unsigned char code = 0;
    // Nothing is labelled before the start is known to be a start: a stray
    // point must not paint over a set pixel.
    if (!h.getCodeByDepth(sx, sy, code) || code != 14)
        return false;

    const unsigned int label = labelForValue(value);
    auto mark = [&](long long x, long long y, int kind) {
        h.setPixel(x, y, label);
        if (receiver)
            receiver->receivePoint(x, y, kind);
    };
    mark(sx + 1, sy + 1, ConturIteratorReciver::FirstPoint);

    // An honest outline passes each block at most twice; a walk that runs
    // longer is circling somewhere else and would never come back.
    long long budget = 2 * (h.width() - 1) * (h.rows() - 1) + 2;
    long long c = sx;
    long long r = sy;
    unsigned char prev = 14;
    const int next = ConturIteratorReciver::FollowingPoint;
    do {
        if (--budget < 0 || !h.getCodeByDepth(c, r, code))
            return false;
        if (code == 6) {
            code = (prev == 1 || prev == 5 || prev == 13) ? 7
                : (prev == 8 || prev == 10 || prev == 11) ? 14 : 0;
        } else if (code == 9) {
            code = (prev == 4 || prev == 12 || prev == 14) ? 13
                : (prev == 2 || prev == 3 || prev == 7) ? 11 : 0;
        }
        switch (code) {
        case 1: mark(c + 1, r, next); ++r; break;
        case 2: mark(c + 1, r + 1, next); --c; break;
        case 3: mark(c + 1, r, next); --c; break;
        case 4: mark(c, r, next); ++c; break;
        case 5: mark(c, r, next); ++r; break;
        case 7: --c; break;
        case 8: mark(c, r + 1, next); --r; break;
        case 10: mark(c + 1, r + 1, next); --r; break;
        case 11: --r; break;
        case 12: mark(c, r + 1, next); ++c; break;
        case 13: ++r; break;
        case 14: ++c; break;
        default: return false;
        }
        prev = code;
    } while (c != sx || r != sy);

    if (receiver)
        receiver->receivePoint(sx + 1, sy + 1, ConturIteratorReciver::ClosingPoint);
    return true;
}
