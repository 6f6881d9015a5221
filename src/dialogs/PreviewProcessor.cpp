#include "dialogs/PreviewProcessor.h"

#include "geometry/vCurve.h"
#include "model/DebugLog.h"
#include "model/MaxLevelsCounter.h"
#include "model/RenderParameters.h"
#include "model/RenderingNotifications.h"
#include "model/StorageData.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QDebug>
#include <QDomDocument>
#include <QPainter>
#include <QThread>

#include <cmath>
#include <typeinfo>
#include <utility>

namespace {

const unsigned int StrokesGroupBit = 0x4000u;

// Halves round up, as the page pixel sizes are counted everywhere else.
qint64 roundHalfUp(double value)
{
    return qint64(std::floor(value + 0.5));
}

// What the copy takes apart from the stored form under `root` (itself
// included), group children in order: the curves, whose painting reads
// extras the stored form leaves out, and the templates, whose rendered
// strokes the stored form of the copy leaves out and whose children are
// therefore not walked.
void collectParts(const TGraphicsBase& root, QVector<CurveData*>& curves, QVector<StrokesTemplateData*>& templates)
{
    if (root.isNull())
        return;
    if (auto* strokesTemplate = dynamic_cast<StrokesTemplateData*>(root.data())) {
        templates.append(strokesTemplate);
        return;
    }
    if (auto* curve = dynamic_cast<CurveData*>(root.data()))
        curves.append(curve);
    if (auto* group = dynamic_cast<GraphicsGroupData*>(root.data())) {
        for (const TGraphicsBase& child : group->GraphicsGroupData::children())
            collectParts(child, curves, templates);
    }
}

// The curves under `root` alone, as collectParts finds them.
QVector<CurveData*> curvesUnder(const TGraphicsBase& root)
{
    QVector<CurveData*> curves;
    QVector<StrokesTemplateData*> templates;
    collectParts(root, curves, templates);
    return curves;
}

// What a curve's painting reads that the stored form leaves to the next
// render to make: its width function and its visible pieces.
struct StrokeExtras
{
    TGraphFunc function;
    QVector<QVector<double>> pieces;
};

QVector<StrokeExtras> strokeExtras(const QVector<CurveData*>& curves)
{
    QVector<StrokeExtras> extras(curves.size());
    for (int i = 0; i < curves.size(); ++i) {
        if (auto* function = dynamic_cast<CurveData*>(curves.at(i)->thicknessFunc().data()))
            extras[i].function = function->clone();
        extras[i].pieces = curves.at(i)->allAuxValues();
    }
    return extras;
}

// Gives the copy's curves what strokeExtras took from the document's, in
// the same order.
void applyExtras(const QVector<CurveData*>& curves, const QVector<StrokeExtras>& extras)
{
    for (int i = 0; i < curves.size() && i < extras.size(); ++i) {
        if (!extras.at(i).function.isNull())
            curves.at(i)->setThicknesFunc(extras.at(i).function);
        for (int set = 0; set < extras.at(i).pieces.size(); ++set)
            curves.at(i)->setAuxValues(set, extras.at(i).pieces.at(set));
    }
}

// One rendered stroke of a template for the copy. A plain curve (nearly
// every stroke) is copied at once sharing its storage; writing thousands of
// them out and reading them back kept the window waiting for seconds. Any
// other kind goes the way of the stored form.
struct StrokeCopy
{
    TGraphicsBase object;
    QDomElement element;
    QVector<StrokeExtras> extras;
};

StrokeCopy copyStroke(const TGraphicsBase& stroke, QDomDocument& document, StorageData* storage)
{
    StrokeCopy copy;
    const GraphicsData* data = stroke.data();
    if (typeid(*data) == typeid(CurveData)) {
        copy.object = static_cast<const CurveData*>(data)->sharedCopy();
        return copy;
    }
    copy.element = stroke->createDomElement(TObjects::typeToStr(stroke->objectType()), document, storage);
    copy.extras = strokeExtras(curvesUnder(stroke));
    return copy;
}

// The copied object of a stroke, its pieces made as a read curve's are;
// null when the stored form does not read.
TGraphicsBase takeStroke(StrokeCopy& copy, StorageData* storage)
{
    TGraphicsBase object = copy.object;
    if (object.isNull()) {
        const TGraphicsPersistent read = vEnvironment::readObject(copy.element, storage);
        if (!dynamic_cast<GraphicsBaseData*>(read.data()))
            return TGraphicsBase();
        object = TGraphicsBase(read);
        const QVector<CurveData*> curves = curvesUnder(object);
        if (curves.size() == copy.extras.size())
            applyExtras(curves, copy.extras);
    } else if (auto* curve = dynamic_cast<CurveData*>(object.data())) {
        curve->updateCurve();
    }
    copy = StrokeCopy();
    return object;
}

} // namespace

