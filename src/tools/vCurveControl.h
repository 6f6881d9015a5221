#pragma once

#include "geometry/vCurve.h"
#include "rendering/TFreeMesh.h"
#include "templates/TBigPict.h"
#include "tools/CurveControlNotifier.h"
#include "tools/vAbstractTool.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

class QUndoCommand;
class TFreeStrokesTemplate;
class vCurveControl;
class vGLWidget;

// The on-canvas editor of one curve: draws the curve with its nodes and
// handles over the document, picks and moves nodes, adds, smooths and
// deletes them, moves and clones whole curves, closes a curve onto itself
// and merges it with another. Several controls can be shown at once; node
// selection, moves and deletion act on all curve-edit controls of the view.
class CurveControlData : public AbstractToolData
{
    Q_OBJECT

    friend class vCurveControl;

public:
    // Node state bits this control reads and writes beside vNode's own.
    enum NodeBits : int {
        OnCurveBit = 1,
        HandleBit = 4,
        SmoothBit = 8,
        SelectedBit = 0x10,
        LockedBit = 0x20,
        JunctionBit = 0x40,
    };

    explicit CurveControlData(vGLWidget* view);
    ~CurveControlData() override;

    // The curve is the outline of the form that owns this control, made for
    // the edit: its nodes reach the form only as a move of the form's grid.
    void setFormOutline(bool outline) { _form_outline = outline; }

    unsigned int objectType() const override;
    void controlActivated() override;
    void controlDeactivated() override;
    void holdSelf() override;
    void releaseSelf() override;
    GraphicsData* createData() const override;
    void paintGl(PaintParams* params) override;
    QRectF boundingRect() override;
    bool canAcceptHover(QGraphicsSceneMouseEvent* event) override;
    void hoverEnter(QGraphicsSceneMouseEvent* event) override;
    void hoverLeave(QGraphicsSceneMouseEvent* event) override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;
    bool canAcceptClick(QGraphicsSceneMouseEvent* event) override;
    void click(QGraphicsSceneMouseEvent* event) override;
    void dblClick(QGraphicsSceneMouseEvent* event) override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;

    // ---- read-outs of the state, for the context bar, tools and tests
    const vCurve& curve() const { return _curve; }
    const QTransform& curveTx() const { return _curve_tx; }
    const TFreeMesh& owningForm() const { return _form; }
    bool isVectorMask() const { return _is_vector_mask; }
    bool isHovered() const { return _hovered; }
    bool isCurveHovered() const { return _curve_hovered; }
    int hoveredNodeIx() const { return _hovered_node_ix; }
    int hoveredSegmentIx() const { return _hovered_segment_ix; }
    int currentNodeIx() const { return _current_node_ix; }
    bool closedCopy() const { return _closed_copy; }
    const QTransform& deviceTransform() const { return _device_tx; }
    double snapStep() const { return _snap_step; }
    bool isCloning() const { return _clone; }
    const QList<QPair<vCurve, vCurve>>& clonePairs() const { return _clone_pairs; }
    bool hasMergeTarget() const;
    bool addEnabled() const { return _add_enabled; }
    CurveControlNotifier* notifier() { return &_notifier; }

    // Maps a node position into the scene: through the form's grid for a
    // template curve of a free-curve template inside a form, else by the
    // curve transform.
    QPointF mapNode(const QPointF& position) const;

    // Loaded by the first control made in the process.
    static TBigPict _add_node;
    static TBigPict _add_node_h;
    static bool _cursors_loaded;

public slots:
    void setCurve(const vCurve& curve, const QTransform& transform);
    void selectByFrame(const QRectF& rect, bool keep);
    void selectByPolygon(const QPolygonF& polygon, bool keep);
    void unselectNodes();
    bool getHitCurveT(const QPointF& point, double& t);
    bool getHitCurveT(const QPointF& point, double& t, const vCurve& curve);
    bool removeCurve(QUndoCommand* parent);
    bool removeCurve();
    QUndoCommand* removeCurve(const TFreeMesh& form, const vCurve& curve, QUndoCommand* parent);
    bool removeSelectedNodes();
    bool _remove_selected_nodes(QUndoCommand* parent);

private slots:
    void _preferences_changed();

private:
    static void _load_cursors();
    // The view's curve-edit controls, in the view's order.
    QList<vCurveControl> _controls() const;
    QTransform _scene_tx() const;
    FormCalculator* _node_form() const;

