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
    // Keeps only the presets among the children read.
    bool readData(const QDomElement& element, StorageData* storage) override;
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

    // Reads a package file into this group (a package or a plain group):
    // false when the file cannot be opened or parsed. Children that are no
    // presets are dropped, and said so in the log: every list and click of
    // the browser takes each child for a preset.
    bool readFile(const QString& fileName) const;
    // Drops the children of the group that are no presets; the number dropped.
    static int dropNonPresets(GraphicsGroupData* group);
};

Q_DECLARE_METATYPE(vPresetsPackage)
