/*
 * Supplies the default behaviour of graphic objects: owner links, properties, XML and stream
 * reading, hit tests, transforms and preview pictures. A child reaches its owner through a counted
 * anchor that the owner's destructor empties, and the walks up the tree go through ownerData() for
 * that reason. Code that moves an object changes _transform first, then calls doChanged_s() and
 * the transformChanged() hook. A preview is cached in _preview until clearPreview() drops it,
 * together with those of the owners.
 */
#include "model/TGraphicsBase.h"

#include "model/FinitePlacement.h"
#include "model/ObjStreamReader.h"
#include "model/ObjectInfo.h"
#include "model/PreviewMapping.h"
#include "model/PreviewPictures.h"
#include "model/RenderParameters.h"
#include "model/StorageData.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"

#include <QDomDocument>
#include <QDomElement>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// What distance() returns for a miss, so that comparing it with a smaller tolerance fails.
const double NoHitDistance = 16777215.0;

// Longer owner chains than any real tree holds are taken for loops.
const int MaxOwnerChain = 100000;

// The dot product s tells where the foot of the perpendicular falls. Strictly between the ends,
// the cross product over the length is the distance; otherwise the nearer end counts. With a
// (0,0), b (10,0) and p (3,4), s is 30 and len2 is 100, so the result is 40 / 10 = 4. A segment of
// zero length has len2 0 and takes the second way, so nothing is divided by zero.
double segmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const QPointF ap = p - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    const double s = ap.x() * ab.x() + ap.y() * ab.y();
    if (s > 0 && s < len2)
        return std::abs(ap.x() * ab.y() - ap.y() * ab.x()) / std::sqrt(len2);
    const QPointF bp = p - b;
    return std::min(std::hypot(ap.x(), ap.y()), std::hypot(bp.x(), bp.y()));
}

// Shortest text that reads back as exactly the same double.
QString preciseNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Row by row, the same order as the arrays in writeData() and readData() and as the arguments of
// the QTransform constructor; the three must stay in step.
const char* const MatrixNames[9] = {"m11", "m12", "m13", "m21", "m22", "m23", "m31", "m32", "m33"};

} // namespace

// Stands between a child and its owner and can outlive the owner. Children count references here
// and not on the owner, so a link neither keeps the owner alive nor dangles after it.
struct GraphicsBaseData::OwnerAnchor
{
    // One for the owner itself, one for each child that links to it.
    QAtomicInt refs{1};
    // Null once the owner has been destroyed.
    GraphicsBaseData* object = nullptr;
};

GraphicsBaseData::GraphicsBaseData() = default;

// The pointer in the own anchor is cleared before the owner's reference goes: children that are
// still linked keep the anchor and find no owner in it.
GraphicsBaseData::~GraphicsBaseData()
{
    releaseAnchor(_owner);
    _owner = nullptr;
    if (_anchor) {
        _anchor->object = nullptr;
        releaseAnchor(_anchor);
        _anchor = nullptr;
    }
}

// The anchor is made when the first child links here, so an object that never owned anything
// carries none. The cast lets a child link to an owner it knows as const.
GraphicsBaseData::OwnerAnchor* GraphicsBaseData::ownAnchor() const
{
    if (!_anchor) {
        _anchor = new OwnerAnchor;
        _anchor->object = const_cast<GraphicsBaseData*>(this);
    }
    return _anchor;
}

// deref() returns false when the count reaches zero, so whichever lets go last, the owner or a
// child, deletes the anchor.
void GraphicsBaseData::releaseAnchor(OwnerAnchor* anchor)
{
    if (anchor && !anchor->refs.deref())
        delete anchor;
}

// An owner that reports isDying() counts as none even while the anchor still points to it, so
// callers do not get hold of an object on its way out.
GraphicsBaseData* GraphicsBaseData::ownerData() const
{
    if (!_owner)
        return nullptr;
    GraphicsBaseData* o = _owner->object;
    return o && !o->isDying() ? o : nullptr;
}

