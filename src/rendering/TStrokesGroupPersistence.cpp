// How a strokes group is saved in a project's XML and read back from it and
// from the old object stream.

#include "rendering/TStrokesGroup.h"

#include "geometry/vCurve.h"
#include "model/ObjStreamReader.h"
#include "model/PreviewPictures.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "rendering/RasterMask.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QVariant>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Turns a strokes group into XML attributes and child elements, and restores it from them or from
// a sequential object stream. Writing and reading both start with the base group's part and then
// handle scales, picture, mask settings, vector mask, wrinkles and mask curves. One StorageData is
// handed down through all nested reads, and its depthExceeded flag ends a load even where a nested
// reader reports success. Mask curves from XML are collected first and installed through
// setMaskCurves, so a load stopped among them leaves the previous set in place.
const QString MaskMapRect = QStringLiteral("mask_map_rect");

// The default stands in only for an absent attribute. One that is present but empty or unreadable
// is returned as it is, and the numeric helpers below then turn it into 0.
QString attribute(const QDomElement& element, const char* name, const char* def)
{
    return element.attribute(QLatin1String(name), QLatin1String(def));
}

bool flag(const QDomElement& element, const char* name, const char* def)
{
    // Any nonzero integer counts as set. Text such as "true" does not parse, gives 0 and so reads
    // as false, whatever the default is.
    return attribute(element, name, def).toInt() != 0;
}

int integer(const QDomElement& element, const char* name, const char* def)
{
    return attribute(element, name, def).toInt();
}

double decimal(const QDomElement& element, const char* name, const char* def)
{
    return attribute(element, name, def).toDouble();
}

// "X" gives "mask_map_rect_X". Writer and reader both build the names here, so the two cannot
// drift apart.
QString rectName(const char* letter)
{
    return QStringLiteral("%1_%2").arg(MaskMapRect, QLatin1String(letter));
}

// Nearest whole number, halves upward, as QRectF::toRect rounds; kept in
// 64 bits so that a rectangle at the edge of the int range cannot overflow.
qint64 roundUp(double value)
{
    // Two values held within this limit differ by at most 8.0e18, which still fits in 64 bits
    // (about 9.22e18). writeData relies on that when it subtracts the left edge from the right
    // one. The limit also keeps the conversion to qint64 defined for infinities.
    const double limit = 4.0e18;
    // Without this test a NaN would pass through std::min as the upper limit, because comparisons
    // with NaN are false.
    if (std::isnan(value))
        return 0;
    // 2.5 becomes 3 and -2.5 becomes -2: a half moves towards the larger number, not away from
    // zero.
    return qint64(std::max(-limit, std::min(limit, std::floor(value + 0.5))));
}

int clampedInt(qint64 value)
{
    return int(std::max<qint64>(std::numeric_limits<int>::min(),
                                std::min<qint64>(std::numeric_limits<int>::max(), value)));
}

// Gives null both for an empty handle and for an object of another class, so one test in the
// callers skips either case.
CurveData* curveData(const TGraphicsBase& handle)
{
    return handle.isNull() ? nullptr : dynamic_cast<CurveData*>(handle.vxGraphics::data());
}

} // namespace

// ----------------------------------------------------------------------- XML

