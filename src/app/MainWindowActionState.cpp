// Which menus, entries and top-bar buttons the main window offers: every
// state is recomputed from the welcome state whenever something it depends
// on may have changed, rather than followed event by event.

#include "app/MainWindow.h"

#include "app/MainWindowUi.h"
#include "app/ToolbarForm.h"
#include "model/TLrSection.h"
#include "model/VectorMaskObject.h"
#include "model/vEnvironment.h"
#include "project/vProjectHandler.h"
#include "rendering/TFreeMesh.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"
#include "templates/TStrokesTemplate.h"
#include "templates/advanced/TFreeStrokesTemplate.h"
#include "tools/vAbstractTool.h"
#include "tools/vCurveControl.h"
#include "view/vGLWidget.h"

#include <QDockWidget>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>

namespace {

// Kinds told by the type code of an object.
constexpr unsigned int SectionBits = 0x1000182;
constexpr unsigned int TemplateBits = 0x1001100;
constexpr unsigned int GroupBits = 0x1004100;
constexpr unsigned int FreeMeshCode = 0x1004101;
constexpr unsigned int GroupableBit = 0x4000;

unsigned int typeOf(const TGraphicsBase& object)
{
    return object.isNull() ? 0u : object->objectType();
}

bool hasBits(unsigned int type, unsigned int bits)
{
    return (type & bits) == bits;
}

bool canBeGrouped(unsigned int type)
{
    return type != 0 && ((type & GroupableBit) != 0 || type == SectionBits);
}

} // namespace

void MainWindow::_disable_actions()
{
    for (QAction* action :
         {ui->actionGroup, ui->actionUngroup, ui->actionApply, ui->actionCancel, ui->actionDelete,
          ui->actionCreate_preset, ui->actionTransform, ui->actionFrame_Control, ui->actionTransform_Image,
          ui->actionShow_Rulers, ui->actionRender, ui->menuApply_to_files, ui->actionIndexed_Color,
          ui->actionClear_All, ui->actionCut, ui->actionDuplicate, ui->actionDuplicate_to_Back, ui->actionPaste,
          ui->actionPaste_in_Back, ui->actionPaste_in_Front, ui->actionSelect_All, ui->actionPencil,
          ui->actionMask_Painter, ui->actionLasso_mask_tool, ui->actionVectorMask, ui->actionFilling_mask_tool,
          ui->actionWizard, ui->actionUndo, ui->actionRedo, ui->actionZoom_In, ui->actionZoom_Out,
          ui->actionZoom_to_Fit, ui->actionZoom_to_Selected})
        action->setEnabled(false);
    ui->menuArrange->setEnabled(false);
    for (QAction* action :
         {ui->actionBring_Forward, ui->actionBring_to_Front, ui->actionSend_Backward, ui->actionSend_to_Back,
          ui->actionSave, ui->actionSave_As, ui->actionImport, ui->actionExport, ui->actionClone_Strokes,
          ui->actionClone_to_Form, ui->actionCopy, ui->actionCopy_AICB, ui->actionProperties, ui->actionLayers,
          ui->actionHistory, ui->actionPreview, ui->actionEdges, ui->actionZoomToolbar, ui->actionForm_Preview,
          ui->actionAuto})
        action->setEnabled(false);
    ui->menuMask_2->setEnabled(false);
    ui->menuForms->setEnabled(false);
    for (QAction* action : {ui->actionNew_section, ui->actionNew_strokes, ui->actionNew_Gallery,
                            ui->actionOpen_Gallery})
        action->setEnabled(false);
    for (QMenu* menu : {ui->menuTools, ui->menuStrokes, ui->menuEdit, ui->menuView})
        menu->setEnabled(false);
    ui->actionFusion_Of_Templates->setEnabled(false);
    ui->actionFusion_Of_Templates->setChecked(false);
    ui->actionSave_Image->setEnabled(false);
    ui->menuSource_Image->setEnabled(false);
    for (QAction* action : {ui->actionReverse_Curve, ui->actionConvert_to_Handmade, ui->actionCreate_From_Template})
        action->setEnabled(false);
}

