#pragma once

class ScanlinesIntf;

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

private:
    unsigned char* fetch(long long row);

    ScanlinesIntf* _lines;
    long long _width = 0;
    long long _rows = 0;
    unsigned char* _row = nullptr;
    unsigned char* _nextRow = nullptr;
};
