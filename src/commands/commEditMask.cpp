#include "commands/commEditMask.h"

#include "geometry/vCurve.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "view/vGLWidget.h"

namespace {

QString textFor(const TStrokesGroup& form)
{
    return form.isNull() ? QStringLiteral("create layer") : QStringLiteral("edit mask");
}

void setMaskObjects(const TStrokesGroup& form, const QList<TGraphicsBase>& objects)
{
    const TGraphicsGroup& mask = form->maskObjects();
    if (mask.isNull())
        return;
    mask->clear();
    mask->append(objects);
    // Drawn again from the objects it now holds.
    form->setMaskObjects(mask);
}

} // namespace

commEditMask::commEditMask(const TLrSection& section, const TStrokesGroup& form, const TGraphicsBase& defaultStrokes,
                           const QPainterPath& path, const QPen& pen, const QBrush& brush, const QRectF& pictureRect,
                           const QTransform& sceneToImage, MaskMode mode, bool growForm, vGLWidget* view)
    : QUndoCommand(textFor(form)), _section(section), _form(form), _default_strokes(defaultStrokes), _path(path),
      _pen(pen), _brush(brush), _picture_rect(pictureRect), _scene_to_image(sceneToImage), _mode(mode),
      _grow_form(growForm), _view(view), _creates_form(form.isNull())
{
}

commEditMask::~commEditMask() = default;

void commEditMask::redo()
{
    if (_done_once) {
        if (_form.isNull())
            return;
        if (_creates_form && !_section.isNull())
            _section->addChild(_form);
        _form->setMaskEnabled(true);
        setMaskObjects(_form, _mask_after);
        emit vEnvironment::instance()->startRender();
        return;
    }
    _done_once = true;

    if (_form.isNull()) {
        // A new form needs a section to live in and an area to be sized to.
        const QRectF area = _path.boundingRect();
        if (_section.isNull() || area.isEmpty())
            return;
        TFreeMesh mesh(area);
        if (!_default_strokes.isNull() && TObjects::isStrokesGroup(_default_strokes->objectType())) {
            QList<TGraphicsBase> templates;
            for (const TGraphicsBase& child : TGraphicsGroup(_default_strokes)->children()) {
                if (!child.isNull() && TObjects::isStrokesTemplate(child->objectType()))
                    templates.append(child);
            }
            mesh->addTemplates(templates, true);
        }
        _form = mesh;
        _section->addChild(_form);
    }

    const TGraphicsGroup& mask = _form->maskObjects();
    if (!mask.isNull())
        _mask_before = mask->children();
    _enabled_before = _form->isMaskEnabled();

    QList<TGraphicsBase> after = _mode == MaskRemove ? QList<TGraphicsBase>() : _mask_before;
    QList<TGraphicsBase> painted;
    vCurve::convertPath(_scene_to_image.map(_path), painted, true, _pen.style() == Qt::NoPen ? QColor(0, 0, 0, 0)
                                                                                                : _pen.color(),
                        _brush.color(), 1.0);
    after += painted;
    _mask_after = after;

    _form->setMaskEnabled(true);
    setMaskObjects(_form, _mask_after);
}

void commEditMask::undo()
{
    if (_form.isNull())
        return;
    if (_creates_form) {
        if (!_section.isNull())
            _section->removeChild(_form);
    } else {
        setMaskObjects(_form, _mask_before);
        _form->setMaskEnabled(_enabled_before);
    }
    emit vEnvironment::instance()->startRender();
}
