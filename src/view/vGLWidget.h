#pragma once

#include "model/TGraphicsGroup.h"
#include "model/vDocument.h"
#include "templates/TPict.h"
#include "view/vBackground.h"

#include <QList>
#include <QOpenGLWidget>
#include <QString>

class QPainter;
class QRect;
class QUndoCommand;
class QUndoStack;
class vAbstractTool;
class vxGraphics;

// The document view.
class vGLWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    // Bit values of the widget flags.
    enum GLWidgetsFlag {
        RulerCornerHighlight = 1,
        WorkspaceControlsOverlay = 2,
        RenderProgressBar = 4,
        FromImage1 = 8,
        FromImage2 = 16,
        FitDocument = 32,
    };

    explicit vGLWidget(QWidget* parent = nullptr, unsigned int flags = 0);
    ~vGLWidget() override;

    // Shows the document; the selection, the controls and the undo stack are
    // emptied, and the hub hears documentInstalled and modelChanged.
    void installDocument(const vDocument& document);
    // Puts the other document's model first into this document's model, as
    // one undo step.
    void insertFromDocument(const vDocument& document);
    const vDocument& document() const { return _document; }
    // The root of the installed document's object tree.
    TGraphicsBase model() const;
    // The change passes over the document, the selection group and the controls.
    void updateModel();

    // The single entry of every reversible edit: pushes the command (the
    // stack owns it and runs its redo once).
    void execute(QUndoCommand* command, bool notify);
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    QUndoStack* undoStack() const { return _undo_stack; }
    // The document differs from its saved state.
    bool hasChanges() const { return _has_changes; }
    void setHasChanges(bool changes) { _has_changes = changes; }
    // Clears the guard of a paint that was cut short.
    void resetPaintGuard() { _painting = false; }
    void zoomToFit();
    // The picture drawn in place of the section's source picture; a null
    // picture clears it.
    void setBackgroundPict(const TPict& picture);
    const TPict& backgroundPict() const { return _background_pict; }

    vBackground background;

    // With false the view's own selection group; with true a new group of the
    // selected objects without those whose owner is selected too.
    TGraphicsGroup selection(bool topmost) const;
    // True when exactly one object is selected; it is then the selection group's first child.
    bool hasSelectedObject() const;
    // Rebuilds the selection group from the document's selected objects.
    bool fetchSelection() const;
    void setSelection(const QList<TGraphicsBase>& objects, bool notify);
    // Removes the overlay controls of one type code.
    void clearControls(unsigned int type);

    void setTool(const vAbstractTool& tool);
    vAbstractTool tool() const;

    // Device pixels per scene unit.
    double scale() const;
    // The part of the scene the view shows.
    QRectF sceneRect() const;
    QPointF sceneMousePos();

    unsigned int widgetFlags() const { return _widget_flags; }
    void setWidgetFlags(unsigned int flags);
    void drawRuler(QPainter* painter, const QRect& rect);

public slots:
    void executeStoreUndoData(const QString& text, int id, const QList<TGraphicsBase>& objects);
    void setSelected(const vxGraphics& object, bool select, bool notify);
    void unselectAll(bool notify);
    void zoomTranslateRect(const QRectF& rect);

signals:
    void viewPointChanged();

private slots:
    void _set_has_changes();

private:
    vDocument _document;
    TGraphicsGroup _controls;
    TGraphicsGroup _selection;
    QUndoStack* _undo_stack;
    QString _current_command_text;
    QList<TGraphicsBase> _retired_tools;
    unsigned int _widget_flags;
    TGraphicsBase _tool;
    bool _has_changes = false;
    bool _painting = false;
    TPict _background_pict;
    QTransform _view_transform;
};
