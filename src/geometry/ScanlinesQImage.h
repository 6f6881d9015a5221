#pragma once

#include "geometry/ScanlinesIntf.h"

class QImage;

// Scanline access over a QImage that it does not own; handing out a row
// detaches a shared image, so writes never reach other copies.
class ScanlinesQImage : public ScanlinesIntf
{
public:
    explicit ScanlinesQImage(QImage* image);

    int bitsPerPixel() const override;
    // Rows outside the image are refused rather than handed out.
    unsigned char* getBytesScanline(long long row, bool& ok) override;
    long long getSizeScanline() const override;
    long long rowsCount() const override;
    long long colsCount() const override;

    QImage* image() const { return _image; }

private:
    QImage* _image;
};
