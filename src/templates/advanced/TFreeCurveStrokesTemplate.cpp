#include "templates/advanced/TFreeCurveStrokesTemplate.h"

unsigned int FreeCurveStrokesTemplateData::objectType() const
{
    return 0x100110au;
}

GraphicsData* FreeCurveStrokesTemplateData::createData() const
{
    return new FreeCurveStrokesTemplateData;
}

TFreeCurveStrokesTemplate::TFreeCurveStrokesTemplate() : TStrokesTemplate(new FreeCurveStrokesTemplateData) {}
