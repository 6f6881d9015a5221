#pragma once

#include "templates/advanced/TFreeStrokesTemplate.h"

// The free-curve template: the free template that the pencil, the curve
// editors and the paste of curves work with, and the one kind of free
// template the factory makes.
class FreeCurveStrokesTemplateData : public FreeStrokesTemplateData
{
public:
    FreeCurveStrokesTemplateData();
    ~FreeCurveStrokesTemplateData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    bool readFromStream(ObjStreamReader* reader) override;
};

class TFreeCurveStrokesTemplate : public TFreeStrokesTemplate
{
public:
    // Creates a new free-curve template with its defaults and no template curves.
    TFreeCurveStrokesTemplate();
    TFreeCurveStrokesTemplate(const vxGraphics& other) : TFreeStrokesTemplate(other) {}
    explicit TFreeCurveStrokesTemplate(FreeCurveStrokesTemplateData* data) : TFreeStrokesTemplate(data) {}

    FreeCurveStrokesTemplateData* data() const { return static_cast<FreeCurveStrokesTemplateData*>(_d); }
    FreeCurveStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TFreeCurveStrokesTemplate)
