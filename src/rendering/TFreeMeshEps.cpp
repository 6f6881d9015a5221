// A free mesh as EPS text for the AI/EPS writer: the visible strokes of its
// templates as PostScript paths, each written by the curve itself. Only the
// compound-path brackets are written here.

#include "rendering/TFreeMesh.h"

#include "geometry/LengthUnits.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "geometry/vReduce.h"
#include "geometry/vSegment.h"
#include "geometry/vShape.h"
#include "model/ExportParams.h"
#include "rendering/MeshStroke.h"
#include "templates/TStrokesTemplate.h"

#include <QTextStream>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Writes a mesh's templates to an EPS stream, working down from template to item to curve and
// handing on the transform and colour. Style 1 templates go out as strokes, style 2 templates as
// fills. Strokes of constant width without bas-relief are copied, merged where wholly visible, cut
// to their visible parts and written as lines; the others go one by one through _export_stroke,
// which picks their form. That method has to run before _export_stroked_lines, which reads the
// member exportSamples it sets.
const unsigned int CurveType = 0x1002400u;
const unsigned int ShapeType = 0x1002407u;
const double PointsPerMm = LengthUnits::ParameterPointsPerMillimetre;
// Pieces of a constant-width stroke meeting closer than this (squared) are
// written as one path, up to this many nodes.
const double JoinDistance2 = 1e-5;
const int MaxJoinedNodes = 90000;
const double SmoothTolerance = 0.1;
// The side pieces of a filled outline join where they meet this closely.
const double SameNode = 1e-5;
const double ThinLineWidth = 2.0;
// Slack in curve parameters, where one unit is one piece of the curve.
const double SameParameter = 1e-9;

bool isCurve(const TGraphicsBase& item)
{
    return !item.isNull() && item->objectType() == CurveType;
}

// Line widths scale with the drawing: the writer's transform may scale it.
double linearScale(const QTransform& transform)
{
    // The root of the area scale: scaling by 2 and 8 gives a determinant of 16 and a factor of 4.
    // A mirroring transform has a negative determinant, hence the absolute value.
    const double s = std::sqrt(std::abs(transform.determinant()));
    // A collapsed or non-finite transform counts as 1, so a width never becomes zero or NaN here.
    return std::isfinite(s) && s > 0.0 ? s : 1.0;
}

// Changes the curve it is handed and returns that same curve, so callers pass a copy or a freshly
// cut piece, not a stroke of the mesh.
vCurve mapped(const vCurve& curve, const QTransform& transform)
{
    if (!transform.isIdentity())
        curve->applyTransform(transform);
    return curve;
}

// A copy of the item in the mesh's coordinates, with its visible set.
vCurve detachedCopy(const vCurve& item)
{
    // The item's own transform goes into the copy's nodes, so callers apply just the export
    // transform afterwards.
    const QTransform& own = item->transform();
    vCurve copy = own.isIdentity() ? item->clone() : item->cloneMapped(own);
    copy->setPenColor(item->penColor());
    copy->setBrushColor(item->brushColor());
    const QVector<QVector<double>>& sets = item->allAuxValues();
    // List 6 holds the visible set; an item with fewer than seven lists has none to copy.
    if (sets.size() > 6)
        copy->setAuxValues(6, sets.at(6));
    copy->updateCurve();
    return copy;
}

// The visible parts as an ascending set.
vIntervals visibleSet(const vCurve& stroke)
{
    QVector<vInterval> parts = StrokeSampler(stroke).parts();
    std::sort(parts.begin(), parts.end(), [](const vInterval& a, const vInterval& b) { return a.start < b.start; });
    vIntervals set;
    // The set is flat: parts 0 to 1.5 and 2 to 3 become 0, 1.5, 2, 3. Even positions open a part
    // and odd ones close it, which the corner search in _export_simple_stroke relies on.
    for (const vInterval& part : qAsConst(parts))
        set << part.start << part.end;
    return set;
}

// True for one range over the entire curve: with 4 pieces, {0, 4} passes, while {0, 3.5} and {0,
// 1, 2, 4} do not.
bool isWholeSet(const vIntervals& set, int pieces)
{
    return set.size() == 2 && set.first() <= SameParameter && set.last() >= pieces - SameParameter;
}

// The reduction of a list of points, which reads them as a polyline.
QVector<vNode> reducedPoints(const QVector<QPointF>& points, const ExportParams& params)
{
    return vReduce::reducePoints(points, params.reduceError, params.reduceDetails);
}