void MainWindow::_validate_actions()
{
    _disable_actions();
    if (ui->stackedWidget->currentIndex() == 0)
        return;

    for (QMenu* menu : {ui->menuTools, ui->menuStrokes, ui->menuEdit, ui->menuView})
        menu->setEnabled(true);
    for (QAction* action :
         {ui->actionProperties, ui->actionLayers, ui->actionHistory, ui->actionZoomToolbar, ui->actionPreview,
          ui->actionEdges, ui->actionNew_section, ui->actionCreate_preset, ui->actionNew_Gallery,
          ui->actionOpen_Gallery, ui->actionForm_Preview, ui->actionAuto})
        action->setEnabled(true);

    // One walk over the selection serves every rule below.
    const TGraphicsGroup selection = _view->selection(false);
    const int selected = selection.isNull() ? 0 : selection->getChildsCount();
    bool allGroupable = true;
    for (int i = 0; i < selected && allGroupable; ++i)
        allGroupable = canBeGrouped(typeOf(selection->childAt(i)));

    ui->actionUndo->setEnabled(_view->canUndo());
    ui->actionRedo->setEnabled(_view->canRedo());

    for (QAction* action :
         {ui->actionWizard, ui->actionZoom_In, ui->actionZoom_Out, ui->actionZoom_to_Fit, ui->actionZoom_to_Selected})
        action->setEnabled(true);

    if (!_view->document().isNull()) {
        // While a project is read the view still holds the one it replaces:
        // nothing is saved, exported or imported into it meanwhile, and a
        // render already running is not asked for a second time.
        const bool documentSettled = !_reading_project;
        for (QAction* action : {ui->actionPencil, ui->actionMask_Painter, ui->actionLasso_mask_tool,
                                ui->actionVectorMask, ui->actionFilling_mask_tool, ui->actionRuler,
                                ui->actionShow_Rulers})
            action->setEnabled(true);
        ui->actionRender->setEnabled(documentSettled && !_view->isRendering());
        for (QAction* action : {ui->actionImport, ui->actionSave, ui->actionSave_As, ui->actionExport})
            action->setEnabled(documentSettled);
    }

    const TGraphicsBase model = _view->model();
    if (!model.isNull() && model->getChildsCount() > 0) {
        ui->actionSelect_All->setEnabled(true);
        ui->actionCopy_AICB->setEnabled(true);
    }

    const bool clip = _controller->hasClipboardData();
    ui->actionPaste->setEnabled(clip);

    if (selected > 0) {
        for (QAction* action : {ui->actionClear_All, ui->actionApply, ui->actionCancel, ui->actionDelete,
                                ui->actionCopy, ui->actionCut})
            action->setEnabled(true);
        ui->menuMask_2->setEnabled(true);
        ui->menuForms->setEnabled(true);
        ui->actionGroup->setEnabled(allGroupable);
    }

    for (QAction* action : {ui->actionLocal, ui->actionPin_To_Form}) {
        action->setEnabled(false);
        action->setChecked(false);
    }
    ui->menuApply_to_files->setEnabled(true);
    ui->actionCreate_From_Template->setEnabled(false);

    if (selected == 1) {
        const TGraphicsBase object = selection->childAt(0);
        const unsigned int type = typeOf(object);
        const bool isSection = hasBits(type, SectionBits);
        const bool isTemplate = hasBits(type, TemplateBits);
        const bool isGroup = hasBits(type, GroupBits);

        if (type == FreeMeshCode)
            ui->actionRefresh_Form->setEnabled(TFreeMesh(object).needValidateFormRect());
        if (isGroup)
            ui->actionIndexed_Color->setEnabled(true);

        ui->actionCreate_From_Template->setEnabled(true);
        ui->menuArrange->setEnabled(true);
        ui->actionSave_Image->setEnabled(isSection);
        ui->actionNew_strokes->setEnabled(isGroup);
        ui->actionPaste_in_Back->setEnabled(clip);
        ui->actionPaste_in_Front->setEnabled(clip);
        ui->actionDuplicate->setEnabled(true);
        ui->actionDuplicate_to_Back->setEnabled(true);
        ui->actionFrame_Control->setEnabled(true);
        ui->actionUngroup->setEnabled(isSection);
        ui->actionLocal->setEnabled(isSection || isGroup);
        ui->actionPin_To_Form->setEnabled(isGroup);

        TGraphicsBase control;
        const bool editsCurve = _view->getControl(AbstractToolData::CurveEditControl, control) && !control.isNull();
        TGraphicsBase curve;
        if (editsCurve)
            curve = vCurveControl(control).curve();
        const TGraphicsBase curveOwner = curve.isNull() ? TGraphicsBase() : curve->owner();

        if (isTemplate) {
            auto* templateData = dynamic_cast<StrokesTemplateData*>(object.data());
            ui->actionClone_Strokes->setEnabled(templateData && templateData->sourceTemplate.isNull());
            ui->actionConvert_to_Handmade->setEnabled(true);
            ui->menuSource_Image->setEnabled(true);
            if (TFreeStrokesTemplate::isFreeStrokesTemplate(object) && editsCurve && curveOwner == object)
                ui->actionClone_to_Form->setEnabled(true);
        }

        if (editsCurve) {
            bool maskCurve = false;
            if (typeOf(curveOwner) == FreeMeshCode) {
                if (auto* mesh = dynamic_cast<StrokesGroupData*>(curveOwner.data()))
                    maskCurve = mesh->vectorMaskIntf()->vectorMask().contains(curve);
            }
            ui->actionReverse_Curve->setEnabled(!maskCurve);
        }

        if (isSection) {
            const TLrSection section(object);
            ui->actionTransform_Image->setEnabled(!section.sourcePict(false).isNull());
            ui->actionFusion_Of_Templates->setEnabled(true);
            ui->actionFusion_Of_Templates->setChecked(section.isFusionTemplates());
            if (section.isMaskTransparent())
                ui->actionLocal->setChecked(true);
        }

        if (isGroup) {
            if (auto* group = dynamic_cast<StrokesGroupData*>(object.data())) {
                if (group->isTransparentMask())
                    ui->actionLocal->setChecked(true);
                if (group->isMaskPinned())
                    ui->actionPin_To_Form->setChecked(true);
            }
        }

        if (_setup_menu_objects()) {
            const int index = _menu_group->getChildIndex(_menu_object);
            if (index >= 1) {
                ui->actionSend_Backward->setEnabled(true);
                ui->actionSend_to_Back->setEnabled(true);
            }
            if (index != _menu_group->getChildsCount() - 1) {
                ui->actionBring_Forward->setEnabled(true);
                ui->actionBring_to_Front->setEnabled(true);
            }
        }
    }

    if (selected > 0)
        ui->actionTransform->setEnabled(true);

    ui->actionInsert_Edge_Above->setEnabled(_controller->canEdgeInsertTo(0));
    ui->actionInsert_Edge_Under->setEnabled(_controller->canEdgeInsertTo(1));
    ui->actionInsert_Edge_Left->setEnabled(_controller->canEdgeInsertTo(2));
    ui->actionInsert_Edge_Right->setEnabled(_controller->canEdgeInsertTo(3));

    _update_menu(true);
    ui->actionTransformTopBar->setChecked(_toolbar->transformBarIsVisible());

    const bool rasterMaskTools = QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
                                     .value(QStringLiteral("raster_mask_tools"), QStringLiteral("0"))
                                     .toBool();
    for (QAction* action : {ui->actionLasso_mask_tool, ui->actionMask_Painter, ui->actionVectorMask})
        action->setVisible(rasterMaskTools);

    _toolbar->updateControls();
}

