#pragma once

#include "model/TGraphicsBase.h"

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

    qint32 _id;
    vGLWidget* _view;
    QList<TGraphicsBase> _objects;
    QDomDocument _doc;
    QMap<unsigned int, QDomElement> _before;
    QMap<unsigned int, QDomElement> _after;
    QList<TGraphicsBase> _selection_before;
    QList<TGraphicsBase> _selection_after;
};
