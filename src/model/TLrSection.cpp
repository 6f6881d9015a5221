/*
 * Keeps a section's source picture, bas-relief picture and mask beside its children, and carries
 * them through change tracking, hit testing, painting, previews and storage. A section without a
 * source picture of its own borrows one by climbing its owners as far as the document. Changes
 * found by checkChanges_s, like pictures set or cleared, advance one shared counter that enters
 * every preview stamp, so a stamp also reacts to changes it can't read directly. The handle class
 * at the end forwards to the data object.
 */
#include "model/TLrSection.h"

#include "geometry/GeometryUtils.h"
#include "geometry/vCurve.h"
#include "model/MaxLevelsCounter.h"
#include "model/ObjStreamReader.h"
#include "model/ObjectInfo.h"
#include "model/PartPasses.h"
#include "model/PreviewMapping.h"
#include "model/PreviewPictures.h"
#include "model/RenderParameters.h"
#include "model/SectionPreviewStamp.h"
#include "model/SparedObjects.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "model/vxObjectAcceptor.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TBigPict.h"
#include "view/PaintParams.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const unsigned int ResolutionProperty = 14;
const unsigned int DocumentType = 0x1000003u;

// The picture an element of a picture slot holds; null for any other kind,
// graphic object or not, which would later be drawn and sampled as one.
TGraphicsBase readPicture(QDomElement& element, StorageData* storage)
{
    const TGraphicsPersistent object = vEnvironment::readObject(element, storage);
    return !object.isNull() && isPictureType(object->objectType()) ? TGraphicsBase(object) : TGraphicsBase();
}

// Asks every free mesh for a complete new rendering, not entering the meshes.
class FreeMeshFlagger : public vxObjectAcceptor
{
public:
    bool acceptObject(vxGraphics& object) override
    {
        if (!object.isNull() && TObjects::isFreeMesh(object->objectType())) {
            if (auto* mesh = dynamic_cast<StrokesGroupData*>(object.vxGraphics::data()))
                mesh->setNeedRender(47);
            skipChildren = true;
        }
        return false;
    }
};

} // namespace

// ------------------------------------------------------------ LrSectionData

LrSectionData::LrSectionData() = default;

LrSectionData::~LrSectionData() = default;

unsigned int LrSectionData::objectType() const
{
    return 0x1000182u;
}

GraphicsData* LrSectionData::createData() const
{
    return new LrSectionData;
}

// Used as the owner given to pictures and mask curves. A handle takes a non-const pointer, hence
// the cast.
TGraphicsBase LrSectionData::selfHandle() const
{
    return TGraphicsBase(const_cast<LrSectionData*>(this));
}

bool LrSectionData::isTransparentForHit() const
{
    return true;
}

// With inherit false the answer is the section's own picture, which may be null. Otherwise the
// search climbs from section to section and ends at the document's picture; an owner that is
// neither a section nor a document ends it with a null picture.
TPict LrSectionData::sourcePict(bool inherit)
{
    if (!_source_pict.isNull() || !inherit)
        return TPict(_source_pict);
    const TGraphicsBase& up = owner();
    if (up.isNull())
        return TPict();
    const unsigned int type = up->objectType();
    if (TObjects::isSection(type)) {
        if (auto* section = dynamic_cast<LrSectionData*>(up.vxGraphics::data()))
            return section->sourcePict(true);
    } else if (type == DocumentType) {
        if (auto* document = dynamic_cast<DocumentData*>(up.vxGraphics::data()))
            return document->documentPict();
    }
    return TPict();
}

// A result here doesn't prove that the section has a bas-relief picture: without one, the own or
// inherited source picture is returned.
TPict LrSectionData::basreliefPict()
{
    if (!_basrelief_pict.isNull())
        return TPict(_basrelief_pict);
    return sourcePict(true);
}

void LrSectionData::setSourcePict(const TGraphicsBase& picture)
{
    _source_pict = picture;
    if (!_source_pict.isNull())
        _source_pict->setOwner(selfHandle());
    // The stamp doesn't read the picture slot, so this counter is what makes it differ after a new
    // picture is set.
    noteSectionContentChanged();
    doChanged_s();
}

