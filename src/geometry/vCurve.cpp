#include "geometry/vCurve.h"

#include "geometry/GeometryUtils.h"
#include "geometry/GlFunctions.h"
#include "geometry/TBzNode.h"
#include "geometry/TSplNode.h"
#include "geometry/vCurveStepper.h"
#include "geometry/vSegment.h"
#include "model/ObjStreamReader.h"
#include "model/ObjectInfo.h"
#include "model/PartPasses.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QLineF>
#include <QLocale>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QPolygonF>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// qCompress's block (the length, big-endian, then a zlib stream at the
// default level) made with one deflate state per thread, reset between
// blocks: every curve of an undo snapshot or a saved file is a block, and
// setting up a fresh state (a quarter of a megabyte, cleared) for each took
// most of the time of writing them. The bytes are those of qCompress.
QByteArray compressBlock(const QByteArray& data)
{
    struct Deflater
    {
        z_stream stream{};
        bool ready = false;
        Deflater() { ready = deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK; }
        ~Deflater()
        {
            if (ready)
                deflateEnd(&stream);
        }
    };
    if (data.isEmpty())
        return QByteArray(4, '\0');
    thread_local Deflater deflater;
    if (!deflater.ready || deflateReset(&deflater.stream) != Z_OK)
        return qCompress(data);
    z_stream& z = deflater.stream;
    const uLong bound = deflateBound(&z, uLong(data.size()));
    if (bound > uLong(std::numeric_limits<int>::max() - 4))
        return qCompress(data);
    QByteArray out(int(bound) + 4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data() + 4);
    z.avail_out = uInt(bound);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        return qCompress(data);
    out.resize(4 + int(z.total_out));
    return out;
}

// Both nodes must be corner nodes this close for the last to count as a
// repeat of the first.
const double RepeatedNodeDistance = 1e-4;

// The state written back by copies: only the low eight bits mean anything.
const int StateBits = 0xFF;

// One node of the compressed form: x, y, state, four bytes of padding.
const int NodeRecordSize = 24;

// Legacy class indices of the node objects a curve reads by itself.
const int LegacyBzNode = 4;
const int LegacyNodeXY = 11;
const int LegacySplNode = 15;

// Smallest old-stream node record: its definition, the node byte and two numbers.
const qint64 MinStreamNodeBytes = 8 + 1 + 8;

// zlib cannot expand data by more than about this factor; a stated length
// beyond it is a lie that would only make the reader allocate.
const qint64 MaxInflateRatio = 1032;

bool sameBits(double a, double b)
{
    quint64 p;
    quint64 q;
    std::memcpy(&p, &a, sizeof p);
    std::memcpy(&q, &b, sizeof q);
    return p == q;
}

// The union of rectangles as QRectF's `|` forms it, corner and size, with
// its rules: a union of no width and no height so far is replaced by the
// next rectangle, a rectangle of no width and no height adds nothing, and
// each step works from the corner and size the previous one stored, so the
// cached bounds come out to the last bit as a fold of that operator would
// give them. Each such step waits on the one before; a curve of thousands of
// pieces mostly adds pieces that lie within the union so far, and once the
// stored size reads back unchanged from its own edges (`settled`), such a
// piece cannot change it and is passed over without the step.
class RectUnion
{
public:
    // Adds the rectangle QRectF(left, top, rw, rh).
    void add(double left, double top, double rw, double rh)
    {
        if (_settled && (_x < left || sameBits(_x, left)) && (_y < top || sameBits(_y, top))
            && !(_right < left + rw) && !(_bottom < top + rh))
            return;
        unite(left, top, rw, rh);
        _right = _x + _w;
        _bottom = _y + _h;
        _settled = !(_w == 0.0 && _h == 0.0) && _w >= 0.0 && _h >= 0.0 && sameBits(_right - _x, _w)
                   && sameBits(_bottom - _y, _h);
    }

    void add(const QRectF& rect) { add(rect.x(), rect.y(), rect.width(), rect.height()); }

    QRectF rect() const { return QRectF(_x, _y, _w, _h); }

    // Whether every rectangle within left..right by top..bottom would be
    // passed over by add: the union has settled and holds the span with
    // room to spare on every side, so no rounding of such a rectangle's
    // edges can reach the stored ones.
    bool surrounds(double left, double top, double right, double bottom) const
    {
        return _settled && _x < left && _y < top && right < _right && bottom < _bottom;
    }

private:
    void unite(double left, double top, double rw, double rh)
    {
        if (_w == 0.0 && _h == 0.0) {
            _x = left;
            _y = top;
            _w = rw;
            _h = rh;
            return;
        }
        if (rw == 0.0 && rh == 0.0)
            return;
        double l = _x;
        double r = _x;
        if (_w < 0.0)
            l += _w;
        else
            r += _w;
        if (rw < 0.0) {
            l = qMin(l, left + rw);
            r = qMax(r, left);
        } else {
            l = qMin(l, left);
            r = qMax(r, left + rw);
        }
        double t = _y;
        double b = _y;
        if (_h < 0.0)
            t += _h;
        else
            b += _h;
        if (rh < 0.0) {
            t = qMin(t, top + rh);
            b = qMax(b, top);
        } else {
            t = qMin(t, top);
            b = qMax(b, top + rh);
        }
        _x = l;
        _y = t;
        _w = r - l;
        _h = b - t;
    }

