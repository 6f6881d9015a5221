// A strokes group drawn with a QPainter: raster, PDF and SVG output, PDF
// clipboard data and previews.

#include "rendering/TStrokesGroup.h"

#include "geometry/vCurve.h"
#include "geometry/vMinSqr.h"
#include "geometry/vShape.h"
#include "model/RenderParameters.h"
#include "model/vEnvironment.h"
#include "rendering/StrokeSampler.h"
#include "templates/TStrokesTemplate.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const unsigned int CurveType = 0x1002400u;
const unsigned int ShapeType = 0x1002407u;
// Fit tolerance of the band sides in vector output: few pieces, small files.
const double VectorFitTolerance = 0.02;

bool isCurve(const TGraphicsBase& item)
{
    return !item.isNull() && item->objectType() == CurveType;
}

bool isShape(const TGraphicsBase& item)
{
    return !item.isNull() && item->objectType() == ShapeType;
}

// Device units per unit of the group. Raster output samples this much more
// densely, so that finer output gets finer outlines; vector output fits its
// outlines and does not depend on a resolution.
double rasterFactor(QPainter* painter, const RenderParameters& params)
{
    if (params.vectorOutput)
        return 1.0;
    const double scale = std::sqrt(std::abs(painter->combinedTransform().determinant()));
    return std::isfinite(scale) && scale > 1.0 ? scale : 1.0;
}

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double l2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = l2 > 0.0 ? ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / l2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

// The largest distance of points[from..to] from the cubic, and where it is.
double worstDeviation(const QVector<QPointF>& points, int from, int to, const QPointF (&b)[4], int& at)
{
    const int n = 32;
    QPointF polyline[n + 1];
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n, u = 1.0 - t;
        polyline[i] = u * u * u * b[0] + 3 * u * u * t * b[1] + 3 * u * t * t * b[2] + t * t * t * b[3];
    }
    double worst = 0.0;
    at = from;
    int cursor = 0;
    for (int j = from + 1; j < to; ++j) {
        // The points run along the cubic: the nearest chord moves forward only.
        double best = distanceToSegment(points.at(j), polyline[cursor], polyline[cursor + 1]);
        while (cursor + 1 < n) {
            const double next = distanceToSegment(points.at(j), polyline[cursor + 1], polyline[cursor + 2]);
            if (next > best)
                break;
            best = next;
            ++cursor;
        }
        if (!(best <= worst)) {
            worst = best;
            at = j;
        }
    }
    return worst;
}

// A side of a band for vector output: least-squares cubics between the
// turning points of the samples, each split again until no sample lies
// farther than the tolerance from it. A single cubic over a side whose width
// steps (a stroke leaving a dark area) would smear the step along the whole
// side and widen the thin part.
vCurve fittedSide(const QVector<QPointF>& samples)
{
    vMinSqr fit(samples, false);
    const QVector<QPointF> points = fit.points();
    vCurve side(0);
    if (points.isEmpty())
        return side;
    QVector<vNode>& nodes = side->nodesRef();
    nodes.append(vNode(points.first(), vNode::Corner));
    QList<int> breaks;
    fit.findIntervals(&breaks, VectorFitTolerance);
    if (breaks.isEmpty() || breaks.last() != points.size() - 1)
        breaks.append(points.size() - 1);
    for (int i = 0; i + 1 < breaks.size(); ++i) {
        // Stretches still to fit, the next one last.
        QVector<QPair<int, int>> work{qMakePair(breaks.at(i), breaks.at(i + 1))};
        while (!work.isEmpty()) {
            const QPair<int, int> stretch = work.takeLast();
            const int from = stretch.first, to = stretch.second;
            if (to <= from)
                continue;
            QPointF b[4];
            if (to - from >= 2 && fit.setInterval(from, to) && fit.solve_fix_p0_and_p3_2(&b[0], &b[1], &b[2], &b[3])) {
                int at = from;
                if (worstDeviation(points, from, to, b, at) <= VectorFitTolerance) {
                    nodes.append(vNode(b[1], vNode::Control));
                    nodes.append(vNode(b[2], vNode::Control));
                    nodes.append(vNode(b[3], vNode::Corner));
                    continue;
                }
                const int split = at > from && at < to ? at : (from + to) / 2;
                work.append(qMakePair(split, to));
                work.append(qMakePair(from, split));
                continue;
            }
            if (to - from >= 2) {
                const int split = (from + to) / 2;
                work.append(qMakePair(split, to));
                work.append(qMakePair(from, split));
                continue;
            }
            nodes.append(vNode(points.at(to), vNode::Corner));
        }
    }
    if (nodes.size() < 2)
        nodes.append(vNode(points.last(), vNode::Corner));
    side->updateCurve();
    return side;
}

