#include "library/vPresetTemplate.h"

unsigned int PresetTemplateData::objectType() const
{
    return 0x1000112u;
}

GraphicsData* PresetTemplateData::createData() const
{
    return new PresetTemplateData;
}

vPresetTemplate vPresetTemplate::createInstance()
{
    return vPresetTemplate(new PresetTemplateData);
}
