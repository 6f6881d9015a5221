#pragma once

#include "templates/TStrokesTemplate.h"

// A stroke template kind.
class HalftoneStrokesTemplateData : public StrokesTemplateData
{
public:
    HalftoneStrokesTemplateData();

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class THalftoneStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    THalftoneStrokesTemplate();
    THalftoneStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit THalftoneStrokesTemplate(HalftoneStrokesTemplateData* data) : TStrokesTemplate(data) {}

    HalftoneStrokesTemplateData* data() const { return static_cast<HalftoneStrokesTemplateData*>(_d); }
    HalftoneStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(THalftoneStrokesTemplate)
