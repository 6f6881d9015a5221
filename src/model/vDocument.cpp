/*
 * Holds a page: its size in millimetres and resolution, a group of background pictures, a model
 * object and a list of view areas. The background pictures are painted into one page picture,
 * which is built lazily: _blank_pending stands for a white page not yet made, and pagePict() makes
 * it on demand. Changes set flags that the next update_s() acts on, so a new background picture
 * shows on the page only after that pass. Saving writes all parts as XML, and reading checks them
 * before it replaces the document's own. vDocument is the handle that forwards to this data.
 */
#include "model/vDocument.h"

#include "geometry/GeometryUtils.h"
#include "geometry/LengthUnits.h"
#include "geometry/GlFunctions.h"
#include "model/PartPasses.h"
#include "model/PreviewPictures.h"
#include "model/SparedObjects.h"
#include "model/StorageData.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "templates/TBigPict.h"
#include "view/PaintParams.h"

#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QLocale>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using LengthUnits::MillimetresPerInch;

// Draws the picture into the image of `target` at the picture's place on the page.
void paintOnto(const TPict& target, const TGraphicsBase& picture)
{
    // The reference reaches the target's own pixels, so drawing changes the page picture although
    // the handle is const.
    QImage& image = target.image();
    if (image.isNull())
        return;
    const QRectF pixels(0, 0, image.width(), image.height());
    // Maps page units to image pixels. A page measuring 300 by 200 units with a 600 by 400 image
    // doubles coordinates, so a picture placed at 10,20 is drawn from pixel 20,40.
    const QTransform toPixels = rectToRectTx(target->boundingRect(), pixels);
    const QImage& source = TPict(picture).image();
    // The picture's own transform comes first, taking its local rectangle to the page; only then
    // does the page scale apply.
    const QRectF place = toPixels.mapRect(picture->transform().mapRect(picture->boundingRect()));
    QPainter painter(&image);
    painter.drawImage(place, source, QRectF(0, 0, source.width(), source.height()));
}

// Shortest text that reads back as exactly the same double: a page of a
// fraction of a millimetre keeps its pixels through save and open.
QString preciseNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double attributeDouble(const QDomElement& element, const QString& name, const char* def)
{
    // The default stands in only for a missing attribute; text that is no number reads as 0.
    return element.attribute(name, QString::fromLatin1(def)).toDouble();
}

// Whether `object` is the tree or lies anywhere inside it.
bool holds(const TGraphicsBase& tree, const TGraphicsBase& object)
{
    // Objects are compared by their data pointer, not by content. The seen set makes the walk end
    // even if a group is reachable by several ways or contains itself.
    QVector<const GraphicsData*> pending{tree.vxGraphics::data()};
    QSet<const GraphicsData*> seen;
    while (!pending.isEmpty()) {
        const GraphicsData* at = pending.takeLast();
        if (!at || seen.contains(at))
            continue;
        if (at == object.vxGraphics::data())
            return true;
        seen.insert(at);
        if (const auto* group = dynamic_cast<const GraphicsGroupData*>(at)) {
            for (const TGraphicsBase& child : group->children())
                pending.append(child.vxGraphics::data());
        }
    }
    return false;
}

} // namespace

// ------------------------------------------------------------- DocumentData

DocumentData::DocumentData() : _model(TLrSection()) {}

// The page picture is not made here, only marked as pending by rebuildEmptyPict().
DocumentData::DocumentData(const QSizeF& sizeMM, double dpi) : _size_mm(sizeMM), _dpi(dpi)
{
    _model = TLrSection();
    _model->linkOwner(this);
    rebuildEmptyPict();
}

DocumentData::DocumentData(const TPict& picture, const TGraphicsBase& model) : _model(model)
{
    if (!picture.isNull()) {
        // The page is the picture's size exactly: in whole millimetres it
        // would lose up to a millimetre a side on the first save, and all of
        // a picture smaller than one.
        // The page has one resolution, the picture's across; its picture is
        // made as a read of the saved page makes it, or the page would save
        // otherwise once opened again (a picture of unequal resolutions, or
        // of one so small that it rounds to no dots per inch).
        const int pictureDpi = picture.resolutionDPI();
        const int dpi = pictureDpi > 0 ? pictureDpi : 72;
        // For 300 pixels at 72 dpi this gives 300 * 25.4 / 72 = 105.83 mm, which blankPictSize()
        // turns back into 300 pixels.
        const double millimetresPerPixel = MillimetresPerInch / dpi;
        const QSize pixels = picture.image().size();
        _size_mm = QSizeF(pixels.width() * millimetresPerPixel, pixels.height() * millimetresPerPixel);
        _dpi = dpi;
        _doc_pict = TBigPict(pixels, QImage::Format_ARGB32, _dpi / 72.0, _dpi / 72.0, true);
    }
    if (!_model.isNull())
        _model->linkOwner(this);
    if (!picture.isNull()) {
        _background->add(picture);
        // The page made above is still blank; this flag makes the first update_s() paint the
        // picture onto it.
        _pictures_changed = true;
        picture->doChanged_s();
    }
    doChanged_s();
}

