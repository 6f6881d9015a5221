#pragma once

#include "model/TGraphicsGroup.h"
#include "tools/vAbstractTool.h"
#include "view/vSelectionFrame.h"

#include <QList>
#include <QPointF>
#include <QTransform>

// The default canvas tool: a click selects the object under the pointer
// (Shift adds it), a drag on an object moves it or the selection with one
// undo step, a drag on empty canvas selects by rubber band or, with Alt, by
// lasso. A click on a curve of the selected form, or anywhere while a curve
// is selected, opens that curve in the node editor; while the editor is
// open the band and the lasso pick nodes instead of objects.
class SelectionToolData : public AbstractToolData
{
    Q_OBJECT

public:
    explicit SelectionToolData(vGLWidget* view);
    ~SelectionToolData() override;

    void controlActivated() override;
    void controlDeactivated() override;
    void holdSelf() override;
    void releaseSelf() override;
    GraphicsData* createData() const override;
    bool canAcceptDrag(QGraphicsSceneMouseEvent* event) override;
    void beginDrag(QGraphicsSceneMouseEvent* event) override;
    void drag(QGraphicsSceneMouseEvent* event) override;
    void endDrag(QGraphicsSceneMouseEvent* event) override;
    bool canAcceptClick(QGraphicsSceneMouseEvent* event) override;
    void click(QGraphicsSceneMouseEvent* event) override;
    bool keyPressed(QKeyEvent* event) override;
    void keyReleased(QKeyEvent* event) override;

    // The single selected form where its drawn strokes cover the point, else
    // the object under the point within 25 scene units; the flag changes
    // nothing.
    bool findHitObject(const QPointF& point, TGraphicsBase& out, bool click);
    void _append_selection(const QList<TGraphicsBase>& candidates);
    void _translate_selection(const QPointF& offset, TGraphicsGroup& objects);
    // Opens the node editor on the curve of the selection under the click;
    // true when the click is used up.
    bool _click_to_free_curve(const QPointF& point, bool replace);

    bool isFrameDrag() const { return _frame_flag; }
    bool isCancelled() const { return _cancelled; }
    const vSelectionFrame& selectionFrame() const { return _frame; }
    const TGraphicsGroup& movedObjects() const { return _moved; }
    const QTransform& translation() const { return _translation; }
    bool cloneCursorShown() const { return _clone; }

private:
    void _show_cursor(bool clone);

    TGraphicsPersistent _self;
    bool _clone = false;
    QPointF _last_pos;
    QPointF _press_pos;
    bool _frame_flag = false;
    bool _cancelled = false;
    vSelectionFrame _frame;
    TGraphicsBase _click_target;
    TGraphicsBase _drag_target;
    TGraphicsGroup _moved;
    QTransform _translation;
    bool _curve_edit = false;
};

// The free mesh that is the object or holds it; false when none is found.
bool findOwnerMesh(const TGraphicsBase& object, TGraphicsBase& out);
