/*
 * Paints a small picture of the default strokes and lets a click switch them off and on. The
 * strokes arrive by signal from the environment and are kept here; a click sends either an empty
 * set or the kept strokes back to it. paintEvent() draws from the kept strokes and the suspended
 * flag, so both must be right before a repaint.
 */
#include "dialogs/PreviewCurrentStrokesForm.h"

#include "model/RenderParameters.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"

#include <QPainter>

namespace {

const double ShownOpacity = 0.8;
const double SuspendedOpacity = 0.3;

} // namespace

PreviewCurrentStrokesForm::PreviewCurrentStrokesForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewCurrentStrokesForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(40, 40);
    // These names are matched at run time: a renamed signal or slot still compiles and the
    // connection just fails with a warning.
    connect(vEnvironment::instance(), SIGNAL(defaultStrokesChanged(TGraphicsBase)), this,
            SLOT(_default_strokes_changed(TGraphicsBase)));
}

PreviewCurrentStrokesForm::~PreviewCurrentStrokesForm() = default;

void PreviewCurrentStrokesForm::_default_strokes_changed(const TGraphicsBase& strokes)
{
    // An empty announcement keeps the last strokes, so that there is something to draw dimmed and
    // to hand back later.
    if (!strokes.isNull()) {
        _strokes = strokes;
        _suspended = false;
    }
    repaint();
}

void PreviewCurrentStrokesForm::_clear_preview()
{
    if (!_strokes.isNull())
        return;
    QPainter painter(this);
    painter.setPen(Qt::transparent);
    painter.setBrush(Qt::transparent);
    painter.drawRect(rect());
}

void PreviewCurrentStrokesForm::paintEvent(QPaintEvent*)
{
    _clear_preview();
    if (_strokes.isNull())
        return;
    TGraphicsBase preview;
    RenderParameters params;
    if (!_strokes->getPreviewPict(preview, &params))
        return;
    const auto* picture = dynamic_cast<const PictData*>(preview.data());
    if (!picture)
        return;

    const int w = width();
    const int h = height();
    QPainter painter(this);
    // High-quality antialiasing is what plain antialiasing gives in Qt 5.15.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.setOpacity(_suspended ? SuspendedOpacity : ShownOpacity);
    painter.drawRoundedRect(QRectF(0, 0, w, h), 5, 5);

    painter.setOpacity(_suspended ? SuspendedOpacity : 1.0);
    // Two pixels of the white ground stay free on each side: 40 by 40 leaves 36 by 36.
    const QRect target(2, 2, w - 4, h - 4);
    if (target.isEmpty())
        return;
    auto fit = [&](const QImage& image) {
        return image.scaled(target.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };
    painter.drawImage(target, fit(picture->image()));
    if (_suspended) {
        painter.setOpacity(1.0);
        painter.drawImage(target, fit(QImage(QStringLiteral(":/images/resources/pause.png"))));
    }
}

void PreviewCurrentStrokesForm::mouseReleaseEvent(QMouseEvent*)
{
    // Flipped before the call, because an announcement sent during it repaints with this flag.
    _suspended = !_suspended;
    vEnvironment::setDefaultStrokes(_suspended ? TGraphicsPersistent() : TGraphicsPersistent(_strokes));
}
