// A free mesh drawn with a QPainter: raster, PDF and SVG export, PDF
// clipboard data and previews.

#include "rendering/TFreeMesh.h"

#include "geometry/vCurve.h"
#include "geometry/vShape.h"
#include "model/RenderParameters.h"
#include "model/vEnvironment.h"
#include "rendering/MeshStroke.h"
#include "templates/TStrokesTemplate.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Draws a free mesh's stroke templates with a QPainter. Control runs from renderTo, which picks
// one template or all, through a per-template step that tests visibility and applies the
// template's transform, to either filled solids or single strokes. A stroke without a thickness
// function becomes a filled loop or a thin polyline; one with a thickness function becomes an
// outline polygon made of its two sides and its caps. The stroke helpers depend on _render_stroke
// having set the pen, the brush and paintSteps first. The shared cancel flag is cleared at the
// start and tested between strokes.
const unsigned int CurveType = 0x1002400u;
const unsigned int ShapeType = 0x1002407u;
// The solid kinds that draw their shapes: halftone, traced area, plug-in.
const unsigned int HalftoneType = 0x1001106u;
const unsigned int TracedAreaType = 0x1001109u;
const unsigned int PluginSolidType = 0x1001113u;
// A polygon is drawn once it holds more than this many points.
const int MaxPolygonPoints = 10000;
const double ThinLineWidth = 2.0;

QColor templateColour(const StrokesTemplateData* t)
{
    // fromRgba keeps the alpha of the stored colour; the QColor constructor that takes a QRgb
    // would ignore it and draw translucent templates opaque.
    return QColor::fromRgba(t->color());
}

// The outline of a part: start cap (minus side round the back to the plus
// side), the plus side forwards, end cap (plus side round the front to the
// minus side), the minus side backwards.
void appendOutline(QPolygonF& polygon, const QVector<QPointF>& startCap, const QVector<QPointF>& plus,
                   const QVector<QPointF>& endCap, const QVector<QPointF>& minus)
{
    // With start cap c0 c1, plus side p0 p1, end cap e0 e1 and minus side m0 m1 the ring reads c0
    // c1 p0 p1 e1 e0 m1 m0, and drawPolygon joins m0 back to c0.
    polygon.reserve(startCap.size() + plus.size() + endCap.size() + minus.size());
    for (const QPointF& p : startCap)
        polygon.append(p);
    for (const QPointF& p : plus)
        polygon.append(p);
    for (int i = endCap.size() - 1; i >= 0; --i)
        polygon.append(endCap.at(i));
    for (int i = minus.size() - 1; i >= 0; --i)
        polygon.append(minus.at(i));
}

} // namespace

void FreeMeshData::renderTo(QPainter* painter, RenderParameters* params)
{
    if (!painter)
        return;
    RenderParameters defaults;
    RenderParameters* p = params ? params : &defaults;
    // Handles: the list stays valid whatever a stroke's drawing does.
    QList<TStrokesTemplate> list;
    for (const TGraphicsBase& child : GraphicsGroupData::children()) {
        if (_template_of(child))
            list.append(TStrokesTemplate(child));
    }
    // A negative index means every template. An index past the end leaves before the cancel flag
    // or the painter is touched; index 0 on an empty list goes on but draws nothing, because the
    // branch below tests the size again.
    if (p->templateIndex >= list.size() && p->templateIndex > 0)
        return;
    // A cancel left over from an earlier pass would otherwise end each template after its first
    // stroke.
    vEnvironment::_cancel_render = false;
    painter->save();
    if (p->templateIndex < 0) {
        for (const TStrokesTemplate& t : qAsConst(list))
            _render_template(t, painter, p);
    } else if (p->templateIndex < list.size()) {
        _render_template(list.at(p->templateIndex), painter, p);
    }
    painter->restore();
}

void FreeMeshData::_render_template(const TStrokesTemplate& strokesTemplate, QPainter* painter,
                                    RenderParameters* params)
{
    StrokesTemplateData* t = _template_of(strokesTemplate);
    // Styles other than 1 and 2 have no drawing here. Leaving before the save below keeps the
    // painter's saves and restores paired.
    if (!t || !strokesTemplate->isVisibleInOwners(params ? params->previewOf : nullptr)
        || (t->style != 1 && t->style != 2))
        return;
    // A template moved since its last build is drawn where it now stands.
    const bool placed = !t->transform().isIdentity();
    if (placed) {
        painter->save();
        // The true combines the template's transform with the one already on the painter; without
        // it the caller's scaling and placement would be replaced.
        painter->setTransform(t->transform(), true);
    }
    if (t->style == 2)
        _render_template_solid(strokesTemplate, painter);
    else
        _render_template_strokes(strokesTemplate, painter, params);
    if (placed)
        painter->restore();
}