TGraphicsBase GraphicsBaseData::owner() const
{
    return TGraphicsBase(ownerData());
}

bool GraphicsBaseData::getPropertyObject(unsigned int id, vxGraphics& out)
{
    auto it = _property_objects.constFind(id);
    if (it == _property_objects.constEnd())
        return false;
    out = it.value();
    return true;
}

// Setting a null object removes the entry, so getPropertyObject() then returns false instead of
// handing out a null object.
void GraphicsBaseData::setPropertyObject(unsigned int id, const vxGraphics& object)
{
    if (object.isNull()) {
        removePropertyObject(id);
        return;
    }
    _property_objects.insert(id, TGraphicsPersistent(object));
}

void GraphicsBaseData::removePropertyObject(unsigned int id)
{
    _property_objects.remove(id);
}

QVariant GraphicsBaseData::getPropertyVariant(unsigned int id, const QVariant& def)
{
    return _variants.value(id, def);
}

void GraphicsBaseData::setPropertyVariant(unsigned int id, const QVariant& value)
{
    _variants.insert(id, value);
}

void GraphicsBaseData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphicsData::writeData(element, doc, storage);
    // An identity matrix is left out; readData() takes a missing element for the identity.
    if (_transform.type() != QTransform::TxNone) {
        QDomElement tx = doc.createElement(QStringLiteral("Transform"));
        const double m[9] = {_transform.m11(), _transform.m12(), _transform.m13(),
                             _transform.m21(), _transform.m22(), _transform.m23(),
                             _transform.m31(), _transform.m32(), _transform.m33()};
        for (int i = 0; i < 9; ++i)
            tx.setAttribute(QLatin1String(MatrixNames[i]), preciseNumber(m[i]));
        element.appendChild(tx);
    }
    if (storage && storage->writePreviews && !_preview.isNull()) {
        // The picture is written with a context of its own, apart from the caller's object map,
        // and with previews off so that it does not write a preview of itself in turn.
        StorageData pictureStorage;
        pictureStorage.compressCurves = true;
        pictureStorage.writePictures = true;
        pictureStorage.writeTemplateCurves = true;
        pictureStorage.writePreviews = false;
        QDomElement icon = doc.createElement(QStringLiteral("PreviewIcon"));
        _preview->writeData(icon, doc, &pictureStorage);
        element.appendChild(icon);
    }
    writeFormData(element, doc, storage);
}

// The result is that of the base reader alone. An unusable matrix or a preview of the wrong kind
// is replaced or dropped without failing the read.
bool GraphicsBaseData::readData(const QDomElement& element, StorageData* storage)
{
    const bool result = GraphicsData::readData(element, storage);

    const QDomElement tx = element.firstChildElement(QStringLiteral("Transform"));
    // The matrix is reset here and not left as it was, because an undo step may read into an
    // object that already has one.
    if (tx.isNull() || !tx.hasAttributes()) {
        _transform = QTransform();
    } else {
        // An entry the element lacks keeps the identity's value, so a
        // missing m33 cannot turn the matrix singular.
        double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i) {
            const QString name = QLatin1String(MatrixNames[i]);
            // Text that is no number reads as 0: a bad m11 with the other entries at identity
            // gives determinant 0, and the check below then puts the identity back.
            if (tx.hasAttribute(name))
                m[i] = tx.attribute(name).toDouble();
        }
        _transform = QTransform(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
        // A matrix that cannot be undone maps points to infinity or onto one
        // line, and nothing drawn through it can be edited or copied back.
        if (!FinitePlacement::isUsable(_transform)) {
            qWarning("Transform: the matrix is not invertible; the identity is used");
            _transform = QTransform();
        }
    }

    QDomElement icon = element.firstChildElement(QStringLiteral("PreviewIcon"));
    // Without such an element the present preview stays. With one it is replaced, by null if there
    // is no storage to read with or the content is no picture.
    if (!icon.isNull() && icon.hasAttributes()) {
        TGraphicsPersistent picture;
        if (storage)
            picture = vEnvironment::readObject(icon, storage);
        // Only a picture may serve as preview; anything else is dropped.
        if (!picture.isNull() && !isPictureType(picture->objectType()))
            picture.release();
        _preview = picture;
    }

    readFormData(element, storage);
    return result;
}

