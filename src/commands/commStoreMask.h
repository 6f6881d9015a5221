/*
 * Declares an undo command that holds both mask states in full, so undo and redo have nothing to
 * recompute.
 */
#pragma once

#include "rendering/TStrokesGroup.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QUndoCommand>

class vGLWidget;

// Swaps a group's mask map picture and rectangle.
class commStoreMask : public QUndoCommand
{
public:
    commStoreMask(const QString& text, const QRect& rectBefore, const QImage& before, const QRect& rectAfter,
                  const QImage& after, const TStrokesGroup& group, vGLWidget* view);
    ~commStoreMask() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    void apply(const QRect& rect, const QImage& image);

    vGLWidget* _view;
    TStrokesGroup _group;
    QRect _rect_before;
    QImage _before;
    QRect _rect_after;
    QImage _after;
    // Taken from the view at construction and reselected after both undo and redo; stays empty
    // when there is no view.
    QList<TGraphicsBase> _selection;
};
