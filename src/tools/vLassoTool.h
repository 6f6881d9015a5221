#pragma once

#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"
#include "tools/MaskMode.h"
#include "tools/vAbstractTool.h"

#include <QCursor>
#include <QPainterPath>
#include <QPointF>

class QGraphicsSceneMouseEvent;
class QKeyEvent;

// The lasso: a closed outline drawn freehand (a drag) or corner by corner
// (Shift and a click per corner, finished by releasing Shift), painted into
// the selected form's raster mask or added to or cut from its vector mask,
// or made into a new form masked by it. Ctrl turns the freehand line into a
// wrinkle of the selected form; an Alt click clears the form's raster mask.
// Which mask it edits follows the hub's painting mode.
class MaskLassoToolData : public AbstractToolData
{
    Q_OBJECT

public:
    explicit MaskLassoToolData(vGLWidget* view);
    ~MaskLassoToolData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    void controlActivated() override;
    void controlDeactivated() override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    bool canAcceptClick(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;
    void click(QGraphicsSceneMouseEvent* event) override;
    void mouseMove(QGraphicsSceneMouseEvent* event) override;
    bool keyPressed(QKeyEvent* event) override;
    void keyReleased(QKeyEvent* event) override;

    void setToolMode(MaskMode mode);
    bool getSourceImageToMask(QTransform& out);

    // What the keys ask for; `polyline` is true for clicks and for keys while
    // corners are being placed.
    MaskMode _get_tool_mode(bool alt, bool shift, bool ctrl, bool polyline);

    MaskMode mode() const { return _mode; }
    const TStrokesGroup& targetForm() const { return _target; }
    const TGraphicsGroup& outlinePreview() const { return _preview; }
    const QPainterPath& outlinePath() const { return _path; }
    bool isDrawing() const { return _drawing; }
    bool isPlacingCorners() const { return _polyline; }
    bool lineMode() const { return _line_mode; }

private slots:
    void _selection_changed(const vxGraphics& group, bool isGroup);

private:
    bool _can_accept_mouse_event(QGraphicsSceneMouseEvent* event);
    void _init_painting();
    void _paint_lasso(const QPointF& point, MaskMode mode);
    void _finalize_raster_mask(MaskMode mode);
    void _finalize_vector_mask(MaskMode mode, int paintingMode);
    void _finalize_wrinkle();
    void _finish_outline(MaskMode mode);
    void _update_cursor(MaskMode mode);
    void _drop_preview();
    void _show_preview(const QList<TGraphicsBase>& curves);
    void _finish_transaction();
    // The outline's last subpath as an open curve with the point appended.
    vCurve _band_to(const QPointF& point) const;
    bool _is_raster() const;

    MaskMode _mode = MaskCut;
    TStrokesGroup _target{vxGraphics()};
    TPict _picture;
    TGraphicsGroup _preview;
    TGraphicsGroup _second_controls;
    bool _new_outline = true;
    bool _polyline = false;
    QPainterPath _path;
    QPointF _last_point;
    TLrSection _section{vxGraphics()};
    QCursor _plain_cursor;
    QCursor _solid_cursor;
    QCursor _hole_cursor;
    QCursor _remove_cursor;
    QCursor _line_cursor;
    bool _new_form = false;
    bool _cancelled = false;
    bool _drawing = false;
    bool _line_mode = false;
};

class vLassoTool : public vAbstractTool
{
public:
    explicit vLassoTool(vGLWidget* view);
    vLassoTool(const vxGraphics& other) : vAbstractTool(other) {}

    MaskLassoToolData* data() const { return dynamic_cast<MaskLassoToolData*>(tool()); }
    MaskLassoToolData* operator->() const { return data(); }
};
