#include "model/PlacementPush.h"

#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/FinitePlacement.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "rendering/TFreeMesh.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"

#include <QDebug>
#include <QSet>
#include <QTransform>
#include <QVector>

#include <memory>

namespace {

void warnRefused(const GraphicsBaseData* object, bool own, bool above, bool identity)
{
    const QString what = own && above ? QStringLiteral("its placement nor those above it")
                         : own        ? QStringLiteral("its placement")
                                      : QStringLiteral("the placements above it");
    const QString result = identity ? QStringLiteral("the identity is used") : QStringLiteral("it keeps its own");
    qWarning().noquote() << QStringLiteral("Transform: %1 cannot take %2: it would send a point to infinity or "
                                           "leave a picture a matrix that cannot be undone; %3")
                                .arg(TObjects::nameOf(object), what, result);
}

void placeCurve(CurveData* curve, const QTransform& t)
{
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
        _pushed.insert(&root);
        push(root, QTransform());
        // A walk of its own rather than recursion: trees from files nest
        // thousands deep.
        while (!_pending.isEmpty()) {
            const Pending next = _pending.takeLast();
            GraphicsData* data = next.object.vxGraphics::data();
            if (!data || _pushed.contains(data))
                continue;
            _pushed.insert(data);
            if (auto* object = dynamic_cast<GraphicsBaseData*>(data))
                push(*object, next.above);
        }
    }

private:
    struct Pending
    {
        TGraphicsBase object;
        QTransform above;
    };

    void push(GraphicsBaseData& object, const QTransform& above)
    {
        const FinitePlacement::Skip skip = [this](const GraphicsData* d) { return _pushed.contains(d); };
        const QTransform own = object.transform();
        const bool dropOwn = !own.isIdentity() && !FinitePlacement::keepsEverythingFinite(&object, own, true, skip);
        const QTransform kept = dropOwn ? QTransform() : own;
        QTransform placement = kept * above;
        const bool dropAbove =
            !above.isIdentity() && !FinitePlacement::keepsEverythingFinite(&object, placement, true, skip);
        if (dropAbove)
            placement = kept;
        if (dropOwn || dropAbove) {
            object.setTransformSilently(kept);
            warnRefused(&object, dropOwn, dropAbove, kept.isIdentity());
        }
        place(object, placement, !own.isIdentity() || !placement.isIdentity());
    }

    // Moves what the object holds by the placement and hands its children
    // on: held parts belong to the object and move with it.
    void place(GraphicsBaseData& object, const QTransform& t, bool changes)
    {
        GraphicsData* data = &object;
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
            shape->setTransform(QTransform());
            return;
        }
        if (auto* strokes = dynamic_cast<StrokesGroupData*>(data)) {
            if (!changes)
                return;
            strokes->setTransformSilently(QTransform());
            placeParts(data, t);
            if (auto* form = dynamic_cast<FreeMeshData*>(data)) {
                form->followPlacement(t);
            } else {
                strokes->setNeedRender(RenderSources);
                strokes->doChanged_s();
            }
            return;
        }
        if (dynamic_cast<GraphicsGroupData*>(data)) {
            object.setTransformSilently(QTransform());
            placeParts(data, t);
            object.doChanged_s();
            return;
        }
        object.applyTransform(t);
    }

    void placeParts(const GraphicsData* holder, const QTransform& t)
    {
        QVector<TGraphicsBase> children;
        FinitePlacement::forEachPart(holder, t, true,
                                     [&](const TGraphicsBase& part, const QTransform& placement,
                                         FinitePlacement::Part kind) {
                                         if (kind == FinitePlacement::Part::Child) {
                                             children.append(part);
                                             return;
                                         }
                                         GraphicsData* data = part.vxGraphics::data();
                                         if (_pushed.contains(data))
                                             return;
                                         _pushed.insert(data);
                                         if (auto* curve = dynamic_cast<CurveData*>(data))
                                             placeCurve(curve, placement);
                                         else if (auto* strokes = dynamic_cast<StrokesTemplateData*>(data))
                                             strokes->setTransform(placement, false);
                                         else
                                             part->applyTransform(placement);
                                     });
        // Last in, first out: the first child is pushed first.
        for (int i = children.size() - 1; i >= 0; --i)
            _pending.append({children.at(i), t});
    }

    QSet<const GraphicsData*> _pushed;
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
    std::unique_ptr<CurrentDocumentScope> scope;
    if (!document.isNull())
        scope.reset(new CurrentDocumentScope(document));
    Push().run(*object);
}

void PlacementPush::dropOwnPlacement(GraphicsBaseData* object)
{
    if (!object)
        return;
    object->setTransformSilently(QTransform());
    warnRefused(object, true, false, true);
}
