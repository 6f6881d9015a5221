#pragma once

#include "model/TGraphicsBase.h"

#include <QImage>
#include <QSizeF>

// A raster picture placed in the scene.
class PictData : public GraphicsBaseData
{
public:
    PictData() = default;
    PictData(const QImage& image, double hResolution, double vResolution);

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    // The rectangle the picture covers in its own coordinates.
    QRectF boundingRect() override;

    QImage& image() { return _image; }
    double hResolution() const { return _h_resolution; }
    double vResolution() const { return _v_resolution; }

protected:
    QImage _image;
    // Image pixels per scene unit.
    double _h_resolution = 1.0;
    double _v_resolution = 1.0;
};

class TPict : public TGraphicsBase
{
public:
    TPict() noexcept = default;
    TPict(const vxGraphics& other) : TGraphicsBase(other) {}
    explicit TPict(PictData* data) : TGraphicsBase(data) {}
    TPict(const QImage& image, double hResolution, double vResolution);

    static TPict createInstance();

    PictData* data() const { return static_cast<PictData*>(_d); }
    PictData* operator->() const { return data(); }

    QImage& image() const;
    double hResolution() const;
    double vResolution() const;
    int resolutionDPI() const;
    QSizeF sizeMM() const;
    void fill(const QColor& color) const;
    // Whether every pixel is white (alpha aside); true for a picture without pixels.
    bool isWhite() const;
};

Q_DECLARE_METATYPE(TPict)
