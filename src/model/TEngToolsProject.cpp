/*
 * Gives the project root its type id and a factory for new instances; key presses are reported as
 * not handled, and hit tests look through the root.
 */
#include "model/TEngToolsProject.h"

EngToolsProjectData::EngToolsProjectData() = default;

EngToolsProjectData::~EngToolsProjectData() = default;

unsigned int EngToolsProjectData::objectType() const
{
    return 0x1000110u;
}

GraphicsData* EngToolsProjectData::createData() const
{
    return new EngToolsProjectData;
}

bool EngToolsProjectData::keyPressed(QKeyEvent*)
{
    return false;
}

bool EngToolsProjectData::isTransparentForHit() const
{
    return true;
}

TEngToolsProject::TEngToolsProject() : TLrWorking(new EngToolsProjectData) {}
