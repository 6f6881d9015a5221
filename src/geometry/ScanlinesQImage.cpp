/*
 * Answers from the QImage at the time of each call, with zeros for a null pointer.
 */
#include "geometry/ScanlinesQImage.h"

#include <QImage>

ScanlinesQImage::ScanlinesQImage(QImage* image) : _image(image) {}

int ScanlinesQImage::bitsPerPixel() const
{
    return _image ? _image->depth() : 0;
}

unsigned char* ScanlinesQImage::getBytesScanline(long long row, bool& ok)
{
    // The range is tested on the long long, so a huge row cannot wrap to a valid one in the int
    // cast.
    ok = _image && !_image->isNull() && row >= 0 && row < _image->height();
    return ok ? _image->scanLine(int(row)) : nullptr;
}

long long ScanlinesQImage::getSizeScanline() const
{
    return _image ? _image->bytesPerLine() : 0;
}

long long ScanlinesQImage::rowsCount() const
{
    return _image ? _image->height() : 0;
}

long long ScanlinesQImage::colsCount() const
{
    return _image ? _image->width() : 0;
}
