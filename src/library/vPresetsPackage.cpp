#include "library/vPresetsPackage.h"

PresetsPackageData::~PresetsPackageData() = default;

unsigned int PresetsPackageData::objectType() const
{
    return 0x1000113u;
}

GraphicsData* PresetsPackageData::createData() const
{
    return new PresetsPackageData;
}

vPresetsPackage vPresetsPackage::createInstance()
{
    return vPresetsPackage(TGraphicsGroup(new PresetsPackageData));
}