    double _x = 0.0;
    double _y = 0.0;
    double _w = 0.0;
    double _h = 0.0;
    double _right = 0.0;
    double _bottom = 0.0;
    bool _settled = false;
};

// The bounds vSegment::boundingRect gives a straight piece, without the call.
inline void addStraight(RectUnion& bounds, const vSegment& piece)
{
    const QPointF p0 = piece.d;
    const QPointF p1 = piece.endPoint();
    const double left = std::min(p0.x(), p1.x());
    const double top = std::min(p0.y(), p1.y());
    bounds.add(left, top, std::max(p0.x(), p1.x()) - left, std::max(p0.y(), p1.y()) - top);
}

// Adds the straight pieces between the corner nodes from `index` on, as far
// as they run, and returns where the run stops. The union is worked on in a
// local copy, so that it stays in registers through the run.
int addCornerRun(RectUnion& bounds, const vNode* nodes, int index, int n)
{
    if (index + 1 >= n || nodes[index].kind() != vNode::Corner)
        return index;
    RectUnion local = bounds;
    QPointF p0 = nodes[index].position;
    for (; index + 1 < n && nodes[index + 1].kind() == vNode::Corner; ++index) {
        const QPointF p1 = nodes[index + 1].position;
        addStraight(local, vSegment::line(p0, p1, index));
        p0 = p1;
    }
    bounds = local;
    return index;
}

// Whether the Bezier piece of the four nodes from `p` on, which lies within
// the hull of those nodes, cannot change the union. Its bounds are found
// from coefficients and turning points worked out in floating point, which
// may stray past the hull by rounding: a few hundred units in the last place
// of the largest coordinate. The hull is widened by far more than that
// (1e-12 of that coordinate) before it is compared.
bool bezierWithin(const RectUnion& bounds, const vNode* p)
{
    const QPointF& p0 = p[0].position;
    const QPointF& p1 = p[1].position;
    const QPointF& p2 = p[2].position;
    const QPointF& p3 = p[3].position;
    // A coordinate that is not a number drops out of min and max: such a
    // piece, or an infinite one, takes the full path (a sum that overflows
    // only sends a piece there too).
    if (!std::isfinite(p0.x() + p1.x() + p2.x() + p3.x() + p0.y() + p1.y() + p2.y() + p3.y()))
        return false;
    const double left = std::min({p0.x(), p1.x(), p2.x(), p3.x()});
    const double right = std::max({p0.x(), p1.x(), p2.x(), p3.x()});
    const double top = std::min({p0.y(), p1.y(), p2.y(), p3.y()});
    const double bottom = std::max({p0.y(), p1.y(), p2.y(), p3.y()});
    const double mx = std::max(std::abs(left), std::abs(right)) * 1e-12;
    const double my = std::max(std::abs(top), std::abs(bottom)) * 1e-12;
    return bounds.surrounds(left - mx, top - my, right + mx, bottom + my);
}

// Largest scaled coordinate that is rounded: below 2^51 the division by
// 10000 and the multiplication of the value read back stay within half a
// unit of the integer, so a second save rounds to the same text.
const double MaxRoundedScaled = 2251799813685248.0;

// Rounded half away from zero to four decimals, then the shortest text that
// reads back as the same double (this DOM's own conversion would write
// seventeen digits, "1.2345999999999999" for 1.2346).
// A number too large for four decimals (beyond about 2.25e11) is written as
// it is: rounded, the text read back would round otherwise at the next save
// ("291923032055.9686" to "…9687"), and scaled past about 1.8e304 it would
// overflow to an infinity, which no reader takes back.
QString coordinateText(double v)
{
    const double scaled = v * 10000.0;
    const double rounded = std::abs(scaled) < MaxRoundedScaled ? std::round(scaled) / 10000.0 : v;
    return QString::number(rounded, 'g', QLocale::FloatingPointShortest);
}

// Whether a closed curve's last node only repeats its first, and is dropped
// when the curve is read.
bool repeatsFirst(const vNode& first, const vNode& last)
{
    if (first.kind() != vNode::Corner || last.kind() != vNode::Corner)
        return false;
    const QPointF d = last.position - first.position;
    return std::hypot(d.x(), d.y()) < RepeatedNodeDistance;
}

// A node as the plain form gives it back.
vNode asWrittenPlain(const vNode& node)
{
    return vNode(coordinateText(node.position.x()).toDouble(), coordinateText(node.position.y()).toDouble(),
                 node.state);
}

QPointF cubicEnd(const vSegment& s)
{
    return s.a + s.b + s.c + s.d;
}

} // namespace

// ---------------------------------------------------------------------------
// vCurve

vCurve::vCurve(int reserve) : TGraphFunc(new CurveData(reserve))
{
    data()->doChanged_s();
}

vCurve::vCurve(const QVector<vNode>& nodes, bool closed, const QColor& pen, const QColor& brush)
    : TGraphFunc(new CurveData(nodes, closed))
{
    data()->setPenColor(pen);
    data()->setBrushColor(brush);
    data()->doChanged_s();
}

