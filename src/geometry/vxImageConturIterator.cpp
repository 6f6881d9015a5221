#include "geometry/vxImageConturIterator.h"

#include "geometry/ConturIteratorReciver.h"
#include "geometry/ConvolutionIntfHelper32Bit.h"

#include <QPoint>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

using Rows = ConvolutionIntfHelper32Bit;

inline unsigned int blockCode(const unsigned char* top, const unsigned char* bottom, long long x)
{
    return (Rows::lowByte(top, x) == 0xff ? 8u : 0u) | (Rows::lowByte(top, x + 1) == 0xff ? 4u : 0u)
        | (Rows::lowByte(bottom, x) == 0xff ? 2u : 0u) | (Rows::lowByte(bottom, x + 1) == 0xff ? 1u : 0u);
}

// What the walk does on a block, by the code it resolves to: the pixel it
// labels (relative to the block's top-left pixel) and the move. Codes 0 and
// 15 end the walk.
struct Step {
    signed char dx, dy;
    bool mark;
    signed char mx, my;
    bool stop;
    unsigned char code;
};

constexpr Step kSteps[16] = {
    {0, 0, false, 0, 0, true, 0},    // 0
    {0, 1, true, 1, 0, false, 1},    // 1: down
    {-1, 0, true, 1, 1, false, 2},   // 2: left
    {-1, 0, true, 1, 0, false, 3},   // 3: left
    {1, 0, true, 0, 0, false, 4},    // 4: right
    {0, 1, true, 0, 0, false, 5},    // 5: down
    {0, 0, false, 0, 0, true, 6},    // 6: always resolved before
    {-1, 0, false, 0, 0, false, 7},  // 7: left
    {0, -1, true, 0, 1, false, 8},   // 8: up
    {0, 0, false, 0, 0, true, 9},    // 9: always resolved before
    {0, -1, true, 1, 1, false, 10},  // 10: up
    {0, -1, false, 0, 0, false, 11}, // 11: up
    {1, 0, true, 0, 1, false, 12},   // 12: right
    {0, 1, false, 0, 0, false, 13},  // 13: down
    {1, 0, false, 0, 0, false, 14},  // 14: right
    {0, 0, false, 0, 0, true, 15},   // 15
};

// The two saddle codes read by the code of the block the walk came from.
constexpr unsigned char resolved(unsigned prev, unsigned code)
{
    return code == 6 ? ((prev == 1 || prev == 5 || prev == 13) ? 7 : (prev == 8 || prev == 10 || prev == 11) ? 14 : 0)
        : code == 9 ? ((prev == 4 || prev == 12 || prev == 14) ? 13 : (prev == 2 || prev == 3 || prev == 7) ? 11 : 0)
                    : code;
}

// One look-up per block, by the previous code and the block's own.
struct StepTable {
    Step step[16][16];
    constexpr StepTable() : step()
    {
        for (unsigned p = 0; p < 16; ++p)
            for (unsigned c = 0; c < 16; ++c)
                step[p][c] = kSteps[resolved(p, c)];
    }
};
constexpr StepTable kTable;

// Labelled pixels go to the receiver in batches, in walking order: one
// virtual call per pixel inside the walk costs more than the walk itself.
class PointBatch
{
public:
    explicit PointBatch(ConturIteratorReciver* receiver) : _receiver(receiver) {}
    ~PointBatch() { flush(); }

    void add(long long x, long long y, bool take)
    {
        _x[_n] = x;
        _y[_n] = y;
        _n += take ? 1 : 0;
        if (_n == Size)
            flush();
    }
    void flush()
    {
        if (_receiver)
            for (int i = 0; i < _n; ++i)
                _receiver->receivePoint(_x[i], _y[i], ConturIteratorReciver::FollowingPoint);
        _n = 0;
    }

private:
    static constexpr int Size = 256;
    ConturIteratorReciver* _receiver;
    int _n = 0;
    long long _x[Size];
    long long _y[Size];
};

// Rows of a QImage: one block, evenly spaced.
struct EvenRows {
    unsigned char* base;
    long long stride;
    bool at(long long r, unsigned char*& top, unsigned char*& bottom) const
    {
        top = base + r * stride;
        bottom = top + stride;
        return true;
    }
};

