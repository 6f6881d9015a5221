#pragma once

#include "templates/TStrokesTemplate.h"

// A stroke template kind.
class RadialStrokesTemplateData : public StrokesTemplateData
{
public:
    RadialStrokesTemplateData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class TRadialStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TRadialStrokesTemplate();
    TRadialStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TRadialStrokesTemplate(RadialStrokesTemplateData* data) : TStrokesTemplate(data) {}

    RadialStrokesTemplateData* data() const { return static_cast<RadialStrokesTemplateData*>(_d); }
    RadialStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TRadialStrokesTemplate)
