#pragma once

#include <QWidget>

#include "legacy/ScaleDrag.h"

class QMouseEvent;

// The common ground of the drawn value scales: handles dragged along a strip,
// a child the scale paints itself, and optionally a strip whose click (not a
// drag) flips the scale's direction. Subclasses keep their own typed signals
// and say what a drag step, a flip and a double click do to their values.
// A disabled scale still paints but ignores the mouse.
class DrawnScale : public QWidget
{
    Q_OBJECT

public:
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    explicit DrawnScale(QWidget* parent, ScaleDrag::Rounding rounding = ScaleDrag::Rounding::HalfAwayFromZero);

    virtual bool _is_handle(QObject* watched) const = 0;
    // One step of a drag `offset` pixels away from the grab point: the values
    // and display follow and valueChanged goes out. Returns whether the move
    // event is used up.
    virtual bool _drag_step(QObject* handle, double offset) = 0;
    virtual void _paint() {}
    // The click on the flip strip; the subclass turns direction and display.
    virtual void _flip() {}
    virtual bool _double_click(QObject*) { return false; }

    virtual void _emit_editing_started() = 0;
    virtual void _emit_value_changed() = 0;
    virtual void _emit_editing_finished() = 0;

    // Set by the subclass's constructor.
    QWidget* _painted = nullptr;
    QWidget* _flip_strip = nullptr;

private:
    bool _mouse_event(QObject* watched, QMouseEvent* event);

    ScaleDrag _drag;
};