DocumentData::~DocumentData() = default;

TGraphicsBase DocumentData::selfHandle() const
{
    return TGraphicsBase(const_cast<DocumentData*>(this));
}

unsigned int DocumentData::objectType() const
{
    return 0x1000003u;
}

// Only the size and resolution carry over; the new document starts with an empty section as its
// model and without this one's pictures or view areas.
GraphicsData* DocumentData::createData() const
{
    return new DocumentData(_size_mm, _dpi);
}

bool DocumentData::pageFits(const QSizeF& sizeMM, double dpi)
{
    // This has to come first: std::max(0.0, NaN) yields 0, so a size that is not a number would
    // otherwise pass as an empty page.
    if (!std::isfinite(sizeMM.width()) || !std::isfinite(sizeMM.height()) || !std::isfinite(dpi))
        return false;
    // A negative side counts as 0 and therefore fits; rebuildEmptyPict() tests for negative sizes
    // itself. 150 by 100 mm at 72 dpi rounds to 425 by 283 pixels.
    const double w = std::round(std::max(0.0, sizeMM.width() * dpi / MillimetresPerInch));
    const double h = std::round(std::max(0.0, sizeMM.height() * dpi / MillimetresPerInch));
    // The area is multiplied as double, so two large sides cannot overflow an integer.
    return w <= MaxPagePixelsPerSide && h <= MaxPagePixelsPerSide && w * h <= double(MaxPagePixels);
}

void DocumentData::rebuildEmptyPict()
{
    // Dropping the old picture first means that a page which does not fit ends up with neither a
    // picture nor a pending one.
    _doc_pict.release();
    // A page too large for any picture keeps no picture; every user of the
    // picture copes with its absence. A blank page is made when it is first
    // read: a render that never reads it (its pictures are the sections')
    // should not hold a page of white pixels. A negative size is no page at
    // all (a document made from no picture); it keeps no picture either, as
    // it had none when it was saved, so a read saves what was read.
    const double pixelsPerMM = _dpi / MillimetresPerInch;
    _blank_pending = pageFits(_size_mm, _dpi) && std::round(_size_mm.width() * pixelsPerMM) >= 0
                     && std::round(_size_mm.height() * pixelsPerMM) >= 0;
    _blank_caption = QStringLiteral("__is_empty");
}

QSize DocumentData::blankPictSize() const
{
    const double pixelsPerMM = _dpi / MillimetresPerInch;
    // Rounds as pageFits() does, so the size that was checked is the size that gets made. Call it
    // only while _blank_pending is set: the limits checked then keep the conversion to int in
    // range.
    return QSize(int(std::lround(_size_mm.width() * pixelsPerMM)), int(std::lround(_size_mm.height() * pixelsPerMM)));
}

// Changes the cached members although it is const: the first call on a pending page makes the
// picture, later calls return the same one. The result is null if the page has no picture, so
// callers must test it.
const TGraphicsBase& DocumentData::pagePict() const
{
    if (_blank_pending) {
        _blank_pending = false;
        _doc_pict = TBigPict(blankPictSize(), QImage::Format_ARGB32, _dpi / 72.0, _dpi / 72.0, true);
        // The caption is taken from _blank_caption because update_s() may have renamed the page
        // while it was still pending.
        _doc_pict->setCaption(_blank_caption);
        _doc_pict->doChanged_s();
    }
    return _doc_pict;
}

// Tells the size without making a pending page. With no page at all the result is an invalid
// QSize, not 0 by 0.
QSize DocumentData::pagePictSize() const
{
    if (_blank_pending)
        return blankPictSize();
    return _doc_pict.isNull() ? QSize() : TPict(_doc_pict).image().size();
}

