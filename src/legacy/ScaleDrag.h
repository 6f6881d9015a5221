#pragma once

#include <QPointF>

class QMouseEvent;

// Press, move and release bookkeeping of a handle dragged along a drawn
// scale. The grab point is kept in the handle's own coordinates, so a move
// reports how far the pointer has left it; the scale turns that into a value
// step of its own.
class ScaleDrag
{
public:
    // How the grab and pointer positions snap to whole pixels.
    enum class Rounding { HalfUp, HalfAwayFromZero };

    // What a move means for the scale: nothing (no press on a handle is
    // running), or a step of `offset` pixels, the first of its drag when
    // `started` is set.
    struct Move
    {
        bool active = false;
        bool started = false;
        double offset = 0.0;
    };

    explicit ScaleDrag(Rounding rounding = Rounding::HalfAwayFromZero);

    void press(const QMouseEvent* event);
    Move move(const QMouseEvent* event);
    // Ends the press; true when it had become a drag (a plain click returns
    // false).
    bool release();

    bool isPressed() const { return _pressed; }
    bool isDragging() const { return _dragging; }
    QPointF grabPoint() const { return _grab; }

private:
    double _snap(double v) const;

    Rounding _rounding;
    bool _pressed = false;
    bool _dragging = false;
    QPointF _grab;
};
