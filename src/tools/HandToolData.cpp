/*
 * Pans the view while the mouse drags and lets it glide on after the release. beginDrag stores the
 * grabbed scene point, drag moves the view by the distance from it, and endDrag starts the timer
 * whose timeouts run _post_shift. The last drag shift is the state they share: it sets the glide's
 * first step and shrinks until the timer stops.
 */
#include "tools/HandToolData.h"

#include "model/vEnvironment.h"
#include "tools/vCursors.h"
#include "view/ViewClock.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"

#include <QGraphicsSceneMouseEvent>

#include <cmath>

namespace {

// A release later than this after the last move ends the pan without gliding.
const qint64 GlideWindow = 200;
// The glide stops once a step would move less than this.
const double GlideStop = 0.1;
// Divides the shift after each step: a shift of 10 falls below GlideStop after 49 divisions.
const double GlideDecay = 1.1;

QCursor handCursor(vGLWidget* view, const char* name)
{
    const QPixmap pixmap =
        vCursors::toolPixmap(view, QStringLiteral(":/cursors/resources/cursors/%1").arg(QLatin1String(name)));
    if (pixmap.isNull())
        return QCursor();
    // The hot spot is in logical pixels, so a 64-pixel pixmap at ratio 2 gets (16, 16).
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    return QCursor(pixmap, int(size.width() / 2), int(size.height() / 2));
}

} // namespace

HandToolData::HandToolData(vGLWidget* view)
    : AbstractToolData(view), _glide_timer(new ViewTimer(this)), _open_hand(handCursor(view, "open_hand_cursor")),
      _closed_hand(handCursor(view, "closed_hand_cursor"))
{
    _glide_timer->setInterval(0);
    connect(_glide_timer, SIGNAL(timeout()), this, SLOT(_post_shift()));
}

HandToolData::~HandToolData() = default;

GraphicsData* HandToolData::createData() const
{
    return new HandToolData(nullptr);
}

void HandToolData::controlActivated()
{
    AbstractToolData::controlActivated();
    if (view())
        view()->setCursor(_open_hand);
}

void HandToolData::controlDeactivated()
{
    // A running glide would otherwise go on moving the view after the tool is put away.
    _glide_timer->stop();
    AbstractToolData::controlDeactivated();
}

void HandToolData::holdSelf()
{
    // The object refers to itself until releaseSelf is called, so the two calls belong together.
    _self = TGraphicsBase(this);
}

void HandToolData::releaseSelf()
{
    _self.release();
}

bool HandToolData::isGliding() const
{
    return _glide_timer->isActive();
}

bool HandToolData::canAcceptDrag(QGraphicsSceneMouseEvent*)
{
    return true;
}

void HandToolData::beginDrag(QGraphicsSceneMouseEvent* event)
{
    _grab_point = event->scenePos();
    // A new grab catches a view that is still gliding.
    _glide_timer->stop();
    if (view())
        view()->setCursor(_closed_hand);
}

void HandToolData::drag(QGraphicsSceneMouseEvent* event)
{
    _last_shift = event->scenePos() - _grab_point;
    moveView(_last_shift);
    _last_drag_time = ViewClock::now();
}

void HandToolData::endDrag(QGraphicsSceneMouseEvent*)
{
    if (view())
        view()->setCursor(_open_hand);
    if (_last_drag_time >= 0 && ViewClock::now() - _last_drag_time <= GlideWindow)
        _glide_timer->start();
}

void HandToolData::_post_shift()
{
    if (std::fabs(_last_shift.x()) + std::fabs(_last_shift.y()) < GlideStop) {
        _glide_timer->stop();
        return;
    }
    const double scale = view() ? view()->scale() : 0;
    // A view without a usable scale cannot glide.
    if (!(scale > 0) || !std::isfinite(scale)) {
        _glide_timer->stop();
        return;
    }
    // At scale 4 a shift of 10 moves the view by 5; the stored shift itself is not scaled.
    moveView(_last_shift / std::sqrt(scale));
    _last_shift /= GlideDecay;
}

void HandToolData::moveView(const QPointF& offset)
{
    vGLWidget* v = view();
    // One non-finite offset would spoil the view transform for all later moves.
    if (!v || !std::isfinite(offset.x()) || !std::isfinite(offset.y()))
        return;
    QTransform transform = v->viewTransform();
    transform.translate(offset.x(), offset.y());
    // The transform is set before the notifications, so listeners see the new position.
    v->setViewTransform(transform);
    emit vEnvironment::instance()->updateWorkspace();
    v->notifyViewPointChanged();
}
