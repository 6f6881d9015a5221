/*
 * Ties a push button to a strokes group in both directions. A click goes through the data object's
 * slot into the view's selection, while checkSelected and uncheck bring the check state back to
 * the button. The updating flag, shared by both ways, keeps them apart while a click is being
 * applied.
 */
#include "library/ButtonHandler.h"

#include "library/vPresetTemplate.h"
#include "model/vEnvironment.h"
#include "templates/TPict.h"
#include "view/vGLWidget.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

namespace {

// The property object under which a strokes group keeps the preset it was made from.
constexpr unsigned int PresetPropertyId = 17;

} // namespace

ButtonHandlerData::ButtonHandlerData(QPushButton* button, const TStrokesGroup& group, vGLWidget* view)
    : button(button), group(group), view(view)
{
}

ButtonHandlerData::~ButtonHandlerData() = default;

GraphicsData* ButtonHandlerData::createData() const
{
    return nullptr;
}

void ButtonHandlerData::_button_checked(bool checked)
{
    // Raised before unselectAll, since a selection change reported from there can reach
    // checkSelected while the group is still unselected and would uncheck the button just pressed.
    updating = true;
    if (view) {
        view->unselectAll(true);
        if (!group.isNull()) {
            group->setSelectedTemplates(checked);
            view->setSelected(group, checked, true);
        }
    }
    updating = false;
    emit vEnvironment::instance()->updateWorkspace();
}

ButtonHandler::ButtonHandler(QPushButton* button, const TGraphicsBase& group, vGLWidget* view)
    : TGraphicsBase(static_cast<GraphicsBaseData*>(new ButtonHandlerData(button, TStrokesGroup(vxGraphics(group)), view)))
{
    // Bound to clicked, which setChecked does not emit, so checkSelected can set the button
    // without starting a selection change.
    if (button)
        QObject::connect(button, &QPushButton::clicked, data(), &ButtonHandlerData::_button_checked);
    updateView();
}

TStrokesGroup ButtonHandler::mesh() const
{
    return isNull() ? TStrokesGroup(vxGraphics()) : data()->group;
}

vPresetTemplate ButtonHandler::preset() const
{
    const TStrokesGroup group = mesh();
    if (group.isNull())
        return vPresetTemplate();
    vxGraphics held;
    if (!group->getPropertyObject(PresetPropertyId, held))
        return vPresetTemplate();
    return vPresetTemplate(held);
}

void ButtonHandler::uncheck() const
{
    if (isNull() || data()->updating || !data()->button)
        return;
    data()->button->setChecked(false);
}

void ButtonHandler::checkSelected() const
{
    if (isNull() || data()->updating || !data()->button)
        return;
    const TStrokesGroup group = mesh();
    data()->button->setChecked(!group.isNull() && group->isSelected());
}

void ButtonHandler::updateView() const
{
    if (isNull() || !data()->button)
        return;
    // The local variable hides the method of the same name, hence the explicit this.
    const vPresetTemplate preset = this->preset();
    // A group that holds no preset shows the empty icon.
    const TPict picture = preset.isNull() ? vEnvironment::emptyIcon() : TPict(preset->previewPict());
    // A null picture ends as an empty icon, so an earlier one does not stay on the button.
    const QImage image = picture.isNull() ? QImage() : picture.image();
    data()->button->setIcon(QIcon(QPixmap::fromImage(image)));
    data()->button->setToolTip(preset.isNull() ? QStringLiteral("null") : preset->caption());
}
