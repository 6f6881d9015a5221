#pragma once

#include "templates/TStrokesTemplate.h"

// The basic engraving kind: parallel straight lines at an angle and a
// spacing, shifted across their direction and optionally jittered, laid over
// the whole form. The wave, circle, radial and spiral kinds derive from it.
class LinearStrokesTemplateData : public StrokesTemplateData
{
public:
    LinearStrokesTemplateData();
    ~LinearStrokesTemplateData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    bool readFromStream(ObjStreamReader* reader) override;
    double getPropertyDouble(unsigned int id, double def) override;
    void setPropertyDouble(unsigned int id, double value) override;
    QList<unsigned int> getPropertiesList() const override;
    qint64 propertiesCode() const override;
    void assignCloneData() override;
    void validateParams() override;
    void createStrokes(RenderStrokesData* ctx) override;

    // The lines for rectangle `r`, `spacing` apart, rotated by minus `angle` degrees.
    void _create_strokes(const QRectF& r, double spacing, double angle);

    // Degrees; the lines run rotated by minus this angle.
    double angle = 0.0;
    // Distance between neighbouring lines in document units (2.83 = 1 mm).
    double interval = 2.83;
    // Shift of all lines across their direction, in percent of the interval.
    double vert_disp = 0.0;
    // Random displacement of the line ends.
    double dispersion = 0.0;
};

class TLinearStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TLinearStrokesTemplate();
    TLinearStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TLinearStrokesTemplate(LinearStrokesTemplateData* data) : TStrokesTemplate(data) {}

    LinearStrokesTemplateData* data() const { return static_cast<LinearStrokesTemplateData*>(_d); }
    LinearStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TLinearStrokesTemplate)
