/*
 * Holds a pattern's drawing together with a preview made on demand, and moves both to and from
 * XML. getPreview renders the drawing into icon and hands that image out until setObject clears it
 * or setXML replaces it. getXML writes the drawing first and then the icon if there is one; setXML
 * reads them in the same order and filters what it accepts. Assigning object directly, without
 * setObject, leaves the old preview in use.
 */
#include "legacy/PatternRec.h"

#include "geometry/GeometryUtils.h"
#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "templates/PictImageCodec.h"
#include "templates/TBigPict.h"

#include <QBuffer>
#include <QDomDocument>
#include <QDomElement>
#include <QImageReader>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

// The pixel size of the icon an "icon" element holds, read from the image
// header alone; invalid when the element holds no readable picture.
QSize iconSize(const QDomElement& element)
{
    const QDomElement data = element.firstChildElement(QStringLiteral("ImageData"));
    if (data.isNull())
        return QSize();
    // Decoding is strict: one bad character rejects the whole text instead of being skipped.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        data.text().trimmed().toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QSize();
    QByteArray encoded;
    if (!PictImageCodec::unpack(decoded.decoded, encoded))
        return QSize();
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::ReadOnly))
        return QSize();
    // A pict_format other than "jpg", or none at all, is read as PNG.
    const bool jpeg = data.attribute(QStringLiteral("pict_format"), QStringLiteral("PNG")) == QLatin1String("jpg");
    QImageReader reader(&buffer, jpeg ? "JPG" : "PNG");
    reader.setDecideFormatFromContent(false);
    return reader.size();
}

// Wider than the test in dropForeignChildren, which keeps only PictType among the children of a
// group.
bool isPictureType(unsigned int type)
{
    return type == PatternRec::PictType || type == 0x1000201u;
}

// Keeps of a group read from a script only the kinds a pattern holds.
void dropForeignChildren(const TGraphicsBase& object)
{
    if (object.isNull() || object->objectType() != PatternRec::GroupType)
        return;
    auto* group = static_cast<GraphicsGroupData*>(object.data());
    // Runs backwards so that a removal shifts only children already checked: of children 0 to 3,
    // removing 2 moves 3 into its place, and 1 comes next.
    for (int i = group->getChildsCount() - 1; i >= 0; --i) {
        const TGraphicsBase child = group->childAt(i);
        // A null child gets type 0, which matches no kept kind, so it is removed as well.
        const unsigned int type = child.isNull() ? 0u : child->objectType();
        if (type != PatternRec::ShapeType && type != PatternRec::CurveType && type != PatternRec::PictType)
            group->removeAt(i);
    }
}

} // namespace

// Both cached pictures go with the old drawing, or getPreview would go on returning it and getXML
// would save it. The uid stays.
void PatternRec::setObject(const TGraphicsBase& newObject)
{
    object = newObject;
    icon = QImage();
    _icon_picture = TGraphicsBase();
}

