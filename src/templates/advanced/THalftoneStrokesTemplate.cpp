// The halftone kind: its settings, properties and files. The cells it draws
// are worked out in THalftoneStrokesTemplateCells.cpp.

#include "templates/advanced/THalftoneStrokesTemplate.h"
#include "geometry/LengthUnits.h"
#include "geometry/SaturatingInt.h"
#include "model/TObjects.h"
#include "templates/advanced/THalftoneRenderState.h"

#include "geometry/GeometryUtils.h"
#include "geometry/vCurve.h"
#include "model/ObjStreamReader.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"

#include <QColor>
#include <QDebug>
#include <QDomDocument>
#include <QDomElement>

#include <cmath>
#include <limits>

namespace {

enum : unsigned int {
    PropItemsAlike = 0x100001u,
    PropCellSize = 0x11000019u,
    PropRotation = 0x1100001au,
    PropParity = 0x1100001bu,
    PropRotationMode = 0x1100001cu,
    PropMorphingMode = 0x1100001du,
    PropItems = 0x1100001eu,
    PropCellWidth = 0x11000051u,
    PropCellHeight = 0x11000052u
};

const unsigned int PlainGroupType = 0x1000100u;
const double PointsPerMm = LengthUnits::ParameterPointsPerMillimetre;

bool isPlainGroup(const TGraphicsPersistent& object)
{
    return !object.isNull() && object->objectType() == PlainGroupType
        && dynamic_cast<GraphicsGroupData*>(object.data()) != nullptr;
}

// Gives null both for a null handle and for an object that is no curve, so callers test a single
// pointer.
CurveData* curveOf(const TGraphicsBase& object)
{
    return object.isNull() ? nullptr : dynamic_cast<CurveData*>(object.vxGraphics::data());
}

// Items are closed black shapes whatever they were drawn as; anything that
// is no curve cannot be placed in a cell and is left out.
void prepareItems(const TGraphicsGroup& items)
{
    if (items.isNull())
        return;
    const QList<TGraphicsBase> children = items->children();
    // Walks from the end because removal shifts the later indices: taking out item 1 of 3 leaves
    // item 0 where the copied list has it.
    for (int i = children.size() - 1; i >= 0; --i) {
        CurveData* curve = curveOf(children.at(i));
        if (!curve) {
            qWarning("HalftoneStrokesTemplateData: a basic item that is no curve was left out");
            items->removeAt(i);
            continue;
        }
        curve->setClosed(true);
        curve->setPenColor(QColor(Qt::black));
        curve->setBrushColor(QColor(Qt::black));
    }
}

} // namespace

// The state exists from construction on, so the readers and itemsChanged can clear its cache
// without a null test.
HalftoneStrokesTemplateData::HalftoneStrokesTemplateData() : _state(new RenderState)
{
    enabledSteps = 59;
    style = 2;
}

HalftoneStrokesTemplateData::~HalftoneStrokesTemplateData() = default;

unsigned int HalftoneStrokesTemplateData::objectType() const
{
    return 0x1001106u;
}

GraphicsData* HalftoneStrokesTemplateData::createData() const
{
    return new HalftoneStrokesTemplateData;
}

QRectF HalftoneStrokesTemplateData::boundingRect()
{
    return QRectF(0.0, 0.0, 1.0, 1.0);
}

// ---------------------------------------------------------------- properties

int HalftoneStrokesTemplateData::getPropertyInt(unsigned int id, int def)
{
    switch (id) {
    case PropParity: return parity;
    case PropRotationMode: return rotation_mode;
    case PropMorphingMode: return morphing_mode;
    default: return StrokesTemplateData::getPropertyInt(id, def);
    }
}

void HalftoneStrokesTemplateData::setPropertyInt(unsigned int id, int value)
{
    switch (id) {
    case PropParity: setSourceParameter(parity, value); return;
    case PropRotationMode: setSourceParameter(rotation_mode, value); return;
    case PropMorphingMode: setSourceParameter(morphing_mode, value); return;
    default: StrokesTemplateData::setPropertyInt(id, value); return;
    }
}

