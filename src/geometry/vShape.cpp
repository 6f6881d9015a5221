#include "geometry/vShape.h"

#include "geometry/ClippHelper.h"
#include "geometry/clipper/Clipper.h"
#include "geometry/clipper/ClipperUtils.h"
#include "geometry/clipper/PolyTree.h"
#include "geometry/vCurve.h"
#include "geometry/vCurveCalculator.h"
#include "geometry/vIntervals.h"
#include "geometry/vNode.h"
#include "model/PartPasses.h"
#include "model/TGraphicsGroup.h"
#include "model/vEnvironment.h"
#include "view/PaintParams.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace {

CurveData* curveData(const TGraphicsBase& handle)
{
    return dynamic_cast<CurveData*>(handle.data());
}

} // namespace

// ---------------------------------------------------------------------------
// vShape

vShape::vShape(const vCurve& curve, const QPen& pen, const QBrush& brush, double opacity)
    : TGraphicsBase(new ShapeData(curve, pen, brush, opacity))
{
}

vShape::vShape(const QList<TGraphicsBase>& curves, const QPen& pen, const QBrush& brush, double opacity)
    : TGraphicsBase(new ShapeData(curves, pen, brush, opacity))
{
}

vShape vShape::createInstance()
{
    return vShape(new ShapeData());
}

QList<TGraphicsBase>& vShape::curves() const
{
    return data()->curves();
}

void vShape::add(const vCurve& curve) const
{
    data()->curves().append(curve);
    data()->doChanged_s();
}

void vShape::insert(int position, const vCurve& curve) const
{
    QList<TGraphicsBase>& list = data()->curves();
    list.insert(std::max(0, std::min(position, list.size())), curve);
    data()->doChanged_s();
}

void vShape::remove(const vCurve& curve) const
{
    QList<TGraphicsBase>& list = data()->curves();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).data() == curve.data()) {
            list.removeAt(i);
            break;
        }
    }
    data()->doChanged_s();
}

void vShape::removeAt(int index) const
{
    QList<TGraphicsBase>& list = data()->curves();
    if (index >= 0 && index < list.size())
        list.removeAt(index);
    data()->doChanged_s();
}

int vShape::count() const
{
    return data()->curves().size();
}

QPainterPath vShape::getPath() const
{
    return data()->getPath();
}

bool vShape::isEqual(const vShape& other) const
{
    const QList<TGraphicsBase>& mine = data()->curves();
    const QList<TGraphicsBase>& theirs = other.data()->curves();
    if (mine.size() != theirs.size() || mine.size() < 2)
        return false;
    for (int i = 0; i < mine.size(); ++i) {
        const CurveData* a = curveData(mine.at(i));
        const CurveData* b = curveData(theirs.at(i));
        if (!a || !b || !a->isEqualNodes(b->nodes()))
            return false;
    }
    return true;
}

void vShape::setOpacity(double opacity) const
{
    data()->setOpacity(opacity);
}

double vShape::opacity() const
{
    return data()->opacity();
}

QPen vShape::pen() const
{
    return data()->pen();
}

QBrush vShape::brush() const
{
    return data()->brush();
}

namespace {

// Runs one operation of a fresh helper over the shape's curves; the shape
// takes the result only when the clipper succeeded.
template <class Op>
bool runPathOperation(const vShape& shape, bool flatten, Op op)
{
    ClippHelper helper;
    helper.init(shape.curves(), flatten);
    if (!op(helper))
        return false;
    QList<TGraphicsBase> result;
    helper.generate_result(result);
    shape.curves() = result;
    return true;
}

} // namespace

bool vShape::pathMerge() const
{
    return runPathOperation(*this, true, [](ClippHelper& h) { return h.process(); });
}

bool vShape::pathAdd(const vCurve& curve) const
{
    return runPathOperation(*this, true, [&curve](ClippHelper& h) { return h.add(curve); });
}

bool vShape::pathSub(const vCurve& curve) const
{
    return runPathOperation(*this, true, [&curve](ClippHelper& h) { return h.sub(curve); });
}

bool vShape::pathSub(const vShape& other) const
{
    return runPathOperation(*this, true, [&other](ClippHelper& h) { return h.sub(other); });
}

