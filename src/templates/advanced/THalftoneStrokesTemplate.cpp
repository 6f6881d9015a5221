#include "templates/advanced/THalftoneStrokesTemplate.h"

HalftoneStrokesTemplateData::HalftoneStrokesTemplateData()
{
    enabledSteps = 59;
    style = 2;
}

unsigned int HalftoneStrokesTemplateData::objectType() const
{
    return 0x1001106u;
}

GraphicsData* HalftoneStrokesTemplateData::createData() const
{
    return new HalftoneStrokesTemplateData;
}

THalftoneStrokesTemplate::THalftoneStrokesTemplate() : TStrokesTemplate(new HalftoneStrokesTemplateData) {}
