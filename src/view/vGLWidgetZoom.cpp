// Zoom and scroll: every change of the view transform.

#include "view/vGLWidget.h"

#include "geometry/GlFunctions.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "view/ViewClock.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

bool finitePositive(double value)
{
    return std::isfinite(value) && value > 0;
}

bool finite(const QPointF& point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// The square of side `side` centred on `centre`, as four corners.
QPolygonF square(const QPointF& centre, double side)
{
    const double h = side / 2;
    return QPolygonF({centre + QPointF(-h, -h), centre + QPointF(h, -h), centre + QPointF(h, h),
                      centre + QPointF(-h, h)});
}

// Translates the transform along the axis of the larger offset only.
void translateDominant(QTransform& transform, double dx, double dy)
{
    if (std::fabs(dx) > std::fabs(dy))
        transform.translate(dx, 0);
    else
        transform.translate(0, dy);
}

QRectF centredSquare(const QRectF& rect, double side)
{
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

} // namespace

QRectF getInnerQuad(const QRectF& rect)
{
    return centredSquare(rect, std::min(rect.width(), rect.height()));
}

QRectF getOuterQuad(const QRectF& rect)
{
    return centredSquare(rect, std::max(rect.width(), rect.height()));
}

double vGLWidget::scale() const
{
    return _view_transform.m11();
}

QRectF vGLWidget::sceneRect() const
{
    bool invertible = false;
    const QTransform inverse = _view_transform.inverted(&invertible);
    if (!invertible)
        return QRectF();
    const QRectF rect = inverse.mapRect(QRectF(0, 0, width(), height())).normalized();
    if (!finite(rect.topLeft()) || !finite(rect.bottomRight()))
        return QRectF();
    return rect;
}

void vGLWidget::notifyViewPointChanged()
{
    emit viewPointChanged();
}

void vGLWidget::viewPoint(double& x, double& y, double& zoom) const
{
    x = _view_x;
    y = _view_y;
    zoom = _view_zoom;
}

void vGLWidget::validateViewPoint(bool, bool) {}

double vGLWidget::_get_scale(const QRectF& a, const QRectF& b) const
{
    const double larger = std::max(b.width(), b.height());
    const double smaller = std::min(a.width(), a.height());
    if (larger == 0)
        return 1.0;
    // A rectangle without a side to divide by gives no scale either.
    if (!finitePositive(smaller) || !std::isfinite(larger))
        return 1.0;
    return larger / smaller;
}

double vGLWidget::documentResolution() const
{
    const vGLWidget* view = vEnvironment::glWidget();
    if (!view)
        view = this;
    const vDocument& document = view->document();
    const double r = document.isNull() ? 0 : document.resolution();
    // A document without a usable resolution (0 dpi, say) bounds the zoom as
    // one of 72 dpi would, rather than with an infinite or empty range.
    return finitePositive(r) ? r : 1.0;
}

void vGLWidget::zoomIncreaseTo(double step, const QPointF& point)
{
    _gl_increase_zoom_to(step, point);
}

void vGLWidget::_gl_increase_zoom_to(double step, const QPointF& point)
{
    if (!finite(point) || std::isnan(step))
        return;
    const double r = documentResolution();
    const double lowest = std::max(0.01, 1 / r);
    double s = scale();
    // A view that lost its scale starts again from the widest view.
    if (!finitePositive(s))
        s = lowest;
    s = r * step >= 0 ? s + s / 25 : s - s / 25;
    if (s < 0.01)
        s = 0.01;
    else if (s > 1000 * r)
        s = 1000 * r;
    if (s < 1 / r)
        s = 1 / r;
    if (!finitePositive(s))
        return;

    QPointF q = _view_transform.map(point);
    // A view that shows the point nowhere brings it to its centre.
    if (!finite(q))
        q = QPointF(width() / 2.0, height() / 2.0);
    QTransform transform = QTransform::fromScale(s, s);
    transform.translate(q.x() / s - point.x(), q.y() / s - point.y());
    _view_transform = transform;
    repaint();
    emit viewPointChanged();
}

void vGLWidget::zoomIn()
{
    zoomIncreaseTo(120, sceneRect().center());
}

void vGLWidget::zoomOut()
{
    zoomIncreaseTo(-120, sceneRect().center());
}

void vGLWidget::zoomToRect(const QRectF& rect)
{
    const TGraphicsBase root = model();
    _zoom_to_rect(root.isNull() ? rect : root->transform().mapRect(rect));
}

void vGLWidget::_zoom_to_rect(const QRectF& given)
{
    const QRectF rect = given.normalized();
    const double m = std::max(rect.width(), rect.height()) / 10;
    const double source = std::max(rect.width() + 2 * m, rect.height() + 2 * m);
    const double target = std::min(width(), height());
    // A rectangle without extent, or a view without one, cannot be shown
    // square to square: the view stays as it is.
    if (!finitePositive(source) || !finitePositive(target) || !finite(rect.center()))
        return;
    QTransform transform;
    if (!QTransform::quadToQuad(square(rect.center(), source),
                                square(QRectF(0, 0, width(), height()).center(), target), transform))
        return;
    if (!finitePositive(transform.m11()) || !std::isfinite(transform.dx()) || !std::isfinite(transform.dy()))
        return;
    _view_transform = transform;
    emit viewPointChanged();
}

void vGLWidget::_zoom_to_fit()
{
    _zoom_to_rect(_document_bounds);
}

void vGLWidget::zoomToFit()
{
    if (!context())
        return;
    makeCurrent();
    if (QOpenGLFunctions_2_1* gl = glFunctionsOf(context())) {
        gl->glMatrixMode(GL_MODELVIEW);
        gl->glLoadIdentity();
    }
    // The page's bounds, known also of a blank page still to be made.
    const QRectF page = _document.isNull() ? QRectF() : _document->boundingRect();
    if (!page.isNull()) {
        // Twenty points of the page stay out of the frame on every side, but
        // never so much that a small page turns inside out.
        const double dx = std::min(20.0, page.width() / 4);
        const double dy = std::min(20.0, page.height() / 4);
        _zoom_to_rect(page.adjusted(dx, dy, -dx, -dy));
    }
    repaint();
}

void vGLWidget::zoomToSelected()
{
    if (!fetchSelection())
        return;
    if (context()) {
        makeCurrent();
        if (QOpenGLFunctions_2_1* gl = glFunctionsOf(context())) {
            gl->glMatrixMode(GL_MODELVIEW);
            gl->glLoadIdentity();
        }
    }
    QRectF rect;
    for (const TGraphicsBase& object : _selection->children()) {
        if (object.isNull())
            continue;
        const TGraphicsBase framed =
            TObjects::isStrokesTemplate(object->objectType()) && !object->owner().isNull() ? object->owner() : object;
        rect |= framed->boundingRect();
    }
    const TGraphicsBase root = model();
    const QRectF scene = root.isNull() ? rect : root->transform().mapRect(rect);
    // The selection fills the view along whichever side is tighter, a tenth
    // of its larger side kept free around it: fitted square to square, a wide
    // form in a wide view took only half the view's width.
    const QRectF framed = scene.normalized();
    const double m = std::max(framed.width(), framed.height()) / 10;
    const QRectF room = framed.adjusted(-m, -m, m, m);
    const double s = std::min(width() / room.width(), height() / room.height());
    if (finitePositive(s) && finite(framed.center())) {
        const QPointF middle(width() / 2.0, height() / 2.0);
        QTransform transform = QTransform::fromScale(s, s);
        transform.translate(middle.x() / s - framed.center().x(), middle.y() / s - framed.center().y());
        if (std::isfinite(transform.dx()) && std::isfinite(transform.dy())) {
            _view_transform = transform;
            emit viewPointChanged();
        }
    }
    repaint();
}

void vGLWidget::zoomTranslateRect(const QRectF&) {}

void vGLWidget::wheelEvent(QWheelEvent* event)
{
    bool invertible = false;
    const QPointF p = _view_transform.inverted(&invertible).map(event->position());
    const QPoint angle = event->angleDelta();
    const bool horizontal = std::abs(angle.x()) > std::abs(angle.y());
    const double delta = horizontal ? angle.x() : angle.y();

    if (_alt_zoom) {
        const qint64 now = ViewClock::now();
        if (_last_wheel_step == 0 || _wheel_clock < 0 || now - _wheel_clock > 99) {
            _last_wheel_step = delta;
            _gl_increase_zoom_to(delta, p);
            _wheel_clock = now;
        } else {
            _last_wheel_step /= 2;
            _gl_increase_zoom_to(_last_wheel_step, p);
        }
        event->accept();
        return;
    }

    const double s = scale();
    if (!finitePositive(s)) {
        event->accept();
        return;
    }
    const double d = delta / 10;
    translateDominant(_view_transform, horizontal ? d / s : 0, horizontal ? 0 : d / s);
    repaint();
    emit viewPointChanged();
    event->accept();
}

void vGLWidget::_gl_scroll(const QPointF& delta)
{
    const double s = scale();
    if (!finitePositive(s) || !finite(delta))
        return;
    translateDominant(_view_transform, delta.x() / s, delta.y() / s);
    repaint();
    emit viewPointChanged();
}
