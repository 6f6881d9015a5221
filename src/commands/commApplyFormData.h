#pragma once

#include "rendering/TFreeMesh.h"
#include "templates/advanced/FormGeneratorData.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QTransform>
#include <QUndoCommand>

class vGLWidget;

// Gives a free mesh the form a generator made, with the generator's settings
// stored on the mesh under its type code.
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
    void _restore(const QDomElement& state);

    TFreeMesh _mesh;
    FormGeneratorData _form;
    QString _settings;
    QTransform _transform;
    qint32 _type;
    vGLWidget* _view;
    QDomDocument _doc;
    QDomElement _before;
    QDomElement _after;
    bool _applied = false;
};
