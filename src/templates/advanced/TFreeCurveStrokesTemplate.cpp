#include "templates/advanced/TFreeCurveStrokesTemplate.h"

FreeCurveStrokesTemplateData::FreeCurveStrokesTemplateData()
{
    enabledSteps = 62;
}

unsigned int FreeCurveStrokesTemplateData::objectType() const
{
    return 0x100110au;
}

GraphicsData* FreeCurveStrokesTemplateData::createData() const
{
    return new FreeCurveStrokesTemplateData;
}

TFreeCurveStrokesTemplate::TFreeCurveStrokesTemplate() : TStrokesTemplate(new FreeCurveStrokesTemplateData) {}
