#pragma once

#include "geometry/vCurve.h"
#include "model/TGraphicsGroup.h"
#include "model/TGraphicsPersistent.h"
#include "rendering/TFreeMesh.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/vAbstractTool.h"

#include <QColor>
#include <QList>
#include <QPointF>

#include <functional>
#include <memory>

class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QSettings;
class QUndoCommand;
class TPict;

// Draws free curves into a free-curve template of a form. A press-and-drag
// stroke is smoothed, refitted as cubic pieces and becomes a new template
// curve, or re-draws a stretch of the curve under edit when it starts on it;
// a click drops a tiny dot, or, in click-by-click mode, adds a corner node to
// the line in progress while a red rubber band follows the pointer. Esc ends
// the line in progress.
//
// Every change the tool makes to the document lies inside an undo step: a
// template made for the first curve, a form rectangle grown around a new
// curve and a curve turned round to be continued from its nearer end all go
// into the step of the curve or node they were made for, and a gesture that
// ends without one (Esc, a stroke of one point) takes them back.
class PencilToolData : public AbstractToolData
{
    Q_OBJECT

public:
    explicit PencilToolData(vGLWidget* view);
    ~PencilToolData() override;

    unsigned int objectType() const override;
    void controlActivated() override;
    void controlDeactivated() override;
    void holdSelf() override;
    void releaseSelf() override;
    GraphicsData* createData() const override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void mouseMove(QGraphicsSceneMouseEvent* event) override;
    bool canAcceptClick(QGraphicsSceneMouseEvent* event) override;
    void click(QGraphicsSceneMouseEvent* event) override;
    void dblClick(QGraphicsSceneMouseEvent* event) override;
    bool keyPressed(QKeyEvent* event) override;
    void keyReleased(QKeyEvent* event) override;

    void setColor(const QColor& color);
    void setAveranging(int width);

    bool _check_template();
    bool _check_hit_to_curve_by_click();
    bool _find_hit_curve(vCurve& curve, TGraphicsBase& hitTemplate, double& t, QPointF& nearest,
                         bool currentOnly);
    void _check_mesh_bounding_rect(const vCurve& curve);
    void _finish_line();

    // ---- read-outs for the context bar and tests
    const TFreeMesh& mesh() const { return _mesh; }
    const TFreeCurveStrokesTemplate& freeTemplate() const { return _template; }
    const vCurve& line() const { return _line; }
    const vCurve& rubberBand() const { return _rubber_band; }
    const TGraphicsGroup& overlay() const { return _overlay; }
    const QPointF& mousePosition() const { return _mouse_position; }
    const QColor& color() const { return _color; }
    int averaging() const { return _averaging; }

    // The point list of a stroke fitted as the tool fits it: smoothed over
    // three points, scaled into device pixels, fitted with a tolerance of one
    // pixel and scaled back. The result lies in the points' own space.
    static vCurve fitStroke(const QVector<QPointF>& points, double scale);

private slots:
    void _rendering_finished(bool success);

private:
    // The form rectangle that also holds the scene rectangle with a margin
    // of one point, kept on the page; the form's own rectangle when it
    // already holds it or when it is still the page.
    QRectF _fitted_form_rect(const QRectF& sceneRect);
    // Moves the form to the rectangle; the template curves keep their places
    // in the scene.
    void _set_form_rect(const QRectF& rect);
    // Pushes `main` as one undo step together with what the tool changed
    // outside undo for it: the new template, the form rectangle grown around
    // `sceneRect` and the pending reversal of the line. The form is grown
    // before `prepare` runs, so that it computes in the final template space.
    // The new template goes in only when `into` is that template.
    void _execute_step(const QString& text, const TGraphicsBase& into, const QRectF& sceneRect,
                       const std::function<QUndoCommand*()>& prepare, bool notify);
    // Takes a template that the tool made and no step took back out of its
    // form, and gives the view its former selection.
    void _drop_new_template();
    // Turns a line that was reversed for continuing, with no node added
    // since, back the way it was.
    void _drop_pending_reversal();
    // Drops everything a gesture left outside undo.
    void _cancel_pending();
    void _show_overlay();
    void _remove_from_overlay(const vCurve& curve);
    void _make_rubber_band(const QPointF& at);
    // The scene position constrained by Shift against the rubber band.
    QPointF _constrained(const QPointF& scene, bool shift) const;
    bool _continue_drawing() const;
    double _view_scale() const;

    // Fields in their designed order.
    TGraphicsPersistent _self;
    vGLWidget* _gl_view;
    TFreeMesh _mesh{vxGraphics()};
    TFreeCurveStrokesTemplate _template{vxGraphics()};
    vCurve _line{static_cast<CurveData*>(nullptr)};
    vCurve _rubber_band{static_cast<CurveData*>(nullptr)};
    QPointF _mouse_position;
    TGraphicsGroup _overlay;
    QColor _color;
    int _averaging = 3;

    // Kept outside undo until a step takes them.
    TFreeCurveStrokesTemplate _new_template{vxGraphics()};
    QList<TGraphicsBase> _selection_before_template;
    std::unique_ptr<QUndoCommand> _pending_reversal;
    vCurve _reversed_line{static_cast<CurveData*>(nullptr)};
    // One store for the tool's life: a store opened anew looks the files up
    // on disk, and the switch is read at every click. Stores of one process
    // see each other's changes at once.
    std::unique_ptr<QSettings> _settings;
};

// Follows the strongest stripe direction of the picture from the start point
// for 100 steps of length 1, by the responses of 36 even Gabor kernels
// (every 5 degrees, 37 x 37 pixels, wavelength 9) around each point; the
// points go out through `tx`. Picture pixels outside the image count as
// nothing, and a trace whose kernels no longer reach the picture ends
// there. A null curve when no kernel responds.
vCurve _trace_gabor(const QPointF& start, const TPict& picture, const QTransform& tx);
