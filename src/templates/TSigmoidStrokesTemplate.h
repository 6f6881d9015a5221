#pragma once

#include "templates/TLinearStrokesTemplate.h"

// A stroke template kind.
class SigmoidStrokesTemplateData : public LinearStrokesTemplateData
{
public:
    SigmoidStrokesTemplateData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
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
