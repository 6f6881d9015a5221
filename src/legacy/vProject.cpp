/*
 * Gives a graphics group its own type code and makes fresh data objects of the same class.
 */
#include "legacy/vProject.h"

ProjectAData::ProjectAData() = default;

ProjectAData::~ProjectAData() = default;

unsigned int ProjectAData::objectType() const
{
    return 0x1000111u;
}

GraphicsData* ProjectAData::createData() const
{
    return new ProjectAData;
}

vProject::vProject() : TGraphicsGroup(new ProjectAData) {}
