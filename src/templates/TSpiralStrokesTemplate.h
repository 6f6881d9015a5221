#pragma once

#include "templates/TCircleStrokesTemplate.h"

// The spiral kind: one Archimedean spiral about the circle kind's centre,
// whose radius grows by the interval per turn.
class SpiralStrokesTemplateData : public CircleStrokesTemplateData
{
public:
    SpiralStrokesTemplateData();
    ~SpiralStrokesTemplateData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    QList<unsigned int> getPropertiesList() const override;
    void createStrokes(RenderStrokesData* ctx) override;

    // The spiral for rectangle `r`, turns `a` apart.
    void _create_strokes(const QRectF& r, double a);
};

class TSpiralStrokesTemplate : public TCircleStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TSpiralStrokesTemplate();
    TSpiralStrokesTemplate(const vxGraphics& other) : TCircleStrokesTemplate(other) {}
    explicit TSpiralStrokesTemplate(SpiralStrokesTemplateData* data) : TCircleStrokesTemplate(data) {}

    SpiralStrokesTemplateData* data() const { return static_cast<SpiralStrokesTemplateData*>(_d); }
    SpiralStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TSpiralStrokesTemplate)
