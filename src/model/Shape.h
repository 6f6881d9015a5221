#pragma once

// The shape the form creator drags out, as the main window announces it
// through the hub.
class Shape
{
public:
    enum Kind : int {
        Rectangle = 0,
        Ellipse = 1,
        // The pointer's path, fitted into a closed curve.
        FreeOutline = 2,
        // An empty form over the dragged rectangle, with no mask shape.
        EmptyForm = 3
    };

    constexpr Shape(int kind = Rectangle) noexcept : _kind(kind) {}
    constexpr operator int() const noexcept { return _kind; }

private:
    int _kind;
};