void LrSectionData::clearSourceImage()
{
    _source_pict.release();
    noteSectionContentChanged();
    doChanged_s();
}

void LrSectionData::setBasreliefPict(const TGraphicsBase& picture)
{
    _basrelief_pict = picture;
    if (!_basrelief_pict.isNull())
        _basrelief_pict->setOwner(selfHandle());
    doChanged_s();
}

void LrSectionData::setIsMaskTransparent(bool transparent)
{
    // An unchanged value must return here, or every strokes group among the children would be
    // asked to render again for nothing.
    if (_mask_transparent == transparent)
        return;
    // Direct children alone are looked at; a strokes group inside a nested group is not flagged
    // from here.
    const QList<TGraphicsBase> snapshot = children();
    for (const TGraphicsBase& child : snapshot) {
        if (child.isNull() || !TObjects::isStrokesGroup(child->objectType()))
            continue;
        if (auto* group = dynamic_cast<StrokesGroupData*>(child.vxGraphics::data())) {
            group->setMaskChanged(true);
            group->setNeedRender(8);
        }
    }
    _mask_transparent = transparent;
}

double LrSectionData::getPropertyDouble(unsigned int id, double def)
{
    if (id != ResolutionProperty)
        return LrWorkingData::getPropertyDouble(id, def);
    // Asking for the value also refreshes _resolution, which writeData saves as dpi. The picture
    // may be an inherited one.
    _resolution = sourcePict(true).resolutionDPI();
    return _resolution;
}

QList<TGraphicsBase> LrSectionData::getVectorMaskAndBound()
{
    // This list is a copy, so the rectangle appended below doesn't become part of the mask itself.
    QList<TGraphicsBase> list = vectorMask();
    vCurve rect(pictureBounds(), QColor(0, 0, 0), QColor(0, 0, 0, 0));
    rect->setCaption(QStringLiteral("rect"));
    rect->doChanged_s();
    list.append(rect);
    return list;
}

void LrSectionData::vectorMaskChanged()
{
    FreeMeshFlagger flagger;
    iterate(&flagger);
    doChanged_s();
}

QRectF LrSectionData::pictureBounds()
{
    // An inherited picture counts too, so a section inside another may report the bounds of its
    // owner's picture. The section's own bounds serve when no picture is found at all.
    const TPict picture = sourcePict(true);
    return picture.isNull() ? boundingRect() : picture->boundingRect();
}

void LrSectionData::doUpdate_s()
{
    // The source picture sits in a slot of its own and not among the children, so the update,
    // reset and check passes each visit it explicitly. An inherited picture is left to the section
    // or document that holds it.
    updatePart(this);
    if (!_source_pict.isNull())
        updatePart(_source_pict.data());
}

void LrSectionData::doReset_s()
{
    resetPart(this);
    if (!_source_pict.isNull())
        resetPart(_source_pict.data());
}

bool LrSectionData::checkChanges_s()
{
    bool changed = LrWorkingData::checkChanges_s();
    if (!_source_pict.isNull()) {
        // The picture must be checked before its state is read. This is done even when the base
        // has already found a change; moved behind the || it would be skipped in that case.
        checkPart(_source_pict.data());
        changed = changed || _source_pict->changeState() == 4;
    }
    // A change anywhere below may move a child's bounds without touching
    // anything the stamp reads directly.
    if (changed)
        noteSectionContentChanged();
    return changed;
}

void LrSectionData::clearAll()
{
    _source_pict.release();
    _basrelief_pict.release();
    // Mask curves read from a file hold the section as their owner; the mask
    // itself stays.
    for (const TGraphicsBase& curve : vectorMask())
        SparedObjects::clear(curve);
    LrWorkingData::clearAll();
}

