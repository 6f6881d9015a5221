/*
 * Paints a path into a form's mask objects, first making the form if there is none, or preparing
 * it if it has no children. The work happens in the first completed redo, which keeps the form's
 * XML and its mask list from before and after the edit. Later redos and undo write those states
 * back and paint nothing again. When the form had to be put into the section, an inner add command
 * is part of the step: redo runs it before the rest, and undo consists of it alone.
 */
#include "commands/commEditMask.h"

#include "commands/CommandSnapshot.h"
#include "commands/MaskPicture.h"
#include "commands/commAddToModel.h"
#include "geometry/vCurve.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "view/vGLWidget.h"

namespace {

const unsigned int FreeCurveTemplateType = 0x100110au;

bool isFreeMesh(const TGraphicsBase& object)
{
    return !object.isNull() && object->objectType() == 0x1004101u;
}

} // namespace

commEditMask::commEditMask(const TLrSection& section, const TStrokesGroup& form, const TGraphicsBase& source,
                           const QPainterPath& path, const QPen& pen, const QBrush& brush, const QRectF& pictureRect,
                           const QTransform& sceneToImage, MaskMode mode, bool growForm, vGLWidget* view)
    : QUndoCommand(form.isNull() || form->owner().isNull() ? QStringLiteral("create layer") : QStringLiteral("edit mask")),
      _view(view),
      _section(section), _form(form), _source(source), _path(sceneToImage.map(path)), _pen(pen), _brush(brush),
      _picture_rect(pictureRect), _transform(sceneToImage), _mode(mode), _grow(growForm)
{
    const QRectF bounds = path.boundingRect();
    // The extra unit gives a flat path an area as well: a horizontal line from 10,10 to 30,10
    // gives a rectangle at 9,9 of 22 by 2. A form made by redo starts with this rectangle.
    _rect = QRectF(bounds.x() - 1, bounds.y() - 1, bounds.width() + 2, bounds.height() + 2);
}

commEditMask::~commEditMask() = default;

void commEditMask::setMask(const QList<TGraphicsBase>& objects)
{
    // The group is refilled in place and handed back to the form; a form without a mask group is
    // left as it is.
    const TGraphicsGroup& mask = _form->maskObjects();
    if (mask.isNull())
        return;
    mask->clear();
    mask->append(objects);
    // Drawn again from the objects it now holds.
    _form->setMaskObjects(mask);
}

void commEditMask::redo()
{
    if (!_done) {
        // _run_marker is set for a form made here and for one without children. Such a form is
        // filled from the source below and stays hidden until its rectangle is settled.
        if (_form.isNull()) {
            if (_section.isNull() || _rect.isEmpty())
                return;
            _run_marker = true;
            _form = TFreeMesh(_rect);
        } else {
            _run_marker = _form->getChildsCount() == 0;
        }
        // A form of the document is snapshot before it is prepared, so that
        // undo gives it back as the user had it.
        if (_run_marker && !_form->owner().isNull() && isFreeMesh(_form)) {
            _store_mesh(TFreeMesh(_form), _before);
            _mask_before = _form->maskObjects().isNull() ? QList<TGraphicsBase>() : _form->maskObjects()->children();
        }
        if (_run_marker) {
            _form->setVisible(false);
            _form->doChanged_s();
            _form->setMaskEnabled(true);
            _form->setDisplayListDirty(true);
            if (!_source.isNull()) {
                // A source that is neither a template nor a group adds nothing, and the form is
                // prepared without templates.
                if (TObjects::isStrokesTemplate(_source->objectType()))
                    _form->addTemplate(TStrokesTemplate(_source));
                else if (TObjects::isStrokesGroup(_source->objectType()))
                    _form->addTemplates(TGraphicsGroup(_source)->children(), false);
            }
            if (_form->isTransparentMask()) {
                _form->setTransparentMask(false);
                vEnvironment::instance()->_need_render = true;
                _form->clearMaskRect();
                _form->setNeedRender(RenderContinuity);
            }
            // Only a form that is no part of the tree yet is added to the
            // section: an empty form the user already has would otherwise
            // be added twice, and taken out of the document by undo.
            if (!_section.isNull() && _form->owner().isNull())
                _add_step.reset(new commAddToModel(QStringLiteral("create layer"), _section, _form, _view));
        }
    }
    if (_form.isNull())
        return;
    // Runs on every redo, since undo takes the form out of the section.
    if (_add_step)
        _add_step->redo();

    // Painting a second time would stack the path on the mask again, so the stored result is
    // written back instead.
    if (_done) {
        if (isFreeMesh(_form))
            _restore_mesh(TFreeMesh(_form), _after);
        setMask(_mask_after);
        _form->setMaskEnabled(true);
        _form->clearMaskRect();
        if (_view)
            _view->setSelection(QList<TGraphicsBase>{_form}, false);
        emit vEnvironment::instance()->startRender();
        return;
    }

    // The document is already filled when an empty form was stored before its preparation; storing
    // it now would record the prepared state instead of the user's.
    if (_before.documentElement().isNull()) {
        if (isFreeMesh(_form))
            _store_mesh(TFreeMesh(_form), _before);
        _mask_before = _form->maskObjects().isNull() ? QList<TGraphicsBase>() : _form->maskObjects()->children();
    }
    _form->setMaskEnabled(true);
    _form->clearMaskRect();

    // The edit reaches the form's own mask: mode 4 starts from a picture
    // filled white, every other mode paints over what the mask holds.
    _mask_after = _mask_before;
    if (_mode == MaskRemove) {
        // A white sheet over the picture: the mask hides everything until
        // the path paints into it.
        const QRectF sheet = _transform.mapRect(_picture_rect);
        // Clearing this list loses nothing for undo, as _mask_before is a list of its own.
        _mask_after.clear();
        if (!sheet.isEmpty()) {
            QPainterPath whole;
            whole.addRect(sheet);
            MaskPicture::paint(_mask_after, whole, QBrush(Qt::white));
        }
    }
    QBrush brush = _brush;
    if (!brush.color().isValid())
        brush.setColor(Qt::black);
    MaskPicture::paint(_mask_after, _path, brush);

    const QRectF bounds = _form->boundingRect();
    if (isFreeMesh(_form)) {
        const TFreeMesh mesh(_form);
        const bool rect = mesh.isRectForm();
        // The rectangle is reconsidered for a form just prepared, or when the edit reaches past a
        // rectangular form in mode MaskAdd or MaskRemove, and it changes only if growing was asked
        // for. A form at 0,0 of 100 by 100 and an edit rectangle at 90,90 of 20 by 20 give 0,0 of
        // 110 by 110.
        if (_run_marker || (!bounds.contains(_rect) && rect && (_mode == MaskAdd || _mode == MaskRemove))) {
            if (_grow && rect) {
                const QRectF grown = _run_marker ? _rect : bounds.united(_rect);
                // Called before the form gets its new rectangle, because it needs the old one to
                // work out how the template curves must move.
                _check_mesh_bounding_rect(grown);
                _form->clearRendered();
                mesh.setFormRect(grown);
            }
            _form->setVisible(true);
            _form->doChanged_s();
        }
    } else if (_run_marker) {
        _form->setVisible(true);
        _form->doChanged_s();
    }
    setMask(_mask_after);
    _form->setMaskMapImage(QImage(), _transform.mapRect(_picture_rect));
    // Stored after the rectangle is set, so that a later redo brings back the grown form.
    if (isFreeMesh(_form))
        _store_mesh(TFreeMesh(_form), _after);
    _done = true;
    // An edit that leaves the form and its mask as they were makes no step.
    if (!_add_step && isFreeMesh(_form) && MaskPicture::sameObjects(_mask_before, _mask_after)
        && CommandSnapshot::sameContent(_before.documentElement(), _after.documentElement()))
        setObsolete(true);
}

