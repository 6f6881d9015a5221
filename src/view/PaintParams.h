#pragma once

#include <QColor>

class QOpenGLContext;
class QPainter;

// Filled by the view for every paint pass and handed down the object tree.
class PaintParams
{
public:
    QOpenGLContext* context = nullptr;
    double scale = 1.0;
    // Set for the on-screen paint: shapes draw their selection frame.
    bool selectionFrame = false;
    // Set while the objects inside a selected object are painted.
    bool selectedOwner = false;
    bool maskOverlay = false;
    // -1 paints every level of fused templates.
    int levelIndex = -1;
    double opacity = 1.0;
    QColor selectionColor;
    QPainter* painter = nullptr;
};
