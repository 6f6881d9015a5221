#pragma once

#include <QColor>

#include <memory>
#include <vector>

class QOpenGLContext;
class QPainter;

// Filled by the view for every paint pass and handed down the object tree.
class PaintParams
{
public:
    QOpenGLContext* context = nullptr;
    // The view's zoom: pixels per point.
    double scale = 1.0;
    // Set for the on-screen paint: shapes draw their selection frame and
    // selected templates of free meshes are drawn in the selection colour.
    bool selectionFrame = false;
    // A selected stroke template exists somewhere in the model.
    bool templateSelected = false;
    // Set while the objects inside a selected object are painted.
    bool selectedOwner = false;
    // Exactly one object is selected and it is not a layer.
    bool singleSelection = false;
    // False in the overlay pass, which draws only frames and bounds.
    bool drawContent = true;
    bool showBounds = false;
    // Set in the overlay pass: sections draw their vector-mask outline then.
    bool maskOverlay = false;
    // Device pixels per widget pixel; large pictures scale their matrix by it.
    int devicePixelRatio = 1;
    // -1 paints every level of fused templates.
    int levelIndex = -1;
    double opacity = 1.0;
    QColor selectionColor;
    QPainter* painter = nullptr;
    // Objects a painter must keep alive until the whole paint has ended.
    std::vector<std::shared_ptr<void>> scratch;
};
