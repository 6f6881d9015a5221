/*
 * Reduces a picture's alpha to one state per square in a single pass over its rows: a row's
 * extremes are taken for each column of squares, then folded into the squares whose grown area
 * holds that row, and the final minimum and maximum decide the state. over compares stored states
 * without returning to the pixels. of keeps recent summaries in a short list under a lock, the
 * latest used first.
 */
#include "geometry/AlphaTiles.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QRect>

#include <algorithm>
#include <utility>

AlphaTiles::AlphaTiles(const QImage& image)
{
    if (image.isNull())
        return;
    _width = image.width();
    _height = image.height();
    // Rounds up, so a partial square at the right or lower edge gets its own entry: width 33 gives
    // (33 + 15) >> 4 = 3 columns.
    _columns = (_width + Size - 1) >> Shift;
    _rows = (_height + Size - 1) >> Shift;
    // Filled before the format test, so a picture that is not summarised can still be queried.
    _states.fill(Mixed, _columns * _rows);
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        return;

    // The least and the greatest alpha of each grown square.
    QVector<unsigned char> least(_columns * _rows, 255);
    QVector<unsigned char> most(_columns * _rows, 0);
    QVector<unsigned char> rowLeast(_columns);
    QVector<unsigned char> rowMost(_columns);
    for (int y = 0; y < _height; ++y) {
        const quint32* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int column = 0; column < _columns; ++column) {
            // One pixel beyond the square on both sides, cut at the picture's edges: in a wide
            // picture column 0 reads x from 0 to 16 and column 1 from 15 to 32.
            const int first = std::max(0, column * Size - 1);
            const int last = std::min(_width - 1, column * Size + Size);
            quint32 low = 255;
            quint32 high = 0;
            for (int x = first; x <= last; ++x) {
                const quint32 a = line[x] >> 24;
                low = std::min(low, a);
                high = std::max(high, a);
            }
            rowLeast[column] = (unsigned char)low;
            rowMost[column] = (unsigned char)high;
        }
        // The row belongs to its own band of squares, and to the band above
        // or below when it borders on it.
        const int band = y >> Shift;
        // Row 15 also counts for band 1, and row 16 also for band 0; -1 marks an unused slot.
        int bands[3] = {band, -1, -1};
        if ((y & (Size - 1)) == 0 && band > 0)
            bands[1] = band - 1;
        if ((y & (Size - 1)) == Size - 1 && band + 1 < _rows)
            bands[2] = band + 1;
        for (int b : bands) {
            if (b < 0)
                continue;
            unsigned char* lows = least.data() + b * _columns;
            unsigned char* highs = most.data() + b * _columns;
            for (int column = 0; column < _columns; ++column) {
                lows[column] = std::min(lows[column], rowLeast[column]);
                highs[column] = std::max(highs[column], rowMost[column]);
            }
        }
    }
    for (int i = 0; i < _states.size(); ++i)
        _states[i] = least[i] == 255 ? Opaque : (most[i] == 0 ? Transparent : Mixed);
}

AlphaTiles::State AlphaTiles::over(const QRect& pixels) const
{
    const QRect held = pixels.intersected(QRect(0, 0, _width, _height));
    if (held.isEmpty())
        return Mixed;
    const int left = held.left() >> Shift;
    const int right = held.right() >> Shift;
    const int top = held.top() >> Shift;
    const int bottom = held.bottom() >> Shift;
    const unsigned char first = _states.at(top * _columns + left);
    if (first == Mixed)
        return Mixed;
    for (int row = top; row <= bottom; ++row) {
        const unsigned char* states = _states.constData() + row * _columns;
        for (int column = left; column <= right; ++column) {
            if (states[column] != first)
                return Mixed;
        }
    }
    return State(first);
}

QSharedPointer<const AlphaTiles> AlphaTiles::of(const QImage& image)
{
    // A few pictures at once: the masks of several forms, or a batch
    // export's beside the canvas's. The key names one state of one picture:
    // any change to it gives it a new key.
    static QMutex lock;
    static QVector<std::pair<qint64, QSharedPointer<const AlphaTiles>>> kept;
    const int Kept = 4;
    if (image.isNull())
        return QSharedPointer<const AlphaTiles>::create(image);
    const qint64 key = image.cacheKey();
    QMutexLocker locker(&lock);
    for (int i = 0; i < kept.size(); ++i) {
        if (kept.at(i).first == key) {
            // Copied before the removal, which would invalidate a reference; moving it to the
            // front leaves the least recently used summary last.
            const auto found = kept.at(i);
            kept.remove(i);
            kept.prepend(found);
            return found.second;
        }
    }
    // Built with the lock held, so two threads asking for the same picture do not both summarise
    // it; other callers wait meanwhile.
    const QSharedPointer<const AlphaTiles> made = QSharedPointer<const AlphaTiles>::create(image);
    kept.prepend(std::make_pair(key, made));
    // A caller still holding the dropped summary's pointer keeps it alive.
    if (kept.size() > Kept)
        kept.resize(Kept);
    return made;
}
