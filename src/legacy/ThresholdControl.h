#pragma once

#include <QColor>
#include <QWidget>

#include "legacy/ScaleDrag.h"

class OneStyleBack;
class QFrame;
class QMouseEvent;

// A drawn scale of one grey level 0 ... 255: a solid bar up to the handle,
// tapering dashes after it, and a click on the strip that flips whether the
// level serves light or dark picture areas.
class ThresholdControl : public QWidget
{
    Q_OBJECT
    // The editor assigns the colour; it shows at the next repaint.
    friend class ThresholdAdvancedControl;

public:
    explicit ThresholdControl(QWidget* parent = nullptr);
    ~ThresholdControl() override;

    // A grey level: held within 0 ... 255.
    void setThreshold(int threshold);
    void setInverted(bool inverted);
    int threshold() const { return _threshold; }
    bool isInverted() const { return _inverted; }
    const QColor& color() const { return _color; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void valueChanged(ThresholdControl*);
    void editingStarted(ThresholdControl*);
    void editingFinished(ThresholdControl*);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _mouse_event(QObject* watched, QMouseEvent* event);
    void _paint_scale();
    void _update_controls();

    QFrame* _threshold_button = nullptr;
    QWidget* _scale_widget = nullptr;
    OneStyleBack* _back_widget = nullptr;

    QColor _color;
    int _threshold = 128;
    bool _inverted = false;
    ScaleDrag _drag;
};