bool vShape::pathAnd(const vShape& other) const
{
    return runPathOperation(*this, true, [&other](ClippHelper& h) { return h.pathAnd(other); });
}

bool vShape::pathAndOpened(const vShape& other, bool flatten) const
{
    return runPathOperation(*this, flatten, [&other](ClippHelper& h) { return h.pathAndOpened(other); });
}

bool vShape::pathAndWithCompensate(const vShape& other) const
{
    return data()->pathAndComp(other);
}

// ---------------------------------------------------------------------------
// ShapeData

ShapeData::ShapeData() = default;

ShapeData::ShapeData(const vCurve& curve, const QPen& pen, const QBrush& brush, double opacity)
    : _pen(pen), _brush(brush), _opacity(opacity)
{
    _curves.append(curve);
}

ShapeData::ShapeData(const QList<TGraphicsBase>& curves, const QPen& pen, const QBrush& brush,
                     double opacity)
    : _curves(curves), _pen(pen), _brush(brush), _opacity(opacity)
{
}

ShapeData::~ShapeData() = default;

unsigned int ShapeData::objectType() const
{
    return TypeCode;
}

GraphicsData* ShapeData::createData() const
{
    return new ShapeData();
}

void ShapeData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphicsBaseData::writeData(element, doc, storage);
    QDomElement curvesElement = doc.createElement(QStringLiteral("curves"));
    TGraphicsGroup group(_curves);
    group->writeData(curvesElement, doc, storage);
    element.appendChild(curvesElement);
}

bool ShapeData::readData(const QDomElement& element, StorageData* storage)
{
    if (!GraphicsBaseData::readData(element, storage))
        return false;
    QDomElement curvesElement = element.firstChildElement(QStringLiteral("curves"));
    if (curvesElement.isNull())
        return false;
    const TGraphicsPersistent object = vEnvironment::readObject(curvesElement, storage);
    // Only a group can hold the curve list; anything else is a damaged file.
    auto* group = dynamic_cast<GraphicsGroupData*>(object.data());
    if (!group)
        return false;
    QList<TGraphicsBase> curves;
    const TGraphicsBase container(group);
    for (const TGraphicsBase& child : group->children()) {
        const bool curve = curveData(child) != nullptr;
        // The group was only a container on disk: children owned by it (the
        // curves, and whatever is dropped here) would keep it, and through it
        // themselves, alive for ever.
        if (curve || (!child.isNull() && child->owner() == container))
            child->setOwner(TGraphicsBase());
        if (curve)
            curves.append(child);
    }
    _curves = curves;
    return true;
}

bool ShapeData::checkChanges_s()
{
    _bounds = QRectF(0, 0, 0, 0);
    bool changed = false;
    for (const TGraphicsBase& curve : _curves) {
        if (curve.isNull())
            continue;
        checkPart(curve.data());
        if (curve->changeState() == 4)
            changed = true;
        _bounds = _bounds.united(curve->boundingRect());
    }
    if (changed)
        _outline = QPainterPath();
    return changed;
}

void ShapeData::update_s()
{
    for (const TGraphicsBase& curve : _curves) {
        if (!curve.isNull())
            updatePart(curve.data());
    }
}

void ShapeData::reset_s()
{
    for (const TGraphicsBase& curve : _curves) {
        if (!curve.isNull())
            resetPart(curve.data());
    }
}

QRectF ShapeData::boundingRect()
{
    if (_bounds.width() <= 0.0 || _bounds.height() <= 0.0) {
        for (const TGraphicsBase& curve : _curves) {
            if (!curve.isNull())
                _bounds = _bounds.united(curve->boundingRect());
        }
    }
    return _bounds;
}

QPainterPath ShapeData::getPath()
{
    if (_outline.isEmpty()) {
        QPainterPath path;
        for (const TGraphicsBase& handle : _curves) {
            if (CurveData* curve = curveData(handle))
                path.addPath(curve->getPath());
        }
        _outline = path;
    }
    return _outline;
}

