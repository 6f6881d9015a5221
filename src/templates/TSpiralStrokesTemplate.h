#pragma once

#include "templates/TCircleStrokesTemplate.h"

// A stroke template kind.
class SpiralStrokesTemplateData : public CircleStrokesTemplateData
{
public:
    SpiralStrokesTemplateData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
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
