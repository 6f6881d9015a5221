#pragma once

#include "templates/TStrokesTemplate.h"

// A stroke template kind.
class TracedAreaTemplateData : public StrokesTemplateData
{
public:
    TracedAreaTemplateData();

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class TTracedAreaTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TTracedAreaTemplate();
    TTracedAreaTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TTracedAreaTemplate(TracedAreaTemplateData* data) : TStrokesTemplate(data) {}

    TracedAreaTemplateData* data() const { return static_cast<TracedAreaTemplateData*>(_d); }
    TracedAreaTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TTracedAreaTemplate)