// A round cap as the outline runs it: plus side, round the end, minus side.
QVector<QPointF> capFromPlusToMinus(const MeshStroke::Sample& s, bool ahead)
{
    QVector<QPointF> cap;
    // roundCap fills the list from the minus side to the plus side, so it has to be turned round.
    MeshStroke::roundCap(s, ahead, cap);
    std::reverse(cap.begin(), cap.end());
    return cap;
}

// Adds one piece's side to the outline. If the piece starts where the outline ends, the shared
// node is kept once; at a corner where the two lie apart both stay, and the outline bridges the
// gap.
void appendNodes(QVector<vNode>& to, QVector<vNode> nodes)
{
    if (!to.isEmpty() && !nodes.isEmpty()) {
        const QPointF d = to.last().position - nodes.first().position;
        if (std::hypot(d.x(), d.y()) <= SameNode)
            nodes.removeFirst();
    }
    to += nodes;
}

} // namespace

void FreeMeshData::exportEPS(QTextStream* stream, const ExportParams& params)
{
    if (!stream)
        return;
    // The template index counts the templates in this list, not the children of the group.
    QList<TStrokesTemplate> list;
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        if (_template_of(child))
            list.append(TStrokesTemplate(child));
    }
    // With three templates, index 2 writes the last one, 3 leaves here and any negative index
    // writes them all. Index 0 of an empty list gets past this test and is stopped by the size
    // test below.
    if (params.templateIndex > 0 && params.templateIndex >= list.size())
        return;
    _update_bounds(*this);
    if (params.templateIndex < 0) {
        for (const TStrokesTemplate& t : qAsConst(list))
            _export_template(stream, params, t);
    } else if (params.templateIndex < list.size()) {
        _export_template(stream, params, list.at(params.templateIndex));
    }
}

void FreeMeshData::_export_template(QTextStream* stream, const ExportParams& params,
                                    const TStrokesTemplate& strokesTemplate)
{
    StrokesTemplateData* t = _template_of(strokesTemplate);
    if (!t || !strokesTemplate->isVisibleInOwners())
        return;
    // A template moved since its last build is written where it now stands.
    ExportParams local(params);
    // Qt applies the left factor first: the template's own placement, then the writer's transform.
    // The change is made to a local copy, so the next template starts from the caller's transform
    // again.
    local.transform = t->transform() * params.transform;
    const QColor colour = QColor::fromRgba(t->color());
    if (t->style == 1) {
        _export_template_strokes(stream, local, strokesTemplate, colour);
    } else if (t->style == 2) {
        if (t->itemsCount() < 1)
            return;
        QTransform unused;
        const TGraphicsBase first = t->itemAt(0, unused);
        // The first item decides on the brackets. Shapes get a pair each in
        // _export_template_solid; loose curves share the pair written here, so that they form one
        // compound path and inner curves can act as holes.
        if (!first.isNull() && first->objectType() == ShapeType) {
            _export_template_solid(stream, local, strokesTemplate, colour);
        } else {
            *stream << "*u\n";
            _export_template_solid(stream, local, strokesTemplate, colour);
            *stream << "*U\n";
        }
    }
}

void FreeMeshData::_export_template_solid(QTextStream* stream, const ExportParams& params,
                                          const TStrokesTemplate& strokesTemplate, const QColor& colour)
{
    const QList<TGraphicsBase> items = _template_of(strokesTemplate)->children();
    // Last to first: later EPS objects paint over earlier ones, so item 0 ends up on top.
    for (int i = items.size() - 1; i >= 0; --i) {
        const TGraphicsBase& item = items.at(i);
        if (item.isNull())
            continue;
        if (item->objectType() == ShapeType) {
            const vShape shape(item);
            const QList<TGraphicsBase>& curves = shape.curves();
            // A shape is filled with its own brush colour; loose curves take the template's
            // colour.
            const QColor fill = shape.brush().color();
            *stream << "*u\n";
            for (int k = curves.size() - 1; k >= 0; --k) {
                if (isCurve(curves.at(k)))
                    _export_filled_curve(stream, params, vCurve(curves.at(k)), fill);
            }
            *stream << "*U\n";
        } else if (isCurve(item)) {
            _export_filled_curve(stream, params, vCurve(item), colour);
        }
    }
}

void FreeMeshData::_export_filled_curve(QTextStream* stream, const ExportParams& params, const vCurve& curve,
                                        const QColor& colour)
{
    if (curve->nodesCount() < 2)
        return;
    // The item's transform is applied by detachedCopy and the export transform by mapped, in that
    // order. The curve is then closed even if the original is open, since it bounds a filled area.
    const vCurve copy = mapped(detachedCopy(curve), params.transform);
    copy->setPenColor(colour);
    copy->setBrushColor(colour);
    copy->setClosed(true);
    copy->updateCurve();
    copy->exportEPS(stream, params);
}

