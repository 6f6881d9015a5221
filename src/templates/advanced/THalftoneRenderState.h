#pragma once

// What a halftone build works out once and its cells then read: the grid,
// the form, the pictures and masks with their pixel maps, the grey range,
// the item sizes, the item snapshot and the blends made so far. Rebuilt by
// every build; read afterwards by itemAt.

#include "geometry/vCurve.h"
#include "templates/FormCalculator.h"
#include "templates/advanced/THalftoneStrokesTemplate.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QRgb>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>

// A picture as the cells read it: its pixels, and the map from scene points
// onto its pixel rectangle (0, 0, w, h).
struct HalftoneRaster
{
    static constexpr double EdgeTolerance = 1e-6;

    QImage image;
    QTransform toPixels;
    bool valid = false;

    // Where the scene point lands; false off the pixel rectangle. Its edges
    // belong to it, also where mapping leaves a point a rounding error beyond.
    bool map(const QPointF& p, QPointF& q) const
    {
        if (!valid)
            return false;
        q = toPixels.map(p);
        const double e = EdgeTolerance;
        return q.x() >= -e && q.x() <= image.width() + e && q.y() >= -e && q.y() <= image.height() + e;
    }
    // The pixel under a mapped point, coordinates truncated: a point on the
    // right or bottom edge reads the last pixel, never one past it.
    QRgb pixel(const QPointF& q) const
    {
        const int x = std::max(0, std::min(int(q.x()), image.width() - 1));
        const int y = std::max(0, std::min(int(q.y()), image.height() - 1));
        return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
    }
    // The pixel nearest to a mapped point.
    QRgb roundedPixel(const QPointF& q) const
    {
        const int x = std::max(0, std::min(int(std::floor(q.x() + 0.5)), image.width() - 1));
        const int y = std::max(0, std::min(int(std::floor(q.y() + 0.5)), image.height() - 1));
        return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
    }
};

struct HalftoneStrokesTemplateData::RenderState
{
    int columns = 0;
    int rows = 0;
    double cellU = 0.0;
    double cellV = 0.0;
    FormCalculator form;

    HalftoneRaster picture;
    int greyMin = 0;
    int greyMax = 255;
    int greyRange = 255;

    bool maskOn = false;
    QImage mask;
    QRectF maskRect;
    QTransform toMask;
    int maskOutside = 255;

    bool reliefOn = false;
    HalftoneRaster relief;
    double amplitude = 0.0;
    qint32 seed = 100174;
    double jitter = 0.0;

    double minSize = 0.0;
    double maxSize = 0.0;
    int upper = 255;

    QVector<vCurve> items;
    QVector<QRectF> boxes;
    bool alike = true;
    QVector<QPoint> scattered;
    QHash<unsigned int, vCurve> morphCache;
};
