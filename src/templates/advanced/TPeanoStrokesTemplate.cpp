#include "templates/advanced/TPeanoStrokesTemplate.h"

PeanoStrokesTemplateData::PeanoStrokesTemplateData()
{
    enabledSteps = 63;
    fillDetail = 8;
}

unsigned int PeanoStrokesTemplateData::objectType() const
{
    return 0x1001108u;
}

GraphicsData* PeanoStrokesTemplateData::createData() const
{
    return new PeanoStrokesTemplateData;
}

TPeanoStrokesTemplate::TPeanoStrokesTemplate() : TStrokesTemplate(new PeanoStrokesTemplateData) {}
