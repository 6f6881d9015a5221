/*
 * Finds the form, section and picture a raster mask belongs to, and converts scene shapes into
 * that picture's pixels. A selected form supplies its own source picture and section, while a new
 * form takes the section around the selection and the document's picture. That picture is then the
 * input of sceneToPicture, on whose transform wholeFormMask builds its rectangle. The functions
 * keep no state between calls.
 */
#include "tools/MaskTarget.h"

#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QImage>
#include <QPolygonF>
#include <QTransform>

namespace {

const unsigned int FreeMeshType = 0x1004101u;

QPolygonF cornersOf(const QRectF& r)
{
    // Both quads in sceneToPicture come from here, so corner i of one answers corner i of the
    // other; quadToQuad needs exactly four points each.
    QPolygonF polygon;
    polygon << r.topLeft() << r.topRight() << r.bottomRight() << r.bottomLeft();
    return polygon;
}

} // namespace

bool MaskTarget::selectedForm(vGLWidget* view, TStrokesGroup& form)
{
    if (!view || !view->hasSelectedObject())
        return false;
    TGraphicsBase object = view->selection(false)->childAt(0);
    // A selected template stands for the form that owns it, so the type test below runs on the
    // owner.
    if (!object.isNull() && TObjects::isStrokesTemplate(object->objectType()))
        object = object->owner();
    if (object.isNull() || object->objectType() != FreeMeshType)
        return false;
    form = TStrokesGroup(object);
    return true;
}

void MaskTarget::ofForm(const TStrokesGroup& form, TLrSection& section, TPict& picture)
{
    picture = form->sourcePict();
    TGraphicsBase found;
    section = vEnvironment::getLrSection(form, found) ? TLrSection(found) : TLrSection(vxGraphics());
}

bool MaskTarget::forNewForm(vGLWidget* view, TLrSection& section, TPict& picture)
{
    if (!view)
        return false;
    const TGraphicsBase object = view->hasSelectedObject() ? view->selection(false)->childAt(0) : view->model();
    TGraphicsBase found;
    if (!vEnvironment::getLrSection(object, found))
        return false;
    section = TLrSection(found);
    picture = view->document().isNull() ? TPict() : view->document().documentPict();
    return true;
}

bool MaskTarget::sceneToPicture(const TPict& picture, QTransform& out)
{
    if (picture.isNull())
        return false;
    const QTransform placement = picture->transformTo(TGraphicsBase());
    // Mapping the four corners keeps a turned or sheared placement exact, where a mapped bounding
    // rectangle would lose it. A 600 by 800 picture placed upright over 300 by 400 at the origin
    // sends scene point (150, 200) to pixel (300, 400).
    const QPolygonF scene = placement.map(cornersOf(picture->boundingRect()));
    const QImage& image = picture.image();
    return QTransform::quadToQuad(scene, cornersOf(QRectF(0, 0, image.width(), image.height())), out);
}

vCurve MaskTarget::wholeFormMask(const TLrSection& section, const vDocument& document, const QRectF& rect)
{
    // Raster mask objects lie in picture pixels, which differ from the page's
    // points wherever the picture is not a 72 dpi picture of the page: laid
    // in points, the rectangle covered a corner of the page, and the first
    // edit that switched the mask on left the strokes there alone.
    TPict picture = section.isNull() ? TPict() : section.sourcePict(true);
    if (picture.isNull() && !document.isNull())
        picture = document.documentPict();
    QTransform toPixels;
    if (picture.isNull() || !sceneToPicture(picture, toPixels))
        return vCurve(rect, QColor(0, 0, 0), QColor(0, 0, 0, 0));
    // QPolygonF makes five points of a rectangle, the last repeating the first; the repeat is cut
    // off to leave the four corners.
    const QPolygonF corners = toPixels.map(QPolygonF(rect)).mid(0, 4);
    return vCurve(QVector<QPointF>(corners.cbegin(), corners.cend()), true, QColor(0, 0, 0), QColor(0, 0, 0, 0));
}