// The outline of a band: the plus side from start to end, across the end,
// the minus side back and across the start. The ends are cut square.
QPolygonF bandPolygon(const QVector<QPointF>& plus, const QVector<QPointF>& minus)
{
    QPolygonF polygon;
    polygon.reserve(plus.size() + minus.size() + 1);
    for (const QPointF& p : plus)
        polygon.append(p);
    for (int i = minus.size() - 1; i >= 0; --i)
        polygon.append(minus.at(i));
    polygon.append(plus.first());
    return polygon;
}

// The same outline for vector output, its sides fitted with few cubics.
QPainterPath fittedBandOutline(const QVector<QPointF>& plus, const QVector<QPointF>& minus)
{
    const vCurve a = fittedSide(plus);
    const vCurve b = fittedSide(minus);
    if (a->nodesCount() == 0 || b->nodesCount() == 0)
        return QPainterPath();
    const vNode endOfB = b->nodes().last();
    const vNode startOfA = a->nodes().first();
    a->nodesRef().append(endOfB);
    b->nodesRef().prepend(startOfA);
    a->updateCurve();
    b->updateCurve();
    QPainterPath outline = a.getPath();
    outline.setFillRule(Qt::WindingFill);
    outline.connectPath(b.getPath().toReversed());
    return outline;
}

// The area a stroke covers, for the holes of solid templates.
QPainterPath coveredArea(const vCurve& stroke, int steps, bool vectorOutput)
{
    QPainterPath area;
    StrokeSampler sampler(stroke);
    if (sampler.hasWidth()) {
        QVector<QPointF> plus, minus;
        for (const vInterval& part : sampler.parts()) {
            sampler.band(part, steps, plus, minus);
            if (plus.size() < 2)
                continue;
            if (vectorOutput)
                area.addPath(fittedBandOutline(plus, minus));
            else
                area.addPolygon(bandPolygon(plus, minus));
        }
    } else if (stroke->isClosed() && sampler.isWhole()) {
        area = stroke.getPath();
        area.closeSubpath();
    }
    return area;
}

// A transparent pen draws nothing, but vector output would still write its outline.
QPen outlinePen(const QColor& colour)
{
    return colour.alpha() == 0 ? QPen(Qt::NoPen) : QPen(colour);
}

void drawShape(QPainter* painter, const vShape& shape)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(shape.brush());
    painter->drawPath(shape.getPath());
}

int meanSteps(const vCurve& stroke)
{
    CurveData* curve = stroke.data();
    if (curve->segmentsCount() <= 0)
        curve->updateCurve();
    return StrokeSampler::stepsFor(stroke.getLength(5), curve->segmentsCount());
}

} // namespace

void StrokesGroupData::renderTo(QPainter* painter, RenderParameters* params)
{
    if (!painter)
        return;
    RenderParameters defaults;
    RenderParameters* p = params ? params : &defaults;
    vEnvironment::_cancel_render = false;
    // Handles: templates removed while events are processed stay valid.
    QList<TStrokesTemplate> list;
    for (StrokesTemplateData* t : templates())
        list.append(TStrokesTemplate(t));
    painter->save();
    for (const TStrokesTemplate& t : qAsConst(list)) {
        if (!p->progressTitle.isEmpty()) {
            QCoreApplication::processEvents();
            if (vEnvironment* environment = vEnvironment::instance())
                environment->_rendering_progress(p->progressTitle, 99);
        }
        if (!t->isVisible() || (t->style != 1 && t->style != 2))
            continue;
        const bool placed = !t->transform().isIdentity();
        if (placed) {
            painter->save();
            painter->setTransform(t->transform(), true);
        }
        if (t->style == 1)
            _render_strokes(painter, t, p);
        else
            _render_solid(painter, t, p);
        if (placed)
            painter->restore();
    }
    painter->restore();
}

void StrokesGroupData::_render_strokes(QPainter* painter, const TStrokesTemplate& strokesTemplate,
                                       RenderParameters* params)
{
    const QList<TGraphicsBase> strokes = strokesTemplate->children();
    for (const TGraphicsBase& item : strokes) {
        if (isCurve(item))
            _render_transformed(painter, vCurve(item), params);
        else if (isShape(item))
            drawShape(painter, vShape(item));
        if (vEnvironment::_cancel_render)
            break;
    }
}

