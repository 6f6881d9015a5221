#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QUndoCommand>
#include <QVector>

class vGLWidget;

// Whether the masks of layer sections and strokes groups limit only their
// own strokes or hide what lies below them. Made before the switch, which
// someone else makes in place; `endTransaction` records the states after.
// Undo and redo put back one state or the other and have the strokes that
// the masks cover drawn anew.
class commSetMaskTransparent : public QUndoCommand
{
public:
    commSetMaskTransparent(const QString& text, const QList<TGraphicsBase>& objects, vGLWidget* view);
    ~commSetMaskTransparent() override;

    void endTransaction();
    // Whether any object's switch differs from when the command was made.
    bool changesAnything() const;

    void undo() override;
    void redo() override;
    int id() const override;

    // The switch of a section or strokes group; false for other kinds.
    static bool isTransparent(const TGraphicsBase& object);
    static void setTransparent(const TGraphicsBase& object, bool transparent);

private:
    void _apply(const QVector<bool>& states);

    QList<TGraphicsBase> _objects;
    vGLWidget* _view;
    QList<TGraphicsBase> _selection;
    QVector<bool> _before;
    QVector<bool> _after;
    bool _ended = false;
    // The first redo comes with the push, when the switch is already made.
    bool _pushed = false;
};
