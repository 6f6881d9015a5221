/*
 * Lets the user set a pair of line widths with two sliding handles and draws the wedge between
 * them. A change of width first puts the two values in order within the limits; _update_controls()
 * then turns them into pixel positions, and _paint() draws from those stored positions, not from
 * the values. So the layout step has to come before the repaint. Events of the child widgets pass
 * through eventFilter() to DrawnScale, whose hooks are overridden here. A negative _maximum stands
 * for a limit not yet given.
 */
#include "legacy/ThicknessControl.h"

#include "legacy/OneStyleBack.h"
#include "legacy/ScaleStrip.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace {

// A handle's picture, decoded once: loading by name asks the resource for
// its time on every load, and every editor makes two handles.
QPixmap handlePicture(const QString& name)
{
    // QPixmapCache is shared by the whole application, so the prefix keeps these keys apart from
    // others.
    const QString key = QStringLiteral("quillion:ThicknessControl:") + name;
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture.load(name);
        // A failed load is not stored: the caller gets a null pixmap and the next call tries
        // again.
        if (!picture.isNull())
            QPixmapCache::insert(key, picture);
    }
    return picture;
}

// A handle shows its picture tiled from its corner, and the lit one while the
// pointer is over it. It draws them itself rather than through a style
// sheet: a sheet gives each handle a style of its own, parsed when the
// handle is made and resolved again when it is polished, which was the
// dearest part of showing a page of these editors.
class Handle : public QFrame
{
public:
    explicit Handle(QWidget* parent) : QFrame(parent)
    {
        setAttribute(Qt::WA_Hover);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QFrame::event(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before QFrame::paintEvent() runs, because a widget
            // can have only one active painter at a time.
            QPainter painter(this);
            const bool lit = testAttribute(Qt::WA_UnderMouse);
            painter.drawTiledPixmap(rect(), handlePicture(lit ? QStringLiteral(":/one/resources/styles/one/handler_b_h.png")
                                                              : QStringLiteral(":/one/resources/styles/one/handler_b.png")));
        }
        QFrame::paintEvent(event);
    }
};

QFrame* makeHandle(QWidget* parent, const char* name, const char* layoutName)
{
    auto* handle = new Handle(parent);
    handle->setObjectName(QString::fromLatin1(name));
    handle->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    handle->setMaximumSize(11, 20);
    handle->resize(11, 20);
    auto* layout = new QHBoxLayout(handle);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setContentsMargins(3, 2, 3, 2);
    return handle;
}

} // namespace

ThicknessControl::ThicknessControl(QWidget* parent) : DrawnScale(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ThicknessControl"));
    // For a widget not yet shown Qt holds the resize event back, so resizeEvent() finds the
    // children below already made.
    resize(365, 28);
    setMaximumHeight(28);
    setBaseSize(0, 26);
    setWindowTitle(tr("Form"));

    // Created bottom to top: each child lies above the ones before it.
    _back_widget = new OneStyleBack(this);
    _back_widget->setObjectName(QStringLiteral("backWidget"));
    _scale_widget = new QWidget(this);
    _scale_widget->setObjectName(QStringLiteral("scaleWidget"));
    _thick_widget = new QWidget(this);
    _thick_widget->setObjectName(QStringLiteral("thickWidget"));
    _base_button = makeHandle(this, "baseButton", "horizontalLayout");
    // Made last, so it lies on top when both handles stand on one spot. Dragged left from there it
    // takes the lower width along; dragged right it uncovers the lower handle.
    _thick_button = makeHandle(this, "thickButton", "horizontalLayout_2");

    _scale_widget->setAttribute(Qt::WA_Hover);
    _base_button->setAttribute(Qt::WA_Hover);
    _thick_button->setAttribute(Qt::WA_Hover);
    _base_button->installEventFilter(this);
    _thick_button->installEventFilter(this);
    _scale_widget->installEventFilter(this);
    _thick_widget->installEventFilter(this);
    // This widget covers the whole control and lies above the strip; without this attribute it
    // would swallow the strip's clicks and hovers.
    _thick_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    _thick_widget->setFocusPolicy(Qt::NoFocus);
    _thick_widget->setEnabled(false);
    // _paint() opens its painter on the widget named here, so the two must be changed together.
    _painted = _thick_widget;
    _flip_strip = _scale_widget;
}