// What ends a painting early: a render asked for meanwhile, or the main
// renderer at work (it rebuilds what the preview shows, and asks for a new
// preview when it is done).
struct PreviewProcessor::Stops
{
    const std::atomic<bool>* stop = nullptr;
    const RenderingNotifications* renderer = nullptr;

    bool now() const
    {
        if (stop && stop->load())
            return true;
        if (renderer && renderer->anyOpen()) {
            qCDebug(debugLog).noquote() << "vEnvironment::isRenderingStarted()!!!";
            return true;
        }
        return false;
    }
};

// One painting: the copy of the document as taken on the GUI thread, read
// back and painted on the painting's own thread.
struct PreviewProcessor::Job
{
    QDomDocument document;
    // The stored form of everything but the templates' rendered strokes.
    QDomElement copy;
    // The copy's empty object, of the model's own kind.
    TGraphicsBase blank;
    // Of every curve of the stored form, in walk order.
    QVector<StrokeExtras> extras;
    // The rendered strokes of every template, by the template's object id
    // (the copy's template bears the same).
    QVector<QPair<quint32, QVector<StrokeCopy>>> strokes;
    QRectF page;
    double resolution = 0.0;
    QColor pageColor;
    const RenderingNotifications* renderer = nullptr;
    std::atomic<bool> stop{false};
    // Null when the painting stopped early or the copy could not be read.
    QImage picture;

    // Takes what the painting reads of `model`: its stored form without
    // pictures or rendered strokes, and the strokes apart.
    void take(const TGraphicsBase& model)
    {
        StorageData storage;
        storage.writePictures = false;
        storage.writeTemplateCurves = false;
        copy = model->createDomElement(QStringLiteral("preview"), document, &storage);
        blank = TGraphicsBase(vxGraphics(model->createData()));
        QVector<CurveData*> curves;
        QVector<StrokesTemplateData*> templates;
        collectParts(model, curves, templates);
        extras = strokeExtras(curves);
        // Strokes of other kinds are written as a template writes them.
        storage.compressCurves = true;
        strokes.resize(templates.size());
        for (int i = 0; i < templates.size(); ++i) {
            const QList<TGraphicsBase>& children = templates.at(i)->GraphicsGroupData::children();
            strokes[i].first = templates.at(i)->objectId();
            strokes[i].second.reserve(children.size());
            for (const TGraphicsBase& child : children) {
                if (!child.isNull())
                    strokes[i].second.append(copyStroke(child, document, &storage));
            }
        }
    }

