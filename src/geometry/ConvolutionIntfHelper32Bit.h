#pragma once

#include <cstring>
#include <vector>

class ScanlinesIntf;
class ScanlinesQImage;

// Pixel and 2 x 2 block access of the contour tracer over a 32-bit raster.
// Only the low byte of a pixel counts: 255 is set, 0 is free, anything else
// is a label. Nothing outside the raster is read or written: pixels outside
// read as 0, writes outside are dropped, blocks that reach outside are refused.
class ConvolutionIntfHelper32Bit
{
public:
    explicit ConvolutionIntfHelper32Bit(ScanlinesIntf* lines);

    unsigned int pixelAt(long long x, long long row);
    void setPixel(long long x, long long row, unsigned int value);
    // Code of the block with top-left pixel (x, row): 8 top-left set,
    // 4 top-right, 2 bottom-left, 1 bottom-right, summed.
    bool getCodeByDepth(long long x, long long row, unsigned char& code);

    long long width() const { return _width; }
    long long rows() const { return _rows; }

    // The tracer's own access. Asking the interface for a row costs a
    // virtual call (and for a QImage a detach check) per row, which at
    // millions of pixels per outline set is most of the work; rows are
    // therefore asked for once per tracer call and kept until the next
    // beginCall. Between calls the picture may be copied or detached, so no
    // row pointer outlives a call.
    void beginCall();
    // A QImage holds its rows evenly spaced in one block: for the current
    // call, its first row and the distance between rows. Null for other
    // rasters (they go row by row) and for an image that no longer has the
    // rows and columns this helper was made for.
    unsigned char* evenRows(long long& stride) const
    {
        stride = _stride;
        return _base;
    }
    // The bytes of a row in 0..rows - 1 for the current call; null when the
    // interface refuses it.
    unsigned char* row(long long r)
    {
        if (_base)
            return _base + r * _stride;
        if (_call != 0 && !_cache.empty()) {
            const CachedRow& c = _cache[size_t(r)];
            if (c.call == _call)
                return c.bytes;
        }
        return refill(r);
    }
    // Both rows of the blocks whose top row is `row`; false when the block
    // row lies outside 0..rows - 2 or a row cannot be had.
    bool blockRows(long long r, unsigned char*& top, unsigned char*& bottom)
    {
        if (r < 0 || r + 1 >= _rows || _width < 2)
            return false;
        top = row(r);
        bottom = row(r + 1);
        return top && bottom;
    }

    static unsigned int lowByte(const unsigned char* row, long long x)
    {
        unsigned int v;
        std::memcpy(&v, row + 4 * x, 4);
        return v & 0xff;
    }
    static void store(unsigned char* row, long long x, unsigned int value)
    {
        std::memcpy(row + 4 * x, &value, 4);
    }

    // What earlier searches for a start learnt: no block from (from, 0) up to
    // (row, col) in reading order was a start. The tracer's labels only use
    // up starts, never make one, so that stays true while nothing else
    // writes into the raster; a search that begins inside the known stretch
    // goes on from its end. A write through setPixel forgets it.
    bool resumeSearch(long long from, long long& row, long long& col, long long& knownFrom) const;
    void noteSearch(long long from, long long row, long long col);

private:
    unsigned char* fetch(long long row);
    unsigned char* refill(long long row);

    struct CachedRow {
        unsigned char* bytes = nullptr;
        unsigned int call = 0;
    };

    ScanlinesIntf* _lines;
    ScanlinesQImage* _image = nullptr;
    unsigned char* _base = nullptr;
    long long _stride = 0;
    long long _width = 0;
    long long _rows = 0;
    unsigned char* _row = nullptr;
    unsigned char* _nextRow = nullptr;
    std::vector<CachedRow> _cache;
    unsigned int _call = 0;
    bool _searched = false;
    long long _searchFrom = 0;
    long long _searchRow = 0;
    long long _searchCol = 0;
};
