#include "templates/advanced/TAutoWireFrameStrokesTemplate.h"

AutoWireFrameStrokesTemplateData::AutoWireFrameStrokesTemplateData()
{
    enabledSteps = 31;
}

unsigned int AutoWireFrameStrokesTemplateData::objectType() const
{
    return 0x1001107u;
}

GraphicsData* AutoWireFrameStrokesTemplateData::createData() const
{
    return new AutoWireFrameStrokesTemplateData;
}

TAutoWireFrameStrokesTemplate::TAutoWireFrameStrokesTemplate() : TStrokesTemplate(new AutoWireFrameStrokesTemplateData) {}
