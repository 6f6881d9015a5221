#include "app/ToolbarForm.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool isZoomButton(int which)
{
    return which >= ToolbarForm::ZoomIn && which <= ToolbarForm::ZoomToFit;
}

bool isTransformBarButton(int which)
{
    return which >= ToolbarForm::History && which <= ToolbarForm::InsertColumnBelow;
}

// The tool buttons whose proxies are exclusive among themselves.
bool isGroupedTool(int which)
{
    switch (which) {
    case ToolbarForm::Selector:
    case ToolbarForm::Pencil:
    case ToolbarForm::MaskLasso:
    case ToolbarForm::MaskPainter:
    case ToolbarForm::EmptyForm:
    case ToolbarForm::SquareMask:
    case ToolbarForm::CircleMask:
    case ToolbarForm::ShapeMask:
        return true;
    default:
        return false;
    }
}

} // namespace

ToolbarForm::ToolbarForm(QWidget* parent)
    : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ToolbarForm"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 2, 6, 1);

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("widget_5"));
    row->setFixedHeight(50);
    _row = new QHBoxLayout(row);
    _row->setSpacing(0);
    _row->setContentsMargins(4, 0, 0, 0);
    _row->addStretch();
    column->addWidget(row);

    _transform_bar = new QWidget(this);
    _transform_bar->setObjectName(QStringLiteral("transformBar"));
    _transform_bar->setFixedHeight(32);
    _transform_row = new QHBoxLayout(_transform_bar);
    _transform_row->setSpacing(0);
    _transform_row->setContentsMargins(4, 0, 0, 0);
    _transform_row->addStretch();
    column->addWidget(_transform_bar);

    _tools_group = new QActionGroup(this);
}

ToolbarForm::~ToolbarForm() = default;

void ToolbarForm::setAction(Actions which, QAction* action)
{
    const int value = which;
    if (!action || value < Selector || value > InsertColumnBelow || value == MaskBucket
        || value == TransformImage)
        return;
    QToolButton* button = _buttons.value(value);
    if (!button) {
        QWidget* owner = isTransformBarButton(value) ? _transform_bar : _row->parentWidget();
        button = new QToolButton(owner);
        button->setObjectName(QStringLiteral("button_%1").arg(value));
        QHBoxLayout* row = isTransformBarButton(value) ? _transform_row : _row;
        // Buttons go before the closing stretch, in the order they are bound.
        row->insertWidget(row->count() - 1, button);
        if (isZoomButton(value))
            button->setVisible(_zoom_visible);
        _buttons.insert(value, button);
    }
    _set_action(action, button, isGroupedTool(value) ? _tools_group : nullptr);
}

void ToolbarForm::_set_action(QAction* action, QToolButton* button, QActionGroup* group)
{
    QIcon icon = button->icon();
    if (icon.isNull())
        icon = action->icon();
    auto* proxy = new QAction(icon, action->text(), this);
    proxy->setCheckable(action->isCheckable());
    proxy->setToolTip(action->toolTip());
    // The button shows the action's state from the start, not only after the
    // action's next change.
    proxy->setChecked(action->isChecked());
    proxy->setEnabled(action->isEnabled());
    connect(proxy, &QAction::triggered, action, &QAction::triggered);
    connect(action, &QAction::changed, this, &ToolbarForm::_action_changed, Qt::UniqueConnection);
    // An action that goes before the bar leaves no dangling entry behind.
    connect(action, &QObject::destroyed, this, [this, action] { _proxy_actions.remove(action); });
    connect(proxy, &QAction::triggered, action, [action](bool checked) { action->setChecked(checked); },
            Qt::DirectConnection);
    button->setDefaultAction(proxy);
    if (group)
        group->addAction(proxy);
    _proxy_actions.insert(action, proxy);
}

void ToolbarForm::_action_changed()
{
    for (auto it = _proxy_actions.cbegin(); it != _proxy_actions.cend(); ++it) {
        it.value()->setChecked(it.key()->isChecked());
        it.value()->setEnabled(it.key()->isEnabled());
    }
}

void ToolbarForm::setZoomToolbarVisible(bool visible)
{
    _zoom_visible = visible;
    for (int which : {ZoomIn, ZoomOut, ZoomToSelected, ZoomToFit})
        if (QToolButton* button = _buttons.value(which))
            button->setVisible(visible);
}

bool ToolbarForm::zoomToolBarIsVisible() const
{
    return _zoom_visible;
}

void ToolbarForm::setTransformBarVisible(bool visible)
{
    _transform_bar->setVisible(visible);
}

bool ToolbarForm::transformBarIsVisible() const
{
    return !_transform_bar->isHidden();
}

QToolButton* ToolbarForm::button(Actions which) const
{
    return _buttons.value(which);
}

void ToolbarForm::updateControls()
{
    const bool on = QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
                        .value(QStringLiteral("raster_mask_tools"), QStringLiteral("0"))
                        .toBool();
    for (int which : {MaskLasso, MaskPainter, VectorMask})
        if (QToolButton* button = _buttons.value(which))
            button->setVisible(on);
}
