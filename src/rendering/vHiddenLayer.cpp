/*
 * Implements a layer that carries a hidden picture as line grids. A background mesh holds two
 * linear grids, the secret one and the external one, and a validation mesh holds a third grid over
 * a black picture. The parts come either from build(), for a new layer, or from adoptParts(),
 * which sorts out the children after a read or in the factory. Setters write into the grids and
 * mark the render steps to redo, while the hidden picture is blurred later, in update_s(), from an
 * unblurred copy kept beside it. The vHiddenLayer handle at the end forwards to this data and
 * answers with neutral values when it has none.
 */
#include "rendering/vHiddenLayer.h"

#include "legacy/ZevuroDiziziProjectData.h"
#include "model/PreviewPictures.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "templates/PictImageCodec.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

const unsigned int HiddenLayerType = 0x1000187u;
const unsigned int LinearType = 0x1001101u;
const unsigned int DocumentType = 0x1000003u;

// Both captions are also lookup keys: adoptParts() recognises the meshes of a read layer by them
// before it falls back on their order, so a changed caption changes how stored layers are matched.
const QString BackgroundCaption = QStringLiteral("Background");
// The user's picture before the blur, and the radius; readers that do not
// know the element pass it by.
const QString OriginalTag = QStringLiteral("HiddenOriginal");
// Beyond any radius the panel offers; a larger one in a file is spoilt data.
const int MaxBlur = 1000;
const QString ValidationCaption = QStringLiteral("Validation");

// ---- the grids' parameters; each marks the one render step it spoils

void setAngleOf(const TLinearStrokesTemplate& t, double value)
{
    if (t.isNull())
        return;
    // Angle and interval go through setSourceParameter() with the field itself, where the setters
    // below assign the field and raise a need flag by hand.
    t->setSourceParameter(t->angle, value);
    t->doChanged_s();
}

void setIntervalOf(const TLinearStrokesTemplate& t, double value)
{
    if (t.isNull())
        return;
    t->setSourceParameter(t->interval, value);
    t->doChanged_s();
}

void setMultiplier(const TLinearStrokesTemplate& t, double value)
{
    if (t.isNull())
        return;
    t->multiplier = value;
    t->needThickness = true;
    t->doChanged_s();
}

void setBaseWidth(const TLinearStrokesTemplate& t, double value)
{
    if (t.isNull())
        return;
    t->base_width = value;
    t->needThickness = true;
    t->doChanged_s();
}

void setSmoothWidth(const TLinearStrokesTemplate& t, int value)
{
    if (t.isNull())
        return;
    t->smooth_width = value;
    // The smoothing width spoils two steps, so both flags are raised.
    t->needContinuity = true;
    t->needThickness = true;
    t->doChanged_s();
}

void setRise(const TLinearStrokesTemplate& t, double value)
{
    if (t.isNull())
        return;
    t->bsrf_rise = value;
    t->needBasrelief = true;
    t->doChanged_s();
}

void setReliefSmoothness(const TLinearStrokesTemplate& t, int value)
{
    if (t.isNull())
        return;
    t->bsrf_smoothness = value;
    t->needBasrelief = true;
    t->doChanged_s();
}

void setReliefOn(const TLinearStrokesTemplate& t, bool on)
{
    if (t.isNull())
        return;
    t->enbl_basrelief = on;
    t->needBasrelief = true;
    t->doChanged_s();
}

// Unlike its neighbours this does not call doChanged_s(). The defaults below and build() follow it
// with another setter on the same grid, which does; a lone call has to be followed by
// doChanged_s().
void setBreakInterval(const TLinearStrokesTemplate& t, int up, int down)
{
    if (!t.isNull())
        t->setBreakInterval(up, down);
}

void setVisibleOf(const TLinearStrokesTemplate& t, bool on)
{
    if (t.isNull())
        return;
    t->setVisible(on);
    t->doChanged_s();
}

