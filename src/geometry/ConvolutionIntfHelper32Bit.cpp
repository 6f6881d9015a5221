#include "geometry/ConvolutionIntfHelper32Bit.h"

#include "geometry/ScanlinesIntf.h"
#include "geometry/ScanlinesQImage.h"

#include <QImage>

#include <algorithm>

namespace {

// Rasters taller than this (only a broken interface reports them) are read
// row by row without keeping the pointers.
const long long MaxCachedRows = 1LL << 24;

} // namespace

ConvolutionIntfHelper32Bit::ConvolutionIntfHelper32Bit(ScanlinesIntf* lines) : _lines(lines)
{
    // A raster of another depth would be misread as 32-bit pixels: it has none.
    if (!_lines || _lines->bitsPerPixel() != 32)
        return;
    _width = std::max(0LL, std::min(_lines->getSizeScanline() / 4, _lines->colsCount()));
    _rows = std::max(0LL, _lines->rowsCount());
    _image = dynamic_cast<ScanlinesQImage*>(_lines);
}

unsigned char* ConvolutionIntfHelper32Bit::fetch(long long row)
{
    if (row < 0 || row >= _rows)
        return nullptr;
    bool ok = false;
    unsigned char* p = _lines->getBytesScanline(row, ok);
    return ok ? p : nullptr;
}

void ConvolutionIntfHelper32Bit::beginCall()
{
    _base = nullptr;
    _stride = 0;
    if (_image && _rows > 0 && _width > 0) {
        QImage* img = _image->image();
        if (img && img->depth() == 32 && img->height() >= _rows && img->width() >= _width
            && img->bytesPerLine() >= 4 * _width) {
            // bits() detaches a shared image, as asking for a row does.
            _base = img->bits();
            _stride = img->bytesPerLine();
            return;
        }
    }
    if (_cache.empty() && _rows > 0 && _rows <= MaxCachedRows)
        _cache.resize(size_t(_rows));
    if (++_call == 0) {
        // After the counter wraps, entries of long ago would look current.
        std::fill(_cache.begin(), _cache.end(), CachedRow());
        _call = 1;
    }
}

unsigned char* ConvolutionIntfHelper32Bit::refill(long long row)
{
    unsigned char* bytes = fetch(row);
    if (_call != 0 && !_cache.empty() && row >= 0 && row < _rows)
        _cache[size_t(row)] = CachedRow{bytes, _call};
    return bytes;
}

unsigned int ConvolutionIntfHelper32Bit::pixelAt(long long x, long long row)
{
    if (x < 0 || x >= _width)
        return 0;
    _row = fetch(row);
    return _row ? lowByte(_row, x) : 0;
}

void ConvolutionIntfHelper32Bit::setPixel(long long x, long long row, unsigned int value)
{
    if (x < 0 || x >= _width)
        return;
    // A pixel set or freed from outside may make a start where a search found none.
    _searched = false;
    _row = fetch(row);
    if (_row)
        store(_row, x, value);
}

bool ConvolutionIntfHelper32Bit::getCodeByDepth(long long x, long long row, unsigned char& code)
{
    if (x < 0 || x + 1 >= _width || row < 0 || row + 1 >= _rows)
        return false;
    _row = fetch(row);
    _nextRow = fetch(row + 1);
    if (!_row || !_nextRow)
        return false;
    code = (lowByte(_row, x) == 0xff ? 8 : 0) | (lowByte(_row, x + 1) == 0xff ? 4 : 0)
        | (lowByte(_nextRow, x) == 0xff ? 2 : 0) | (lowByte(_nextRow, x + 1) == 0xff ? 1 : 0);
    return true;
}

bool ConvolutionIntfHelper32Bit::resumeSearch(long long from, long long& row, long long& col,
                                              long long& knownFrom) const
{
    if (!_searched || from < _searchFrom || from > _searchRow)
        return false;
    row = _searchRow;
    col = _searchCol;
    knownFrom = _searchFrom;
    return true;
}

void ConvolutionIntfHelper32Bit::noteSearch(long long from, long long row, long long col)
{
    _searched = true;
    _searchFrom = from;
    _searchRow = row;
    _searchCol = col;
}
