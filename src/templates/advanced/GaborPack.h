#pragma once

#include "templates/advanced/Gabor.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QVector>

class QPainter;
class QRectF;

// A bank of Gabor filters of one wavelength over a range of directions, with
// what a line tracer needs of their responses: the response at a sub-pixel
// point, the response maximum across a direction near a point, and erasing
// a traced piece so that it is not traced again.
//
// Direction index i names response i mod count (wrapping both ways) and the
// angle i * angleStep: response k answers lines running along
// (cos, sin) of its angle in picture coordinates (y down), so with 12
// directions of 15 degrees i and i + 12 name one response with opposite
// senses. The normal of index i is the unit vector at its angle + 90 degrees.
class GaborPack : public QObject
{
    Q_OBJECT

public:
    GaborPack(float wavelength, float samplingFactor, Gabor::ParityMode parity, Gabor::TraceDensity density,
              QObject* parent = nullptr);
    ~GaborPack() override;

    // Filters the picture in the directions from + d * (to - from) / steps,
    // d = 0..steps, folded into [0, 180) and each taken once, appending one
    // response per direction. Emits started(), progress after each direction
    // (d * 99 / steps) and progress(100) with finished() at the end. False
    // as soon as one filter fails (without finished(), keeping the responses
    // made so far), and at once for fewer than 1 step. The maximum image, when
    // asked for, holds the per-pixel maximum over the responses.
    bool process(const QImage& picture, int steps, float from, float to, bool withMaximum);

    // The response of the index (wrapping); a null image while there is none.
    const QImage& matrix(int index) const;
    // Position of the index among the responses, -1 while there are none.
    int responseIndex(int index) const;
    // The unit normal of the index; components within 1e-12 of 0 are 0.
    QPointF normal(int index) const;

    // The response (blue byte, 0..255) at a sub-pixel point, bilinear between
    // the pixel centres around it, wrapping around the picture.
    double getPxAt(int index, const QPointF& point) const;
    // Climbs along the normal of the index from the point to the nearest
    // response maximum across the direction; returns it with its position
    // (within 0.01). 0, the position left alone, when the point or the point
    // plus or minus the normal lies outside the picture.
    double getMaxAt(int index, const QPointF& point, QPointF& position) const;

    // Opens one painter on every response, once; clearNorm draws with them.
    void ensureClearPainters();
    // Blackens a stroke `width` wide and 2 * width long (plus square caps)
    // across the direction of the index through the point, in that response.
    void clearNorm(const QPointF& point, int index, double width);

    float wavelength() const { return _wavelength; }
    float samplingFactor() const { return _samplingFactor; }
    Gabor::ParityMode parity() const { return _parity; }
    Gabor::TraceDensity traceDensity() const { return _density; }
    float angleStep() const { return _angleStep; }
    int width() const { return _width; }
    int height() const { return _height; }
    int count() const { return _count; }
    const QImage& maximumImage() const { return _maximum; }

    // Members for picture analysis beside the tracer.

    // Over all responses the highest getMaxAt at the point (a later one only
    // when strictly higher), its position and index; 0 with index -1 and the
    // position left alone when none is above 0.
    double findMaxAt(const QPointF& point, QPointF& position, int& index) const;
    // 0 <= x < width and 0 <= y < height.
    bool inRange(const QPointF& point) const;
    // Reads one pixel of the maximum image; returns 0 and leaves the outputs alone.
    int getPixel(const QPoint& pixel, int& value, int& index) const;
    // 14 x 14 ARGB32: row r is the direction index - 7 + r, column c its
    // response in the pixel's column at row pixel.y - 7 + c (wrapping).
    QImage getSpotIcon(const QPoint& pixel, int index) const;
    // For every direction from count - 1 on, the responses at the pixel and
    // one step (dirV) either side of it along the direction (wrapping),
    // appended with their positions.
    void getSpotMatrix(const QPoint& pixel, int count, QVector<double>& values, QVector<QPointF>& points) const;
    // The grid step nearest to the direction of the index: the component of
    // larger magnitude is +-1, the other rounded.
    QPoint dirV(int index) const;
    // Lays lines along the direction of the index, `spacing` apart, across
    // the picture; samples the response along each at unit steps and keeps
    // the local maxima. Fills the three lists below (emptied first); nothing
    // for a spacing below 0.5 pixels or not finite.
    void gradientLines(int index, double spacing);
    const QVector<QLineF>& gradientLineList() const { return _gradientLines; }
    const QVector<QPointF>& gradientMaxima() const { return _gradientMaxima; }
    const QVector<double>& gradientValues() const { return _gradientValues; }

signals:
    void started();
    void progress(int procent);
    void finished();

private:
    void endClearPainters();

    float _wavelength;
    float _samplingFactor;
    Gabor::ParityMode _parity;
    Gabor::TraceDensity _density;
    float _angleStep = 45.0f;
    int _width = 0;
    int _height = 0;
    int _count = 0;
    // The painters draw into these images: nothing may change this vector
    // while they are open.
    QVector<QImage> _responses;
    // normal(i) for i from 0 to twice the count of directions.
    QVector<QPointF> _normals;
    QImage _maximum;
    QList<QPainter*> _clearPainters;
    QVector<QLineF> _gradientLines;
    QVector<QPointF> _gradientMaxima;
    QVector<double> _gradientValues;
};

// Cohen-Sutherland region code of (x, y): 8 when y > ymax, 4 when y < ymin,
// 1 when x < xmin, 2 when x > xmax, combined.
int getcode(double x, double y, double xmin, double ymin, double xmax, double ymax);
// Clips the segment to the rectangle, moving its ends onto it; false when
// it lies outside.
bool clipLineF(QPointF& p1, QPointF& p2, const QRectF& rect);
