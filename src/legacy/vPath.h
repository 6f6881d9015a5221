#pragma once

#include "geometry/vCurve.h"
#include "legacy/vPathComponent.h"
#include "model/TGraphicsBase.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <limits>

// A row of curve shapes: each component repeats its shape `count` times and
// morphs into the next component's shape on the way. The output is one
// joined curve (open shapes, continuous) or one curve per repeat; it is
// drawn slid sideways by the phase and wrapped inside the path's bounds.
class PathData : public GraphicsBaseData
{
public:
    PathData();
    ~PathData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;
    double distance(const QPointF& point, double tolerance) override;
    bool getHitObject(const QPointF& point, ObjectInfo& info) override;

    // Lays the components out again into the output curves and bounds.
    void rebuild();

    bool isDirty() const { return _dirty != 0; }
    void setDirty() { _dirty = 1; }

    const QList<vPathComponent>& components() const { return _components; }
    const QList<vCurve>& curves() const { return _curves; }
    const QRectF& bounds() const { return _bounds; }
    const QPointF& offset() const { return _offset; }
    bool isContinuous() const { return _continuous; }
    const QPointF& defaultScale() const { return _default_scale; }
    void setDefaultScale(const QPointF& scale) { _default_scale = scale; }
    const QColor& penColor() const { return _pen_color; }
    const QColor& brushColor() const { return _brush_color; }
    double phase() const { return _phase; }
    int periods() const { return _periods; }

private:
    friend class vPath;

    // Entries are kept as given: the layout reads them at each rebuild.
    QList<vPathComponent> _components;
    quint8 _dirty = 1;
    QList<vCurve> _curves;
    QRectF _bounds;
    bool _continuous = true;
    QPointF _default_scale = QPointF(1.0, 1.0);
    QColor _pen_color = QColor(Qt::black);
    QColor _brush_color = QColor::fromRgb(0);
    double _phase = 0.0;
    QPointF _offset;
    int _periods = 0;

    // What the joined layout of the current rebuild did: whether it made the
    // first output curve (all of whose nodes are then repeats) and the
    // horizontal extent of its repeats, and whether it added nodes at all.
    struct JoinedLayout
    {
        bool owned = false;
        bool grown = false;
        double left = std::numeric_limits<double>::infinity();
        double right = -std::numeric_limits<double>::infinity();
    };
    JoinedLayout _joined;

    void layoutPair(const PathRecData* a, const PathRecData* b, QPointF& position);
    void layoutJoined(const PathRecData* a, const PathRecData* b, QPointF& position);
    void layoutSeparate(const PathRecData* a, const PathRecData* b, QPointF& position);
    void releaseComponents();
};

class vPath : public TGraphicsBase
{
public:
    vPath();
    vPath(const TGraphicsBase& other) : TGraphicsBase(other) {}
    vPath(const vPath& other) = default;
    vPath& operator=(const vPath& other) = default;
    vPath(const vCurve& curve, int count);
    explicit vPath(PathData* data) : TGraphicsBase(data) {}

    PathData* data() const { return static_cast<PathData*>(_d); }
    PathData* operator->() const { return data(); }

    vPathComponent appendComponent(const vCurve& curve, int count, double sx, double sy) const;
    // Removes the first entry that holds the same record; the path is marked
    // for a rebuild either way.
    bool removeComponent(const vPathComponent& component) const;
    QList<vPathComponent> components() const;
    QList<vCurve> curves() const;
    // Takes the other path's entries (the same records) and a copy of its
    // output.
    void appendData(const vPath& other) const;
    void clearData() const;

    void setContinuous(bool continuous) const;
    bool isContinuous() const;
    void setPenColor(const QColor& color) const;
    QColor penColor() const;
    void setBrushColor(const QColor& color) const;
    QColor brushColor() const;
    // Phase in periods of the first component; shows at the next paint.
    void setPhase(double phase) const;
    double phase() const;
    int periods() const;
    // Below 2: a new path sharing the entries; 2 or more: copies of the
    // entries (their curves still shared).
    vPath clonePath(int depth) const;
};

Q_DECLARE_METATYPE(vPath)
