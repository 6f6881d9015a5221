/*
 * Flags a stroke template and its strokes group for rendering when the group is unlocked and its
 * mapped bounds meet the given area. The result is false for every object, flagged or not; the
 * flags are the whole effect.
 */
#include "commands/RenderSourceCurvesSetter.h"

#include "model/TObjects.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"

bool RenderSourceCurvesSetter::acceptObject(vxGraphics& object)
{
    if (object.isNull() || !TObjects::isStrokesTemplate(object->objectType()))
        return false;
    auto* strokes = dynamic_cast<StrokesTemplateData*>(object.data());
    if (!strokes)
        return false;
    const TGraphicsBase owner = strokes->owner();
    if (owner.isNull() || !TObjects::isStrokesGroup(owner->objectType()))
        return false;
    auto* group = dynamic_cast<StrokesGroupData*>(owner.data());
    if (!group || group->isLocked())
        return false;
    // mapRect returns the upright box around the mapped bounds, so a rotated group can be flagged
    // although its own outline misses the area.
    const QRectF bounds = group->transformTo(TGraphicsBase()).mapRect(group->boundingRect());
    // Rectangles that merely share an edge do not meet: x from 0 to 10 and from 10 to 20 leaves
    // the group alone.
    if (!bounds.intersects(_rect) && !_rect.contains(bounds) && !bounds.contains(_rect))
        return false;
    group->setNeedRender(RenderContinuity);
    strokes->setNeedRender(RenderSources);
    return false;
}
