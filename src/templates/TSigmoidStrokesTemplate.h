#pragma once

#include "templates/TLinearStrokesTemplate.h"

// The wave kind: parallel sine lines whose amplitude runs from the first line
// to the last, turned by the template's angle about the centre of the form.
class SigmoidStrokesTemplateData : public LinearStrokesTemplateData
{
public:
    SigmoidStrokesTemplateData();
    ~SigmoidStrokesTemplateData() override;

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

    // The waves for rectangle `r`, `a` apart, turned by minus `b` degrees.
    void _create_strokes(const QRectF& r, double a, double b);

    // Amplitude of the first line and of the last one.
    double amplitude_start = 30.0;
    double amplitude_end = 30.0;
    // Periods across the larger side of the form (with the amplitudes).
    double period = 3.0;
    // Degrees.
    double phase = 0.0;
};

class TSigmoidStrokesTemplate : public TLinearStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TSigmoidStrokesTemplate();
    TSigmoidStrokesTemplate(const vxGraphics& other) : TLinearStrokesTemplate(other) {}
    explicit TSigmoidStrokesTemplate(SigmoidStrokesTemplateData* data) : TLinearStrokesTemplate(data) {}

    SigmoidStrokesTemplateData* data() const { return static_cast<SigmoidStrokesTemplateData*>(_d); }
    SigmoidStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TSigmoidStrokesTemplate)
