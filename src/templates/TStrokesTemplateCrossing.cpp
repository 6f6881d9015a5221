// Crossed strokes: a template's strokes broken where they cross the edges
// of the templates above it in the group, along the strokes or across the
// cells of the crossing grid.

#include "templates/TStrokesTemplate.h"
#include "templates/TemplateStepSupport.h"

#include "geometry/Edge.h"
#include "geometry/SmoothPixelGetter.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "rendering/RenderStrokesData.h"
#include "templates/StrokeRenderWork.h"

#include <QColor>
#include <QHash>
#include <QLineF>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

using namespace TemplateSteps;

// Tag of this template's own strokes (the group's edges carry 0).
const int OwnTag = 1;

// Puts two stroke parameters in ascending order; the ends of a stretch are worked out separately,
// so either may come out larger.
vInterval ordered(double a, double b)
{
    return vInterval(std::min(a, b), std::max(a, b));
}

// The dash picture set, the source picture's pixel transform, and every
// crossing of the group's edges (first side) with this template's whole
// strokes (second side).
struct Crossings
{
    // The dash picture, or the source picture where the template has none; stays null when there
    // is neither.
    QImage image;
    // Taken from the source picture even when the image is the dash picture.
    QTransform toPixels;
    QVector<Edge::IntersectionInfo> records;
    bool found = false;
};

// Appends this template's edges to a copy of the group's, so the context's own list stays as it
// is. The context is read without a test, so callers must rule out null first.
Crossings findCrossings(StrokesTemplateData& t, RenderStrokesData* ctx)
{
    Crossings out;
    const TPict picture = t.dashes_pict.isNull() ? ctx->sourcePict : t.dashes_pict;
    if (!picture.isNull())
        out.image = picture.image().copy();
    if (!ctx->sourcePict.isNull())
        out.toPixels = ctx->sourcePict.toImageTx();
    QList<Edge> edges = ctx->groupEdges;
    // Slot -1 asks for whole strokes instead of visible pieces, so positions on the second side
    // run over the entire stroke and can be rescaled to its calculator.
    t.getEdges(edges, OwnTag, -1);
    out.found = Edge::getIntersections(edges, out.records, true);
    return out;
}

} // namespace

// Drops short visible pieces first, then lets crossed_dir choose how the crossings are drawn. The
// visible sets must be filled before this runs, because both the pruning and the crossing steps
// read them.
void StrokesTemplateData::createCrossedStrokes(RenderStrokesData* ctx)
{
    if (!edged_strokes)
        return;
    const double half = getPropertyDouble(PropInterval, 0.0) * PointsPerMillimetre * 0.5;
    if (half > 0.0) {
        for (const TGraphicsBase& child : children()) {
            if (!isCurve(child))
                continue;
            const vCurve stroke(child);
            const vIntervals bounds = intervalSet(stroke, VisibleSet);
            if (bounds.isEmpty())
                continue;
            vCurveCalculator calc(stroke);
            // Pieces are judged by the bounds as they were stored, while the cuts go into this
            // copy. With bounds {0, 2, 3, 5} the loop tests the gap 2..3 and the piece 3..5, but
            // not 0..2. The test uses the straight distance between the ends, not the length along
            // the stroke.
            vIntervals visible = bounds;
            // The pairs alternate between gaps, which lose nothing, and the
            // visible pieces after the first.
            for (int i = 0; i + 1 < bounds.size() - 1; ++i) {
                const double a = bounds.at(i + 1);
                const double b = bounds.at(i + 2);
                if (distanceBetween(calc.getFuncXY(a), calc.getFuncXY(b)) < half)
                    visible -= ordered(a, b);
            }
            if (visible != bounds)
                stroke->setAuxValues(VisibleSet, visible);
        }
    }
    // Tested only here because the pruning above needs no context and takes effect without one.
    if (!ctx)
        return;
    QList<TGraphicsBase> strokes = children();
    switch (crossed_dir) {
    case 0:
    case 2:
    case 3:
        renderCrossedStrokesAuto(ctx, strokes);
        break;
    case 1:
        renderCrossedStrokesHorz(ctx, strokes, DashesCupNone);
        break;
    default:
        return;
    }
    // Only the automatic variant can change the list, by putting new strokes into it. The other
    // one alters interval sets on the strokes themselves, so the children then stay untouched.
    if (strokes != children()) {
        clear();
        append(strokes);
    }
}

