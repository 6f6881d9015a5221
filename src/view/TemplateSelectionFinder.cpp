/*
 * Records whether the visited objects include a strokes template, and returns true only for one
 * that is selected.
 */
#include "view/TemplateSelectionFinder.h"

#include "model/TObjects.h"
#include "model/vxGraphics.h"

bool TemplateSelectionFinder::acceptObject(vxGraphics& object)
{
    if (object.isNull() || !TObjects::isStrokesTemplate(object->objectType()))
        return false;
    found = true;
    if (object->isSelected()) {
        selected = true;
        return true;
    }
    return false;
}
