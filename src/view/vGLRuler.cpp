#include "view/vGLRuler.h"

#include "geometry/LengthUnits.h"
#include "model/vEnvironment.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

double unitFactor(int unit)
{
    switch (unit) {
    case 1:
        return LengthUnits::FineParameterPointsPerMillimetre;
    case 2:
        // Slightly above 72, so that whole inches never land a hair short of
        // their tick.
        return 72.00011;
    default:
        return 1.0;
    }
}

QString unitText(int unit)
{
    switch (unit) {
    case 0:
        return QStringLiteral("px");
    case 1:
        return QStringLiteral("mm");
    case 2:
        return QStringLiteral("inch");
    default:
        return QString();
    }
}

QString label(double value)
{
    return QString::number(value, 'g', 6);
}

// The most ticks one band may consider: far beyond any screen.
constexpr int MaxTicks = 100000;

// The least room between two labels of a band, in pixels.
constexpr double LabelGap = 6;

} // namespace

vGLRuler::vGLRuler(QObject* parent)
    : QObject(parent),
      _band_brush(QColor(240, 240, 240, 220)),
      _corner_brush(QColor(210, 210, 210, 210)),
      _tick_pen(QColor(0, 0, 0, 100), 1),
      _edge_pen(_tick_pen),
      _text_pen(QColor(0, 0, 0, 180))
{
}

void vGLRuler::setColors(const QBrush& band, const QBrush& corner, const QPen& tick, const QPen& edge,
                         const QPen& text)
{
    _band_brush = band;
    _corner_brush = corner;
    _tick_pen = tick;
    _edge_pen = edge;
    _text_pen = text;
}

vGLRuler::~vGLRuler() = default;

double vGLRuler::_get_current_dimension() const
{
    return unitFactor(vEnvironment::currentMeasurement());
}

QString vGLRuler::_get_current_dimension_text() const
{
    return unitText(vEnvironment::currentMeasurement());
}

vGLRuler::Spacing vGLRuler::tickSpacing(double pixelsPerUnit)
{
    Spacing spacing;
    if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0)
        return spacing;
    double step = std::pow(5.0, std::floor(std::log10(113.0 / pixelsPerUnit)));
    double minor = step / 10;
    if (pixelsPerUnit * minor < 2) {
        step *= 2;
        minor = step / 10;
    }
    const double n = std::trunc(pixelsPerUnit * minor / 10);
    if (n >= 2) {
        // The largest even number not above n, so that ticks keep falling on
        // the labelled values.
        const double even = 2 * std::floor(std::min(n, 1e9) / 2);
        minor /= even;
    }
    if (!std::isfinite(step) || !std::isfinite(minor) || step <= 0 || minor <= 0)
        return spacing;
    spacing.step = step;
    spacing.minor = minor;
    spacing.valid = true;
    return spacing;
}

QVector<vGLRuler::Tick> vGLRuler::ticks(double scale, double unitFactor, double origin, double limit)
{
    QVector<Tick> result;
    if (!std::isfinite(unitFactor) || unitFactor <= 0 || !std::isfinite(origin) || !std::isfinite(limit))
        return result;
    // The spacing follows the pixels one display unit takes, so that every
    // unit gets ticks at its own round values.
    const Spacing spacing = tickSpacing(scale * unitFactor);
    if (!spacing.valid)
        return result;
    const double steps = std::trunc(origin / (spacing.step * unitFactor));
    if (!std::isfinite(steps) || std::fabs(steps) > 1e12)
        return result;
    // Ticks are counted in whole minor steps from zero, so that a value is
    // the product of two exact numbers and zero comes out as zero.
    const double perStep = std::round(spacing.step / spacing.minor);
    const double first = (steps - 1) * perStep;
    // At deep zooms a step holds many ticks; those left of the edge are
    // passed over whole tens at a time, so that every tenth still carries
    // the label.
    const double before = std::floor(origin / unitFactor / spacing.minor - first) - 1;
    const int skip = before > 10 && before < MaxTicks ? int(before / 10) * 10 : 0;
    for (int i = skip; i < skip + MaxTicks; ++i) {
        double value = (first + i) * spacing.minor;
        if (std::fabs(value) < spacing.minor * 1e-6)
            value = 0.0;
        const double offset = scale * (value * unitFactor - origin);
        if (offset >= 0)
            result.append(Tick{offset, i, value});
        if (offset > limit)
            break;
    }
    return result;
}

void vGLRuler::drawRuler(QPainter* painter, const QRect& view, const QTransform& transform)
{
    if (!painter)
        return;
    painter->save();
    painter->setFont(QFont(QStringLiteral("Arial"), 9));
    _view = view;
    const int unit = vEnvironment::currentMeasurement();
    _unit_text = unitText(unit);
    _unit_factor = unitFactor(unit);
    _drawScale(painter, 1, transform);
    _drawScale(painter, 2, transform);
    _drawScale(painter, 3, transform);
    painter->restore();
}