void FreeMeshData::_export_template_strokes(QTextStream* stream, const ExportParams& params,
                                            const TStrokesTemplate& strokesTemplate, const QColor& colour)
{
    StrokesTemplateData* t = _template_of(strokesTemplate);
    const CurveCup front = MeshStroke::frontCup(t);
    const CurveCup back = MeshStroke::backCup(t);
    // Decides the route for the whole template: simple strokes are collected and written after the
    // loop, the others are written inside it.
    const bool simple = t->isSimpleThickness() && !t->enbl_basrelief;
    QList<TGraphicsBase> partial;
    QList<TGraphicsBase> whole;
    for (int i = t->itemsCount() - 1; i >= 0; --i) {
        QTransform unused;
        const TGraphicsBase item = t->itemAt(i, unused);
        if (!isCurve(item))
            continue;
        const vCurve stroke(item);
        if (stroke->nodesCount() < 2)
            continue;
        if (!simple) {
            _export_stroke(stream, params, stroke, colour, front, back, DashesCup(t->dashes_cup),
                           t->null_tails_count, ThickCup(t->thick_cup));
            continue;
        }
        // Copies: the widths, pens and caps of the export are not the stroke's.
        const vCurve copy = detachedCopy(stroke);
        const vIntervals set = visibleSet(copy);
        if (set.isEmpty())
            continue;
        // Merging renumbers the parameters, so a stroke that is partly hidden would lose the
        // meaning of its visible set. Just the wholly visible ones are offered for merging.
        if (isWholeSet(set, vCurveCalculator(copy).count()))
            whole.append(copy);
        else
            partial.append(copy);
    }
    if (!simple)
        return;
    for (const TGraphicsBase& item : vCurveCalculator::mergeCurves(whole, false, true)) {
        const vCurve merged(item);
        merged->updateCurve();
        // The merged curve is visible from end to end, so its set is made anew: {0, 5} for five
        // pieces. The count is read after updateCurve, once the pieces are up to date.
        merged->setAuxValues(6, {0.0, double(vCurveCalculator(merged).count())});
        partial.append(merged);
    }
    // One flag serves both ends of a line, and the front cap sets it.
    const bool round = t->alwaysRoundCups() || t->curve_cup_front == CurveCupRound;
    for (const TGraphicsBase& item : qAsConst(partial))
        _export_simple_stroke(stream, params, vCurve(item), t->base_width, colour, round);
}

void FreeMeshData::_export_simple_stroke(QTextStream* stream, const ExportParams& params, const vCurve& stroke,
                                         double widthMm, const QColor& colour, bool roundCaps)
{
    vIntervals set = visibleSet(stroke);
    if (set.isEmpty())
        return;
    if (params.optimization) {
        // Broken at its corners, so that the reduction keeps them sharp; only
        // inside a visible part, where the break leaves no mark.
        const QVector<vSegment> pieces = stroke.getSegments();
        QVector<double> breaks;
        for (int i = 1; i < pieces.size(); ++i) {
            if (pieces.at(i - 1).canSmooth(pieces.at(i), SmoothTolerance))
                continue;
            // An even index is the start of a visible part; lying strictly below i, it puts the
            // corner inside that part. Breaks are gathered first and added later, so this search
            // sees the set unaltered.
            const int at = set.findIndex(i);
            if (at >= 0 && at < set.size() && at % 2 == 0 && set.at(at) < i)
                breaks << i;
        }
        // Each break goes in twice, to close one range and open the next: {0, 4} with a corner at
        // 2 becomes {0, 2, 2, 4} once sorted.
        for (double b : qAsConst(breaks))
            set << b << b;
        std::sort(set.begin(), set.end());
    }
    // The pieces are mapped by the transform but the width is a plain number, so it is scaled by
    // hand.
    const double width = widthMm * PointsPerMm * linearScale(params.transform);
    stroke->setThickness(width);
    stroke->setPenColor(colour);
    stroke->setBrushColor(QColor(Qt::transparent));
    stroke->setRoundCups(roundCaps);
    QList<TGraphicsBase> pieces;
    vCurveCalculator(stroke).clone(set, pieces, true);

    QList<vCurve> curves;
    for (const TGraphicsBase& item : qAsConst(pieces)) {
        const vCurve piece = mapped(vCurve(item), params.transform);
        if (!params.optimization) {
            curves.append(piece);
            continue;
        }
        // Reduced after mapping, so the permitted error counts in output units.
        const vCurve reduced = vReduce::reduceCurve(piece, params.reduceError, params.reduceDetails);
        if (reduced->nodesCount() == 0)
            continue;
        if (!curves.isEmpty() && curves.last()->nodesCount() > 0) {
            QVector<vNode>& joined = curves.last()->nodesRef();
            const QPointF d = joined.last().position - reduced->nodes().first().position;
            // Puts the pieces split at corners back into one path. The distance is squared, so
            // 1e-5 means about 0.003 units. The node count is tested before the piece is added, so
            // a path may pass the limit by that piece's nodes.
            if (d.x() * d.x() + d.y() * d.y() < JoinDistance2 && joined.size() <= MaxJoinedNodes) {
                QVector<vNode> rest = reduced->nodes();
                // The joint is already the last node of the joined path: 5 nodes and 4 nodes give
                // 8.
                rest.removeFirst();
                joined += rest;
                curves.last()->updateCurve();
                continue;
            }
        }
        curves.append(reduced);
    }
    // Closed only when the loop is seen whole: a part of a loop is open.
    const bool closed = stroke->isClosed() && curves.size() == 1 && isWholeSet(set, vCurveCalculator(stroke).count());
    for (const vCurve& curve : qAsConst(curves)) {
        curve->setThickness(width);
        curve->setRoundCups(roundCaps);
        curve->setPenColor(colour);
        curve->setBrushColor(QColor(Qt::transparent));
        curve->setClosed(closed);
        curve->updateCurve();
        curve->exportEPS(stream, params);
    }
}

