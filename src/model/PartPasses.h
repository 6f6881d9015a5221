#pragma once

class GraphicsData;
class PaintParams;
class QPainter;
class TGraphicsBase;

// What an owner runs on one of its parts (children, curves, attached
// functions) in the change passes and in the paint pass; the owners differ
// only in which parts they walk.

// Check pass: a part marked changed (2) is checked and becomes 4; an
// unchecked part (0) becomes 4 when its check finds a change, else 3.
void checkPart(GraphicsData* part);

// Update pass: an unchecked part becomes 3; a changed part (4) is updated and
// becomes 5.
void updatePart(GraphicsData* part);

// Reset pass: every part but one held out of the passes (1) is reset to 0.
void resetPart(GraphicsData* part);

// Paints the part with its own transform on top of that of `painter` (the
// painter of `params`, handed in so that the model needs no view header),
// which is restored afterwards.
void paintPartGl(const TGraphicsBase& part, PaintParams* params, QPainter* painter);
