#pragma once

#include "templates/TLinearStrokesTemplate.h"

// The radial kind: rays from a centre placed relative to the middle of the
// form out to its farthest corner, either a fixed fan or rings of rays that
// double whenever their spacing has grown to the interval. The angle is not used.
class RadialStrokesTemplateData : public LinearStrokesTemplateData
{
public:
    RadialStrokesTemplateData();
    ~RadialStrokesTemplateData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    bool getPropertyBool(unsigned int id, bool def) override;
    double getPropertyDouble(unsigned int id, double def) override;
    void setPropertyDouble(unsigned int id, double value) override;
    void setPropertyBool(unsigned int id, bool value) override;
    bool readFromStream(ObjStreamReader* reader) override;
    QList<unsigned int> getPropertiesList() const override;
    qint64 propertiesCode() const override;
    void createStrokes(RenderStrokesData* ctx) override;

    // The rays for rectangle `r`, about `a` apart.
    void _create_strokes(const QRectF& r, double a);

    // Offset of the centre from the middle of the form, in millimetres; a
    // positive `cy` is upwards.
    double cx = 0.0;
    double cy = 0.0;
    // Where the rays start: millimetres from the centre for the fan, points
    // added to the ring radius for the rings.
    double r0 = 0.0;
    // Rings of rays instead of a fan.
    bool is_auto = false;
    // Ragged inner ends.
    bool auto_rnd = false;
};

class TRadialStrokesTemplate : public TLinearStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TRadialStrokesTemplate();
    TRadialStrokesTemplate(const vxGraphics& other) : TLinearStrokesTemplate(other) {}
    explicit TRadialStrokesTemplate(RadialStrokesTemplateData* data) : TLinearStrokesTemplate(data) {}

    RadialStrokesTemplateData* data() const { return static_cast<RadialStrokesTemplateData*>(_d); }
    RadialStrokesTemplateData* operator->() const { return data(); }

    bool isAuto() const;
    // Always rebuilds everything, whether the value changed or not.
    void setAuto(bool on) const;
};

Q_DECLARE_METATYPE(TRadialStrokesTemplate)
