/*
 * Moves an object's transform out of the object and into the geometry below it. A walk with its
 * own stack starts at the root; an object taken from it is first tested for a placement that keeps
 * everything finite, then placed by its kind. Parts it holds are moved at once, while children are
 * stacked with the placement they inherit. The walk remembers what it has reached and how far
 * pictures moved, since later objects depend on both. The entry points differ in how they prepare
 * the root's transform before that walk.
 */
#include "model/PlacementPush.h"

#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/FinitePlacement.h"
#include "model/TLrSection.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

void warnRefused(const GraphicsBaseData* object, bool own, bool above, bool identity)
{
    // With `own` false the text blames the placements above, so a caller passes at least one of
    // the two as true.
    const QString what = own && above ? QStringLiteral("its placement nor those above it")
                         : own        ? QStringLiteral("its placement")
                                      : QStringLiteral("the placements above it");
    const QString result = identity ? QStringLiteral("the identity is used") : QStringLiteral("it keeps its own");
    qWarning().noquote() << QStringLiteral("Transform: %1 cannot take %2: it would send a point to infinity or "
                                           "leave a picture a matrix that cannot be undone; %3")
                                .arg(TObjects::nameOf(object), what, result);
}

// Two placements the same but for rounding.
bool samePlacement(const QTransform& a, const QTransform& b)
{
    const double x[9] = {a.m11(), a.m12(), a.m13(), a.m21(), a.m22(), a.m23(), a.m31(), a.m32(), a.m33()};
    const double y[9] = {b.m11(), b.m12(), b.m13(), b.m21(), b.m22(), b.m23(), b.m31(), b.m32(), b.m33()};
    for (int i = 0; i < 9; ++i) {
        // The tolerance is relative for large entries and absolute below 1: offsets 1000000 and
        // 1000000.0005 count as the same (limit 0.001), 0 and 0.00000001 do not. The negated test
        // makes a NaN entry count as different.
        if (!(std::fabs(x[i] - y[i]) <= 1e-9 * std::max(1.0, std::max(std::fabs(x[i]), std::fabs(y[i])))))
            return false;
    }
    return true;
}

QString nameOf(const GraphicsData* object)
{
    const auto* base = dynamic_cast<const GraphicsBaseData*>(object);
    // A null pointer ends here too, which is how the root's missing holder gets a name in a
    // warning.
    return base ? TObjects::nameOf(base) : QStringLiteral("the object pushed");
}

void placeCurve(CurveData* curve, const QTransform& t)
{
    // An identity placement leaves the nodes alone, but the curve may still carry a transform that
    // the placements above cancelled, such as a scale of 2 under a scale of 0.5; that one must go.
    if (t.type() != QTransform::TxNone)
        curve->applyTransform(t);
    else if (!curve->transform().isIdentity())
        curve->setTransform(QTransform());
}

class Push
{
public:
    void run(GraphicsBaseData& root)
    {
        // Entered before the walk, so that a descendant naming the root again does not push it
        // twice.
        _pushed.insert(&root, {QTransform(), nullptr});
        push(root, QTransform());
        // A walk of its own rather than recursion: trees from files nest
        // thousands deep.
        while (!_pending.isEmpty()) {
            // Taken by value, because `push` appends to `_pending` while this entry is still in
            // use.
            const Pending next = _pending.takeLast();
            GraphicsData* data = next.object.vxGraphics::data();
            if (!data || !reachedFirst(data, next.above, next.holder))
                continue;
            if (auto* object = dynamic_cast<GraphicsBaseData*>(data))
                push(*object, next.above);
        }
    }

private:
    struct Pending
    {
        // The handle is what gets pushed; `above` is the whole placement inherited from the root
        // down, and `holder` serves to name the holder in a warning.
        TGraphicsBase object;
        QTransform above;
        const GraphicsData* holder;
    };

    // Where the push first reached an object: the placement from above and
    // what held it there.
    struct Reached
    {
        QTransform above;
        const GraphicsData* holder;
    };

