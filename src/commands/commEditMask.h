#pragma once

#include "model/TLrSection.h"
#include "rendering/TStrokesGroup.h"
#include "tools/MaskMode.h"

#include <QBrush>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QTransform>
#include <QUndoCommand>

class vGLWidget;

// Paints an area into the raster mask of a form, or makes a new form masked
// by it. The mask of a form is the list of its mask objects: closed curves in
// the pixels of the form's source picture, each filled with its brush, later
// ones over earlier ones (black adds to the area, white cuts from it).
// Undo gives the form its former mask objects and mask switch back, or takes
// the new form out of its section again.
class commEditMask : public QUndoCommand
{
public:
    // `path` is in scene coordinates; `sceneToImage` maps them onto the
    // picture's pixels. Without a form the first redo makes one in `section`.
    commEditMask(const TLrSection& section, const TStrokesGroup& form, const TGraphicsBase& defaultStrokes,
                 const QPainterPath& path, const QPen& pen, const QBrush& brush, const QRectF& pictureRect,
                 const QTransform& sceneToImage, MaskMode mode, bool growForm, vGLWidget* view);
    ~commEditMask() override;

    void redo() override;
    void undo() override;

    // The form the command edits: the one given, or the one its first redo made.
    const TStrokesGroup& form() const { return _form; }
    bool createsForm() const { return _creates_form; }

private:
    TLrSection _section;
    TStrokesGroup _form;
    TGraphicsBase _default_strokes;
    QPainterPath _path;
    QPen _pen;
    QBrush _brush;
    QRectF _picture_rect;
    QTransform _scene_to_image;
    MaskMode _mode;
    bool _grow_form;
    vGLWidget* _view;
    bool _creates_form;
    bool _done_once = false;
    // The form's mask before the first redo.
    QList<TGraphicsBase> _mask_before;
    bool _enabled_before = false;
    // Its mask after it, for later redos.
    QList<TGraphicsBase> _mask_after;
};
