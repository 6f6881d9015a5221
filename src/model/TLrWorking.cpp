/*
 * A layer kind that answers false to a key press without passing it to its children and reports
 * itself as not transparent to hits.
 */
#include "model/TLrWorking.h"

LrWorkingData::LrWorkingData() = default;

LrWorkingData::~LrWorkingData() = default;

unsigned int LrWorkingData::objectType() const
{
    return 0x1000181u;
}

GraphicsData* LrWorkingData::createData() const
{
    return new LrWorkingData;
}

bool LrWorkingData::keyPressed(QKeyEvent*)
{
    return false;
}

bool LrWorkingData::isTransparentForHit() const
{
    return false;
}

TLrWorking::TLrWorking() : TLayer(new LrWorkingData) {}
