#pragma once

#include "model/TLrSection.h"
#include "templates/TPict.h"

#include <QUndoCommand>

class vGLWidget;

// Gives a layer section a new source picture; undo gives it back what it had,
// an inherited picture included: such a section inherits again.
class commChangeSourcePict : public QUndoCommand
{
public:
    // `flag` is the caller's and changes nothing here.
    commChangeSourcePict(const QString& text, const TLrSection& section, const TPict& picture, vGLWidget* view,
                         bool flag);
    ~commChangeSourcePict() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    [[maybe_unused]] vGLWidget* _view;
    TLrSection _section;
    // The picture the section showed, perhaps its owner's or the document's.
    TPict _old;
    // The section's own picture; null when it inherited.
    TPict _own;
    TPict _new;
    [[maybe_unused]] bool _flag;
};
