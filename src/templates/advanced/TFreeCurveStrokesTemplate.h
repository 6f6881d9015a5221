#pragma once

#include "templates/TStrokesTemplate.h"

// A stroke template kind.
class FreeCurveStrokesTemplateData : public StrokesTemplateData
{
public:
    FreeCurveStrokesTemplateData();

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class TFreeCurveStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TFreeCurveStrokesTemplate();
    TFreeCurveStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TFreeCurveStrokesTemplate(FreeCurveStrokesTemplateData* data) : TStrokesTemplate(data) {}

    FreeCurveStrokesTemplateData* data() const { return static_cast<FreeCurveStrokesTemplateData*>(_d); }
    FreeCurveStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TFreeCurveStrokesTemplate)