    // ---- hit tests (painting file)
    bool _hit_node(const QPointF& scene);
    bool _hit_add_marker(const QPointF& scene);
    void _paint_marker(QPainter* painter, const QPointF& device, int kind, bool hovered, bool selected,
                       bool smooth, double half);
    void _paint_nodes(QPainter* painter);
    void _paint_add_markers(PaintParams* params);
    void _paint_pencil_overlay(QPainter* painter);

    // ---- gestures
    void _find_merge_target(const QPointF& scene, double zoom);
    // Moves the selected nodes of the curve and its dragged node (-1: none)
    // by one drag step, with the handles of moved on-curve nodes.
    void _move_nodes(const vCurve& curve, int dragged, const QPointF& step, const QPointF& rawPointer, bool shift,
                     bool alt);
    // Clones the curves of every curve-edit control into the template and
    // hands each control its clone.
    void _start_clone(const TFreeStrokesTemplate& freeTemplate);
    void _rebuild_parallel_clones(const QPointF& pointer, double distance);
    void _refresh_free_template();
    void _rerender_form();
    void _rerender_mesh(const TFreeMesh& mesh);
    // Set by setFormOutline and the control's owner is a form.
    bool _is_form_outline() const;
    // Gives the form the outline's node positions, as one undo step.
    void _commit_outline(const QString& text);
    // Takes the outline from the form again (after an undo, or a refused edit).
    void _sync_outline();
    void _add_node_on_segment(int segment);
    void _set_view_cursor(const char* name);
    QString _details_text(int nodeIx) const;

    // ---- removal
    bool _remove_this_curve(QUndoCommand* parent);

    // Fields in their designed order.
    QTransform _device_tx;
    bool _last_node_hit = false;
    bool _last_marker_hit = false;
    bool _last_curve_hit = false;
    QPointF _press_pos;
    QUndoCommand* _pending = nullptr;
    TFreeMesh _form;
    bool _curve_drag = false;
    QPointF _curve_point;
    QPointF _grab_pos;
    bool _clone = false;
    bool _constrain = false;
    bool _ctrl = false;
    int _offset_side = 0;
    double _snap_step = 0.0;
    QList<QPair<vCurve, vCurve>> _clone_pairs;
    bool _close = false;
    bool _merge_to_last = false;
    TGraphicsBase _merge_target;
    TGraphicsBase _self;
    vCurve _curve;
    QList<vCurve> _moved_curves;
    QTransform _curve_tx;
    bool _hovered = false;
    bool _closed_copy = false;
    bool _is_vector_mask = false;
    bool _form_outline = false;
    int _hovered_segment_ix = -1;
    double _hit_t0 = -1.0;
    double _hit_t1 = -1.0;
    bool _add_enabled = false;
    CurveControlNotifier _notifier;
    QRectF _bounds;
    int _hovered_node_ix = -1;
    int _current_node_ix = -1;
    bool _curve_hovered = false;
};

// Handle of a curve-edit control; copies share the control. Every operation
// does nothing (or answers its empty value) on a handle that holds no
// curve-edit control.
class vCurveControl : public vAbstractTool
{
public:
    vCurveControl() noexcept = default;
    // Views an existing object as a curve-edit control, unchecked.
    vCurveControl(const TGraphicsBase& other) : vAbstractTool(other) {}
    // A new control for the view, not yet in the view's control list.
    explicit vCurveControl(vGLWidget* view);

    CurveControlData* data() const;
    CurveControlData* operator->() const { return data(); }

    void setCurve(const vCurve& curve, const QTransform& transform) const;
    vCurve curve() const;
    QTransform curveTx() const;
    void selectByFrame(const QRectF& rect, bool keep) const;
    void selectByPolygon(const QPolygonF& polygon, bool keep) const;
    void unselectNodes() const;
    int selectedNodeIx() const;
    bool isSelectedNodeOn() const;
    bool hasSelectedNodeOn() const;
    bool allSelectedNodeIsSmooth() const;
    bool allSelectedNodeIsUnsmooth() const;
    bool isHoveredNode() const;
    bool hasHoveredCurve() const;
    bool getHitCurveT(const QPointF& point, double& t) const;
    void setHitT0(double t) const;
    void setHitT1(double t) const;
    double hitT0() const;
    double hitT1() const;
    void setAddEnbl(bool on) const;
    CurveControlNotifier* notifier() const;
    bool removeSelectedNodes() const;
    bool removeCurve() const;
};

Q_DECLARE_METATYPE(vCurveControl)