    // True the first time the object is reached. Named again, it stays where
    // the first push left it: one object cannot stand in two places, so a
    // holder that would place it elsewhere is told so.
    bool reachedFirst(const GraphicsData* object, const QTransform& above, const GraphicsData* holder)
    {
        const auto it = _pushed.constFind(object);
        if (it == _pushed.constEnd()) {
            _pushed.insert(object, {above, holder});
            return true;
        }
        // An object held twice under the same placement is no conflict and passes silently; one
        // placed apart is reported once, however many holders follow.
        if (!samePlacement(it->above, above) && !_warnedApart.contains(object)) {
            _warnedApart.insert(object);
            qWarning().noquote() << QStringLiteral("Transform: %1 is held by %2 and by %3, placed apart; it "
                                                   "cannot stand in both places and stays where %2 places it")
                                        .arg(nameOf(object), nameOf(it->holder), nameOf(holder));
        }
        return false;
    }

    // What the push gave a picture (see FinitePlacement::PictureMoves).
    QTransform pictureMoved(const GraphicsData* picture) const
    {
        // A picture with no entry counts as not moved.
        return picture ? _picturesMoved.value(picture) : QTransform();
    }

    void push(GraphicsBaseData& object, const QTransform& above)
    {
        // Objects already reached will not move again, so the finiteness check is told to pass
        // over them.
        const FinitePlacement::Skip skip = [this](const GraphicsData* d) { return _pushed.contains(d); };
        const FinitePlacement::PictureMoves moved = [this](const GraphicsData* p) { return pictureMoved(p); };
        const QTransform own = object.transform();
        // The own placement is judged alone before it is combined, so a bad one can be dropped
        // while those above still apply.
        const bool dropOwn =
            !own.isIdentity() && !FinitePlacement::keepsEverythingFinite(&object, own, true, skip, moved);
        const QTransform kept = dropOwn ? QTransform() : own;
        // The left factor acts first: with an own scale of 2 and a shift of 10 above, x = 3 goes
        // to 6 and then to 16.
        QTransform placement = kept * above;
        const bool dropAbove =
            !above.isIdentity() && !FinitePlacement::keepsEverythingFinite(&object, placement, true, skip, moved);
        // `place` hands this value on to the children, so placements refused here stop here for
        // the whole subtree.
        if (dropAbove)
            placement = kept;
        if (dropOwn || dropAbove) {
            object.setTransformSilently(kept);
            warnRefused(&object, dropOwn, dropAbove, kept.isIdentity());
        }
        if (dynamic_cast<PictData*>(static_cast<GraphicsData*>(&object))) {
            // Its matrix goes from `own` to `placement`.
            bool invertible = false;
            // Undoing `own` leaves just the movement: a scale of 2 that becomes that scale plus a
            // shift of 10 gives the shift of 10. Without an inverse nothing is recorded, and forms
            // treat the picture as unmoved.
            const QTransform back = own.inverted(&invertible);
            if (invertible)
                _picturesMoved.insert(&object, back * placement);
        }
        // `own` is tested as well because it can cancel against those above: the placement is then
        // the identity, yet the stored transform still has to change.
        place(object, placement, !own.isIdentity() || !placement.isIdentity());
    }

