#pragma once

#include "geometry/TGraphFunc.h"
#include "geometry/vCurveGlCache.h"
#include "geometry/vNode.h"

#include <QPainterPath>
#include <QRectF>
#include <QVector>

class CurveData;
class FormCalculator;
class QLineF;
class QPolygonF;
class vSegment;
class vIntervals;
class vLinearInterpolator;

// Coordinates a moving average works on (bit set).
enum Averanging { AverangingX = 1, AverangingY = 2, AverangingXY = 3 };

// Which way a curve is continued by another (CurveData::appendCurveTo).
enum AppendCurveDirection { AppendCurveAuto = 0, AppendCurveForward = 1, AppendCurveReversed = 2 };

// Handle of a curve, the value type of the whole system. Copying shares the curve.
class vCurve : public TGraphFunc
{
public:
    // A new open curve without nodes, with room for `reserve` nodes.
    explicit vCurve(int reserve = 0);
    vCurve(const TGraphicsBase& other) : TGraphFunc(other) {}
    vCurve(const vCurve& other) = default;
    vCurve& operator=(const vCurve& other) = default;
    explicit vCurve(CurveData* data);
    // The closed flag is taken as given: the next update drops a repeated last node.
    vCurve(const QVector<vNode>& nodes, bool closed, const QColor& pen = QColor(0, 0, 0),
           const QColor& brush = GraphFuncData::transparentColor());
    // One corner node per point; the closed flag as above.
    vCurve(const QVector<QPointF>& points, bool closed, const QColor& pen = QColor(0, 0, 0),
           const QColor& brush = GraphFuncData::transparentColor());
    // One corner node per point; closing drops a repeated last point at once.
    vCurve(const QPolygonF& polygon, bool closed, const QColor& pen = QColor(0, 0, 0),
           const QColor& brush = GraphFuncData::transparentColor());
    vCurve(const QPointF& p0, const QPointF& p1, const QColor& pen = QColor(0, 0, 0),
           const QColor& brush = GraphFuncData::transparentColor());
    // An open outline of five corner nodes whose last repeats the first.
    vCurve(const QRectF& rect, const QColor& pen = QColor(0, 0, 0),
           const QColor& brush = GraphFuncData::transparentColor());
    vCurve(const QLineF& line, const QColor& pen = QColor(0, 0, 0),
           const QColor& brush = GraphFuncData::transparentColor());
    vCurve(const QColor& pen, const QColor& brush);

    inline CurveData* data() const;
    CurveData* operator->() const { return data(); }

    QVector<vSegment> getSegments() const;
    double getLength(int steps) const;

    // One curve per subpath of `path`, appended to `out`.
    static void convertPath(const QPainterPath& path, QList<TGraphicsBase>& out, bool closed,
                            const QColor& pen, const QColor& brush, double opacity);

    // ---- Curve operations (vCurveEditing.cpp, vCurveShapes.cpp) ----
    QPainterPath getPath() const;
    void align(const QRectF& rect, unsigned int flags) const;
    // An open curve of spline nodes through the points.
    static vCurve splineAt(const QVector<QPointF>& points);
    // A closed ellipse of four cubic pieces inside `rect`.
    static vCurve createCircle(const QRectF& rect);
    // A closed rectangle of four straight pieces from the top-left corner.
    static vCurve createRect(const QRectF& rect);
    // ---- end of curve operations ----
};

Q_DECLARE_METATYPE(vCurve)

