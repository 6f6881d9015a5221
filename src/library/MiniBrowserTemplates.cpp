/*
 * Shows a strip of buttons, one for each strokes group of the view's model, followed by an add and
 * a remove button. Signals of the environment drive it: a model change rebuilds the whole row,
 * while selection and preset changes only refresh the existing buttons. Adding opens a popup of
 * presets and turns the chosen one into a new group; removing deletes the selected groups. Both
 * run as commands through the view, after which the row is rebuilt. The handlers in the buttons
 * list are the link between push buttons and groups that the other methods walk.
 */
#include "library/MiniBrowserTemplates.h"

#include "commands/commAddToModel.h"
#include "commands/commDelete.h"
#include "library/MiniBrowserTemplatesUi.h"
#include "library/PresetProperties.h"
#include "library/PresetsFrame.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/vDocument.h"
#include "model/vEnvironment.h"
#include "rendering/TFreeMesh.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

namespace {

constexpr int ButtonSide = 70;
constexpr int IconSide = 45;
// The property object under which a strokes group keeps the preset it was made from.
constexpr unsigned int PresetPropertyId = 17;

QPushButton* rowButton(QWidget* row)
{
    auto* button = new QPushButton(row);
    button->setMinimumSize(ButtonSide, ButtonSide);
    button->setMaximumSize(ButtonSide, ButtonSide);
    button->setIconSize(QSize(IconSide, IconSide));
    return button;
}

bool isSelectedGroup(const TStrokesGroup& group)
{
    return !group.isNull() && group->isSelected();
}

} // namespace

MiniBrowserTemplates::MiniBrowserTemplates(QWidget* parent)
    : QFrame(parent), ui(new Ui::MiniBrowserTemplates)
{
    ui->setupUi(this);
}

MiniBrowserTemplates::~MiniBrowserTemplates()
{
    // The popup goes with the strip's children, after the strip's own part.
    if (presetsPopup)
        presetsPopup->removeEventFilter(this);
    // The handlers point at push buttons that are still alive here; those go later, with the
    // strip's child widgets.
    buttons.clear();
    delete ui;
}

// Can be called again with another view: unique connections keep each slot from running twice per
// signal. The row is not filled here but on the next modelChanged.
void MiniBrowserTemplates::setWorkspace(vGLWidget* workspace)
{
    view = workspace;
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, SIGNAL(modelChanged()), this, SLOT(_update_model()), Qt::UniqueConnection);
    connect(hub, SIGNAL(unselectAll(bool)), this, SLOT(_unselect_all()), Qt::UniqueConnection);
    connect(hub, SIGNAL(selectionChangedDetails(vxGraphics, bool)), this,
            SLOT(_selection_changed(vxGraphics, bool)), Qt::UniqueConnection);
    connect(hub, SIGNAL(presetChanged(TGraphicsBase)), this, SLOT(_preset_changed(TGraphicsBase)),
            Qt::UniqueConnection);
}

void MiniBrowserTemplates::_update_model()
{
    // Without a view or a model the list is empty, and the strip shows the add button alone.
    const TGraphicsBase model = view ? view->model() : TGraphicsBase();
    _update_list(model.isNull() ? QList<TGraphicsBase>() : TGraphicsGroup(model)->children());
}

void MiniBrowserTemplates::_update_list(const QList<TGraphicsBase>& objects)
{
    auto* row = new QWidget(ui->scrollArea);
    auto* layout = new QHBoxLayout(row);
    // The old handlers point into the row that setWidget deletes below, so they are dropped first.
    buttons.clear();

    // Layers, sections and other kinds under the model are no strokes
    // groups: driving them as one would select and delete the wrong things.
    for (const TGraphicsBase& object : objects) {
        if (object.isNull() || !TObjects::isStrokesGroup(object->objectType()))
            continue;
        QPushButton* button = rowButton(row);
        button->setCheckable(true);
        layout->addWidget(button);
        buttons.append(ButtonHandler(button, object, view));
    }

    addButton = rowButton(row);
    addButton->setIcon(QIcon(QStringLiteral(":/images/mini_resources/list_add.png")));
    addButton->setText(QString());
    addButton->setToolTip(tr("Add strokes"));
    layout->addWidget(addButton);

    removeButton = rowButton(row);
    removeButton->setText(QStringLiteral("-"));
    removeButton->setToolTip(tr("Remove strokes"));
    // Read after the loop above, because _have_selected goes through the handlers just added.
    removeButton->setVisible(_have_selected());
    layout->addWidget(removeButton);

    layout->addItem(new QSpacerItem(50, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));

    // Deletes the previous row with its buttons. The layout is complete by now, as QScrollArea
    // requires before it takes a widget.
    ui->scrollArea->setWidget(row);
    // The form's pointer would otherwise still name the deleted row.
    ui->scrollAreaWidgetContents = row;

    connect(addButton, SIGNAL(clicked()), this, SLOT(_add_button_clicked()));
    connect(removeButton, SIGNAL(clicked()), this, SLOT(_remove_button_clicked()));
}

