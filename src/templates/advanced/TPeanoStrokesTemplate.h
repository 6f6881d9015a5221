#pragma once

#include "templates/TStrokesTemplate.h"

// A stroke template kind.
class PeanoStrokesTemplateData : public StrokesTemplateData
{
public:
    PeanoStrokesTemplateData();

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class TPeanoStrokesTemplate : public TStrokesTemplate
{
public:
    // Creates a new object with its defaults.
    TPeanoStrokesTemplate();
    TPeanoStrokesTemplate(const vxGraphics& other) : TStrokesTemplate(other) {}
    explicit TPeanoStrokesTemplate(PeanoStrokesTemplateData* data) : TStrokesTemplate(data) {}

    PeanoStrokesTemplateData* data() const { return static_cast<PeanoStrokesTemplateData*>(_d); }
    PeanoStrokesTemplateData* operator->() const { return data(); }
};

Q_DECLARE_METATYPE(TPeanoStrokesTemplate)
