#pragma once

#include "geometry/TGraphFunc.h"
#include "geometry/vNode.h"

#include <QPainterPath>
#include <QRectF>
#include <QVector>

class CurveData;
class QLineF;
class QPolygonF;
class vSegment;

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

    const QVector<vNode>& nodes() const { return _nodes; }
    // For writing; the caller marks the change and lets the update pass rebuild.
    QVector<vNode>& nodesRef() { return _nodes; }
    int nodesCount() const { return _nodes.size(); }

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

    double allocationT() const { return _allocation_t; }
    void setAllocationT(double t) { _allocation_t = t; }
    int cloneSourceId() const { return _clone_source_id; }
    void setCloneSourceId(int id) { _clone_source_id = id; }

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

private:
    void _check_closed();
    bool readCompressedNodes(const QDomElement& element);
    bool readPlainNodes(const QDomElement& element);
    void writeCompressedNodes(QDomElement& element, QDomDocument& doc) const;
    void writePlainNodes(QDomElement& element, QDomDocument& doc) const;

    QVector<vNode> _nodes;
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
    QVector<QVector<double>> _aux_values;
};

inline vCurve::vCurve(CurveData* data) : TGraphFunc(data) {}
inline CurveData* vCurve::data() const { return static_cast<CurveData*>(_d); }
