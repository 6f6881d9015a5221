#include "templates/advanced/TTracedAreaTemplate.h"

TracedAreaTemplateData::TracedAreaTemplateData()
{
    enabledSteps = 17;
    style = 2;
    null_in_cut = -1;
}

unsigned int TracedAreaTemplateData::objectType() const
{
    return 0x1001109u;
}

GraphicsData* TracedAreaTemplateData::createData() const
{
    return new TracedAreaTemplateData;
}

TTracedAreaTemplate::TTracedAreaTemplate() : TStrokesTemplate(new TracedAreaTemplateData) {}