void StrokesGroupData::_render_solid(QPainter* painter, const TStrokesTemplate& strokesTemplate,
                                     RenderParameters* params)
{
    const QList<TGraphicsBase> strokes = strokesTemplate->children();
    // As on the canvas: strokes of negative area cut holes into the others,
    // strokes of no area are not drawn.
    QVector<double> areas(strokes.size(), 0.0);
    QPainterPath holes;
    for (int i = 0; i < strokes.size(); ++i) {
        if (!isCurve(strokes.at(i)))
            continue;
        const vCurve stroke(strokes.at(i));
        if (stroke->nodesCount() < 2)
            continue;
        areas[i] = stroke->getSquare();
        if (areas.at(i) < 0.0) {
            const int steps = meanSteps(stroke);
            if (steps > 0)
                holes.addPath(coveredArea(stroke, steps, params->vectorOutput));
        }
    }
    bool clipped = false;
    if (!holes.isEmpty()) {
        bool invertible = false;
        const QTransform toGroup = painter->combinedTransform().inverted(&invertible);
        const QPaintDevice* device = painter->device();
        if (invertible && device) {
            QPainterPath everything;
            everything.addRect(toGroup.mapRect(QRectF(0, 0, device->width(), device->height()))
                                   .united(holes.boundingRect()));
            painter->save();
            painter->setClipPath(everything.subtracted(holes), Qt::IntersectClip);
            clipped = true;
        }
    }
    for (int i = 0; i < strokes.size(); ++i) {
        const TGraphicsBase& item = strokes.at(i);
        if (isShape(item))
            drawShape(painter, vShape(item));
        else if (isCurve(item) && areas.at(i) > 0.0)
            _render_transformed(painter, vCurve(item), params);
        if (vEnvironment::_cancel_render)
            break;
    }
    if (clipped)
        painter->restore();
}

void StrokesGroupData::_render_transformed(QPainter* painter, const vCurve& stroke, RenderParameters* params)
{
    if (stroke.isNull() || stroke->nodesCount() < 2)
        return;
    if (params->detail != 1.0) {
        // A box at least one device unit across: a straight horizontal or
        // vertical stroke has a box of no area, however long it is.
        const QRectF box = painter->combinedTransform().mapRect(stroke->boundingRect());
        if (std::max(box.width(), 1.0) * std::max(box.height(), 1.0) < 2.0)
            return;
    }
    const int steps = meanSteps(stroke);
    if (steps <= 0)
        return;
    paintSteps = steps;
    // Only a loop seen whole is filled; the visible pieces of a broken one
    // are lines, as for an open stroke.
    if (stroke->hasThicknessFunc())
        _render_width_func_transformed(painter, stroke, params);
    else if (stroke->isClosed() && StrokeSampler(stroke).isWhole())
        _render_polygon_transformed(painter, stroke, false);
    else
        _render_curve_transformed(painter, stroke, params);
}

void StrokesGroupData::_render_width_func_transformed(QPainter* painter, const vCurve& stroke,
                                                      RenderParameters* params)
{
    StrokeSampler sampler(stroke);
    if (!sampler.hasWidth() || sampler.parts().isEmpty())
        return;
    const double n = params->detail * paintSteps * rasterFactor(painter, *params);
    const int steps = n < 2.0 ? 1 : int(std::min(n, double(StrokeSampler::MaxSteps)));
    painter->setPen(outlinePen(stroke->penColor()));
    painter->setBrush(QBrush(stroke->brushColor(), Qt::SolidPattern));
    QVector<QPointF> plus, minus;
    for (const vInterval& part : sampler.parts()) {
        sampler.band(part, steps, plus, minus);
        if (plus.size() < 2)
            continue;
        // Raster output is sampled about once per device pixel: its samples
        // are the outline, a spline through them would only cost time.
        if (params->vectorOutput)
            painter->drawPath(fittedBandOutline(plus, minus));
        else
            painter->drawPolygon(bandPolygon(plus, minus), Qt::WindingFill);
    }
}

void StrokesGroupData::_render_polygon_transformed(QPainter* painter, const vCurve& stroke, bool)
{
    const vCurve copy(stroke->nodes(), stroke->isClosed(), stroke->penColor(), stroke->brushColor());
    painter->setPen(outlinePen(stroke->penColor()));
    painter->setBrush(QBrush(stroke->brushColor(), Qt::SolidPattern));
    painter->drawPath(copy.getPath());
}

void StrokesGroupData::_render_curve_transformed(QPainter* painter, const vCurve& stroke,
                                                 RenderParameters* params)
{
    // The thinnest line of the device in the stroke's colour, as the canvas shows it.
    const QColor colour = stroke->brushColor();
    painter->setPen(QPen(QColor(colour.red(), colour.green(), colour.blue()), 0.0));
    painter->setBrush(Qt::NoBrush);
    StrokeSampler sampler(stroke);
    const double n = paintSteps * rasterFactor(painter, *params);
    const int steps = int(std::min(std::max(1.0, n), double(StrokeSampler::MaxSteps)));
    QVector<QPointF> points;
    for (const vInterval& part : sampler.parts()) {
        sampler.centre(part, steps, points);
        if (points.size() >= 2)
            painter->drawPolyline(points.constData(), points.size());
    }
}