QRectF LrSectionData::boundingRect()
{
    // The base's bounds win when both sides are positive. A section with no such bounds but a 600
    // by 400 picture of its own takes the picture's rectangle; bounds of zero height fall through
    // in the same way. An inherited picture is not used here.
    const QRectF r = LrWorkingData::boundingRect();
    if (r.width() > 0 && r.height() > 0)
        return r;
    if (!_source_pict.isNull())
        return _source_pict->boundingRect();
    return QRectF();
}

bool LrSectionData::getHitObject(const QPointF& point, ObjectInfo& info)
{
    // The picture lies beneath everything else, so it is tried last, and not at all when it is
    // hidden or locked.
    if (LrWorkingData::getHitObject(point, info))
        return true;
    if (_source_pict.isNull() || !_source_pict->isVisible() || _source_pict->isLocked())
        return false;
    bool invertible = false;
    // The picture tests points in its own coordinates: drawn at twice its size, a point at (10, 6)
    // is tested as (5, 3). A transform without an inverse flattens the picture to nothing, so
    // there is no hit.
    const QTransform inverse = _source_pict->transform().inverted(&invertible);
    if (!invertible)
        return false;
    return _source_pict->getHitObject(inverse.map(point), info);
}

// ----------------------------------------------------------------- painting

int LrSectionData::levelsCount()
{
    MaxLevelsCounter counter;
    iterate(&counter);
    return counter.levels;
}

void LrSectionData::paintChildren(PaintParams* params)
{
    LrWorkingData::paintGl(params);
}

// A levelIndex of -1 stands for no chosen level; from 0 up it names the one level to paint. The
// index and the opacity in params are changed for the children and restored afterwards, because
// the caller goes on using the same object.
void LrSectionData::paintGl(PaintParams* params)
{
    if (!params)
        return;
    const double opacity = params->opacity;
    // Only the content is dimmed: at an opacity of 0.8 the children paint at 0.4, and the overlay
    // gets 0.8 again.
    if ((params->selectedOwner || isSelected()) && !vectorMask().isEmpty())
        params->opacity = opacity / 2;

    // Without fusion a level chosen by an outer section is hidden from the children, so that each
    // paints completely in its turn.
    if (!_fusion_of_templates) {
        const int level = params->levelIndex;
        params->levelIndex = -1;
        paintChildren(params);
        params->levelIndex = level;
    } else if (params->levelIndex <= -1) {
        // No outer section has chosen a level, so this one runs the loop. Children A and B with
        // two levels each are painted as A0, B0, A1, B1 instead of A0, A1, B0, B1, which merges
        // their strokes level by level.
        const int levels = levelsCount();
        for (int i = 0; i < levels; ++i) {
            params->levelIndex = i;
            paintChildren(params);
        }
        params->levelIndex = -1;
    } else {
        // An outer section is already looping over the levels; a second loop here would paint each
        // level many times.
        paintChildren(params);
    }

    params->opacity = opacity;
    paintVectorMaskOverlay(params);
}