// Sets the sampling density for one stroke, then picks its form: without a width function a fill
// or a thin line, otherwise the form named by strokesMode. An unknown mode writes nothing.
void FreeMeshData::_export_stroke(QTextStream* stream, const ExportParams& params, const vCurve& stroke,
                                  const QColor& colour, CurveCup front, CurveCup back, DashesCup dashes,
                                  double nullTails, ThickCup thick)
{
    CurveData* curve = stroke.data();
    if (curve->segmentsCount() <= 0)
        curve->updateCurve();
    const double length = stroke.getLength(5);
    const int segments = std::max(1, curve->segmentsCount());
    const double r = MeshStroke::documentPixelsPerPoint();
    const double perSegment = length / segments;
    // About one step per unit of length, and at least 10 on short pieces: length 70 over 2 pieces
    // gives 35. With 1.0 as the first argument, std::max also turns a NaN length into 1.
    const double steps = perSegment < 10.0 ? 10.0 : std::max(1.0, std::floor(perSegment));
    paintSteps = int(std::min(steps * r, double(MeshStroke::MaxSamplesPerPiece)));
    const double samples = std::round(length * r);
    // Clamped before the cast, as converting an out-of-range double to int is undefined. After a
    // non-finite length the 0 makes _export_stroked_lines fall back to two steps a part.
    exportSamples = std::isfinite(samples) ? int(std::min(samples, double(INT_MAX / 2))) : 0;

    if (!stroke->hasThicknessFunc()) {
        if (stroke->isClosed() && StrokeSampler(stroke).isWhole())
            _export_filled_curve(stream, params, stroke, colour);
        else
            _export_thin_stroke(stream, params, stroke, colour);
        return;
    }
    switch (params.strokesMode) {
    case 0: _export_filled_outline(stream, params, stroke, colour, front, back, dashes); break;
    case 1: _export_stroked_lines(stroke, stream, params, colour, front, thick, nullTails); break;
    case 2: _export_zigzag(stroke, stream, params, colour, front, thick, nullTails); break;
    default: break;
    }
}

void FreeMeshData::_export_thin_stroke(QTextStream* stream, const ExportParams& params, const vCurve& stroke,
                                       const QColor& colour)
{
    // The stroke lies in the mesh already; it is written as the raster
    // output draws it, a line 2 wide along its visible parts.
    const vCurve copy = detachedCopy(stroke);
    copy->setThickness(ThinLineWidth * linearScale(params.transform));
    copy->setPenColor(colour);
    copy->setBrushColor(QColor(Qt::transparent));
    copy->setRoundCups(false);
    QList<TGraphicsBase> pieces;
    vCurveCalculator(copy).clone(visibleSet(copy), pieces, true);
    for (const TGraphicsBase& item : qAsConst(pieces)) {
        const vCurve piece = mapped(vCurve(item), params.transform);
        // Keeps a line from being drawn from the end of a piece back to its start when the stroke
        // is a loop.
        piece->setClosed(false);
        piece->updateCurve();
        piece->exportEPS(stream, params);
    }
}

