/*
 * Shows a number as a handle on a bar and lets the user drag the handle. Setters and drags change
 * _value and then call _update_controls, which derives the position and size of both frames from
 * _value, _maximum and the widget's size. Mouse input arrives through an event filter on the
 * handle, so a press on the bar changes nothing. A drag emits editingStarted once, valueChanged on
 * each move and editingFinished on release.
 */
#include "legacy/IntervalControl.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

const int HandleWidth = 7;

const char* const HandleStyle = "QFrame\n{\n\tbackground-color: rgba(188, 188, 188, 155);\n}\nQFrame:hover\n{\n"
                                "\tbackground-color: rgb(188, 188, 188, 255);\n}";

double tenths(double value)
{
    return std::round(value * 10.0) / 10.0;
}

} // namespace

IntervalControl::IntervalControl(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("IntervalControl"));
    resize(255, 24);
    setWindowTitle(tr("Form"));

    _scale_widget = new QFrame(this);
    _scale_widget->setObjectName(QStringLiteral("scaleWidget"));
    _scale_widget->setFrameShape(QFrame::Box);
    _scale_widget->setFrameShadow(QFrame::Sunken);
    _scale_widget->setToolTip(tr("Interval"));
    _slider_button = new QFrame(this);
    _slider_button->setObjectName(QStringLiteral("sliderButton"));
    _slider_button->setToolTip(tr("Interval"));
    _slider_button->setStyleSheet(QString::fromLatin1(HandleStyle));
    auto* inner = new QHBoxLayout(_slider_button);
    inner->setObjectName(QStringLiteral("horizontalLayout"));
    inner->setContentsMargins(3, 2, 3, 2);
    auto* line = new QFrame(_slider_button);
    line->setObjectName(QStringLiteral("frame"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Raised);
    line->setStyleSheet(QString::fromLatin1(HandleStyle));
    inner->addWidget(line);

    _slider_button->installEventFilter(this);
    _slider_button->setAttribute(Qt::WA_Hover);
    _update_controls();
}

IntervalControl::~IntervalControl() = default;

// NaN fails every ordering test, so it is tested by itself and becomes 0; 2.34 is kept as 2.3.
// valueChanged goes out even when the value stays the same, so a listener that calls back here
// unconditionally would recurse.
void IntervalControl::setIntervalValue(double value)
{
    if (value < 0.0 || std::isnan(value))
        _value = 0.0;
    else if (value > _maximum)
        _value = _maximum;
    else
        _value = tenths(value);
    _update_controls();
    repaint();
    emit valueChanged(this);
}

void IntervalControl::setMaxValue(double maximum)
{
    _maximum = maximum;
    if (_value > _maximum)
        _value = _maximum;
    _update_controls();
    repaint();
}

void IntervalControl::resizeEvent(QResizeEvent*)
{
    _update_controls();
}

void IntervalControl::_update_controls()
{
    const int w = width();
    const int h = height();
    _slider_button->setFixedSize(HandleWidth, std::max(h, 0));
    // At a width of 255 the handle's left edge travels 255 - 7 = 248 pixels, so 5 of 10 puts it at
    // 124. The lower bound keeps the bar's width positive in a very narrow widget.
    const double length = std::max(double(w - HandleWidth), double(HandleWidth));
    // A maximum of 0 gives a share of 0 instead of a division by zero.
    const double share = _maximum > 0.0 ? _value / _maximum : 0.0;
    _position = int(share * length);
    _slider_button->move(_position, 0);
    // The bar reaches four fifths of the height at most. At height 24 and share 0.5 it is 9.6, cut
    // to 9 pixels, and starts at y 7.
    const double barHeight = h * 0.8 * share;
    _scale_widget->setFixedSize(int(length), int(barHeight));
    _scale_widget->move(3, int((h - barHeight) * 0.5));
}

bool IntervalControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _slider_button) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            // _mouse_event returns true, so the handle itself does not get these three events.
            return _mouse_event(static_cast<QMouseEvent*>(event));
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool IntervalControl::_mouse_event(QMouseEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        _pressed = true;
        _press_x = std::round(event->localPos().x());
        _press_y = std::round(event->localPos().y());
        break;
    case QEvent::MouseMove: {
        // Hovering with no button down is no drag.
        if (!_pressed)
            break;
        if (!_dragging)
            emit editingStarted(this);
        _dragging = true;
        const double w = width();
        // The offset is measured inside the handle, which follows the pointer, so it adds to the
        // current value and not to the one at the press. At width 255 and maximum 10, 25 pixels
        // from 1.0 give 1.98, kept as 2.0. A step too small to change the rounded value leaves the
        // handle in place, so the offset keeps growing until it counts.
        const double v =
            w > 0 ? _value + _maximum * (std::round(event->localPos().x()) - _press_x) / w : _value;
        if (v < 0.0)
            _value = 0.0;
        else if (v > _maximum)
            _value = _maximum;
        else
            _value = tenths(v);
        _update_controls();
        repaint();
        emit valueChanged(this);
        break;
    }
    case QEvent::MouseButtonRelease:
        // A press and release without a move emits nothing, which keeps editingStarted and
        // editingFinished paired.
        if (_pressed && _dragging) {
            emit valueChanged(this);
            emit editingFinished(this);
        }
        _pressed = false;
        _dragging = false;
        break;
    default:
        break;
    }
    return true;
}