TPict DocumentData::documentPict() const
{
    return TPict(pagePict());
}

void DocumentData::setModel(const TGraphicsBase& model)
{
    // A null model is ignored, so this cannot be used to remove the current one.
    if (model.isNull())
        return;
    _model = model;
    _model->setOwner(selfHandle());
    doChanged_s();
}

void DocumentData::addBackgroundPict(const TGraphicsBase& picture)
{
    // The group is gone after clearAll(), so it is made again here.
    if (_background.isNull())
        _background = TGraphicsGroup();
    // Something that is no picture, or that the group does not take, leaves the document unmarked
    // and the workspace flag as it was.
    if (!isPicture(picture) || !_background->add(picture))
        return;
    _pictures_changed = true;
    _single_workspace = false;
    picture->doChanged_s();
    doChanged_s();
}

void DocumentData::clearBackgroundPicts()
{
    if (!_background.isNull())
        _background->clear();
    // The old page still shows the removed pictures, so it is thrown away and a blank one becomes
    // pending.
    rebuildEmptyPict();
    doChanged_s();
}

QList<TGraphicsBase> DocumentData::backgroundPicts() const
{
    return _background.isNull() ? QList<TGraphicsBase>() : _background->children();
}

void DocumentData::setVisibleBackground(bool visible)
{
    // Visibility is kept in the page picture itself, so a pending page has to be made here to
    // carry it.
    if (!pagePict().isNull()) {
        _doc_pict->setVisible(visible);
        _doc_pict->doChanged_s();
    }
    doChanged_s();
}

// Paints one picture alone on a white page of the document's size and resolution. Without a page
// the result is null; with a null picture, or something that is no picture, it is the empty white
// page.
TPict DocumentData::generatePict(const TPict& picture)
{
    if (pagePict().isNull())
        return TPict();
    const TPict page(_doc_pict);
    TPict result = TBigPict(page.image(), page.hResolution(), page.vResolution(), true);
    result.fill(Qt::white);
    if (isPicture(picture)) {
        // The picture is brought up to date before its image and place are used for drawing.
        updatePart(picture.data());
        paintOnto(result, picture);
    }
    result->doChanged_s();
    checkPart(result.data());
    updatePart(result.data());
    return result;
}

// ------------------------------------------------------------------ passes

bool DocumentData::checkChanges_s()
{
    bool changed = false;
    if (!_model.isNull()) {
        checkPart(_model.data());
        changed = _model->changeState() == 4;
    }
    const QList<TGraphicsBase> pictures = backgroundPicts();
    for (const TGraphicsBase& picture : pictures) {
        if (picture.isNull())
            continue;
        // Stands outside the condition below so that the remaining pictures are still checked once
        // a change has been found.
        checkPart(picture.data());
        changed = changed || picture->changeState() == 4;
    }
    return changed;
}

void DocumentData::update_s()
{
    const QList<TGraphicsBase> pictures = backgroundPicts();
    for (const TGraphicsBase& picture : pictures) {
        if (picture.isNull())
            continue;
        // Read before updatePart() has a chance to alter the state; a changed picture means that
        // the whole page must be painted again.
        if (picture->changeState() > 3)
            _pictures_changed = true;
        updatePart(picture.data());
    }

    if (_pictures_changed) {
        // There may be neither a picture nor a pending page, for instance after clearAll(). If the
        // page still does not fit, both stay absent and the branches below do nothing.
        if (_doc_pict.isNull() && !_blank_pending)
            rebuildEmptyPict();
        _pictures_changed = false;
        const bool anyPicture = std::any_of(pictures.cbegin(), pictures.cend(), isPicture);
        if (_blank_pending && !anyPicture) {
            // Composed from no pictures the page is white, as the blank one
            // made on first read is: making and filling a page-sized picture
            // here was most of the cost of installing a document.
            _blank_caption = QStringLiteral("doc_pict");
        } else if (_blank_pending || !_doc_pict.isNull()) {
            // A page made here is white already.
            const bool made = _blank_pending;
            // pagePict() clears _blank_pending, which is why the flag was saved in made
            // beforehand.
            const TPict page(pagePict());
            // An existing page still holds the previous composition, and a moved or removed
            // picture would leave its traces there.
            if (!made)
                page.fill(Qt::white);
            // Pictures are painted in list order, so a later one covers an earlier one where they
            // overlap.
            for (const TGraphicsBase& picture : pictures) {
                if (isPicture(picture))
                    paintOnto(page, picture);
            }
            _doc_pict->doChanged_s();
            // The page picture is not in the background group, so neither the loop above nor
            // checkChanges_s() visits it; its check and update happen here.
            checkPart(_doc_pict.data());
            updatePart(_doc_pict.data());
            _doc_pict->setCaption(QStringLiteral("doc_pict"));
            _doc_pict->doChanged_s();
        }
    }

    _single_workspace = false;

    // The model is updated last, when the background pictures and the page are already current.
    if (!_model.isNull())
        updatePart(_model.data());
}

