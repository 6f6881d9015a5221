#pragma once

#include "model/TGraphicsGroup.h"
#include "model/vDocument.h"

#include <QOpenGLWidget>

// The document view.
class vGLWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit vGLWidget(QWidget* parent = nullptr);
    ~vGLWidget() override;

    // Shows the document; the selection is emptied.
    void installDocument(const vDocument& document);
    const vDocument& document() const { return _document; }
    // With false the view's own selection group; with true a new group of the
    // selected objects without those whose owner is selected too.
    TGraphicsGroup selection(bool topmost) const;
    // True when exactly one object is selected; it is then the selection group's first child.
    bool hasSelectedObject() const;

private:
    vDocument _document;
    TGraphicsGroup _selection;
};