vCurve::vCurve(const QVector<QPointF>& points, bool closed, const QColor& pen, const QColor& brush)
    : TGraphFunc(new CurveData(points, closed))
{
    data()->setPenColor(pen);
    data()->setBrushColor(brush);
    data()->doChanged_s();
}

vCurve::vCurve(const QPolygonF& polygon, bool closed, const QColor& pen, const QColor& brush)
    : TGraphFunc(new CurveData(polygon, false))
{
    if (closed)
        data()->setClosed(true);
    data()->setPenColor(pen);
    data()->setBrushColor(brush);
    data()->doChanged_s();
}

vCurve::vCurve(const QPointF& p0, const QPointF& p1, const QColor& pen, const QColor& brush)
    : TGraphFunc(new CurveData(QVector<vNode>{vNode(p0, vNode::Corner), vNode(p1, vNode::Corner)}))
{
    data()->setPenColor(pen);
    data()->setBrushColor(brush);
    data()->doChanged_s();
}

vCurve::vCurve(const QRectF& rect, const QColor& pen, const QColor& brush)
    : TGraphFunc(new CurveData(QVector<QPointF>{rect.topLeft(), rect.topRight(), rect.bottomRight(),
                                                rect.bottomLeft(), rect.topLeft()}))
{
    data()->setPenColor(pen);
    data()->setBrushColor(brush);
    data()->doChanged_s();
}

vCurve::vCurve(const QLineF& line, const QColor& pen, const QColor& brush)
    : vCurve(line.p1(), line.p2(), pen, brush)
{
}

vCurve::vCurve(const QColor& pen, const QColor& brush) : TGraphFunc(new CurveData())
{
    data()->setPenColor(pen);
    data()->setBrushColor(brush);
    data()->doChanged_s();
}

QVector<vSegment> vCurve::getSegments() const
{
    return data()->getSegments();
}

double vCurve::getLength(int steps) const
{
    return data()->getLength(steps);
}

void vCurve::convertPath(const QPainterPath& path, QList<TGraphicsBase>& out, bool closed,
                         const QColor& pen, const QColor& brush, double opacity)
{
    QVector<vNode> nodes;
    auto finish = [&]() {
        if (nodes.isEmpty())
            return;
        vCurve curve(nodes, closed, pen, brush);
        curve.setOpacity(opacity);
        out.append(curve);
        nodes.clear();
    };
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            finish();
            nodes.append(vNode(e.x, e.y, vNode::Corner));
            break;
        case QPainterPath::LineToElement:
            nodes.append(vNode(e.x, e.y, vNode::Corner));
            break;
        case QPainterPath::CurveToElement:
            // A curve-to is followed by its two data elements; a path cut short
            // after a curve-to has nothing more to give.
            if (i + 2 >= count)
                return finish();
            nodes.append(vNode(e.x, e.y, vNode::Control));
            nodes.append(vNode(path.elementAt(i + 1).x, path.elementAt(i + 1).y, vNode::Control));
            nodes.append(vNode(path.elementAt(i + 2).x, path.elementAt(i + 2).y, vNode::Corner));
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    finish();
}

// ---------------------------------------------------------------------------
// CurveData

CurveData::CurveData() = default;

CurveData::CurveData(int reserve)
{
    if (reserve > 0)
        _nodes.reserve(reserve);
}

CurveData::CurveData(const QVector<vNode>& nodes, bool closed) : _nodes(nodes), _closed(closed) {}

CurveData::CurveData(const QVector<QPointF>& points, bool closed) : _closed(closed)
{
    _nodes.reserve(points.size());
    for (const QPointF& p : points)
        _nodes.append(vNode(p, vNode::Corner));
}

CurveData::CurveData(const QPolygonF& polygon, bool closed)
    : CurveData(static_cast<const QVector<QPointF>&>(polygon), closed)
{
}

CurveData::~CurveData()
{
    // A list lives in the view's context: only there, and only while that
    // context still knows the number, may it be deleted. Elsewhere (a reader
    // thread, no view) the list goes with its context.
    if (_display_list == 0 || !vEnvironment::glWidget())
        return;
    QOpenGLFunctions_2_1* gl = glFunctionsOf(QOpenGLContext::currentContext());
    if (gl && gl->glIsList(_display_list)) {
        gl->glDeleteLists(_display_list, 1);
        // The number may be handed out again at once: the GL cache must not
        // delete it a second time.
        if (_gl_cache.list == _display_list)
            _gl_cache.list = 0;
    }
}

unsigned int CurveData::objectType() const
{
    return 0x1002400u;
}

GraphicsData* CurveData::createData() const
{
    return new CurveData();
}

void CurveData::setClosed(bool closed)
{
    if (closed == _closed)
        return;
    // Packed nodes are open ones.
    _n();
    _closed = closed;
    _check_closed();
    doChanged_s();
}

void CurveData::_check_closed()
{
    if (!_closed)
        return;
    const int n = _n().size();
    if (n < 2)
        return;
    if (repeatsFirst(_n().first(), _n().last()))
        _n().removeLast();
}

