/*
 * Supplies do-nothing bodies for the curve control's removal and clone methods: the bool ones
 * report that nothing was removed, and the command one hands its parent back.
 */
#include "tools/vCurveControl.h"
bool CurveControlData::removeCurve(QUndoCommand*) { return false; }
bool CurveControlData::removeCurve() { return false; }
QUndoCommand* CurveControlData::removeCurve(const TFreeMesh&, const vCurve&, QUndoCommand* parent) { return parent; }
bool CurveControlData::removeSelectedNodes() { return false; }
bool CurveControlData::_remove_selected_nodes(QUndoCommand*) { return false; }
#include "templates/advanced/TFreeStrokesTemplate.h"
void CurveControlData::_start_clone(const TFreeStrokesTemplate&) {}
