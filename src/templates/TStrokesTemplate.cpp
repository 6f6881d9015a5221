#include "templates/TStrokesTemplate.h"

unsigned int StrokesTemplateData::objectType() const
{
    return 0x1001100u;
}
