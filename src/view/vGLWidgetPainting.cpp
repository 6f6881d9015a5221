// GL set-up, resizing and the paint of the view.

#include "view/vGLWidget.h"

#include "geometry/GlFunctions.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "view/PaintParams.h"
#include "view/TemplateSelectionFinder.h"
#include "view/ViewClock.h"
#include "view/vGLRuler.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

// The selection highlight of the settings (organisation-wide, where the
// preferences write it as a colour value); an invalid colour when the stored
// value is no colour.
QColor selectedColor()
{
    // The stored value is tried in three forms: a QColor, then a number holding alpha, red, green
    // and blue, then text such as a colour name or #a4cdfd. The number has to be tried before the
    // text, because a string of digits converts to a number but is no colour name.
    const QSettings settings(QStringLiteral("quillion_config"));
    const QVariant value = settings.value(QStringLiteral("selected_color"), QColor(0xa4, 0xcd, 0xfd));
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    bool number = false;
    const uint rgba = value.toUInt(&number);
    if (number)
        return QColor::fromRgba(rgba);
    const QColor named(value.toString());
    return named.isValid() ? named : QColor();
}

// Both quads given to quadToQuad need their corners in the same order, here clockwise from the top
// left. A QPolygonF built straight from a rectangle repeats the first point as a fifth, while
// quadToQuad accepts exactly four.
QPolygonF corners(const QRectF& r)
{
    return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

} // namespace

// Qt calls this with the context current, and again when the widget gets a new context, so each
// step has to bear repetition. The view numbers go back to their defaults and connectHub returns
// early the second time.
void vGLWidget::initializeGL()
{
    initializeOpenGLFunctions();
    _alt_zoom = false;
    _rendering = false;
    _view_x = 0;
    _view_y = 0;
    _view_zoom = 1.0;
    connectHub();
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Installing the same filter object again only moves it to the front of the list, so a
    // repeated set-up does not filter an event twice.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    if (context())
        glClearColor(1, 1, 1, 1);
}

void vGLWidget::connectHub()
{
    // Made once however often the context is created again, so that every
    // hub signal arrives once.
    if (_hub_connected)
        return;
    _hub_connected = true;
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::selectionChangedDetails, this, &vGLWidget::_selection_changed);
    connect(hub, &vEnvironment::updateWorkspace, this, &vGLWidget::_update_workspace);
    connect(hub, &vEnvironment::renderingBegin, this, &vGLWidget::_render_started);
    connect(hub, &vEnvironment::renderingProgress, this, &vGLWidget::_render_progress);
    connect(hub, &vEnvironment::renderingFinished, this, &vGLWidget::_render_finished);
    connect(hub, &vEnvironment::unselectAll, this, &vGLWidget::unselectAll);
    connect(hub, &vEnvironment::setSelectedRequest, this, &vGLWidget::setSelected);
    connect(hub, &vEnvironment::selectionChangedDetailsRequest, this,
            &vGLWidget::_selection_changed_details_request);
    connect(hub, &vEnvironment::setActiveLayerRequest, this, &vGLWidget::setActiveLayer);
    connect(hub, &vEnvironment::measurementChanged, this, &vGLWidget::_measurement_changed);
}

// Keeps the middle of the view in place by shifting it by half of the size change, measured in
// model units because translate works before the scale. At zoom 2, growing from 400 to 600 pixels
// is 200 to 300 units, so the shift is (200 - 300) * -0.5 = 50 units, or 100 pixels. A view
// transform without an inverse is left alone.
void vGLWidget::resizeGL(int w, int h)
{
    bool invertible = false;
    const QTransform inverse = _view_transform.inverted(&invertible);
    if (!invertible)
        return;
    const QRectF now = inverse.mapRect(QRectF(0, 0, w, h));
    // The rectangle of the last paint: null before the first, which counts
    // as no size at all.
    const QRect before = inverse.mapRect(_last_widget_rect);
    const double oldWidth = before.right() - before.left() + 1;
    const double oldHeight = before.bottom() - before.top() + 1;
    _view_transform.translate((oldWidth - now.width()) * -0.5, (oldHeight - now.height()) * -0.5);
}

