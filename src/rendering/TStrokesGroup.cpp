#include "rendering/TStrokesGroup.h"

#include "model/TMaskGraphGroup.h"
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

void StrokesGroupData::clearAll()
{
    // The mask objects are held here alone, and their children hold them as
    // owner. Taken out before they are cleared: a file may put this group
    // among them.
    const TGraphicsGroup mask = _mask_objects;
    _mask_objects = TMaskGraphGroup();
    if (!mask.isNull())
        mask->clearAll();
    GraphicsGroupData::clearAll();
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

TStrokesGroup::TStrokesGroup() : TGraphicsGroup(new StrokesGroupData) {}
