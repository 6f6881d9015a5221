#pragma once

#include <QBrush>
#include <QObject>
#include <QPen>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QVector>

class QPainter;
class QTransform;

// The two rulers along the top and left edges of the view and the square
// where they meet, in the user's display unit; drawn by the holder of the
// view into its 16-pixel margin.
class vGLRuler : public QObject
{
    Q_OBJECT

public:
    explicit vGLRuler(QObject* parent = nullptr);
    ~vGLRuler() override;

    // `view` is the view's geometry in the painter's coordinates.
    void drawRuler(QPainter* painter, const QRect& view, const QTransform& transform);

    // The window's colours: the backgrounds of the two bands and of the
    // corner square, the pen of the ticks, the pen of the bands' inner edges
    // and the corner's marks, and the pen of the numbers and the unit.
    void setColors(const QBrush& band, const QBrush& corner, const QPen& tick, const QPen& edge, const QPen& text);
    const QBrush& bandBrush() const { return _band_brush; }
    const QBrush& cornerBrush() const { return _corner_brush; }
    const QPen& tickPen() const { return _tick_pen; }
    const QPen& edgePen() const { return _edge_pen; }
    const QPen& textPen() const { return _text_pen; }

    double _get_current_dimension() const;
    QString _get_current_dimension_text() const;

    // Spacing of the ticks in display units for a zoom given in pixels per
    // display unit: labelled ticks `step` apart, every tick `minor` apart.
    // Not valid for a zoom that is not a finite positive number.
    struct Spacing
    {
        double step = 0;
        double minor = 0;
        bool valid = false;
    };
    static Spacing tickSpacing(double pixelsPerUnit);

    // One tick of a band: its offset in pixels from the view's edge, its
    // number counted from the first tick considered (every tenth is labelled)
    // and the value it stands for in display units.
    struct Tick
    {
        double offset = 0;
        int index = 0;
        double value = 0;
    };
    // The ticks of a band whose view edge shows the scene coordinate
    // `origin`, for a zoom `scale` (pixels per point), `unitFactor` points
    // per display unit, up to and including the first beyond `limit` pixels.
    // Empty where the zoom or the unit cannot give a finite spacing.
    static QVector<Tick> ticks(double scale, double unitFactor, double origin, double limit);

    // Every how many labelled ticks a label is drawn, so that labels as wide
    // as `widestLabel` pixels never run into one another when labelled ticks
    // are `majorPixels` apart: 1, 2, 5, 10, 20, ...
    static int labelStride(double majorPixels, double widestLabel);

private:
    void _drawScale(QPainter* painter, int kind, const QTransform& transform);
    void _drawMetricHorz(QPainter* painter, double x, int index, double value, int labelLimit);
    void _drawMetricVert(QPainter* painter, double y, int index, double value);
    // Measures the band's labels and sets the stride that keeps them apart.
    void _choose_label_stride(QPainter* painter, const QVector<Tick>& band, double scale);
    // Whether a labelled tick of this value carries its label at the stride.
    bool _labelled(double value) const;

    QBrush _band_brush;
    QBrush _corner_brush;
    QPen _tick_pen;
    QPen _edge_pen;
    QPen _text_pen;
    double _unit_factor = 1.0;
    QString _unit_text;
    QRect _view;
    int _label_stride = 1;
    double _major_value = 1.0;
};

// The size of the text's bounding rectangle in a 10-point serif face.
QSizeF textSize(const QString& text);
