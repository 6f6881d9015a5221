#pragma once

#include "templates/TLinearStrokesTemplate.h"

// A stroke template kind.
class RadialStrokesTemplateData : public LinearStrokesTemplateData
{
public:
    RadialStrokesTemplateData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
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
};

Q_DECLARE_METATYPE(TRadialStrokesTemplate)
