#pragma once

#include "geometry/vCurve.h"
#include "templates/advanced/TFreeStrokesTemplate.h"

#include <QDomDocument>
#include <QDomElement>
#include <QUndoCommand>

// Re-draws a stretch of a template curve with a piece drawn on the canvas:
// the piece replaces the curve between two parameters, or, without a second
// parameter, is joined to the curve at the first.
class commEditCurveTmpl : public QUndoCommand
{
public:
    commEditCurveTmpl(const QString& text, const vCurve& curve, const vCurve& piece, double t1, double t2,
                      const TFreeStrokesTemplate& freeTemplate);
    ~commEditCurveTmpl() override;

    void redo() override;
    void undo() override;
    int id() const override;

private:
    vCurve _curve;
    vCurve _piece;
    double _t1;
    double _t2;
    TFreeStrokesTemplate _template;
    QDomDocument _doc;
    QDomElement _before;
};
