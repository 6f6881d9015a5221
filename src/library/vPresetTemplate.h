#pragma once

#include "model/TGraphicsBase.h"

// A preset: a ready set of strokes with its preview.
class PresetTemplateData : public GraphicsBaseData
{
public:
    PresetTemplateData() = default;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class vPresetTemplate : public TGraphicsBase
{
public:
    vPresetTemplate() noexcept = default;
    vPresetTemplate(const vxGraphics& other) : TGraphicsBase(other) {}
    explicit vPresetTemplate(PresetTemplateData* data) : TGraphicsBase(data) {}

    // A handle to a new, empty preset.
    static vPresetTemplate createInstance();

    PresetTemplateData* data() const { return static_cast<PresetTemplateData*>(_d); }
    PresetTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(vPresetTemplate)
