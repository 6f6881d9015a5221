#pragma once

#include "geometry/ConturIteratorReciver.h"
#include "geometry/vCurve.h"
#include "templates/TStrokesTemplate.h"

#include <QPointF>
#include <QVector>

class GaborPack;
class QImage;

// Lines that follow the structure of the picture under the form: free-hand
// strokes wandering along dark valleys (type 0), contours at a series of grey
// levels (1), ridges of a bank of oriented Gabor filters (2) or zigzag
// hatching of grey bands (3). They are found in the pixel grid of a clone of
// the picture under the form and handed over in the unit square.
class AutoWireFrameStrokesTemplateData : public StrokesTemplateData
{
public:
    // Collects a traced contour as spline nodes at the pixels' centres.
    class ContursAccumulator : public ConturIteratorReciver
    {
    public:
        explicit ContursAccumulator(const vCurve& curve) : _curve(curve) {}
        void receivePoint(long long x, long long y, int kind) override;

    private:
        vCurve _curve;
    };

    AutoWireFrameStrokesTemplateData();
    ~AutoWireFrameStrokesTemplateData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    int getPropertyInt(unsigned int id, int def) override;
    void setPropertyInt(unsigned int id, int value) override;
    double getPropertyDouble(unsigned int id, double def) override;
    void setPropertyDouble(unsigned int id, double value) override;
    bool readFromStream(ObjStreamReader* reader) override;
    QList<unsigned int> getPropertiesList() const override;
    qint64 propertiesCode() const override;
    void createStrokes(RenderStrokesData* ctx) override;

    // The ranges the modes can work with; values from files and direct
    // writes are held in them where they are used.
    static int boundedDetailing(int value);
    static double boundedDisplacement(double value);

    // Saved and read back only.
    double base_x0 = 0.0;
    double base_y0 = 0.0;
    double base_x1 = 0.0;
    double base_y1 = 0.0;
    int detailing = 90;
    int smoothness = 10;
    // Millimetres.
    int clearing_level = 3;
    int outline_type = 0;
    bool mask_gen = false;
    // Shown and set as depth + 2.
    int depth = 1;
    double dispersion = 0.0;
    // Degrees.
    double angle = 45.0;
    // Percent 0..100.
    double vert_disp = 50.0;
    int parity = 1;
    int trace_density = 1;
    // Millimetres.
    double curviness = 0.0;
    // Percent.
    int variety = 0;
    int complexity = 1;
    // Millimetres.
    double interval = 1.0;

    // Filled by every run of the ridge mode.
    QVector<QPointF> stepVectors;

private:
    // The modes work in the pixel grid of `image`, a 32-bit copy of the clone;
    // `resolution` is the clone's pixels per point.
    void handStrokes(const QImage& image);
    void greyLevels(const QImage& image);
    void gaborRidges(const QImage& image, int parityMode, double resolution);
    void scribbles(const QImage& image, double resolution);
    // Follows the ridge through `start` in both senses of `direction`.
    QVector<QPointF> traceRidge(GaborPack& pack, const QPointF& start, int direction, double width) const;
    // Drops lines whose box is no larger than `size` pixels either way.
    void dropSmallLines(double size);
};

class TAutoWireFrameStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TAutoWireFrameStrokesTemplate();
    TAutoWireFrameStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TAutoWireFrameStrokesTemplate(AutoWireFrameStrokesTemplateData* data) : TStrokesTemplate(data) {}

    AutoWireFrameStrokesTemplateData* data() const { return static_cast<AutoWireFrameStrokesTemplateData*>(_d); }
    AutoWireFrameStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TAutoWireFrameStrokesTemplate)
