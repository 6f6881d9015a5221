#pragma once

#include "model/TGraphicsGroup.h"

// Base of every stroke template kind.
class StrokesTemplateData : public GraphicsGroupData
{
public:
    StrokesTemplateData() = default;

    unsigned int objectType() const override;
};

class TStrokesTemplate : public TGraphicsGroup
{
public:
    TStrokesTemplate() noexcept : TGraphicsGroup(static_cast<GraphicsGroupData*>(nullptr)) {}
    TStrokesTemplate(const vxGraphics& other) : TGraphicsGroup(other) {}
    explicit TStrokesTemplate(StrokesTemplateData* data) : TGraphicsGroup(data) {}

    StrokesTemplateData* data() const { return static_cast<StrokesTemplateData*>(_d); }
    StrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TStrokesTemplate)