// Turns each short enough stretch between neighbouring crossings on a stroke into a centred mark.
// The stretch leaves the dash set and its shortened middle goes into the crossing set;
// mergeIntervals() later joins the two sets.
void StrokesTemplateData::renderCrossedStrokesHorz(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes,
                                                    DashesCupPosition)
{
    if (!ctx)
        return;
    Crossings crossings = findCrossings(*this, ctx);
    StrokeRenderWork work(this);
    work.imageTransform = crossings.toPixels;
    work.image = crossings.image;
    // QRect counts both corner points as inside, so an image 100 pixels wide gives columns 0 to
    // 98.
    work.sampleRect = QRect(QPoint(0, 0), QPoint(work.image.width() - 2, work.image.height() - 2));
    SmoothPixelGetter getter(&work.image, 0);
    if (!crossings.found)
        return;

    struct Stroke
    {
        vCurveCalculator calc;
        vIntervals crossing;
        vIntervals dashes;
    };
    QHash<unsigned int, Stroke> tables;
    QVector<Edge::IntersectionInfo>& records = crossings.records;
    // A copy to iterate over, since the loop appends end records to the original vector.
    const QVector<Edge::IntersectionInfo> found = records;
    QSet<unsigned int> seen;
    // End records make every chain along a stroke run from its start to its end.
    for (const Edge::IntersectionInfo& r : found) {
        const vCurve own = r.curve2;
        if (own.isNull())
            continue;
        const unsigned int id = own->objectId();
        if (seen.contains(id))
            continue;
        // Marked before the node test, so a stroke without nodes is not looked at again for its
        // other crossings.
        seen.insert(id);
        if (own->nodesCount() < 1)
            continue;
        // The first side is left unset; the test of id1 further down tells such end records from
        // real crossings by that.
        Edge::IntersectionInfo start;
        start.curve2 = own;
        start.tag2 = r.tag2;
        start.item2 = r.item2;
        start.count2 = r.count2;
        start.pos2 = 0.0;
        start.point = own->nodes().first().position;
        Edge::IntersectionInfo end = start;
        // Position count2 on a scale of count2 becomes n after rescaling, which is the stroke's
        // very end.
        end.pos2 = r.count2;
        end.point = own->nodes().last().position;
        records << start << end;

        Stroke s;
        s.calc = vCurveCalculator(own);
        // An empty dash set is replaced by the whole stroke, so that taking stretches out leaves
        // the rest of the stroke drawn.
        s.dashes = intervalSet(own, DashSet);
        if (s.dashes.isEmpty())
            s.dashes = vIntervals{0.0, double(s.calc.count())};
        tables.insert(id, s);
    }
    // Has to follow the end records: the links it sets are indices into this vector, and the loop
    // below follows them to the next record on the same stroke.
    Edge::indexIntersections(records);

    const double Lb = length_black;
    const double Lw = length_white;
    const double reach = getPropertyDouble(PropInterval, 0.0) * PointsPerMillimetre * 5.0;
    for (const Edge::IntersectionInfo& r : qAsConst(records)) {
        if (r.id2 == 0)
            continue;
        auto it = tables.find(r.id2);
        if (it == tables.end() || !(r.count2 > 0.0))
            continue;
        Stroke& s = it.value();
        const double n = s.calc.count();
        // Rescales the position from the record's count to the calculator's: position 6 of 8 on a
        // stroke of 4 pieces is parameter 3.
        const double o = r.pos2 * n / r.count2;
        const double B = dashPictureValue(work, s.calc.getFuncXY(o), getter, 0.0);
        // The share cut from each end of the stretch. At B = 1 only length_white counts: 40 gives
        // 0.5 - 0.2 = 0.3, which leaves the middle 40 percent. Values between 0 and 1 mix both
        // lengths, and exactly 0 cuts nothing.
        const double frac = B == 0.0 ? 0.0 : (1.0 - B) * (0.5 - Lb / 200.0) + B * (0.5 - Lw / 200.0);
        // A stretch starts only at a real crossing; the end records only close one.
        if (r.next2 < 0 || r.id1 == 0)
            continue;
        const Edge::IntersectionInfo& next = records.at(r.next2);
        if (distanceBetween(r.point, next.point) > reach || !(next.count2 > 0.0))
            continue;
        const double v = next.pos2 * n / next.count2;
        const double d = frac * (v - o);
        // With o = 2, v = 3 and a share of 0.3 the crossing set gains 2.3..2.7, while the dash set
        // loses all of 2..3, so the cut ends become gaps.
        s.crossing += ordered(o + d, v - d);
        s.dashes -= ordered(o, v);
    }

    for (const TGraphicsBase& item : qAsConst(strokes)) {
        if (!isCurve(item))
            continue;
        const vCurve stroke(item);
        auto it = tables.constFind(stroke->objectId());
        // Strokes that crossed nothing have no table and keep their sets.
        if (it == tables.constEnd())
            continue;
        stroke->setAuxValues(CrossingSet, it->crossing);
        stroke->setAuxValues(DashSet, it->dashes);
    }
}

