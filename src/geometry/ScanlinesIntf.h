#pragma once

// Row access to a raster that the contour tracer labels in place, so the same
// tracer serves any 32-bit picture that can hand out writable rows.
class ScanlinesIntf
{
public:
    virtual ~ScanlinesIntf() = default;

    virtual int bitsPerPixel() const = 0;
    // A writable pointer to the row's bytes; `ok` false (and null) when the
    // row cannot be had.
    virtual unsigned char* getBytesScanline(long long row, bool& ok) = 0;
    virtual long long getSizeScanline() const = 0;
    virtual long long rowsCount() const = 0;
    virtual long long colsCount() const = 0;
};
