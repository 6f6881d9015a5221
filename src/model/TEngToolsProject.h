#pragma once

#include "model/TLrWorking.h"

// The project root: a working layer that hit tests pass through.
class EngToolsProjectData : public LrWorkingData
{
public:
    EngToolsProjectData();
    ~EngToolsProjectData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    bool keyPressed(QKeyEvent* event) override;
    bool isTransparentForHit() const override;
};

class TEngToolsProject : public TLrWorking
{
public:
    // A new, empty project root.
    TEngToolsProject();
    TEngToolsProject(const vxGraphics& other) : TLrWorking(other) {}

    EngToolsProjectData* data() const { return static_cast<EngToolsProjectData*>(_d); }
    EngToolsProjectData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TEngToolsProject)
