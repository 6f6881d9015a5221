// Loose curves placed into the document: as a new free-curve template in a
// form, or as the vector mask of a form. The SVG import and the paste of
// exchange text from the clipboard both end here.

#include "project/vProjectHandler.h"

#include "commands/commAddToModel.h"
#include "commands/commChangeObject.h"
#include "commands/commEditVectorMask.h"
#include "model/TGraphicsGroup.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/advanced/TFreeCurveStrokesTemplate.h"
#include "tools/MaskMode.h"
#include "view/vGLWidget.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const unsigned int FreeMeshType = 0x1004101;
const QString ImportCaption = QStringLiteral("Import");
const QString PasteMaskText = QStringLiteral("paste mask");
// How far a form made for pasted mask curves reaches past them, in points.
const double MaskFormMargin = 10.0;

// The rectangle a drawing is scaled into its form's unit square from. A flat
// drawing (a straight line, one point) has no extent to divide by along one
// side or both: that side is given the other side's extent (one point when
// both are flat), centred on the drawing, so the curves land in the middle of
// the square instead of nowhere.
QRectF spanOf(QRectF bounds)
{
    bounds = bounds.normalized();
    const double flat = 1e-9;
    double w = bounds.width();
    double h = bounds.height();
    if (w <= flat && h <= flat)
        w = h = 1.0;
    else if (w <= flat)
        w = h;
    else if (h <= flat)
        h = w;
    const QPointF centre = bounds.center();
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

// Maps the rectangle onto the unit square of template coordinates.
QTransform toUnitSquare(const QRectF& rect)
{
    return QTransform(1.0 / rect.width(), 0, 0, 1.0 / rect.height(), -rect.left() / rect.width(),
                      -rect.top() / rect.height());
}

// The rectangle of `rect`'s proportions that just fits inside `page`, centred
// on it: a drawing brought onto the page is scaled alike in both directions,
// so a circle stays a circle.
QRectF fittedInside(const QRectF& rect, const QRectF& page)
{
    const QRectF span = spanOf(rect);
    const double scale = std::min(page.width() / span.width(), page.height() / span.height());
    if (!std::isfinite(scale) || !(scale > 0))
        return page;
    QRectF fitted(0, 0, span.width() * scale, span.height() * scale);
    fitted.moveCenter(page.center());
    return fitted;
}

// Runs steps made of several commands as one undo entry: redo in order, undo
// in reverse.
class StepSequence : public QUndoCommand
{
public:
    explicit StepSequence(const QString& text) : QUndoCommand(text) {}
    void append(QUndoCommand* step) { _steps.emplace_back(step); }
    void redo() override
    {
        for (auto& step : _steps)
            step->redo();
    }
    void undo() override
    {
        for (auto it = _steps.rbegin(); it != _steps.rend(); ++it)
            (*it)->undo();
    }

private:
    std::vector<std::unique_ptr<QUndoCommand>> _steps;
};

} // namespace

