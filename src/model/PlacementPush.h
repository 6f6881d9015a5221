#pragma once

class GraphicsBaseData;
class QTransform;
class TGraphicsBase;

// The one place where placements are pushed down: a render before it builds,
// and every edit that bakes a placement (a transform's command, a paste, a
// drop). An object's own placement goes into its geometry and everything
// below it (nodes, a form's centre and its pinned mask curves, a shape's
// curves, pictures, a layer's own pictures and vector mask, the matrices of
// a strokes group's templates), each object taking its own placement first
// and then those above it, and keeping none. A pinned raster mask lies in
// the source picture's pixels: it moves there as far as its form moves over
// the picture, so a form whose picture moved along keeps its mask's pixels.
//
// Each object takes the push once, however many times the file names it:
// where it is named again it is left as the first push left it, and a holder
// that would place it elsewhere gets a warning naming it. An object
// whose own placement would send a point below it to infinity, or leave a
// picture a matrix a reader refuses, where the identity would not, takes
// none of its own (the reader drops such a placement already, so a warning
// comes at the open); one that can take its own but not those above it keeps
// just its own. Either way it warns once, naming the object, and stays where
// the file put it; nothing it holds is left half moved.
class PlacementPush
{
public:
    // `document` gives a pinned raster mask its picture where no layer
    // above the form has one; the current document when null.
    static void pushOwn(const TGraphicsBase& object, const TGraphicsBase& document);
    // The same for an object no handle may be made of (one still being
    // built, or a template building itself).
    static void pushOwn(GraphicsBaseData* object, const TGraphicsBase& document);
    // An edit's placement: the object takes `placement` in place of its own
    // and pushes it down as above.
    static void pushPlacement(const TGraphicsBase& object, const QTransform& placement,
                              const TGraphicsBase& document);

    // Drops the object's own placement for the identity, with the warning
    // that names it: one that would send a point below the object to
    // infinity or leave a picture a matrix a reader refuses.
    static void dropOwnPlacement(GraphicsBaseData* object);
};
