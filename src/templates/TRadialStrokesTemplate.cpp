#include "templates/TRadialStrokesTemplate.h"

unsigned int RadialStrokesTemplateData::objectType() const
{
    return 0x1001104u;
}

GraphicsData* RadialStrokesTemplateData::createData() const
{
    return new RadialStrokesTemplateData;
}

TRadialStrokesTemplate::TRadialStrokesTemplate() : TLinearStrokesTemplate(new RadialStrokesTemplateData) {}
