#pragma once

#include "model/TGraphicsBase.h"

#include <QCursor>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <memory>

class QMouseEvent;
class QWidget;
class vAbstractTool;
class vGLWidget;

// Base of every canvas tool and on-canvas control. A QObject, so that tools
// have slots connected by name and the "tool_type" property that numbers
// them; and a graphic object, so that the view shares them through handles,
// draws them over the document and hands them its input through the
// object model's acceptor operations.
class AbstractToolData : public QObject, public GraphicsBaseData
{
    Q_OBJECT

public:
    // The numbers tools and controls answer from objectType.
    enum ToolNumber : unsigned int {
        HandTool = 0,
        SelectionTool = 1,
        MaskBrushTool = 2,
        FormCreatorTool = 3,
        PencilTool = 4,
        LassoMaskTool = 5,
        RulerTool = 6,
        ZoomTool = 7,
        MaskFillerTool = 8,
        SelectionControl = 0x1001001,
        SelectionFrame = 0x1001002,
        TransformControl = 0x1001003,
        CurveEditControl = 0x1001004,
        AllocationControl = 0x1001005,
    };

    explicit AbstractToolData(vGLWidget* view);
    ~AbstractToolData() override;

    // The "tool_type" property; 0 when it is not set.
    unsigned int objectType() const override;
    virtual QWidget* getToolPanel();
    void controlActivated() override;
    void controlDeactivated() override;
    // Hooks for keeping a tool alive while nothing else holds it.
    virtual void holdSelf();
    virtual void releaseSelf();

    // Appends the tool at the end of the chain of attached tools.
    void attachTool(const vAbstractTool& tool);
    const TGraphicsBase& attachedTool() const { return _attached_tool; }

    vGLWidget* view() const { return _view; }
    const QCursor& toolCursor() const { return _tool_cursor; }
    const QCursor& savedViewCursor() const { return _saved_view_cursor; }

    void _store_mouse_event(const QMouseEvent* event);
    // A new event built from the stored one.
    std::unique_ptr<QMouseEvent> _restore_mouse_event() const;
    void _simulate_mouse_move(QMouseEvent* event);
    void _check_mouse_hover(QMouseEvent* event);

    // Per axis, how far the point lies beyond the rectangle's edges (negative
    // before the left or top edge, positive past the right or bottom edge).
    static QPointF screenOvershoot(const QRectF& rect, const QPointF& point);

    // The tool under the pointer; nothing in the system sets it.
    static TGraphicsPersistent _hovered_tool;
    static bool _has_hovered_tool;

    const QTimer& autoScrollTimer() const { return _auto_scroll_timer; }

protected:
    void setToolCursor(const QCursor& cursor) { _tool_cursor = cursor; }
    void setSavedViewCursor(const QCursor& cursor) { _saved_view_cursor = cursor; }

private slots:
    void _validate_screen_view();

private:
    struct StoredMouseEvent
    {
        QEvent::Type type = QEvent::None;
        QPoint localPos;
        QPoint screenPos;
        Qt::MouseButton button = Qt::NoButton;
        Qt::MouseButtons buttons = Qt::NoButton;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };

    vGLWidget* _view;
    TGraphicsBase _attached_tool;
    QCursor _tool_cursor;
    QCursor _saved_view_cursor;
    StoredMouseEvent _stored_mouse_event;
    // Drives the scrolling of the view while the pointer is outside it.
    QTimer _auto_scroll_timer;
};

// Handle of a tool: one pointer to the tool's graphic part.
class vAbstractTool : public TGraphicsBase
{
public:
    vAbstractTool() noexcept = default;
    vAbstractTool(const vxGraphics& other) : TGraphicsBase(other) {}
    explicit vAbstractTool(AbstractToolData* tool) : TGraphicsBase(tool) {}

    // The tool, or null when the handle holds no tool.
    AbstractToolData* tool() const { return dynamic_cast<AbstractToolData*>(_d); }
};

Q_DECLARE_METATYPE(vAbstractTool)
