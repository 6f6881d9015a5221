#include "view/ImageBlur.h"

#include <QImage>
#include <QRect>
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace {

// Share of the new pixel in the running value, in sixteenths, for radii 1 to 17.
const int RadiusWeights[17] = {14, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};

int weightOf(int radius)
{
    if (radius < 1)
        return 16;
    if (radius > 17)
        return 1;
    return RadiusWeights[radius - 1];
}

// Every channel byte is filtered on its own, so many runs go side by side:
// the passes along columns take a strip of each row at a time, the passes
// along rows a tile of a band of rows turned on its side. Either way the
// bytes of one step lie next to each other and the running values stay in
// the first-level cache, instead of one cache line (and one page) per pixel.
//
// The passes go through the picture in two sweeps of bands of rows: down,
// each band is filtered down its columns and then rightwards; up, each band
// up its columns and then leftwards. A pass along a column at a row reads
// only that row, which every earlier pass has finished with, so each pixel
// gets the same steps in the same order as with four whole passes, while the
// picture is read from memory twice instead of four times.
const int StripBytes = 1024;
const int BandRows = 16;
const int TileColumns = 64;

// Where the alpha byte of a 32-bit ARGB word lies in memory.
const int AlphaOffset = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

// The running values in sixteenths of `count` runs start from their first
// bytes, `Pitch` bytes apart. A running value stays between 0 and 255 x 16,
// so sixteen bits hold it and vector registers take twice as many at once.
template <int Pitch>
inline void startRuns(const uchar* bytes, qint16* acc, int count)
{
    for (int i = 0; i < count; ++i)
        acc[i] = qint16(bytes[i * Pitch] << 4);
}

// The next byte of each run moves its running value by `weight` sixteenths
// of the difference, the division truncating towards zero, and is replaced by
// the running value's whole part. The distance is scaled without its sign,
// so the product (at most 4080 x 14) fits in sixteen unsigned bits.
template <int Pitch>
inline void stepRuns(uchar* __restrict bytes, qint16* __restrict acc, int count, quint16 weight)
{
    for (int i = 0; i < count; ++i) {
        const qint16 old = acc[i];
        const qint16 difference = qint16((bytes[i * Pitch] << 4) - old);
        const qint16 sign = qint16(difference >> 15);
        const quint16 distance = quint16((difference ^ sign) - sign);
        const quint16 move = quint16(quint16(distance * weight) >> 4);
        const qint16 next = qint16(old + qint16((move ^ sign) - sign));
        acc[i] = next;
        bytes[i * Pitch] = uchar(next >> 4);
    }
}

struct Area
{
    quint32* origin;
    qptrdiff stride; // in pixels
    int width;
    int height;
    quint16 weight;
    bool alphaOnly;
};

// The runs down the columns through `lines` rows from `first` (upwards with a
// negative `lineBytes`), `Pitch` bytes apart in a row; `acc` holds their
// running values and `startHere` says that `first` is where they begin.
template <int Pitch>
void filterColumns(uchar* first, qptrdiff lineBytes, int lines, int units, qint16* acc, bool startHere,
                   quint16 weight)
{
    const int stripUnits = StripBytes / Pitch;
    for (int u0 = 0; u0 < units; u0 += stripUnits) {
        const int count = std::min(stripUnits, units - u0);
        uchar* line = first + qptrdiff(u0) * Pitch;
        qint16* runs = acc + u0;
        int k = 0;
        if (startHere) {
            startRuns<Pitch>(line, runs, count);
            line += lineBytes;
            k = 1;
        }
        for (; k < lines; ++k, line += lineBytes)
            stepRuns<Pitch>(line, runs, count, weight);
    }
}

// The runs along the `rows` rows from `band`, rightwards or leftwards. A tile
// of the band is copied so that each of its columns holds the filtered bytes
// of that column's pixels in the band's rows, which makes the runs along rows
// runs down the tile.
void filterRows(const Area& area, quint32* band, int rows, bool leftwards)
{
    const int perPixel = area.alphaOnly ? 1 : 4;
    const int units = rows * perPixel;
    const int lineBytes = BandRows * perPixel;
    const qptrdiff stride = area.stride;
    uchar tile[TileColumns * BandRows * 4];
    qint16 acc[BandRows * 4];
    for (int chunk = 0; chunk < area.width; chunk += TileColumns) {
        const int columns = std::min(TileColumns, area.width - chunk);
        const int x0 = leftwards ? area.width - chunk - columns : chunk;
        if (area.alphaOnly) {
            for (int r = 0; r < rows; ++r) {
                const uchar* row = reinterpret_cast<const uchar*>(band + r * stride + x0) + AlphaOffset;
                for (int k = 0; k < columns; ++k)
                    tile[k * BandRows + r] = row[4 * k];
            }
        } else {
            quint32* words = reinterpret_cast<quint32*>(tile);
            for (int r = 0; r < rows; ++r) {
                const quint32* row = band + r * stride + x0;
                for (int k = 0; k < columns; ++k)
                    words[k * BandRows + r] = row[k];
            }
        }
        int k = leftwards ? columns - 1 : 0;
        const int kStep = leftwards ? -1 : 1;
        if (chunk == 0) {
            startRuns<1>(tile + k * lineBytes, acc, units);
            k += kStep;
        }
        for (; k >= 0 && k < columns; k += kStep)
            stepRuns<1>(tile + k * lineBytes, acc, units, area.weight);
        if (area.alphaOnly) {
            for (int r = 0; r < rows; ++r) {
                uchar* row = reinterpret_cast<uchar*>(band + r * stride + x0) + AlphaOffset;
                for (int k = 0; k < columns; ++k)
                    row[4 * k] = tile[k * BandRows + r];
            }
        } else {
            const quint32* words = reinterpret_cast<const quint32*>(tile);
            for (int r = 0; r < rows; ++r) {
                quint32* row = band + r * stride + x0;
                for (int k = 0; k < columns; ++k)
                    row[k] = words[k * BandRows + r];
            }
        }
    }
}

template <int Pitch>
void filterArea(const Area& area)
{
    const int units = area.alphaOnly ? area.width : area.width * 4;
    const int offset = area.alphaOnly ? AlphaOffset : 0;
    const qptrdiff lineBytes = area.stride * 4;
    std::vector<qint16> columns(size_t(units), 0);
    for (int y0 = 0; y0 < area.height; y0 += BandRows) {
        const int rows = std::min(BandRows, area.height - y0);
        quint32* band = area.origin + y0 * area.stride;
        filterColumns<Pitch>(reinterpret_cast<uchar*>(band) + offset, lineBytes, rows, units, columns.data(), y0 == 0,
                             area.weight);
        filterRows(area, band, rows, false);
    }
    for (int y1 = area.height; y1 > 0; y1 -= BandRows) {
        const int rows = std::min(BandRows, y1);
        const int y0 = y1 - rows;
        quint32* band = area.origin + y0 * area.stride;
        uchar* bottom = reinterpret_cast<uchar*>(area.origin + (y1 - 1) * area.stride) + offset;
        filterColumns<Pitch>(bottom, -lineBytes, rows, units, columns.data(), y1 == area.height, area.weight);
        filterRows(area, band, rows, true);
    }
}

} // namespace

QImage blurred(const QImage& image, const QRect& rect, int radius, bool alphaOnly)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect area = rect.intersected(result.rect());
    if (result.isNull() || area.isEmpty())
        return result;
    const int weight = weightOf(radius);
    if (weight == 16)
        return result;
    // The pixels are written, so the line length is read after the copy that
    // writing may make: a shared image's copy need not keep its padding.
    uchar* bits = result.bits();
    const qptrdiff stride = result.bytesPerLine() / 4;
    const Area filtered{reinterpret_cast<quint32*>(bits) + area.top() * stride + area.left(), stride, area.width(),
                        area.height(), quint16(weight), alphaOnly};
    if (alphaOnly)
        filterArea<4>(filtered);
    else
        filterArea<1>(filtered);
    return result;
}