// A curve: nodes that form line, spline and cubic pieces, with cached
// bounds, path, length and area rebuilt in the update pass.
class CurveData : public GraphFuncData
{
public:
    CurveData();
    explicit CurveData(int reserve);
    explicit CurveData(const QVector<vNode>& nodes, bool closed = false);
    explicit CurveData(const QVector<QPointF>& points, bool closed = false);
    explicit CurveData(const QPolygonF& polygon, bool closed = false);
    ~CurveData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void writeData(QDomElement& element, QDomDocument& doc, StorageData* storage) const override;
    bool readData(const QDomElement& element, StorageData* storage) override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;
    bool readFromStream(ObjStreamReader* reader) override;
    QRectF boundingRect() override;
    double distance(const QPointF& point, double tolerance) override;
    bool isHit(const QPointF& point, double tolerance) override;
    bool getHitObject(const QPointF& point, ObjectInfo& info) override;
    bool isTransparentForHit() const override;
    // Takes the other curve's nodes and closed flag; anything but a curve is ignored.
    void assign(const TGraphicsBase& other) override;

    // A packed curve (see pack) is unpacked by these two and stays so.
    const QVector<vNode>& nodes() const { return _n(); }
    // For writing; the caller marks the change and lets the update pass rebuild.
    QVector<vNode>& nodesRef() { return _n(); }
    int nodesCount() const { return _packed_count > 0 ? _packed_count : _nodes.size(); }
    // Node `index` (0 <= index < nodesCount()), read without unpacking.
    vNode nodeAt(int index) const
    {
        if (_packed_count == 0)
            return _nodes.at(index);
        if (_packed_pairs)
            return vNode(_packed.at(2 * index), _packed.at(2 * index + 1), vNode::Corner);
        return vNode(_packed_x, _packed.at(index), vNode::Corner);
    }
    // Sets the y of node `index` without unpacking (a width of a stroke's
    // width function); the caller marks the change.
    void setNodeY(int index, double y)
    {
        if (_packed_count == 0)
            _nodes[index].position.setY(y);
        else
            _packed[_packed_pairs ? 2 * index + 1 : index] = y;
    }

    // Rendered strokes keep a width per device pixel of their length as an
    // open curve of corner nodes, most often all at one x. Packing keeps
    // those nodes as plain doubles: the widths alone and the common x (8
    // bytes a node), or x and width (16), instead of a node record (24).
    // Pieces, bounds, lengths and the stored form read the packed nodes as
    // they are; anything that asks for the node vector unpacks them first,
    // so every reader sees the same nodes as before. Refused (false) for a
    // closed curve, fewer than two nodes or any node that is not a plain
    // corner. Unpacking in a const reader makes a packed curve unfit for
    // readers on several threads at once.
    bool pack();
    bool isPacked() const { return _packed_count > 0; }

    bool isClosed() const { return _closed; }
    void setClosed(bool closed);

    void updateCurve();
    // The piece that starts at node `index`; advances `index` past it. False,
    // with start index -2, when the pieces end there.
    bool getSegment(int& index, vSegment& segment) const;
    QVector<vSegment> getSegments() const;
    int segmentsCount() const { return _segment_count; }

    QPainterPath getPath();
    double getLength(int steps);
    double cachedLength() const { return _length; }
    double getDraftLength() const;
    double getDraftLength(const QTransform& transform) const;
    // Twice the signed area of the node polygon (counter-clockwise positive
    // in a y-up frame); a closed curve counts the edge back to its first node.
    double getSquare();
    // The piece that starts at node `nodeIndex`; the piece count for the end
    // node of an open curve; -1 when no piece starts there.
    int nodeIxToSegIx(int nodeIndex) const;

    vCurve clone() const;
    vCurve cloneMapped(const QTransform& transform) const;
    // What the stored form keeps of the curve (basic flags, transform,
    // width, colours, nodes) with its width function (copied the same way)
    // and its numbered value vectors, in constant time: the containers
    // share their storage with this curve until either side writes, so the
    // copy may be read on another thread while this curve changes. Its
    // pieces and bounds are made by its next updateCurve().
    vCurve sharedCopy() const;

