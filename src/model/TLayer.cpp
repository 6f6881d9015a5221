/*
 * Walks the tree of nested layers: down through the children to clear active flags or find the
 * layer that holds the selection, and up through the owners to find the topmost layer. The data
 * object keeps the flag and does the downward recursion; the handle forwards to it and does the
 * upward walk itself. Both directions tell a layer by asLayer.
 */
#include "model/TLayer.h"

#include "model/TObjects.h"

#include <QSet>

namespace {

// Null for an empty handle, another type code or a failed cast, so callers need to test just the
// result.
TLayerData* asLayer(const TGraphicsBase& object)
{
    if (object.isNull() || !TObjects::isLayer(object->objectType()))
        return nullptr;
    return dynamic_cast<TLayerData*>(object.vxGraphics::data());
}

} // namespace

TLayerData::TLayerData() = default;

TLayerData::~TLayerData() = default;

unsigned int TLayerData::objectType() const
{
    return 0x1000180u;
}

GraphicsData* TLayerData::createData() const
{
    return new TLayerData;
}

bool TLayerData::isTransparentForHit() const
{
    return false;
}

void TLayerData::setActive(bool active)
{
    if (_active == active)
        return;
    _active = active;
    doChanged_s();
}

void TLayerData::clearActive()
{
    if (_active) {
        _active = false;
        doChanged_s();
    }
    // A copy keeps the loop valid should the list change while the layers below are cleared.
    const QList<TGraphicsBase> snapshot = children();
    for (const TGraphicsBase& child : snapshot) {
        if (TLayerData* layer = asLayer(child))
            layer->clearActive();
    }
}

// Writes to out only when it returns true.
bool TLayerData::getActiveLayer(TLayer& out)
{
    if (isSelected()) {
        out = TLayer(this);
        return true;
    }
    const QList<TGraphicsBase>& list = children();
    // The last child is the uppermost, so with selections in both the first and the last layer the
    // last one wins.
    for (int i = list.size() - 1; i >= 0; --i) {
        TLayerData* layer = asLayer(list.at(i));
        if (layer && layer->getActiveLayer(out))
            return true;
    }
    const QList<TGraphicsBase> snapshot = children();
    for (const TGraphicsBase& child : snapshot) {
        if (child.isNull() || TObjects::isSection(child->objectType()))
            continue;
        if (child->isSelected()) {
            out = TLayer(this);
            return true;
        }
        if (TObjects::isContainer(child->objectType())) {
            auto* group = dynamic_cast<GraphicsGroupData*>(child.vxGraphics::data());
            if (group && group->hasSelected()) {
                out = TLayer(this);
                return true;
            }
        }
    }
    return false;
}

TLayer::TLayer() : TGraphicsGroup(new TLayerData) {}

bool TLayer::isActive() const
{
    return data()->isActive();
}

void TLayer::setActive(bool active) const
{
    data()->setActive(active);
}

void TLayer::clearActive() const
{
    data()->clearActive();
}

bool TLayer::getActiveLayer(TLayer& out) const
{
    return data()->getActiveLayer(out);
}

TLayer TLayer::rootLayer() const
{
    TLayer result = *this;
    // Owners are refused when they would form a loop, but a walk that never
    // ends would freeze the view, so every object is passed once.
    QSet<const GraphicsData*> seen{result.vxGraphics::data()};
    for (;;) {
        const TGraphicsBase owner = result->owner();
        // For C inside B inside A, with A owned by a document, result goes from C to B to A and
        // stops there.
        if (!asLayer(owner) || seen.contains(owner.vxGraphics::data()))
            return result;
        seen.insert(owner.vxGraphics::data());
        result = TLayer(owner);
    }
}
