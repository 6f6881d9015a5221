/*
 * Sets a render flag on visited strokes groups whose bounds, mapped out of their own coordinates,
 * meet the rectangle. Each visit returns false, flagged or not.
 */
#include "view/UpdaterByRect.h"

#include "model/TObjects.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"

bool UpdaterByRect::acceptObject(vxGraphics& object)
{
    if (object.isNull() || !TObjects::isStrokesGroup(object->objectType()))
        return false;
    // Set even for a group that lies outside the rectangle.
    found = true;
    auto* group = dynamic_cast<StrokesGroupData*>(object.data());
    if (!group)
        return false;
    const QRectF bounds = group->transformTo(TGraphicsBase()).mapRect(group->boundingRect());
    if (bounds.intersects(rect) || bounds.contains(rect) || rect.contains(bounds))
        group->setNeedRender(RenderContinuity);
    return false;
}
