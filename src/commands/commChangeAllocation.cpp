/*
 * Writes one of two stored values into a curve and asks for a render. redo and undo differ only in
 * the value they pass to _set, which also marks the enclosing group's sources for rendering when
 * the curve belongs to a stroke template inside one.
 */
#include "commands/commChangeAllocation.h"

#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"

namespace {

// Every stroke template's type has these bits.
const unsigned int TemplateBits = 0x1001100;

} // namespace

commChangeAllocation::commChangeAllocation(const QString& text, const vCurve& curve, double before, double after)
    : QUndoCommand(text), _curve(curve), _before(before), _after(after)
{
}

commChangeAllocation::~commChangeAllocation() = default;

void commChangeAllocation::redo()
{
    _set(_after);
}

void commChangeAllocation::undo()
{
    _set(_before);
}

void commChangeAllocation::_set(double t)
{
    if (_curve.isNull())
        return;
    _curve->setAllocationT(t);
    _curve->doChanged_s();
    // The blend of the template's form reads the parameter when it builds.
    const TGraphicsBase owner = _curve->owner();
    // All the bits must be set, not just some: 0x100110a passes, while 0x1001000 shares only part
    // of the mask and fails.
    if (!owner.isNull() && (owner->objectType() & TemplateBits) == TemplateBits) {
        const TGraphicsBase group = owner->owner();
        if (!group.isNull() && (group->objectType() & 0x1004100) == 0x1004100) {
            const TStrokesGroup mesh(group);
            mesh->setNeedRender(RenderSources);
            mesh->needUpdatePaintData();
        }
    }
    emit vEnvironment::instance()->startRender();
}
