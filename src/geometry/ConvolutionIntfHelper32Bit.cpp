#include "geometry/ConvolutionIntfHelper32Bit.h"

#include "geometry/ScanlinesIntf.h"

#include <algorithm>
#include <cstring>

namespace {

inline unsigned int lowByte(const unsigned char* row, long long x)
{
    unsigned int v;
    std::memcpy(&v, row + 4 * x, 4);
    return v & 0xff;
}

} // namespace

ConvolutionIntfHelper32Bit::ConvolutionIntfHelper32Bit(ScanlinesIntf* lines) : _lines(lines)
{
    // A raster of another depth would be misread as 32-bit pixels: it has none.
    if (!_lines || _lines->bitsPerPixel() != 32)
        return;
    _width = std::max(0LL, std::min(_lines->getSizeScanline() / 4, _lines->colsCount()));
    _rows = std::max(0LL, _lines->rowsCount());
}

unsigned char* ConvolutionIntfHelper32Bit::fetch(long long row)
{
    if (row < 0 || row >= _rows)
        return nullptr;
    bool ok = false;
    unsigned char* p = _lines->getBytesScanline(row, ok);
    return ok ? p : nullptr;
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
    _row = fetch(row);
    if (_row)
        std::memcpy(_row + 4 * x, &value, 4);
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