void DocumentData::reset_s()
{
    const QList<TGraphicsBase> pictures = backgroundPicts();
    for (const TGraphicsBase& picture : pictures) {
        if (!picture.isNull())
            resetPart(picture.data());
    }
    if (!_model.isNull())
        resetPart(_model.data());
}

void DocumentData::clearAll()
{
    // These calls need the handles, so they come before the releases below.
    SparedObjects::clear(_model);
    SparedObjects::clear(_doc_pict);
    SparedObjects::clear(_background);
    _areas.clear();
    _model.release();
    _doc_pict.release();
    // Without this, the next pagePict() would make a new page for a document that has just been
    // emptied.
    _blank_pending = false;
    _background.release();
    GraphicsBaseData::clearAll();
}

QRectF DocumentData::boundingRect()
{
    if (_blank_pending) {
        // What the blank page will measure once made.
        const QSize pixels = blankPictSize();
        // Page units are 1/72 inch. A width of 210 mm at 144 dpi is 1191 pixels, and divided by 2
        // it measures 595.5 units.
        const double resolution = _dpi / 72.0;
        // A resolution of 0 would divide by zero; the pixel size is 0 as well in that case.
        if (resolution == 0.0)
            return QRectF(0, 0, pixels.width(), pixels.height());
        return QRectF(0, 0, pixels.width() / resolution, pixels.height() / resolution);
    }
    return _doc_pict.isNull() ? QRectF(0, 0, 0, 0) : _doc_pict->boundingRect();
}

// Nothing to do: boundingRect() works the rectangle out from the page on each call.
void DocumentData::updateGeometry()
{
}

// Draws the page as a plain white rectangle; the pixels of the page picture are not used. For that
// reason a pending page can be drawn without being made.
void DocumentData::paintGl(PaintParams* params)
{
    QPainter* painter = params ? params->painter : nullptr;
    if (!painter || (_doc_pict.isNull() && !_blank_pending))
        return;
    QOpenGLFunctions_2_1* gl = glFunctionsOf(QOpenGLContext::currentContext());
    if (!gl)
        return;
    const QRectF r = boundingRect();
    // The transform is taken while the painter is still in charge, before native painting begins.
    const QTransform t = painter->transform();
    GLdouble m[16];
    glColumnMatrix(t, m);
    painter->beginNativePainting();
    gl->glPushMatrix();
    // Replaces the current matrix instead of multiplying with it, since the painter's transform is
    // already complete. The push and pop around it restore the previous one.
    gl->glLoadMatrixd(m);
    gl->glColor4d(1, 1, 1, 1);
    gl->glBegin(GL_QUADS);
    gl->glVertex2d(r.x(), r.y());
    gl->glVertex2d(r.x() + r.width(), r.y());
    gl->glVertex2d(r.x() + r.width(), r.y() + r.height());
    gl->glVertex2d(r.x(), r.y() + r.height());
    gl->glEnd();
    gl->glPopMatrix();
    painter->endNativePainting();
}

// ------------------------------------------------------------- persistence

