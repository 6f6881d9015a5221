/*
 * A group for mask objects that takes a picture and four settings from the old object stream and
 * offers the settings by property id. The reads follow the stream's field order after the base
 * group's own data, so none can be moved or dropped.
 */
#include "model/TMaskGraphGroup.h"

#include "model/ObjStreamReader.h"
#include "model/PreviewPictures.h"

namespace {

// Tolerance and transparency are answered as integers, the other two as booleans; an id asked
// through the other getter returns the caller's default.
enum MaskProperty : unsigned int {
    ToleranceId = 1,
    TransparencyId = 2,
    TransparentId = 3,
    InvertedId = 4,
};

} // namespace

MaskGraphGroupData::MaskGraphGroupData() = default;

MaskGraphGroupData::~MaskGraphGroupData() = default;

unsigned int MaskGraphGroupData::objectType() const
{
    return 0x1000103u;
}

GraphicsData* MaskGraphGroupData::createData() const
{
    return new MaskGraphGroupData;
}

int MaskGraphGroupData::getPropertyInt(unsigned int id, int def)
{
    switch (id) {
    case ToleranceId:
        return _tolerance;
    case TransparencyId:
        return _transparency;
    default:
        return def;
    }
}

bool MaskGraphGroupData::getPropertyBool(unsigned int id, bool def)
{
    switch (id) {
    case InvertedId:
        return _inverted;
    case TransparentId:
        return _transparent;
    default:
        return def;
    }
}

bool MaskGraphGroupData::readFromStream(ObjStreamReader* reader)
{
    if (!GraphicsGroupData::readFromStream(reader))
        return false;
    if (!reader->readBool(_inverted) || !reader->readInt(_tolerance))
        return false;
    TGraphicsPersistent picture;
    if (!reader->readObjectCh(picture))
        return false;
    // Anything but a picture is a broken reference, and the group itself or
    // one of its owners there would hold the tree for ever.
    if (!picture.isNull() && !isPictureType(picture->objectType()))
        return false;
    _picture = picture;
    if (!reader->readBool(_transparent) || !reader->readInt(_transparency))
        return false;
    // This object is read and discarded: it must be consumed so that the next read starts at the
    // right place.
    TGraphicsPersistent dropped;
    if (!reader->readObjectCh(dropped))
        return false;
    bool ignored = false;
    // Up to three trailing flags are skipped. A failed read here just ends the loop, so a stream
    // that stops before them is still accepted.
    for (int i = 0; i < 3; ++i) {
        if (!reader->readBool(ignored))
            break;
    }
    return true;
}

bool MaskGraphGroupData::isTransparentForHit() const
{
    return true;
}

TMaskGraphGroup::TMaskGraphGroup() : TGraphicsGroup(new MaskGraphGroupData) {}