void secretDefaults(const TLinearStrokesTemplate& t)
{
    setAngleOf(t, 90.0);
    setMultiplier(t, 0.9);
    setBaseWidth(t, 0.0);
    setBreakInterval(t, 0, 255);
    setIntervalOf(t, 2.83);
    setReliefOn(t, true);
    setRise(t, 0.5);
    setReliefSmoothness(t, 5);
    setSmoothWidth(t, 10);
}

void externalDefaults(const TLinearStrokesTemplate& t)
{
    setAngleOf(t, 45.0);
    setMultiplier(t, 0.9);
    setBaseWidth(t, 0.0);
    // In terms of extThreshold(), which returns 255 minus the upper limit, 128 stands for a
    // threshold of 127.
    setBreakInterval(t, 128, 255);
    setIntervalOf(t, 2.83);
    setVisibleOf(t, false);
    setSmoothWidth(t, 10);
}

// Break interval, smoothing and relief are not set here, so this grid keeps whatever the template
// starts with.
void validationDefaults(const TLinearStrokesTemplate& t)
{
    setAngleOf(t, 90.0);
    setBaseWidth(t, 0.0);
    setMultiplier(t, 0.5);
    setIntervalOf(t, 2.83);
}

TFreeMesh newMesh(const QString& caption)
{
    TFreeMesh mesh;
    mesh->setCaption(caption);
    // A placeholder: _fit_meshes() replaces the unit rectangle once there is a source picture to
    // fit to, and without one it stays.
    mesh->setFormRect(QRectF(0, 0, 1, 1));
    mesh->setMaskEnabled(false);
    // Meshes are driven by the GUI thread; a reader may make them elsewhere.
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to hand over to, and the mesh stays
    // with the thread that made it.
    if (app && QThread::currentThread() != app->thread())
        mesh->moveMeshToThread(app->thread());
    return mesh;
}

// The type number and the class of the data are both checked, so a caller may wrap the object in a
// TFreeMesh handle when this returns true.
bool isFreeMesh(const TGraphicsBase& object)
{
    return !object.isNull() && TObjects::isFreeMesh(object->objectType())
           && dynamic_cast<FreeMeshData*>(object.vxGraphics::data());
}

bool isLinearTemplate(const TGraphicsBase& object)
{
    return !object.isNull() && object->objectType() == LinearType
           && dynamic_cast<LinearStrokesTemplateData*>(object.vxGraphics::data());
}

// Equal up to the last dozen digits.
bool sameValue(double a, double b)
{
    // The tolerance is relative to the smaller magnitude. For 100 and 100.00000000001 the scaled
    // difference is about 10, below 100, so they are equal; a difference of 1e-9 scales to 1000
    // and is not. Next to zero there is no tolerance: 0 equals only 0.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool sameRect(const QRectF& a, const QRectF& b)
{
    return sameValue(a.x(), b.x()) && sameValue(a.y(), b.y()) && sameValue(a.width(), b.width())
           && sameValue(a.height(), b.height());
}

// Insets the source by 0.1 on every side: (0, 0, 100, 50) becomes (0.1, 0.1, 99.8, 49.8). Fitting
// and the comparison in update_s() share this formula; if they differed, the background would look
// moved on every pass.
QRectF backgroundRectOf(const QRectF& source)
{
    return QRectF(source.x() + 0.1, source.y() + 0.1, source.width() - 0.2, source.height() - 0.2);
}

} // namespace

// ------------------------------------------------------------ HiddenLayerData

HiddenLayerData::HiddenLayerData() = default;

HiddenLayerData::~HiddenLayerData() = default;

unsigned int HiddenLayerData::objectType() const
{
    return HiddenLayerType;
}

// No parts are made here; build() or adoptParts() assigns them afterwards.
GraphicsData* HiddenLayerData::createData() const
{
    return new HiddenLayerData;
}