// A failed attempt leaves icon null, so the next call tries again.
QImage PatternRec::getPreview()
{
    if (!icon.isNull() || object.isNull())
        return icon;
    const QRectF bounds = object->boundingRect();
    // The comparison is negated so that a NaN side fails too. A perfectly flat line has no height
    // and thus gets no preview.
    if (!(bounds.width() > 0.0 && bounds.height() > 0.0) || !std::isfinite(bounds.width())
        || !std::isfinite(bounds.height()))
        return icon;
    const QRectF fitted = fitRectToRect(bounds, QRectF(0, 0, PreviewSide, PreviewSide));
    // A very thin drawing keeps at least one pixel: a fitted height of 0.3 rounds to 0 and is
    // raised to 1.
    const int w = qBound(1, int(std::lround(fitted.width())), PreviewSide);
    const int h = qBound(1, int(std::lround(fitted.height())), PreviewSide);

    if (object->objectType() == RibbonType) {
        const QImage rendered = object->renderPreview(QSize(w, h), nullptr);
        if (rendered.isNull())
            return icon;
        // The height sets the side of the square: a 1000 by 200 rendering keeps its left 200
        // columns, and one narrower than high is filled up with white on the right.
        const int side = qMin(rendered.height(), MaxIconSide);
        QImage square(side, side, QImage::Format_ARGB32);
        square.fill(Qt::white);
        QPainter painter(&square);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(QPointF(0, 0), rendered);
        painter.end();
        icon = square;
        return icon;
    }

    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QTransform toIcon;
    // Uses the fitted size before rounding, so that rounding w and h does not distort the drawing.
    const QRectF target(0, 0, fitted.width(), fitted.height());
    const QPolygonF from(QVector<QPointF>{bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()});
    const QPolygonF to(QVector<QPointF>{target.topLeft(), target.topRight(), target.bottomRight(), target.bottomLeft()});
    if (!QTransform::quadToQuad(from, to, toIcon))
        return icon;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    const int count = object->getChildsCount();
    for (int i = 0; i < count; ++i) {
        const TGraphicsBase child = object->childAt(i);
        if (child.isNull())
            continue;
        // Set anew for each child, since a picture's paint is handed this same painter and may
        // change its state.
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.setTransform(toIcon);
        const unsigned int type = child->objectType();
        if (type == ShapeType)
            painter.drawPath(vShape(child).getPath());
        else if (type == CurveType)
            painter.drawPath(vCurve(child).getPath());
        else if (isPictureType(type))
            child->paint(&painter);
    }
    painter.end();
    icon = image;
    return icon;
}

// Writes nothing without a drawing. It does not call getPreview, so a preview nobody has asked for
// or read is not saved.
void PatternRec::getXML(QDomDocument& doc, QDomElement& element) const
{
    if (object.isNull())
        return;
    element.setAttribute(QStringLiteral("pattern_uid"), uid.toString());
    StorageData storage;
    object->writeData(element, doc, &storage);
    if (icon.isNull())
        return;
    // The cache keys show whether the kept picture still holds the image in icon without comparing
    // pixels; a replaced icon gets a new picture.
    if (_icon_picture.isNull() || TPict(_icon_picture).image().cacheKey() != icon.cacheKey())
        _icon_picture = TBigPict(icon, 1, 1, true);
    element.appendChild(_icon_picture->createDomElement(QStringLiteral("icon"), doc, &storage));
}

// An element with the uid already held keeps the present drawing and can only bring a new icon. A
// missing pattern_uid gets a fresh random one, so its drawing is read as a new pattern's.
void PatternRec::setXML(QDomElement& element)
{
    const QUuid read(element.attribute(QStringLiteral("pattern_uid"), QUuid::createUuid().toString()));
    if (read != uid) {
        uid = read;
        object = TGraphicsBase();
        // Only the kinds a pattern is made of are made at all; a uid that
        // does not parse leaves the pattern empty.
        bool ok = false;
        const unsigned int type = element.attribute(QStringLiteral("type")).toUInt(&ok, 10);
        if (!uid.isNull() && ok && (type == GroupType || type == RibbonType)) {
            object = TGraphicsBase(vEnvironment::readObject(element));
            dropForeignChildren(object);
        }
    }

    QDomElement iconElement = element.firstChildElement(QStringLiteral("icon"));
    if (iconElement.isNull())
        return;
    bool ok = false;
    const unsigned int type = iconElement.attribute(QStringLiteral("type")).toUInt(&ok, 10);
    if (!ok || !isPictureType(type))
        return;
    const QSize size = iconSize(iconElement);
    // Tested before readObject builds the picture. The limit holds for each side, so a 5000 by 10
    // icon is refused despite its few pixels.
    if (!size.isValid() || size.width() > MaxIconSide || size.height() > MaxIconSide)
        return;
    const TGraphicsBase picture(vEnvironment::readObject(iconElement));
    // The attribute only states what the element claims, so the kind of the object actually made
    // is tested again.
    if (picture.isNull() || !isPictureType(picture->objectType()))
        return;
    icon = TPict(picture).image();
    _icon_picture = picture;
}
