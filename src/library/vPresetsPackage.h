#pragma once

#include "model/TGraphicsGroup.h"

// A package of presets, stored as one ".prstx" file: a group whose children
// are the presets, in order, and whose caption is the package's title.
class PresetsPackageData : public GraphicsGroupData
{
public:
    PresetsPackageData() = default;
    ~PresetsPackageData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class vPresetsPackage : public TGraphicsGroup
{
public:
    // A new, empty plain group (not a package object); it reads and lists
    // packages alike, only the root's type differs when written again.
    vPresetsPackage() = default;
    vPresetsPackage(const TGraphicsBase& other) : TGraphicsGroup(other) {}
    vPresetsPackage(const vxGraphics& other) : TGraphicsGroup(other) {}

    // A handle to a new, empty package.
    static vPresetsPackage createInstance();
};

Q_DECLARE_METATYPE(vPresetsPackage)
