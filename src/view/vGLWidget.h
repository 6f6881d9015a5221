#pragma once

#include "model/TGraphicsGroup.h"
#include "model/vDocument.h"
#include "model/vxObjectAcceptor.h"
#include "templates/TPict.h"
#include "view/vBackground.h"

#include <QCursor>
#include <QList>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>

class PaintParams;
class QContextMenuEvent;
class QFocusEvent;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QUndoCommand;
class QUndoStack;
class QWheelEvent;
class QDragEnterEvent;
class QDropEvent;
class TLayer;
class TLrSection;
class TStrokesGroup;
class ViewTimer;
class WorkspaceControls;
class vAbstractTool;
class vGLRuler;

// The object itself when it is a layer section, else the nearest layer
// section up its owners; empty when there is none.
TLrSection getOwnerSection(const TGraphicsBase& object);
// Whether the object is the view's selection control.
bool is_selection_control(const TGraphicsBase& object);
// The square of the rectangle's smaller (inner) or larger (outer) side,
// centred on the rectangle.
QRectF getInnerQuad(const QRectF& rect);
QRectF getOuterQuad(const QRectF& rect);

// The document view: the OpenGL canvas that shows the installed document
// under one view transform (scene points to widget pixels), owns the one undo
// stack, the selection, the overlay controls and the rulers, and is the
// single entry through which reversible edits reach the document.
class vGLWidget : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    enum GLWidgetsFlag : unsigned int {
        RulerCornerHighlight = 1,
        WorkspaceControlsOverlay = 2,
        RenderProgressBar = 4,
        FromImage1 = 8,
        FromImage2 = 16,
        FitDocument = 32
    };

    // Collects the selected document objects of a tree, containers before
    // their children, and the union of their scene bounds.
    class SelectionAccumulator : public vxObjectAcceptor
    {
    public:
        bool acceptObject(vxGraphics& object) override;
        QList<TGraphicsBase> objects;
    };

    explicit vGLWidget(QWidget* parent = nullptr, unsigned int flags = 0);
    ~vGLWidget() override;

    // ---- document and undo
    void installDocument(const vDocument& document);
    // Adds another document's content at the front of the model, as one undo step.
    void insertFromDocument(const vDocument& document);
    const vDocument& document() const { return _document; }
    TGraphicsBase model() const;
    void updateModel();
    void delayedUpdate();
    // Takes the command over and pushes it; the only road to the undo stack.
    void execute(QUndoCommand* command, bool notify = true);
    void undo();
    void redo();
    // Takes back a transform still pending on the frame, as Escape does; false
    // when none is pending. A step of the history reached otherwise than by
    // undo (a row of the History list) must not have it applied over it.
    bool cancelPendingTransform();
    bool canUndo() const;
    bool canRedo() const;
    QUndoStack* undoStack() const { return _undo_stack.get(); }
    // The text of the command being pushed; empty outside `execute`.
    const QString& currentCommandText() const { return _current_command_text; }
    // Told when `execute` starts a push (with the command's text) and when it
    // is done (with an empty text), so that a record kept for fatal signals
    // can name the command a crash happened in.
    static void (*executeWatcher)(vGLWidget* view, const QString& text);
    bool hasChanges() const { return _has_changes; }
    void setHasChanges(bool changes) { _has_changes = changes; }
    // Clears the guard of a paint that was cut short while a project was read.
    void resetPaintGuard() { _painting = false; }
    bool cancelCurrentOperation();

    // ---- flags, rendering and pictures
    void setWidgetFlags(unsigned int flags);
    void setWidgetFlag(GLWidgetsFlag flag, bool on);
    unsigned int widgetFlags() const { return _widget_flags; }
    WorkspaceControls* workspaceControls() const { return _workspace_controls; }
    void setAdjustFit(double margin);
    void setNeedRenderAll(const QRectF& rect);
    void setBackgroundPict(const TPict& picture);
    const TPict& backgroundPict() const { return _background_pict; }
    const QRectF& documentBounds() const { return _document_bounds; }
    bool isRendering() const { return _rendering; }
    // The last render progress in percent; -1 while no render runs.
    int renderProgress() const { return _progress; }
    void loadTest(const QString& fileName);

    // ---- selection, layers and controls
    bool fetchSelection();
    bool hasSelectedObject();
    // With false the view's own selection group; with true a new group of the
    // selected objects without those that own another selected object.
    TGraphicsGroup selection(bool innermostOnly) const;
    const TGraphicsBase& externalSelection() const { return _ext_selection; }
    // The bounds, in document points, of the objects the selection holds,
    // measured when asked: every selection change fetches, few ask.
    QRectF selectionBounds() const;
    void setSelection(const QList<TGraphicsBase>& objects, bool notify);
    void selectByFrame(const QRectF& rect, bool touching, bool extend);
    void selectByPolygon(const QPolygonF& polygon, bool touching, bool extend);
    bool getSelectedMesh(TStrokesGroup& out);
    bool getCurrentSection(TLrSection& out);
    bool getActiveLayer(TLayer& out);
    void setShowParamsSelection(bool on);
    bool showParamsSelection() const { return _show_params; }
    void appendControl(const TGraphicsBase& control);
    bool hasControl(const TGraphicsBase& control) const;
    bool hasControl(unsigned int type) const;
    bool getControl(unsigned int type, TGraphicsBase& out) const;
    void removeControl(const TGraphicsBase& control);
    void clearControls();
    void clearControls(unsigned int type);
    QList<TGraphicsBase> controls(unsigned int type) const;
    const TGraphicsGroup& controlsGroup() const { return _controls; }
    // Frames the selection with the selection control, made on first need.
    void _update_selection_ctrl();

    // ---- tools
    void setTool(const vAbstractTool& tool);
    // Installs a new tool of the given number (see vToolFactory).
    void setTool(int type);
    vAbstractTool tool() const;
    // A temporary hand (Space held) or zoom (Z held) replaced the tool.
    bool hasTemporaryHand() const { return _temporary_hand; }
    bool hasTemporaryZoom() const { return _temporary_zoom; }

    // ---- zoom and scroll
    double scale() const;
    QRectF sceneRect() const;
    // The scene point under the mouse pointer.
    QPointF sceneMousePos();
    const QTransform& viewTransform() const { return _view_transform; }
    // For tools that move the view themselves; they then call notifyViewPointChanged.
    void setViewTransform(const QTransform& transform) { _view_transform = transform; }
    void notifyViewPointChanged();
    void viewPoint(double& x, double& y, double& zoom) const;
    void validateViewPoint(bool horizontal, bool vertical);
    // Fits the document's scene bounds.
    void _zoom_to_fit();
    // Scrolls by a pixel offset along its dominant axis.
    void _gl_scroll(const QPointF& delta);
    // The larger side of b over the smaller side of a.
    double _get_scale(const QRectF& a, const QRectF& b) const;

    // ---- rulers
    vGLRuler* ruler() const { return _ruler.get(); }

    // ---- input: mouse gestures reach the overlay controls, then the tool
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A widget point in scene coordinates.
    QPointF mapToGl(const QPoint& point) const;
    QPoint globalMousePos() const;
    // Sets the view's cursor and remembers it: it comes back when the pointer
    // enters the view again.
    void setCursor(const QCursor& cursor);
    // The last Escape press went to the canvas, or to its window while no
    // other widget of it held the keyboard: not to a menu, a dialog or a field.
    bool escapePressedOnCanvas() const { return _escape_on_canvas; }
    // The person's last press in the window was on the canvas, or none came
    // yet, or what it went to shows no more (the welcome page's buttons, a
    // hidden panel): not into a panel or a field, which the keys typed next
    // are aimed at even when the canvas holds the keyboard by then.
    bool hadLastPress() const { return !_last_pressed || _last_pressed == this || !_last_pressed->isVisible(); }

    // Drawn first on every paint; the main window replaces it at start-up.
    vBackground background;
    // Overlay switches read by the paint.
    bool showBounds = false;
    bool showSelection = false;