void FreeMeshData::_render_template_strokes(const TStrokesTemplate& strokesTemplate, QPainter* painter,
                                            RenderParameters* params)
{
    StrokesTemplateData* t = _template_of(strokesTemplate);
    const int count = t->itemsCount();
    for (int i = 0; i < count; ++i) {
        QTransform unused;
        const TGraphicsBase item = t->itemAt(i, unused);
        if (item.isNull() || item->objectType() != CurveType)
            continue;
        const vCurve stroke(item);
        if (stroke->nodesCount() < 2)
            continue;
        _render_stroke(painter, strokesTemplate, stroke, params);
        // Tested after the call, so a cancel takes effect between strokes and drops what is left
        // of this template.
        if (vEnvironment::_cancel_render)
            break;
    }
}

void FreeMeshData::_render_template_solid(const TStrokesTemplate& strokesTemplate, QPainter* painter)
{
    StrokesTemplateData* t = _template_of(strokesTemplate);
    const unsigned int type = t->objectType();
    if (type != HalftoneType && type != TracedAreaType && type != PluginSolidType)
        return;
    const QList<TGraphicsBase> items = t->children();
    QRectF bounds;
    for (const TGraphicsBase& item : items) {
        if (!item.isNull())
            bounds = bounds.united(item->boundingRect());
    }
    // The negated comparison also turns away NaN sizes. Items that together span no area, such as
    // a single horizontal line, are not drawn.
    if (!(bounds.width() > 0.0 && bounds.height() > 0.0))
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    // The brush is set anew for each item: a shape brings its own, while a traced curve is filled
    // with the template's one colour. With no pen, neither gets a contour.
    for (const TGraphicsBase& item : items) {
        if (item.isNull())
            continue;
        if (item->objectType() == ShapeType) {
            const vShape shape(item);
            painter->setBrush(shape.brush());
            painter->drawPath(shape.getPath());
        } else if (item->objectType() == CurveType) {
            painter->setBrush(QBrush(templateColour(t), Qt::SolidPattern));
            painter->drawPath(vCurve(item).getPath());
        }
    }
    painter->restore();
}

void FreeMeshData::_render_stroke(QPainter* painter, const TStrokesTemplate& strokesTemplate, const vCurve& stroke,
                                  RenderParameters* params)
{
    StrokesTemplateData* t = _template_of(strokesTemplate);
    // At any detail other than 1.0, a stroke covering less than two square device units is
    // skipped. The 0.1 margin keeps straight strokes from counting as empty: a box of 100 by 0
    // becomes 100.2 by 0.2, about 20 at scale 1, and is drawn.
    if (params->detail != 1.0) {
        const QRectF box = stroke->boundingRect().adjusted(-0.1, -0.1, 0.1, 0.1);
        const QRectF mapped = painter->combinedTransform().mapRect(box);
        if (mapped.width() * mapped.height() < 2.0)
            return;
    }
    const QColor colour = templateColour(t);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(colour, Qt::SolidPattern));

    CurveData* curve = stroke.data();
    // A curve without segments is brought up to date before its length and segment count are read,
    // as both set the sampling below.
    if (curve->segmentsCount() <= 0)
        curve->updateCurve();
    const double length = stroke.getLength(5);
    // Written this way round so that a NaN length is refused along with a zero one.
    if (!(length >= 1e-10))
        return;
    const int segments = std::max(1, curve->segmentsCount());
    // Curves made of short segments get ten times the base steps. A length of 50 over 10 segments
    // averages 5, so base is 10; at density 1 without coarse steps the factor is 10 and paintSteps
    // becomes 100, if the cap allows it. _render_polyline reads the result.
    const int base = length / segments < 10.0 ? 10 : 1;
    const double factor = MeshStroke::rasterDensity(painter) * (params->coarseSteps ? 1.0 : 10.0);
    paintSteps = std::max(1, int(std::min(base * factor, double(MeshStroke::MaxSamplesPerPiece))));

    if (!stroke->hasThicknessFunc()) {
        // Only a loop seen whole is filled; the visible pieces of a broken
        // one are lines, as for an open stroke.
        if (stroke->isClosed() && StrokeSampler(stroke).isWhole())
            _render_polygon(painter, stroke);
        else
            _render_polyline(painter, stroke, colour);
        return;
    }
    const CurveCup front = MeshStroke::frontCup(t);
    const CurveCup back = MeshStroke::backCup(t);
    const DashesCup dashes = DashesCup(t->dashes_cup);
    const ThickCup thick = ThickCup(t->thick_cup);
    if (params->vectorOutput)
        _render_width_func_transformed_optimized(painter, stroke, params, t->null_tails_count, t->fillDetail,
                                                 front, back, dashes, thick);
    else
        _render_width_func_transformed(painter, stroke, params, t->null_tails_count, t->fillDetail, front, back,
                                       dashes, thick);
}

void FreeMeshData::_render_polygon(QPainter* painter, const vCurve& stroke)
{
    // The curve's own shape, as the EPS export writes it.
    QPainterPath path = stroke.getPath();
    path.closeSubpath();
    // Under the winding rule a loop that crosses itself while turning the same way is filled
    // throughout; the default odd-even rule would leave holes where it overlaps.
    path.setFillRule(Qt::WindingFill);
    const QTransform& own = stroke->transform();
    painter->drawPath(own.isIdentity() ? path : own.map(path));
}

