#pragma once

#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "tools/MaskMode.h"
#include "tools/vAbstractTool.h"
#include "view/vSelectionFrame.h"

#include <QCursor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QGraphicsSceneMouseEvent;
class QKeyEvent;
class Shape;

// Drags out forms and vector-mask shapes: a rectangle, an inscribed ellipse
// or a free outline is added to (Shift) or cut from (Alt) the selected form's
// vector mask, or else becomes the vector mask of a new form; the fourth
// shape is an empty form over the rectangle. A click offers an empty form
// over the section's picture; Esc asks for the standard tool. The keys held
// when the drag starts decide, not the pointer's modifiers.
class FormCreatorToolData : public AbstractToolData
{
    Q_OBJECT

public:
    explicit FormCreatorToolData(vGLWidget* view);
    ~FormCreatorToolData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
    QWidget* getToolPanel() override;
    void controlActivated() override;
    void controlDeactivated() override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    bool canAcceptClick(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;
    void click(QGraphicsSceneMouseEvent* event) override;
    bool keyPressed(QKeyEvent* event) override;
    void keyReleased(QKeyEvent* event) override;

    // Alt or Shift ? (both ? 4 : Shift ? 1 : 2) : 3; the third flag is not looked at.
    static MaskMode _get_tool_mode(bool alt, bool shift, bool unused);

    MaskMode mode() const { return _mode; }
    int shape() const { return _shape; }
    bool isActive() const { return _active; }
    const vSelectionFrame& rubberBand() const { return _rubber_band; }
    const TGraphicsGroup& outlinePreview() const { return _preview; }

    // The tool's cursors, loaded by the first tool made and kept to the end
    // of the process (as the application's other cursors).
    struct Cursors
    {
        QCursor _lasso_cursor_empty;
        QCursor _lasso_cursor_rect;
        QCursor _lasso_cursor_circle;
        QCursor _lasso_cursor_shape;
        QCursor _solid_cursor;
        QCursor _hole_cursor;
        QCursor _remove_cursor;
        QCursor _line_cursor;
    };
    static const Cursors& cursors();
    static bool _cursors_loaded;

private slots:
    void _shape_form_changed(const Shape& shape);

private:
    bool _find_section(QGraphicsSceneMouseEvent* event);
    void _update_cursor(MaskMode mode, int shape);
    void _add_point_to_preview(const QPointF& point);
    void _finalize_vector_mask();
    void _create_form(const QRectF& rect);
    void _add_to_mask(const vCurve& curve);
    // The section's picture, or the page where the section has none.
    QRectF _picture_bounds() const;

    bool _active = false;
    bool _modifier_held = false;
    MaskMode _mode = MaskNewShape;
    QPointF _drag_start;
    int _shape = 0;
    vSelectionFrame _rubber_band;
    TLrSection _section{vxGraphics()};
    TGraphicsGroup _preview;
    QPainterPath _outline;
};

class vFormCreatorTool : public vAbstractTool
{
public:
    explicit vFormCreatorTool(vGLWidget* view);
    vFormCreatorTool(const vxGraphics& other) : vAbstractTool(other) {}

    FormCreatorToolData* data() const { return dynamic_cast<FormCreatorToolData*>(tool()); }
    FormCreatorToolData* operator->() const { return data(); }
};
