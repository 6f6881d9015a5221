#pragma once

#include "model/TGraphicsBase.h"
#include "model/TGraphicsPersistent.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QUndoCommand>

class vGLWidget;

// Records whole objects as XML before an editor changes them in place, and
// puts them back on undo. Pushed before the change: its first run takes the
// before-snapshots, its first undo the after-snapshots.
class commEditProperties : public QUndoCommand
{
public:
    // Templates edited under this id are recorded through the forms that hold them.
    static constexpr int FormsOfTemplatesId = 16;

    commEditProperties(const QString& text, int id, const QList<TGraphicsBase>& objects, vGLWidget* view);
    ~commEditProperties() override;

    void undo() override;
    void redo() override;
    int id() const override;

private:
    void _store_redo();
    void _restore(const QMap<unsigned int, QDomElement>& states,
                  const QMap<unsigned int, TGraphicsPersistent>& objects);

    qint32 _id;
    vGLWidget* _view;
    QList<TGraphicsBase> _objects;
    QDomDocument _doc;
    QMap<unsigned int, QDomElement> _before;
    QMap<unsigned int, QDomElement> _after;
    // Every object written into the snapshots, by object id. A restore reads
    // into these same objects rather than making new ones, so that handles
    // held elsewhere (the selection, the panels, other commands) and the
    // object ids stay those of the document.
    QMap<unsigned int, TGraphicsPersistent> _before_objects;
    QMap<unsigned int, TGraphicsPersistent> _after_objects;
    QList<TGraphicsBase> _selection_before;
    QList<TGraphicsBase> _selection_after;
};