void FreeMeshData::_export_filled_outline(QTextStream* stream, const ExportParams& params, const vCurve& stroke,
                                          const QColor& colour, CurveCup front, CurveCup back, DashesCup dashes)
{
    MeshStroke mesh(stroke, front, back, dashes, false);
    const QVector<vInterval> parts = mesh.parts();
    if (!mesh.hasWidth() || parts.isEmpty())
        return;
    // One sample per pixel of the document along the piece: the reduction
    // that follows reads the sides far more coarsely, so more samples would
    // only cost time.
    const double density = MeshStroke::documentPixelsPerPoint();
    // Steps for one piece: none without length, otherwise rounded up and kept between 1 and the
    // maximum. At density 2, a length of 7.3 gives 15.
    const auto intervals = [density](const vSegment& piece) {
        const double length = piece.getLength(4);
        if (!(length > 0.0))
            return 0.0;
        return std::ceil(std::min(std::max(1.0, length * density), double(MeshStroke::MaxSamplesPerPiece)));
    };
    const bool loop = mesh.isWholeLoop();
    // The outline is built from the stroke itself, not from a detached copy, so the stroke's own
    // transform has to be included.
    const QTransform transform = stroke->transform() * params.transform;
    MeshStroke::Sample s;
    for (int i = 0; i < parts.size(); ++i) {
        const double h = parts.at(i).start, l = parts.at(i).end;
        QVector<vNode> plus, minus;
        if (!loop && mesh.capAtStart(i) && mesh.startSample(h, s) && s.half > MeshStroke::MinCapHalf) {
            // The start cap opens the minus side. Its last node goes, because the first minus
            // sample of the walk supplies that point again.
            minus = reducedPoints(capFromPlusToMinus(s, false), params);
            if (!minus.isEmpty())
                minus.removeLast();
        }
        QVector<QPointF> plusPiece, minusPiece;
        int current = -1;
        // Reduces the two sides of one piece and adds them to the outline. Working piece by piece
        // keeps the reduction from rounding the corners between pieces. If either side comes out
        // too short both are dropped, so the sides stay in step.
        const auto flush = [&]() {
            if (plusPiece.isEmpty())
                return;
            QVector<vNode> a = reducedPoints(plusPiece, params);
            QVector<vNode> b = reducedPoints(minusPiece, params);
            plusPiece.clear();
            minusPiece.clear();
            if (a.size() < 2 || b.size() < 2)
                return;
            appendNodes(plus, std::move(a));
            appendNodes(minus, std::move(b));
        };
        mesh.walk(h, l, intervals, [&](int k, double t, double) {
            if (k != current) {
                flush();
                current = k;
            }
            // The sample s is shared with the cap code, so each cap is built straight after its
            // own sample is read. A failed sample is left out on both sides.
            if (!mesh.sampler().sampleAt(k, t, s))
                return;
            plusPiece.append(s.plus());
            minusPiece.append(s.minus());
        });
        // No change of piece follows the last one, so it is flushed here, before the end cap is
        // attached to the plus side.
        flush();
        if (!loop && mesh.capAtEnd(i, parts.size()) && mesh.endSample(l, s) && s.half > MeshStroke::MinCapHalf) {
            const QVector<vNode> cap = reducedPoints(capFromPlusToMinus(s, true), params);
            if (cap.size() >= 2) {
                // The cap begins at the end of the plus side, so it replaces that node and runs on
                // to the minus side.
                if (!plus.isEmpty())
                    plus.removeLast();
                plus += cap;
            }
        }
        if (plus.size() < 2 || minus.size() < 2)
            continue;
        if (loop) {
            // Each rim of a loop returns to its first node. The outline then crosses from one rim
            // to the other and back along the same seam, which encloses no area, and the rims run
            // in opposite directions, leaving a ring.
            plus.append(plus.first());
            minus.append(minus.first());
        }
        // End cap, the plus side back to the start, start cap, the minus
        // side forwards to the end.
        std::reverse(plus.begin(), plus.end());
        // Without caps, sides P0 P1 and M0 M1 give P1 P0 M0 M1, and closing the curve joins M1 to
        // P1.
        plus += minus;
        // Mapped before the curve is made, as the curve would map them,
        // sparing the bounds of the unmapped outline.
        if (!transform.isIdentity()) {
            for (vNode& node : plus)
                node.position = transform.map(node.position);
        }
        const vCurve outline(plus, false, colour, colour);
        outline->setClosed(true);
        outline->updateCurve();
        outline->exportEPS(stream, params);
    }
}