void DocumentData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphicsBaseData::writeData(element, doc, storage);

    // This element and the model element are appended even when there is nothing to put in them,
    // because readData() refuses a document that lacks either.
    QDomElement images = doc.createElement(QStringLiteral("Images"));
    if (!_background.isNull())
        _background->writeData(images, doc, storage);
    element.appendChild(images);

    QDomElement model = doc.createElement(QStringLiteral("model"));
    if (!_model.isNull())
        _model->writeData(model, doc, storage);
    element.appendChild(model);

    QDomElement picture = doc.createElement(QStringLiteral("doc_pict"));
    // Saving makes a pending page, so a blank document is also written with its page picture.
    if (!pagePict().isNull())
        _doc_pict->writeData(picture, doc, storage);
    element.appendChild(picture);

    element.setAttribute(QStringLiteral("width_mm"), preciseNumber(_size_mm.width()));
    element.setAttribute(QStringLiteral("height_mm"), preciseNumber(_size_mm.height()));
    element.setAttribute(QStringLiteral("dpi"), preciseNumber(_dpi));
    element.setAttribute(QStringLiteral("single_workspace"), _single_workspace ? 1 : 0);

    // Without view areas the current index is not written either, and a read then yields -1.
    if (!_areas.isEmpty()) {
        QDomElement areas = doc.createElement(QStringLiteral("view_areas"));
        areas.setAttribute(QStringLiteral("view_area_ix"), _current_area_ix);
        for (const ViewArea& area : _areas) {
            QDomElement e = doc.createElement(QStringLiteral("view_area"));
            e.setAttribute(QStringLiteral("x"), area.rect.x());
            e.setAttribute(QStringLiteral("y"), area.rect.y());
            e.setAttribute(QStringLiteral("width"), area.rect.width());
            e.setAttribute(QStringLiteral("height"), area.rect.height());
            e.setAttribute(QStringLiteral("title"), area.title);
            areas.appendChild(e);
        }
        element.appendChild(areas);
    }
}

bool DocumentData::readData(const QDomElement& element, StorageData* storage)
{
    if (!GraphicsBaseData::readData(element, storage))
        return false;
    // If the caller passes no storage, the background and the model are still read through one
    // common storage, which lives until this method returns.
    StorageData local;
    if (!storage)
        storage = &local;

    const QSizeF size(attributeDouble(element, QStringLiteral("width_mm"), "150"),
                      attributeDouble(element, QStringLiteral("height_mm"), "100"));
    const double dpi = attributeDouble(element, QStringLiteral("dpi"), "72");
    // Tested before the objects are read and before the size is stored, so the page size and the
    // parts already held survive a refused file.
    if (!pageFits(size, dpi)) {
        qWarning("DocumentData::readData: the page is too large for a picture");
        return false;
    }

    // Both parts are needed by every pass over the document; a file that
    // lacks either, or holds something else there, is not a document.
    QDomElement images = element.firstChildElement(QStringLiteral("Images"));
    QDomElement modelElement = element.firstChildElement(QStringLiteral("model"));
    if (images.isNull() || modelElement.isNull()) {
        qWarning("DocumentData::readData: no background pictures or no model");
        return false;
    }
    const TGraphicsBase background = vEnvironment::readObject(images, storage);
    // The handle alone does not tell what was read; the cast also fails on null, which covers an
    // object that could not be read.
    if (!dynamic_cast<GraphicsGroupData*>(background.vxGraphics::data())) {
        qWarning("DocumentData::readData: the background pictures are not a group");
        return false;
    }
    const TGraphicsBase model = vEnvironment::readObject(modelElement, storage);
    if (!dynamic_cast<GraphicsBaseData*>(model.vxGraphics::data())) {
        qWarning("DocumentData::readData: the model is no graphic object");
        return false;
    }

    // Nothing below can fail, so the members are replaced together, and a failed read does not
    // leave a new background beside an old model.
    _size_mm = size;
    _dpi = dpi;
    _background = TGraphicsGroup(background);
    _model = model;
    // A model that names the background pictures, or one of them, is no
    // model of its own: what holds it keeps it.
    if (!holds(background, model))
        _model->setOwner(selfHandle());

    _areas.clear();
    // A file without view areas must also clear the bookmark left from earlier content.
    _current_area_ix = -1;
    const QDomElement areas = element.firstChildElement(QStringLiteral("view_areas"));
    if (!areas.isNull()) {
        // The index cannot be judged yet; it is checked once the list has been filled.
        _current_area_ix = areas.attribute(QStringLiteral("view_area_ix"), QStringLiteral("-1")).toInt();
        for (QDomElement e = areas.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            ViewArea area;
            area.rect = QRectF(attributeDouble(e, QStringLiteral("x"), "0"), attributeDouble(e, QStringLiteral("y"), "0"),
                               attributeDouble(e, QStringLiteral("width"), "0"),
                               attributeDouble(e, QStringLiteral("height"), "0"));
            area.title = e.attribute(QStringLiteral("title"), QStringLiteral("area"));
            _areas.append(area);
        }
        // A current bookmark the list does not hold is no current bookmark.
        if (_current_area_ix < 0 || _current_area_ix >= _areas.size())
            _current_area_ix = -1;
    }

    // The page comes from the background pictures just read, not from the saved doc_pict element:
    // it becomes pending here, and _pictures_changed makes the next update_s() paint it.
    rebuildEmptyPict();
    _pictures_changed = true;
    _single_workspace = false;
    return true;
}

