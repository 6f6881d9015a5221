#pragma once

#include "model/TLrSection.h"
#include "rendering/TStrokesGroup.h"
#include "tools/MaskMode.h"

#include <QBrush>
#include <QDomDocument>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QTransform>
#include <QUndoCommand>

#include <memory>

class commAddToModel;
class TFreeMesh;
class vGLWidget;

// Paints an area into the raster mask of a form, or makes a new form masked
// by it. The mask of a form is the list of its mask objects: closed curves in
// the pixels of the form's source picture, each filled with its brush, later
// ones over earlier ones (black adds to the area, white cuts from it); mode 4
// empties the list first, as a picture filled white.
// Undo gives the form back as it was, mask included, or takes the new form
// out of its section again.
class commEditMask : public QUndoCommand
{
public:
    // `path` is in scene coordinates; `sceneToImage` maps them onto the
    // picture's pixels, `pictureRect` is the picture in the scene. Without a
    // form the first redo makes one in `section`, filled from `source` (a
    // template, or a strokes group whose templates it takes).
    commEditMask(const TLrSection& section, const TStrokesGroup& form, const TGraphicsBase& source,
                 const QPainterPath& path, const QPen& pen, const QBrush& brush, const QRectF& pictureRect,
                 const QTransform& sceneToImage, MaskMode mode, bool growForm, vGLWidget* view);
    ~commEditMask() override;

    void redo() override;
    void undo() override;

    // The form the command edits: the one given, or the one its first redo made.
    const TStrokesGroup& form() const { return _form; }
    bool createsForm() const { return _add_step != nullptr; }

    void _store_mesh(const TFreeMesh& form, QDomDocument& doc);
    void _restore_mesh(const TFreeMesh& form, const QDomDocument& doc);
    void _check_mesh_bounding_rect(const QRectF& rect);

private:
    void setMask(const QList<TGraphicsBase>& objects);

    vGLWidget* _view;
    bool _run_marker = false;
    TLrSection _section;
    TStrokesGroup _form;
    TGraphicsBase _source;
    // Already in the picture's pixels.
    QPainterPath _path;
    QPen _pen;
    QBrush _brush;
    // The edit's scene bounds grown by 1 on every side.
    QRectF _rect;
    QRectF _picture_rect;
    QTransform _transform;
    MaskMode _mode;
    bool _grow;
    std::unique_ptr<commAddToModel> _add_step;
    QDomDocument _before;
    QDomDocument _after;
    bool _done = false;
    // The mask objects are no part of the form's XML.
    QList<TGraphicsBase> _mask_before;
    QList<TGraphicsBase> _mask_after;
};