void HiddenLayerData::build(const TPict& source, const TPict& hidden, const ZevuroDiziziProjectData* wizard)
{
    // The source comes first because setExtTrembling() and _fit_meshes() further down read it back
    // through sourcePict().
    setSourcePict(source);
    if (!hidden.isNull()) {
        hidden.setOpacity(0.5);
        _hidden_pict = hidden;
        addChild(hidden);
        // A separate copy, since update_s() blurs the picture in place and needs the untouched
        // pixels to start again from.
        _unblurred = hidden.image().copy();
    }

    _background = newMesh(BackgroundCaption);
    _validation = newMesh(ValidationCaption);
    // A default-constructed handle brings a new template with it; an empty one has to be asked for
    // with a typed nullptr, as adoptParts() does.
    _secret = TLinearStrokesTemplate();
    _external = TLinearStrokesTemplate();
    _validation_grid = TLinearStrokesTemplate();

    if (wizard) {
        const ZevuroDiziziProjectData& w = *wizard;
        setAngleOf(_secret, w.angle);
        setMultiplier(_secret, w.secretThickness);
        setBaseWidth(_secret, 0.0);
        setBreakInterval(_secret, 0, 255);
        setIntervalOf(_secret, w.interval);
        setReliefOn(_secret, true);
        setRise(_secret, w.convexity);
        // An interim value: w.smoothness replaces it below.
        setReliefSmoothness(_secret, 5);
        setSmoothWidth(_secret, w.thicknessSmoothing);

        setAngleOf(_external, w.externalAngle);
        setBaseWidth(_external, 0.0);
        setMultiplier(_external, w.externalThickness);
        // The threshold counts down from 255: a threshold of 127 gives the interval 128 to 255,
        // the same as in externalDefaults().
        setBreakInterval(_external, 255 - w.externalThreshold, 255);
        setIntervalOf(_external, w.interval);
        setVisibleOf(_external, false);
        setSmoothWidth(_external, 10);
        setVisibleOf(_external, w.externalOn);
        // A value other than zero makes the external grid take the source picture as its relief,
        // so this depends on the source set at the top.
        setExtTrembling(w.externalTrembling);

        setReliefSmoothness(_secret, w.smoothness);
        // This records the radius and marks the picture as changed; the blurring itself waits for
        // update_s().
        setBlur(w.blur);

        setAngleOf(_validation_grid, w.angle);
        setBaseWidth(_validation_grid, 0.0);
        setMultiplier(_validation_grid, w.validationThickness);
        setIntervalOf(_validation_grid, w.interval);
    } else {
        secretDefaults(_secret);
        externalDefaults(_external);
        validationDefaults(_validation_grid);
        setBlur(10);
    }

    // The order matters: adoptParts() tells the two grids apart by position alone, the secret one
    // first and the external one second.
    _background->addTemplate(_secret);
    _background->addTemplate(_external);
    _background->setEditable(false);
    addChild(_background);
    _validation->addTemplate(_validation_grid);
    _validation->setTransformUndo(false);
    addChild(_validation);

    _fit_meshes(true, true);
    _made = true;
}

