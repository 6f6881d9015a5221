#pragma once

#include "templates/TStrokesTemplate.h"

// A stroke template kind.
class SigmoidStrokesTemplateData : public StrokesTemplateData
{
public:
    SigmoidStrokesTemplateData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class TSigmoidStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TSigmoidStrokesTemplate();
    TSigmoidStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TSigmoidStrokesTemplate(SigmoidStrokesTemplateData* data) : TStrokesTemplate(data) {}

    SigmoidStrokesTemplateData* data() const { return static_cast<SigmoidStrokesTemplateData*>(_d); }
    SigmoidStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TSigmoidStrokesTemplate)