void StrokesGroupData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphicsGroupData::writeData(element, doc, storage);
    element.setAttribute(QStringLiteral("dpi"), dpi);
    element.setAttribute(QStringLiteral("interval_mul"), _interval_mul);
    element.setAttribute(QStringLiteral("thickness_mul"), _thickness_mul);
    element.setAttribute(QStringLiteral("rotation_mul"), _rotation_mul);
    element.setAttribute(QStringLiteral("enbl_move"), enbl_move ? 1 : 0);

    // Without a storage, or with writePictures off, the group is saved without its picture; the
    // dpi attribute above is then the only record of the resolution.
    if (!_own_pict.isNull() && storage && storage->writePictures)
        element.appendChild(_own_pict->createDomElement(QStringLiteral("SourcePict"), doc, storage));

    // These two flags are written only when they differ from what readData assumes for a missing
    // attribute: transparent on, mask off. Changing a default there changes the meaning of files
    // already saved.
    if (!is_transparent)
        element.setAttribute(QStringLiteral("is_transparent"), 0);
    if (mask_enabled)
        element.setAttribute(QStringLiteral("mask_enabled"), 1);

    // Written with the mask off as well: the blur belongs to the vector mask,
    // and pinning, inversion and transparency are settings the user made,
    // which a reload would otherwise put back to their defaults. Readers that
    // look for these only with the mask on still read the files.
    QDomElement mask = doc.createElement(QStringLiteral("MaskData"));
    mask.setAttribute(QStringLiteral("invert_mask"), invert_mask ? 1 : 0);
    mask.setAttribute(QStringLiteral("tolerance"), tolerance());
    mask.setAttribute(QStringLiteral("transsparency"), transsparency);
    mask.setAttribute(QStringLiteral("joined_mask"), joined_mask ? 1 : 0);
    mask.setAttribute(QStringLiteral("mask_resolution_dpi"), mask_resolution_dpi);
    element.appendChild(mask);
    // The edges are rounded, not the size, so that the right and bottom sides land on the nearest
    // whole number. With x = 0.4 and width 1.2, left is 0 and the right edge 1.6 becomes 2, so W
    // is 2; rounding the width alone would give 1. The unclamped left is used for the subtraction,
    // and clamping to int comes last.
    const qint64 left = roundUp(mask_map_rect.x());
    const qint64 top = roundUp(mask_map_rect.y());
    element.setAttribute(rectName("X"), clampedInt(left));
    element.setAttribute(rectName("Y"), clampedInt(top));
    element.setAttribute(rectName("W"), clampedInt(roundUp(mask_map_rect.x() + mask_map_rect.width()) - left));
    element.setAttribute(rectName("H"), clampedInt(roundUp(mask_map_rect.y() + mask_map_rect.height()) - top));

    // Empty parts get no element. readData takes a missing VectorMask, Wrinckles or MaskObjects as
    // an empty one and clears what the group held.
    if (!vectorMask().isEmpty()) {
        QDomElement vector = doc.createElement(QStringLiteral("VectorMask"));
        writeVectorMask(vector, doc, storage);
        element.appendChild(vector);
    }
    if (!MaskData::wrinkles.isEmpty()) {
        QDomElement wrinkles = doc.createElement(QStringLiteral("Wrinckles"));
        writeWrinckles(wrinkles, doc, storage);
        element.appendChild(wrinkles);
    }
    // The painted raster mask, under a name that readers which do not know
    // it pass over.
    if (!MaskData::maskObjects.isNull() && RasterMask::holdsCurves(maskObjects()->children())) {
        QDomElement objects = doc.createElement(QStringLiteral("MaskObjects"));
        writeMaskObjects(objects, doc, storage);
        element.appendChild(objects);
    }
}

void StrokesGroupData::writeMaskObjects(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    // Edits are numbered afresh in the file: one number per edit, in order.
    QHash<QString, int> numbers;
    // Curves keep their order in the group. An object that is no curve is left out, and a curve
    // without an edit tag is written without a mask_edit attribute, which the reader takes as
    // untagged.
    for (const TGraphicsBase& handle : maskObjects()->children()) {
        CurveData* curve = curveData(handle);
        if (!curve)
            continue;
        QDomElement child = doc.createElement(QStringLiteral("curve"));
        curve->writeData(child, doc, storage);
        const QVariant tag =
            curve->hasDynamicProperties() ? curve->dynamicProperty(RasterMask::editTag()) : QVariant();
        if (tag.isValid()) {
            const QString key = tag.toString();
            // The size before the insertion supplies the next number. Tags 41, 41, 57 are written
            // as 1, 1, 2, so curves of one edit stay grouped while the session's own tags stay out
            // of the file.
            if (!numbers.contains(key))
                numbers.insert(key, numbers.size() + 1);
            child.setAttribute(QStringLiteral("mask_edit"), numbers.value(key));
        }
        element.appendChild(child);
    }
}

// Builds the whole list before touching the group's mask curves. Returns false only when nesting
// goes too deep; null objects and objects that are no curve are skipped.
bool StrokesGroupData::readMaskObjects(const QDomElement& element, StorageData* storage)
{
    // Stands in for a null storage, so that the loop can test depthExceeded in either case.
    StorageData local;
    if (!storage)
        storage = &local;
    QList<TGraphicsBase> objects;
    QHash<QString, int> serials;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const TGraphicsBase read(vEnvironment::readObject(child, storage));
        if (storage->depthExceeded)
            return false;
        if (read.isNull())
            continue;
        if (!curveData(read)) {
            qWarning("StrokesGroupData::readMaskObjects: skipped a mask object that is no curve");
            continue;
        }
        const QString edit = child.attribute(QStringLiteral("mask_edit"));
        // Numbers in the file only tell edits apart within that file. Each distinct one is
        // exchanged for a serial from nextEditSerial() at its first use, so 1, 1, 2 takes two
        // serials and the first two curves share a tag.
        if (!edit.isEmpty()) {
            if (!serials.contains(edit))
                serials.insert(edit, RasterMask::nextEditSerial());
            read->setDynamicProperty(RasterMask::editTag(), serials.value(edit));
        }
        objects.append(read);
    }
    setMaskCurves(objects);
    return true;
}

