#include "templates/TSpiralStrokesTemplate.h"

unsigned int SpiralStrokesTemplateData::objectType() const
{
    return 0x1001105u;
}

GraphicsData* SpiralStrokesTemplateData::createData() const
{
    return new SpiralStrokesTemplateData;
}

TSpiralStrokesTemplate::TSpiralStrokesTemplate() : TCircleStrokesTemplate(new SpiralStrokesTemplateData) {}
