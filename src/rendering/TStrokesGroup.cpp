#include "rendering/TStrokesGroup.h"

#include "model/TLrSection.h"
#include "model/TMaskGraphGroup.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"

StrokesGroupData::StrokesGroupData() : _mask_objects(TMaskGraphGroup()) {}

StrokesGroupData::~StrokesGroupData() = default;

unsigned int StrokesGroupData::objectType() const
{
    return 0x1004100u;
}

GraphicsData* StrokesGroupData::createData() const
{
    return new StrokesGroupData;
}

bool StrokesGroupData::isTransparentForHit() const
{
    return true;
}

void StrokesGroupData::addTemplate(const TStrokesTemplate& strokesTemplate)
{
    if (strokesTemplate.isNull())
        return;
    addChild(strokesTemplate);
    setNeedRender(1);
}

void StrokesGroupData::setNeedRender(int step)
{
    _pending_render_steps |= step;
    doChanged_s();
}

void StrokesGroupData::setMaskObjects(const TGraphicsGroup& objects)
{
    _mask_objects = objects;
    _mask_changed = true;
    clearMaskRect();
    doChanged_s();
}

void StrokesGroupData::setMaskPinned(bool pinned)
{
    _mask_pinned = pinned;
}

void StrokesGroupData::setMaskEnabled(bool enabled)
{
    if (_mask_enabled == enabled)
        return;
    _mask_enabled = enabled;
    _mask_changed = true;
    clearMaskRect();
    setNeedRender(8);
}

TPict StrokesGroupData::sourcePict() const
{
    if (!_source_pict.isNull())
        return TPict(_source_pict);
    const TGraphicsBase& section = owner();
    if (!section.isNull() && (section->objectType() & 0x1000182u) == 0x1000182u) {
        const TPict inherited = TLrSection(section).sourcePict(true);
        if (!inherited.isNull())
            return inherited;
    }
    const TGraphicsBase document = currentDocument();
    if (document.isNull() || document->objectType() != 0x1000003u)
        return TPict();
    return vDocument(document).documentPict();
}

TStrokesGroup::TStrokesGroup() : TGraphicsGroup(new StrokesGroupData) {}
