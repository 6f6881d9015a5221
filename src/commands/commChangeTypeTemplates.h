#pragma once

#include "model/TGraphicsBase.h"

#include <QList>
#include <QMap>
#include <QUndoCommand>

class vGLWidget;

// Converts templates to another kind in place: each becomes a new template
// of the kind that read the old one's settings; undo puts the old ones back.
class commChangeTypeTemplates : public QUndoCommand
{
public:
    commChangeTypeTemplates(const QString& text, const QList<TGraphicsBase>& templates, unsigned int type,
                            vGLWidget* view);
    ~commChangeTypeTemplates() override;

    void redo() override;
    void undo() override;
    int id() const override;

    // True when no template was of another kind that the factory could make.
    bool changesNothing() const { return _old_by_new.isEmpty(); }

private:
    vGLWidget* _view;
    QList<TGraphicsBase> _templates;
    QMap<unsigned int, TGraphicsBase> _old_by_new;
    QMap<unsigned int, TGraphicsBase> _new_by_old;
    // The old templates' own captions: taking a template back into its group
    // names it after its kind, and undo leaves the file as it was.
    QMap<unsigned int, QString> _old_captions;
};