void vProjectHandler::_paste_curves(const QList<TGraphicsBase>& curves, const TLrSection& section,
                                    const TFreeMesh& mesh, const QString& text)
{
    if (!_view || curves.isEmpty())
        return;
    const bool newForm = mesh.isNull();
    // Without a form the new one goes into the section; without either there
    // is nowhere to put the curves.
    if (newForm && (section.isNull() || !TObjects::isSection(section->objectType())))
        return;

    const TGraphicsGroup group(curves);
    TFreeMesh form = mesh;
    if (newForm) {
        form = TFreeMesh(spanOf(group->boundingRect()));
        group->applyTransform(toUnitSquare(spanOf(group->boundingRect())));
    } else {
        // Into a given form the drawing keeps its proportions: scaled alike in
        // both directions, it just fits the form and sits in its middle, and
        // only then goes into the form's template coordinates.
        const QRectF drawn = spanOf(group->boundingRect());
        const QRectF placed = fittedInside(drawn, form->boundingRect());
        group->applyTransform(toUnitSquare(drawn) * toUnitSquare(placed).inverted());
        group->applyTransform(form.meshToTemplTx());
    }

    const TFreeCurveStrokesTemplate drawing;
    drawing.appendImportedCurves(curves);
    drawing.setAveragind(0);
    drawing->setCaption(ImportCaption);
    drawing->doChanged_s();
    drawing.setNeedRender(RenderSources);

    const vDocument document = _view->document();
    const QRectF page = document.isNull() ? QRectF() : document->boundingRect();
    const bool fitToPage = !page.isEmpty() && !page.contains(form->boundingRect());

    QUndoCommand* command = nullptr;
    if (newForm) {
        // The new form is not in the document yet: fitting it is part of
        // adding it.
        if (fitToPage)
            form.setFormRect(fittedInside(form->boundingRect(), page));
        form->addTemplate(drawing);
        command = new commAddToModel(text, TGraphicsGroup(section), form, _view);
    } else if (fitToPage) {
        // The form's outline changes with the template's arrival, so that
        // undo takes both back.
        auto* sequence = new StepSequence(text);
        auto* outline = new commChangeObject(text, form, _view);
        form.setFormRect(fittedInside(form->boundingRect(), page));
        outline->endTransaction();
        sequence->append(outline);
        sequence->append(new commAddToModel(text, TGraphicsGroup(form), drawing, _view));
        command = sequence;
    } else {
        command = new commAddToModel(text, TGraphicsGroup(form), drawing, _view);
    }
    _view->execute(command, true);
    _view->setSelection(QList<TGraphicsBase>{form}, true);
}

void vProjectHandler::_paste_curves_as_mask(TLayer activeLayer, QList<TGraphicsBase> curves, QRectF brect)
{
    if (!_view || curves.isEmpty())
        return;
    QRectF source = brect;
    if (!(source.width() > 0 && source.height() > 0)) {
        source = QRectF();
        bool first = true;
        for (const TGraphicsBase& curve : curves) {
            if (curve.isNull())
                continue;
            const QRectF r = curve->boundingRect();
            source = first ? r : source.united(r);
            first = false;
        }
    }

    const TGraphicsBase selected = _view->hasSelectedObject() ? _view->selection(false)->childAt(0) : TGraphicsBase();
    const bool onForm = !selected.isNull() && selected->objectType() == FreeMeshType;
    QRectF reference;
    if (onForm) {
        reference = selected->boundingRect();
    } else {
        const vDocument document = _view->document();
        reference = document.isNull() ? QRectF() : document->boundingRect();
    }
    QRectF target = source;
    target.moveCenter(reference.center());

    // The drawing's bottom edge goes to the target's top: moved onto the
    // target and mirrored top to bottom. Both rectangles have one size, so the
    // map is affine and holds for a flat drawing too.
    const QTransform mirror(1, 0, 0, -1, target.left() - source.left(), target.top() + source.bottom());
    TGraphicsGroup(curves)->applyTransform(mirror);

    if (onForm) {
        const TFreeMesh form(selected);
        const TLrSection section(activeLayer);
        _view->execute(new commEditVectorMask(PasteMaskText, curves, MaskNewShape, section, form, _view), true);
        return;
    }
    if (activeLayer.isNull())
        return;

    const TFreeMesh form(target.adjusted(-MaskFormMargin, -MaskFormMargin, MaskFormMargin, MaskFormMargin));
    // The form gets copies of the default strokes: they stay the defaults for
    // the next form.
    const TGraphicsPersistent defaults = vEnvironment::instance()->defaultStrokes();
    if (!defaults.isNull()) {
        const unsigned int type = defaults->objectType();
        if (TObjects::isStrokesTemplate(type)) {
            form->addTemplate(TStrokesTemplate(defaults.clone()));
        } else if (TObjects::isStrokesGroup(type)) {
            form->addTemplates(TGraphicsGroup(defaults)->children(), true);
        }
    }
    form->appendVectorMask(curves);
    _view->execute(new commAddToModel(PasteMaskText, TGraphicsGroup(activeLayer), form, _view), true);
    _view->setSelection(QList<TGraphicsBase>{form}, true);
}