// Values go out through toString(), so readFormData() brings them back as strings whatever type
// they had.
void GraphicsBaseData::writeFormData(QDomElement& element, QDomDocument& doc, StorageData*) const
{
    if (_variants.isEmpty())
        return;
    QDomElement form = doc.createElement(QStringLiteral("form_data"));
    // Sorted by id so that the same values always give the same text.
    QList<unsigned int> ids = _variants.keys();
    std::sort(ids.begin(), ids.end());
    for (unsigned int id : ids) {
        QDomElement data = doc.createElement(QStringLiteral("data"));
        data.setAttribute(QStringLiteral("data_id"), QString::number(id));
        // One CDATA section cannot hold "]]>": split the text after "]]"
        // so that each section stays valid; readers join the sections.
        const QString text = _variants.value(id).toString();
        int start = 0;
        for (;;) {
            const int pos = text.indexOf(QLatin1String("]]>"), start);
            if (pos < 0) {
                data.appendChild(doc.createCDATASection(text.mid(start)));
                break;
            }
            // For the text "a]]>b" pos is 1, so the first section takes three characters, "a]]",
            // and start moves to 3; the next round finds no further match and writes ">b".
            data.appendChild(doc.createCDATASection(text.mid(start, pos + 2 - start)));
            start = pos + 2;
        }
        form.appendChild(data);
    }
    element.appendChild(form);
}

bool GraphicsBaseData::readFormData(const QDomElement& element, StorageData*)
{
    // Values the element does not mention must not survive a read into an existing object.
    _variants.clear();
    const QDomElement form = element.firstChildElement(QStringLiteral("form_data"));
    for (QDomElement data = form.firstChildElement(QStringLiteral("data")); !data.isNull();
         data = data.nextSiblingElement()) {
        // A missing or unreadable id becomes 0, and of two entries with the same id the later one
        // wins.
        const unsigned int id = data.attribute(QStringLiteral("data_id"), QStringLiteral("0")).toUInt();
        _variants.insert(id, QVariant(data.text()));
    }
    return true;
}

// Cuts the link upward but keeps the own anchor, so children linked to this object still find it.
void GraphicsBaseData::clearAll()
{
    releaseAnchor(_owner);
    _owner = nullptr;
}

bool GraphicsBaseData::readFromStream(ObjStreamReader* reader)
{
    const int version = reader->version();
    // Up to 104000 the record holds nothing for this class, from 104001 a caption, and from 104004
    // a second string. That string has no use here but must be consumed, or the next reader would
    // start in the middle of the record.
    if (version <= 104000)
        return true;
    QString caption;
    if (!reader->readString(caption))
        return false;
    setCaption(caption);
    if (version > 104003) {
        QString ignored;
        if (!reader->readString(ignored))
            return false;
    }
    return true;
}

// With this empty rectangle distance() measures to the point (0,0); a class that draws something
// has to give its own.
QRectF GraphicsBaseData::boundingRect()
{
    return QRectF(0, 0, 0, 0);
}

void GraphicsBaseData::assign(const TGraphicsBase&) {}

void GraphicsBaseData::paintGl(PaintParams*) {}

void GraphicsBaseData::paint(QPainter*) {}

// Inside the rectangle the distance is 0, outside it is that to the nearest edge, as long as it is
// below the tolerance. For a 10 by 10 rectangle at the origin and p (13,5), a tolerance of 4 gives
// 3, while a tolerance of 3 is a miss. A rectangle without width or height skips the inside test
// and is measured as a line or point.
double GraphicsBaseData::distance(const QPointF& p, double tolerance)
{
    const QRectF r = boundingRect();
    if (r.width() != 0 && r.height() != 0 && r.contains(p))
        return 0.0;
    const QPointF tl(r.x(), r.y());
    const QPointF tr(r.x() + r.width(), r.y());
    const QPointF bl(r.x(), r.y() + r.height());
    const QPointF br(r.x() + r.width(), r.y() + r.height());
    const double d = std::min(std::min(segmentDistance(p, tl, tr), segmentDistance(p, bl, br)),
                              std::min(segmentDistance(p, tl, bl), segmentDistance(p, tr, br)));
    return d < tolerance ? d : NoHitDistance;
}

