// The wrinkle step: strokes are cut where they cross a wrinkle curve and the
// cut ends are pulled along it, so that the strokes look folded.

#include "templates/TStrokesTemplate.h"
#include "templates/TemplateStepSupport.h"

#include "geometry/Edge.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "rendering/RenderStrokesData.h"
#include "templates/WrinkleRec.h"

#include <QHash>
#include <QTransform>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

using namespace TemplateSteps;

// The tags mark which side an edge comes from, so that a crossing of a stroke with a wrinkle can
// be told from any other pair the sweep reports.
const int StrokeTag = 1;
const int WrinkleTag = 2;
const double IndentPrecision = 0.01;
const int NormalizedPerPiece = 10;
// Edges that only touch the stroke's box still count as meeting it.
const double BoxMargin = 1e-5;

// A wrinkle prepared once for all strokes: `start` shapes the piece that begins at a crossing,
// `end` the piece that finishes there.
struct Wrinkle
{
    vCurveCalculator calc;
    WrinkleRec start;
    WrinkleRec end;
};

// One crossing of a stroke with a wrinkle, in the parameters of both.
struct Cut
{
    double t;
    double w;
    QPointF point;
    // Key into the step's wrinkle table, copied from an entry found there, so the later lookups
    // always hit.
    unsigned int wrinkle;
    // Keeps the order of crossings at one parameter as found.
    int order;
};

// A curve without the property gives an empty text, which is read as the defaults, so such a
// wrinkle still folds by smooth 10 and shift 1.
WrinkleRec recordOf(const vCurve& curve, unsigned int property)
{
    WrinkleRec record;
    record.readData(curve->getPropertyVariant(property, QVariant(QString())).toString());
    return record;
}

// 1 in the middle of the wrinkle, falling to 0 at its ends.
double fadeAt(double w, double pieces)
{
    // Written as a negation so that NaN is turned away together with zero, which would break the
    // division below.
    if (!(pieces > 0.0))
        return 0.0;
    const double half = pieces / 2.0;
    // With 4 pieces, w = 2 gives 1, w = 1 gives 0.5, and w = 0 or 4 gives 0.
    return 1.0 - std::abs(half - w) / half;
}

// Where the fold pulls a cut end: `shift` millimetres (scaled by the fade)
// along the wrinkle from the crossing.
QPointF foldOffset(Wrinkle& wrinkle, const Cut& cut, double shift)
{
    const double length = shift * fadeAt(cut.w, wrinkle.calc.count()) * PointsPerMillimetre;
    double t = cut.w;
    wrinkle.calc.getIndentT(cut.w, length, t, IndentPrecision);
    const QPointF delta = wrinkle.calc.getFuncXY(t) - cut.point;
    // A value that is not finite becomes no shift at all, since the offset is added to a whole run
    // of nodes.
    return std::isfinite(delta.x()) && std::isfinite(delta.y()) ? delta : QPointF();
}

// Weight of the node `j` places from the cut, over a run of `count` nodes.
double falloff(int j, int count)
{
    if (count <= 0)
        return j == 0 ? 1.0 : 0.0;
    // The sixth power keeps the pull close to the cut: over 4 nodes the weights are 1, 0.178,
    // 0.016, 0.0002 and 0.
    return std::pow(1.0 - double(j) / count, 6);
}

} // namespace