// Replaces the contents of the existing mask group, or of a new one if there is none, and passes
// it to setMaskObjects even when the list is empty. An empty list is how readData removes old
// curves.
void StrokesGroupData::setMaskCurves(const QList<TGraphicsBase>& objects)
{
    TGraphicsGroup group = MaskData::maskObjects;
    if (group.isNull())
        group = TMaskGraphGroup();
    group->clear();
    group->append(objects);
    setMaskObjects(group);
}

// Fields are assigned as they are read, so a false result can leave the group partly changed.
// strokesBuilt is set only when every part has been read.
bool StrokesGroupData::readData(const QDomElement& element, StorageData* storage)
{
    StorageData local;
    if (!storage)
        storage = &local;
    if (!GraphicsGroupData::readData(element, storage))
        return false;

    deleteDisplayLists();
    staleDisplayLists.clear();

    dpi = decimal(element, "dpi", "0");
    setDetalization(decimal(element, "interval_mul", "1"));
    setIntensity(decimal(element, "thickness_mul", "1"));
    setExtRotation(decimal(element, "rotation_mul", "0"));
    enbl_move = flag(element, "enbl_move", "1");

    // A picture written earlier in the file comes as a reference with no
    // content of its own; it is the group's picture all the same.
    QDomElement source = element.firstChildElement(QStringLiteral("SourcePict"));
    if (!source.isNull() && (source.hasChildNodes() || source.hasAttribute(QStringLiteral("href_id")))) {
        // The object must pass both tests, the type number and the cast to PictData. Anything
        // else, a failed read included, leaves the group with an empty picture.
        const TGraphicsPersistent read = vEnvironment::readObject(source, storage);
        // The templates sample whatever is here as an image.
        if (!read.isNull() && isPictureType(read->objectType())
            && dynamic_cast<PictData*>(read.vxGraphics::data())) {
            _own_pict = TPict(read);
        } else {
            if (!read.isNull())
                qWarning("StrokesGroupData::readData: the source picture is no picture");
            _own_pict = TPict();
        }
    }

    mask_enabled = flag(element, "mask_enabled", "0");
    is_transparent = flag(element, "is_transparent", "1");

    const QDomElement mask = element.firstChildElement(QStringLiteral("MaskData"));
    if (!mask.isNull()) {
        invert_mask = flag(mask, "invert_mask", "0");
        setTolerance(integer(mask, "tolerance", "0"));
        transsparency = integer(mask, "transsparency", "0");
        joined_mask = flag(mask, "joined_mask", "0");
        // The rectangle's attributes sit on the group's own element, not on MaskData, though they
        // are read only if MaskData is present.
        mask_map_rect = QRectF(element.attribute(rectName("X"), QStringLiteral("0")).toInt(),
                               element.attribute(rectName("Y"), QStringLiteral("0")).toInt(),
                               element.attribute(rectName("W"), QStringLiteral("0")).toInt(),
                               element.attribute(rectName("H"), QStringLiteral("0")).toInt());
        mask_resolution_dpi = integer(mask, "mask_resolution_dpi", "0");
    }

    const QDomElement vector = element.firstChildElement(QStringLiteral("VectorMask"));
    if (vector.isNull()) {
        vectorMask().clear();
    } else if (!readVectorMask(vector, storage, selfHandle()) || storage->depthExceeded) {
        return false;
    }

    // Tested after the vector mask, because readVectorMask overwrites is_transparent with the
    // value from its own element.
    if (!is_transparent)
        maskChanged = true;

    const QDomElement wrinkles = element.firstChildElement(QStringLiteral("Wrinckles"));
    if (wrinkles.isNull())
        MaskData::wrinkles.clear();
    else
        readWrinckles(wrinkles, storage);
    // readWrinckles returns true even when it stops early on excessive depth, so the flag has to
    // be checked here.
    if (storage->depthExceeded)
        return false;

    // This local hides the method of the same name, hence the qualified call to it below.
    const QDomElement maskObjects = element.firstChildElement(QStringLiteral("MaskObjects"));
    if (!maskObjects.isNull()) {
        if (!readMaskObjects(maskObjects, storage))
            return false;
    } else if (!MaskData::maskObjects.isNull() && StrokesGroupData::maskObjects()->getChildsCount() > 0) {
        // A group written without mask objects has none.
        setMaskCurves(QList<TGraphicsBase>());
    }

    // The picture's resolution overrides the dpi attribute, so this must follow the reading of the
    // picture. The attribute counts only for a group without one.
    if (!_own_pict.isNull())
        dpi = _own_pict.resolutionDPI();
    strokesBuilt = true;
    return true;
}

