/*
 * Start replays the current document's model through a QPainter onto a recording paint device, so
 * the result is a list of filled outlines in page pixels instead of an image. The click handler
 * makes a record, renderPreview fills it by walking the model's children, and the recorded paths
 * become black items in the scene, fitted into the view. The recording engine sits between the
 * two: the painter hands it state changes and shapes, and it turns them into outlines. Separately,
 * an application-wide event filter tracks Alt and turns wheel steps over the scene into zoom.
 */
#include "project/GraphWinForm.h"

#include "geometry/LengthUnits.h"
#include "model/DebugLog.h"
#include "model/MaxLevelsCounter.h"
#include "model/RenderParameters.h"
#include "model/RenderingNotifications.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "model/vxObjectAcceptor.h"
#include "view/vGLWidget.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QOpenGLWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const unsigned int StrokesGroupBit = 0x4000u;

// A paint device that keeps, instead of pixels, the filled outline of
// everything painted on it in device coordinates: a filled shape as it is,
// a stroked one as the outline of its stroke.
class PathRecorderEngine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating any of them, so shapes arrive in logical
    // coordinates and the engine applies the transform itself.
    PathRecorderEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // The painter reports only what changed since the last call, so the transform, pen and brush
    // are cached here for the drawing calls that follow.
    void updateState(const QPaintEngineState& state) override
    {
        const QPaintEngine::DirtyFlags flags = state.state();
        if (flags & QPaintEngine::DirtyTransform)
            _transform = state.transform();
        if (flags & QPaintEngine::DirtyPen)
            _pen = state.pen();
        if (flags & QPaintEngine::DirtyBrush)
            _brush = state.brush();
    }

    // One call can append two paths, the fill first and then the stroke, so the list keeps
    // painting order. Fully transparent pens and brushes leave nothing.
    void drawPath(const QPainterPath& path) override
    {
        if (_brush.style() != Qt::NoBrush && _brush.color().alpha() > 0)
            keep(_transform.map(path));
        if (_pen.style() != Qt::NoPen && _pen.color().alpha() > 0) {
            QPainterPathStroker stroker(_pen);
            // A cosmetic pen is one device pixel wide whatever the transform.
            if (_pen.isCosmetic() || _pen.widthF() <= 0) {
                // Here the path is mapped first and stroked afterwards, so scaling doesn't touch
                // the width; a zero width counts as 1 pixel.
                stroker.setWidth(_pen.widthF() > 0 ? _pen.widthF() : 1.0);
                keep(stroker.createStroke(_transform.map(path)));
            } else {
                // This width is in logical units, so the outline is made first and scaled with the
                // shape: a pen of width 2 under a scale of 3 gives a band 6 pixels wide.
                keep(_transform.map(stroker.createStroke(path)));
            }
        }
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count < 2)
            return;
        QPainterPath path;
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        // A polyline is open and has no interior to fill. The brush is put aside for this one call
        // and must come back, because updateState won't send it again until it changes.
        if (mode == PolylineMode) {
            const QBrush brush = _brush;
            _brush = Qt::NoBrush;
            drawPath(path);
            _brush = brush;
            return;
        }
        path.closeSubpath();
        drawPath(path);
    }

    // Pixmaps and images have no outline to keep, so they leave no trace in the record.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}

    QList<QPainterPath> paths;

private:
    void keep(const QPainterPath& path)
    {
        if (!path.isEmpty())
            paths.append(path);
    }

    QTransform _transform;
    QPen _pen;
    QBrush _brush;
};

class PathRecorder : public QPaintDevice
{
public:
    PathRecorder(const QSize& size, double dpi) : _size(size), _dpi(dpi) {}

    // The method is const in QPaintDevice but must return a modifiable engine, which is why the
    // engine is a mutable member.
    QPaintEngine* paintEngine() const override { return &_engine; }
    QList<QPainterPath>& paths() { return _engine.paths; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return _size.width();
        case PdmHeight: return _size.height();
        case PdmWidthMM: return qRound(LengthUnits::millimetresForPixels(_size.width(), _dpi));
        case PdmHeightMM: return qRound(LengthUnits::millimetresForPixels(_size.height(), _dpi));
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return qRound(_dpi);
        // Recorded units are plain device pixels with a ratio of 1; the scaled variant below is
        // that same 1 times Qt's fixed factor.
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize _size;
    double _dpi;
    mutable PathRecorderEngine _engine;
};

// What one preview run gathers: the model painted, its strokes groups and
// the shapes collected while painting it.
class PreviewRecord : public vxObjectAcceptor
{
public:
    // Called for objects met while the model is iterated; it keeps those with the strokes bit and
    // answers false for every object, matching or not.
    bool acceptObject(vxGraphics& object) override
    {
        if (!object.isNull() && (object->objectType() & StrokesGroupBit))
            groups.append(TGraphicsBase(object));
        return false;
    }