// Whether the items are alike is worked out from their nodes at each call, so there is no stored
// value to go stale and def is not used for this id.
bool HalftoneStrokesTemplateData::getPropertyBool(unsigned int id, bool def)
{
    if (id == PropItemsAlike)
        return itemsAlike();
    return StrokesTemplateData::getPropertyBool(id, def);
}

// PropCellSize reports the width alone: a cell 2 wide and 3 high gives 2. The default is used only
// for ids passed on to the base.
double HalftoneStrokesTemplateData::getPropertyDouble(unsigned int id, double def)
{
    switch (id) {
    case PropCellSize:
    case PropCellWidth: return cell_size;
    case PropRotation: return rotation_mul;
    case PropCellHeight: return cell_height;
    default: return StrokesTemplateData::getPropertyDouble(id, def);
    }
}

void HalftoneStrokesTemplateData::setPropertyDouble(unsigned int id, double value)
{
    switch (id) {
    // The joint size goes through the two single ids, so width and height each get the NaN test
    // and the minimum below.
    case PropCellSize:
        setPropertyDouble(PropCellWidth, value);
        setPropertyDouble(PropCellHeight, value);
        return;
    case PropRotation:
        // NaN has no whole number to store, and an equal value returns early so that it does not
        // ask for a new render.
        if (std::isnan(value) || value == double(rotation_mul))
            return;
        rotation_mul = truncatedInt(value);
        setNeedRender(RenderSources);
        return;
    case PropCellWidth:
    case PropCellHeight:
        if (!std::isnan(value))
            setSourceParameter(id == PropCellWidth ? cell_size : cell_height, value);
        // Runs even when a NaN was refused, and covers both sides, so setting the width can also
        // raise a height that lies under the minimum.
        applyCellMinimum();
        return;
    default:
        StrokesTemplateData::setPropertyDouble(id, value);
        return;
    }
}

QList<unsigned int> HalftoneStrokesTemplateData::getPropertiesList() const
{
    QList<unsigned int> list = StrokesTemplateData::getPropertiesList();
    // Clone strokes list only the base properties. The separate width and height ids are answered
    // by the getter and setter but are not listed here.
    if (!is_clone_strokes)
        list << PropRotation << PropCellSize << PropParity << PropRotationMode << PropMorphingMode << PropItems;
    return list;
}

// Packs the kind and its settings into one number. With cell_size 1.5, rotation_mul 2, parity 1,
// morphing_mode 1 and rotation_mode 0, the settings add 15000 + 2000 + 100 + 10 + 0 = 17110 to the
// type part.
qint64 HalftoneStrokesTemplateData::propertiesCode() const
{
    // In 64 bits: a type code wrapped in 32 bits could meet another kind's key.
    const qint64 type = qint64(objectType()) * 100000;
    const double code = std::trunc(double(type) + cell_size * 10000.0 + rotation_mul * 1000.0 + parity * 100.0
                                   + morphing_mode * 10.0 + rotation_mode);
    // Parameters read as NaN or beyond any drawing have no code of their own.
    if (!(std::abs(code) < 9.0e18))
        return type;
    return qint64(code);
}

// --------------------------------------------------------------- the items

bool HalftoneStrokesTemplateData::itemsAlike() const
{
    // No items or a single one count as alike. Otherwise every item is compared with the first by
    // its nodes, and one that is no curve makes the answer false.
    if (basicItems.isNull() || basicItems->getChildsCount() < 2)
        return true;
    const CurveData* first = curveOf(basicItems->childAt(0));
    for (const TGraphicsBase& child : basicItems->children()) {
        const CurveData* curve = curveOf(child);
        if (!first || !curve || !curve->isEqualNodes(first->nodes()))
            return false;
    }
    return true;
}

// Changes to the item list must end here: the prepared data and the cached blends were made from
// the old items and would otherwise be used with the new ones.
void HalftoneStrokesTemplateData::itemsChanged()
{
    _prepared = false;
    _state->morphCache.clear();
    setNeedRender(RenderSources);
}

void HalftoneStrokesTemplateData::removeBasicItemAt(int index)
{
    // An index outside the list changes nothing and asks for no render.
    if (basicItems.isNull() || index < 0 || index >= basicItems->getChildsCount())
        return;
    basicItems->removeAt(index);
    itemsChanged();
}