// Replaces stretches between neighbouring crossings by new straight strokes laid across the cells
// of the grid. Each new stroke is centred on its stretch and runs parallel to a diagonal of the
// cell; crossed_dir 2 takes one diagonal, 3 the other, and 0 decides cell by cell.
void StrokesTemplateData::renderCrossedStrokesAuto(RenderStrokesData* ctx, QList<TGraphicsBase>& strokes)
{
    if (!ctx)
        return;
    Crossings crossings = findCrossings(*this, ctx);
    QVector<Edge::IntersectionInfo>& records = crossings.records;

    struct Stroke
    {
        vCurveCalculator calc;
        vCurveCalculator width;
        vIntervals crossing;
        vIntervals reach;
        vIntervals dashes;
    };
    QHash<unsigned int, Stroke> tables;
    for (const Edge::IntersectionInfo& r : qAsConst(records)) {
        const vCurve own = r.curve2;
        if (own.isNull())
            continue;
        const unsigned int id = own->objectId();
        if (tables.contains(id))
            continue;
        Stroke s;
        s.calc = vCurveCalculator(own);
        const TGraphFunc function = own->thicknessFunc();
        if (isCurve(function))
            s.width = vCurveCalculator(vCurve(TGraphicsBase(function)));
        s.crossing = intervalSet(own, CrossingSet);
        s.reach = intervalSet(own, VisibleSet);
        // Loosened on a copy that only decides which cells are filled; the visible set stored at
        // the end starts from the stroke's own one.
        s.reach.expand(2.0);
        s.reach.mergePairs(10.0);
        s.dashes = intervalSet(own, DashSet);
        if (s.dashes.isEmpty())
            s.dashes = vIntervals{0.0, double(s.calc.count())};
        tables.insert(id, s);
    }
    // No end records are added here, so chains run from crossing to crossing and the tails of a
    // stroke before its first and after its last crossing are left alone.
    Edge::indexIntersections(records);

    const double Lb = length_black;
    const double Lw = length_white;
    const double longest = getPropertyDouble(PropInterval, 0.0) * PointsPerMillimetre * 2.0;
    const QImage& image = crossings.image;
    auto pointAt = [&records](int index) { return records.at(index).point; };
    // The corner of a crossing cell beside the crossing `near` (at `at`),
    // falling back to the crossing `far` (at `farAt`) on the other side.
    auto cellCorner = [&pointAt](const Edge::IntersectionInfo& near, const QPointF& at,
                                 const Edge::IntersectionInfo& far, const QPointF& farAt, QPointF& corner) {
        // A real next crossing is used as it is. Otherwise half a step is extrapolated: with the
        // crossing at (10, 0) and the previous one at (10, -4), the corner becomes (10, 2). With
        // no neighbour on this side, half the step seen at the far crossing is borrowed.
        if (near.next1 >= 0)
            corner = pointAt(near.next1);
        else if (near.prev1 >= 0)
            corner = at - 0.5 * (pointAt(near.prev1) - at);
        else if (far.next1 >= 0)
            corner = at + 0.5 * (pointAt(far.next1) - farAt);
        else if (far.prev1 >= 0)
            corner = at - 0.5 * (pointAt(far.prev1) - farAt);
        else
            return false;
        return true;
    };
    QList<TGraphicsBase> made;
    for (const Edge::IntersectionInfo& q : qAsConst(records)) {
        if (q.id2 == 0 || q.id1 == 0 || q.next2 < 0)
            continue;
        const Edge::IntersectionInfo& p = records.at(q.next2);
        if (p.id1 == 0)
            continue;
        const QPointF X1 = q.point;
        const QPointF X2 = p.point;

        // The corners of the crossing cell on either side, extrapolated along
        // the group's stroke where the next crossing along it is missing.
        QPointF A;
        const bool hasA = cellCorner(p, X2, q, X1, A);
        QPointF B;
        const bool hasB = cellCorner(q, X1, p, X2, B);
        if (!hasA && !hasB)
            continue;

        auto it = tables.find(q.id2);
        if (it == tables.end() || !(q.count2 > 0.0) || !(p.count2 > 0.0))
            continue;
        Stroke& s = it.value();
        const QPointF M = (X1 + X2) / 2.0;
        const double n = s.calc.count();
        const double U = q.pos2 * n / q.count2;
        const double V = p.pos2 * n / p.count2;
        // Measured along the stroke, unlike the straight distance in the horizontal variant, so a
        // strongly bent stretch can fail although its ends are close.
        if (curveLengthBetween(s.calc, 5, U, V) > longest)
            continue;

        const QPointF mp = crossings.toPixels.map(M);
        // Stays 0 off the picture or without one, so length_black alone then sets the length of
        // the new stroke.
        unsigned int pixel = 0;
        // qRound's halves-up rounding, done in doubles so that a point far
        // off reads as outside instead of overflowing.
        const double px = std::floor(mp.x() + 0.5);
        const double py = std::floor(mp.y() + 0.5);
        if (px >= 0.0 && px < image.width() && py >= 0.0 && py < image.height())
            pixel = image.pixel(int(px), int(py));
        // Reads the lowest byte of the pixel, its blue channel, and scales it to 0..1.
        const double brightness = (pixel & 0xffu) / 255.0;

        // Both ends must lie in the loosened visible set before the stroke's sets are touched.
        if (!s.reach.contains(U) || !s.reach.contains(V))
            continue;
        s.dashes -= ordered(U, V);
        s.crossing += ordered(U, V);

        const double nt = s.width.count();
        const double w1 = s.width.getFuncXY(q.pos2 * nt / q.count2).y();
        const double w2 = s.width.getFuncXY(p.pos2 * nt / p.count2).y();

        bool sideA = crossed_dir == 2;
        // An angle of 300 degrees folds to 60. An acute angle at X1 selects side A, whose diagonal
        // through X1 is the longer one in a slanted cell; a right or obtuse angle selects side B.
        if (crossed_dir == 0) {
            // Without the corner B there is no angle to weigh: the side with a corner.
            double a = hasB ? QLineF(X1, B).angleTo(QLineF(X1, X2)) : 0.0;
            if (a > 180.0)
                a = 360.0 - a;
            sideA = a < 90.0;
        }
        if (sideA ? !hasA : !hasB)
            continue;
        // With X1 (0, 0), X2 (2, 0) and A (2, 2), M is (1, 0) and N is (2, 1). N - M is half the
        // diagonal from X1 to A, which gives the new stroke its direction.
        const QPointF N = sideA ? (X2 + A) / 2.0 : (X1 + B) / 2.0;
        const double frac = brightness * (0.5 - Lw / 200.0) + (1.0 - brightness) * (0.5 - Lb / 200.0);
        // The part of the full diagonal that is kept: brightness 1 and length_white 50 give frac
        // 0.25 and k 0.5.
        const double k = 1.0 - 2.0 * frac;
        const QPointF reachOut = (N - M) * k;

        vCurve piece(QLineF(M - reachOut, M + reachOut), QColor(0, 0, 0), GraphFuncData::transparentColor());
        piece->setStrokeCode(CrossingStrokeCode);
        // A straight line is a single piece, so 0..1 covers all of it.
        const vIntervals whole{0.0, 1.0};
        piece->setAuxValues(CrossingSet, whole);
        piece->setAuxValues(VisibleSet, whole);
        piece->setAuxValues(SecondContinuitySet, whole);
        // The width runs from the stroke's width at one crossing to that at the other; the zero x
        // values mean no relief offset.
        piece->setThicknesFunc(vCurve(QPointF(0.0, w1), QPointF(0.0, w2)));
        made.append(piece);
    }

    for (const TGraphicsBase& item : qAsConst(strokes)) {
        if (isCurve(item)) {
            const vCurve stroke(item);
            auto it = tables.constFind(stroke->objectId());
            if (it != tables.constEnd()) {
                vIntervals visible = intervalSet(stroke, VisibleSet);
                // The new strokes stand in for these stretches, so the old stroke must no longer
                // show them. Its crossing set is emptied as well, which leaves its final set to
                // the dashes alone.
                visible -= it->crossing;
                stroke->setAuxValues(VisibleSet, visible);
                stroke->setAuxValues(CrossingSet, QVector<double>());
                stroke->setAuxValues(DashSet, it->dashes);
            }
        }
        made.append(item);
    }
    // New strokes come first, followed by the old ones in their former order.
    strokes = made;
}
