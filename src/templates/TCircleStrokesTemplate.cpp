#include "templates/TCircleStrokesTemplate.h"

unsigned int CircleStrokesTemplateData::objectType() const
{
    return 0x1001103u;
}

GraphicsData* CircleStrokesTemplateData::createData() const
{
    return new CircleStrokesTemplateData;
}

TCircleStrokesTemplate::TCircleStrokesTemplate() : TLinearStrokesTemplate(new CircleStrokesTemplateData) {}