void commEditMask::undo()
{
    // Without a completed redo there is no stored state to go back to.
    if (_form.isNull() || !_done)
        return;
    // Taking the form out is enough: the command still holds it, and the next redo adds it again
    // and writes the stored result over it.
    if (_add_step) {
        _add_step->undo();
        return;
    }
    if (isFreeMesh(_form))
        _restore_mesh(TFreeMesh(_form), _before);
    setMask(_mask_before);
    _form->clearMaskRect();
    if (_view)
        _view->setSelection(QList<TGraphicsBase>{_form}, false);
    emit vEnvironment::instance()->startRender();
}

void commEditMask::_store_mesh(const TFreeMesh& form, QDomDocument& doc)
{
    // A fresh document replaces whatever doc held, so that restoring finds just one mesh_data
    // element.
    doc = QDomDocument();
    QDomElement data = doc.createElement(QStringLiteral("data"));
    doc.appendChild(data);
    QDomElement element = doc.createElement(QStringLiteral("mesh_data"));
    data.appendChild(element);
    // Pictures are written as well: a template's own pictures would be
    // lost by the next undo otherwise.
    StorageData storage;
    form->writeData(element, doc, &storage);
}

void commEditMask::_restore_mesh(const TFreeMesh& form, const QDomDocument& doc)
{
    // A document that was never filled gives a null element here, and the form is left alone.
    const QDomElement element = doc.documentElement().firstChildElement(QStringLiteral("mesh_data"));
    if (element.isNull())
        return;
    StorageData storage;
    form->readData(element, &storage);
    form->setNeedRender(RenderSources);
    vEnvironment::instance()->_need_render = true;
    form->setNeedRender(RenderContinuity);
}

void commEditMask::_check_mesh_bounding_rect(const QRectF& rect)
{
    if (!isFreeMesh(_form))
        return;
    const TFreeMesh mesh(_form);
    const QRectF bounds = _form->boundingRect();
    if (bounds.contains(rect))
        return;
    // A form smaller than 1 by 1 counts as having no extent yet; uniting with it would stretch the
    // result to wherever it lies, so the wanted rectangle is taken as it is.
    const QRectF wanted = bounds.width() < 1 && bounds.height() < 1 ? rect : bounds.united(rect);
    // Read before setFormRect, while it still describes the old rectangle; the product below
    // applies it first and the new mapping second. If the old mapping subtracts 10 and the new one
    // 4, a curve point at 0 goes to 10 in the form and then to 6, so it stays put on the form.
    const QTransform before = mesh.meshToTemplTx().inverted();
    mesh.setFormRect(wanted);
    const QTransform after = mesh.meshToTemplTx();
    for (const TGraphicsBase& child : _form->children()) {
        if (child.isNull() || child->objectType() != FreeCurveTemplateType)
            continue;
        auto* strokes = dynamic_cast<StrokesTemplateData*>(child.data());
        // A template that has a source template is passed over, and its curves keep their
        // coordinates.
        if (!strokes || !strokes->sourceTemplate.isNull())
            continue;
        const TFreeStrokesTemplate free(child);
        for (const TGraphicsBase& curve : free.templateCurves()->children()) {
            if (curve.isNull())
                continue;
            curve->applyTransform(before * after);
            curve->doChanged_s();
            if (curve->checkChanges_s())
                curve->update_s();
        }
    }
}
