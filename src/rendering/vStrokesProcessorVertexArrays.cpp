// The vertex arrays of rendered strokes: triangle strips of 32-bit floats
// (x, y, 0) for the lines, sampled outlines for the filled shapes, kept in
// the renderer's store under the object id of their template or shape.

#include "rendering/vStrokesProcessor.h"

#include "geometry/LengthUnits.h"
#include "geometry/RoundM.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vSegment.h"
#include "geometry/vShape.h"
#include "model/vDocument.h"
#include "model/ViewServices.h"
#include "templates/StrokeSampleDensity.h"
#include "templates/TStrokesTemplate.h"
#include "templates/TemplateStepSupport.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using TemplateSteps::FinalSet;
using TemplateSteps::intervalSet;
using TemplateSteps::isCurve;
using TemplateSteps::isShape;
using TemplateSteps::thicknessCurveOf;

const unsigned int DocumentType = 0x1000003u;
const unsigned int OutlinesType = 0x1001107u;
const unsigned int HalftoneType = 0x1001106u;
const unsigned int TracedAreaType = 0x1001109u;
const unsigned int PluginFillType = 0x1001113u;

const double HalfWidthFactor = 1.415;
// The width, in points, the exports give a stroke that has no width function.
const double UnbuiltStrokeWidth = 2.0;
const double DefaultStep = 0.1;
const double MinStep = 0.01;
const double MinCapHalfWidth = 0.001;
const double DegeneratePiece = 1e-12;
const double DuplicatePoint = 1e-9;
const double ZeroLength = 1e-10;
const double NormalStep = 0.001;
const int CapSteps = 16;
// Sample counts follow lengths: a stroke with absurd coordinates must not
// ask for more memory than any drawing needs.
const double MaxSamples = double(1 << 20);
// A document's own resolution when nothing else gives one: 72 dots per inch.
using LengthUnits::MillimetresPerInch;
using LengthUnits::PointsPerInch;
const double DefaultPxMm = LengthUnits::PointsPerMillimetre;

// Halves away from zero, bounded to what a sample count may be.
int roundCount(double x)
{
    if (!(x > 0.0))
        return 0;
    return int(std::min(MaxSamples, std::round(x)));
}