// Rows of any other raster, as the interface hands them out.
struct AskedRows {
    ConvolutionIntfHelper32Bit& h;
    bool at(long long r, unsigned char*& top, unsigned char*& bottom) const
    {
        top = h.row(r);
        bottom = h.row(r + 1);
        return top && bottom;
    }
};

// The walk from the start block (sx, sy), whose first pixel is already
// labelled and reported, beginning at block (c, r) after the code prev (the
// start block itself, or the block its own step led to); true when it came
// back to the start.
template <class Rows>
bool walk(const Rows& rows, long long sx, long long sy, long long c, long long r, unsigned int prev,
          long long width, long long blockRows, unsigned int label, PointBatch& batch)
{
    // An honest outline passes each block at most twice; a walk that runs
    // longer is circling somewhere else and would never come back.
    long long budget = 2 * (width - 1) * blockRows + 2;
    // Blocks that label nothing write the label here instead, so that the
    // walk needs no branch on whether a block labels.
    unsigned char scratch[4];
    for (;;) {
        if (--budget < 0 || c < 0 || c + 1 >= width || r < 0 || r >= blockRows)
            return false;
        unsigned char* top;
        unsigned char* bottom;
        if (!rows.at(r, top, bottom))
            return false;
        const Step& step = kTable.step[prev][blockCode(top, bottom, c)];
        if (step.stop)
            return false;
        const long long x = c + step.mx;
        unsigned char* pixel = step.mark ? (step.my ? bottom : top) + 4 * x : scratch;
        std::memcpy(pixel, &label, 4);
        batch.add(x, r + step.my, step.mark);
        c += step.dx;
        r += step.dy;
        prev = step.code;
        if (c == sx && r == sy)
            return true;
    }
}

// The first block from column j on (before `last`) whose top-left,
// top-right and bottom-left pixels are set and whose bottom-right pixel is
// free (a labelled pixel is neither, so a used start is not taken again);
// `last` when there is none. Most blocks are no start, so four at a time are
// ruled out with one branch.
long long findStartInRow(const unsigned char* top, const unsigned char* bottom, long long j, long long last)
{
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi32(0xff);
    for (; j + 4 <= last; j += 4) {
        auto lows = [&](const unsigned char* row, long long x) {
            return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x)), low);
        };
        const __m128i upper = _mm_and_si128(_mm_cmpeq_epi32(lows(top, j), low), _mm_cmpeq_epi32(lows(top, j + 1), low));
        const __m128i lower = _mm_and_si128(_mm_cmpeq_epi32(lows(bottom, j), low),
                                            _mm_cmpeq_epi32(lows(bottom, j + 1), _mm_setzero_si128()));
        const int hits = _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(upper, lower)));
        if (hits)
            return j + __builtin_ctz(unsigned(hits));
    }
#endif
    for (; j < last; ++j)
        if (Rows::lowByte(bottom, j + 1) == 0 && Rows::lowByte(bottom, j) == 0xff && Rows::lowByte(top, j) == 0xff
            && Rows::lowByte(top, j + 1) == 0xff)
            return j;
    return last;
}

} // namespace

bool vxImageConturIterator::getStart(QPoint& point) const
{
    if (isNull())
        return false;
    ConvolutionIntfHelper32Bit& h = data()->helper();
    h.beginCall();
    const long long from = std::max<long long>(point.y(), 0);
    long long i = from;
    long long j = 0;
    long long knownFrom = from;
    h.resumeSearch(from, i, j, knownFrom);
    const long long lastColumn = h.width() - 1;
    for (; i < h.rows() - 1; ++i, j = 0) {
        unsigned char* top = nullptr;
        unsigned char* bottom = nullptr;
        if (!h.blockRows(i, top, bottom))
            continue;
        j = findStartInRow(top, bottom, j, lastColumn);
        if (j < lastColumn) {
            h.noteSearch(knownFrom, i, j);
            point = QPoint(int(j), int(i));
            return true;
        }
    }
    h.noteSearch(knownFrom, i, 0);
    return false;
}