void vGLRuler::_drawScale(QPainter* painter, int kind, const QTransform& transform)
{
    const double s = transform.m11();
    bool invertible = false;
    const QPointF originPoint = transform.inverted(&invertible).map(QPointF(0, 0));
    const double origin = kind == 1 ? originPoint.x() : originPoint.y();

    painter->setPen(QPen(Qt::transparent));
    const double width = _view.width();
    const double height = _view.height();
    // Ticks run to where the band ends (for the horizontal band, to where
    // the unit's name begins), counted in pixels from the view's edge as
    // their offsets are, whatever the display unit.
    double limit = 0;
    int labelLimit = 0;
    QPainterPath clip;
    if (kind == 1) {
        const QRectF band(16, 0, width, 16);
        clip.addRect(band);
        painter->setClipPath(clip);
        painter->fillRect(band, _band_brush);
        painter->setPen(_edge_pen);
        painter->drawLine(QPointF(16, 15.5), QPointF(16 + width, 15.5));
        const double w = QFontMetricsF(painter->font()).horizontalAdvance(_unit_text);
        labelLimit = int(width - (w + 2) - 1);
        limit = labelLimit - _view.left();
    } else if (kind == 2) {
        const QRectF band(0, 16, 16, height);
        clip.addRect(band);
        painter->setClipPath(clip);
        painter->fillRect(band, _band_brush);
        painter->setPen(_edge_pen);
        painter->drawLine(QPointF(15.5, 16), QPointF(15.5, 16 + height));
        limit = 16 + height - _view.top();
    } else {
        const QRectF corner(0, 0, 16, 16);
        clip.addRect(corner);
        painter->setClipPath(clip);
        painter->fillRect(corner, _corner_brush);
        painter->setPen(_edge_pen);
        painter->drawLine(QPointF(4, 8), QPointF(12, 8));
        painter->drawLine(QPointF(8, 4), QPointF(8, 12));
        painter->fillRect(QRectF(15, 15, 2, 2), _edge_pen.color());
        return;
    }

    // A transform that cannot be inverted shows no scene: no ticks then.
    if (!invertible)
        return;
    const QVector<Tick> band = ticks(s, _unit_factor, origin, limit);
    _choose_label_stride(painter, band, s);
    for (const Tick& tick : band) {
        if (kind == 1)
            _drawMetricHorz(painter, tick.offset + _view.left(), tick.index, tick.value, labelLimit);
        else
            _drawMetricVert(painter, tick.offset + _view.top(), tick.index, tick.value);
    }
    if (kind == 1) {
        painter->setPen(_text_pen);
        painter->drawText(QPointF(labelLimit, 10), _unit_text);
    }
}

int vGLRuler::labelStride(double majorPixels, double widestLabel)
{
    if (!std::isfinite(majorPixels) || majorPixels <= 0 || !std::isfinite(widestLabel))
        return 1;
    // A label starts 2 pixels past its tick; the next one must begin a
    // space's width after it ends.
    const double needed = widestLabel + LabelGap;
    // Round strides, 1, 2, 5, 10, 20, 50, ..., so that labels stay on round values.
    int stride = 1;
    for (int i = 0; i < 24; ++i) {
        if (majorPixels * stride >= needed)
            return stride;
        stride = i % 3 == 1 ? stride / 2 * 5 : stride * 2;
    }
    return stride;
}

void vGLRuler::_choose_label_stride(QPainter* painter, const QVector<Tick>& band, double scale)
{
    _label_stride = 1;
    const Spacing spacing = tickSpacing(scale * _unit_factor);
    if (!spacing.valid)
        return;
    // The labelled ticks are ten ticks apart: so many units, so many pixels.
    _major_value = spacing.minor * 10;
    const double majorPixels = _major_value * _unit_factor * scale;
    const QFontMetricsF metrics(painter->font());
    double widest = 0;
    for (const Tick& tick : band) {
        if (tick.index % 10 == 0)
            widest = std::max(widest, metrics.horizontalAdvance(label(tick.value)));
    }
    _label_stride = labelStride(majorPixels, widest);
}

bool vGLRuler::_labelled(double value) const
{
    if (_label_stride <= 1)
        return true;
    const double steps = std::round(value / _major_value);
    return std::isfinite(steps) && std::fmod(std::fabs(steps), double(_label_stride)) == 0;
}

void vGLRuler::_drawMetricHorz(QPainter* painter, double x, int index, double value, int labelLimit)
{
    if (x < 0 || x >= _view.right())
        return;
    double top = 12.8;
    if (index % 10 == 0) {
        const QString text = label(value);
        if (_labelled(value) && QFontMetricsF(painter->font()).horizontalAdvance(text) + x < labelLimit) {
            painter->setPen(_text_pen);
            painter->drawText(QPointF(int(x + 2), 10), text);
        }
        top = 2;
    } else if (index % 5 == 0) {
        top = 9.6;
    }
    if (x < labelLimit) {
        painter->setPen(_tick_pen);
        painter->drawLine(QPointF(x, 14.5), QPointF(x, top));
    }
}

void vGLRuler::_drawMetricVert(QPainter* painter, double y, int index, double value)
{
    if (y < 0 || _view.bottom() == 0)
        return;
    double left = 12.8;
    if (index % 10 == 0) {
        const QString text = label(value);
        if (_labelled(value) && y > QFontMetricsF(painter->font()).horizontalAdvance(text) + 16) {
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->save();
            painter->setPen(_text_pen);
            painter->rotate(-90);
            painter->drawText(QPointF(int(2 - y), 10), text);
            painter->restore();
        }
        left = 2;
    } else if (index % 5 == 0) {
        left = 9.6;
    }
    painter->setPen(_tick_pen);
    painter->drawLine(QPointF(14.5, y), QPointF(left, y));
}

QSizeF textSize(const QString& text)
{
    const QFontMetricsF metrics(QFont(QStringLiteral("Times Roman"), 10));
    return metrics.boundingRect(text).size();
}
