/*
 * Turns the mask settings of the strokes group that owns an object into a grouping key, and builds
 * the mask widget for a key without an editor. The object supplies just its owner, so siblings in
 * one group get equal keys. All instances draw on one key table, which makes their keys
 * comparable.
 */
#include "commands/MaskPropertiesAgg.h"

#include "commands/PropertiesKeyTable.h"
#include "legacy/MaskPropertiesWidget.h"
#include "rendering/TStrokesGroup.h"

namespace {

const unsigned int StrokesGroupBits = 0x1004100u;

PropertiesKeyTable& table()
{
    static PropertiesKeyTable keys;
    return keys;
}

} // namespace

MaskPropertiesAgg::MaskPropertiesAgg() = default;

MaskPropertiesAgg::~MaskPropertiesAgg() = default;

qint64 MaskPropertiesAgg::key(const TGraphicsBase& object)
{
    if (object.isNull())
        return 0;
    const TGraphicsBase& owner = object->owner();
    // Every bit of the mask must be set, hence the comparison with the mask itself: 0x1004101
    // passes, 0x1000100 lacks 0x4000 and gives key 0.
    if (owner.isNull() || (owner->objectType() & StrokesGroupBits) != StrokesGroupBits)
        return 0;
    auto* group = dynamic_cast<StrokesGroupData*>(owner.data());
    if (!group)
        return 0;
    PropertiesKeyTable::Settings s;
    s << group->transparency() << group->tolerance() << (group->lockedFlag() ? 1 : 0)
      << (group->isTransparentMask() ? 1 : 0) << (group->isMaskEnabled() ? 1 : 0)
      // One editor writes its pin to every form it holds: forms pinned and
      // unpinned must not share one.
      << (group->isMaskPinned() ? 1 : 0);
    return table().key(s);
}

PropertiesBasics* MaskPropertiesAgg::createEditor(QWidget* parent)
{
    return new MaskPropertiesWidget(parent);
}
