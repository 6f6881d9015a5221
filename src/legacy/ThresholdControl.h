#pragma once

#include <QColor>
#include "legacy/DrawnScale.h"

class OneStyleBack;
class QFrame;

// A drawn scale of one grey level 0 ... 255: a solid bar up to the handle,
// tapering dashes after it, and a click on the strip that flips whether the
// level serves light or dark picture areas.
class ThresholdControl : public DrawnScale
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

signals:
    void valueChanged(ThresholdControl*);
    void editingStarted(ThresholdControl*);
    void editingFinished(ThresholdControl*);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _is_handle(QObject* watched) const override;
    bool _drag_step(QObject* handle, double offset) override;
    void _paint() override;
    void _flip() override;
    void _emit_editing_started() override;
    void _emit_value_changed() override;
    void _emit_editing_finished() override;
    void _update_controls();

    QFrame* _threshold_button = nullptr;
    QWidget* _scale_widget = nullptr;
    OneStyleBack* _back_widget = nullptr;

    QColor _color;
    int _threshold = 128;
    bool _inverted = false;
};