void HalftoneStrokesTemplateData::insertBasicItemTo(int index, const vCurve& curve)
{
    if (curve.isNull())
        return;
    // The group is made when the first item arrives, so a template without items can hold a null
    // group until then.
    if (basicItems.isNull())
        basicItems = TGraphicsGroup();
    basicItems->insert(index, curve);
    itemsChanged();
}

// Raises the sides to a floor that grows with the mesh area and never lowers them. A free mesh of
// 500 by 400 mm gives 500 * 400 / 100000 = 2, so a side of 1 becomes 2 and a side of 3 stays. With
// no owner, or an owner of another kind, both values are left alone.
void HalftoneStrokesTemplateData::cellMinimum(double& width, double& height) const
{
    const TGraphicsBase& mesh = owner();
    if (mesh.isNull() || !TObjects::isFreeMesh(mesh->objectType()))
        return;
    // The box is taken after the transform, so scaling the mesh changes the floor, and a turned
    // mesh counts with its upright bounding box.
    const QRectF r = mesh->transform().mapRect(mesh->boundingRect());
    const double x = (r.width() / PointsPerMm) * (r.height() / PointsPerMm) / 100000.0;
    if (width < x)
        width = x;
    if (height < x)
        height = x;
}

void HalftoneStrokesTemplateData::applyCellMinimum()
{
    // The fields are passed by reference and raised in place; cell_size serves as the width.
    cellMinimum(cell_size, cell_height);
}

// ---------------------------------------------------------------------- XML

void HalftoneStrokesTemplateData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    StrokesTemplateData::writeData(element, doc, storage);
    // A missing group is written as an empty one, because readData refuses an element without an
    // Objects child.
    const TGraphicsGroup items = basicItems.isNull() ? TGraphicsGroup() : basicItems;
    element.appendChild(items->createDomElement(QStringLiteral("Objects"), doc, storage));
    const QString pattern = QStringLiteral("%1");
    element.setAttribute(QStringLiteral("base_x0"), fmtValue(base_x0, 4, pattern));
    element.setAttribute(QStringLiteral("base_y0"), fmtValue(base_y0, 4, pattern));
    element.setAttribute(QStringLiteral("base_x1"), fmtValue(base_x1, 4, pattern));
    element.setAttribute(QStringLiteral("base_y1"), fmtValue(base_y1, 4, pattern));
    element.setAttribute(QStringLiteral("cell_size"), fmtValue(cell_size, 4, pattern));
    element.setAttribute(QStringLiteral("cell_height"), fmtValue(cell_height, 4, pattern));
    element.setAttribute(QStringLiteral("rotation_mul"), rotation_mul);
    element.setAttribute(QStringLiteral("parity"), parity);
    element.setAttribute(QStringLiteral("morphing_mode"), morphing_mode);
    element.setAttribute(QStringLiteral("rotation_mode"), rotation_mode);
}

// The items are read and checked before the numbers, so a missing or unsuitable Objects child
// returns false with the old items and cell settings in place, though the base data has been read
// by then.
bool HalftoneStrokesTemplateData::readData(const QDomElement& element, StorageData* storage)
{
    if (!StrokesTemplateData::readData(element, storage))
        return false;
    QDomElement objects = element.firstChildElement(QStringLiteral("Objects"));
    if (objects.isNull())
        return false;
    StorageData local;
    const TGraphicsPersistent read = vEnvironment::readObject(objects, storage ? storage : &local);
    // Anything but a group of its own would be taken for the item list.
    if (!isPlainGroup(read)) {
        qWarning("HalftoneStrokesTemplateData::readData: the basic items are no group");
        return false;
    }
    basicItems = TGraphicsGroup(read);
    prepareItems(basicItems);
    // Drops what was worked out from the former items, as itemsChanged does, but without asking
    // for a render.
    _prepared = false;
    _state->morphCache.clear();

    // As with any attribute default, the fallback is for a missing attribute only; unreadable text
    // gives 0.
    auto number = [&element](const char* name, const char* def) {
        return element.attribute(QLatin1String(name), QLatin1String(def)).toDouble();
    };
    auto integer = [&element](const char* name) {
        return element.attribute(QLatin1String(name), QStringLiteral("0")).toInt();
    };
    base_x0 = number("base_x0", "0");
    base_y0 = number("base_y0", "0");
    base_x1 = number("base_x1", "0");
    base_y1 = number("base_y1", "0");
    cell_size = number("cell_size", "1");
    // Files without a cell_height have square cells: cell_size 3 alone gives 3 by 3. The attribute
    // is tested for first because the fallback is the size just read, not a constant.
    cell_height = cell_size;
    if (element.hasAttribute(QStringLiteral("cell_height")))
        cell_height = number("cell_height", "1");
    rotation_mul = integer("rotation_mul");
    parity = integer("parity");
    morphing_mode = integer("morphing_mode");
    rotation_mode = integer("rotation_mode");
    return true;
}