ThicknessControl::~ThicknessControl() = default;

double ThicknessControl::derivedMaximum(double v)
{
    if (!std::isfinite(v))
        return 2.0;
    // Rounds up to a multiple of 2: 3 gives 4, 4 stays 4 and 5.1 gives 6. Zero and negative values
    // end at the fallback of 2.
    const double m = 2.0 * std::ceil(v / 2.0);
    return m > 0 ? m : 2.0;
}

void ThicknessControl::_derive_maximum(double v)
{
    // Written as a negation so that NaN counts as unset too. A maximum already set is kept.
    if (!(_maximum >= 0))
        _maximum = derivedMaximum(v);
}

double ThicknessControl::_clamped(double v) const
{
    if (!std::isfinite(v))
        v = _minimum;
    v = std::max(v, _minimum);
    // The upper limit is applied last, so it wins if the two limits contradict each other. While
    // it is unset, only the minimum holds.
    if (_maximum >= 0)
        v = std::min(v, _maximum);
    return v;
}

// Call after _base has been clamped: the upper width copies it and so needs no clamping of its
// own.
void ThicknessControl::_bound_base_to_thick()
{
    if (_base > _thick)
        _thick = _base;
    if (_single_value)
        _thick = _base;
}

// The signal goes out last, so that a listener sees handles and wedge already in step with the
// values.
void ThicknessControl::_changed()
{
    _update_controls();
    repaint();
    emit valueChanged(this);
}

void ThicknessControl::setBaseValue(double value)
{
    _base = _clamped(value);
    _bound_base_to_thick();
    _changed();
}

void ThicknessControl::setThickValue(double value)
{
    _derive_maximum(value);
    _thick = _clamped(value);
    if (_thick < _base)
        _base = _thick;
    _changed();
}

// The thick value has the last word: with a maximum of 10, setValues(5, 3) first makes base 5 and
// then pulls it down to 3 with the upper width. Both setters emit, so listeners hear valueChanged
// twice.
void ThicknessControl::setValues(double base, double thick)
{
    setBaseValue(base);
    setThickValue(thick);
    _update_controls();
    repaint();
}

// The upper width is cut first and the lower one follows: widths 2 and 6 under a new maximum of 1
// both become 1. No signal is sent.
void ThicknessControl::setMaxValue(double maximum)
{
    _maximum = maximum;
    if (_thick > maximum)
        _thick = maximum;
    if (_base > _thick)
        _base = _thick;
    _update_controls();
    repaint();
}

void ThicknessControl::setMinValue(double minimum)
{
    _minimum = minimum;
    if (_base < minimum)
        _base = minimum;
    if (_thick < _base)
        _thick = _base;
    _update_controls();
    repaint();
}

void ThicknessControl::setInverted(bool inverted)
{
    _inverted = inverted;
}

// Leaving the mode does not bring back the earlier upper width; both stay equal until one is
// changed.
void ThicknessControl::setSingleValue(bool single)
{
    _single_value = single;
    if (single)
        _thick = _base;
    _update_controls();
}

void ThicknessControl::resizeEvent(QResizeEvent*)
{
    _update_controls();
}