// Points the members at the meshes and grids found among the children and makes those that are
// missing, so that afterwards both meshes and all three grids exist. A layer without children, as
// in createInstance(), gets a full default set.
void HiddenLayerData::adoptParts()
{
    QList<TFreeMesh> meshes;
    for (const TGraphicsBase& child : children()) {
        if (isFreeMesh(child))
            meshes.append(TFreeMesh(child));
    }
    TFreeMesh background(static_cast<FreeMeshData*>(nullptr));
    TFreeMesh validation(static_cast<FreeMeshData*>(nullptr));
    // The first mesh with a caption wins. With two meshes called "Background" and none called
    // "Validation", the first becomes the background and the second is left for the loop below,
    // which takes it as the validation mesh.
    for (const TFreeMesh& mesh : meshes) {
        if (background.isNull() && mesh->caption() == BackgroundCaption)
            background = mesh;
        else if (validation.isNull() && mesh->caption() == ValidationCaption)
            validation = mesh;
    }
    // Renamed meshes are known by their place: the background first.
    for (const TFreeMesh& mesh : meshes) {
        // Without this check a mesh already matched by its caption could fill the other role as
        // well.
        if (mesh == background || mesh == validation)
            continue;
        if (background.isNull())
            background = mesh;
        else if (validation.isNull())
            validation = mesh;
    }

    // Noted before the gap is filled, because at the end only newly made meshes are fitted to the
    // source; those already present keep their rectangle and their own picture.
    const bool newBackground = background.isNull();
    if (newBackground) {
        background = newMesh(BackgroundCaption);
        addChild(background);
    }
    const bool newValidation = validation.isNull();
    if (newValidation) {
        validation = newMesh(ValidationCaption);
        addChild(validation);
    }
    _background = background;
    _validation = validation;
    _background->setEditable(false);
    _validation->setTransformUndo(false);

    QList<TLinearStrokesTemplate> grids;
    for (const TGraphicsBase& child : _background->GraphicsGroupData::children()) {
        if (isLinearTemplate(child))
            grids.append(TLinearStrokesTemplate(child));
    }
    // With no grid both are made, the secret one first. With one grid, that one counts as the
    // secret grid and an external one is added behind it, so positions 0 and 1 are filled either
    // way. Further grids stay in the mesh but are not referred to here.
    if (grids.isEmpty()) {
        TLinearStrokesTemplate secret;
        secretDefaults(secret);
        _background->addTemplate(secret);
        grids.append(secret);
    }
    if (grids.size() < 2) {
        TLinearStrokesTemplate external;
        externalDefaults(external);
        _background->addTemplate(external);
        grids.append(external);
    }
    _secret = grids.at(0);
    _external = grids.at(1);

    // Cleared first, so that a handle from an earlier call cannot pass for a grid of the current
    // validation mesh.
    _validation_grid = TLinearStrokesTemplate(static_cast<LinearStrokesTemplateData*>(nullptr));
    for (const TGraphicsBase& child : _validation->GraphicsGroupData::children()) {
        if (isLinearTemplate(child)) {
            _validation_grid = TLinearStrokesTemplate(child);
            break;
        }
    }
    if (_validation_grid.isNull()) {
        TLinearStrokesTemplate grid;
        validationDefaults(grid);
        _validation->addTemplate(grid);
        _validation_grid = grid;
    }

    _fit_meshes(newBackground, newValidation);
    _made = true;
}

QRectF HiddenLayerData::_source_scene_rect()
{
    const TPict source = sourcePict(true);
    if (source.isNull())
        return QRectF();
    // For a rotated picture this is the upright rectangle that encloses it, not the rotated
    // outline.
    return source->transform().mapRect(source->boundingRect());
}

// The flags choose which mesh is fitted. Without a source picture neither is touched.
void HiddenLayerData::_fit_meshes(bool background, bool validation)
{
    const TPict source = sourcePict(true);
    if (source.isNull())
        return;
    const QRectF r = _source_scene_rect();
    if (background)
        _background->setFormRect(backgroundRectOf(r));
    if (validation) {
        _validation->setFormRect(r);
        // The validation mesh gets an even black picture of the source's size in place of the
        // source itself. QImage leaves new pixels uninitialised, hence the fill, and it is null
        // for a zero size or when memory runs out; the mesh then gets no picture of its own.
        QImage black(source.width(), source.height(), QImage::Format_RGB32);
        if (!black.isNull()) {
            black.fill(Qt::black);
            _validation->setOwnSourcePict(TPict(black, 1.0, 1.0));
        }
    }
}

// --------------------------------------------------------------- persistence