    double allocationT() const { return _allocation_t; }
    void setAllocationT(double t) { _allocation_t = t; }
    int cloneSourceId() const { return _clone_source_id; }
    void setCloneSourceId(int id) { _clone_source_id = id; }
    // Which step made the stroke, -1 for none; conversions leave out the
    // pieces of the automatic crossing by it.
    int strokeCode() const { return _stroke_code; }
    void setStrokeCode(int code) { _stroke_code = code; }

    // Numbered value vectors kept with the curve (interval bounds of strokes).
    QVector<double>& auxValues(int number);
    void setAuxValues(int number, const QVector<double>& values);
    const QVector<QVector<double>>& allAuxValues() const { return _aux_values; }

    // OpenGL caches, kept here for the painters.
    unsigned int displayList() const { return _display_list; }
    void setDisplayList(unsigned int list) { _display_list = list; }
    bool isGlStale() const { return _gl_stale; }
    void setGlStale(bool stale) { _gl_stale = stale; }
    unsigned int vertexBuffer() const { return _vertex_buffer; }
    void setVertexBuffer(unsigned int buffer, int count)
    {
        _vertex_buffer = buffer;
        _vertex_count = count;
    }
    int vertexCount() const { return _vertex_count; }

    // ---- Curve operations: transforms, building, cutting, averaging, editing ----
    // (implemented in vCurveTransforms.cpp, vCurveAveraging.cpp, vCurveEditing.cpp)

    // Moves the bounds to a side or the centre of `rect` by Qt alignment flags.
    void align(const QRectF& rect, unsigned int flags);
    void rotate(const QPointF& centre, double angle) override;
    void resize(const QRectF& rect) override;
    void applyTransform(const QTransform& transform) override;
    // Moves every node by a random offset of up to `amount` per coordinate.
    void addDispersion(double amount);
    // Appends a piece as nodes (a spline piece as its Bezier form).
    void addSeg(const vSegment& segment);
    // Appends the nodes of `source` that form `segment`.
    void addSegFrom(const vSegment& segment, const QVector<vNode>& source);
    // Opens a closed curve so that it starts and ends at node `index`.
    void breakNode(int index);
    // Piece parameters (start node index + local t) where the curve crosses
    // the border of `rect`.
    bool getRectIntersections(const QRectF& rect, QList<double>& params, bool& startsInside);
    // The part between two piece parameters as cubic Bezier pieces.
    vCurve cloneAt(double t0, double t1) const;
    // 0: outside, 1: wholly inside, 2: partly inside (intervals or curves added).
    int cutByRect(const QRectF& rect, vIntervals& intervals);
    int cutByRect(const QRectF& rect, QList<TGraphicsBase>& out);

    // Centred moving average of the nodes first..last (ends kept).
    void averanging(int window, Averanging which);
    void averanging(int first, int last, int window, bool unused, Averanging which);
    // Drops a node next to an end whose piece is far shorter than its neighbour.
    void balanceSpline();
    vCurve getOptimized(int window);
    // Copies of a function curve laid between every step-th pair of nodes;
    // null when the function has no x extent.
    vCurve changeSegment(const TGraphFunc& function, double amplitude, int step) const;

    void divideSegment(int index, double t);
    void insertSegment(int index, const vSegment& segment);
    void updateSegment(int index, const vSegment& segment);
    void toCurveSegment(int index);
    void insertCurveTo(const vCurve& other, double from, double to, bool unused);
    void appendCurveTo(const vCurve& other, double x, AppendCurveDirection direction);
    void reverse();
    // Index rule of the node editors: wraps on closed curves, bounded on open ones.
    bool getNodeAt(int index, vNode*& node);
    void moveNode(int index, const QPointF& offset);
    void moveNodeTo(int index, const QPointF& point);
    void appendNodes(const QVector<vNode>& nodes);
    void setSmoothNode(int index, bool on);
    void checkSmoothNode(int index, bool symmetric);
    void checkSmoothNodes(double tolerance);
    bool isLockedForTransform() const;
    // 1 clockwise in a y-up frame, -1 counter-clockwise, 0 undecided.
    int clockWise() const;
    bool isEqualNodes(const QVector<vNode>& nodes) const;
    bool contains(const vCurve& other);
    vCurve shiftNodes(int shift) const;
    void getNormalizeParamInterpolator(vLinearInterpolator& table, int perNode,
                                       const QTransform& transform) const;
    vCurve getNormalizedCurve(int perPiece, const QTransform& transform);

