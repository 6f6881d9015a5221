#include "templates/advanced/TTracedAreaTemplate.h"

unsigned int TracedAreaTemplateData::objectType() const
{
    return 0x1001109u;
}

GraphicsData* TracedAreaTemplateData::createData() const
{
    return new TracedAreaTemplateData;
}

TTracedAreaTemplate::TTracedAreaTemplate() : TStrokesTemplate(new TracedAreaTemplateData) {}