void StrokesGroupData::writeVectorMask(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    // These three repeat settings of the group and of MaskData. On loading, readVectorMask runs
    // after those and its values win, so both places must be written from the same fields.
    element.setAttribute(QStringLiteral("transsparency"), transsparency);
    element.setAttribute(QStringLiteral("is_transparent"), is_transparent ? 1 : 0);
    element.setAttribute(QStringLiteral("joined_mask"), joined_mask ? 1 : 0);
    VectorMaskObject::writeVectorMask(element, doc, storage);
}

// The three settings are stored before the base class reads the mask, and stay changed if that
// fails. doChanged_s() is called only after a successful read.
bool StrokesGroupData::readVectorMask(const QDomElement& element, StorageData* storage, const TGraphicsBase& owner)
{
    is_transparent = flag(element, "is_transparent", "0");
    transsparency = integer(element, "transsparency", "0");
    joined_mask = flag(element, "joined_mask", "0");
    if (!VectorMaskObject::readVectorMask(element, storage, owner))
        return false;
    doChanged_s();
    return true;
}

void StrokesGroupData::writeWrinckles(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    for (const TGraphicsBase& handle : MaskData::wrinkles) {
        CurveData* curve = curveData(handle);
        if (!curve)
            continue;
        QDomElement child = doc.createElement(QStringLiteral("curve"));
        curve->writeData(child, doc, storage);
        element.appendChild(child);
    }
}

bool StrokesGroupData::readWrinckles(const QDomElement& element, StorageData* storage)
{
    StorageData local;
    if (!storage)
        storage = &local;
    // The old wrinkles go before anything is read, so stopping early leaves just those read so
    // far.
    MaskData::wrinkles.clear();
    const TGraphicsBase self = selfHandle();
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const TGraphicsBase read(vEnvironment::readObject(child, storage));
        if (storage->depthExceeded)
            break;
        if (read.isNull())
            continue;
        // The wrinkle step walks every wrinkle as a curve.
        if (!curveData(read)) {
            qWarning("StrokesGroupData::readWrinckles: skipped a wrinkle that is no curve");
            continue;
        }
        MaskData::wrinkles.append(read);
        read->setOwner(self);
    }
    return true;
}

// --------------------------------------------------------- the old stream

bool StrokesGroupData::readFromStream(ObjStreamReader* reader)
{
    // The stream is sequential: the base part, the mask objects and three flags must be read in
    // exactly this order, or later reads start at the wrong place.
    if (!GraphicsGroupData::readFromStream(reader))
        return false;

    TGraphicsPersistent objects;
    // The version decides how the record is read: 15 goes through readObject, 16 through
    // readObjectCh.
    if (!(reader->version() > 15 ? reader->readObjectCh(objects) : reader->readObject(objects)))
        return false;
    // A null, unsuitable or empty object is no failure. Its record has already been consumed, so
    // reading goes on behind it and the mask objects are left as they were.
    if (!objects.isNull()) {
        auto* group = dynamic_cast<GraphicsGroupData*>(objects.vxGraphics::data());
        if (!group) {
            qWarning("StrokesGroupData::readFromStream: skipped mask objects that are no group");
        } else if (reader->reachesOpenRecord(group)) {
            qWarning("StrokesGroupData::readFromStream: skipped mask objects that enclose the group");
        } else if (group->getChildsCount() > 0) {
            setMaskObjects(TGraphicsGroup(objects));
        }
    }

    // The three flags are read only to move past them; their values are dropped, but a failed read
    // still fails the group.
    bool ignored = false;
    for (int i = 0; i < 3; ++i) {
        if (!reader->readBool(ignored))
            return false;
    }
    assignOwner(selfHandle());
    return true;
}
