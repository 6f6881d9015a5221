#pragma once

#include "commands/CurveSnapshot.h"
#include "geometry/vCurve.h"

#include <QDomDocument>
#include <QUndoCommand>

class vGLWidget;

// Adds a node in the middle of a curve piece: a straight piece becomes a
// cubic with two handles and no new node; any other piece is split by a new
// smooth node at t.
class commDivideSeg : public QUndoCommand
{
public:
    commDivideSeg(const QString& text, const vCurve& curve, int segment, double t, vGLWidget* view,
                  QUndoCommand* parent = nullptr);
    ~commDivideSeg() override;

    void redo() override;
    void undo() override;
    int id() const override;

    int segmentIndex() const { return _segment; }

private:
    vCurve _curve;
    int _segment;
    double _t;
    [[maybe_unused]] vGLWidget* _view;
    QDomDocument _doc;
    CurveSnapshot _before;
    bool _taken = false;
};
