#pragma once

#include "geometry/vCurve.h"
#include "templates/TStrokesTemplate.h"

// One continuous space-filling line over the form: a folded curve that
// visits every point of a square lattice once, which the picture steps then
// shape like any other line.
class PeanoStrokesTemplateData : public StrokesTemplateData
{
public:
    // The curve is subdivided level - 2 times; the deepest level holds 4^9
    // nodes.
    static constexpr int MinLevel = 2;
    static constexpr int MaxLevel = 10;

    PeanoStrokesTemplateData();
    ~PeanoStrokesTemplateData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    double getPropertyDouble(unsigned int id, double def) override;
    void setPropertyDouble(unsigned int id, double value) override;
    bool readFromStream(ObjStreamReader* reader) override;
    QList<unsigned int> getPropertiesList() const override;
    void createStrokes(RenderStrokesData* ctx) override;

    // A level of any origin brought into MinLevel..MaxLevel.
    static int boundedLevel(double level);

    int level = 6;
    // The line is reshaped by the shaping curve when this is set and there is one.
    bool shaping = false;
    vCurve shapingCurve;
    double shapingAmplitude = 1.0;
    int shapingCount = 16;
    // Read from the old stream only.
    double spare = 0.0;
};

class TPeanoStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TPeanoStrokesTemplate();
    TPeanoStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TPeanoStrokesTemplate(PeanoStrokesTemplateData* data) : TStrokesTemplate(data) {}

    PeanoStrokesTemplateData* data() const { return static_cast<PeanoStrokesTemplateData*>(_d); }
    PeanoStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TPeanoStrokesTemplate)
