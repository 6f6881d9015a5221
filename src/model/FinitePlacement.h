#pragma once

class GraphicsData;
class QTransform;

// Whether a placement can be pushed down into an object as a render pushes
// a group's placement into everything below it (each child's own placement
// first, then the group's): every node, form centre and mask curve it moves
// stays a finite point, and every picture it places keeps a matrix a reader
// takes back.
class FinitePlacement
{
public:
    // `transform` is what the object's applyTransform would be handed.
    static bool keepsEverythingFinite(const GraphicsData* object, const QTransform& transform);
    // Finite entries, a finite determinant, m33 not 0 and an inverse: a
    // matrix a reader keeps as it is.
    static bool isUsable(const QTransform& transform);
};
