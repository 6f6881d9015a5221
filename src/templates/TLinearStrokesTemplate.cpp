#include "templates/TLinearStrokesTemplate.h"

LinearStrokesTemplateData::LinearStrokesTemplateData()
{
    enabledSteps = 63;
}

unsigned int LinearStrokesTemplateData::objectType() const
{
    return 0x1001101u;
}

GraphicsData* LinearStrokesTemplateData::createData() const
{
    return new LinearStrokesTemplateData;
}

TLinearStrokesTemplate::TLinearStrokesTemplate() : TStrokesTemplate(new LinearStrokesTemplateData) {}
