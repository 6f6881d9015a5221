/*
 * Edits an ordered pair of values on a strip with one draggable handle for each. The setters and
 * the drag steps both clamp a new value against its partner, then place the handles through
 * _update_controls, redraw and emit valueChanged. The base class reaches this code through the
 * private overrides for hit testing, drag steps, painting, flipping and signals, while the widgets
 * and their geometry belong here. Positions are derived from _up, _down and the current size, and
 * are never read back as values.
 */
#include "legacy/LineControl.h"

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

const char* const HandleStyle = "QFrame\n{\n\tbackground-image: url(\":/one/resources/styles/one/handler_a.png\");\n}\n"
                                "QFrame:hover\n{\n\tbackground-image: url(\":/one/resources/styles/one/handler_a_h.png\");\n}";

const char* const StripStyle = "QFrame {\n    background-color: rgba(32, 255, 8, 95);\n    margin-bottom: 3px;\n"
                               "    border-style: outset;\n    border-width: 1px;\n    border-radius: 2px;\n"
                               "    border-color: beige;\n}\nQWidget:hover{\n    background-color: rgba(32, 8, 255, 95);\n}";

QFrame* makeHandle(QWidget* parent, const char* name, const char* layoutName)
{
    auto* handle = new QFrame(parent);
    handle->setObjectName(QString::fromLatin1(name));
    handle->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    handle->setMinimumSize(8, 0);
    handle->setMaximumSize(11, 20);
    handle->setStyleSheet(QString::fromLatin1(HandleStyle));
    auto* layout = new QHBoxLayout(handle);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setContentsMargins(3, 2, 3, 2);
    return handle;
}

} // namespace

LineControl::LineControl(QWidget* parent) : DrawnScale(parent, ScaleDrag::Rounding::HalfUp)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LineControl"));
    // A hidden widget gets its resize event only once it is shown, so resizeEvent does not run
    // here while the child pointers are still null.
    resize(400, 26);
    setMaximumSize(16777215, 26);
    setWindowTitle(tr("Form"));

    // Created bottom to top: each child lies above the ones before it.
    _back_widget = new OneStyleBack(this);
    _back_widget->setObjectName(QStringLiteral("backWidget"));
    _back_widget->setGeometry(230, 0, 120, 80);
    _scale_widget = new QFrame(this);
    _scale_widget->setObjectName(QStringLiteral("scaleWidget"));
    _scale_widget->setGeometry(60, 0, 120, 21);
    _scale_widget->setStyleSheet(QString::fromLatin1(StripStyle));
    _up_button = makeHandle(this, "upButton", "horizontalLayout_2");
    _up_button->setGeometry(90, 0, 11, 20);
    _down_button = makeHandle(this, "downButton", "horizontalLayout");
    _down_button->setGeometry(190, 0, 11, 20);
    _down_button->setToolTip(tr("Up threshold"));

    // Mouse events of the handles and the strip pass through the inherited event filter before the
    // children see them.
    _up_button->installEventFilter(this);
    _down_button->installEventFilter(this);
    _scale_widget->installEventFilter(this);
    _scale_widget->setAttribute(Qt::WA_Hover);
    _painted = _scale_widget;
    _flip_strip = _scale_widget;
}

LineControl::~LineControl() = default;

// The handles never cross: the value is capped at _highest and then raised to _down if it is
// lower. With _down at 28, a request for 10 gives 28 and one for 300 gives 255.
void LineControl::setUpValue(int value)
{
    _up = std::max(std::min(double(value), _highest), _down);
    _changed();
}

void LineControl::setDownValue(int value)
{
    _down = std::min(std::max(double(value), _lowest), _up);
    _changed();
}

// Settles up first and then holds down under the new up, so the old pair does not limit the new
// one. Values 100 and 200 end as 100 and 100.
void LineControl::setValues(int up, int down)
{
    _up = std::min(std::max(double(up), 0.0), _highest);
    _down = std::min(std::max(double(down), _lowest), _up);
    _changed();
}

// Emits on every call, even when clamping left both values as they were.
void LineControl::_changed()
{
    _update_controls();
    repaint();
    emit valueChanged(this);
}

void LineControl::setInverted(bool inverted)
{
    _inverted = inverted;
    ScaleStrip::paint(_scale_widget, inverted,
                      inverted ? QStringLiteral("Break line on dark") : QStringLiteral("Break line on light"));
}

void LineControl::setColor(const QColor& color)
{
    _color = color;
    _scale_widget->update();
}

void LineControl::resizeEvent(QResizeEvent*)
{
    _update_controls();
}

// A handle is 11 wide, so its left edge travels over the width less 11, and the strip starts at 5
// to put the handle's middle over its value. At width 400 the travel is 389, and an up of 128 puts
// its handle at 195. The floor of 7 keeps the strip's width positive in a very narrow widget.
void LineControl::_update_controls()
{
    const double w = width();
    const double h = height();
    const double length = std::max(w - 11.0, 7.0);
    _up_button->move(int(_up * length / _full_scale), 3);
    _down_button->move(int(_down * length / _full_scale), 3);
    _scale_widget->setFixedSize(int(length), 4);
    _scale_widget->move(5, int((h - 4.0) * 0.5));
    const int backTop = int((h - 16.0) * 0.5);
    _back_widget->setGeometry(0, backTop, int(w), std::max(0, int(h - (h - 16.0) * 0.5)));
}

// Works in the strip's own coordinates: with the strip 4 high, the band spans heights 1 to 3. Qt
// allows a painter on a widget only during that widget's paint event, so this must be called from
// there.
void LineControl::_paint()
{
    QPainter painter(_scale_widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_color));
    painter.setBrush(QBrush(_color, Qt::SolidPattern));
    const double w = _scale_widget->width();
    const int m = _scale_widget->height() / 2;
    const double x1 = _up * w / _full_scale;
    const double x2 = _down * w / _full_scale;
    QPainterPath path;
    path.moveTo(x1, m - 1);
    path.lineTo(x1, m + 1);
    path.lineTo(x2, m + 1);
    path.lineTo(x2, m - 1);
    path.lineTo(x1, m - 1);
    painter.drawPath(path);
}

bool LineControl::_is_handle(QObject* watched) const
{
    return watched == _up_button || watched == _down_button;
}

// Converts a pixel offset to scale units and drops the fraction of the result: 10 pixels at width
// 400 are 6.375 units, so up goes from 128 to 134. Whatever is not the up handle is taken for the
// down handle, so the caller must pass only what _is_handle accepts.
bool LineControl::_drag_step(QObject* watched, double offset)
{
    const double w = width();
    const double d = w > 0 ? offset * 255.0 / w : 0.0;
    QWidget* handle = static_cast<QWidget*>(watched);
    const QRect before = handle->geometry();
    if (watched == _up_button)
        _up = std::max(std::min(double(int(_up + d)), _highest), _down);
    else
        _down = std::min(std::max(double(int(_down + d)), _lowest), _up);
    _update_controls();
    // At once, but only what a step changes: where the handle was and is,
    // and the band between the handles.
    repaint(QRegion(before) | handle->geometry() | _scale_widget->geometry());
    emit valueChanged(this);
    return false;
}

void LineControl::_flip()
{
    setInverted(!_inverted);
}

void LineControl::_emit_editing_started()
{
    emit editingStarted(this);
}

void LineControl::_emit_value_changed()
{
    emit valueChanged(this);
}

void LineControl::_emit_editing_finished()
{
    emit editingFinished(this);
}