// Crossings are found on flattened edges, turned into stroke parameters and sorted; the stroke is
// then cloned piece by piece between neighbouring cuts, and each piece is bent at the ends that
// are cuts. Strokes without a crossing and items that are no curves pass through unchanged, in
// their old order.
void StrokesTemplateData::renderWrinkles(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes)
{
    if (!ctx)
        return;
    QHash<unsigned int, Wrinkle> wrinkles;
    QList<TGraphicsBase> curves;
    for (const TGraphicsBase& item : qAsConst(ctx->wrinkles)) {
        if (item.isNull() || item->objectType() != CurveType)
            continue;
        const vCurve curve(item);
        const unsigned int id = curve->objectId();
        // Crossings find their wrinkle by object id, so a curve listed twice counts once.
        if (wrinkles.contains(id))
            continue;
        wrinkles.insert(id, Wrinkle{vCurveCalculator(curve), recordOf(curve, WrinkleRec::SideAProperty),
                                    recordOf(curve, WrinkleRec::SideBProperty)});
        curves.append(curve);
    }
    if (curves.isEmpty())
        return;
    // Made once, outside the loop, because the same wrinkle edges serve every stroke.
    const QList<Edge> wrinkleEdges = Edge::generateEdges(curves, WrinkleTag, 0.5);

    QList<TGraphicsBase> result;
    for (const TGraphicsBase& item : qAsConst(strokes)) {
        if (item.isNull() || item->objectType() != CurveType) {
            result.append(item);
            continue;
        }
        const vCurve stroke(item);
        QList<Edge> edges = Edge::generateEdges(stroke, StrokeTag, 0.5, -1);
        if (edges.isEmpty()) {
            result.append(stroke);
            continue;
        }
        // Wrinkle edges beside the stroke's box cannot cross it; the sweep
        // need not sort them again for every stroke.
        double x0 = edges.first().left.x(), x1 = edges.first().right.x();
        double y0 = edges.first().minY, y1 = edges.first().maxY;
        // The box must be taken while the list holds the stroke's edges alone, before the wrinkle
        // edges join it.
        for (const Edge& e : qAsConst(edges)) {
            x0 = std::min(x0, e.left.x());
            x1 = std::max(x1, e.right.x());
            y0 = std::min(y0, e.minY);
            y1 = std::max(y1, e.maxY);
        }
        x0 -= BoxMargin;
        y0 -= BoxMargin;
        x1 += BoxMargin;
        y1 += BoxMargin;
        for (const Edge& e : wrinkleEdges) {
            if (e.right.x() >= x0 && e.left.x() <= x1 && e.maxY >= y0 && e.minY <= y1)
                edges.append(e);
        }
        QVector<Edge::IntersectionInfo> crossings;
        Edge::getIntersections(edges, crossings, true);

        const vCurveCalculator calc(stroke);
        const double n = calc.count();
        QVector<Cut> cuts;
        for (const Edge::IntersectionInfo& r : qAsConst(crossings)) {
            // Drops a stroke crossing itself and wrinkles crossing each other; the counts are
            // divisors below and so must be positive.
            if (r.tag1 != StrokeTag || r.tag2 != WrinkleTag || !(r.count1 > 0.0) || !(r.count2 > 0.0)
                || r.curve2.isNull())
                continue;
            const auto found = wrinkles.constFind(r.curve2->objectId());
            if (found == wrinkles.constEnd())
                continue;
            // Rescales from the edge's own count to the calculator's range: position 5 of 20 on a
            // stroke with n = 4 becomes t = 1.
            const double t = r.pos1 * n / r.count1;
            const double w = r.pos2 * found->calc.count() / r.count2;
            if (!std::isfinite(t) || !std::isfinite(w))
                continue;
            cuts.append(Cut{std::min(std::max(t, 0.0), n), w, r.point, found.key(), cuts.size()});
        }
        if (cuts.isEmpty()) {
            result.append(stroke);
            continue;
        }
        // std::sort is not stable, so the order found decides between equal parameters.
        std::sort(cuts.begin(), cuts.end(),
                  [](const Cut& a, const Cut& b) { return a.t < b.t || (a.t == b.t && a.order < b.order); });

        const int m = cuts.size();
        // m cuts give m + 1 pieces: cuts at 1.5 and 3 with n = 4 give 0 to 1.5, 1.5 to 3 and 3 to
        // 4.
        for (int i = 0; i <= m; ++i) {
            const double from = i == 0 ? 0.0 : cuts.at(i - 1).t;
            const double to = i == m ? n : cuts.at(i).t;
            const vCurve piece = calc.clone(from, to);
            if (piece->nodesCount() < 2)
                continue;
            piece->updateCurve();
            vCurveCalculator pieceCalc(piece);
            const double p = pieceCalc.count();
            QVector<vNode>& nodes = piece->nodesRef();
            const int last = nodes.size() - 1;

            // The first piece begins where the stroke itself does, which is no cut, so its start
            // stays put.
            if (i > 0 && p > 0.0) {
                const Cut& cut = cuts.at(i - 1);
                Wrinkle& wrinkle = wrinkles[cut.wrinkle];
                const double s = wrinkle.start.smooth;
                double d = wrinkle.start.shift;
                if (s != 0.0 || d != 0.0) {
                    double z = 0.0;
                    pieceCalc.getIndentT(0.0, s * PointsPerMillimetre, z, IndentPrecision);
                    // The bend may take at most half the piece, leaving the other half to the far
                    // end, and the shift shrinks in proportion: p = 4, z = 3, d = 1 becomes z = 2,
                    // d = 0.667.
                    if (z > p / 2.0) {
                        d = d * (p / 2.0) / z;
                        z = p / 2.0;
                    }
                    const int k = std::min(pieceCalc.truncParamToNodeIx(z), last);
                    const QPointF delta = foldOffset(wrinkle, cut, d);
                    for (int j = 0; j <= k; ++j)
                        nodes[j].position += delta * falloff(j, k);
                }
            }
            if (i < m && p > 0.0) {
                const Cut& cut = cuts.at(i);
                Wrinkle& wrinkle = wrinkles[cut.wrinkle];
                const double s = wrinkle.end.smooth;
                double d = wrinkle.end.shift;
                if (s != 0.0 || d != 0.0) {
                    double z = p;
                    pieceCalc.getIndentT(p, -s * PointsPerMillimetre, z, IndentPrecision);
                    // The same cap measured from the far end: p = 4, z = 1 means a reach of 3, so
                    // d is scaled by 2/3 and z becomes 2.
                    if (z < p / 2.0) {
                        d = d * (p / 2.0) / (p - z);
                        z = p / 2.0;
                    }
                    // One more than the distance from the last node to the node at z, so that node
                    // still gets a little weight: with 5 nodes and index 2, c is 3 and node 2
                    // weighs (1/3)^6.
                    const int c = nodes.size() - pieceCalc.truncParamToNodeIx(z);
                    const QPointF delta = foldOffset(wrinkle, cut, d);
                    // The run would reach one node before the piece's first
                    // when the cap lands in its first piece; that node's weight is 0.
                    for (int j = 0; j <= c && last - j >= 0; ++j)
                        nodes[last - j].position += delta * falloff(j, c);
                }
            }
            // The nodes were moved directly through the reference, so the piece is brought up to
            // date before it is resampled.
            piece->doChanged_s();
            piece->updateCurve();

            vCurve resampled = piece->getNormalizedCurve(NormalizedPerPiece, QTransform());
            if (resampled->nodesCount() < 2)
                continue;
            // The resampled curve is a separate object and takes its colours and stroke code from
            // the stroke it was cut from.
            resampled->setPenColor(stroke->penColor());
            resampled->setBrushColor(stroke->brushColor());
            resampled->setStrokeCode(stroke->strokeCode());
            resampled->updateCurve();
            result.append(resampled);
        }
    }
    // Assigned only after the loop, which still iterates over the old list.
    strokes = result;
}
