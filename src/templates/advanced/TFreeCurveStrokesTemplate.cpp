/*
 * Supplies the type code, the new data object and the stream tail that set the free-curve template
 * apart from the free template it builds on.
 */
#include "templates/advanced/TFreeCurveStrokesTemplate.h"

#include "model/ObjStreamReader.h"

FreeCurveStrokesTemplateData::FreeCurveStrokesTemplateData() = default;

FreeCurveStrokesTemplateData::~FreeCurveStrokesTemplateData() = default;

unsigned int FreeCurveStrokesTemplateData::objectType() const
{
    return 0x100110au;
}

GraphicsData* FreeCurveStrokesTemplateData::createData() const
{
    return new FreeCurveStrokesTemplateData;
}

bool FreeCurveStrokesTemplateData::readFromStream(ObjStreamReader* reader)
{
    if (!FreeStrokesTemplateData::readFromStream(reader))
        return false;
    // Four flags follow the base data; their values are dropped, but they must be read so the
    // stream stands past them.
    bool ignored = false;
    for (int i = 0; i < 4; ++i) {
        if (!reader->readBool(ignored))
            return false;
    }
    return true;
}

TFreeCurveStrokesTemplate::TFreeCurveStrokesTemplate()
    : TFreeStrokesTemplate(new FreeCurveStrokesTemplateData)
{
}
