/*
 * Lets the user pick a grey level with one sliding handle and draws it as a bar with dashes behind
 * it. Setting or dragging the level stores it clamped and calls _update_controls(), which places
 * the handle and repaints the strip; _paint() then works out the bar's end afresh from the level.
 * Events of the handle and the strip are filtered by this object, and DrawnScale reaches the hooks
 * overridden here. setThreshold() and setInverted() are silent, while a drag step emits
 * valueChanged.
 */
#include "legacy/ThresholdControl.h"

#include "legacy/OneStyleBack.h"
#include "legacy/ScaleStrip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The strip never shrinks below this, however narrow the scale.
const double ShortestTrack = 7.0;

} // namespace

ThresholdControl::ThresholdControl(QWidget* parent) : DrawnScale(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ThresholdControl"));
    resize(299, 19);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setMaximumHeight(19);
    setWindowTitle(tr("Form"));

    _back_widget = new OneStyleBack(this);
    _back_widget->setObjectName(QStringLiteral("backWidget"));
    // The geometries given to the children here are only starting values; _update_controls()
    // replaces them.
    _back_widget->setGeometry(0, 0, 120, 41);
    _scale_widget = new QWidget(this);
    _scale_widget->setObjectName(QStringLiteral("scaleWidget"));
    _scale_widget->setGeometry(50, 0, 120, 31);
    _scale_widget->setStyleSheet(QStringLiteral("QWidget {\n    background-color: rgba(32, 255, 8, 95);\n"
                                                "    margin-bottom: 3px;\n}\nQWidget:hover{\n"
                                                "    background-color: rgba(32, 8, 255, 95);\n}"));
    _threshold_button = new QFrame(this);
    _threshold_button->setObjectName(QStringLiteral("thresholdButton"));
    _threshold_button->setGeometry(70, 0, 20, 20);
    _threshold_button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    _threshold_button->setMaximumSize(20, 20);
    _threshold_button->setStyleSheet(QStringLiteral(
        "QFrame\n{\n\tbackground-image: url(\":/one/resources/styles/one/handler_d.png\");\n}\nQFrame:hover\n{\n"
        "\tbackground-image: url(\":/one/resources/styles/one/handler_d_h.png\");\n}"));
    auto* inner = new QHBoxLayout(_threshold_button);
    inner->setObjectName(QStringLiteral("horizontalLayout_2"));
    inner->setContentsMargins(3, 2, 3, 2);

    _scale_widget->setAttribute(Qt::WA_Hover);
    _threshold_button->installEventFilter(this);
    _scale_widget->installEventFilter(this);
    // The strip is both the surface that _paint() draws on and the one that flips when clicked.
    _painted = _scale_widget;
    _flip_strip = _scale_widget;
}

ThresholdControl::~ThresholdControl() = default;

void ThresholdControl::setThreshold(int threshold)
{
    _threshold = std::min(std::max(threshold, 0), 255);
    _update_controls();
    repaint();
}

void ThresholdControl::setInverted(bool inverted)
{
    _inverted = inverted;
    ScaleStrip::paint(_scale_widget, inverted,
                      inverted ? QStringLiteral("Dashed line on dark") : QStringLiteral("Dashed line on light"));
}

void ThresholdControl::resizeEvent(QResizeEvent*)
{
    _update_controls();
}

void ThresholdControl::_update_controls()
{
    const int w = width();
    const int h = height();
    const double length = std::max(double(w - 10), ShortestTrack);
    _threshold_button->setFixedSize(20, 20);
    // At width 299 the track is 289 long, so level 128 puts the handle at pixel 145.
    _threshold_button->move(int(length * _threshold / 255.0), 0);
    _scale_widget->setFixedSize(int(length), 4);
    _scale_widget->move(5, 8);
    // The end of the bar depends on the level, so the strip has to be redrawn even when only the
    // handle has moved.
    _scale_widget->repaint();
    _back_widget->setGeometry(0, 2, std::max(w, 0), std::max(h - 2, 0));
}

// Runs only within the strip's own paint event, as Qt demands for a painter on a widget.
void ThresholdControl::_paint()
{
    QPainter painter(_scale_widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_color, 1));
    painter.setBrush(QBrush(_color, Qt::SolidPattern));
    const double w = _scale_widget->width();
    const int c = _scale_widget->height() / 2;
    if (w <= 0)
        return;
    // The strip's width stands for 255, so on a strip 289 wide level 128 ends the bar at about
    // 145.
    const double t = w * _threshold / 255.0;
    QPainterPath bar;
    bar.moveTo(t, c - 2);
    bar.lineTo(t, c + 2);
    bar.lineTo(0, c + 2);
    bar.lineTo(0, c - 2);
    bar.lineTo(t, c - 2);
    painter.drawPath(bar);
    // Dashes that shorten, close up and taper towards the right end.
    double s = std::max((w - t) * 0.25, 10.0);
    double x = t;
    // The start of at least 10 ensures one dash, and dividing by 1.2 each time ends the loop. On a
    // strip 289 wide with the bar ending at 145, s starts near 36: the first dash ends at 181, is
    // 21 long and reaches 0.75 to each side of the middle. Later x can pass the strip's end, where
    // the widget clips the drawing.
    while (s > 2) {
        x += s;
        s /= 1.2;
        const double d = 2.0 * (1.0 - x / w);
        QPainterPath dash;
        dash.moveTo(x - 0.7 * s, c - d);
        dash.lineTo(x - 0.7 * s, c + d);
        dash.lineTo(x, c + d);
        dash.lineTo(x, c - d);
        dash.lineTo(x - 0.7 * s, c - d);
        painter.drawPath(dash);
    }
}

bool ThresholdControl::_is_handle(QObject* watched) const
{
    return watched == _threshold_button;
}

bool ThresholdControl::_drag_step(QObject*, double offset)
{
    const double w = width();
    // On a scale 299 wide, 10 pixels make about 8.5 levels, so 128 becomes 136 once the fraction
    // is dropped. A scale without width moves nothing.
    const double step = w > 0 ? offset * 255.0 / w : 0.0;
    _threshold = int(std::min(std::max(_threshold + step, 0.0), 255.0));
    _update_controls();
    emit valueChanged(this);
    return false;
}

// Goes through setInverted() so that the strip's look and text change together with the flag.
void ThresholdControl::_flip()
{
    setInverted(!_inverted);
}

// The signals carry a ThresholdControl*, so the base class raises them through this and the next
// two overrides.
void ThresholdControl::_emit_editing_started()
{
    emit editingStarted(this);
}

void ThresholdControl::_emit_value_changed()
{
    emit valueChanged(this);
}

void ThresholdControl::_emit_editing_finished()
{
    emit editingFinished(this);
}