void HiddenLayerData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    LrSectionData::writeData(element, doc, storage);
    if (_hidden_pict.isNull())
        return;
    _hidden_pict->objectId();
    element.appendChild(_hidden_pict->createDomElement(QStringLiteral("HiddenPict"), doc, storage));
    if (_unblurred.isNull())
        return;
    // Packing is repeated only when the image has changed: QImage's cache key differs after a
    // modification, so saving an untouched picture again reuses the bytes of the last save or
    // read.
    if (_unblurred_data.isEmpty() || _unblurred_key != _unblurred.cacheKey()) {
        _unblurred_data = PictImageCodec::pack(_unblurred, "png");
        _unblurred_key = _unblurred.cacheKey();
    }
    // If packing fails, the layer is still saved with the picture as shown, and a later read takes
    // that one as the original.
    if (_unblurred_data.isEmpty())
        return;
    QDomElement original = doc.createElement(OriginalTag);
    // The radius travels with the original, since the two together reproduce the picture as shown.
    // Of the attributes written here, _read_original() uses the radius and the format but not the
    // width and height.
    original.setAttribute(QStringLiteral("blur"), _blur);
    original.setAttribute(QStringLiteral("width"), _unblurred.width());
    original.setAttribute(QStringLiteral("height"), _unblurred.height());
    original.setAttribute(QStringLiteral("pict_format"), QStringLiteral("png"));
    original.appendChild(doc.createCDATASection(QString::fromLatin1(_unblurred_data.toBase64())));
    element.appendChild(original);
}

