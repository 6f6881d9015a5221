#pragma once

#include "templates/TStrokesTemplate.h"

// A stroke template kind.
class LinearStrokesTemplateData : public StrokesTemplateData
{
public:
    LinearStrokesTemplateData();

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class TLinearStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TLinearStrokesTemplate();
    TLinearStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TLinearStrokesTemplate(LinearStrokesTemplateData* data) : TStrokesTemplate(data) {}

    LinearStrokesTemplateData* data() const { return static_cast<LinearStrokesTemplateData*>(_d); }
    LinearStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TLinearStrokesTemplate)