void ShapeData::paintGl(PaintParams* params)
{
    if (!params || !params->painter)
        return;
    QPainter* painter = params->painter;
    painter->setPen(_pen);
    painter->setBrush(_brush);
    painter->setOpacity(_opacity);
    painter->drawPath(getPath());
    if (params->selectionFrame && isSelected()) {
        QPen frame(QBrush(params->selectionColor), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        frame.setCosmetic(true);
        painter->setPen(frame);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(boundingRect());
    }
}

void ShapeData::applyTransform(const QTransform& given)
{
    // A copy: the argument may be the shape's own transform, which is reset below.
    const QTransform transform = given;
    // Each curve lies in the shape by its own placement, which goes first.
    for (const TGraphicsBase& curve : _curves) {
        if (!curve.isNull())
            curve->applyTransform(curve->transform() * transform);
    }
    // Its own placement is now in the curves, as a curve's is in its nodes:
    // kept, the next render would move the curves by it once more.
    setTransform(QTransform());
}

// ---------------------------------------------------------------------------
// Clipping by parameter labels

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;

constexpr cInt ClipLabel = 0x3FFFFFFFFFFFFFFFLL;
constexpr double LabelScale = 10000.0;

quint32 lowLabel(cInt z)
{
    return quint32(quint64(z) & 0xFFFFFFFFu);
}

qint32 highLabel(cInt z)
{
    return qint32(quint32(quint64(z) >> 32));
}

cInt makeLabel(qint32 curve, double parameter)
{
    double scaled = parameter * LabelScale;
    // The parameter field holds 32 bits; nothing outside may leak into the curve index.
    if (!(scaled > 0.0))
        scaled = 0.0;
    else if (scaled > 4294967295.0)
        scaled = 4294967295.0;
    return cInt((quint64(quint32(curve)) << 32) | quint64(quint32(scaled)));
}

// A point the clipper put on a clip vertex carries the clip label; its
// parameter is found on the subject's own path, on an edge that passes
// within this many integer units (the clipper rounds its crossings).
constexpr double OnEdgeReach = 2.0;

// The label of p on the edge a-b when p lies within reach of it.
bool labelOnEdge(const IntPoint& a, const IntPoint& b, const IntPoint& p, cInt& z)
{
    const double dx = double(b.X - a.X);
    const double dy = double(b.Y - a.Y);
    const double px = double(p.X - a.X);
    const double py = double(p.Y - a.Y);
    const double len2 = dx * dx + dy * dy;
    const double g = len2 > 0.0 ? std::min(1.0, std::max(0.0, (px * dx + py * dy) / len2)) : 0.0;
    const double ex = px - g * dx;
    const double ey = py - g * dy;
    if (ex * ex + ey * ey > OnEdgeReach * OnEdgeReach)
        return false;
    if (g <= 0.0) {
        z = a.Z;
    } else if (g >= 1.0) {
        z = b.Z;
    } else {
        const double e = lowLabel(a.Z) / LabelScale;
        const double f = lowLabel(b.Z) / LabelScale;
        z = makeLabel(highLabel(a.Z), std::fma(f - e, g, e));
    }
    return true;
}

// The label of p on a subject path, from the edge nearest to edge `from`
// (by position along the path) that passes within reach: the points of a
// result follow their subject in order, so the edge next to the last place
// found is the right one where a curve passes one spot twice.
bool labelOnPath(const ClipperLib::Path& path, const IntPoint& p, size_t from, cInt& z)
{
    if (path.size() < 2) {
        if (path.size() == 1 && path.front() == p) {
            z = path.front().Z;
            return true;
        }
        return false;
    }
    const size_t edges = path.size() - 1;
    from = std::min(from, edges - 1);
    const size_t reach = std::max(from, edges - 1 - from);
    for (size_t step = 0; step <= reach; ++step) {
        if (step <= from && labelOnEdge(path[from - step], path[from - step + 1], p, z))
            return true;
        if (step > 0 && from + step < edges && labelOnEdge(path[from + step], path[from + step + 1], p, z))
            return true;
    }
    return false;
}

// The edge of a subject path at which the parameter `low` (scaled) lies.
size_t edgeOfLabel(const ClipperLib::Path& path, quint32 low)
{
    const auto after = std::upper_bound(path.begin(), path.end(), low,
                                        [](quint32 v, const IntPoint& q) { return v < lowLabel(q.Z); });
    const size_t index = size_t(after - path.begin());
    return index == 0 ? 0 : index - 1;
}

int stepCount(const vSegment& s)
{
    if (s.a == QPointF() && s.b == QPointF())
        return 2;
    const double length = tenChordLength(s);
    if (!std::isfinite(length))
        return 2;
    return length > 2.0 ? int(std::min(length, 1.0e4)) : 2;
}

} // namespace