    // Reads the copy back; false when it could not be read.
    bool build()
    {
        if (blank.isNull())
            return true;
        StorageData storage;
        if (!blank->readData(copy, &storage)) {
            qWarning("PreviewProcessor: the copy of the document could not be read");
            return false;
        }
        QVector<CurveData*> curves;
        QVector<StrokesTemplateData*> templates;
        collectParts(blank, curves, templates);
        if (curves.size() == extras.size())
            applyExtras(curves, extras);
        else
            qWarning("PreviewProcessor: the copy of the document holds other curves than the document");
        for (auto& entry : strokes) {
            // The model itself is read without entering the table.
            const TGraphicsBase read =
                storage.objects.contains(entry.first) ? TGraphicsBase(storage.objects.value(entry.first)) : blank;
            auto* strokesTemplate = dynamic_cast<StrokesTemplateData*>(read.data());
            if (!strokesTemplate || !templates.contains(strokesTemplate)) {
                qWarning("PreviewProcessor: a template of the document is missing from its copy");
                continue;
            }
            QList<TGraphicsBase> children;
            children.reserve(entry.second.size());
            for (StrokeCopy& stroke : entry.second) {
                const TGraphicsBase object = takeStroke(stroke, &storage);
                if (!object.isNull())
                    children.append(object);
            }
            strokesTemplate->append(children);
            strokesTemplate->assignOwner(read);
        }
        return true;
    }

    void run()
    {
        const bool read = build();
        extras.clear();
        strokes.clear();
        copy = QDomElement();
        document = QDomDocument();
        if (read)
            picture = paintPage(blank, page, resolution, pageColor, &stop, renderer);
        // Released with the job on the GUI thread, where the reader put the
        // kinds that have a thread.
        TObjects::moveToGuiThread(blank);
    }
};

PreviewProcessor::PreviewProcessor(QObject* parent) : QObject(parent) {}

PreviewProcessor::~PreviewProcessor()
{
    if (_running) {
        _job->stop = true;
        _running->wait();
        delete _running;
    }
}

QSize PreviewProcessor::imageSize(const QRectF& page, double pixelsPerMM)
{
    const double wide = page.width() * pixelsPerMM;
    const double high = page.height() * pixelsPerMM;
    // A page the size of the picture limits times a resolution still fits
    // comfortably; anything past that (or not a number) is no page.
    const double limit = 1e12;
    if (!(wide > 0 && wide < limit && high > 0 && high < limit))
        return QSize();
    const qint64 w = roundHalfUp(wide);
    const qint64 h = roundHalfUp(high);
    if (w <= 0 || h <= 0)
        return QSize();
    // The shorter side of a page of extreme proportion still gets a pixel.
    if (w > h)
        return QSize(LongSide, int(std::max<qint64>(1, h * LongSide / w)));
    return QSize(int(std::max<qint64>(1, w * LongSide / h)), LongSide);
}

QTransform PreviewProcessor::pageTransform(const QRectF& page, double pixelsPerMM, const QSize& image)
{
    const double w = double(roundHalfUp(page.width() * pixelsPerMM));
    const double h = double(roundHalfUp(page.height() * pixelsPerMM));
    QTransform toImage;
    if (w > 0 && h > 0)
        toImage = QTransform::fromScale(image.width() / w, image.height() / h);
    return QTransform::fromScale(pixelsPerMM, pixelsPerMM) * toImage;
}

bool PreviewProcessor::acceptObject(vxGraphics& object)
{
    if (!object.isNull() && (object->objectType() & StrokesGroupBit))
        _groups.append(TStrokesGroup(object));
    return false;
}

void PreviewProcessor::render()
{
    vGLWidget* view = vEnvironment::glWidget();
    if (!view) {
        render(vDocument(), QColor());
        return;
    }
    render(view->document(), view->background.pageColor());
}

void PreviewProcessor::render(const vDocument& document, const QColor& pageColor)
{
    if (_running) {
        // The copy being painted is out of date: stop it, and paint a new
        // copy once it has ended.
        _job->stop = true;
        _again = [this, document, pageColor] { _start(document, pageColor); };
        return;
    }
    _start(document, pageColor);
}

void PreviewProcessor::cancel()
{
    _again = nullptr;
    if (!_running)
        return;
    _job->stop = true;
    _discard = true;
}

