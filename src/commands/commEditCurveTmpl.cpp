/*
 * Applies a drawn piece to a template curve and asks the template to render again. The curve is
 * written to XML in the constructor, before any redo; undo reads that XML back, and redo applies
 * the same piece again.
 */
#include "commands/commEditCurveTmpl.h"

#include "commands/CommandIds.h"
#include "commands/CommandSnapshot.h"
#include "model/StorageData.h"

namespace {

// Nodes whose neighbouring pieces meet within this many degrees become smooth.
const double SmoothJoinDegrees = 30.0;

} // namespace

commEditCurveTmpl::commEditCurveTmpl(const QString& text, const vCurve& curve, const vCurve& piece, double t1,
                                     double t2, const TFreeStrokesTemplate& freeTemplate)
    : QUndoCommand(text), _curve(curve), _piece(piece), _t1(t1), _t2(t2), _template(freeTemplate),
      _doc(QStringLiteral("data"))
{
    StorageData storage;
    // The element belongs to _doc, which is a member so that it lives as long as the snapshot.
    _before = CommandSnapshot::write(_doc, QStringLiteral("curve_elm"), _curve, &storage);
}

commEditCurveTmpl::~commEditCurveTmpl() = default;

int commEditCurveTmpl::id() const
{
    return CommandIds::EditCurveTmpl;
}

void commEditCurveTmpl::redo()
{
    if (!_curve.isNull() && !_piece.isNull()) {
        // Parameters 0.2 and 0.6 replace the stretch between them; a _t2 of 0 or less means there
        // is no second parameter, and the piece is joined at _t1.
        if (_t2 > 0)
            _curve->insertCurveTo(_piece, _t1, _t2, true);
        else
            _curve->appendCurveTo(_piece, _t1, AppendCurveAuto);
        // Runs after the join, since the new neighbours decide which nodes become smooth.
        _curve->checkSmoothNodes(SmoothJoinDegrees);
        _curve->doChanged_s();
    }
    if (!_template.isNull())
        _template.setNeedRender(RenderSources);
}

void commEditCurveTmpl::undo()
{
    if (!_curve.isNull()) {
        StorageData storage;
        CommandSnapshot::restore(_before, _curve, &storage);
    }
    if (!_template.isNull())
        _template.setNeedRender(RenderSources);
}