    TGraphicsBase model;
    QList<TGraphicsBase> groups;
    QElapsedTimer clock;
    QList<QPainterPath> paths;
};

// Paints the direct children of a group in list order; a model that isn't a group paints nothing.
// The painter must already carry the page scale, since child transforms are combined with it.
void paintChildren(const TGraphicsBase& model, QPainter& painter, RenderParameters& params)
{
    const auto* group = dynamic_cast<GraphicsGroupData*>(model.vxGraphics::data());
    if (!group)
        return;
    vEnvironment* hub = vEnvironment::instance();
    const QList<TGraphicsBase> children = group->children();
    for (const TGraphicsBase& child : children) {
        if (child.isNull()) {
            qWarning().noquote() << "base.isNull()" << TObjects::typeToStr(0);
            continue;
        }
        if (!child->isVisibleInOwners())
            continue;
        // Checked before each child, so a rendering that opens midway stops the walk; what was
        // painted so far stays recorded.
        if (RenderingNotifications::of(hub).anyOpen()) {
            qCDebug(debugLog) << "vEnvironment::isRenderingStarted()!!!";
            return;
        }
        // The child's transform is multiplied onto the current one, so without save and restore
        // each sibling would inherit the transforms of those before it.
        painter.save();
        painter.setTransform(child->transform(), true);
        child->renderTo(&painter, &params);
        painter.restore();
    }
}

// Leaves the record's paths untouched when there is no view, document or model, or when the page
// rounds to zero pixels; the caller then sees an empty list.
void renderPreview(PreviewRecord& record)
{
    record.clock.start();
    vGLWidget* view = vEnvironment::glWidget();
    const vDocument document = view ? view->document() : vDocument();
    record.groups.clear();
    record.model = document.isNull() ? TGraphicsBase() : document.model();
    if (record.model.isNull())
        return;
    record.model->iterate(&record);

    // The page in pixels at the document's resolution: its bounds are in
    // points, so pixels per point scale it.
    const QRectF bounds = document->boundingRect();
    // For example, a page of 595 by 842 points at 2 pixels per point gives a device of 1190 by
    // 1684 pixels.
    const double resolution = document.resolution();
    const QSize size(qRound(bounds.width() * resolution), qRound(bounds.height() * resolution));
    if (size.isEmpty())
        return;
    // Declared before the painter so that it outlives it on every way out.
    PathRecorder recorder(size, document.resolutionDPI());
    const CurrentDocumentScope scope(document);
    QPainter painter(&recorder);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(QTransform::fromScale(resolution, resolution));

    RenderParameters params;
    params.vectorOutput = false;
    params.buildPreviews = false;
    params.detail = 1.0;
    params.previewHeight = 256;
    params.background = Qt::transparent;
    params.coarseSteps = false;
    params.templateIndex = -1;
    params.paperColor = QColor(0xff, 0xff, 0xff, 0xff);
    params.exporting = false;

    const unsigned int type = record.model->objectType();
    const TLrSection section(record.model);
    // A fusion section is painted once per level, with templateIndex running from 0 to levels - 1:
    // three levels give passes 0, 1 and 2. Any other model gets a single pass with the index left
    // at -1.
    if (TObjects::isSection(type) && section.isFusionTemplates() && params.templateIndex < 0) {
        MaxLevelsCounter counter;
        record.model->iterate(&counter);
        for (int level = 0; level < counter.levels; ++level) {
            if (RenderingNotifications::of(vEnvironment::instance()).anyOpen())
                break;
            params.templateIndex = level;
            paintChildren(record.model, painter, params);
        }
    } else {
        paintChildren(record.model, painter, params);
    }
    // Painting is closed before the paths are taken. The copy in the record survives the recorder,
    // which is destroyed on return.
    painter.end();
    record.paths = recorder.paths();
    qCDebug(debugLog).noquote() << "   preview done, elapsed: " << record.clock.elapsed();
}

} // namespace

void Ui::GraphWinForm::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("GraphWinForm"));
    form->resize(617, 508);
    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    graphicsView = new QGraphicsView(form);
    graphicsView->setObjectName(QStringLiteral("graphicsView"));
    graphicsView->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                 | QPainter::SmoothPixmapTransform);
    graphicsView->setCacheMode(QGraphicsView::CacheBackground);
    verticalLayout->addWidget(graphicsView);
    startButton = new QPushButton(form);
    startButton->setObjectName(QStringLiteral("startButton"));
    verticalLayout->addWidget(startButton);

    form->setWindowTitle(QCoreApplication::translate("GraphWinForm", "QGraphicsView"));
    startButton->setText(QCoreApplication::translate("GraphWinForm", "Start"));
    // Has to come after the widgets are created and named: it links on_startButton_clicked to the
    // child whose object name is startButton.
    QMetaObject::connectSlotsByName(form);
}

