#pragma once

#include "templates/TStrokesTemplate.h"

// A stroke template kind.
class SpiralStrokesTemplateData : public StrokesTemplateData
{
public:
    SpiralStrokesTemplateData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class TSpiralStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TSpiralStrokesTemplate();
    TSpiralStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TSpiralStrokesTemplate(SpiralStrokesTemplateData* data) : TStrokesTemplate(data) {}

    SpiralStrokesTemplateData* data() const { return static_cast<SpiralStrokesTemplateData*>(_d); }
    SpiralStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TSpiralStrokesTemplate)