double norm(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

QPointF unit(const QPointF& v)
{
    const double l = norm(v);
    return l > 0.0 && std::isfinite(l) ? v / l : QPointF();
}

// Against the direction of the stroke, for a normal (D.y, -D.x).
QPointF backward(const QPointF& n)
{
    return QPointF(n.y(), -n.x());
}

double controlLength(const vSegment& s)
{
    const QPointF p0 = s.d;
    const QPointF p1 = s.d + s.c / 3.0;
    const QPointF p2 = s.d + 2.0 * s.c / 3.0 + s.b / 3.0;
    const QPointF p3 = s.a + s.b + s.c + s.d;
    return norm(p0 - p1) + norm(p1 - p2) + norm(p2 - p3);
}

double polylineLength(const vSegment& s, int chords)
{
    double length = 0.0;
    QPointF prev = s.point(0.0);
    for (int i = 1; i <= chords; ++i) {
        const QPointF p = s.point(double(i) / chords);
        length += norm(p - prev);
        prev = p;
    }
    return length;
}

bool validPiece(const vSegment& s)
{
    const QPointF zero;
    if (s.type == vSegment::Straight)
        return s.c != zero;
    if (s.type == vSegment::Spline || s.type == vSegment::Cubic)
        return !(s.a == zero && s.b == zero && s.c == zero);
    return false;
}

// The growing array of one strip. Vertices are gathered in a buffer that
// keeps its capacity from strip to strip, and each finished array is
// allocated once at its exact size. One builder at a time per thread.
class StripBuilder
{
public:
    StripBuilder() : _v(buffer()) { _v.clear(); }

    void add(const QPointF& p)
    {
        _v.push_back(float(p.x()));
        _v.push_back(float(p.y()));
        _v.push_back(0.0f);
    }
    void addRaw(const float* vertex) { _v.insert(_v.end(), vertex, vertex + 3); }
    int floats() const { return int(_v.size()); }
    bool isEmpty() const { return _v.empty(); }
    const float* vertex(int i) const { return _v.data() + 3 * i; }
    QPointF point(int i) const { return QPointF(_v[3 * i], _v[3 * i + 1]); }
    void clear() { _v.clear(); }

    QVector<float> take()
    {
        QVector<float> result(int(_v.size()));
        if (!_v.empty())
            std::memcpy(result.data(), _v.data(), _v.size() * sizeof(float));
        _v.clear();
        return result;
    }

    // The round cap: a fan around the centre folded into the strip, from
    // K + h n through the tip K + h u to K - h n.
    void capFan(const QPointF& centre, double h, const QPointF& n, const QPointF& u)
    {
        const RoundM& profile = RoundM::instance();
        const QPointF tip = centre + h * u;
        for (int j = 0; j <= CapSteps; ++j) {
            const double L = j / 8.0;
            const double M = L <= 1.0 ? L : 2.0 - L;
            const double Mq = 1.0 - (1.0 - M) * (1.0 - M);
            const double s = L <= 1.0 ? 1.0 : -1.0;
            const double q = profile[j <= 8 ? j : CapSteps - j];
            add(tip * Mq + centre * (1.0 - Mq) + s * h * q * n);
            add(centre);
        }
    }

private:
    static std::vector<float>& buffer()
    {
        thread_local std::vector<float> scratch;
        return scratch;
    }

    std::vector<float>& _v;
};

// The bounds of the visible intervals, kept inside the stroke: a set read
// from elsewhere must not send a walk past the last piece or round forever.
bool usableInterval(double& s, double& e, int n)
{
    if (!std::isfinite(s) || !std::isfinite(e))
        return false;
    s = std::max(0.0, std::min(s, double(n)));
    e = std::max(0.0, std::min(e, double(n)));
    return s <= e;
}

// The parts of a stroke that are drawn: the set its template's last build
// left, or the whole stroke when it has none, as for strokes read from a
// file and never built since (a locked template keeps them), which the
// exports draw whole as well.
vIntervals drawnParts(const vCurve& curve, int n)
{
    if (curve->allAuxValues().size() <= FinalSet)
        return vIntervals{0.0, double(n)};
    return intervalSet(curve, FinalSet);
}

bool isWholeClosed(bool closed, const vIntervals& visible, int n)
{
    return closed && visible.size() == 2 && visible.first() == 0.0 && visible.last() == double(n);
}

// The thickness function of a stroke read at stroke parameters: the point
// of its piece at the parameter scaled onto the function's range. The
// parameters stay inside that range, where this equals the curve
// calculator's evaluation without its piece selection.
class WidthFunction
{
public:
    WidthFunction(const vCurve& function, int strokePieces)
        : _packed(!function.isNull() && function->isPacked() ? function.data() : nullptr),
          _pieces(function.isNull() || _packed ? QVector<vSegment>() : function.getSegments()),
          _count(_packed ? _packed->nodesCount() - 1 : _pieces.size()),
          _scale(strokePieces > 0 ? double(_count) / strokePieces : 0.0)
    {
    }
    // x: the offset of the centre along the normal, y: the full width.
    QPointF at(double g) const
    {
        if (_count == 0)
            return QPointF();
        double x = g * _scale;
        if (std::abs(x - _count) < 1e-4)
            x = _count;
        const int k = x >= _count ? _count - 1 : (x > 0.0 ? int(x) : 0);
        // Packed widths are straight pieces between their nodes: each is
        // made where it is read rather than all of them up front.
        if (_packed)
            return vSegment::line(_packed->nodeAt(k).position, _packed->nodeAt(k + 1).position, k).point(x - k);
        return _pieces.at(k).point(x - k);
    }

private:
    const CurveData* _packed;
    QVector<vSegment> _pieces;
    int _count;
    double _scale;
};

void appendPair(StripBuilder& a, const QPointF& centre, const QPointF& n, double h)
{
    a.add(centre + h * n);
    a.add(centre - h * n);
}

// The width where a closed stroke drawn whole ends is the width where it
// starts. Exports read the same widths, so this is done when a render
// leaves its arrays, whenever those are made.
void closeWidths(const vCurve& curve, const vIntervals& visible, int n)
{
    if (n == 0 || !isWholeClosed(curve->isClosed(), visible, n))
        return;
    const vCurve function = thicknessCurveOf(curve);
    if (function.isNull() || function->nodesCount() == 0)
        return;
    QVector<vNode>& nodes = function->nodesRef();
    nodes.last().position = nodes.first().position;
    nodes.last().state = (nodes.last().state & ~int(vNode::KindMask)) | nodes.first().kind();
}

// What the arrays of a template's lines are made from: the template's
// strokes when they are read and its settings at the render. The template is
// not held: holding its strokes would keep the last render's ones alive
// through the next build, and a template that goes away takes its entry with
// it (its destructor calls forgetTemplate), so the pointer never dangles.
// Painters read the entry only once the group's build is over, when the
// strokes are those the render left.
struct LineRecipe
{
    const StrokesTemplateData* strokesTemplate = nullptr;
    bool outlines = false;
    bool simple = false;
    CurveCup front = CurveCupNone;
    CurveCup back = CurveCupNone;
    DashesCup dashesCup = DashesCupFlat;
    ThickCup thickCup = ThickCupNone;
    double baseWidth = 0.0;
    double perPoint = 0.0;

    vStrokesProcessor::VertexArrays operator()() const
    {
        vStrokesProcessor::VertexArrays arrays;
        const QList<TGraphicsBase> strokes = strokesTemplate->children();
        for (const TGraphicsBase& stroke : strokes) {
            if (stroke.isNull() || !isCurve(stroke))
                continue;
            const vCurve curve(stroke);
            if (outlines) {
                if (curve->hasThicknessFunc())
                    vStrokesProcessor::renderAutoStrokeVBO(curve, &arrays, 0.0, 0.0, front == CurveCupRound,
                                                           thickCup);
            } else if (simple) {
                vStrokesProcessor::renderSimpleLineVBO(curve, &arrays, baseWidth, front == CurveCupRound);
            } else if (curve->hasThicknessFunc()) {
                vStrokesProcessor::renderStrokeVBO(curve, &arrays, 0.0, perPoint, front, back, dashesCup,
                                                   thickCup);
            } else {
                // A stroke without its widths (read from a file and not
                // built since, as a locked template keeps it) is the thin
                // line the exports draw for it.
                vStrokesProcessor::renderSimpleLineVBO(curve, &arrays, UnbuiltStrokeWidth / (2.0 * HalfWidthFactor),
                                                       false);
            }
        }
        return arrays;
    }
};

} // namespace

