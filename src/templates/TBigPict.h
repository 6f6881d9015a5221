#pragma once

#include "templates/TPict.h"

#include <QSize>

// A large picture, drawn as an OpenGL texture.
class BigPictData : public PictData
{
public:
    BigPictData() = default;
    BigPictData(const QImage& image, double hResolution, double vResolution, bool flag);

    unsigned int objectType() const override;
    GraphicsData* createData() const override;

    bool flag() const { return _flag; }

private:
    bool _flag = false;
};

class TBigPict : public TPict
{
public:
    TBigPict() noexcept = default;
    TBigPict(const vxGraphics& other) : TPict(other) {}
    explicit TBigPict(BigPictData* data) : TPict(data) {}
    TBigPict(const QImage& image, double hResolution, double vResolution, bool flag);
    // A white image of the size, each dimension rounded to whole pixels.
    TBigPict(const QSizeF& size, QImage::Format format, double hResolution, double vResolution, bool flag);
    TBigPict(const QSize& size, QImage::Format format, double hResolution, double vResolution, bool flag);

    static TBigPict createInstance();

    BigPictData* data() const { return static_cast<BigPictData*>(_d); }
    BigPictData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TBigPict)