bool vxImageConturIterator::iterateImageContour(const QPoint& start, int value,
                                                ConturIteratorReciver* receiver)
{
    if (isNull())
        return false;
    ConvolutionIntfHelper32Bit& h = data()->helper();
    h.beginCall();
    const long long sx = start.x();
    const long long sy = start.y();
    const long long width = h.width();
    unsigned char* top = nullptr;
    unsigned char* bottom = nullptr;
    // Nothing is labelled before the start is known to be a start: a stray
    // point must not paint over a set pixel.
    if (sx < 0 || sx + 1 >= width || !h.blockRows(sy, top, bottom) || blockCode(top, bottom, sx) != 14)
        return false;

    const unsigned int label = labelForValue(value);
    Rows::store(bottom, sx + 1, label);
    if (receiver)
        receiver->receivePoint(sx + 1, sy + 1, ConturIteratorReciver::FirstPoint);

    bool closed = false;
    {
        PointBatch batch(receiver);
        long long stride = 0;
        unsigned char* base = h.evenRows(stride);
        closed = base ? walk(EvenRows{base, stride}, sx, sy, sx, sy, 14, width, h.rows() - 1, label, batch)
                      : walk(AskedRows{h}, sx, sy, sx, sy, 14, width, h.rows() - 1, label, batch);
    }
    if (closed && receiver)
        receiver->receivePoint(sx + 1, sy + 1, ConturIteratorReciver::ClosingPoint);
    return closed;
}

bool vxImageConturIterator::getHoleStart(QPoint& point) const
{
    if (isNull())
        return false;
    ConvolutionIntfHelper32Bit& h = data()->helper();
    h.beginCall();
    const long long width = h.width();
    const long long rows = h.rows();
    if (width < 3 || rows < 3)
        return false;
    std::vector<unsigned char>& seen = data()->holeSeen();
    if (seen.size() != size_t(width * rows))
        seen.assign(size_t(width * rows), 0);
    auto isSet = [&h](long long x, long long y) {
        unsigned char* row = h.row(y);
        return row && Rows::lowByte(row, x) == 0xff;
    };
    std::vector<std::pair<long long, long long>> stack;
    // Shapes on the border rows and columns are never holes. The search
    // goes on from the pixel a start at point stands for.
    long long x = std::max<long long>(point.x() + 1, 1);
    for (long long y = std::max<long long>(point.y() + 1, 1); y < rows - 1; ++y, x = 1) {
        for (; x < width - 1; ++x) {
            if (seen[size_t(y * width + x)] || !isSet(x, y))
                continue;
            // A new shape: mark all of it, and whether it reaches the border.
            bool border = false;
            seen[size_t(y * width + x)] = 1;
            stack.assign(1, {x, y});
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                border = border || px == 0 || py == 0 || px == width - 1 || py == rows - 1;
                for (long long ny = py - 1; ny <= py + 1; ++ny)
                    for (long long nx = px - 1; nx <= px + 1; ++nx) {
                        if (nx < 0 || ny < 0 || nx >= width || ny >= rows || seen[size_t(ny * width + nx)]
                            || !isSet(nx, ny))
                            continue;
                        seen[size_t(ny * width + nx)] = 1;
                        stack.push_back({nx, ny});
                    }
            }
            if (!border) {
                point = QPoint(int(x - 1), int(y - 1));
                return true;
            }
        }
    }
    return false;
}

bool vxImageConturIterator::iterateHoleContour(const QPoint& start, int value, ConturIteratorReciver* receiver)
{
    if (isNull())
        return false;
    ConvolutionIntfHelper32Bit& h = data()->helper();
    h.beginCall();
    const long long sx = start.x();
    const long long sy = start.y();
    const long long width = h.width();
    unsigned char* top = nullptr;
    unsigned char* bottom = nullptr;
    if (sx < 0 || sx + 1 >= width || !h.blockRows(sy, top, bottom) || blockCode(top, bottom, sx) != 1)
        return false;

    // The start block's own step: the free pixel above the hole's corner,
    // then down along the hole's left side.
    const unsigned int label = labelForValue(value);
    Rows::store(top, sx + 1, label);
    if (receiver)
        receiver->receivePoint(sx + 1, sy, ConturIteratorReciver::FirstPoint);

    bool closed = false;
    {
        PointBatch batch(receiver);
        long long stride = 0;
        unsigned char* base = h.evenRows(stride);
        closed = base ? walk(EvenRows{base, stride}, sx, sy, sx, sy + 1, 1, width, h.rows() - 1, label, batch)
                      : walk(AskedRows{h}, sx, sy, sx, sy + 1, 1, width, h.rows() - 1, label, batch);
    }
    if (closed && receiver)
        receiver->receivePoint(sx + 1, sy, ConturIteratorReciver::ClosingPoint);
    return closed;
}