// ------------------------------------------------------------- dispatch

void vStrokesProcessor::renderTemplateVBO(const TStrokesTemplate& strokesTemplate)
{
    if (strokesTemplate.isNull())
        return;
    StrokesTemplateData* t = strokesTemplate.data();
    const QList<TGraphicsBase> strokes = t->children();
    const int mode = t->style;
    const unsigned int type = t->objectType();
    const bool simple = t->isSimpleThickness() && !t->enbl_basrelief;
    // Pixels per millimetre of the document being rendered; outside a
    // render, the document in the view.
    double r = DefaultPxMm;
    if (_running) {
        if (_run_px_mm > 0.0)
            r = _run_px_mm;
    } else {
        const TGraphicsBase document = currentDocument();
        if (!document.isNull() && document->objectType() == DocumentType)
            r = vDocument(document).resolutionPXMm();
    }

    // One sample per device pixel of stroke length, as the widths are sampled:
    // denser strips would only interpolate between the same widths.
    const double perPoint = r * MillimetresPerInch / PointsPerInch * StrokeSampleDensity::perPixel();

    VertexArrays arrays;
    QVector<quint32> shapes;
    const QTransform identity;
    LineRecipe lines;
    if (mode == 2) {
        for (const TGraphicsBase& stroke : strokes) {
            if (stroke.isNull())
                continue;
            if (isShape(stroke)) {
                VertexArrays outlines;
                for (const TGraphicsBase& curve : vShape(stroke).curves()) {
                    if (isCurve(curve))
                        renderFilledVBO(vCurve(curve), &outlines, t->fillDetail, identity);
                }
                const quint32 id = stroke->objectId();
                shapes.append(id);
                QMutexLocker locker(&vboMutex);
                vertexArrays.insert(id, outlines);
            } else if (type != PluginFillType && type != HalftoneType && type != TracedAreaType
                       && isCurve(stroke)) {
                renderFilledVBO(vCurve(stroke), &arrays, t->fillDetail, identity);
            }
        }
    } else {
        const bool always = t->alwaysRoundCups();
        lines.strokesTemplate = t;
        lines.outlines = type == OutlinesType;
        lines.simple = simple;
        lines.front = always ? CurveCupRound : CurveCup(t->curve_cup_front);
        lines.back = always ? CurveCupRound : CurveCup(t->curve_cup_back);
        lines.dashesCup = DashesCup(t->dashes_cup);
        lines.thickCup = ThickCup(t->thick_cup);
        lines.baseWidth = t->base_width;
        lines.perPoint = perPoint;
        if (!lines.outlines && !simple) {
            for (const TGraphicsBase& stroke : strokes) {
                if (stroke.isNull() || !isCurve(stroke))
                    continue;
                const vCurve curve(stroke);
                const int n = curve.getSegments().size();
                if (curve->isClosed() && curve->hasThicknessFunc())
                    closeWidths(curve, drawnParts(curve, n), n);
            }
        }
    }

    const quint32 id = t->objectId();
    QMutexLocker locker(&vboMutex);
    // The shapes of the last build are gone with it: their entries would
    // otherwise pile up from render to render.
    const QVector<quint32> previous = _shape_entries.value(id);
    for (quint32 old : previous) {
        if (!shapes.contains(old))
            vertexArrays.remove(old);
    }
    if (shapes.isEmpty())
        _shape_entries.remove(id);
    else
        _shape_entries.insert(id, shapes);
    t->rasterOverlay = QImage();
    t->rasterOverlayValid = false;
    if (mode == 2)
        vertexArrays.insert(id, arrays);
    else
        vertexArrays.insertRecipe(id, std::move(lines));
}

