/*
 * Lets the user set a signed height by dragging a handle, and pictures it as a step line. The
 * setters and drag steps write _rise or _maximum, _update_controls lays the child widgets out from
 * them, and _paint draws the line. Handle position and line height both divide by _maximum, so the
 * setters pass through _bound_range before anything is laid out. Values beyond the range are
 * treated in two ways: a setter widens the range, a drag stops at its end.
 */
#include "legacy/RiseControl.h"

#include "legacy/OneStyleBack.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The range a scale shows when nothing gives it one.
const double DefaultMaximum = 5.0;

} // namespace

RiseControl::RiseControl(QWidget* parent) : DrawnScale(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("RiseControl"));
    resize(188, 46);
    setWindowTitle(tr("Form"));

    _back_widget = new OneStyleBack(this);
    _back_widget->setObjectName(QStringLiteral("backWidget"));
    _back_widget->setGeometry(0, 0, 120, 19);
    _back_widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    _back_widget->setMaximumHeight(19);
    _scale_widget = new QWidget(this);
    _scale_widget->setObjectName(QStringLiteral("scaleWidget"));
    _scale_widget->setGeometry(30, 10, 120, 16);
    _scale_widget->setStyleSheet(QStringLiteral(
        "QWidget{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(0, 0, 0, 100), "
        "stop:1 rgba(255, 255, 255, 100));}\nQWidget:hover{background-color: qlineargradient(spread:pad, x1:0, "
        "y1:0, x2:1, y2:0, stop:0 rgba(0, 0, 0, 255), stop:1 rgba(255, 255, 255, 255));}\n"));
    _rise_widget = new QWidget(this);
    _rise_widget->setObjectName(QStringLiteral("riseWidget"));
    _rise_widget->setGeometry(140, 30, 120, 80);
    _rise_button = new QFrame(this);
    _rise_button->setObjectName(QStringLiteral("riseButton"));
    _rise_button->setGeometry(50, 0, 11, 20);
    _rise_button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    _rise_button->setMaximumSize(11, 20);
    _rise_button->setStyleSheet(QStringLiteral(
        "QFrame\n{\n\tbackground-image: url(\":/one/resources/styles/one/handler_a.png\");\n}\nQFrame:hover\n{\n"
        "\tbackground-image: url(\":/one/resources/styles/one/handler_a_h.png\");\n}"));

    _scale_widget->setAttribute(Qt::WA_Hover);
    _rise_button->installEventFilter(this);
    _rise_widget->installEventFilter(this);
    // The picture covers the whole control and lies above the strip, so it must let the mouse
    // through or the strip would not show its hover gradient.
    _rise_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    _rise_widget->setFocusPolicy(Qt::NoFocus);
    _rise_widget->setEnabled(false);
    _back_widget->setStyle(1);
    _painted = _rise_widget;
}

RiseControl::~RiseControl() = default;

void RiseControl::_bound_range()
{
    // NaN and infinity become a flat step, since neither could be placed on the scale.
    if (!std::isfinite(_rise))
        _rise = 0.0;
    // Written as a negated comparison so that NaN, which fails all comparisons, also falls back to
    // the default.
    if (!(_maximum > 0) || !std::isfinite(_maximum))
        _maximum = DefaultMaximum;
    const double a = std::fabs(_rise);
    // A rise of -7 in a range of 5 gives 10.5, which rounds to a new range of 11.
    if (a > _maximum) {
        // Halves away from zero; a small rise whose rounded range would fall
        // short of it keeps the unrounded one.
        double m = std::round(a * 1.5);
        // A rise of 0.3 in a range of 0.2 gives 0.45, which rounds to 0; the range then becomes
        // 0.45.
        if (m < a)
            m = a * 1.5;
        _maximum = m;
    }
}

void RiseControl::setRise(double r)
{
    _rise = r;
    _bound_range();
    _update_controls();
    repaint();
}

void RiseControl::setMaxRise(double m)
{
    if (_rise > m)
        return;
    _maximum = m;
    _bound_range();
}

void RiseControl::setColor(const QColor& color)
{
    _color = color;
    _update_controls();
    repaint();
}

void RiseControl::resizeEvent(QResizeEvent*)
{
    _update_controls();
}

void RiseControl::_update_controls()
{
    const int w = width();
    const int h = height();
    const double length = w - 11.0;
    // The handle is 11 pixels wide, so its left edge travels w - 11. At width 188 and range 5, a
    // rise of 1 lands at 88.5 * 6 / 5 = 106; a rise of -5 lands at 0.
    _rise_button->move(int(length * 0.5 * (_maximum + _rise) / _maximum), 0);
    _scale_widget->setFixedSize(std::max(int(length), 0), 4);
    _scale_widget->move(5, int((h - 4) * 0.5));
    _rise_widget->setGeometry(0, 0, std::max(w, 0), std::max(h, 0));
    const double e = (h - 20) * 0.5;
    _back_widget->setGeometry(0, int(e), std::max(w, 0), std::max(int(h - e), 0));
}

void RiseControl::_paint()
{
    const int w = _rise_widget->width();
    const int h = _rise_widget->height();
    if (w < 6)
        return;
    QPainter painter(_rise_widget);
    painter.setPen(QPen(_color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setRenderHint(QPainter::Antialiasing);
    // Asks this control, because the picture widget is disabled from construction on and would
    // look faded at all times.
    painter.setOpacity(isEnabled() ? 0.8 : 0.5);
    const int m = (h - 4) / 2;
    const double a = _rise * (m * 0.5) / _maximum;
    const double c = m + 2;
    QPainterPath path;
    // Y grows downwards, so a positive rise draws the left half higher. At height 46 with a rise
    // of 1 in 5, a is 2.1 and c is 23: the line steps from 20.9 down to 25.1.
    path.moveTo(6, c - a);
    path.lineTo(w * 0.5 - 3, c - a);
    path.lineTo(w * 0.5 + 3, c + a);
    path.lineTo(w - 8, c + a);
    painter.drawPath(path);
}

bool RiseControl::_is_handle(QObject* watched) const
{
    return watched == _rise_button;
}

bool RiseControl::_drag_step(QObject*, double offset)
{
    const double w = width();
    // A drag across the full width is worth one _maximum: 10 pixels at width 188 and range 5 add
    // about 0.27.
    const double step = w > 0 ? _maximum * offset / w : 0.0;
    _rise = std::max(std::min(_rise + step, _maximum), -_maximum);
    _update_controls();
    repaint();
    emit valueChanged(this);
    return false;
}

void RiseControl::_emit_editing_started()
{
    emit editingStarted(this);
}

void RiseControl::_emit_value_changed()
{
    emit valueChanged(this);
}

void RiseControl::_emit_editing_finished()
{
    emit editingFinished(this);
}
