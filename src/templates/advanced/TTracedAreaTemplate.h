#pragma once

#include "templates/TStrokesTemplate.h"

class QImage;
class QRect;

// Filled areas traced from the picture: the part under the form is
// thresholded by the template's grey window, the outline of every region
// that passes is followed and fitted with a smooth closed curve, outlines
// narrower than the minimal size are dropped, and the rest is one shape in
// the template's colour in which nested outlines are holes. With the whole
// grey range and a vector mask in force the mask's area is the shape.
class TracedAreaTemplateData : public StrokesTemplateData
{
public:
    TracedAreaTemplateData();
    ~TracedAreaTemplateData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    double getPropertyDouble(unsigned int id, double def) override;
    void setPropertyDouble(unsigned int id, double value) override;
    bool readFromStream(ObjStreamReader* reader) override;
    QList<unsigned int> getPropertiesList() const override;
    qint64 propertiesCode() const override;
    void createStrokes(RenderStrokesData* ctx) override;
    // A change the continuity step would see (the grey window, the group's
    // mask) traces the area again.
    void setNeedRender(RenderStep step) override;

    // Writes into the 32-bit `image` the pixels of `source` within `pixels`:
    // black where they pass the template's window, blue elsewhere, and a
    // white border, as the tracer reads them. `area` is the picture part
    // they cover; with the group's mask on (`mask` and its scene rectangle
    // `maskRect`), pixels the mask leaves out do not pass. `toScene` places
    // picture coordinates in the scene.
    void threshold(const QImage& source, const QRect& pixels, QImage& image, const QRectF& area,
                   const QTransform& toScene, const QImage& mask, const QRectF& maskRect) const;

    // Saved and read back; nothing reads them.
    double base_x0 = 0.0;
    double base_y0 = 0.0;
    double base_x1 = 0.0;
    double base_y1 = 0.0;
    // Saved and part of the grouping key; the tracing does not read it.
    int detailing = 3;
    // Smoothing passes before each outline is fitted.
    int smoothness = 15;
    // Millimetres: narrower outlines are dropped.
    int clearing_level = 1;
    // Saved and read back; nothing reads it.
    bool mask_gen = false;

private:
    // Makes the shape the template's result.
    void deliver(const vShape& shape);
};

class TTracedAreaTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TTracedAreaTemplate();
    TTracedAreaTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TTracedAreaTemplate(TracedAreaTemplateData* data) : TStrokesTemplate(data) {}

    TracedAreaTemplateData* data() const { return static_cast<TracedAreaTemplateData*>(_d); }
    TracedAreaTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TTracedAreaTemplate)