// Values come in a fixed order without names, so a read added, removed or moved here shifts all
// that follow. A false return can leave the object partly filled.
bool HalftoneStrokesTemplateData::readFromStream(ObjStreamReader* reader)
{
    if (!StrokesTemplateData::readFromStream(reader))
        return false;
    // Cleared before the items are read, so blends of the former items are gone even if a later
    // read fails.
    _prepared = false;
    _state->morphCache.clear();
    TGraphicsPersistent items;
    // An object that is no plain group fails the whole read here, whereas a group that encloses
    // the template is only replaced by an empty one.
    if (!reader->readObject(items) || !isPlainGroup(items))
        return false;
    // Items that reach a record still being read (a group around the
    // template) would hold the template inside them: a save of it would
    // write it inside its items without end.
    if (reader->reachesOpenRecord(items.vxGraphics::data())) {
        qWarning("HalftoneStrokesTemplateData::readFromStream: skipped basic items that enclose the template");
        // The record has been consumed, so an empty group takes its place and the numbers after it
        // can still be read.
        items = TGraphicsGroup();
    }
    basicItems = TGraphicsGroup(items);
    double dropped = 0.0;
    qint32 ignored = 0;
    bool flag = false;
    if (!reader->readExtended(base_x0) || !reader->readExtended(base_y0) || !reader->readExtended(base_x1)
        || !reader->readExtended(base_y1) || !reader->readExtended(cell_size))
        return false;
    // The stream carries one cell size, which serves for both sides.
    cell_height = cell_size;
    if (!reader->readInt(rotation_mul) || !reader->readInt(parity) || !reader->readInt(morphing_mode))
        return false;
    // Three numbers that are not kept; they must be consumed to reach rotation_mode.
    for (int i = 0; i < 3; ++i) {
        if (!reader->readExtended(dropped))
            return false;
    }
    // The two integers after rotation_mode and the three flags below are likewise read only to
    // leave the stream behind this record.
    if (!reader->readInt(rotation_mode) || !reader->readInt(ignored) || !reader->readInt(ignored))
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!reader->readBool(flag))
            return false;
    }
    prepareItems(basicItems);
    return true;
}

// ------------------------------------------------------------------ handle

THalftoneStrokesTemplate::THalftoneStrokesTemplate() : TStrokesTemplate(new HalftoneStrokesTemplateData) {}

// Can be null while no item has been read or inserted, so callers must test it before use.
TGraphicsGroup THalftoneStrokesTemplate::basicItems() const
{
    return data()->basicItems;
}

void THalftoneStrokesTemplate::removeBasicItemAt(int index) const
{
    data()->removeBasicItemAt(index);
}

void THalftoneStrokesTemplate::insertBasicItemTo(int index, const vCurve& curve) const
{
    data()->insertBasicItemTo(index, curve);
}

// Appends by inserting at the current count: with three items the new one gets index 3. Without a
// group the index is 0, and the data object makes the group.
void THalftoneStrokesTemplate::insertBasicItemTo(const vCurve& curve) const
{
    const TGraphicsGroup items = data()->basicItems;
    data()->insertBasicItemTo(items.isNull() ? 0 : items->getChildsCount(), curve);
}
