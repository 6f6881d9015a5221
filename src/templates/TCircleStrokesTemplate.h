#pragma once

#include "templates/TLinearStrokesTemplate.h"

// A stroke template kind.
class CircleStrokesTemplateData : public LinearStrokesTemplateData
{
public:
    CircleStrokesTemplateData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class TCircleStrokesTemplate : public TLinearStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TCircleStrokesTemplate();
    TCircleStrokesTemplate(const vxGraphics& other) : TLinearStrokesTemplate(other) {}
    explicit TCircleStrokesTemplate(CircleStrokesTemplateData* data) : TLinearStrokesTemplate(data) {}

    CircleStrokesTemplateData* data() const { return static_cast<CircleStrokesTemplateData*>(_d); }
    CircleStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TCircleStrokesTemplate)