bool ShapeData::pathAndComp(const vShape& other)
{
    ClipperLib::Clipper clipper;
    clipper.ZFillFunction([](IntPoint& bot1, IntPoint& top1, IntPoint& bot2, IntPoint& top2, IntPoint& pt) {
        IntPoint* bot = &bot1;
        IntPoint* top = &top1;
        if (bot1.Z == ClipLabel) {
            if (bot2.Z == ClipLabel)
                return;
            bot = &bot2;
            top = &top2;
        }
        double g;
        if (*bot == *top || pt == *bot)
            g = 0.0;
        else if (pt == *top)
            g = 1.0;
        else if (top->X != bot->X)
            g = double(pt.X - bot->X) / double(top->X - bot->X);
        else
            g = double(pt.Y - bot->Y) / double(top->Y - bot->Y);
        const double e = lowLabel(bot->Z) / LabelScale;
        const double f = lowLabel(top->Z) / LabelScale;
        const double p = std::fma(f - e, g, e);
        pt.Z = makeLabel(highLabel(bot->Z), p);
    });

    // A path the clipper refuses for its coordinates fails the operation:
    // dropping it would lose the curve.
    bool added = true;
    if (!other.isNull()) {
        for (const TGraphicsBase& handle : other.curves()) {
            if (!curveData(handle))
                continue;
            const vCurveCalculator calculator{vCurve(handle)};
            ClipperLib::Path path;
            for (const vSegment& s : calculator.segments()) {
                const int steps = stepCount(s);
                for (int k = path.empty() ? 0 : 1; k <= steps; ++k) {
                    IntPoint p = ClippHelper::toIntPoint(s.point(double(k) / steps));
                    p.Z = ClipLabel;
                    path.push_back(p);
                }
            }
            if (path.size() > 1 && !clipper.AddPath(path, ClipperLib::ptClip, true)
                && !clipper.LastError().empty())
                added = false;
        }
    }

    // Subject curves are sampled along their real geometry, each sample
    // labelled with its global parameter: a chord polygon through the piece
    // ends alone would cut curved pieces where their chords cross.
    std::vector<ClipperLib::Path> subjects;
    subjects.reserve(size_t(_curves.size()));
    for (int i = 0; i < _curves.size(); ++i) {
        ClipperLib::Path path;
        if (curveData(_curves.at(i))) {
            const QVector<vSegment> pieces = vCurve(_curves.at(i)).getSegments();
            if (!pieces.isEmpty()) {
                IntPoint start = ClippHelper::toIntPoint(pieces.first().d);
                start.Z = makeLabel(i, 0.0);
                path.push_back(start);
            }
            for (int j = 0; j < pieces.size(); ++j) {
                const vSegment& s = pieces.at(j);
                const int steps = s.type == vSegment::Straight ? 1 : std::min(100, stepCount(s));
                for (int k = 1; k <= steps; ++k) {
                    const double t = double(k) / steps;
                    IntPoint p = ClippHelper::toIntPoint(k == steps ? s.endPoint() : s.point(t));
                    p.Z = makeLabel(i, j + t);
                    path.push_back(p);
                }
            }
        }
        if (!clipper.AddPath(path, ClipperLib::ptSubject, false) && !clipper.LastError().empty())
            added = false;
        subjects.push_back(std::move(path));
    }

    ClipperLib::PolyTree tree;
    if (!added || !clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftEvenOdd)) {
        qDebug() << "clipping failed:" << QString::fromStdString(clipper.LastError());
        return false;
    }
    ClipperLib::Paths open;
    ClipperLib::OpenPathsFromPolyTree(tree, open);

    // Bounding boxes of the subject paths, for finding the subject of a
    // result made only of clip vertices.
    struct Box
    {
        cInt left, top, right, bottom;
    };
    std::vector<Box> boxes;
    boxes.reserve(subjects.size());
    for (const ClipperLib::Path& path : subjects) {
        Box box{std::numeric_limits<cInt>::max(), std::numeric_limits<cInt>::max(),
                std::numeric_limits<cInt>::min(), std::numeric_limits<cInt>::min()};
        for (const IntPoint& q : path) {
            box.left = std::min(box.left, q.X);
            box.top = std::min(box.top, q.Y);
            box.right = std::max(box.right, q.X);
            box.bottom = std::max(box.bottom, q.Y);
        }
        boxes.push_back(box);
    }
    const cInt reach = cInt(std::ceil(OnEdgeReach));
    auto runsAlong = [&](size_t i, const ClipperLib::Path& path) {
        const Box& box = boxes[i];
        size_t from = 0;
        for (size_t k = 0; k < path.size(); ++k) {
            const IntPoint& p = path[k];
            cInt z = 0;
            if (p.X < box.left - reach || p.X > box.right + reach || p.Y < box.top - reach
                || p.Y > box.bottom + reach || !labelOnPath(subjects[i], p, from, z))
                return false;
            from = edgeOfLabel(subjects[i], lowLabel(z));
            // Between two points the result runs along the subject, not across to it.
            if (k + 1 < path.size()) {
                const IntPoint mid(p.X + (path[k + 1].X - p.X) / 2, p.Y + (path[k + 1].Y - p.Y) / 2);
                if (!labelOnPath(subjects[i], mid, from, z))
                    return false;
            }
        }
        return true;
    };
    // Identical subjects give identical results; each result goes to a subject of its own.
    std::set<std::tuple<size_t, cInt, cInt, cInt, cInt>> claimed;
    auto subjectOf = [&](const ClipperLib::Path& path) -> qint32 {
        qint32 first = -1;
        for (size_t i = 0; i < subjects.size(); ++i) {
            if (!runsAlong(i, path))
                continue;
            if (first < 0)
                first = qint32(i);
            if (claimed.emplace(i, path.front().X, path.front().Y, path.back().X, path.back().Y).second)
                return qint32(i);
        }
        return first;
    };

    QList<TGraphicsBase> result;
    std::vector<cInt> labels;
    std::vector<char> known;
    std::vector<size_t> next;
    for (const ClipperLib::Path& path : open) {
        if (path.size() < 2)
            continue;
        // The curve comes from the second point's label; a clip vertex there
        // carries none, so the next subject-labelled point stands in, and a
        // result made of clip vertices alone is found on its subject.
        size_t labelled = 1;
        while (labelled < path.size() && path[labelled].Z == ClipLabel)
            ++labelled;
        if (labelled == path.size())
            labelled = 0;
        const qint32 v = path[labelled].Z != ClipLabel ? highLabel(path[labelled].Z) : subjectOf(path);
        if (v < 0 || v >= _curves.size() || size_t(v) >= subjects.size())
            continue;
        const ClipperLib::Path& subject = subjects[size_t(v)];

        labels.assign(path.size(), 0);
        known.assign(path.size(), 0);
        for (size_t k = 0; k < path.size(); ++k) {
            if (path[k].Z != ClipLabel && highLabel(path[k].Z) == v) {
                labels[k] = path[k].Z;
                known[k] = 1;
            }
        }
        // The next point labelled by the subject itself, for each point.
        next.assign(path.size() + 1, path.size());
        for (size_t k = path.size(); k-- > 0;)
            next[k] = known[k] ? k : next[k + 1];
        for (size_t k = 0; k < path.size(); ++k) {
            if (path[k].Z != ClipLabel)
                continue;
            // Searched from the neighbour's place on the subject.
            size_t from = 0;
            if (k > 0 && known[k - 1])
                from = edgeOfLabel(subject, lowLabel(labels[k - 1]));
            else if (next[k] < path.size())
                from = edgeOfLabel(subject, lowLabel(labels[next[k]]));
            known[k] = labelOnPath(subject, path[k], from, labels[k]) ? 1 : 0;
        }

        vIntervals intervals;
        for (size_t k = 0; k + 1 < path.size(); ++k) {
            if (!known[k] || !known[k + 1])
                continue;
            const quint32 lo1 = lowLabel(labels[k]);
            const quint32 lo2 = lowLabel(labels[k + 1]);
            intervals += vInterval(std::min(lo1, lo2) / LabelScale, std::max(lo1, lo2) / LabelScale);
        }
        if (!intervals.isEmpty()) {
            const vCurveCalculator calculator{vCurve(_curves.at(v))};
            calculator.clone(intervals, result, false);
        }
    }
    _curves = result;
    return true;
}