void MainWindow::_update_menu(bool)
{
    ui->actionProperties->setChecked(_properties_dock->isVisible());
    ui->actionLayers->setChecked(_layers_dock->isVisible());
    ui->actionHistory->setChecked(_history_dock->isVisible());
    ui->actionPreview->setChecked(_preview_dock->isVisible());
    ui->actionQuick_Help->setChecked(_quick_help_dock->isVisible());
    ui->actionZoomToolbar->setChecked(_toolbar->zoomToolBarIsVisible());
}

bool MainWindow::_setup_menu_objects()
{
    const TGraphicsGroup selection = _view->selection(false);
    if (selection.isNull() || selection->getChildsCount() != 1)
        return false;
    _menu_object = selection->childAt(0);
    const TGraphicsBase owner = _menu_object.isNull() ? TGraphicsBase() : _menu_object->owner();
    // Only an owner that keeps a list of children can be arranged in.
    _menu_group = TGraphicsGroup(dynamic_cast<GraphicsGroupData*>(owner.data()));
    return !_menu_group.isNull();
}

void MainWindow::_notify_mask_actions_shortcuts()
{
    vEnvironment* hub = vEnvironment::instance();
    emit hub->shortcutChanged(QStringLiteral("actionSqare"), ui->actionSquare_Mask->shortcut());
    emit hub->shortcutChanged(QStringLiteral("actionCircle"), ui->actionCircle_Mask->shortcut());
    emit hub->shortcutChanged(QStringLiteral("actionFree_Form"), ui->actionShape_Mask->shortcut());
    emit hub->shortcutChanged(QStringLiteral("actionEmptyRect"), ui->actionEmpty_Form->shortcut());
}