void GraphicsBaseData::updateGeometry() {}

bool GraphicsBaseData::isHit(const QPointF& point, double tolerance)
{
    return distance(point, tolerance) < tolerance;
}

// info.distance is both the tolerance and the best distance so far. Passing the same info from
// object to object narrows it: starting at 5, a hit at 3 leaves 3, and the next object must come
// closer than that. At equal distance the object tested first stays.
bool GraphicsBaseData::getHitObject(const QPointF& point, ObjectInfo& info)
{
    const double d = distance(point, info.distance);
    if (d < info.distance) {
        info.object = TGraphicsBase(this);
        info.distance = d;
        return true;
    }
    return false;
}

bool GraphicsBaseData::getHitObjectCmp(const QPointF& point, ObjectInfo& info,
                                       bool (*cmp)(const TGraphicsBase&))
{
    const double remembered = info.distance;
    if (!getHitObject(point, info))
        return false;
    if (cmp(info.object))
        return true;
    // getHitObject() has already lowered the distance for the object that cmp refused; left so, it
    // would shut out acceptable objects lying farther away.
    info.distance = remembered;
    return false;
}

bool GraphicsBaseData::findObject(TGraphicsBase&, bool (*)(const TGraphicsBase&))
{
    return false;
}

void GraphicsBaseData::aboutToBeRemoved() {}
void GraphicsBaseData::controlActivated() {}
void GraphicsBaseData::controlDeactivated() {}

void GraphicsBaseData::translate(const QPointF& offset)
{
    // QTransform::translate() works in the object's own coordinates: at scale 2 an offset of (3,0)
    // moves the drawing by 6.
    _transform.translate(offset.x(), offset.y());
    doChanged_s();
    transformChanged();
}

void GraphicsBaseData::transformChanged() {}

bool GraphicsBaseData::isTransparentForHit() const
{
    return false;
}

bool GraphicsBaseData::isUniform() const
{
    return false;
}

void GraphicsBaseData::resize(const QRectF&) {}
void GraphicsBaseData::rotate(const QPointF&, double) {}
void GraphicsBaseData::applyTransform(const QTransform&) {}

void GraphicsBaseData::storeTransform(const QString& name)
{
    _stored_transforms.insert(name, _transform);
}

void GraphicsBaseData::restoreTransform(const QString& name)
{
    // A name that was not stored gives the identity.
    _transform = _stored_transforms.value(name, QTransform());
    doChanged_s();
    transformChanged();
}

void GraphicsBaseData::setOwner(const TGraphicsBase& owner)
{
    linkOwner(owner.data());
}

// Nothing happens when the owner stays the same, and a refused owner leaves the old link in place.
// The check begins with the new owner itself, so an object cannot own itself either. If A owns B,
// making B the owner of A walks from B to A and stops there.
void GraphicsBaseData::linkOwner(const GraphicsBaseData* owner)
{
    if (ownerData() == owner)
        return;
    // An owner chain that came back to this object would make every walk
    // up the chain endless.
    for (const GraphicsBaseData* o = owner; o; o = o->ownerData()) {
        if (o == this) {
            qWarning("setOwner: refused, the owner chain would loop");
            return;
        }
    }
    // Just the anchor is counted, so linking does not prolong the owner's life. A null owner ends
    // as a null link.
    OwnerAnchor* anchor = owner ? owner->ownAnchor() : nullptr;
    if (anchor)
        anchor->refs.ref();
    releaseAnchor(_owner);
    _owner = anchor;
}

