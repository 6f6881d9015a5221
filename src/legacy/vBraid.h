#pragma once

#include "legacy/vPath.h"
#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTransform>

class QOpenGLContext;

// One periodic path repeated in rows and, within each row, several times with
// staggered phase, so that the copies interlace like the strands of a braid.
// The copies (clones) live in a group of the braid's own and are drawn
// through one cached display list. On the canvas the user slides the strands
// sideways (phase) or, once a strand is picked, moves its upper and lower
// edges inside the row.
class BraidData : public GraphicsBaseData
{
public:
    // Most clones a braid keeps (strands per row times rows).
    static constexpr int MaxClones = 10000;

    // Hover parts.
    enum HoverPart { HoverNone = 0, HoverBraid = 1, HoverUpperEdge = 2, HoverLowerEdge = 3 };
    // Editing modes.
    enum Mode { WholeMode = 1, StrandMode = 2 };

    BraidData(const vPath& source, double up, double down, int countInRow, int rowsCount);
    ~BraidData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;
    QRectF boundingRect() override;
    void paintGl(PaintParams* params) override;
    double distance(const QPointF& point, double tolerance) override;
    bool getHitObject(const QPointF& point, ObjectInfo& info) override;
    bool getHitObjectCmp(const QPointF& point, ObjectInfo& info, bool (*cmp)(const TGraphicsBase&)) override;
    bool findDragAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    bool findClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;
    // The canvas asks its overlay controls this rather than the search
    // above: the same hit test, so a braid handed to the canvas can be
    // picked and its strands chosen there.
    bool canAcceptClick(QGraphicsSceneMouseEvent* event) override;
    void click(QGraphicsSceneMouseEvent* event) override;
    bool findDblClickAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;
    bool keyPressed(QKeyEvent* event) override;
    bool findHoverAcceptor(QGraphicsSceneMouseEvent* event, TGraphicsBase& out) override;
    bool canAcceptHover(QGraphicsSceneMouseEvent* event) override;
    void hoverEnter(QGraphicsSceneMouseEvent* event) override;
    void hoverLeave(QGraphicsSceneMouseEvent* event) override;
    void hoverMove(QGraphicsSceneMouseEvent* event) override;

    // The clones made again from the source path, old ones reused first.
    void rebuildClones();
    // The clones moved into their rows and phases.
    void layoutClones();
    // Height of the source path's bounds, measured when not above 0.
    double rowHeight();
    QRectF braidRect();

    const vPath& sourcePath() const { return _source_path; }
    const TGraphicsGroup& clones() const { return _clones; }
    TGraphicsGroup& clones() { return _clones; }
    const vPath& hitClone() const { return _hit_clone; }
    const vPath& activeClone() const { return _active_clone; }
    int hoverPart() const { return _hover_part; }
    int mode() const { return _mode; }
    double up() const { return _up; }
    double down() const { return _down; }
    double phase() const { return _phase; }
    int countInRow() const { return _count_in_row; }
    int rowsCount() const { return _rows_count; }
    double pixelSize() const { return _pixel_size; }
    bool isRowsDirty() const { return _rows_dirty != 0; }
    bool isLayoutDirty() const { return _layout_dirty != 0; }
    unsigned int displayList() const { return _display_list; }

private:
    friend class vBraid;

    bool _hit_test(QGraphicsSceneMouseEvent* event);
    void _phase_drag(QGraphicsSceneMouseEvent* event);
    void _edge_drag(QGraphicsSceneMouseEvent* event);
    void _release_list();
    QPointF _to_braid(const QPointF& scene) const;

    vPath _hit_clone = vPath(static_cast<PathData*>(nullptr));
    vPath _active_clone = vPath(static_cast<PathData*>(nullptr));
    int _hover_part = HoverNone;
    vPath _source_path;
    double _up = 0.0;
    double _down = 1.0;
    double _phase = 0.0;
    int _count_in_row = 1;
    int _rows_count = 1;
    double _row_height = -1.0;
    // Scene length of one screen pixel; 1 until the first paint tells.
    double _pixel_size = 1.0;
    TGraphicsGroup _clones;
    quint8 _rows_dirty = 1;
    quint8 _layout_dirty = 1;
    // The list is compiled again after a layout as well: it holds the
    // clones' transforms and phases.
    bool _list_stale = true;
    unsigned int _display_list = 0;
    // The view transform the list was compiled under.
    QTransform _list_view;
    QPointer<QOpenGLContext> _list_context;
    int _mode = WholeMode;
    QRectF _drag_rect;
    double _drag_phase = 0.0;
    QPointF _drag_position;
};

class vBraid : public TGraphicsBase
{
public:
    // A null handle.
    vBraid() noexcept = default;
    vBraid(const TGraphicsBase& other) : TGraphicsBase(other) {}
    vBraid(const vBraid& other) = default;
    vBraid& operator=(const vBraid& other) = default;
    vBraid(const vPath& source, double up, double down, int countInRow, int rowsCount);

    BraidData* data() const { return static_cast<BraidData*>(_d); }
    BraidData* operator->() const { return data(); }

    TGraphicsGroup& paths() const;
    vPath path() const;
    QRectF braidRect() const;
    double up() const;
    void setUp(double up) const;
    double down() const;
    void setDown(double down) const;
    double phase() const;
    // Keeps the fraction: the value less its integer part toward zero.
    void setPhase(double phase) const;
    int countInRow() const;
    // Values below 1, or that would make more than MaxClones clones, are ignored.
    void setCountInRow(int count) const;
    int rowsCount() const;
    // Values below 1, the current one, or that would make more than
    // MaxClones clones, are ignored.
    void setRowsCount(int count) const;
    // Same counts and edges, phase 0; below depth 2 over the same source
    // path, else over its copy one level shallower.
    vBraid cloneBraid(int depth) const;
};

Q_DECLARE_METATYPE(vBraid)
