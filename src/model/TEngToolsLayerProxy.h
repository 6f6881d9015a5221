#pragma once

#include "model/TLayer.h"

// The tool layer of old projects. Read from the old stream it hands its
// picture and mask settings to its strokes groups; it merges into the group
// that reads it, so it never stays in the tree.
class EngToolsLayerData : public TLayerData
{
public:
    EngToolsLayerData();
    ~EngToolsLayerData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    bool readFromStream(ObjStreamReader* reader) override;
};

class TEngToolsLayerProxy : public TLayer
{
public:
    // A new, empty tool layer.
    TEngToolsLayerProxy();
    TEngToolsLayerProxy(const vxGraphics& other) : TLayer(other) {}

    EngToolsLayerData* data() const { return static_cast<EngToolsLayerData*>(_d); }
    EngToolsLayerData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TEngToolsLayerProxy)
