// The window's answer to a colour swatch of the panels: the colour dialog
// next to the swatch, and the chosen colour as the templates' stroke colour.

#include "app/MainWindow.h"
#include "commands/commSetProperty.h"
#include "commands/vProperties.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QColorDialog>
#include <QDockWidget>

namespace {

constexpr unsigned int StrokeColor = 0x2040000u;
constexpr int LayersPanel = 1;
constexpr int PropertiesPanel = 2;

QString editColorText()
{
    return QStringLiteral("edit %1").arg(vProperties::compositeCaption(StrokeColor).toLower());
}

} // namespace

bool MainWindow::_choose_color(int panel, const QPoint& panel_pos, QVariant& value)
{
    QPoint at(0, 0);
    if (panel == LayersPanel && _layers_dock)
        at = _layers_dock->mapToGlobal(panel_pos);
    else if (panel == PropertiesPanel && _properties_dock)
        at = _properties_dock->mapToGlobal(panel_pos);
    QColorDialog dialog;
    // The stored colour keeps its alpha, so the user may choose one.
    dialog.setOption(QColorDialog::ShowAlphaChannel, true);
    dialog.move(at);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = QVariant::fromValue<uint>(dialog.selectedColor().rgba());
    return true;
}

void MainWindow::_change_color_request(const TGraphicsBase& object, int panel, const QPoint& panel_pos)
{
    QVariant value;
    if (!_choose_color(panel, panel_pos, value) || object.isNull())
        return;
    _view->execute(new commSetProperty(editColorText(), 0, StrokeColor, value, {object}, _view, false), true);
}

void MainWindow::_change_colors_request(const QList<TGraphicsBase>& objects, int panel, const QPoint& panel_pos)
{
    QVariant value;
    if (!_choose_color(panel, panel_pos, value))
        return;
    // The templates new strokes start from are no part of the document and
    // change without a step of the history.
    const TGraphicsPersistent defaults = vEnvironment::instance()->defaultStrokes();
    QList<TGraphicsBase> remaining;
    for (const TGraphicsBase& object : objects) {
        if (object.isNull())
            continue;
        const TGraphicsBase owner = object->owner();
        if (owner.isNull() ? defaults.isNull() : owner.data() == defaults.data())
            object->setPropertyVariant(StrokeColor, value);
        else
            remaining.append(object);
    }
    if (remaining.isEmpty()) {
        emit vEnvironment::instance()->updateWorkspace();
        return;
    }
    _view->execute(new commSetProperty(editColorText(), 0, StrokeColor, value, remaining, _view, false), true);
}
