/*
 * Binds the program's actions to the buttons of the form. setAction() finds the button, and
 * _set_action() gives it a proxy action that is filed in _proxy_actions under the source action. A
 * click travels from the proxy to the source; a change of the source comes back through
 * _action_changed(), which copies the states to the proxies. The other methods show and hide parts
 * of the form, swap the tool's parameter widget and hand a picked colour to the default strokes.
 */
#include "app/ToolbarForm.h"

#include "app/ToolbarFormUi.h"
#include "dialogs/TransformBar.h"
#include "model/vEnvironment.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"

#include <QAction>
#include <QActionGroup>
#include <QColor>
#include <QHBoxLayout>
#include <QSettings>
#include <QSlider>
#include <QToolButton>

namespace {

// Property of a template that carries its stroke colour.
constexpr unsigned int ColorGroupProperty = 0x2040000;

} // namespace

ToolbarForm::ToolbarForm(QWidget* parent)
    : QFrame(parent, Qt::WindowFlags())
    , ui(new Ui::ToolbarForm)
{
    // Comes first because the widgets used below are reached through ui.
    ui->setupUi(this);
    ui->horizontalSlider->hide();
    ui->wizardButton->hide();
    ui->transformCurveButton->hide();
    ui->addFormButton->hide();
    // A QActionGroup is exclusive by default: checking one tool's proxy unchecks the others.
    _tools_group = new QActionGroup(this);
    ui->transformBar->setDarkUI(true);
}

ToolbarForm::~ToolbarForm()
{
    delete ui;
}

QToolButton* ToolbarForm::button(Actions which) const
{
    switch (which) {
    case Selector: return ui->toolButton;
    case Pencil: return ui->penButton;
    case MaskLasso: return ui->lassoMaskButton;
    case MaskPainter: return ui->paintMaskButton;
    case Ruler: return ui->rulerButton;
    case Wizard: return ui->wizardButton;
    case EmptyForm: return ui->emptyRectButton;
    case Transform: return ui->transformButtom;
    case ZoomIn: return ui->zoomIn;
    case ZoomOut: return ui->zoomOut;
    case ZoomToSelected: return ui->zoomSelected;
    case ZoomToFit: return ui->zoomToOne;
    case Render: return ui->go;
    case RenderAll: return ui->goAll;
    case AutoRender: return ui->autoGo;
    case VectorMask: return ui->vectorMaskButton;
    case SquareMask: return ui->squareButton;
    case CircleMask: return ui->circleButton;
    case ShapeMask: return ui->shapeButton;
    case Source: return ui->viewSource;
    case Ziduviv: return ui->viewStrokes;
    case Undo: return ui->undo;
    case Redo: return ui->redo;
    case Bounds: return ui->viewBounds;
    case Selection: return ui->viewSelection;
    case History: return ui->transformBar->getButton(TransformBar::PanelHistory);
    case Layers: return ui->transformBar->getButton(TransformBar::PanelLayers);
    case Properties: return ui->transformBar->getButton(TransformBar::PanelProperties);
    case Preview: return ui->transformBar->getButton(TransformBar::PanelPreview);
    case InsertRowLeft: return ui->transformBar->getButton(TransformBar::InsertRowLeft);
    case InsertRowRight: return ui->transformBar->getButton(TransformBar::InsertRowRight);
    // The bar names these two by row and the slots by column; above and below stay the same.
    case InsertColumnAbove: return ui->transformBar->getButton(TransformBar::InsertRowAbove);
    case InsertColumnBelow: return ui->transformBar->getButton(TransformBar::InsertRowBelow);
    // Listed by name instead of under a default label, so that compilers can warn when a new slot
    // is left out of the switch.
    case MaskBucket:
    case TransformImage:
        break;
    }
    return nullptr;
}

void ToolbarForm::setAction(Actions which, QAction* action)
{
    QToolButton* target = button(which);
    if (!action || !target)
        return;
    // The slots listed here exclude one another through the shared group; others, such as Ruler,
    // are checked and unchecked on their own.
    bool grouped = false;
    switch (which) {
    case Selector:
    case Pencil:
    case MaskLasso:
    case MaskPainter:
    case EmptyForm:
    case SquareMask:
    case CircleMask:
    case ShapeMask:
        grouped = true;
        break;
    default:
        break;
    }
    _set_action(action, target, grouped ? _tools_group : nullptr);
}