// Restores the unblurred picture and its radius, or neither: the members are assigned after the
// last check, so a false return leaves them as they were and the caller can fall back on the shown
// picture.
bool HiddenLayerData::_read_original(const QDomElement& element)
{
    const QDomElement original = element.firstChildElement(OriginalTag);
    if (original.isNull())
        return false;
    bool ok = false;
    const int blur = original.attribute(QStringLiteral("blur")).toInt(&ok, 10);
    // Accepts 0 to 1000 inclusive; a missing attribute, "abc" or "1001" drops the whole element.
    if (!ok || blur < 0 || blur > MaxBlur
        || original.attribute(QStringLiteral("pict_format")) != QLatin1String("png")) {
        qWarning("hidden-image layer: the original picture's settings are unusable; it is left out");
        return false;
    }
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        original.text().trimmed().toLatin1(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    QByteArray encoded;
    QImage image;
    // The three steps undo writeData() in reverse, base64 first, then the packing, then the PNG.
    // Each works on the result of the one before, so the short-circuit order has to stay.
    if (!decoded || !PictImageCodec::unpack(decoded.decoded, encoded)
        || !PictImageCodec::decode(encoded, "PNG", image)) {
        qWarning("hidden-image layer: the original picture is no readable picture; it is left out");
        return false;
    }
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    _unblurred = image;
    _unblurred_data = decoded.decoded;
    // Taken after the conversion above, which yields an image with a new key. With an earlier key
    // the next save would pack the picture again instead of writing back the bytes just read.
    _unblurred_key = _unblurred.cacheKey();
    _blur = blur;
    return true;
}

bool HiddenLayerData::readData(const QDomElement& element, StorageData* storage)
{
    if (_factory_parts) {
        // The read drops them, and their grids name them as owner: nothing
        // would ever free them otherwise.
        _factory_parts = false;
        // A copy of the list, so the loop does not depend on what clearAll() does to the children.
        const QList<TGraphicsBase> parts = children();
        for (const TGraphicsBase& part : parts)
            part->clearAll();
    }
    // The base class restores the children first; the index check and adoptParts() below work on
    // them. On failure the factory's parts have already been cleared.
    if (!LrSectionData::readData(element, storage))
        return false;
    // Stands in for the storage when the caller passes none, and lives until the end of the read.
    StorageData local;
    if (!storage)
        storage = &local;
    QDomElement hidden = element.firstChildElement(QStringLiteral("HiddenPict"));
    if (!hidden.isNull()) {
        const TGraphicsBase picture(vEnvironment::readObject(hidden, storage));
        if (isPicture(picture)) {
            _hidden_pict = TPict(picture);
            // The picture is also one of the children read just now.
            if (getChildIndex(picture) < 0)
                addChild(picture);
            // The picture as shown stays as read (it is the blurred one); a
            // new blur starts from the original.
            if (!_read_original(element))
                _unblurred = _hidden_pict.image().copy();
        }
    }
    // Runs whether or not there was a hidden picture, because the meshes and grids have to be
    // found in both cases.
    adoptParts();
    doChanged_s();
    return true;
}

// ---------------------------------------------------------------- passes

void HiddenLayerData::update_s()
{
    const bool pictureChanged = !_hidden_pict.isNull() && _hidden_pict->changeState() >= 4;
    if (pictureChanged) {
        // The relief was made from the old picture. Emptying it lets basreliefPict() make a new
        // one at the next request.
        setBasreliefPict(TGraphicsBase());
        // Starting from the original keeps blurs from piling up: going from radius 10 to 5 blurs
        // the original by 5, not the already blurred picture. A radius of 0 shows the original
        // itself.
        if (!_unblurred.isNull())
            _hidden_pict.setImage(_unblurred);
        if (_blur > 0)
            _hidden_pict.blur(_hidden_pict.image().rect(), _blur, false);
    }
    // Each mesh is compared with the rectangle it was fitted to, so that only
    // a change of the source picture asks for new strokes.
    bool moved = false;
    if (!sourcePict(true).isNull()) {
        const QRectF r = _source_scene_rect();
        moved = (!_background.isNull() && !sameRect(_background->boundingRect(), backgroundRectOf(r)))
                || (!_validation.isNull() && !sameRect(_validation->boundingRect(), r));
    }
    // Either reason asks both meshes for new sources, and does so before the base class runs its
    // own pass below.
    if (pictureChanged || moved) {
        if (!_validation.isNull())
            _validation->setNeedRender(RenderSources);
        if (!_background.isNull())
            _background->setNeedRender(RenderSources);
    }
    LrSectionData::update_s();
}

// Makes the relief picture on first request and keeps it until update_s() drops it. That takes a
// current document to generate it; without one, or when generation yields nothing, nothing is kept
// and the next call tries again.
TPict HiddenLayerData::basreliefPict()
{
    if (ownBasreliefPict().isNull() && !_hidden_pict.isNull()) {
        const TGraphicsBase document = currentDocument();
        if (!document.isNull() && document->objectType() == DocumentType
            && dynamic_cast<DocumentData*>(document.vxGraphics::data())) {
            const TPict made = vDocument(document).generatePict(_hidden_pict);
            if (!made.isNull())
                setBasreliefPict(made);
        }
    }
    return TPict(ownBasreliefPict());
}

// ----------------------------------------------------------------- accessors

void HiddenLayerData::setHiddenPict(const TPict& picture)
{
    _hidden_pict = picture;
    if (!picture.isNull()) {
        // A picture that is already a child must not be added a second time.
        if (getChildIndex(picture) < 0)
            addChild(picture);
        // The next update pass starts again from this picture's own image.
        _unblurred = picture.image().copy();
    } else {
        // With no picture there is no original either, and writeData() then writes neither.
        _unblurred = QImage();
    }
    doChanged_s();
}

double HiddenLayerData::angle() const
{
    // The secret grid speaks for the layer in the getters for values that several grids share.
    return _secret.isNull() ? 0.0 : _secret->angle;
}

// The validation grid has to follow the secret grid's angle; the external grid has its own, set by
// setExtAngle().
void HiddenLayerData::setAngle(double value)
{
    setAngleOf(_secret, value);
    setAngleOf(_validation_grid, value);
    doChanged_s();
}

double HiddenLayerData::interval() const
{
    return _secret.isNull() ? 0.0 : _secret->interval;
}

// The interval is common to all three grids, so they are changed together.
void HiddenLayerData::setInterval(double value)
{
    setIntervalOf(_secret, value);
    setIntervalOf(_external, value);
    setIntervalOf(_validation_grid, value);
    doChanged_s();
}

double HiddenLayerData::thickness() const
{
    return _secret.isNull() ? 0.0 : _secret->multiplier;
}

void HiddenLayerData::setThickness(double value)
{
    setMultiplier(_secret, value);
    doChanged_s();
}

int HiddenLayerData::thicknessSmooth() const
{
    return _secret.isNull() ? 0 : _secret->smooth_width;
}

// Covers both grids of the background but not the validation grid. After build() with wizard data
// the two may differ, the external one being fixed at 10; the first call here makes them equal.
void HiddenLayerData::setThicknessSmooth(int value)
{
    setSmoothWidth(_secret, value);
    setSmoothWidth(_external, value);
    doChanged_s();
}

double HiddenLayerData::validationThickness() const
{
    return _validation_grid.isNull() ? 0.0 : _validation_grid->multiplier;
}

void HiddenLayerData::setValidationThickness(double value)
{
    setMultiplier(_validation_grid, value);
    doChanged_s();
}

double HiddenLayerData::convex() const
{
    return _secret.isNull() ? 0.0 : _secret->bsrf_rise;
}

void HiddenLayerData::setConvex(double value)
{
    setRise(_secret, value);
    doChanged_s();
}

int HiddenLayerData::smoothness() const
{
    return _secret.isNull() ? 0 : _secret->bsrf_smoothness;
}

void HiddenLayerData::setSmoothness(int value)
{
    setReliefSmoothness(_secret, value);
    doChanged_s();
}

void HiddenLayerData::setBlur(int value)
{
    // Nothing is blurred yet. Marking the hidden picture as changed is what leads update_s() to
    // redo the blur with the new radius; marking the layer alone would not touch the picture.
    _blur = value;
    if (!_hidden_pict.isNull())
        _hidden_pict->doChanged_s();
    doChanged_s();
}

// The trembling has no field of its own: it is the relief height of the external grid.
double HiddenLayerData::extTrembling() const
{
    return _external.isNull() ? 0.0 : _external->bsrf_rise;
}

void HiddenLayerData::setExtTrembling(double value)
{
    if (_external.isNull())
        return;
    // Any value but zero turns the relief on, with the source picture as its shape; zero turns it
    // off and leaves the stored height and picture alone.
    if (value != 0.0) {
        const TPict source = sourcePict(true);
        if (_external->basrelief_pict != source)
            _external->basrelief_pict = source;
        _external->enbl_basrelief = true;
        _external->bsrf_rise = value;
    } else {
        _external->enbl_basrelief = false;
    }
    _external->needBasrelief = true;
    _external->doChanged_s();
    doChanged_s();
}

bool HiddenLayerData::extIsSwitchedOn() const
{
    return !_external.isNull() && _external->isVisible();
}

void HiddenLayerData::setExtSwitchedOn(bool on)
{
    setVisibleOf(_external, on);
    doChanged_s();
}

double HiddenLayerData::extAngle() const
{
    return _external.isNull() ? 0.0 : _external->angle;
}

void HiddenLayerData::setExtAngle(double value)
{
    setAngleOf(_external, value);
    doChanged_s();
}

double HiddenLayerData::extThickness() const
{
    return _external.isNull() ? 0.0 : _external->multiplier;
}

void HiddenLayerData::setExtThickness(double value)
{
    setMultiplier(_external, value);
    doChanged_s();
}

int HiddenLayerData::extThreshold() const
{
    // Mirrors setExtThreshold(): a threshold of 100 is stored as an upper limit of 155 and read
    // back as 255 - 155 = 100.
    return _external.isNull() ? 0 : 255 - _external->uplimit;
}

void HiddenLayerData::setExtThreshold(int value)
{
    if (!_external.isNull()) {
        // Threshold 0 narrows the interval to 255 to 255, and 255 widens it to the full 0 to 255.
        // The value is not clamped here, so callers have to keep it in that range.
        _external->setBreakInterval(255 - value, 255);
        _external->doChanged_s();
    }
    doChanged_s();
}

// --------------------------------------------------------------- vHiddenLayer

vHiddenLayer::vHiddenLayer() = default;

vHiddenLayer::vHiddenLayer(const TPict& source, const TPict& hidden, const ZevuroDiziziProjectData* wizard)
    : TLrSection(new HiddenLayerData)
{
    hiddenData()->build(source, hidden, wizard);
}

// Makes a layer complete with default parts but no pictures. The flag tells readData() that these
// parts are throwaway and have to be cleared before the stored ones take their place.
TGraphicsPersistent vHiddenLayer::createInstance()
{
    auto* data = new HiddenLayerData;
    // The handle takes hold of the object before adoptParts() works on it.
    const vHiddenLayer layer(vxGraphics(static_cast<GraphicsData*>(data)));
    data->adoptParts();
    data->_factory_parts = true;
    return layer;
}

// Null for an empty handle and also for one that holds another kind of object. The accessors below
// rely on this one check.
HiddenLayerData* vHiddenLayer::hiddenData() const
{
    return isNull() ? nullptr : dynamic_cast<HiddenLayerData*>(static_cast<GraphicsData*>(_d));
}

TPict vHiddenLayer::hiddenPict() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->hiddenPict() : TPict();
}

