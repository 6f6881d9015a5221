#pragma once

#include "model/TLayer.h"

// A working layer: key presses stop here and are not passed to the children.
class LrWorkingData : public TLayerData
{
public:
    LrWorkingData();
    ~LrWorkingData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    bool keyPressed(QKeyEvent* event) override;
    bool isTransparentForHit() const override;
};

class TLrWorking : public TLayer
{
public:
    // A new, inactive working layer with no children.
    TLrWorking();
    TLrWorking(const vxGraphics& other) : TLayer(other) {}
    explicit TLrWorking(LrWorkingData* data);

    inline LrWorkingData* data() const;
    LrWorkingData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TLrWorking)

inline TLrWorking::TLrWorking(LrWorkingData* data) : TLayer(data) {}
inline LrWorkingData* TLrWorking::data() const { return static_cast<LrWorkingData*>(_d); }