bool CurveData::pack()
{
    if (_packed_count > 0)
        return true;
    const int n = _nodes.size();
    if (_closed || n < 2)
        return false;
    const vNode* nodes = _nodes.constData();
    // Same bits, not same value: -0 and NaN stay what they were.
    const double x0 = nodes[0].position.x();
    bool oneX = true;
    for (int i = 0; i < n; ++i) {
        if (nodes[i].state != vNode::Corner)
            return false;
        const double x = nodes[i].position.x();
        if (oneX && std::memcmp(&x, &x0, sizeof(double)) != 0)
            oneX = false;
    }
    QVector<double> packed(oneX ? n : 2 * n);
    double* out = packed.data();
    if (oneX) {
        for (int i = 0; i < n; ++i)
            out[i] = nodes[i].position.y();
        _packed_x = nodes[0].position.x();
    } else {
        for (int i = 0; i < n; ++i) {
            out[2 * i] = nodes[i].position.x();
            out[2 * i + 1] = nodes[i].position.y();
        }
        _packed_x = 0.0;
    }
    _packed = packed;
    _packed_pairs = !oneX;
    _packed_count = n;
    _nodes = QVector<vNode>();
    return true;
}

QVector<vNode> CurveData::_nodes_copy() const
{
    if (_packed_count == 0)
        return _nodes;
    QVector<vNode> nodes(_packed_count);
    for (int i = 0; i < _packed_count; ++i)
        nodes[i] = nodeAt(i);
    return nodes;
}

void CurveData::_unpack() const
{
    _nodes = _nodes_copy();
    _packed = QVector<double>();
    _packed_count = 0;
}

bool CurveData::getSegment(int& index, vSegment& s) const
{
    const int n = nodesCount();
    const int i = index;
    if ((_closed && i >= n) || (!_closed && i >= n - 1) || i < 0) {
        s.startIndex = -2;
        return false;
    }
    if (_packed_count > 0) {
        // Packed nodes are the corners of an open curve: every piece is straight.
        s = vSegment::line(nodeAt(i).position, nodeAt(i + 1).position, i);
        index = i + 1;
        return true;
    }
    const vNode* nodes = _nodes.constData();
    // Only a closed curve's last pieces wrap round; the division is left
    // to them.
    auto at = [nodes, n](int k) -> const vNode& { return nodes[k < n ? k : k % n]; };
    const vNode& q = nodes[i];
    const vNode& r = at(i + 1);
    const int qKind = q.kind();
    const int rKind = r.kind();
    const QPointF& qp = q.position;
    const QPointF& rp = r.position;

    if (q.isOnCurve() && rKind == vNode::Control) {
        const QPointF& c2 = at(i + 2).position;
        const QPointF& e = at(i + 3).position;
        s.a = 3.0 * rp - qp - 3.0 * c2 + e;
        s.b = 3.0 * (qp - 2.0 * rp + c2);
        s.c = 3.0 * (rp - qp);
        s.d = qp;
        s.startIndex = i;
        s.type = vSegment::Cubic;
        index = i + 3;
        return true;
    }
    if (q.isOnCurve() && rKind == vNode::PassThrough) {
        const QPointF& sp = at(i + 2).position;
        const QPointF& e = at(i + 3).position;
        const QPointF a = (rp + e / 3.0 - sp - qp / 3.0) * (27.0 / 2.0);
        const QPointF b = (2.0 * qp / 3.0 + e / 3.0 - rp - 8.0 * a / 27.0) * (9.0 / 2.0);
        s.a = a;
        s.b = b;
        s.c = e - qp - a - b;
        s.d = qp;
        s.startIndex = i;
        s.type = vSegment::Cubic;
        index = i + 3;
        return true;
    }
    if (qKind == vNode::SplineNode || rKind == vNode::SplineNode) {
        QPointF o;
        if (qKind == vNode::SplineNode && i >= 1)
            o = nodes[i - 1].position;
        else if (qKind == vNode::SplineNode && _closed)
            o = nodes[n - 1].position;
        else
            o = 2.0 * qp - rp;
        QPointF t;
        if (rKind == vNode::SplineNode && (i < n - 2 || _closed))
            t = at(i + 2).position;
        else
            t = 2.0 * rp - qp;
        s.a = (3.0 * qp - o - 3.0 * rp + t) / 2.0;
        s.b = (2.0 * o - 5.0 * qp + 4.0 * rp - t) / 2.0;
        s.c = (rp - o) / 2.0;
        s.d = qp;
        s.startIndex = i;
        s.type = vSegment::Spline;
        index = i + 1;
        return true;
    }
    if (q.isOnCurve() && r.isOnCurve()) {
        s.a = QPointF();
        s.b = QPointF();
        s.c = rp - qp;
        s.d = qp;
        s.startIndex = i;
        s.type = vSegment::Straight;
        index = i + 1;
        return true;
    }
    s.startIndex = -2;
    return false;
}

