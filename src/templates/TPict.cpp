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
