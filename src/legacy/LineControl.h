#pragma once

#include <QColor>
#include "legacy/DrawnScale.h"

class OneStyleBack;
class QFrame;
class QPaintEvent;

// A drawn scale of a grey band: two handles on a strip 0 ... 255, the band
// between them painted in the band colour, a click on the strip flipping the
// direction. `up` and `down` always satisfy 0 <= down <= up <= 255.
class LineControl : public DrawnScale
{
    Q_OBJECT

public:
    explicit LineControl(QWidget* parent = nullptr);
    ~LineControl() override;

    void setUpValue(int value);
    void setDownValue(int value);
    void setValues(int up, int down);
    // Restyles the strip; emits nothing and does not repaint.
    void setInverted(bool inverted);
    void setColor(const QColor& color);

    double up() const { return _up; }
    double down() const { return _down; }
    bool isInverted() const { return _inverted; }
    const QColor& color() const { return _color; }

signals:
    void valueChanged(LineControl*);
    void editingStarted(LineControl*);
    void editingFinished(LineControl*);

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
    void _changed();

    QFrame* _up_button = nullptr;
    QFrame* _down_button = nullptr;
    QFrame* _scale_widget = nullptr;
    OneStyleBack* _back_widget = nullptr;

    double _up = 128.0;
    double _down = 28.0;
    double _lowest = 0.0;
    double _highest = 255.0;
    double _full_scale = 255.0;
    bool _inverted = false;
    QColor _color;
};