void MiniBrowserTemplates::_add_button_clicked()
{
    // The strip takes no input while the popup is open; a choice, a cancel or the popup's hiding
    // enables it again.
    setEnabled(false);
    if (!presetsPopup) {
        presetsPopup = new PresetsFrame(this, Qt::Popup);
        presetsPopup->init(PresetsFrame::PopupMode);
        presetsPopup->installEventFilter(this);
        connect(presetsPopup, SIGNAL(presetSelected(vPresetTemplate)), this,
                SLOT(_preset_selected(vPresetTemplate)));
        connect(presetsPopup, SIGNAL(presetCanceled()), this, SLOT(_preset_canceled()));
    }
    // The popup's bottom edge sits on the button's top edge.
    QPoint corner = addButton ? addButton->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    // Screen coordinates grow downwards: a button top at 900 and a popup 300 high put the popup's
    // corner at 600.
    corner.ry() -= presetsPopup->height();
    // The popup is a child of the strip disabled above and can be disabled along with it, so it is
    // enabled by itself.
    presetsPopup->setEnabled(true);
    presetsPopup->move(corner);
    presetsPopup->unselectItems();
    presetsPopup->show();
}

bool MiniBrowserTemplates::eventFilter(QObject* watched, QEvent* event)
{
    // A popup closed by a click elsewhere reports neither a choice nor a
    // cancel; the strip must not stay disabled then.
    if (watched == presetsPopup && event->type() == QEvent::Hide)
        setEnabled(true);
    // The event is only watched, not consumed: the popup still handles its own hiding.
    return QFrame::eventFilter(watched, event);
}

void MiniBrowserTemplates::_preset_canceled()
{
    setEnabled(true);
}

void MiniBrowserTemplates::_preset_selected(const vPresetTemplate& preset)
{
    setEnabled(true);
    const TGraphicsBase model = view ? view->model() : TGraphicsBase();
    // A missing view has given a null model, so past this test the view can be used.
    if (preset.isNull() || model.isNull())
        return;
    // The new group covers the page and keeps the preset it was made from,
    // so that its button shows the preset; it takes a rotation the other
    // groups do not use, so that its strokes do not run along theirs.
    const QRectF page = view->document().isNull() ? QRectF() : view->document()->boundingRect();
    // With no document, or one whose page is empty, the group gets a 100 by 100 area instead.
    const TFreeMesh group(page.isEmpty() ? QRectF(0, 0, 100, 100) : page);
    group->addTemplates(preset.templates(), false);
    group->setCaption(preset->caption());
    group->setPropertyObject(PresetPropertyId, preset);
    // Chosen before the group joins the model, so only the groups already on the strip count as
    // taken.
    group->setExtRotation(_get_available_rotation());
    group->setNeedRender(RenderSources);
    view->execute(new commAddToModel(tr("Add strokes"), TGraphicsGroup(model), group, view), true);
    // Follows the command, so that the model already holds the new group and the row gets its
    // button.
    _update_model();
    emit vEnvironment::instance()->startRender();
}

void MiniBrowserTemplates::_remove_button_clicked()
{
    _remove_selected();
}

