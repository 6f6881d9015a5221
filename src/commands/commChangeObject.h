#pragma once

#include "model/TGraphicsBase.h"
#include "model/TGraphicsPersistent.h"

#include <QList>
#include <QMap>

#include <QDomDocument>
#include <QDomElement>
#include <QUndoCommand>

class vGLWidget;

// Wraps a change that someone else makes to one object in place: made before
// the change, it records the object; `endTransaction` records it after. Undo
// and redo put back one state or the other.
class commChangeObject : public QUndoCommand
{
public:
    commChangeObject(const QString& text, const TGraphicsBase& object, vGLWidget* view);
    ~commChangeObject() override;

    void endTransaction();
    void undo() override;
    void redo() override;
    int id() const override;

    const TGraphicsBase& object() const { return _object; }

private:
    void _restore(const QDomElement& state, const QMap<unsigned int, TGraphicsPersistent>& objects);

    TGraphicsBase _object;
    vGLWidget* _view;
    QDomDocument _doc;
    QDomElement _before;
    QDomElement _after;
    // The objects written into each snapshot, by object id: a restore reads
    // into them again, so that the object's parts stay the objects that
    // handles elsewhere (the selection among them) refer to.
    QMap<unsigned int, TGraphicsPersistent> _before_objects;
    QMap<unsigned int, TGraphicsPersistent> _after_objects;
    QList<TGraphicsBase> _selection;
    bool _ended = false;
    // The first redo comes with the push, when the change is already made.
    bool _pushed = false;
};
