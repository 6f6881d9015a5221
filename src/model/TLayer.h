#pragma once

#include "model/TGraphicsGroup.h"

class TLayer;

// A group that is a layer of the document tree. The active flag lives only in
// memory: a layer is written and read exactly as a group.
class TLayerData : public GraphicsGroupData
{
public:
    TLayerData();
    ~TLayerData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    bool isTransparentForHit() const override;

    bool isActive() const { return _active; }
    void setActive(bool active);
    // Clears the flag here and in every layer below.
    void clearActive();
    // The deepest layer, upper layers first, that is selected itself or holds
    // a selected object outside its sections.
    bool getActiveLayer(TLayer& out);

private:
    bool _active = false;
};

class TLayer : public TGraphicsGroup
{
public:
    // A new, inactive layer with no children.
    TLayer();
    TLayer(const vxGraphics& other) : TGraphicsGroup(other) {}
    explicit TLayer(TLayerData* data);

    inline TLayerData* data() const;
    TLayerData* operator->() const { return data(); }

    bool isActive() const;
    void setActive(bool active) const;
    void clearActive() const;
    bool getActiveLayer(TLayer& out) const;
    // The topmost layer reached through owners that are layers.
    TLayer rootLayer() const;
};

Q_DECLARE_METATYPE(TLayer)

inline TLayer::TLayer(TLayerData* data) : TGraphicsGroup(data) {}
inline TLayerData* TLayer::data() const { return static_cast<TLayerData*>(_d); }
