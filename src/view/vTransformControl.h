#pragma once

#include "model/TGraphicsGroup.h"
#include "model/vxObjectAcceptor.h"
#include "templates/TPict.h"
#include "tools/vAbstractTool.h"
#include "view/TransformFrame.h"

#include <QCursor>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

class vGLWidget;
class vxGraphics;

// The on-canvas frame that moves, scales, turns, skews and puts into
// perspective the objects it frames. Drags change the objects' transforms
// live; applying turns the pending transform into one undo step, cancelling
// puts the objects back.
class TransformControlData : public AbstractToolData
{
    Q_OBJECT

    friend class vTransformControl;

public:
    // Finds what the framed objects allow: a layer section with a source
    // picture can only be moved and scaled; strokes groups are not entered.
    class OperationsValidator : public vxObjectAcceptor
    {
    public:
        bool acceptObject(vxGraphics& object) override;

        bool rotateAllowed = true;
        bool projectAllowed = true;
    };

    explicit TransformControlData(vGLWidget* view);
    ~TransformControlData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    bool checkChanges_s() override;
    void update_s() override;
    void reset_s() override;
    QRectF boundingRect() override;
    void controlActivated() override;
    void controlDeactivated() override;
    void holdSelf() override;
    void releaseSelf() override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;
    void paintGl(PaintParams* params) override;
    bool canAcceptHover(QGraphicsSceneMouseEvent* event) override;
    void hoverEnter(QGraphicsSceneMouseEvent* event) override;
    void hoverLeave(QGraphicsSceneMouseEvent* event) override;

    // Frames the view's selection; false when there is nothing with an area.
    bool fetchSelection();
    // Frames the given objects; the free-template list is left as it is.
    bool fetchSelection(const QList<TGraphicsBase>& objects);
    void setFreeTmpl(const TGraphicsBase& freeTemplate);
    // The pending transform is not the identity.
    bool hasChanges() const;

    const TransformFrame& frame() const { return _frame; }
    TransformFrame& frame() { return _frame; }
    const TransformFrame& iniFrame() const { return _ini_frame; }
    const QTransform& pendingTransform() const { return _transform; }
    const TGraphicsGroup& framedGroup() const { return _group; }
    const QRectF& fetchedRect() const { return _fetched_rect; }
    unsigned int control() const { return _control; }
    bool isHovered() const { return _hovered; }
    bool rotateAllowed() const { return _rotate_allowed; }
    bool projectAllowed() const { return _project_allowed; }
    const QList<TGraphicsBase>& freeTemplates() const { return _free_templates; }
    // The handle position as the live frame gives it.
    QPointF controlPos(TransformFrameControl control) const;
    // Scale direction of the last frame handle hovered: 0 vertical arrow,
    // 1 the 45-degree arrow, 2 horizontal, 3 the 135-degree arrow.
    int scaleDirection() const { return _scale_direction; }

    // Shared by all transform controls; loaded by the first one made.
    static QCursor _cursor_move;
    static QCursor _cursor_shear;
    static QCursor _cursor_rotate;
    static QCursor _cursors_scale[4];
    static QCursor _cursors_rotate[8];
    static TPict _square;
    static TPict _circle;
    static TPict _center;
    static TPict _square_h;
    static TPict _circle_h;
    static TPict _center_h;
    static bool _cursors_loaded;

private slots:
    void cancelTransform();
    void _selection_changed(const vxGraphics& group, bool isGroup);
    void _apply_changes();
    bool _update_transform_frame_data();
    void _transform_data_changed(TransformFrame tf);

private:
    // What applying records: the step's text, the framed objects with the
    // pending transform and their transforms before it, the free templates.
    struct PendingChange
    {
        QString text;
        QList<TGraphicsBase> objects;
        QTransform transform;
        QList<QTransform> before;
        QList<TGraphicsBase> freeTemplates;
    };

    static void _load_cursors();
    PendingChange _pending_change() const;
    static void _push_change(vGLWidget* view, const PendingChange& change);
    static void _push_free_templates(vGLWidget* view, const PendingChange& change);
    void _keep_pending_change();
    // The handle under the scene point, into _control and _hovered.
    void _hit_test(const QPointF& point);
    void _restore_framed();
    QString _command_text() const;
    void _set_view_cursor(const QCursor& cursor);

    bool _has_hover_cursor = false;
    QCursor _hover_cursor;
    int _scale_direction = 0;
    QCursor _saved_cursor;
    QPointF _press_pos;
    double _start_angle = 0;
    double _rotation = 0;
    QPointF _drag_start;
    TGraphicsBase _self;
    QColor _frame_color;
    vGLWidget* _view;
    QRectF _bounds;
    QRectF _fetched_rect;
    QTransform _transform;
    QPolygonF _fetched_quad;
    unsigned int _control;
    bool _hovered = false;
    TransformFrame _frame;
    TransformFrame _ini_frame;
    TGraphicsGroup _group;
    bool _rotate_allowed = false;
    bool _project_allowed = false;
    QList<TGraphicsBase> _free_templates;
    // Free meshes whose vector-mask curves the selection framed.
    QList<TGraphicsBase> _mask_meshes;
    QPointF _rotation_center;
    // The framed objects' transforms when they were framed, in group order:
    // what an undo puts back when the pending transform has no inverse.
    QList<QTransform> _ini_transforms;
};

// Handle of a transform control; copies share the control.
class vTransformControl : public vAbstractTool
{
public:
    vTransformControl() noexcept = default;
    // Views an existing object as a transform control; the operations do
    // nothing when it is none.
    vTransformControl(const TGraphicsBase& other) : vAbstractTool(other) {}
    // A new control for the view.
    explicit vTransformControl(vGLWidget* view);

    TransformControlData* data() const;
    TransformControlData* operator->() const { return data(); }

    bool fetchSelection() const;
    bool fetchSelection(const QList<TGraphicsBase>& objects) const;
    void setFreeTmpl(const TGraphicsBase& freeTemplate) const;
    bool hasChanges() const;
    void cancelTransform() const;
    void applyTransform() const;
    TransformFrame& transformFrame() const;
    // The framed corners and pivot with the unit mapping of the framing,
    // everything else empty.
    TransformFrame iniTransformFrame() const;
};

Q_DECLARE_METATYPE(vTransformControl)
