#include "model/TEngToolsLayerProxy.h"

#include "geometry/vCurve.h"
#include "model/ObjStreamReader.h"
#include "model/PreviewPictures.h"
#include "model/TObjects.h"
#include "rendering/TStrokesGroup.h"

#include <QSet>

namespace {

// From this stream version on the record carries the mask-pinned flag.
const int MaskPinnedVersion = 104005;

bool skipBools(ObjStreamReader* reader, int count)
{
    bool ignored = false;
    for (int i = 0; i < count; ++i) {
        if (!reader->readBool(ignored))
            return false;
    }
    return true;
}

// Masks are filled areas, so every curve among the mask objects is closed.
void closeMaskCurves(const TGraphicsGroup& maskObjects)
{
    const QList<TGraphicsBase> snapshot = maskObjects->children();
    for (const TGraphicsBase& child : snapshot) {
        if (auto* curve = dynamic_cast<CurveData*>(child.vxGraphics::data()))
            curve->setClosed(true);
    }
}

// A mask group nobody takes goes, but its children hold it as their owner
// and would keep it, and themselves, alive.
void letGo(const TGraphicsBase& maskGroup)
{
    auto* group = dynamic_cast<GraphicsGroupData*>(maskGroup.vxGraphics::data());
    if (!group)
        return;
    for (const TGraphicsBase& child : group->children()) {
        if (!child.isNull() && child->owner() == maskGroup)
            child->setOwner(TGraphicsBase());
    }
}

// Whether `target` is `from` or lies under it, through children and the
// mask objects of strokes groups: a strokes group given mask objects that
// hold it would hold itself.
bool holds(const TGraphicsBase& from, const GraphicsData* target)
{
    QSet<const GraphicsData*> seen;
    QList<TGraphicsBase> stack{from};
    while (!stack.isEmpty()) {
        const TGraphicsBase node = stack.takeLast();
        const GraphicsData* data = node.vxGraphics::data();
        if (!data || seen.contains(data))
            continue;
        if (data == target)
            return true;
        seen.insert(data);
        auto* base = dynamic_cast<GraphicsBaseData*>(node.vxGraphics::data());
        if (!base)
            continue;
        for (int i = 0; i < base->getChildsCount(); ++i)
            stack.append(base->childAt(i));
        if (auto* strokes = dynamic_cast<StrokesGroupData*>(base))
            stack.append(TGraphicsBase(strokes->maskObjects()));
    }
    return false;
}

} // namespace

EngToolsLayerData::EngToolsLayerData()
{
    setMergeOnStreamRead(true);
}

EngToolsLayerData::~EngToolsLayerData() = default;

unsigned int EngToolsLayerData::objectType() const
{
    return 0x1000184u;
}

GraphicsData* EngToolsLayerData::createData() const
{
    return new EngToolsLayerData;
}

bool EngToolsLayerData::readFromStream(ObjStreamReader* reader)
{
    if (!TLayerData::readFromStream(reader))
        return false;

    bool maskPinned = true;
    if (reader->version() >= MaskPinnedVersion) {
        if (!reader->readBool(maskPinned) || !skipBools(reader, 3))
            return false;
    }
    TGraphicsPersistent picture;
    TGraphicsPersistent secondPicture;
    TGraphicsPersistent maskObjects;
    if (!reader->readObjectCh(picture) || !reader->readObjectCh(secondPicture)
        || !reader->readObject(maskObjects))
        return false;
    bool maskEnabled = false;
    bool unused = false;
    if (!reader->readBool(maskEnabled) || !reader->readBool(unused) || !skipBools(reader, 3))
        return false;

    // A picture slot holding another kind would later be read as a picture.
    if (!picture.isNull() && !isPictureType(picture->objectType()))
        return false;

    // The mask objects reach the strokes groups as a group; anything else in
    // that place would be taken for one.
    auto* maskGroup = dynamic_cast<GraphicsGroupData*>(maskObjects.vxGraphics::data());
    if (!maskObjects.isNull() && !maskGroup)
        return false;
    // A record still being read (this layer, or the project holding it) is
    // no mask: the strokes groups that took it would hold themselves once
    // the layer merges, and closing its curves or letting its children go
    // would change that record.
    if (maskGroup && reader->reachesOpenRecord(maskGroup)) {
        qWarning("EngToolsLayerData::readFromStream: skipped mask objects that enclose the layer");
        maskObjects = TGraphicsPersistent();
        maskGroup = nullptr;
    }
    const bool invert = maskGroup ? maskGroup->getPropertyBool(4, false) : false;
    const int tolerance = maskGroup ? maskGroup->getPropertyInt(1, 0) : 0;
    const bool transparent = maskGroup ? maskGroup->getPropertyBool(3, false) : false;
    const int transparency = maskGroup ? maskGroup->getPropertyInt(2, 0) : 0;

    if (maskGroup)
        closeMaskCurves(TGraphicsGroup(maskObjects));

    bool maskTaken = false;
    // Mask groups the strokes groups held before, from a tool layer inside this one.
    QList<TGraphicsBase> replaced;
    const QList<TGraphicsBase> snapshot = children();
    for (const TGraphicsBase& child : snapshot) {
        if (child.isNull() || !TObjects::isStrokesGroup(child->objectType()))
            continue;
        auto* group = dynamic_cast<StrokesGroupData*>(child.vxGraphics::data());
        if (!group)
            continue;
        if (holds(TGraphicsBase(maskObjects), group)) {
            qWarning("EngToolsLayerData::readFromStream: mask objects that hold a strokes group are not its mask");
            continue;
        }
        maskTaken = true;
        const TGraphicsBase previous = group->maskObjects();
        if (previous != TGraphicsBase(maskObjects) && !replaced.contains(previous))
            replaced.append(previous);
        group->setOwnSourcePict(TGraphicsBase(picture));
        group->setMaskObjects(TGraphicsGroup(maskObjects));
        group->setMaskPinned(maskPinned);

        group->setInvertMask(invert);
        group->setMaskColor(invert ? 0xffffffffu : 0xff000000u);
        group->setMaskChanged(true);
        group->setNeedRender(8);

        group->setTolerance(tolerance);
        group->setMaskChanged(true);
        group->setNeedRender(8);

        if (group->isTransparentMask() != transparent) {
            group->setTransparentMask(transparent);
            group->setMaskChanged(true);
            group->clearMaskRect();
            group->setNeedRender(8);
        }

        group->setTransparency(transparency);
        group->setMaskChanged(true);
        group->setNeedRender(8);

        group->setMaskEnabled(maskEnabled);
    }
    // The layer goes once its children are merged: mask objects no strokes
    // group took go with it.
    if (!maskTaken)
        letGo(maskObjects);
    for (const TGraphicsBase& mask : replaced)
        letGo(mask);
    return true;
}

TEngToolsLayerProxy::TEngToolsLayerProxy() : TLayer(new EngToolsLayerData) {}