// ------------------------------------------------------------- builders

void vStrokesProcessor::renderFilledVBO(const vCurve& curve, VertexArrays* out, int density,
                                        const QTransform& transform)
{
    if (!out || curve.isNull())
        return;
    const QVector<vSegment> pieces = curve.getSegments();
    const int n = pieces.size();
    StripBuilder a;
    if (n == 0) {
        // No pieces, no outline: an empty array, never a vertex made of NaN.
        out->append(a.take());
        return;
    }
    vCurveCalculator calc(pieces);
    const double length = curve.getLength(5);
    const int N = roundCount(double(roundCount(length * density)) * 10.0);
    if (N == 0) {
        a.add(transform.map(calc.getFuncXY(0.0)));
    } else {
        for (int i = 0; i <= N; ++i)
            a.add(transform.map(calc.getFuncXY(double(i) * n / N)));
    }
    out->append(a.take());
}

void vStrokesProcessor::renderSimpleLineVBO(const vCurve& curve, VertexArrays* out, double width, bool round)
{
    if (!out || curve.isNull())
        return;
    const QVector<vSegment> pieces = curve.getSegments();
    const int n = pieces.size();
    if (n == 0)
        return;
    const vIntervals visible = drawnParts(curve, n);
    if (visible.isEmpty())
        return;
    const double h = width * HalfWidthFactor;
    const bool whole = isWholeClosed(curve->isClosed(), visible, n);
    const bool caps = round && !whole && h > 0.0;

    for (int i = 0; i + 1 < visible.size(); i += 2) {
        StripBuilder a;
        double s = visible.at(i);
        double e = visible.at(i + 1);
        if (!usableInterval(s, e, n)) {
            out->append(a.take());
            continue;
        }
        int seg = std::min(int(s), n - 1);
        const vSegment* piece = &pieces.at(seg);
        double ell = controlLength(*piece);
        double t = s;
        bool next = false;
        for (;;) {
            if (t > e)
                break;
            double u;
            if (next) {
                const int segNext = seg + 1 == n ? seg : seg + 1;
                u = seg + 1;
                piece = &pieces.at(segNext);
                ell = controlLength(*piece);
                seg = segNext;
                next = false;
            } else if (int(t) <= seg) {
                u = t;
            } else {
                u = seg + 1;
                next = true;
            }
            double step = DefaultStep;
            if (ell != 0.0) {
                const double lambda = u - seg;
                const double kappa = piece->curvature(lambda);
                if (!(kappa == 0.0 || ell <= 1.0 / kappa))
                    step = std::max(MinStep, DefaultStep * (1.0 / kappa) / ell);
                const QPointF N = piece->getNormal(lambda, h);
                const QPointF P = piece->point(lambda);
                const QPointF nu = h > 0.0 ? N / h : QPointF();
                if (caps && u == s)
                    a.capFan(P, h, nu, backward(nu));
                a.add(P + N);
                a.add(P - N);
                if (caps && u == e)
                    a.capFan(P, h, nu, -backward(nu));
            }
            if (u == e)
                break;
            t = std::min(e, u + step);
        }
        if (whole) {
            const vSegment& first = pieces.first();
            const QPointF N = first.getNormal(0.0, h);
            const QPointF P = first.point(0.0);
            a.add(P + N);
            a.add(P - N);
        }
        out->append(a.take());
    }
}