void GraphicsBaseData::removeChild(const TGraphicsBase&) {}

QList<unsigned int> GraphicsBaseData::getPropertiesList() const
{
    return QList<unsigned int>();
}

int GraphicsBaseData::getChildIndex(const TGraphicsBase&) const
{
    return -1;
}

int GraphicsBaseData::getChildsCount() const
{
    return 0;
}

void GraphicsBaseData::insertChild(int, const TGraphicsBase&) {}
void GraphicsBaseData::addChild(const TGraphicsBase&) {}

TGraphicsBase GraphicsBaseData::childAt(int) const
{
    return TGraphicsBase();
}

// The defaults for dragging, clicking, keys and hovering: the finders answer false and leave the
// object argument untouched, and the handlers do nothing.
bool GraphicsBaseData::findDragAcceptor(QGraphicsSceneMouseEvent*, TGraphicsBase&) { return false; }
bool GraphicsBaseData::canAcceptDrag(QGraphicsSceneMouseEvent*) { return false; }
void GraphicsBaseData::beginDrag(QGraphicsSceneMouseEvent*) {}
void GraphicsBaseData::drag(QGraphicsSceneMouseEvent*) {}
void GraphicsBaseData::endDrag(QGraphicsSceneMouseEvent*) {}
void GraphicsBaseData::mouseMove(QGraphicsSceneMouseEvent*) {}
bool GraphicsBaseData::findClickAcceptor(QGraphicsSceneMouseEvent*, TGraphicsBase&) { return false; }
bool GraphicsBaseData::canAcceptClick(QGraphicsSceneMouseEvent*) { return false; }
void GraphicsBaseData::click(QGraphicsSceneMouseEvent*) {}
bool GraphicsBaseData::findDblClickAcceptor(QGraphicsSceneMouseEvent*, TGraphicsBase&) { return false; }
bool GraphicsBaseData::canAcceptDblClick(QGraphicsSceneMouseEvent*) { return false; }
void GraphicsBaseData::dblClick(QGraphicsSceneMouseEvent*) {}
bool GraphicsBaseData::keyPressed(QKeyEvent*) { return false; }
void GraphicsBaseData::keyReleased(QKeyEvent*) {}
bool GraphicsBaseData::findHoverAcceptor(QGraphicsSceneMouseEvent*, TGraphicsBase&) { return false; }
bool GraphicsBaseData::canAcceptHover(QGraphicsSceneMouseEvent*) { return false; }
void GraphicsBaseData::hoverEnter(QGraphicsSceneMouseEvent*) {}
void GraphicsBaseData::hoverLeave(QGraphicsSceneMouseEvent*) {}
void GraphicsBaseData::hoverMove(QGraphicsSceneMouseEvent*) {}

QImage GraphicsBaseData::renderPreview(const QSize& size, RenderParameters* params)
{
    QImage image(size, QImage::Format_ARGB32);
    // An empty size or a failed allocation gives a null image, which cannot be painted on.
    if (image.isNull())
        return image;
    // Alpha 0, so what the object does not cover stays transparent.
    image.fill(0x00FFFFFFu);
    drawPreview(*this, image, params);
    return image;
}

bool GraphicsBaseData::getPreviewPict(TGraphicsBase& out, RenderParameters* params)
{
    if (_preview.isNull()) {
        // Building a preview means drawing the object, so it is done on request; without
        // buildPreviews just a cached one is handed out.
        if (!params || !params->buildPreviews)
            return false;
        updatePreviewIcon();
        // Still null when no makeLargePicture service is installed.
        if (_preview.isNull())
            return false;
    }
    out = _preview;
    return true;
}

void GraphicsBaseData::updatePreviewIcon()
{
    RenderParameters params;
    // A row's picture stays what the object draws while it is hidden: it is
    // shown again as it was.
    params.previewOf = this;
    const int w = previewWidth(boundingRect(), params.previewHeight);
    const QImage image = renderPreview(QSize(w, params.previewHeight), &params);
    const PreviewPictureServices& services = previewPictureServices();
    // Without the service the present preview is kept.
    if (services.makeLargePicture)
        _preview = services.makeLargePicture(image);
}