    // ---- end of curve operations ----

    // --- Output: painting (vCurvePainting.cpp), PostScript (vCurveEps.cpp) ---
    void exportEPS(QTextStream* stream, const ExportParams& params) override;
    // Canvas painting through the pass's painter; the painter's opacity, pen
    // and brush are as they were afterwards.
    void paintGl(PaintParams* params) override;
    void paint(QPainter* painter) override;
    // Export and preview painting; `params` only picks the smoothing of a
    // variable-width band (least squares when given, splines otherwise).
    void renderTo(QPainter* painter, RenderParameters* params) override;
    void paintSolidGL(PaintParams* params);
    // Records the curve into its display list in the current context.
    void _update_gl_list(PaintParams* params);
    // The variable-width band as a triangle strip.
    void _paintGL_width_func(PaintParams* params);
    // Draws the curve mapped through a form from a cached vertex buffer.
    void paintGl(PaintParams* params, FormCalculator* form);
    QPainterPath getPath(FormCalculator* form);

private:
    vCurveGlCache _gl_cache;

public:
    // --- end of output ---------------------------------------------------

private:
    void _check_closed();
    bool readCompressedNodes(const QDomElement& element);
    bool readPlainNodes(const QDomElement& element);
    // The first `n` nodes.
    void writeCompressedNodes(QDomElement& element, QDomDocument& doc, int n) const;
    void writePlainNodes(QDomElement& element, QDomDocument& doc, int n) const;
    bool finiteNodes() const;
    // How many of the first `n` nodes of this closed curve a read of their
    // written form keeps.
    int keptOnReading(int n, bool compressed) const;
    // The node vector, unpacked first when the nodes are packed.
    QVector<vNode>& _n() const
    {
        if (Q_UNLIKELY(_packed_count > 0))
            _unpack();
        return _nodes;
    }
    void _unpack() const;
    // sharedCopy without the width function.
    vCurve _shared_copy() const;
    // A copy of the nodes that leaves the storage as it is.
    QVector<vNode> _nodes_copy() const;

    mutable QVector<vNode> _nodes;
    // Packed nodes: one width each with the common x in _packed_x, or x and
    // width each when _packed_pairs; _packed_count nodes, 0 when not packed.
    mutable QVector<double> _packed;
    mutable int _packed_count = 0;
    bool _packed_pairs = false;
    double _packed_x = 0.0;
    bool _closed = false;
    int _segment_count = -1;
    double _length = -1.0;
    double _area = 0.0;
    double _allocation_t = 0.5;
    QRectF _bounds;
    QPainterPath _path;
    unsigned int _display_list = 0;
    bool _gl_stale = true;
    unsigned int _vertex_buffer = 0;
    int _vertex_count = 0;
    int _clone_source_id = 0;
    int _stroke_code = -1;
    QVector<QVector<double>> _aux_values;
};

inline vCurve::vCurve(CurveData* data) : TGraphFunc(data) {}
inline CurveData* vCurve::data() const { return static_cast<CurveData*>(_d); }

// Smoothing of one node M between the points before (P) and after (Q):
// both are put on the line through M parallel to P->Q, each keeping its
// distance from M, and M becomes smooth. Nothing when Q is not a control
// node or P and Q nearly coincide.
void _make_smooth_on(vNode*& before, vNode*& node, vNode*& after);
// The same, only where the turn at M is within `tolerance` degrees of straight.
void _check_smooth_node(vNode*& before, vNode*& node, vNode*& after, double tolerance);