    // Moves what the object holds by the placement and hands its children
    // on: held parts belong to the object and move with it.
    void place(GraphicsBaseData& object, const QTransform& t, bool changes)
    {
        GraphicsData* data = &object;
        // The first matching cast decides how an object is placed, so the order of these tests
        // matters for a kind that matches several.
        if (auto* curve = dynamic_cast<CurveData*>(data)) {
            placeCurve(curve, t);
            return;
        }
        if (dynamic_cast<PictData*>(data)) {
            object.applyTransform(t);
            return;
        }
        if (auto* shape = dynamic_cast<ShapeData*>(data)) {
            placeParts(data, t);
            // The curves now hold the placement; a transform left on the shape would apply it a
            // second time.
            shape->setTransform(QTransform());
            return;
        }
        if (auto* strokes = dynamic_cast<StrokesGroupData*>(data)) {
            // A form that stays put must still be handled when its mask's picture has moved. With
            // neither changed, the return below skips both the walk into its parts and a new
            // render.
            const QTransform picture = pictureMoved(FinitePlacement::rasterMaskPicture(data));
            if (!changes && picture.isIdentity())
                return;
            strokes->setTransformSilently(QTransform());
            placeParts(data, t, picture);
            // A free mesh gets the picture's movement as well as its own placement; other strokes
            // groups are marked for rendering from their sources.
            if (auto* form = dynamic_cast<FreeMeshData*>(data)) {
                form->followPlacement(t, picture);
            } else {
                strokes->setNeedRender(RenderSources);
                strokes->doChanged_s();
            }
            return;
        }
        if (dynamic_cast<GraphicsGroupData*>(data)) {
            object.setTransformSilently(QTransform());
            placeParts(data, t);
            // The forms below cut along the layer's vector mask where it now lies.
            if (auto* section = dynamic_cast<LrSectionData*>(data)) {
                if (changes && !section->vectorMask().isEmpty())
                    section->vectorMaskChanged();
            }
            // The children are only stacked at this point and are pushed after this call.
            object.doChanged_s();
            return;
        }
        object.applyTransform(t);
    }

    void placeParts(const GraphicsData* holder, const QTransform& t, const QTransform& pictureMoved = QTransform())
    {
        // Children A, B, C are stacked as C, B, A, so A comes off first and its own subtree is
        // finished before B starts.
        QVector<TGraphicsBase> children;
        FinitePlacement::forEachPart(
            holder, t, true,
            [&](const TGraphicsBase& part, const QTransform& placement, FinitePlacement::Part kind) {
                if (kind == FinitePlacement::Part::Child) {
                    children.append(part);
                    return;
                }
                GraphicsData* data = part.vxGraphics::data();
                // Recorded under the holder's `t`, not the part's `placement`, so two holders
                // moved alike can share a part without a warning.
                if (!reachedFirst(data, t, holder))
                    return;
                if (auto* curve = dynamic_cast<CurveData*>(data)) {
                    placeCurve(curve, placement);
                } else if (auto* strokes = dynamic_cast<StrokesTemplateData*>(data)) {
                    strokes->setTransform(placement, false);
                } else {
                    // What is recorded is the movement, `t`, in the same sense as in `push`, not
                    // the placement applied to the picture below.
                    if (dynamic_cast<PictData*>(data))
                        _picturesMoved.insert(data, t);
                    part->applyTransform(placement);
                }
            },
            pictureMoved);
        // Last in, first out: the first child is pushed first.
        for (int i = children.size() - 1; i >= 0; --i)
            _pending.append({children.at(i), t, holder});
    }

    QHash<const GraphicsData*, Reached> _pushed;
    QSet<const GraphicsData*> _warnedApart;
    // Filled as pictures are placed and read by the forms placed after them.
    QHash<const GraphicsData*, QTransform> _picturesMoved;
    QVector<Pending> _pending;
};

} // namespace

void PlacementPush::pushOwn(const TGraphicsBase& object, const TGraphicsBase& document)
{
    pushOwn(object.data(), document);
}

void PlacementPush::pushOwn(GraphicsBaseData* object, const TGraphicsBase& document)
{
    if (!object)
        return;
    // Declared outside the condition so that the document stays current until the walk has ended.
    std::unique_ptr<CurrentDocumentScope> scope;
    if (!document.isNull())
        scope.reset(new CurrentDocumentScope(document));
    Push().run(*object);
}

void PlacementPush::pushPlacement(const TGraphicsBase& object, const QTransform& placement,
                                  const TGraphicsBase& document)
{
    GraphicsBaseData* data = object.data();
    if (!data)
        return;
    // A copy: the placement may be the object's own transform.
    const QTransform given = placement;
    // The given placement becomes the own one and passes the same test; if refused, the object
    // ends with the identity, not with its earlier transform.
    data->setTransformSilently(given);
    pushOwn(data, document);
}

void PlacementPush::dropOwnPlacement(GraphicsBaseData* object)
{
    if (!object)
        return;
    // Nothing is walked here: the geometry below keeps its coordinates.
    object->setTransformSilently(QTransform());
    warnRefused(object, true, false, true);
}