QVector<vSegment> CurveData::getSegments() const
{
    const int n = nodesCount();
    if (_packed_count > 0) {
        QVector<vSegment> pieces(n - 1);
        vSegment* out = pieces.data();
        QPointF p0 = nodeAt(0).position;
        for (int i = 0; i + 1 < n; ++i) {
            const QPointF p1 = nodeAt(i + 1).position;
            out[i] = vSegment::line(p0, p1, i);
            p0 = p1;
        }
        return pieces;
    }
    // Every piece starts at a node of its own, the last node of an open
    // curve starting none: the list is made at its largest and filled in
    // place, without a call for each piece.
    QVector<vSegment> pieces(_closed ? n : qMax(0, n - 1));
    vSegment* out = pieces.data();
    const int room = pieces.size();
    int count = 0;
    const vNode* nodes = _nodes.constData();
    vSegment s;
    int index = 0;
    for (;;) {
        // Two corner nodes make a straight piece, as getSegment would find;
        // sampled curves are long runs of them, made here in place.
        for (; index + 1 < n && nodes[index].kind() == vNode::Corner && nodes[index + 1].kind() == vNode::Corner
               && count < room;
             ++index)
            out[count++] = vSegment::line(nodes[index].position, nodes[index + 1].position, index);
        if (count == room)
            break;
        if (!getSegment(index, s))
            break;
        out[count++] = s;
    }
    pieces.resize(count);
    return pieces;
}

void CurveData::updateCurve()
{
    _check_closed();
    _segment_count = 0;
    _length = -1.0;
    _area = 0.0;
    if (nodesCount() < 2)
        return;
    RectUnion bounds;
    if (_packed_count > 0) {
        // One run of corners, as addCornerRun walks it.
        const int n = _packed_count;
        RectUnion local;
        QPointF p0 = nodeAt(0).position;
        for (int i = 0; i + 1 < n; ++i) {
            const QPointF p1 = nodeAt(i + 1).position;
            addStraight(local, vSegment::line(p0, p1, i));
            p0 = p1;
        }
        _segment_count = n - 1;
        _bounds = local.rect();
        _path = QPainterPath();
        return;
    }
    const vNode* nodes = _nodes.constData();
    const int n = _nodes.size();
    vSegment s;
    int index = 0;
    int count = 0;
    for (;;) {
        // Two corner nodes make a straight piece, as getSegment would find;
        // thickness functions are long runs of them, walked here in place.
        const int runEnd = addCornerRun(bounds, nodes, index, n);
        count += runEnd - index;
        index = runEnd;
        // A Bezier piece well inside the bounds so far is counted without
        // working out its coefficients or turning points; long curves made
        // of repeats are mostly such pieces once their first repeats are in.
        if (index + 3 < n && nodes[index].isOnCurve() && nodes[index + 1].kind() == vNode::Control
            && bezierWithin(bounds, nodes + index)) {
            index += 3;
            ++count;
            continue;
        }
        int next = index;
        if (!getSegment(next, s))
            break;
        index = next;
        if (s.isLinear())
            addStraight(bounds, s);
        else
            bounds.add(s.boundingRect());
        ++count;
    }
    _segment_count = count;
    _bounds = bounds.rect();
    _path = QPainterPath();
}

QPainterPath CurveData::getPath()
{
    if (!_path.isEmpty())
        return _path;
    QPainterPath path;
    if (nodesCount() > 0) {
        // Straight pieces are drawn as lines: one element instead of a cubic's
        // three keeps the cached path of a long polyline near the size of its
        // nodes. The element count is known, so the path is sized once.
        int elements = 1;
        vSegment s;
        int index = 0;
        while (getSegment(index, s))
            elements += s.type == vSegment::Straight ? 1 : 3;
        path.reserve(elements + (_closed ? 1 : 0));
        path.moveTo(nodeAt(0).position);
        index = 0;
        while (getSegment(index, s)) {
            if (s.type == vSegment::Straight)
                path.lineTo(cubicEnd(s));
            else
                path.cubicTo(s.d + s.c / 3.0, s.d + 2.0 * s.c / 3.0 + s.b / 3.0, cubicEnd(s));
        }
        if (_closed)
            path.closeSubpath();
    }
    _path = path;
    return _path;
}

QRectF CurveData::boundingRect()
{
    if (_bounds.width() == 0 && _bounds.height() == 0)
        updateCurve();
    return _bounds;
}

double CurveData::getLength(int steps)
{
    double length = 0.0;
    vSegment s;
    int index = 0;
    while (getSegment(index, s))
        length += s.getLength(steps);
    _length = length;
    return length;
}

double CurveData::getDraftLength() const
{
    double length = 0.0;
    vSegment s;
    int index = 0;
    while (getSegment(index, s)) {
        const QPointF p1 = s.point(1.0 / 3.0);
        const QPointF p2 = s.point(2.0 / 3.0);
        length += QLineF(s.d, p1).length() + QLineF(p1, p2).length() + QLineF(p2, cubicEnd(s)).length();
    }
    return length;
}

double CurveData::getDraftLength(const QTransform& transform) const
{
    double length = 0.0;
    vSegment s;
    int index = 0;
    while (getSegment(index, s)) {
        const QRectF r = s.boundingRect();
        length += QLineF(transform.map(r.topLeft()), transform.map(r.bottomRight())).length();
    }
    return length;
}

double CurveData::getSquare()
{
    if (_area != 0.0)
        return _area;
    const int n = _n().size();
    const vNode* nodes = _n().constData();
    double sum = 0.0;
    for (int i = 0; i + 1 < n; ++i)
        sum += nodes[i].position.x() * nodes[i + 1].position.y()
               - nodes[i + 1].position.x() * nodes[i].position.y();
    // Without the closing edge the sum would depend on where the outline lies.
    if (_closed && n > 1)
        sum += nodes[n - 1].position.x() * nodes[0].position.y()
               - nodes[0].position.x() * nodes[n - 1].position.y();
    _area = sum;
    return _area;
}

