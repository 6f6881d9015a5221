#pragma once

#include <QImage>

// Shape changes of a raster mask picture (black shows strokes, white hides
// them; a pixel darker than mid grey counts as black). Every result is an
// opaque picture of the same size holding only black and white.
//
// Distances are Euclidean between pixel centres: contracting by n keeps a
// black pixel only when no white pixel lies within n of it, expanding by n
// blackens every pixel with a black pixel within n. Only pixels of the
// picture count: its frame is no edge of the mask, so a mask that reaches
// the frame stays there when contracted.
namespace MaskMorphology {

// The mask as it counts: black and white only.
QImage threshold(const QImage& mask);
QImage invert(const QImage& mask);
QImage contract(const QImage& mask, int amount);
QImage expand(const QImage& mask, int amount);
// A band `amount` pixels wide along the mask's edge, half of it (the larger
// half for an odd width) outside the mask and half inside.
QImage border(const QImage& mask, int amount);

} // namespace MaskMorphology
