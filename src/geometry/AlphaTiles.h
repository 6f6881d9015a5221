#pragma once

#include <QSharedPointer>
#include <QVector>

class QImage;
class QRect;

// A coarse summary of a picture's alpha in squares of Size x Size pixels:
// whether every pixel of a square, grown by one pixel on each side (held
// inside the picture), is wholly transparent, wholly opaque, or neither.
// A bilinear read picks its four taps from a pixel and its right and lower
// neighbours, so a read whose first tap lies in a uniform square reads only
// that square's value: the mask step of a render reads a page of pixels a
// million times and most reads fall in such squares.
class AlphaTiles
{
public:
    enum State : unsigned char { Mixed = 0, Transparent = 1, Opaque = 2 };
    static const int Shift = 4;
    static const int Size = 1 << Shift;

    // Only the 32-bit formats with alpha are summarised; any other picture
    // (or a null one) gives squares that are all mixed.
    explicit AlphaTiles(const QImage& image);

    // The summary of a picture, made once for each state of it and kept
    // while it is read again (a render reads the same mask picture on every
    // run until the mask changes); safe to call from several threads.
    static QSharedPointer<const AlphaTiles> of(const QImage& image);

    int width() const { return _width; }
    int height() const { return _height; }
    int columns() const { return _columns; }
    int rows() const { return _rows; }

    // The square of pixel (x, y), which must lie inside the picture.
    State at(int x, int y) const { return State(_states.at((y >> Shift) * _columns + (x >> Shift))); }
    // The state every square meeting the pixels shares, Mixed when they
    // differ; pixels beyond the picture are left out, and a rectangle
    // wholly outside it is Mixed.
    State over(const QRect& pixels) const;

private:
    int _width = 0;
    int _height = 0;
    int _columns = 0;
    int _rows = 0;
    QVector<unsigned char> _states;
};