int CurveData::nodeIxToSegIx(int nodeIndex) const
{
    const QVector<vSegment> pieces = getSegments();
    if (pieces.isEmpty())
        return -1;
    const int n = nodesCount();
    // On a closed curve node n - 1 starts the closing piece; only n stands for the end.
    if ((!_closed && nodeIndex == n - 1) || (_closed && nodeIndex == n))
        return pieces.size();
    for (int i = 0; i < pieces.size(); ++i) {
        if (pieces.at(i).startIndex == nodeIndex)
            return i;
    }
    return -1;
}

double CurveData::distance(const QPointF& p, double tolerance)
{
    if (GraphicsBaseData::distance(p, tolerance) > tolerance)
        return tolerance;
    vCurveStepper stepper(this, 10);
    double best = tolerance;
    QPointF a = stepper.point();
    while (stepper.next()) {
        const QPointF b = stepper.point();
        const QPointF ab = b - a;
        const double u = QPointF::dotProduct(p - a, ab);
        const double m = QPointF::dotProduct(ab, ab);
        double d;
        if (u > 0 && u < m) {
            const QPointF pa = a - p;
            const QPointF pb = b - p;
            d = std::abs(pa.x() * pb.y() - pa.y() * pb.x()) / std::sqrt(m);
        } else {
            d = std::min(QLineF(p, a).length(), QLineF(p, b).length());
        }
        best = std::min(best, d);
        a = b;
    }
    return best;
}

bool CurveData::isHit(const QPointF& p, double tolerance)
{
    if (_closed && getPath().contains(p))
        return true;
    return distance(p, tolerance) < tolerance;
}

bool CurveData::getHitObject(const QPointF& p, ObjectInfo& info)
{
    if (_closed) {
        if (!getPath().contains(p))
            return false;
        info.object = TGraphicsBase(this);
        info.distance = 0.0;
        info.transform = transform();
        return true;
    }
    const double d = distance(p, info.distance);
    if (d < info.distance) {
        info.object = TGraphicsBase(this);
        info.distance = d;
        info.transform = transform();
        return true;
    }
    return false;
}

bool CurveData::isTransparentForHit() const
{
    return false;
}

vCurve CurveData::clone() const
{
    QVector<vNode> nodes = _nodes_copy();
    for (vNode& node : nodes)
        node.state &= StateBits;
    vCurve copy(nodes, _closed, penColor(), brushColor());
    const QVariant source = dynamicProperty("source_object_id");
    if (source.isValid())
        copy->setDynamicProperty("source_object_id", source);
    return copy;
}

vCurve CurveData::sharedCopy() const
{
    const vCurve copy = _shared_copy();
    // One level: a width function's own width function is never read.
    if (auto* function = dynamic_cast<const CurveData*>(thicknessFunc().data()))
        copy->setThicknesFunc(function->_shared_copy());
    return copy;
}

vCurve CurveData::_shared_copy() const
{
    auto* copy = new CurveData();
    copy->setCaption(caption());
    copy->setVisible(isVisible());
    copy->setLocked(lockedFlag());
    copy->setExpanded(isExpanded());
    copy->setEditable(isEditable());
    copy->setTransformSilently(transform());
    copy->setThickness(thickness());
    copy->setThicknessFuncEnbl(isEnblThicknessFunc());
    copy->setPenColor(penColor());
    copy->setBrushColor(brushColor());
    copy->_nodes = _nodes;
    copy->_packed = _packed;
    copy->_packed_count = _packed_count;
    copy->_packed_pairs = _packed_pairs;
    copy->_packed_x = _packed_x;
    copy->_closed = _closed;
    copy->_allocation_t = _allocation_t;
    copy->_aux_values = _aux_values;
    return vCurve(copy);
}

void CurveData::assign(const TGraphicsBase& other)
{
    const CurveData* source = dynamic_cast<const CurveData*>(other.data());
    if (!source || source == this)
        return;
    _nodes = source->_nodes;
    _packed = source->_packed;
    _packed_count = source->_packed_count;
    _packed_pairs = source->_packed_pairs;
    _packed_x = source->_packed_x;
    _closed = source->_closed;
    updateCurve();
    doChanged_s();
}

vCurve CurveData::cloneMapped(const QTransform& transform) const
{
    QVector<vNode> nodes = _nodes_copy();
    for (vNode& node : nodes) {
        node.state &= StateBits;
        node.position = transform.map(node.position);
    }
    vCurve copy(nodes, _closed);
    copy->setCloneSourceId(_clone_source_id);
    const QVariant source = dynamicProperty("source_object_id");
    if (source.isValid())
        copy->setDynamicProperty("source_object_id", source);
    return copy;
}

QVector<double>& CurveData::auxValues(int number)
{
    const int k = qMax(0, number);
    while (_aux_values.size() <= k)
        _aux_values.append(QVector<double>());
    return _aux_values[k];
}

void CurveData::setAuxValues(int number, const QVector<double>& values)
{
    const int k = qMax(0, number);
    while (_aux_values.size() < k)
        _aux_values.append(QVector<double>());
    if (k < _aux_values.size())
        _aux_values[k] = values;
    else
        _aux_values.append(values);
    if (!values.isEmpty() && std::isnan(values.first()))
        qDebug() << "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!" << k << values;
}