void LrSectionData::paintVectorMaskOverlay(PaintParams* params)
{
    QPainter* painter = params->painter;
    if (!painter || !params->maskOverlay || vectorMask().isEmpty())
        return;
    if (!isSelected() && !params->selectedOwner)
        return;

    painter->save();
    painter->setOpacity(params->opacity);
    painter->setRenderHint(QPainter::Antialiasing, true);

    QPainterPath path;
    QRectF bounds = pictureBounds();
    const QList<TGraphicsBase> curves = vectorMask();
    for (const TGraphicsBase& curve : curves) {
        // The curve is checked and updated first, since its path and bounds are read right after.
        checkPart(curve.data());
        updatePart(curve.data());
        if (auto* data = dynamic_cast<CurveData*>(curve.vxGraphics::data())) {
            path.addPath(data->getPath());
            bounds |= data->boundingRect();
        }
    }
    // The path keeps Qt's default odd-even filling. A point outside the curves lies within the
    // rectangle alone and is tinted; a point inside one curve lies within two outlines and stays
    // clear. The rectangle is united with the curves' bounds, so a curve reaching past the picture
    // keeps this effect.
    path.addRect(bounds);

    QColor fill = params->selectionColor;
    fill.setAlpha(32);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawPath(path);

    QPen pen(params->selectionColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen stays one pixel wide at any zoom.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

void LrSectionData::renderTo(QPainter* painter, RenderParameters* params)
{
    // A single pass serves when there is no fusion, when coarse steps are asked for, or when the
    // caller has already chosen a level. The last case covers nested sections: with three levels
    // outside, an inner fused section is called three times and draws one level per call, not
    // three.
    if (!params || !_fusion_of_templates || params->coarseSteps || params->templateIndex >= 0) {
        LrWorkingData::renderTo(painter, params);
        return;
    }
    const int levels = levelsCount();
    for (int i = 0; i < levels; ++i) {
        RenderParameters level;
        level.vectorOutput = params->vectorOutput;
        level.buildPreviews = params->buildPreviews;
        level.detail = params->detail;
        level.templateIndex = i;
        LrWorkingData::renderTo(painter, &level);
    }
}

// Builds the preview from the children's own previews, without painting the children themselves. A
// section whose bounds come only from its source picture therefore gets none. On false, out is
// left as it was.
bool LrSectionData::getPreviewPict(TGraphicsBase& out, RenderParameters* params)
{
    const QRectF bounds = boundingRect();
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return false;
    RenderParameters defaults;
    if (!params)
        params = &defaults;
    const int height = params->previewHeight;
    // The height is given and the width follows the shape of the bounds: 400 by 200 at a preview
    // height of 100 gives 200 by 100.
    const double wide = bounds.width() / bounds.height() * height;
    // Written as a negated comparison so that a NaN width is refused as well.
    if (height <= 0 || !(wide >= 1))
        return false;
    // The limit is applied before the conversion to int, so a very flat section can't overflow it.
    const int width = int(std::min(wide, double(MaxPreviewWidth)));
    const QTransform toPreview = rectToRectTx(bounds, QRectF(0, 0, width, height));

    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(params->background);
    bool any = false;
    {
        // The painter ends with this block, before the image is handed on.
        QPainter painter(&image);
        const QList<TGraphicsBase> snapshot = children();
        for (const TGraphicsBase& child : snapshot) {
            if (child.isNull())
                continue;
            TGraphicsBase preview;
            if (!child->getPreviewPict(preview, params) || !isPicture(preview))
                continue;
            const QImage& source = TPict(preview).image();
            // The child's bounds go from its own coordinates to the section's and then to the
            // preview's. In a 400 by 200 section shown at 200 by 100, a 200 by 100 child moved by
            // (100, 50) lands at (50, 25) with a size of 100 by 50. Its preview is stretched to
            // that rectangle, whatever its pixel size.
            const QRectF target = toPreview.mapRect(child->transform().mapRect(child->boundingRect()));
            painter.drawImage(target, source, QRectF(0, 0, source.width(), source.height()));
            any = true;
        }
    }
    if (!any)
        return false;
    out = TBigPict(image, 1.0, 1.0, true);
    return true;
}

namespace {

// Changes below sections found by the passes, and pictures set on sections.
QAtomicInteger<quint64> contentChanges;

// One step of a 64-bit FNV-1a style mix.
inline void mixInto(quint64& hash, quint64 value)
{
    // The multiplication after each value makes the order count: the same values mixed in another
    // order give another hash. Overflow wraps, as it does for unsigned numbers.
    hash ^= value;
    hash *= 1099511628211ull;
}

quint64 bitsOf(double value)
{
    quint64 bits;
    // Copying the bytes is the defined way to see a double as an integer; a cast pointer would
    // break the aliasing rules. 0.0 and -0.0 give different bits, which at worst makes a stamp
    // differ without need.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void mixTransform(quint64& hash, const QTransform& t)
{
    mixInto(hash, bitsOf(t.m11()));
    mixInto(hash, bitsOf(t.m12()));
    mixInto(hash, bitsOf(t.m21()));
    mixInto(hash, bitsOf(t.m22()));
    mixInto(hash, bitsOf(t.dx()));
    mixInto(hash, bitsOf(t.dy()));
}

} // namespace

void noteSectionContentChanged()
{
    // Relaxed order is enough because the counter guards no other data. It is shared by all
    // sections, so a change in one alters the stamps of the others too: a stamp may differ
    // needlessly.
    contentChanges.fetchAndAddRelaxed(1);
}

// Sums up the state that a section's preview depends on, without painting anything. Stamps are
// only good for comparing within one run, as they contain addresses and the running counter.
quint64 sectionPreviewStamp(LrSectionData& section)
{
    quint64 hash = 1469598103934665603ull;
    mixInto(hash, contentChanges.loadRelaxed());
    mixInto(hash, section.changeState());
    mixTransform(hash, section.transform());
    const QList<TGraphicsBase>& list = section.children();
    mixInto(hash, quint64(list.size()));
    for (const TGraphicsBase& child : list) {
        // The address tells a replaced child from the old one, and the list's order counts. A null
        // child adds a zero and nothing more.
        mixInto(hash, quint64(quintptr(child.data())));
        if (child.isNull())
            continue;
        mixInto(hash, child->changeState());
        mixTransform(hash, child->transform());
        // A preview replaced by a new object shows here even when the child's own state is the
        // same.
        mixInto(hash, quint64(quintptr(child->preview().data())));
        // A nested section paints its own children into its picture.
        if ((child->objectType() & 0x1000182u) == 0x1000182u) {
            if (auto* nested = dynamic_cast<LrSectionData*>(child.data()))
                mixInto(hash, sectionPreviewStamp(*nested));
        }
    }
    return hash;
}

// -------------------------------------------------------------- persistence

void LrSectionData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    LrWorkingData::writeData(element, doc, storage);
    element.setAttribute(QStringLiteral("dpi"), fmtValue(_resolution, 4, QStringLiteral("%1")));
    element.setAttribute(QStringLiteral("is_transparent"), _mask_transparent ? 1 : 0);
    element.setAttribute(QStringLiteral("fusion_of_templates"), _fusion_of_templates ? 1 : 0);
    if (storage && storage->writePictures) {
        if (!_source_pict.isNull()) {
            _source_pict->objectId();
            element.appendChild(_source_pict->createDomElement(QStringLiteral("SourcePict"), doc, storage));
        }
        // The project writer saves a section only through this element, so the
        // bas-relief picture and the vector mask would otherwise be lost on save.
        if (!_basrelief_pict.isNull())
            element.appendChild(_basrelief_pict->createDomElement(QStringLiteral("BasreliefPict"), doc, storage));
    }
    // The mask curves are no picture: a copy written without pictures keeps them.
    if (!vectorMask().isEmpty()) {
        QDomElement mask = doc.createElement(QStringLiteral("VectorMask"));
        writeVectorMask(mask, doc, storage);
        element.appendChild(mask);
    }
}

bool LrSectionData::readData(const QDomElement& element, StorageData* storage)
{
    if (!LrWorkingData::readData(element, storage))
        return false;
    // Takes the place of a storage the caller didn't give. It is declared at function level
    // because the readers below use it until the end.
    StorageData local;
    if (!storage)
        storage = &local;
    // An absent attribute reads as 0, so an element without these three gives an unknown
    // resolution and both flags off.
    _resolution = element.attribute(QStringLiteral("dpi"), QStringLiteral("0")).toDouble();
    _mask_transparent = element.attribute(QStringLiteral("is_transparent"), QStringLiteral("0")).toInt() != 0;
    _fusion_of_templates = element.attribute(QStringLiteral("fusion_of_templates"), QStringLiteral("0")).toInt() != 0;

    QDomElement source = element.firstChildElement(QStringLiteral("SourcePict"));
    if (!source.isNull()) {
        const TGraphicsBase picture = readPicture(source, storage);
        // The saved resolution has priority: with dpi at 300 a 72 dpi picture leaves 300 in place,
        // and only a value of 0 takes the picture's 72.
        if (_resolution == 0 && !picture.isNull())
            _resolution = TPict(picture).resolutionDPI();
        // Called for a null picture too, so an element that holds no usable picture empties the
        // slot. The bas-relief slot below keeps its content in that case.
        setSourcePict(picture);
    }
    QDomElement relief = element.firstChildElement(QStringLiteral("BasreliefPict"));
    if (!relief.isNull()) {
        const TGraphicsBase picture = readPicture(relief, storage);
        if (!picture.isNull())
            setBasreliefPict(picture);
    }
    const QDomElement mask = element.firstChildElement(QStringLiteral("VectorMask"));
    // The section is passed along as the owner of the curves that are read.
    if (!mask.isNull())
        readVectorMask(mask, storage, selfHandle());
    return true;
}

// The order of reads is the order in the stream: the base's data, the picture, two integers, three
// booleans. Any failed read ends the method with false.
bool LrSectionData::readFromStream(ObjStreamReader* reader)
{
    if (!LrWorkingData::readFromStream(reader))
        return false;
    TGraphicsPersistent picture;
    if (!reader->readObjectCh(picture))
        return false;
    // Asked its kind before it is taken for a graphic object: the slot may
    // name an object that is none.
    if (!picture.isNull() && !isPictureType(picture->objectType()))
        return false;
    // These five values are not kept, but they must be read to move the stream past them;
    // otherwise the next object would start in the wrong place.
    qint32 ignoredInt = 0;
    bool ignoredBool = false;
    if (!reader->readInt(ignoredInt) || !reader->readInt(ignoredInt) || !reader->readBool(ignoredBool)
        || !reader->readBool(ignoredBool) || !reader->readBool(ignoredBool))
        return false;
    // The slot is filled only after all reads have succeeded, so a stream that ends early leaves
    // the former picture in it. The assignment is direct and, unlike setSourcePict, marks no
    // change.
    _source_pict = picture;
    _resolution = TPict(_source_pict).resolutionDPI();
    if (!_source_pict.isNull())
        _source_pict->setOwner(selfHandle());
    return true;
}

// --------------------------------------------------------------- TLrSection

TLrSection::TLrSection() : TLrWorking(new LrSectionData) {}

TLrSection::TLrSection(const QString& caption) : TLrWorking(new LrSectionData)
{
    data()->setCaption(caption);
    // A section created with a caption starts out marked as changed; the default constructor
    // leaves that to the caller.
    data()->doChanged_s();
}

TPict TLrSection::sourcePict(bool inherit) const
{
    // The forwarding methods without an isNull test need a handle that holds a section. They are
    // const because they alter the shared data and not the handle.
    return data()->sourcePict(inherit);
}

void TLrSection::setSourcePict(const TGraphicsBase& picture) const
{
    data()->setSourcePict(picture);
}

TPict TLrSection::basreliefPict() const
{
    return data()->basreliefPict();
}

void TLrSection::setBasreliefPict(const TGraphicsBase& picture) const
{
    data()->setBasreliefPict(picture);
}

void TLrSection::setMaskIsTransparent(bool transparent) const
{
    data()->setIsMaskTransparent(transparent);
}

bool TLrSection::isMaskTransparent() const
{
    return data()->isMaskTransparent();
}

bool TLrSection::isFusionTemplates() const
{
    return data()->isFusionOfTemplates();
}

void TLrSection::setFusionOfTemplates(bool fusion) const
{
    data()->setIsFusionOfTemplates(fusion);
}

VectorMaskObject* TLrSection::vectorMaskIntf() const
{
    // The pointer is the section's own data seen as another base class, not a new object, so the
    // caller must not delete it. A null handle gives a null pointer.
    return isNull() ? nullptr : static_cast<VectorMaskObject*>(data());
}

bool TLrSection::hasVectorMask() const
{
    return !isNull() && !data()->vectorMask().isEmpty();
}

QList<TGraphicsBase> TLrSection::getVectorMaskAndBound() const
{
    return data()->getVectorMaskAndBound();
}
