#include "templates/TSigmoidStrokesTemplate.h"

unsigned int SigmoidStrokesTemplateData::objectType() const
{
    return 0x1001102u;
}

GraphicsData* SigmoidStrokesTemplateData::createData() const
{
    return new SigmoidStrokesTemplateData;
}

TSigmoidStrokesTemplate::TSigmoidStrokesTemplate() : TLinearStrokesTemplate(new SigmoidStrokesTemplateData) {}