// Draws an object that is not reached through its parents' paint. The product applies the left
// transform first: from the object to the outermost coordinates, then whatever the painter already
// had, usually the view. The painter gets its old transform back, so calls can follow each other.
void vGLWidget::paintWithTransform(const TGraphicsBase& object, PaintParams* params)
{
    QPainter* painter = params->painter;
    const QTransform previous = painter->transform();
    painter->setTransform(object->transformTo(TGraphicsBase()) * previous);
    object->paintGl(params);
    painter->setTransform(previous);
}

void vGLWidget::paintEvent(QPaintEvent*)
{
    // While painting is on hold (a read replacing the page, the workspace
    // being laid out) the only paints that still arrive are the ones the GL
    // widget sends itself on every resize; each would draw the whole page
    // for a frame nobody sees. Lifting the hold asks for one paint.
    if (!updatesEnabled())
        return;
    QPainter painter(this);
    // Antialiasing is the high-quality kind already in this Qt.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const int w = width();
    const int h = height();

    // With this flag the view transform is computed anew on each paint, so a pan or zoom made in
    // between is overwritten. The two axes are scaled separately: bounds of 100 by 50 without
    // margin in a 200 by 200 widget give factors 2 and 4.
    if (_widget_flags & FitDocument) {
        const TGraphicsBase root = model();
        if (!root.isNull()) {
            const double m = _adjust_fit;
            const QRectF r = root->boundingRect().adjusted(-m, -m, m, m);
            QTransform fit;
            // A model without extent leaves the view where it was.
            if (r.width() > 0 && r.height() > 0
                && QTransform::quadToQuad(corners(r), corners(QRectF(0, 0, w, h)), fit))
                _view_transform = fit;
        }
    }

    painter.setTransform(_view_transform);
    QOpenGLContext* gl_context = context();
    QOpenGLFunctions_2_1* gl = glFunctionsOf(gl_context);
    // QPainter keeps its own idea of the GL state, so raw GL calls have to stay between
    // beginNativePainting and endNativePainting.
    painter.beginNativePainting();
    // Raw calls act on whichever context is current, so they are skipped unless that is the one of
    // this widget.
    if (gl && gl_context == QOpenGLContext::currentContext()) {
        gl->glViewport(0, 0, w, h);
        gl->glMatrixMode(GL_PROJECTION);
        gl->glLoadIdentity();
        // Bottom is h and top is 0, which makes y grow downwards as it does for QPainter.
        gl->glOrtho(0, w, h, 0, 1, -1);
        gl->glMatrixMode(GL_MODELVIEW);
        gl->glEnable(GL_MULTISAMPLE);
    }
    painter.endNativePainting();

    PaintParams params;
    params.context = gl_context;
    // Only the horizontal factor is passed on; under FitDocument the vertical one can differ.
    params.scale = _view_transform.m11();
    params.selectionFrame = true;
    params.devicePixelRatio = devicePixelRatio();
    params.painter = &painter;

    // A paint that starts while events are processed inside another one
    // only sets the GL state.
    if (_painting)
        return;

    QPainterPath clip;
    // The path is read through the painter's current transform, so the scene rectangle is given in
    // model coordinates and follows pan and zoom.
    clip.addRect(sceneRect());
    painter.setClipPath(clip, Qt::ReplaceClip);

    if (!background.isNull())
        background->paintGl(&params);

    // resizeGL measures the next size change against this rectangle.
    _last_widget_rect = QRect(0, 0, w, h);
    // Raised before the model is touched and lowered at the very end. A return added in between
    // would leave it set, and each later paint would stop at the check above.
    _painting = true;

    const TGraphicsBase root = model();
    if (!root.isNull()) {
        TemplateSelectionFinder finder;
        root->iterate(&finder);
        params.templateSelected = finder.selected;
    }
    params.singleSelection = _selection->getChildsCount() == 1;
    // A single selected layer does not count as a single selection for the objects that paint.
    if (params.singleSelection) {
        const TGraphicsBase first = _selection->childAt(0);
        if (!first.isNull() && TObjects::isLayer(first->objectType()))
            params.singleSelection = false;
    }

    // The source picture, under everything of the model.
    bool sourceDrawn = false;
    if (!_document.isNull() && vEnvironment::_source_visible) {
        TPict picture = _background_pict;
        // The view's own background picture comes first. Without it, the section of the selection
        // or of the model supplies its source picture, and the document's picture is used only
        // when there is no such section.
        if (picture.isNull()) {
            TLrSection section;
            picture = getCurrentSection(section) ? section.sourcePict(true) : _document.documentPict();
        }
        if (!picture.isNull()) {
            picture.setOpacity(vEnvironment::_source_opacity);
            paintWithTransform(picture, &params);
            sourceDrawn = true;
        }
    }

    TLayer active;
    // The model itself is painted inside this branch, so nothing of it appears unless the active
    // layer is a section. getActiveLayer answers with the model when no layer in it is active.
    if (getActiveLayer(active) && !active.isNull() && TObjects::isSection(active->objectType())) {
        const TPict fallback = TLrSection(active).sourcePict(true);
        const double opacity = vEnvironment::_source_opacity;
        bool fallbackAfter = false;
        // Stands in when the block above drew no source, for instance because no document is set.
        // Below full opacity the picture goes under the model; at 1.0 or more it is painted after
        // it, on top.
        if (!sourceDrawn && !fallback.isNull() && vEnvironment::_source_visible && opacity > 0) {
            fallback->setVisible(true);
            fallback->doChanged_s();
            fallback.setOpacity(opacity);
            if (opacity < 1.0)
                paintWithTransform(fallback, &params);
            else
                fallbackAfter = true;
        }

        if (!root.isNull() && root->isVisible()) {
            const QTransform previous = painter.transform();
            painter.setTransform(root->transform() * previous);
            params.selectionFrame = showSelection;
            params.drawContent = true;
            params.showBounds = false;
            params.maskOverlay = false;
            params.selectionColor = selectedColor();
            // First pass, content alone. The second pass below sends the same tree through paintGl
            // again with drawContent off, so that bounds and mask overlay lie over all of the
            // content.
            root->paintGl(&params);
            if (showBounds || showSelection) {
                params.drawContent = false;
                params.showBounds = showBounds;
                params.maskOverlay = true;
                root->paintGl(&params);
            }
            painter.setTransform(previous);
        }

        if (fallbackAfter)
            paintWithTransform(fallback, &params);
    }

    if (!_controls.isNull())
        _controls->paintGl(&params);

    // The bar waits until more than 1000 clock units have passed since the render began, so short
    // renders never show it. A negative _render_clock also keeps it hidden.
    if (_rendering && _progress >= 1 && _render_clock >= 0 && ViewClock::now() - _render_clock > 1000
        && (_widget_flags & RenderProgressBar)) {
        // The bar is laid out in widget coordinates, so the view transform and the scene clip have
        // to go first.
        painter.setTransform(QTransform());
        painter.setClipping(false);
        const int p = std::min(_progress, 100);
        const QColor bar = QColor::fromRgba(0xffa4cdfdu);
        painter.setPen(QPen(bar, 0));
        painter.setBrush(QBrush(bar, Qt::SolidPattern));
        painter.setOpacity(0.4);
        painter.drawRect(QRectF(QPointF(0, h - 30), QPointF(w - 1, h - 1)));
        painter.setOpacity(0.6);
        // Rounded down to whole pixels: 33 percent of 250 is 82.5, so 82 columns, 0 to 81. One
        // percent of 50 gives 0, and the filled part is then left out.
        const int filled = int(std::floor(p * w / 100.0));
        if (filled > 0)
            painter.drawRect(QRectF(QPointF(0, h - 30), QPointF(filled - 1, h - 1)));
        painter.setFont(QFont(QStringLiteral("Helvetica"), 12));
        const QString text = QStringLiteral("%1%").arg(p);
        painter.setOpacity(1.0);
        painter.setPen(Qt::white);
        const int textWidth = QFontMetrics(painter.font()).horizontalAdvance(text);
        painter.drawText(QPoint((w - textWidth) / 2, h - 11), text);
    }

    _painting = false;
    params.scratch.clear();
    painter.end();
}

void vGLWidget::drawRuler(QPainter* painter, const QRect& view)
{
    _ruler->drawRuler(painter, view, _view_transform);
}

// The new value is not needed here; a repaint is merely scheduled.
void vGLWidget::_measurement_changed(int)
{
    update();
}