void MiniBrowserTemplates::_remove_selected()
{
    QList<TGraphicsBase> selected;
    bool opaqueMask = false;
    for (const ButtonHandler& handler : qAsConst(buttons)) {
        const TStrokesGroup group = handler.mesh();
        if (!isSelectedGroup(group))
            continue;
        selected.append(group);
        // Noted before the deletion, since the rebuilt row no longer has handlers for the deleted
        // groups.
        if (group->isMaskEnabled() && !group->isTransparentMask())
            opaqueMask = true;
    }
    // Nothing to delete is nothing to undo.
    if (selected.isEmpty() || !view)
        return;
    // One selected group captioned Hatch gives "delete 'Hatch'"; two or more give the general
    // text.
    const QString text = selected.size() == 1 ? tr("delete '%1'").arg(selected.first()->caption())
                                              : tr("delete selected");
    view->execute(new commDelete(text, TGraphicsGroup(selected), view), true);
    _update_model();

    // An opaque mask cut the groups below it: they are drawn again from the mask step.
    if (!opaqueMask)
        return;
    // The row was rebuilt above, so this loop meets only the groups that remain. All of them are
    // marked, whatever their place relative to the mask.
    for (const ButtonHandler& handler : qAsConst(buttons)) {
        const TStrokesGroup group = handler.mesh();
        if (group.isNull())
            continue;
        group->setMaskChanged(true);
        group->setNeedRender(RenderContinuity);
    }
    emit vEnvironment::instance()->startRender();
}

void MiniBrowserTemplates::_edit_preset_button_clicked()
{
    const vPresetTemplate preset = _get_selected_preset();
    if (preset.isNull())
        return;
    auto* dialog = new PresetProperties(preset, this);
    if (dialog->exec() == QDialog::Accepted) {
        _update_preset_button(preset);
        emit vEnvironment::instance()->presetChanged(preset);
    }
    dialog->deleteLater();
}

vPresetTemplate MiniBrowserTemplates::_get_selected_preset() const
{
    // The first selected group in strip order decides: if it holds no preset the result is null,
    // even when a later selected group has one.
    for (const ButtonHandler& handler : buttons) {
        if (isSelectedGroup(handler.mesh()))
            return handler.preset();
    }
    return vPresetTemplate();
}

void MiniBrowserTemplates::_update_preset_button(const vPresetTemplate& preset)
{
    if (preset.isNull())
        return;
    // Several groups can be made from one preset: each of their buttons shows it.
    for (const ButtonHandler& handler : qAsConst(buttons)) {
        // Compares the shared data objects, not the contents: two presets with equal captions stay
        // distinct.
        if (handler.preset().data() == preset.data())
            handler.updateView();
    }
}

void MiniBrowserTemplates::_preset_changed(const TGraphicsBase& object)
{
    _update_preset_button(vPresetTemplate(object));
}

void MiniBrowserTemplates::_unselect_all()
{
    for (const ButtonHandler& handler : qAsConst(buttons)) {
        const TStrokesGroup group = handler.mesh();
        if (group.isNull())
            continue;
        group->setSelectedTemplates(false);
        if (view)
            view->setSelected(group, false, true);
    }
}

void MiniBrowserTemplates::_selection_changed(const vxGraphics&, bool)
{
    // There is no remove button before the first rebuild of the row. The signal's arguments are
    // not needed, as the state is read afresh from every group.
    if (removeButton)
        removeButton->setVisible(_have_selected());
    _check_selection();
}

void MiniBrowserTemplates::_check_selection()
{
    for (const ButtonHandler& handler : qAsConst(buttons))
        handler.checkSelected();
}

bool MiniBrowserTemplates::_have_selected()
{
    for (const ButtonHandler& handler : qAsConst(buttons)) {
        if (isSelectedGroup(handler.mesh()))
            return true;
    }
    return false;
}

// Strikes out the angles in use and takes the last one left: 90 on an empty strip, 0 once 90 is
// taken, then -35. With all eight taken it starts again at 45.
int MiniBrowserTemplates::_get_available_rotation()
{
    QList<int> candidates{45, -45, 15, -15, 35, -35, 0, 90};
    for (const ButtonHandler& handler : qAsConst(buttons)) {
        const TStrokesGroup group = handler.mesh();
        if (group.isNull())
            continue;
        const double rotation = group->rotationMul();
        // Converting a NaN or a value too large for int would be undefined, so such rotations take
        // no candidate.
        if (!std::isfinite(rotation) || std::fabs(rotation) > 360.0)
            continue;
        // The fraction is cut off, so 45.7 counts as 45; an angle that is not among the candidates
        // removes nothing.
        candidates.removeOne(int(std::trunc(rotation)));
    }
    return candidates.isEmpty() ? 45 : candidates.last();
}
