#pragma once

#include "model/StorageData.h"
#include "rendering/TFreeMesh.h"
#include "templates/advanced/FormGeneratorData.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QTransform>
#include <QUndoCommand>

class vGLWidget;

// Gives a free mesh the form a generator made, with the generator's settings
// stored on the mesh under its type code. Undo and redo read the whole mesh
// back and select again what was selected when the form was first applied.
class commApplyFormData : public QUndoCommand
{
public:
    commApplyFormData(const QString& text, TFreeMesh& mesh, FormGeneratorData& form, const QString& settings,
                      const QTransform& transform, int type, vGLWidget* view);
    ~commApplyFormData() override;

    void undo() override;
    void redo() override;
    int id() const override;

private:
    void _restore(const QDomElement& state, StorageData& storage);

    TFreeMesh _mesh;
    FormGeneratorData _form;
    QString _settings;
    qint32 _type;
    vGLWidget* _view;
    QList<TGraphicsBase> _selection;
    QDomDocument _doc;
    QDomElement _before;
    QDomElement _after;
    // The contexts the snapshots were written with: reading through them
    // gives the mesh back its own templates rather than new copies.
    StorageData _before_storage;
    StorageData _after_storage;
    bool _applied = false;
};
