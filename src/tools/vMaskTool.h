#pragma once

#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "model/TLrSection.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"
#include "tools/MaskMode.h"
#include "tools/vAbstractTool.h"

#include <QPainterPath>
#include <QPointF>

#include <memory>

class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QSettings;
class TFreeMesh;

// The round brush of the raster masks. Shift paints into the selected form's
// mask, Alt cuts from it, both together clear it and cut; without a modifier
// the stroke becomes a new form masked by it, and Shift without a selected
// form makes a new form whose grid follows the stroke. A Ctrl drag sets the
// brush size. A circle follows the pointer; the stroke shows as a
// translucent shape until the button is released.
class MaskToolData : public AbstractToolData
{
    Q_OBJECT

public:
    // The smallest brush diameter: a size of 0 would outline nothing.
    static constexpr double MinBrushSize = 0.5;

    MaskToolData(vGLWidget* view, double size);
    ~MaskToolData() override;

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
    // Takes the circle off the canvas when the pointer leaves the view.
    bool eventFilter(QObject* watched, QEvent* event) override;

    void setRadius(double size);
    void setToolMode(MaskMode mode);
    bool getSourceImageToMask(QTransform& out);

    double brushSize() const { return _brush_size; }
    MaskMode mode() const { return _mode; }
    const TStrokesGroup& targetForm() const { return _target; }
    const TGraphicsGroup& strokePreview() const { return _preview; }
    const TGraphicsGroup& cursorGroup() const { return _cursor_group; }
    const vCurve& recordedStroke() const { return _stroke; }
    const QPainterPath& strokePath() const { return _path; }

    // The mode of the keys when a form is or is not selected.
    static MaskMode modeFor(bool alt, bool shift, bool formSelected);
    bool _get_selected_mesh(TStrokesGroup& out);
    // The outline the edit paints: the stroke path stroked with the brush,
    // its overlapping pieces united unless asked otherwise (filled with the
    // winding rule, the raw outline covers the same area).
    QPainterPath strokeOutline(bool united = true) const;
    // A new form, not yet in the document, over the outline of the recorded
    // stroke, its grid along the stroke; the outline's bounding rectangle
    // when the outline does not split into two sides.
    TFreeMesh _create_curve_mesh();
    vCurve _expanded_curve_mesh();

private slots:
    void _view_point_changed();
    void _selection_changed(const vxGraphics& group, bool isGroup);

private:
    bool _can_accept_mouse_event(QGraphicsSceneMouseEvent* event);
    void _update_cursor(bool alt, bool shift);
    void _translate_cursor(const QPointF& point);
    void _paint_pen(const QPointF& point, MaskMode mode);
    void rememberPointer(QGraphicsSceneMouseEvent* event);

    MaskMode _mode = MaskCut;
    TStrokesGroup _target{vxGraphics()};
    TPict _picture;
    TGraphicsGroup _preview;
    TGraphicsGroup _cursor_group;
    bool _new_stroke = true;
    QPainterPath _path;
    QPainterPath _unit_circle;
    vCurve _stroke;
    double _brush_size;
    TLrSection _section{vxGraphics()};
    QPointF _cursor_position;
    double _pointer_x = 0;
    double _pointer_y = 0;
    vCurve _cursor_figure;
    bool _new_form = false;
    QPointF _drag_start;
    bool _size_mode = false;
    // One store for the tool's life: a store closed after every write would
    // put each step of a radius drag on disk.
    std::unique_ptr<QSettings> _settings;
};

class vMaskTool : public vAbstractTool
{
public:
    vMaskTool(vGLWidget* view, double size);
    vMaskTool(const vxGraphics& other) : vAbstractTool(other) {}

    MaskToolData* data() const { return dynamic_cast<MaskToolData*>(tool()); }
    MaskToolData* operator->() const { return data(); }
};