public slots:
    void executeStoreUndoData(const QString& text, int id, const QList<TGraphicsBase>& objects);
    void appendObjectToDebugLayer(const vxGraphics& object);
    void setSelected(const vxGraphics& object, bool select, bool notify);
    void unselectAll(bool notify = true);
    void setActiveLayer(const TLayer& layer);
    void zoomIncreaseTo(double step, const QPointF& point);
    void zoomIn();
    void zoomOut();
    void zoomToRect(const QRectF& rect);
    void zoomToFit();
    void zoomToSelected();
    void zoomTranslateRect(const QRectF& rect);
    void drawRuler(QPainter* painter, const QRect& view);

signals:
    void objectsArrived(const QList<TGraphicsBase>& objects);
    void viewPointChanged();
    void pressedEsc();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;

private slots:
    void _update_workspace();
    void _render_started(const QString& title);
    void _render_progress(const QString& title, int percent);
    void _render_finished(bool success);
    void _history_index_changed(int index);
    void _set_has_changes();
    void _selection_changed(const vxGraphics& object, bool group);
    void _selection_changed_details_request();
    void _measurement_changed(int unit);

private:
    void _event_to_scene_event(QEvent* event);
    void _event_to_press_event(QEvent* event);
    bool _perform_mouse_btn_press(QEvent* event);
    bool _perform_mouse_move(QEvent* event);
    bool _perform_mouse_btn_release(QEvent* event);
    bool _perform_mouse_btn_dbl_click(QEvent* event);
    void _reset_gesture();
    bool _key_pressed(QObject* receiver, QKeyEvent* event);
    bool _key_released(QKeyEvent* event);
    // Whether a key press on its way to `receiver` (for the widget `target`)
    // is one the canvas or its window gets.
    bool _reaches_canvas(QObject* receiver, QWidget* target) const;
    // Whether a Tab pressed there switches the window's panels: anywhere in
    // the window or its floating panels but in a field being typed in, a
    // dialog or a menu.
    bool _tab_is_the_windows(QObject* receiver, QWidget* target) const;
    void _activate_next(bool forward);
    // Drops the process-wide key state that belongs to this view's tools.
    void _release_key_state();
    // The middle button pans the view as Space and a drag do, whatever the
    // tool: neither the tool nor the controls hear of it.
    bool _pan_start(QEvent* event);
    bool _pan_move(QEvent* event);
    bool _pan_end(QEvent* event);

    void _check_flags();
    void connectHub();
    void paintWithTransform(const TGraphicsBase& object, PaintParams* params);

    void _select_by_frame(const QList<TGraphicsBase>& children, const QRectF& rect, bool touching,
                          QList<TGraphicsBase>& out);
    void _select_by_plgn(const QList<TGraphicsBase>& children, const QPolygonF& polygon, bool touching,
                         QList<TGraphicsBase>& out);
    void _set_ext_selection(const TGraphicsBase& object, bool select);
    bool _clear_controls(unsigned int type);

    void _gl_increase_zoom_to(double step, const QPointF& point);
    void _zoom_to_rect(const QRectF& rect);
    // Pixels of the document picture per point: the bounds of the zoom.
    double documentResolution() const;

    vDocument _document;
    QCursor _cursor;
    TGraphicsGroup _controls;
    TGraphicsGroup _debug_group;
    TGraphicsGroup _selection;
    TGraphicsBase _ext_selection;
    double _view_x = 0;
    double _view_y = 0;
    double _view_zoom = 1.0;
    QRect _last_widget_rect;
    std::unique_ptr<QUndoStack> _undo_stack;
    ViewTimer* _update_timer = nullptr;
    QString _current_command_text;
    bool _rendering = false;
    QList<TGraphicsBase> _retired_tools;
    bool _painting = false;
    int _progress = -1;
    WorkspaceControls* _workspace_controls = nullptr;
    TPict _background_pict;
    QRectF _document_bounds;
    std::unique_ptr<vGLRuler> _ruler;
    unsigned int _widget_flags = 0;
    double _last_wheel_step = 0;
    qint64 _wheel_clock = -1;
    bool _alt_zoom = false;
    bool _has_changes = false;
    qint64 _render_clock = -1;
    ViewTimer* _focus_timer = nullptr;
    QTransform _view_transform;
    double _adjust_fit = 0;
    bool _show_params = false;
    bool _selection_changed_flag = false;
    TGraphicsBase _hover_acceptor;
    // The last pointer event and the last press, converted to the scene.
    std::unique_ptr<QGraphicsSceneMouseEvent> _scene_event;
    std::unique_ptr<QGraphicsSceneMouseEvent> _press_event;
    QPointF _press_position;
    bool _pressed = false;
    bool _dragging = false;
    bool _moved = false;
    TGraphicsBase _drag_acceptor;
    TGraphicsBase _click_acceptor;
    TGraphicsBase _tool;
    bool _temporary_hand = false;
    bool _temporary_zoom = false;
    unsigned int _remembered_tool_type = 0;
    bool _release_handled = false;
    // The tool that took the last key press and whether the model took it;
    // one for the process.
    static TGraphicsBase _key_tool;
    static bool _key_model;
    bool _hub_connected = false;
    // The hand that pans while the middle button is held.
    TGraphicsBase _pan_hand;
    QCursor _cursor_before_pan;
    bool _panning = false;
    // The widget the last Tab or Shift+Tab press was meant for. Its release
    // walks the selection only when that was the canvas: a Tab that moved the
    // keyboard from a field onto the canvas is released there, and is no walk.
    QPointer<QWidget> _tab_press_target;
    // A Tab is on its way from this filter to the window's switch of its panels.
    bool _forwarding_tab = false;
    // Escape acts on the canvas only on the release of a press the canvas had:
    // the release of an Escape that closed a menu or a dialog, or abandoned a
    // field's text, comes to the canvas afterwards and is none of its business.
    bool _escape_on_canvas = false;
    QPointer<QWidget> _last_pressed;
    void _note_press(QObject* pressed);
};
