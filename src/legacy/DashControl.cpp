/*
 * Draws a length bar and moves a handle along it to choose a value between 0 and the maximum. The
 * overrides of DrawnScale's hooks name the handle, apply a drag step, paint the bar and emit the
 * signals. Setters and drag steps alike store their numbers, call _update_controls to place the
 * child widgets and repaint; the setters stay silent, while a drag step also emits valueChanged.
 */
#include "legacy/DashControl.h"

#include "legacy/OneStyleBack.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

DashControl::DashControl(QWidget* parent) : DrawnScale(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DashControl"));
    resize(295, 18);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setMinimumSize(0, 0);
    setMaximumHeight(18);
    setWindowTitle(tr("Form"));

    _back_widget = new OneStyleBack(this);
    _back_widget->setObjectName(QStringLiteral("backWidget"));
    _scale_widget = new QWidget(this);
    _scale_widget->setObjectName(QStringLiteral("scaleWidget"));
    _value_button = new QFrame(this);
    _value_button->setObjectName(QStringLiteral("valueButton"));
    _value_button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    _value_button->setMaximumSize(20, 20);
    _value_button->resize(20, 18);
    _value_button->setStyleSheet(QStringLiteral(
        "QFrame\n{\n\tbackground-image: url(\":/one/resources/styles/one/handler_eb.png\");\n}\nQFrame:hover\n{\n"
        "\tbackground-image: url(\":/one/resources/styles/one/handler_eb_h.png\");\n}"));
    auto* inner = new QHBoxLayout(_value_button);
    inner->setObjectName(QStringLiteral("horizontalLayout_2"));
    inner->setContentsMargins(3, 2, 3, 2);

    _scale_widget->setAttribute(Qt::WA_Hover);
    _value_button->installEventFilter(this);
    _scale_widget->installEventFilter(this);
    installEventFilter(this);
    _painted = _scale_widget;
}

DashControl::~DashControl() = default;

// Neither number is checked or clamped here; _update_controls and _drag_step cope with a zero,
// negative or non-finite maximum.
void DashControl::setMinMax(double value, double maximum)
{
    _value = value;
    _maximum = maximum;
    _update_controls();
    repaint();
}

void DashControl::setColor(const QColor& color)
{
    _color = color;
    _update_controls();
    repaint();
}

void DashControl::setTransparent(bool transparent)
{
    _transparent = transparent;
    _update_controls();
    repaint();
}

void DashControl::resizeEvent(QResizeEvent*)
{
    _update_controls();
}

void DashControl::_update_controls()
{
    const int w = width();
    const int h = height();
    // The handle's travel: at width 218 it is 200 pixels, so value 50 of maximum 100 puts the
    // handle at x 100. The floor of 7 keeps the travel positive in a very narrow widget.
    const double length = std::max(w - 18.0, 7.0);
    // A bar that ends at 0 (or at no number) has its handle at the left end.
    const double x = _maximum > 0 && std::isfinite(_maximum) && std::isfinite(_value) ? _value * length / _maximum
                                                                                         : 0.0;
    // A stored value may lie far beyond the maximum, and converting a double outside the range of
    // int is undefined, hence the clamp.
    _value_button->move(int(std::min(std::max(x, -1e6), 1e6)), 0);
    _scale_widget->setFixedSize(std::max(w - 8, 0), 4);
    _scale_widget->move(4, 7);
    _back_widget->setGeometry(0, 1, std::max(w, 0), std::max(h - 1, 0));
}

void DashControl::_paint()
{
    // Qt allows a painter on a widget only during that widget's paint event, so this must run from
    // the bar's.
    QPainter painter(_scale_widget);
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_transparent) {
        QPen pen(Qt::darkGray, 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(QPen(_color, 1));
        painter.setBrush(QBrush(_color, Qt::SolidPattern));
    }
    const int w = _scale_widget->width();
    const int c = _scale_widget->height() / 2;
    if (w < 1)
        return;
    QPainterPath path;
    path.moveTo(0, c - 2);
    path.lineTo(0, c + 2);
    path.lineTo(w, c + 2);
    path.lineTo(w, c - 2);
    path.lineTo(0, c - 2);
    painter.drawPath(path);
}

bool DashControl::_is_handle(QObject* watched) const
{
    return watched == _value_button;
}

bool DashControl::_drag_step(QObject*, double offset)
{
    const double w = width();
    // The offset counts as a share of the widget's width: 20 of 200 pixels with maximum 100 adds
    // 10 to the stored value. A zero width or a non-finite step adds nothing.
    const double step = w > 0 ? _maximum * offset / w : 0.0;
    double v = _value + (std::isfinite(step) ? step : 0.0);
    // Written as a negation so that NaN also becomes 0.
    if (!(v > 0))
        v = 0;
    // With a negative maximum the result is 0, not the maximum.
    if (v > _maximum)
        v = std::max(_maximum, 0.0);
    _value = v;
    _update_controls();
    repaint();
    emit valueChanged(this);
    return false;
}

// The signal carries a DashControl pointer, so it is emitted here and not in the base.
void DashControl::_emit_editing_started()
{
    emit editingStarted(this);
}

void DashControl::_emit_value_changed()
{
    emit valueChanged(this);
}

void DashControl::_emit_editing_finished()
{
    emit editingFinished(this);
}