GraphWinForm::GraphWinForm(QWidget* parent) : QWidget(parent)
{
    _scene = new QGraphicsScene(this);
    setupUi(this);
    graphicsView->setScene(_scene);
    graphicsView->setRenderHint(QPainter::Antialiasing);

    // The surface format is set before the widget is first shown, because its OpenGL context is
    // created from it then. The view takes ownership of the viewport.
    auto* viewport = new QOpenGLWidget;
    QSurfaceFormat format = viewport->format();
    format.setStencilBufferSize(8);
    format.setSamples(4);
    viewport->setFormat(format);
    graphicsView->setViewport(viewport);
    graphicsView->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);

    _scene->setBackgroundBrush(QBrush(Qt::white, Qt::SolidPattern));
    // Installed on the application, the filter sees events of other windows too, hence the checks
    // on the watched object in eventFilter.
    qApp->installEventFilter(this);
}

GraphWinForm::~GraphWinForm()
{
    qApp->removeEventFilter(this);
}

// Climbs the parent chain, so children at any depth count as own; null gives false.
bool GraphWinForm::isOwn(QObject* object) const
{
    for (QObject* o = object; o; o = o->parent()) {
        if (o == this)
            return true;
    }
    return false;
}

bool GraphWinForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Keys meant for other windows pass untouched.
        if (isOwn(watched) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) {
            _alt_pressed = true;
            return true;
        }
        return false;
    case QEvent::KeyRelease:
        // A held key can send repeated releases; they must not clear the flag while Alt is still
        // down.
        if (static_cast<QKeyEvent*>(event)->isAutoRepeat())
            return false;
        _alt_pressed = false;
        // Only the form's own releases are taken: a tool elsewhere still
        // sees its modifier let go.
        return isOwn(watched);
    case QEvent::GraphicsSceneMouseMove:
        if (watched == _scene)
            _mouse_moved = true;
        return false;
    case QEvent::GraphicsSceneWheel: {
        if (watched != _scene || !_alt_pressed)
            return false;
        auto* wheel = static_cast<QGraphicsSceneWheelEvent*>(event);
        const double delta = wheel->delta();
        // Zooms only when two steps in a row share a direction. With deltas 120, 120, -120, -120
        // the second and fourth zoom, while the first and third are just remembered. The event is
        // swallowed in both cases, so the view doesn't scroll.
        if ((_last_delta > 0 && delta > 0) || (_last_delta < 0 && delta < 0))
            _increase_zoom_to(delta, wheel->scenePos());
        _last_delta = delta;
        wheel->accept();
        return true;
    }
    default:
        return false;
    }
}

// Only the sign of delta matters: each step changes the scale by a tenth, so 1.0 goes to 1.1 and
// back to 0.99. The scale stays within 0.0001 and 10000.
void GraphWinForm::_increase_zoom_to(double delta, const QPointF&)
{
    // The anchor must be set before the transform, which uses it to keep the point under the mouse
    // in place; it returns to the centre afterwards.
    graphicsView->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    double s = graphicsView->transform().m11();
    s = delta > 0 ? s + s / 10.0 : s - s / 10.0;
    s = std::max(0.0001, std::min(10000.0, s));
    graphicsView->setTransform(QTransform::fromScale(s, s));
    graphicsView->setTransformationAnchor(QGraphicsView::AnchorViewCenter);
}

void GraphWinForm::on_startButton_clicked()
{
    auto record = std::make_unique<PreviewRecord>();
    renderPreview(*record);
    QRectF bounds;
    {
        const QSignalBlocker blocker(_scene);
        for (const QPainterPath& path : qAsConst(record->paths)) {
            // Strokes were already turned into outlines, so filling without a pen shows them at
            // their true width.
            _scene->addPath(path, QPen(Qt::NoPen), QBrush(Qt::black, Qt::SolidPattern));
            bounds = bounds.united(path.boundingRect());
        }
    }
    // The scene's own signals were held back: the view learns of the new
    // extent here, or its scroll range would keep the fit from centring.
    if (!bounds.isEmpty())
        graphicsView->setSceneRect(_scene->itemsBoundingRect());
    // If nothing was recorded, bounds is null and fitInView leaves the view as it was.
    graphicsView->fitInView(bounds, Qt::KeepAspectRatio);
}