void ToolbarForm::_set_action(QAction* action, QToolButton* button, QActionGroup* group)
{
    // The icon is the button's own, read before setDefaultAction() replaces it with the proxy's;
    // text, tool tip and states come from the source.
    auto* proxy = new QAction(button->icon(), action->text(), this);
    // Set before the checked state, which shows only on a checkable action.
    proxy->setCheckable(action->isCheckable());
    proxy->setToolTip(action->toolTip());
    // The button takes the action's states at once: a command that is
    // disabled when bound is never reachable through its button.
    proxy->setChecked(action->isChecked());
    proxy->setEnabled(action->isEnabled());
    // Emits the source's signal without activating the source, so the source does not toggle by
    // itself; the second connection to triggered() below sets its state.
    connect(proxy, &QAction::triggered, action, &QAction::triggered);
    // One connection per source is enough, as the slot goes through all the proxies.
    connect(action, &QAction::changed, this, &ToolbarForm::_action_changed, Qt::UniqueConnection);
    // An action that goes before the bar leaves no dangling entry behind.
    connect(action, &QObject::destroyed, this, [this, action] { _proxy_actions.remove(action); },
            Qt::UniqueConnection);
    // Runs after the connection above: directly connected handlers of the source get the new state
    // as their argument while isChecked() on the source still gives the old one.
    connect(proxy, &QAction::triggered, action, [action](bool checked) { action->setChecked(checked); },
            Qt::DirectConnection);
    button->setDefaultAction(proxy);
    if (group)
        group->addAction(proxy);
    _proxy_actions.insert(action, proxy);
}

// Copies the states of all pairs without asking which source changed. It cannot loop: setChecked()
// on a proxy emits toggled() but not triggered(), and only triggered() leads back to the source.
void ToolbarForm::_action_changed()
{
    for (auto it = _proxy_actions.cbegin(); it != _proxy_actions.cend(); ++it) {
        it.value()->setChecked(it.key()->isChecked());
        it.value()->setEnabled(it.key()->isEnabled());
    }
}

void ToolbarForm::setToolParamsWidget(QWidget* widget)
{
    // The widget already shown stays: deleting it would leave the caller's
    // pointer and the area's layout dangling.
    if (widget != _tool_params_widget) {
        // Deleting a widget also takes it out of its layout, and deleting null does nothing, so
        // the first call needs no special case.
        delete _tool_params_widget;
        _tool_params_widget = widget;
        if (widget)
            ui->horizontalLayout_2->addWidget(widget);
    }
    // With a null widget the area is shown empty; clearToolWidget() is the call that hides it.
    ui->toolWidget->show();
    if (widget)
        widget->show();
}

void ToolbarForm::clearToolWidget()
{
    delete _tool_params_widget;
    // Reset so that the next setToolParamsWidget() does not delete the same widget again.
    _tool_params_widget = nullptr;
    ui->toolWidget->hide();
}

void ToolbarForm::setZoomToolbarVisible(bool visible)
{
    // The four are switched together, which lets zoomToolBarIsVisible() ask just one of them.
    for (QToolButton* zoom : {ui->zoomIn, ui->zoomOut, ui->zoomSelected, ui->zoomToOne})
        zoom->setVisible(visible);
}

bool ToolbarForm::zoomToolBarIsVisible() const
{
    // As set, whether or not the window itself is shown yet.
    return !ui->zoomToOne->isHidden();
}

void ToolbarForm::setTransformBarVisible(bool visible)
{
    ui->transformBar->setVisible(visible);
}

bool ToolbarForm::transformBarIsVisible() const
{
    return !ui->transformBar->isHidden();
}

void ToolbarForm::updateControls()
{
    // A setting that was never written reads as "0", which toBool() turns into false, so the mask
    // buttons are then hidden.
    updateControls(QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
                       .value(QStringLiteral("raster_mask_tools"), QStringLiteral("0"))
                       .toBool());
}

void ToolbarForm::updateControls(bool on)
{
    for (QToolButton* mask : {ui->lassoMaskButton, ui->paintMaskButton, ui->vectorMaskButton})
        mask->setVisible(on);
}

void ToolbarForm::on_horizontalSlider_actionTriggered(int)
{
    emit vEnvironment::instance()->startRender();
}

void ToolbarForm::_color_picker_changed(const QColor& color)
{
    const TStrokesGroup strokes(vEnvironment::instance()->defaultStrokes());
    // Default strokes without a template have no stroke colour to take:
    // nothing changes and the panels are not told of a change.
    StrokesTemplateData* first = nullptr;
    const int count = strokes.isNull() ? 0 : strokes->getChildsCount();
    // Stops at the first child that is a template; the cast gives null for children of other
    // classes, and the search goes on.
    for (int i = 0; i < count && !first; ++i)
        first = dynamic_cast<StrokesTemplateData*>(strokes->childAt(i).data());
    if (!first)
        return;
    // rgba() packs the alpha too: opaque red is stored as 0xffff0000.
    first->setPropertyVariant(ColorGroupProperty, QVariant::fromValue(static_cast<uint>(color.rgba())));
    // Emitted last, so that whoever reacts already finds the new colour in the template.
    emit vEnvironment::instance()->selectionChanged();
}