void FreeMeshData::_render_polyline(QPainter* painter, const vCurve& stroke, const QColor& colour)
{
    // The strokes lie in the mesh already: the build mapped them through
    // the grid, so they are drawn as they are.
    painter->save();
    // Antialiasing, pen and brush are changed only between this save and restore, so the next
    // stroke's fill is not affected.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QBrush(colour), ThinLineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    StrokeSampler sampler(stroke);
    QVector<QPointF> points;
    for (const vInterval& part : sampler.parts()) {
        sampler.centre(part, paintSteps, points);
        if (points.size() >= 2)
            painter->drawPolyline(points.constData(), points.size());
    }
    painter->restore();
}

// Each visible part is walked once, collecting the points on both sides of the centre line, and
// drawn as one or more closed polygons in the brush already on the painter. The unnamed parameters
// have no effect in this variant.
void FreeMeshData::_render_width_func_transformed(QPainter* painter, const vCurve& stroke, RenderParameters*,
                                                  double, int, CurveCup front, CurveCup back, DashesCup dashes,
                                                  ThickCup)
{
    MeshStroke mesh(stroke, front, back, dashes, true);
    if (!mesh.hasWidth() || mesh.parts().isEmpty())
        return;
    const double density = MeshStroke::rasterDensity(painter);
    const auto intervals = [density](const vSegment& piece) {
        const double length = piece.getLength(4);
        // A piece without positive length, NaN included, asks for no intervals. Otherwise the
        // count follows the device density and is rounded up: length 12.3 at density 2 gives 24.6,
        // so 25.
        if (!(length > 0.0))
            return 0.0;
        return std::ceil(std::min(std::max(1.0, length * density), double(MeshStroke::MaxSamplesPerPiece)));
    };
    const QVector<vInterval> parts = mesh.parts();
    const bool loop = mesh.isWholeLoop();
    QVector<QPointF> startCap, endCap, plus, minus;
    MeshStroke::Sample s;
    for (int i = 0; i < parts.size(); ++i) {
        const double h = parts.at(i).start, l = parts.at(i).end;
        startCap.clear();
        endCap.clear();
        plus.clear();
        minus.clear();
        // A whole loop has no ends and so no caps. Elsewhere a cap is added only where the half
        // width exceeds MinCapHalf.
        if (!loop && mesh.capAtStart(i) && mesh.startSample(h, s) && s.half > MeshStroke::MinCapHalf)
            MeshStroke::roundCap(s, false, startCap);
        bool seamFound = false;
        QPointF seamPlus, seamMinus;
        mesh.walk(h, l, intervals, [&](int k, double t, double global) {
            if (!mesh.sampler().sampleAt(k, t, s))
                return;
            plus.append(s.plus());
            minus.append(s.minus());
            // Remembers both sides at global parameter 0, where the loop starts. They are kept
            // apart from the side lists because a flush below may empty those before the loop
            // closes.
            if (loop && !seamFound && std::abs(global) <= 1e-12) {
                seamFound = true;
                seamPlus = plus.last();
                seamMinus = minus.last();
            }
            // Each sample adds two points, so without a cap the 5001st sample, at 10002 points,
            // triggers a flush. The end cap is still empty here, and clearing the start cap stops
            // it from being drawn twice.
            if (startCap.size() + plus.size() + minus.size() > MaxPolygonPoints) {
                QPolygonF polygon;
                appendOutline(polygon, startCap, plus, endCap, minus);
                painter->drawPolygon(polygon, Qt::WindingFill);
                // The next polygon starts where this one ended, so the
                // stroke shows no gap between them.
                startCap.clear();
                plus = {plus.last()};
                minus = {minus.last()};
            }
        });
        if (!loop && mesh.capAtEnd(i, parts.size())) {
            bool valid = false;
            const bool sampled = mesh.endSample(l, s, &valid);
            if (!valid)
                qWarning() << "FreeMesh::_render_width_func_transformed:   !seg->isValid())";
            else if (sampled && s.half > MeshStroke::MinCapHalf)
                MeshStroke::roundCap(s, true, endCap);
        }
        // The plus side runs back to its first point and then crosses to the minus side, which
        // appendOutline adds backwards. The two sides thus turn in opposite directions, and the
        // winding rule leaves the inside of a simple loop unfilled.
        if (loop && seamFound) {
            plus.append(seamPlus);
            plus.append(seamMinus);
        }
        // Two samples without caps give only four points and are passed over; three give six and
        // are drawn.
        if (startCap.size() + plus.size() + endCap.size() + minus.size() < 6)
            continue;
        QPolygonF polygon;
        appendOutline(polygon, startCap, plus, endCap, minus);
        painter->drawPolygon(polygon, Qt::WindingFill);
    }
}