void ThicknessControl::_update_controls()
{
    const int w = width();
    const int h = height();
    // 11 is the handle's width, so a handle at the far end still fits. At width 365 the track is
    // 354 long; with limits 0 and 2 a width of 1 stands at pixel 177.
    const double length = std::max(w - 11.0, 7.0);
    _range = _maximum - _minimum;
    // Without a range (no maximum yet, or a maximum at the minimum) the
    // handles stand at the left end.
    if (_range > 0 && std::isfinite(_range)) {
        _thick_position = int(_thick * length / _range);
        _base_position = int(length * _base / _range);
    } else {
        _thick_position = 0;
        _base_position = 0;
    }
    _thick_button->move(_thick_position, 3);
    _base_button->move(_base_position, 3);
    _scale_widget->setFixedSize(int(length), 4);
    // Starting at 5, about half a handle in, the strip runs between the handles' middles at both
    // ends of the scale.
    _scale_widget->move(5, int((h - 4) * 0.5));
    ScaleStrip::paint(_scale_widget, !_inverted,
                      _inverted ? QStringLiteral("Thicker on light") : QStringLiteral("Thicker on dark"));
    _thick_widget->setGeometry(0, 0, w, h);
    const int backTop = int((h - 16) * 0.5);
    _back_widget->setGeometry(0, backTop, w, std::max(0, int(h - (h - 16) * 0.5)));
    _thick_button->setVisible(!_single_value);
}

// Must run while _thick_widget is being painted, as Qt allows a painter on a widget only then.
// Half the wedge's height at pixel x is 4 * x / w: in a width of 365, handles at 100 and 177 give
// about 1.1 and 1.9 pixels to each side of the middle line.
void ThicknessControl::_paint()
{
    const int w = _thick_widget->width();
    const int h = _thick_widget->height();
    // A scale with no width has no wedge to show (and 4 / W has no value).
    if (w <= 0)
        return;
    QPainter painter(_thick_widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1));
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    const double t = _thick_position;
    const double b = _base_position;
    const double bb = std::max(b, 5.0);
    const int c = h / 2;
    const double k = 4.0 / w;
    QPainterPath path;
    path.moveTo(t, c - t * k);
    path.lineTo(t, c + t * k);
    path.lineTo(bb, c + b * k);
    path.lineTo(5, c + bb * k);
    path.lineTo(5, c - bb * k);
    path.lineTo(bb, c - bb * k);
    path.lineTo(t, c - t * k);
    painter.drawPath(path);
}

bool ThicknessControl::eventFilter(QObject* watched, QEvent* event)
{
    // The strip's hover style changes its colours: the wedge above it is
    // drawn again.
    if ((event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) && watched == _scale_widget)
        repaint();
    return DrawnScale::eventFilter(watched, event);
}

bool ThicknessControl::_is_handle(QObject* watched) const
{
    return watched == _base_button || watched == _thick_button;
}

bool ThicknessControl::_drag_step(QObject* watched, double offset)
{
    const bool upper = watched == _thick_button;
    const double w = width();
    // A scale without a range yet takes one from where the drag starts.
    if (upper)
        _derive_maximum(_thick);
    const double range = _maximum - _minimum;
    // The offset counts against the full width: 73 pixels of 365 over a range of 2 add 0.4. An
    // infinite or NaN range moves nothing.
    const double step = w > 0 && std::isfinite(range) ? range * offset / w : 0.0;
    if (upper) {
        _thick = _clamped(_thick + step);
        if (_thick < _base)
            _base = _thick;
    } else {
        _base = _clamped(_base + step);
        _bound_base_to_thick();
    }
    _changed();
    return true;
}

void ThicknessControl::_flip()
{
    _inverted = !_inverted;
    _update_controls();
    repaint();
}

// Brings the other handle to the one clicked. From the lower handle a missing maximum is derived
// first, since the std::min below needs a real limit: a base of 3 gives a maximum of 4 and an
// upper width of 3.
bool ThicknessControl::_double_click(QObject* watched)
{
    if (watched == _thick_button) {
        _base = _clamped(_thick);
        _bound_base_to_thick();
    } else {
        _derive_maximum(_base);
        _thick = std::max(std::min(_maximum, _base), _minimum);
        if (_base > _thick)
            _base = _thick;
    }
    _update_controls();
    repaint();
    emit valueChanged(this);
    emit editingFinished(this);
    return true;
}

// The signals carry a ThicknessControl*, so the base class can raise them only through overrides
// such as this and the next two.
void ThicknessControl::_emit_editing_started()
{
    emit editingStarted(this);
}

void ThicknessControl::_emit_value_changed()
{
    emit valueChanged(this);
}

void ThicknessControl::_emit_editing_finished()
{
    emit editingFinished(this);
}