void GraphicsBaseData::clearPreview()
{
    // An owner's picture can show this object too, so the previews up the chain go stale with this
    // one.
    if (GraphicsBaseData* up = ownerData())
        up->clearPreview();
    _preview.release();
}

// Climbs from the direct owner to the root; the object itself is not compared, so searching for
// itself gives false.
bool GraphicsBaseData::searchInOwners(const TGraphicsBase& object) const
{
    GraphicsBaseData* up = ownerData();
    if (!up)
        return false;
    if (up == object.data())
        return true;
    return up->searchInOwners(object);
}

void GraphicsBaseData::exportEPS(QTextStream*, const ExportParams&) {}

// Finds the nearest selected owner. The object's own selection does not count, and out is
// untouched when there is none.
bool GraphicsBaseData::getSelectedOwner(TGraphicsBase& out) const
{
    GraphicsBaseData* up = ownerData();
    if (!up)
        return false;
    if (up->isSelected()) {
        out = TGraphicsBase(up);
        return true;
    }
    return up->getSelectedOwner(out);
}

// Despite the name it looks upward: an object counts as locked when it or an owner above it is
// locked.
bool GraphicsBaseData::isLockedSibling()
{
    if (isLocked())
        return true;
    GraphicsBaseData* up = ownerData();
    return up && up->isLockedSibling();
}

// The walk ends before shownFrom, whose own visibility and that of its owners do not matter. If A
// owns B and B owns C, asking C with shownFrom B checks C alone; with null it goes up to the root.
bool GraphicsBaseData::isVisibleInOwners(const GraphicsBaseData* shownFrom) const
{
    // Owner chains come from files too; one that loops must not hang the walk.
    int steps = 0;
    for (const GraphicsBaseData* o = this; o && o != shownFrom; o = o->ownerData()) {
        if (!o->isVisible())
            return false;
        if (++steps > MaxOwnerChain)
            return false;
    }
    return true;
}

// QTransform applies the left factor first, so the own matrix comes before the owner's. The
// target's matrix is left out: with A owning B and B owning C, C to A is C * B. A target that is
// not among the owners lets the product run up to the root.
QTransform GraphicsBaseData::transformTo(const TGraphicsBase& target) const
{
    GraphicsBaseData* up = ownerData();
    if (up && up != target.data())
        return _transform * up->transformTo(target);
    return _transform;
}

void GraphicsBaseData::setTransform(const QTransform& transform, bool combine)
{
    // Combining applies the new matrix before the present one, in the object's own coordinates: at
    // scale 2, a shift by 3 moves the drawing by 6.
    const QTransform t = combine ? transform * _transform : transform;
    // An unchanged matrix causes no change notice.
    if (t == _transform)
        return;
    _transform = t;
    doChanged_s();
    transformChanged();
}

bool GraphicsBaseData::getPreviewPict(TGraphicsBase& out, const QSize& size, RenderParameters* params)
{
    const PreviewPictureServices& services = previewPictureServices();
    // The cached picture is handed out as it is just when its size matches exactly.
    if (!_preview.isNull() && services.pictureImage && services.pictureImage(_preview).size() == size) {
        out = _preview;
        return true;
    }
    TGraphicsBase picture;
    const bool ok = getPreviewPict(picture, params);
    if (ok && services.pictureImage && services.makePicture) {
        // Keeping the proportions can leave the result smaller than asked: a 200 by 100 picture
        // scaled for 50 by 50 becomes 50 by 25.
        const QImage scaled = services.pictureImage(picture).scaled(size, Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation);
        out = services.makePicture(scaled);
    }
    return ok;
}

// Does not build a preview, unlike getPreviewPict(); the empty icon stands in when there is none.
TGraphicsBase GraphicsBaseData::previewPict() const
{
    if (!_preview.isNull())
        return _preview;
    return vEnvironment::emptyIcon();
}