bool CurveData::checkChanges_s()
{
    GraphFuncData* func = thicknessFunc().data();
    if (func)
        checkPart(func);
    return changeState() == 4 || (func && func->changeState() == 4);
}

void CurveData::update_s()
{
    GraphFuncData* func = thicknessFunc().data();
    if (func)
        updatePart(func);
    updateCurve();
    _gl_stale = true;
}

void CurveData::reset_s()
{
    GraphFuncData* func = thicknessFunc().data();
    if (func)
        resetPart(func);
}

// ---------------------------------------------------------------------------
// Persistence

void CurveData::writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const
{
    GraphFuncData::writeData(element, doc, storage);
    if (_closed)
        element.setAttribute(QStringLiteral("closed"), 1);
    element.setAttribute(QStringLiteral("pen_color"), QString::number(penColor().rgba()));
    if (brushColor() != transparentColor())
        element.setAttribute(QStringLiteral("brush_color"), QString::number(brushColor().rgba()));
    element.setAttribute(QStringLiteral("allocation_t"), fmtValue(_allocation_t, 4));
    const bool compressed = storage && storage->compressCurves;
    int n = nodesCount();
    if (!finiteNodes()) {
        // No reader takes such a number back: the curve goes without its
        // nodes, and the save that asked for it fails saying why and where.
        n = 0;
        if (storage && storage->refusal.isEmpty())
            storage->refusal = QStringLiteral("a curve has a node that is not a finite number: %1")
                                   .arg(TObjects::nameOf(this));
    } else if (_closed) {
        n = keptOnReading(n, compressed);
    }
    if (compressed)
        writeCompressedNodes(element, doc, n);
    else
        writePlainNodes(element, doc, n);
}

bool CurveData::finiteNodes() const
{
    const int n = nodesCount();
    for (int i = 0; i < n; ++i) {
        const QPointF p = nodeAt(i).position;
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}

int CurveData::keptOnReading(int n, bool compressed) const
{
    // Each update of a closed curve drops its last corner while that lies on
    // its first, and the plain form's rounding may bring more of the last
    // nodes onto it: all such nodes are left out, so that what is written
    // reads back as the nodes it holds and a second save writes it again.
    if (n < 2)
        return n;
    const auto written = [compressed](const vNode& node) { return compressed ? node : asWrittenPlain(node); };
    const vNode first = written(nodeAt(0));
    while (n >= 2 && repeatsFirst(first, written(nodeAt(n - 1))))
        --n;
    return n;
}

void CurveData::writePlainNodes(QDomElement& element, QDomDocument& doc, int n) const
{
    QDomElement list = doc.createElement(QStringLiteral("Nodes"));
    element.appendChild(list);
    for (int i = 0; i < n; ++i) {
        const vNode node = nodeAt(i);
        QDomElement e = doc.createElement(QStringLiteral("Node"));
        e.setAttribute(QStringLiteral("x"), coordinateText(node.position.x()));
        e.setAttribute(QStringLiteral("y"), coordinateText(node.position.y()));
        e.setAttribute(QStringLiteral("state"), QString::number(quint32(node.state)));
        list.appendChild(e);
    }
}

void CurveData::writeCompressedNodes(QDomElement& element, QDomDocument& doc, int n) const
{
    element.setAttribute(QStringLiteral("compressed"), 1);
    element.setAttribute(QStringLiteral("nodes_cnt"), n);
    QDomElement list = doc.createElement(QStringLiteral("Nodes"));
    element.appendChild(list);
    QDomCDATASection section = doc.createCDATASection(QString());
    list.appendChild(section);

    QByteArray records(n * NodeRecordSize, '\0');
    char* out = records.data();
    for (int i = 0; i < n; ++i) {
        const vNode node = nodeAt(i);
        const double x = node.position.x();
        const double y = node.position.y();
        quint64 bits;
        std::memcpy(&bits, &x, 8);
        qToLittleEndian<quint64>(bits, out);
        std::memcpy(&bits, &y, 8);
        qToLittleEndian<quint64>(bits, out + 8);
        qToLittleEndian<qint32>(node.state, out + 16);
        out += NodeRecordSize;
    }
    section.appendData(QString::fromLatin1(compressBlock(records).toBase64()));
}

bool CurveData::readData(const QDomElement& element, StorageData* storage)
{
    if (!GraphFuncData::readData(element, storage))
        return false;
    _n().clear();
    _closed = element.attribute(QStringLiteral("closed"), QStringLiteral("0")).toInt() != 0;
    // Colours are stored with their alpha and come back with it.
    if (element.hasAttribute(QStringLiteral("pen_color")))
        setPenColor(QColor::fromRgba(element.attribute(QStringLiteral("pen_color")).toUInt()));
    else
        setPenColor(QColor(0, 0, 0));
    if (element.hasAttribute(QStringLiteral("brush_color")))
        setBrushColor(QColor::fromRgba(element.attribute(QStringLiteral("brush_color")).toUInt()));
    else
        setBrushColor(transparentColor());
    const double allocation = element.attribute(QStringLiteral("allocation_t"), QStringLiteral("0.5")).toDouble();
    _allocation_t = std::isfinite(allocation) ? allocation : 0.5;

    const bool compressed = element.attribute(QStringLiteral("compressed"), QStringLiteral("0")).toInt() != 0;
    const bool read = compressed ? readCompressedNodes(element) : readPlainNodes(element);
    if (!read) {
        _n().clear();
        return false;
    }
    updateCurve();
    doChanged_s();
    return true;
}

bool CurveData::readPlainNodes(const QDomElement& element)
{
    const QDomElement list = element.firstChildElement(QStringLiteral("Nodes"));
    for (QDomElement e = list.firstChildElement(QStringLiteral("Node")); !e.isNull(); e = e.nextSiblingElement()) {
        const double x = e.attribute(QStringLiteral("x"), QStringLiteral("0")).toDouble();
        const double y = e.attribute(QStringLiteral("y"), QStringLiteral("0")).toDouble();
        const int state = int(e.attribute(QStringLiteral("state"), QStringLiteral("0")).toUInt() & 0xFFu);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            qWarning("curve: node coordinate is not a finite number");
            return false;
        }
        _n().append(vNode(x, y, state));
    }
    return true;
}