TFreeMesh vHiddenLayer::backgroundMesh() const
{
    const HiddenLayerData* d = hiddenData();
    // A default-constructed TFreeMesh would bring a new mesh with it, so the empty answer is
    // spelled out with a typed nullptr.
    return d ? d->backgroundMesh() : TFreeMesh(static_cast<FreeMeshData*>(nullptr));
}

TFreeMesh vHiddenLayer::validationMesh() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->validationMesh() : TFreeMesh(static_cast<FreeMeshData*>(nullptr));
}

double vHiddenLayer::angle() const
{
    // Zero is also what the data returns when it has no secret grid, so a caller cannot tell the
    // two cases apart from the value.
    const HiddenLayerData* d = hiddenData();
    return d ? d->angle() : 0.0;
}

double vHiddenLayer::interval() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->interval() : 0.0;
}

double vHiddenLayer::thickness() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->thickness() : 0.0;
}

int vHiddenLayer::thicknessSmooth() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->thicknessSmooth() : 0;
}

double vHiddenLayer::validationThickness() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->validationThickness() : 0.0;
}

double vHiddenLayer::convex() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->convex() : 0.0;
}

int vHiddenLayer::smoothness() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->smoothness() : 0;
}

int vHiddenLayer::blur() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->blur() : 0;
}

