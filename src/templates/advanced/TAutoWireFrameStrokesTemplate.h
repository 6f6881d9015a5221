#pragma once

#include "templates/TStrokesTemplate.h"

// A stroke template kind.
class AutoWireFrameStrokesTemplateData : public StrokesTemplateData
{
public:
    AutoWireFrameStrokesTemplateData();

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class TAutoWireFrameStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TAutoWireFrameStrokesTemplate();
    TAutoWireFrameStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TAutoWireFrameStrokesTemplate(AutoWireFrameStrokesTemplateData* data) : TStrokesTemplate(data) {}

    AutoWireFrameStrokesTemplateData* data() const { return static_cast<AutoWireFrameStrokesTemplateData*>(_d); }
    AutoWireFrameStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TAutoWireFrameStrokesTemplate)
