/*
 * Carries out one mask or wrinkle edit on a form and replays it from XML snapshots kept in a
 * single document. The first redo performs the edit between a "before" and an "after" snapshot;
 * later redos read "after" back, so the curve operations run only once. When a new shape comes
 * without a form, the first redo builds one around the curves and, given a section, adds it
 * through a nested commAddToModel, whose undo then takes the place of reading "before".
 */
#include "commands/commEditVectorMask.h"

#include "commands/CommandIds.h"
#include "commands/CommandSnapshot.h"
#include "commands/commAddToModel.h"
#include "model/StorageData.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

commEditVectorMask::commEditVectorMask(const QString& text, const vCurve& curve, MaskMode mode,
                                       const TLrSection& section, const TFreeMesh& form, vGLWidget* view)
    : QUndoCommand(text), _view(view), _section(section), _form(form), _mode(mode), _curve(curve)
{
}

// The list variant leaves _curve null, so only MaskNewShape and MaskRemove have an effect with it;
// the other modes skip their edit at the null test.
commEditVectorMask::commEditVectorMask(const QString& text, const QList<TGraphicsBase>& curves, MaskMode mode,
                                       const TLrSection& section, const TFreeMesh& form, vGLWidget* view)
    : QUndoCommand(text), _view(view), _section(section), _form(form), _mode(mode), _curve(TGraphicsBase()),
      _curves(curves)
{
}

commEditVectorMask::~commEditVectorMask() = default;

int commEditVectorMask::id() const
{
    return CommandIds::EditVectorMask;
}

void commEditVectorMask::write(const char* name)
{
    QDomElement root = _doc.documentElement();
    // A DOM document holds one root element and starts without any, so the first snapshot creates
    // the root that both snapshots share.
    if (root.isNull()) {
        root = _doc.createElement(QStringLiteral("data"));
        _doc.appendChild(root);
    }
    // An earlier snapshot of the same name is dropped first, because readers take the first child
    // with that name and would otherwise get the stale one.
    QDomElement old = root.firstChildElement(QLatin1String(name));
    if (!old.isNull())
        root.removeChild(old);
    QDomElement element = _doc.createElement(QLatin1String(name));
    root.appendChild(element);
    // Pictures too: a template's own pictures must survive an undo.
    StorageData storage;
    _form->writeData(element, _doc, &storage);
}

void commEditVectorMask::read(const char* name)
{
    const QDomElement element = _doc.documentElement().firstChildElement(QLatin1String(name));
    // Without a snapshot of that name the form stays as it is.
    if (element.isNull())
        return;
    StorageData storage;
    _form->readData(element, &storage);
    _form->doChanged_s();
}

// Mask and wrinkle edits are built again from the templates' source lines:
// wrinkles bend those, and a vector mask without a soft edge cuts them.
// Neither a snapshot read back nor an appended wrinkle flags a step itself.
void commEditVectorMask::flagRender()
{
    _form->setNeedRender(RenderSources);
}

void commEditVectorMask::redo()
{
    // Only the first run can build a form. It stays in _form afterwards, so later redos put the
    // same object back into the section.
    if (!_run && _form.isNull() && _mode == MaskNewShape) {
        // Uniting with a null rectangle gives the other rectangle, so the bounds cover just the
        // curves that exist.
        QRectF bounds = _curve.isNull() ? QRectF() : _curve->boundingRect();
        for (const TGraphicsBase& curve : qAsConst(_curves)) {
            if (!curve.isNull())
                bounds |= curve->boundingRect();
        }
        // Leaves a margin of 10 on each side: curves spanning 100 by 50 at (40, 20) give a form of
        // 120 by 70 at (30, 10).
        _form = TFreeMesh(QRectF(bounds.x() - 10, bounds.y() - 10, bounds.width() + 20, bounds.height() + 20));
        const TGraphicsPersistent strokes = vEnvironment::instance()->cloneDefaultStrokes();
        if (!strokes.isNull()) {
            if (TObjects::isStrokesTemplate(strokes->objectType()))
                _form->addTemplate(TStrokesTemplate(strokes));
            else if (TObjects::isStrokesGroup(strokes->objectType()))
                _form->addTemplates(TGraphicsGroup(strokes)->children(), false);
        }
        _form->setDisplayListDirty(true);
        _form->doChanged_s();
        _form->setMaskEnabled(false);
        if (!_form->isTransparentMask()) {
            _form->setTransparentMask(true);
            vEnvironment::instance()->_need_render = true;
            _form->clearMaskRect();
            _form->setNeedRender(RenderContinuity);
        }
        if (!_section.isNull())
            _add_step.reset(new commAddToModel(QStringLiteral("create layer"), _section, _form, _view));
    }
    if (_form.isNull())
        return;
    // The add step exists only for a form built here, and it runs on every redo, before the mask
    // is edited or read back.
    if (_add_step)
        _add_step->redo();
    _form->clearMaskRect();

    if (_run) {
        read("after");
        flagRender();
    } else {
        write("before");
        switch (_mode) {
        case MaskAdd:
            if (!_curve.isNull()) {
                _form->addVectorMask(_curve);
                _curve->setOwner(_form);
            }
            break;
        case MaskCut:
            if (!_curve.isNull()) {
                _form->subVectorMask(_curve);
                _curve->setOwner(_form);
            }
            break;
        case MaskNewShape:
            if (!_curve.isNull()) {
                // A single curve is brought to direction 1 before it is appended, and one with
                // fewer than two nodes is left out. Curves given as a list are passed on as they
                // run.
                if (_curve->clockWise() != 1)
                    _curve->reverse();
                if (_curve->nodesCount() >= 2)
                    _form->appendVectorMask(_curve);
            }
            if (!_curves.isEmpty())
                _form->appendVectorMask(_curves);
            _form->vectorMaskIntf()->updateVectorMask();
            break;
        case MaskRemove: _form->clearVectorMask(); break;
        case MaskWrinkle:
            if (!_curve.isNull()) {
                _form->appendWrinkle(_curve);
                _curve->setOwner(_form);
            }
            break;
        default: break;
        }
        // Comes before the "after" snapshot, so that a later redo reads back the form as it stood
        // once validated.
        _form.validateFormRect();
        write("after");
        _form->doChanged_s();
        _run = true;
        // A cut from an empty mask, or an outline that adds nothing, leaves
        // no step in the history.
        const QDomElement root = _doc.documentElement();
        // With an add step the command stays in the history even if both snapshots match, since
        // adding the form is a change in itself.
        if (!_add_step
            && CommandSnapshot::sameContent(root.firstChildElement(QStringLiteral("before")),
                                            root.firstChildElement(QStringLiteral("after"))))
            setObsolete(true);
        else
            flagRender();
    }
    if (_view) {
        _view->unselectAll(false);
        _view->setSelected(_form, true, true);
    }
    emit vEnvironment::instance()->startRender();
}

void commEditVectorMask::undo()
{
    if (_form.isNull() || !_run)
        return;
    // A form made by this command leaves the model as a whole, so its mask needs no reading back;
    // the next redo adds the form again and reads "after".
    if (_add_step) {
        _add_step->undo();
    } else {
        read("before");
        flagRender();
        if (_view) {
            _view->unselectAll(false);
            _view->setSelected(_form, true, true);
        }
    }
    _form->clearMaskRect();
    emit vEnvironment::instance()->startRender();
}
