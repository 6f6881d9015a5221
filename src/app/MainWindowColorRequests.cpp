// The window's answer to a colour swatch of the panels: the colour dialog
// next to the swatch, and the chosen colour as the templates' stroke colour.

#include "app/MainWindow.h"
#include "commands/commSetProperty.h"
#include "commands/vProperties.h"
#include "model/vEnvironment.h"
#include "view/vGLWidget.h"

#include <QColorDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

constexpr unsigned int StrokeColor = 0x2040000u;
constexpr int LayersPanel = 1;
constexpr int PropertiesPanel = 2;

QString editColorText()
{
    return QStringLiteral("edit %1").arg(vProperties::compositeCaption(StrokeColor).toLower());
}

// Where a window of the rectangle's size goes so that all of it is on the
// screen that holds the point: next to the point where it fits, pushed back
// inside that screen's free area where it would stick out.
QPoint onScreen(const QRect& wanted, const QPoint& point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return wanted.topLeft();
    const QRect area = screen->availableGeometry();
    QPoint place = wanted.topLeft();
    place.setX(std::max(area.left(), std::min(place.x(), area.right() + 1 - wanted.width())));
    place.setY(std::max(area.top(), std::min(place.y(), area.bottom() + 1 - wanted.height())));
    return place;
}

} // namespace

bool MainWindow::_choose_color(int panel, const QPoint& panel_pos, const TGraphicsBase& current, QVariant& value)
{
    QPoint at(0, 0);
    if (panel == LayersPanel && _layers_dock)
        at = _layers_dock->mapToGlobal(panel_pos);
    else if (panel == PropertiesPanel && _properties_dock)
        at = _properties_dock->mapToGlobal(panel_pos);
    QColorDialog dialog;
    // The stored colour keeps its alpha, so the user may choose one.
    dialog.setOption(QColorDialog::ShowAlphaChannel, true);
    // The dialog starts from the colour the swatch shows.
    if (!current.isNull()) {
        const QVariant stored = current->getPropertyVariant(StrokeColor, QVariant());
        if (stored.userType() == QMetaType::QColor)
            dialog.setCurrentColor(stored.value<QColor>());
        else if (stored.isValid())
            dialog.setCurrentColor(QColor::fromRgba(stored.toUInt()));
    }
    dialog.move(onScreen(QRect(at, dialog.sizeHint()), at));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = QVariant::fromValue<uint>(dialog.selectedColor().rgba());
    return true;
}

void MainWindow::_change_color_request(const TGraphicsBase& object, int panel, const QPoint& panel_pos)
{
    QVariant value;
    if (!_choose_color(panel, panel_pos, object, value) || object.isNull())
        return;
    _view->execute(new commSetProperty(editColorText(), 0, StrokeColor, value, {object}, _view, false), true);
}

void MainWindow::_change_colors_request(const QList<TGraphicsBase>& objects, int panel, const QPoint& panel_pos)
{
    QVariant value;
    const TGraphicsBase first = objects.isEmpty() ? TGraphicsBase() : objects.first();
    if (!_choose_color(panel, panel_pos, first, value))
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
