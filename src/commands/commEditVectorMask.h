#pragma once

#include "geometry/vCurve.h"
#include "model/TLrSection.h"
#include "rendering/TFreeMesh.h"
#include "tools/MaskMode.h"

#include <QDomDocument>
#include <QList>
#include <QUndoCommand>

#include <memory>

class commAddToModel;
class vGLWidget;

// Adds a curve to a form's vector mask (1), cuts it out (2), adds it as a new
// shape (3, making a form for it when there is none), clears the mask (4) or
// adds the curve as a wrinkle (10). Undo reads the form back as it was, or
// takes the new form out again.
class commEditVectorMask : public QUndoCommand
{
public:
    commEditVectorMask(const QString& text, const vCurve& curve, MaskMode mode, const TLrSection& section,
                       const TFreeMesh& form, vGLWidget* view);
    commEditVectorMask(const QString& text, const QList<TGraphicsBase>& curves, MaskMode mode,
                       const TLrSection& section, const TFreeMesh& form, vGLWidget* view);
    ~commEditVectorMask() override;

    void redo() override;
    void undo() override;
    int id() const override;

    const TFreeMesh& form() const { return _form; }

private:
    void write(const char* name);
    void read(const char* name);
    void flagRender();

    vGLWidget* _view;
    TLrSection _section;
    TFreeMesh _form;
    MaskMode _mode;
    vCurve _curve;
    QDomDocument _doc;
    std::unique_ptr<commAddToModel> _add_step;
    QList<TGraphicsBase> _curves;
    bool _run = false;
};
