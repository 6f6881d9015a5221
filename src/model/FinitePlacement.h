#pragma once

#include <functional>

class GraphicsData;
class QTransform;
class TGraphicsBase;

// What a placement pushed into an object moves (PlacementPush does the
// pushing), and whether it can: every node, form centre and mask curve it
// moves stays a finite point, and every picture or template that takes it as
// its own matrix keeps one a reader takes back.
class FinitePlacement
{
public:
    // How a part takes the placement: a curve's nodes move and its own
    // placement is spent; a picture or a strokes group's template keeps it
    // as its own matrix; a group's child is pushed on, taking it after its
    // own.
    enum class Part { Curve, Matrix, Child };
    using PartVisitor = std::function<void(const TGraphicsBase& part, const QTransform& placement, Part kind)>;
    using Skip = std::function<bool(const GraphicsData*)>;
    // What a push gave a picture before it reached the object: its matrix
    // went from P to P x the answer (the identity for one it left alone).
    using PictureMoves = std::function<QTransform(const GraphicsData* picture)>;

    // What `transform`, pushed into the object in place of its own
    // placement, moves besides the object itself, each with the placement
    // it takes (its own first, then `transform`): a shape's curves, a form's
    // grid and pinned mask curves (`rasterMasks` false leaves out the raster
    // mask, which lies in a picture only the form's owners give; it moves in
    // the pixels as far as the form moves over that picture, which
    // `pictureMoved` moved), a strokes group's templates, a layer's own
    // pictures and vector mask curves, and a group's children. Which parts
    // are listed does not depend on `transform`.
    static void forEachPart(const GraphicsData* object, const QTransform& transform, bool rasterMasks,
                            const PartVisitor& visit, const QTransform& pictureMoved = QTransform());

    // The picture a form's pinned raster mask lies in (null for anything
    // else, or a form without one).
    static const GraphicsData* rasterMaskPicture(const GraphicsData* object);

    // False when `transform`, in place of the object's own placement and
    // pushed down through everything below it, sends a point to infinity or
    // leaves a matrix a reader refuses where the identity in its place would
    // not: what else breaks is not the placement's doing. Each object counts
    // once however often it is named; those `skip` names (other than the
    // object itself) are left out, as a push that reached them before leaves
    // them, and `moved` tells how that push moved their pictures.
    static bool keepsEverythingFinite(const GraphicsData* object, const QTransform& transform, bool rasterMasks,
                                      const Skip& skip = Skip(), const PictureMoves& moved = PictureMoves());

    // Finite entries, a finite determinant, m33 not 0 and an inverse: a
    // matrix a reader keeps as it is.
    static bool isUsable(const QTransform& transform);
};
