#pragma once

#include "model/TGraphicsGroup.h"
#include "model/vDocument.h"
#include "templates/TPict.h"
#include "view/vBackground.h"

#include <QOpenGLWidget>

class vxGraphics;

// The document view.
class vGLWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit vGLWidget(QWidget* parent = nullptr);
    ~vGLWidget() override;

    // Shows the document; the selection is emptied and the hub hears
    // documentInstalled and modelChanged.
    void installDocument(const vDocument& document);
    // Puts the other document's model first into this document's model.
    void insertFromDocument(const vDocument& document);
    const vDocument& document() const { return _document; }
    TGraphicsBase model() const;
    void updateModel();
    void zoomToFit();
    void setBackgroundPict(const TPict& picture);
    const TPict& backgroundPict() const { return _background_pict; }

    // With false the view's own selection group; with true a new group of the
    // selected objects without those whose owner is selected too.
    TGraphicsGroup selection(bool topmost) const;
    // True when exactly one object is selected; it is then the selection group's first child.
    bool hasSelectedObject() const;
    // Rebuilds the selection group from the selected flags of the document.
    bool fetchSelection();
    void setSelection(const QList<TGraphicsBase>& objects, bool notify);

    // The document differs from its saved state.
    bool hasChanges() const { return _has_changes; }
    void setHasChanges(bool changes) { _has_changes = changes; }
    // Clears the guard of a paint that was cut short.
    void resetPaintGuard() { _painting = false; }

    vBackground background;

public slots:
    void setSelected(const vxGraphics& object, bool select, bool notify);
    void unselectAll(bool notify = true);

private:
    vDocument _document;
    TGraphicsGroup _selection;
    TPict _background_pict;
    bool _has_changes = false;
    bool _painting = false;
};
