#pragma once

#include "templates/TLinearStrokesTemplate.h"

// The circle kind: concentric circles about a centre placed relative to the
// middle of the form, out to its farthest corner. The angle is not used.
class CircleStrokesTemplateData : public LinearStrokesTemplateData
{
public:
    CircleStrokesTemplateData();
    ~CircleStrokesTemplateData() override;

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

    // The circles for rectangle `r`, radii `a` apart.
    void _create_strokes(const QRectF& r, double a);

    // Offset of the centre from the middle of the form, in millimetres; a
    // positive `cy` is upwards.
    double cx = 0.0;
    double cy = 0.0;
};

class TCircleStrokesTemplate : public TLinearStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TCircleStrokesTemplate();
    TCircleStrokesTemplate(const vxGraphics& other) : TLinearStrokesTemplate(other) {}
    explicit TCircleStrokesTemplate(CircleStrokesTemplateData* data) : TLinearStrokesTemplate(data) {}

    CircleStrokesTemplateData* data() const { return static_cast<CircleStrokesTemplateData*>(_d); }
    CircleStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TCircleStrokesTemplate)
