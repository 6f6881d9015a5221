#pragma once

#include <QRectF>

class GraphicsBaseData;
class QImage;
class RenderParameters;

// How an object's preview is laid on its picture, shared by the object's own
// preview and by lists that draw many previews on a canvas of their own, so
// that both show an object alike.

// Widest preview made: keeps a degenerate bounding box from asking for an
// enormous image that nobody could see.
constexpr int MaxPreviewWidth = 8192;

// The width of a preview `height` high of an object with this box: in
// proportion, in whole pixels, at least 1 and at most MaxPreviewWidth. A box
// without area gives a square.
int previewWidth(const QRectF& box, int height);

// Draws the object on the image, which it does not clear: the object's box
// kept in proportion, as high as the image and from its left edge, clipped
// to the box, antialiased. A flat or empty object has no proportion to keep
// and draws nothing.
void drawPreview(GraphicsBaseData& object, QImage& image, RenderParameters* params);