// ---------------------------------------------------------------- vDocument

vDocument::vDocument(const QSizeF& sizeMM, double dpi) : TGraphicsBase(new DocumentData(sizeMM, dpi)) {}

vDocument::vDocument(const TPict& picture, const TGraphicsBase& model)
    : TGraphicsBase(new DocumentData(picture, model))
{
}

vDocument vDocument::createInstance()
{
    return vDocument(new DocumentData);
}

double vDocument::resolution() const
{
    // Pixels per 1/72 inch: 144 dpi gives 2.
    return data()->dpi() / 72.0;
}

double vDocument::resolutionPXMm() const
{
    // Pixels per millimetre: 144 dpi gives about 5.67.
    return data()->dpi() / MillimetresPerInch;
}

double vDocument::resolutionDPI() const
{
    return data()->dpi();
}

QSizeF vDocument::sizeMM() const
{
    return data()->sizeMM();
}

TGraphicsBase vDocument::model() const
{
    return data()->model();
}

// Const like the other setters of this class, since the handle itself stays the same and only the
// data it refers to changes.
void vDocument::setModel(const TGraphicsBase& model) const
{
    data()->setModel(model);
}

TPict vDocument::documentPict() const
{
    return data()->documentPict();
}

TPict vDocument::generatePict(const TPict& picture) const
{
    return data()->generatePict(picture);
}

void vDocument::addBackgroundPict(const TGraphicsBase& picture) const
{
    data()->addBackgroundPict(picture);
}

void vDocument::clearBackgroundPicts() const
{
    data()->clearBackgroundPicts();
}

QList<TGraphicsBase> vDocument::backgroundPicts() const
{
    return data()->backgroundPicts();
}

void vDocument::setVisibleBackground(bool visible) const
{
    data()->setVisibleBackground(visible);
}

// Returns a reference, so the caller edits the document's data directly and must not keep it
// beyond the life of that data.
QVector<ViewArea>& vDocument::areas() const
{
    return data()->areas();
}

int vDocument::currentAreaIx() const
{
    return data()->currentAreaIx();
}

void vDocument::setCurrentAreaIx(int index) const
{
    data()->setCurrentAreaIx(index);
}

bool vDocument::isSigleWorkspace() const
{
    return data()->isSigleWorkspace();
}

void vDocument::setSigleWorkspace(bool single) const
{
    data()->setSigleWorkspace(single);
    // Sent after the flag is stored, so a directly connected listener already sees the new value.
    // It is sent even if the value did not change.
    emit vEnvironment::instance()->preferencesChanged();
}

QColor vDocument::color() const
{
    // The colour is a setting of the user, not a part of the document: it is read anew on each
    // call and is the same for all documents.
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    const QVariant value = settings.value(QStringLiteral("project_back_color"));
    if (!value.isValid())
        return QColor(Qt::white);
    // A stored value that cannot be turned into a colour gives an invalid QColor, which falls back
    // to white like a missing one.
    const QColor colour = value.value<QColor>();
    return colour.isValid() ? colour : QColor(Qt::white);
}

void vDocument::applyTransformSourcesImages() const
{
    // Depth first through the sections; nothing is changed on the way.
    std::vector<TGraphicsBase> pending{data()->model()};
    QSet<const GraphicsData*> seen;
    while (!pending.empty()) {
        const TGraphicsBase object = pending.back();
        pending.pop_back();
        if (object.isNull() || seen.contains(object.vxGraphics::data()))
            continue;
        seen.insert(object.vxGraphics::data());
        const int count = object->getChildsCount();
        // Pushed last to first so that the stack returns them in their own order: of three
        // sections, 2, 1 and 0 are pushed and 0 is visited first.
        for (int i = count - 1; i >= 0; --i) {
            const TGraphicsBase child = object->childAt(i);
            if (!child.isNull() && TObjects::isSection(child->objectType()))
                pending.push_back(child);
        }
    }
}
