#include "templates/TPict.h"

#include <QColor>

namespace {

const double PointsPerMillimetre = 2.83;

} // namespace

PictData::PictData(const QImage& image, double hResolution, double vResolution)
    : _image(image), _h_resolution(hResolution), _v_resolution(vResolution)
{
}

unsigned int PictData::objectType() const
{
    return 0x1000200u;
}

GraphicsData* PictData::createData() const
{
    return new PictData;
}

QRectF PictData::boundingRect()
{
    if (_image.isNull() || _h_resolution <= 0 || _v_resolution <= 0)
        return QRectF(0, 0, 0, 0);
    return QRectF(0, 0, _image.width() / _h_resolution, _image.height() / _v_resolution);
}

TPict::TPict(const QImage& image, double hResolution, double vResolution)
    : TGraphicsBase(new PictData(image, hResolution, vResolution))
{
}

TPict TPict::createInstance()
{
    return TPict(new PictData);
}

QImage& TPict::image() const
{
    return data()->image();
}

double TPict::hResolution() const
{
    return data()->hResolution();
}

double TPict::vResolution() const
{
    return data()->vResolution();
}

int TPict::resolutionDPI() const
{
    if (isNull())
        return 72;
    return int(data()->hResolution() * 72.0);
}

QSizeF TPict::sizeMM() const
{
    const QRectF r = data()->boundingRect();
    return QSizeF(r.width() / PointsPerMillimetre, r.height() / PointsPerMillimetre);
}

void TPict::fill(const QColor& color) const
{
    data()->image().fill(color);
}

bool TPict::isWhite() const
{
    QImage image = data()->image();
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if ((line[x] & 0xffffffu) != 0xffffffu)
                return false;
    }
    return true;
}