void vStrokesProcessor::renderStrokeVBO(const vCurve& curve, VertexArrays* out, double, double resolution,
                                        CurveCup front, CurveCup back, DashesCup dashesCup, ThickCup)
{
    if (!out || curve.isNull())
        return;
    const QVector<vSegment> pieces = curve.getSegments();
    const int n = pieces.size();
    const vIntervals visible = drawnParts(curve, n);
    if (n == 0 || visible.isEmpty())
        return;
    const bool whole = isWholeClosed(curve->isClosed(), visible, n);
    closeWidths(curve, visible, n);
    const vCurve function = thicknessCurveOf(curve);
    WidthFunction F(function, n);
    const int last = (visible.size() & ~1) - 2;

    auto sampleAt = [&](const vSegment& piece, double lambda, double g, StripBuilder& a) {
        const QPointF f = F.at(g);
        const QPointF nu = piece.getNormal(lambda, 1.0);
        const QPointF K = piece.point(lambda) + f.x() * nu;
        appendPair(a, K, nu, f.y() / 2.0);
    };

    for (int i = 0; i + 1 < visible.size(); i += 2) {
        double s = visible.at(i);
        double e = visible.at(i + 1);
        if (!usableInterval(s, e, n))
            continue;
        const double sp = s >= n ? n - 1 : s;
        const double ep = std::min(e, double(n));
        const bool frontRound = !whole && ((i == 0 && front != CurveCupNone) || (i > 0 && dashesCup == DashesCupRounded));
        const bool backRound = !whole && ((i == last && back != CurveCupNone) || (i < last && dashesCup == DashesCupRounded));

        StripBuilder a;
        if (frontRound) {
            const int seg = int(sp);
            const vSegment& piece = pieces.at(seg);
            if (polylineLength(piece, 5) > 0.0) {
                const QPointF f = F.at(sp);
                const double h = f.y() / 2.0;
                const double lambda = sp - seg;
                const QPointF nu = piece.getNormal(lambda, 1.0);
                const QPointF K = piece.point(lambda) + f.x() * nu;
                if (h > MinCapHalfWidth)
                    a.capFan(K, h, nu, backward(nu));
            }
        }
        if (sp == ep)
            continue;

        double x = sp;
        while (x < ep) {
            const int seg = std::min(int(x), n - 1);
            const double lambdaEnd = ep >= seg + 1 ? 1.0 : ep - seg;
            const vSegment& piece = pieces.at(seg);
            const double ell = controlLength(piece);
            if (std::abs(ell) <= DegeneratePiece || std::isnan(ell)) {
                x += 1.0;
                continue;
            }
            const double lambdaStart = x - seg;
            const int N = std::max(2, roundCount(ell * resolution));
            const double step = (lambdaEnd - lambdaStart) / N;
            for (int j = 0; j < N; ++j) {
                const double lambda = lambdaStart + j * step;
                sampleAt(piece, lambda, lambda + seg, a);
                if (lambda < lambdaEnd && lambda + step > lambdaEnd)
                    sampleAt(piece, lambdaEnd, seg + lambdaEnd, a);
            }
            x = seg + lambdaEnd;
        }

        if (backRound && a.floats() >= 2) {
            int seg = int(ep);
            double lambda = ep - seg;
            if (lambda == 0.0) {
                lambda = 1.0;
                if (seg > 0)
                    --seg;
            }
            seg = std::min(seg, n - 1);
            const vSegment& piece = pieces.at(seg);
            if (!validPiece(piece)) {
                qWarning() << "vStrokesProcessor::renderStrokeVBO:   !seg->isValid())";
            } else {
                const QPointF f = F.at(ep);
                const double h = f.y() / 2.0;
                const QPointF nu = piece.getNormal(lambda, 1.0);
                const QPointF K = piece.point(lambda) + f.x() * nu;
                if (h > MinCapHalfWidth) {
                    const int z = a.floats() / 3 - 1;
                    float Z[3];
                    std::memcpy(Z, a.vertex(z), sizeof(Z));
                    a.capFan(K, h, nu, -backward(nu));
                    a.addRaw(Z);
                    a.add(K);
                }
            }
        }
        if (whole && a.floats() >= 6) {
            float first[6];
            std::memcpy(first, a.vertex(0), sizeof(first));
            a.addRaw(first);
            a.addRaw(first + 3);
        }
        if (a.floats() >= 1)
            out->append(a.take());
    }
}

