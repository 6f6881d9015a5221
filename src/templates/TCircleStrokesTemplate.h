#pragma once

#include "templates/TStrokesTemplate.h"

// A stroke template kind.
class CircleStrokesTemplateData : public StrokesTemplateData
{
public:
    CircleStrokesTemplateData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class TCircleStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TCircleStrokesTemplate();
    TCircleStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TCircleStrokesTemplate(CircleStrokesTemplateData* data) : TStrokesTemplate(data) {}

    CircleStrokesTemplateData* data() const { return static_cast<CircleStrokesTemplateData*>(_d); }
    CircleStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TCircleStrokesTemplate)