void PreviewProcessor::_start(const vDocument& document, const QColor& pageColor)
{
    qCDebug(debugLog).noquote() << "   preview run.....";
    _groups.clear();
    _model = document.isNull() ? TGraphicsBase() : document.model();
    if (document.isNull()) {
        qCDebug(debugLog).noquote() << "   preview done.";
        return;
    }
    auto job = std::make_shared<Job>();
    job->page = document->boundingRect();
    job->resolution = document.resolutionPXMm();
    // A page without area gives nothing to show: the picture of the last
    // page stays rather than a picture of no size.
    if (imageSize(job->page, job->resolution).isEmpty()) {
        qCDebug(debugLog).noquote() << "   preview done.";
        return;
    }
    job->pageColor = pageColor;
    job->renderer = &RenderingNotifications::of(vEnvironment::instance());
    // Pictures are not painted, only what was built from them.
    if (!_model.isNull())
        job->take(_model);

    QThread* thread = QThread::create([job] { job->run(); });
    thread->setObjectName(QStringLiteral("preview"));
    // The copy is read and painted on that thread.
    if (auto* owner = dynamic_cast<QObject*>(job->blank.data()))
        owner->moveToThread(thread);
    connect(thread, &QThread::finished, this, &PreviewProcessor::_finished);
    _job = job;
    _running = thread;
    thread->start(QThread::LowPriority);
}

void PreviewProcessor::_finished()
{
    if (!_running)
        return;
    _running->wait();
    delete _running;
    _running = nullptr;
    const std::shared_ptr<Job> job = std::move(_job);
    const bool discarded = std::exchange(_discard, false);
    if (_again) {
        const std::function<void()> again = std::move(_again);
        _again = nullptr;
        again();
        return;
    }
    if (discarded || job->picture.isNull())
        return;
    _image = job->picture;
    qCDebug(debugLog).noquote() << "   preview done.";
    emit updatePreview(_image);
}

QImage PreviewProcessor::paintPage(const TGraphicsBase& model, const QRectF& page, double pixelsPerMM,
                                   const QColor& pageColor, const std::atomic<bool>* stop,
                                   const RenderingNotifications* renderer)
{
    const QSize size = imageSize(page, pixelsPerMM);
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull()) {
        qWarning("PreviewProcessor: no memory for the preview picture");
        return image;
    }
    image.fill(pageColor.isValid() ? pageColor : QColor(Qt::white));
    Stops stops;
    stops.stop = stop;
    stops.renderer = renderer ? renderer : &RenderingNotifications::of(vEnvironment::instance());
    bool whole = true;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(pageTransform(page, pixelsPerMM, size));
        RenderParameters params;
        if (!model.isNull()) {
            if (TObjects::isSection(model->objectType()))
                whole = _render_section(TLrSection(model), &painter, &params, stops);
            else
                whole = _render_group(TGraphicsGroup(model), &painter, &params, stops);
        }
    }
    return whole ? image : QImage();
}

bool PreviewProcessor::_render_section(TLrSection section, QPainter* painter, RenderParameters* params,
                                       const Stops& stops)
{
    if (!section.isFusionTemplates() || params->templateIndex >= 0)
        return _render_group(TGraphicsGroup(section), painter, params, stops);
    MaxLevelsCounter counter;
    section->iterate(&counter);
    for (int i = 0; i < counter.levels; ++i) {
        if (stops.now())
            return false;
        RenderParameters pass;
        pass.templateIndex = i;
        if (!_render_group(TGraphicsGroup(section), painter, &pass, stops))
            return false;
    }
    return true;
}

bool PreviewProcessor::_render_group(TGraphicsGroup group, QPainter* painter, RenderParameters* params,
                                     const Stops& stops)
{
    auto* data = dynamic_cast<GraphicsGroupData*>(group.vxGraphics::data());
    if (!data)
        return true;
    const QList<TGraphicsBase> children = data->children();
    for (const TGraphicsBase& child : children) {
        if (child.isNull()) {
            qWarning().noquote() << "base.isNull()" << TObjects::typeToStr(0);
            continue;
        }
        if (!child->isVisibleInOwners())
            continue;
        if (stops.now())
            return false;
        painter->save();
        painter->setTransform(child->transform(), true);
        child->renderTo(painter, params);
        painter->restore();
    }
    return true;
}