void vStrokesProcessor::renderAutoStrokeVBO(const vCurve& curve, VertexArrays* out, double, double, bool round,
                                            ThickCup)
{
    if (!out || curve.isNull())
        return;
    const double length = curve.getLength(5);
    if (!(length >= ZeroLength))
        return;
    const QVector<vSegment> pieces = curve.getSegments();
    const int n = pieces.size();
    if (n == 0)
        return;
    const int total = std::max(2, roundCount(length));
    const vIntervals visible = drawnParts(curve, n);
    vCurveCalculator calc(pieces);
    WidthFunction F(thicknessCurveOf(curve), n);
    const double p = double(n) / total;
    const bool whole = isWholeClosed(curve->isClosed(), visible, n);
    const bool caps = round && !whole;

    for (int i = 0; i + 1 < visible.size(); i += 2) {
        StripBuilder a;
        double s = visible.at(i);
        double e = visible.at(i + 1);
        if (usableInterval(s, e, n)) {
            const int M = std::max(2, roundCount((e - s) / p));
            const double step = (e - s) / M;
            QPointF prev = calc.getFuncXY(s);
            bool capDone = false;
            for (int j = 0; j <= M; ++j) {
                const double g = std::min(s + j * step, double(n));
                const QPointF P = calc.getFuncXY(g);
                if (norm(P - prev) < DuplicatePoint) {
                    prev = P;
                    continue;
                }
                const QPointF f = F.at(g);
                const QPointF Nv = calc.getNormalAt(g, NormalStep);
                if (Nv.isNull()) {
                    prev = P;
                    continue;
                }
                const QPointF nu = unit(Nv);
                const QPointF K = P + f.x() * nu;
                const double h = f.y() / 2.0;
                if (caps && !capDone) {
                    a.capFan(K, h, nu, backward(nu));
                    capDone = true;
                    prev = K + backward(nu);
                }
                appendPair(a, K, nu, h);
                if (caps && j == M) {
                    QPointF tip = unit(K - prev);
                    if (tip.isNull())
                        tip = -backward(nu);
                    a.capFan(K, h, nu, tip);
                }
                prev = K;
            }
            if (whole && a.floats() >= 6) {
                float first[6];
                std::memcpy(first, a.vertex(0), sizeof(first));
                a.addRaw(first);
                a.addRaw(first + 3);
            }
        }
        out->append(a.take());
    }
}

void vStrokesProcessor::renderCurveVBO(const vCurve& curve, VertexArrays* out, double unused, double resolution,
                                       CurveCup front, CurveCup back, DashesCup dashesCup, ThickCup thickCup)
{
    if (!curve.isNull() && curve->hasThicknessFunc())
        renderStrokeVBO(curve, out, unused, resolution, front, back, dashesCup, thickCup);
}

void vStrokesProcessor::renderAutoCurveVBO(const vCurve& curve, VertexArrays* out, double unused1, double unused2,
                                           bool round, ThickCup thickCup)
{
    if (!curve.isNull() && curve->hasThicknessFunc())
        renderAutoStrokeVBO(curve, out, unused1, unused2, round, thickCup);
}

void vStrokesProcessor::renderFilledTraceVBO(const vCurve& curve, VertexArrays* out)
{
    if (!out || curve.isNull())
        return;
    if (std::round(curve->getDraftLength()) <= 4.0)
        return;
    StripBuilder a;
    for (const vSegment& piece : curve.getSegments()) {
        const double length = polylineLength(piece, 15);
        const int m = std::max(2, int(std::min(MaxSamples, std::isfinite(length) ? length : 0.0)));
        for (int j = 0; j < m; ++j)
            a.add(piece.point(double(j) / m));
    }
    out->append(a.take());
}

void vStrokesProcessor::_get_curr_norm(vCurveCalculator& function, const vSegment& piece, double lambda,
                                       double parameter, int pieces, double& halfWidth, double& offset,
                                       QPointF& centre, QPointF& normalEnd, QPointF& normal)
{
    const double m = function.count();
    const QPointF f = pieces > 0 ? function.getFuncXY(m * parameter / pieces) : QPointF();
    halfWidth = f.y() / 2.0;
    offset = f.x();
    normal = piece.getNormal(lambda, 1.0);
    const QPointF P = piece.point(lambda);
    centre = P + offset * normal;
    normalEnd = P + normal + offset * normal;
}
