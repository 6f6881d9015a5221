/*
 * Hosts one vGLWidget behind a top and left margin and paints the rulers in the strip which that
 * margin leaves uncovered. A change of visibility moves the margins first and starts a timer; only
 * its timeout flips the flag that paintEvent tests. Changes of the view point repaint the rulers
 * without touching that flag.
 */
#include "dialogs/CnetralGlWidget.h"

#include "view/vGLWidget.h"

#include <QHBoxLayout>
#include <QPainter>

CnetralGlWidget::CnetralGlWidget(QWidget* parent, unsigned int)
    : QWidget(parent), _show_timer(this), _hide_timer(this)
{
    setObjectName(QStringLiteral("CnetralGlWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(651, 634);
    _horizontal_layout = new QHBoxLayout(this);
    _horizontal_layout->setObjectName(QStringLiteral("horizontalLayout"));
    // The order is left, top, right, bottom. A child covers what its parent paints, so the rulers
    // show only where the margins keep the view away.
    _horizontal_layout->setContentsMargins(RulerBand, RulerBand, 0, 0);
    _center_widget = new vGLWidget(this, 0);
    _center_widget->setObjectName(QStringLiteral("centerWidget"));
    _horizontal_layout->addWidget(_center_widget);

    _center_widget->setWidgetFlags(vGLWidget::WorkspaceControlsOverlay | vGLWidget::RenderProgressBar);
    // These string-based connections are matched by name at run time: renaming a slot still
    // compiles but leaves it unconnected.
    connect(_center_widget, SIGNAL(viewPointChanged()), this, SLOT(_view_point_changed()));

    for (QTimer* timer : {&_show_timer, &_hide_timer}) {
        timer->setSingleShot(true);
        timer->setInterval(RulersDelay);
    }
    _show_timer.setObjectName(QStringLiteral("showRulersTimer"));
    _hide_timer.setObjectName(QStringLiteral("hideRulersTimer"));
    connect(&_show_timer, SIGNAL(timeout()), this, SLOT(_show_rulers()));
    connect(&_hide_timer, SIGNAL(timeout()), this, SLOT(_hide_rulers()));
}

// The timers are members as well as children. They are destroyed before the QObject base and leave
// its child list then, so they are not deleted twice.
CnetralGlWidget::~CnetralGlWidget() = default;

// Starting a running timer restarts its interval, and both timers may be pending together. A call
// with true at 0 ms and one with false at 40 ms time out at 100 and 140 ms, so the last call
// decides. Until a timeout, rulersVisible() gives the old state.
void CnetralGlWidget::setRulersVisible(bool visible)
{
    const int band = visible ? RulerBand : 0;
    _horizontal_layout->setContentsMargins(band, band, 0, 0);
    (visible ? _show_timer : _hide_timer).start();
}

void CnetralGlWidget::_view_point_changed()
{
    // The rulers follow the view at once; while the view's painting is on
    // hold a synchronous repaint would compose the whole window only for it
    // to be composed again when the hold ends, so the repaint is asked for.
    if (_center_widget->updatesEnabled())
        repaint();
    else
        update();
}

void CnetralGlWidget::_show_rulers()
{
    // Set before repaint(), which paints synchronously and reads the flag.
    _rulers_visible = true;
    repaint();
}

void CnetralGlWidget::_hide_rulers()
{
    _rulers_visible = false;
    repaint();
}

void CnetralGlWidget::paintEvent(QPaintEvent*)
{
    if (!_rulers_visible)
        return;
    QPainter painter(this);
    // The painter works on this widget and geometry() is in the parent's coordinates, so the two
    // agree without translation.
    _center_widget->drawRuler(&painter, _center_widget->geometry());
}
