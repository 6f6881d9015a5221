#pragma once

class GraphicsData;
class QTransform;

// Whether a placement can be pushed down into an object as a render pushes
// a group's placement into everything below it (each child's own placement
// first, then the group's), leaving every node a finite point.
class FinitePlacement
{
public:
    // `transform` is what the object's applyTransform would be handed.
    static bool keepsNodesFinite(const GraphicsData* object, const QTransform& transform);
};