bool CurveData::readCompressedNodes(const QDomElement& element)
{
    bool ok = false;
    const int count = element.attribute(QStringLiteral("nodes_cnt"), QStringLiteral("0")).toInt(&ok);
    if (!ok && element.hasAttribute(QStringLiteral("nodes_cnt"))) {
        qWarning("curve: node count is not a number");
        return false;
    }
    if (count < 0) {
        qWarning("curve: negative node count");
        return false;
    }
    const QString text = element.firstChildElement(QStringLiteral("Nodes")).text();
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        text.trimmed().toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        qWarning("curve: compressed nodes are not Base64");
        return false;
    }
    const QByteArray& packed = decoded.decoded;
    QByteArray records;
    if (packed.size() >= 4) {
        const qint64 stated = qFromBigEndian<quint32>(packed.constData());
        if (stated > (packed.size() - 4) * MaxInflateRatio + 1024) {
            qWarning("curve: compressed nodes state an impossible size");
            return false;
        }
        records = qUncompress(packed);
        if (records.isEmpty() && stated != 0) {
            qWarning("curve: compressed nodes do not decompress");
            return false;
        }
    } else if (count > 0) {
        qWarning("curve: compressed nodes are missing");
        return false;
    }
    // A record cut short keeps zeros in its missing bytes; whole records
    // missing mean the data does not hold the nodes it claims.
    const qint64 available = (qint64(records.size()) + NodeRecordSize - 1) / NodeRecordSize;
    if (count > available) {
        qWarning("curve: fewer compressed nodes than counted");
        return false;
    }
    _n().reserve(count);
    for (int i = 0; i < count; ++i) {
        char record[NodeRecordSize];
        std::memset(record, 0, sizeof record);
        const qint64 offset = qint64(i) * NodeRecordSize;
        std::memcpy(record, records.constData() + offset,
                    size_t(std::min<qint64>(NodeRecordSize, records.size() - offset)));
        double x, y;
        const quint64 xb = qFromLittleEndian<quint64>(record);
        const quint64 yb = qFromLittleEndian<quint64>(record + 8);
        std::memcpy(&x, &xb, 8);
        std::memcpy(&y, &yb, 8);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            qWarning("curve: node coordinate is not a finite number");
            return false;
        }
        _n().append(vNode(x, y, qFromLittleEndian<qint32>(record + 16)));
    }
    return true;
}

bool CurveData::readFromStream(ObjStreamReader* reader)
{
    if (!GraphFuncData::readFromStream(reader))
        return false;
    bool closed = false;
    qint32 count = 0;
    if (!reader->readBool(closed) || !reader->readCount(count, MinStreamNodeBytes))
        return false;
    _closed = closed;
    _n().reserve(3 * count + 1);

    for (qint32 k = 0; k < count; ++k) {
        int classIndex = 0;
        int objectIndex = 0;
        if (!reader->readObjectDefs(classIndex, objectIndex))
            return false;
        bool read = false;
        switch (classIndex) {
        case LegacyNodeXY: {
            NodeXYData node;
            read = node.readFromStream(reader);
            if (read)
                _n().append(vNode(node.point(), vNode::Corner));
            break;
        }
        case LegacySplNode: {
            SplNodeData node;
            read = node.readFromStream(reader);
            if (read)
                _n().append(vNode(node.point(), vNode::SplineNode));
            break;
        }
        case LegacyBzNode: {
            BzNodeData node;
            read = node.readFromStream(reader);
            if (read) {
                if (k > 0) {
                    _n().append(vNode(node.node0()->point(), vNode::Control));
                    _n().append(vNode(node.node1()->point(), vNode::Control));
                }
                _n().append(vNode(node.point(), vNode::Corner));
            }
            break;
        }
        default:
            qWarning().noquote() << "undef node class index" << classIndex;
            return false;
        }
        if (!read)
            return false;
        // A node object takes its place in the object table after what it
        // holds: the control nodes of a Bezier node come before it, as the
        // writer numbered them.
        if (objectIndex == -1)
            reader->appendObject(TGraphicsPersistent());
    }
    updateCurve();
    doChanged_s();
    return true;
}
