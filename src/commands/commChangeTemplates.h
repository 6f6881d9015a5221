#pragma once

#include "rendering/TStrokesGroup.h"

#include <QList>
#include <QMap>
#include <QUndoCommand>

class vGLWidget;

// Gives each form its own copies of a set of templates (a gallery item);
// undo gives the forms back the very objects they held.
class commChangeTemplates : public QUndoCommand
{
public:
    commChangeTemplates(const QString& text, const QList<TStrokesGroup>& forms, const QList<TGraphicsBase>& templates,
                        vGLWidget* view);
    ~commChangeTemplates() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    [[maybe_unused]] vGLWidget* _view;
    QList<TStrokesGroup> _forms;
    QList<TGraphicsBase> _templates;
    QMap<unsigned int, QList<TGraphicsBase>> _former;
};
