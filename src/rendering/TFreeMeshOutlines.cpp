// Strokes of variable width of a free mesh in vector output (SVG, PDF, PDF
// clipboard data): per visible part two sides reduced to few cubic pieces,
// joined by cubic round caps, so that the files stay small and smooth.

#include "rendering/TFreeMesh.h"

#include "geometry/vCurve.h"
#include "geometry/vIntervals.h"
#include "geometry/vReduce.h"
#include "model/RenderParameters.h"
#include "rendering/MeshStroke.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Reduction of the sides: few pieces, the shape kept.
const double SideError = 1.0;
const double SideDetails = 10.0;
// Stretches where the stroke is thinner than twice this are left out.
const double ZeroHalf = 0.001;
// How far the control points of a cubic round cap reach beyond its end,
// in half widths: the cap bulges to 0.9525 of the half width.
const double CapReach = 1.27;
const double SameParameter = 1e-9;

// The stroke's direction at a sample: its normal turned back a quarter.
QPointF alongOf(const MeshStroke::Sample& s)
{
    return QPointF(-s.normal.y(), s.normal.x());
}

void appendCapNodes(QVector<vNode>& nodes, const QPointF& from, const QPointF& to, const QPointF& reach)
{
    if (nodes.isEmpty() || nodes.last().position != from)
        nodes.append(vNode(from, vNode::Corner));
    nodes.append(vNode(from + reach, vNode::Control));
    nodes.append(vNode(to + reach, vNode::Control));
    nodes.append(vNode(to, vNode::Corner));
}

} // namespace

void FreeMeshData::_render_width_func_transformed_optimized(QPainter* painter, const vCurve& stroke,
                                                            RenderParameters*, double, int, CurveCup front,
                                                            CurveCup back, DashesCup dashes, ThickCup)
{
    MeshStroke mesh(stroke, front, back, dashes, true);
    const int n = mesh.pieceCount();
    if (!mesh.hasWidth() || mesh.parts().isEmpty() || n <= 0)
        return;
    // One sample per pixel of the document along the piece's length.
    const double density = MeshStroke::documentPixelsPerPoint();
    const auto intervals = [density](const vSegment& piece) {
        const double length = tenChordLength(piece);
        if (!(length > 0.0))
            return 0.0;
        return std::ceil(std::min(std::max(1.0, length * density), double(MeshStroke::MaxSamplesPerPiece)));
    };

    // The stretches thinner than the least width drawn, each from the
    // sample before a thin sample up to it.
    MeshStroke::Sample s;
    vIntervals visible;
    vIntervals zero;
    for (const vInterval& part : mesh.parts()) {
        visible += part;
        double previous = -1.0;
        mesh.walk(part.start, part.end, intervals, [&](int k, double t, double global) {
            if (global == previous)
                return;
            if (mesh.sampler().sampleAt(k, t, s) && s.half < ZeroHalf && previous >= 0.0)
                zero += vInterval(std::min(previous, global), std::max(previous, global));
            previous = global;
        });
    }
    visible -= zero;
    // A loop's last part and first part are one part across its seam; its
    // start then lies below 0, one turn back.
    if (mesh.isClosed() && visible.size() >= 3 && std::abs(visible.first()) <= SameParameter
        && std::abs(visible.last() - n) <= SameParameter) {
        const double a = visible.at(visible.size() - 2);
        visible.resize(visible.size() - 2);
        visible.first() = a - n;
    }
    const bool ring = mesh.isWholeLoop() && zero.isEmpty();
    const int count = visible.pieceCount();

    QVector<QPointF> plus, minus;
    for (int i = 0; i < count; ++i) {
        const double h = visible.at(2 * i), l = visible.at(2 * i + 1);
        if (!(h <= l))
            continue;
        plus.clear();
        minus.clear();
        mesh.walk(h, l, intervals, [&](int k, double t, double) {
            if (!mesh.sampler().sampleAt(k, t, s))
                return;
            plus.append(s.plus());
            minus.append(s.minus());
        });
        if (plus.size() < 2)
            continue;
        // The plus side runs from the part's end back to its start.
        std::reverse(plus.begin(), plus.end());
        vCurve a = vReduce::reduceCurve(plus, SideError, SideDetails);
        vCurve b = vReduce::reduceCurve(minus, SideError, SideDetails);
        if (!ring && mesh.capAtStart(i) && mesh.startSample(h, s) && s.half > MeshStroke::MinCapHalf) {
            const QPointF side = s.half * s.normal;
            appendCapNodes(a->nodesRef(), s.centre + side, s.centre - side, -CapReach * s.half * alongOf(s));
            a->updateCurve();
        }
        if (!ring && mesh.capAtEnd(i, count) && mesh.endSample(l, s) && s.half > MeshStroke::MinCapHalf) {
            const QPointF side = s.half * s.normal;
            appendCapNodes(b->nodesRef(), s.centre - side, s.centre + side, CapReach * s.half * alongOf(s));
            b->updateCurve();
        }
        if (a->nodesCount() < 2 || b->nodesCount() < 2)
            continue;
        QPainterPath path;
        if (ring) {
            for (vCurve* side : {&a, &b}) {
                QVector<vNode>& nodes = (*side)->nodesRef();
                nodes.last().position = nodes.first().position;
                (*side)->setClosed(true);
                (*side)->updateCurve();
            }
            path = a.getPath();
            path.addPath(b.getPath());
            path.setFillRule(Qt::WindingFill);
        } else {
            path = a.getPath();
            path.setFillRule(Qt::WindingFill);
            path.connectPath(b.getPath());
            path.closeSubpath();
        }
        painter->drawPath(path);
    }
}
