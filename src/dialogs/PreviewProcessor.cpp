#include "dialogs/PreviewProcessor.h"

#include "model/DebugLog.h"
#include "model/MaxLevelsCounter.h"
#include "model/RenderParameters.h"
#include "model/RenderingNotifications.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "view/ViewClock.h"
#include "view/vGLWidget.h"

#include <QDebug>
#include <QPainter>

#include <cmath>

namespace {

const unsigned int StrokesGroupBit = 0x4000u;
// A progressive picture at most this often while painting.
const qint64 ProgressIntervalMs = 100;

// Halves round up, as the page pixel sizes are counted everywhere else.
qint64 roundHalfUp(double value)
{
    return qint64(std::floor(value + 0.5));
}

bool mainRenderRunning()
{
    return RenderingNotifications::of(vEnvironment::instance()).anyOpen();
}

} // namespace

PreviewProcessor::PreviewProcessor(QObject* parent) : QObject(parent) {}

PreviewProcessor::~PreviewProcessor() = default;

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
    qCDebug(debugLog).noquote() << "   preview run.....";
    vGLWidget* view = vEnvironment::glWidget();
    const vDocument document = view ? view->document() : vDocument();
    _groups.clear();
    _model = document.isNull() ? TGraphicsBase() : document.model();
    if (document.isNull()) {
        qCDebug(debugLog).noquote() << "   preview done.";
        return;
    }
    const QRectF page = document->boundingRect();
    const double resolution = document.resolutionPXMm();
    const QSize size = imageSize(page, resolution);
    // A page without area gives nothing to show: the picture of the last
    // page stays rather than a picture of no size.
    if (size.isEmpty()) {
        qCDebug(debugLog).noquote() << "   preview done.";
        return;
    }

    // A new picture each time: the form may still show the previous one.
    _image = QImage(size, QImage::Format_ARGB32);
    if (_image.isNull()) {
        qWarning("PreviewProcessor::render: no memory for the preview picture");
        return;
    }
    const QColor page_color = view->background.pageColor();
    _image.fill(page_color.isValid() ? page_color : QColor(Qt::white));

    {
        QPainter painter(&_image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(pageTransform(page, resolution, size));
        RenderParameters params;
        _clock = ViewClock::now();
        if (!_model.isNull()) {
            if (TObjects::isSection(_model->objectType()))
                _render_section(TLrSection(_model), &painter, &params);
            else
                _render_group(TGraphicsGroup(_model), &painter, &params);
        }
    }
    qCDebug(debugLog).noquote() << "   preview done.";
    emit updatePreview(_image);
}

void PreviewProcessor::_render_section(TLrSection section, QPainter* painter, RenderParameters* params)
{
    if (!section.isFusionTemplates() || params->templateIndex >= 0) {
        _render_group(TGraphicsGroup(section), painter, params);
        return;
    }
    MaxLevelsCounter counter;
    section->iterate(&counter);
    for (int i = 0; i < counter.levels; ++i) {
        if (mainRenderRunning())
            break;
        RenderParameters pass;
        pass.templateIndex = i;
        if (!_render_group(TGraphicsGroup(section), painter, &pass))
            break;
    }
}

bool PreviewProcessor::_render_group(TGraphicsGroup group, QPainter* painter, RenderParameters* params)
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
        if (mainRenderRunning()) {
            qCDebug(debugLog).noquote() << "vEnvironment::isRenderingStarted()!!!";
            return false;
        }
        painter->save();
        painter->setTransform(child->transform(), true);
        child->renderTo(painter, params);
        painter->restore();
        const qint64 now = ViewClock::now();
        if (now - _clock > ProgressIntervalMs) {
            emit updatePreview(_image);
            _clock = now;
        }
    }
    return true;
}