double vHiddenLayer::extTrembling() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->extTrembling() : 0.0;
}

bool vHiddenLayer::extIsSwitchedOn() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->extIsSwitchedOn() : false;
}

double vHiddenLayer::extAngle() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->extAngle() : 0.0;
}

double vHiddenLayer::extThickness() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->extThickness() : 0.0;
}

int vHiddenLayer::extThreshold() const
{
    const HiddenLayerData* d = hiddenData();
    return d ? d->extThreshold() : 0;
}

// The setters are const because they change the data behind the handle, not the handle. Without
// hidden-layer data they do nothing and report nothing.
void vHiddenLayer::setHiddenPict(const TPict& value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setHiddenPict(value);
}

void vHiddenLayer::setAngle(double value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setAngle(value);
}

void vHiddenLayer::setInterval(double value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setInterval(value);
}

void vHiddenLayer::setThickness(double value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setThickness(value);
}

void vHiddenLayer::setThicknessSmooth(int value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setThicknessSmooth(value);
}

void vHiddenLayer::setValidationThickness(double value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setValidationThickness(value);
}

void vHiddenLayer::setConvex(double value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setConvex(value);
}

void vHiddenLayer::setSmoothness(int value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setSmoothness(value);
}

void vHiddenLayer::setBlur(int value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setBlur(value);
}

void vHiddenLayer::setExtTrembling(double value) const
{
    // Takes the source picture as it is at the time of the call, so the source has to be set
    // beforehand.
    if (HiddenLayerData* d = hiddenData())
        d->setExtTrembling(value);
}

void vHiddenLayer::setExtSwitchedOn(bool value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setExtSwitchedOn(value);
}

void vHiddenLayer::setExtAngle(double value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setExtAngle(value);
}

void vHiddenLayer::setExtThickness(double value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setExtThickness(value);
}

void vHiddenLayer::setExtThreshold(int value) const
{
    if (HiddenLayerData* d = hiddenData())
        d->setExtThreshold(value);
}
