#pragma once

#include "commands/CurveSnapshot.h"
#include "geometry/vCurve.h"

#include <QDomDocument>
#include <QUndoCommand>

class vGLWidget;

// Inserts one node into a curve. A node put exactly on the first node of an
// open curve closes the curve instead, unless the creator turned that off.
class commAddNode : public QUndoCommand
{
public:
    commAddNode(const QString& text, const vCurve& curve, int index, const vNode& node, vGLWidget* view,
                QUndoCommand* parent = nullptr);
    ~commAddNode() override;

    void setCloseOnFirstNode(bool on) { _close_on_first = on; }
    void redo() override;
    void undo() override;
    int id() const override;

private:
    vCurve _curve;
    vNode _node;
    int _index;
    bool _taken = false;
    bool _close_on_first = true;
    [[maybe_unused]] vGLWidget* _view;
    QDomDocument _doc;
    CurveSnapshot _before;
};
