#include "templates/TBigPict.h"

#include <QColor>

#include <cmath>

BigPictData::BigPictData(const QImage& image, double hResolution, double vResolution, bool flag)
    : PictData(image, hResolution, vResolution), _flag(flag)
{
}

unsigned int BigPictData::objectType() const
{
    return 0x1000201u;
}

GraphicsData* BigPictData::createData() const
{
    return new BigPictData;
}

TBigPict::TBigPict(const QImage& image, double hResolution, double vResolution, bool flag)
    : TPict(new BigPictData(image.copy(), hResolution, vResolution, flag))
{
}

TBigPict::TBigPict(const QSizeF& size, QImage::Format format, double hResolution, double vResolution,
                   bool flag)
    : TBigPict(QSize(int(std::lround(size.width())), int(std::lround(size.height()))), format, hResolution,
               vResolution, flag)
{
}

TBigPict::TBigPict(const QSize& size, QImage::Format format, double hResolution, double vResolution, bool flag)
    : TPict(new BigPictData(QImage(size, format), hResolution, vResolution, flag))
{
    data()->image().fill(Qt::white);
}

TBigPict TBigPict::createInstance()
{
    return TBigPict(new BigPictData);
}
