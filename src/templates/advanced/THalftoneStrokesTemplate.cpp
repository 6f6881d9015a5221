#include "templates/advanced/THalftoneStrokesTemplate.h"

unsigned int HalftoneStrokesTemplateData::objectType() const
{
    return 0x1001106u;
}

GraphicsData* HalftoneStrokesTemplateData::createData() const
{
    return new HalftoneStrokesTemplateData;
}

THalftoneStrokesTemplate::THalftoneStrokesTemplate() : TStrokesTemplate(new HalftoneStrokesTemplateData) {}
