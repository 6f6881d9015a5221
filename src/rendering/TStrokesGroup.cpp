#include "rendering/TStrokesGroup.h"

unsigned int StrokesGroupData::objectType() const
{
    return 0x1004100u;
}

GraphicsData* StrokesGroupData::createData() const
{
    return new StrokesGroupData;
}

bool StrokesGroupData::isTransparentForHit() const
{
    return true;
}

TStrokesGroup::TStrokesGroup() : TGraphicsGroup(new StrokesGroupData) {}
