// Which menus, entries and top-bar buttons the main window offers: every
// state is recomputed from the welcome state whenever something it depends
// on may have changed, rather than followed event by event.

#include "app/MainWindow.h"

#include "app/ActionStateBatch.h"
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
// A template's code 0x1001100 lacks GroupableBit, so canBeGrouped() turns a template down unless
// its full code adds that bit.
constexpr unsigned int TemplateBits = 0x1001100;
constexpr unsigned int GroupBits = 0x1004100;
// Compared for equality, not as a mask. It contains every bit of GroupBits, so a free mesh also
// passes the group test; it fails the section test for want of 0x80 and 0x2.
constexpr unsigned int FreeMeshCode = 0x1004101;
constexpr unsigned int GroupableBit = 0x4000;

// A null object yields 0, which contains none of the masks above, so the kind tests need no null
// check of their own.
unsigned int typeOf(const TGraphicsBase& object)
{
    return object.isNull() ? 0u : object->objectType();
}

// All bits of the mask must be present, since the kinds overlap: 0x1001100 & GroupBits gives
// 0x1000100, not 0x1004100, so a plain template is not taken for a group.
bool hasBits(unsigned int type, unsigned int bits)
{
    return (type & bits) == bits;
}

// A section has to match exactly here, while hasBits() tolerates extra bits: a code of 0x1000183
// would count as a section for Ungroup and yet could not be grouped.
bool canBeGrouped(unsigned int type)
{
    return type != 0 && ((type & GroupableBit) != 0 || type == SectionBits);
}

} // namespace

// Applies the baseline at once, whatever page is shown or object selected. Actions that
// _welcome_state() does not name, such as the edge insertions, keep the state they had.
void MainWindow::_disable_actions()
{
    ActionStateBatch batch;
    _welcome_state(batch);
    batch.apply();
}

// Only fills the batch; the widgets change when the caller applies it. _validate_actions() enters
// many of these actions a second time, so the value entered last has to be the one that counts. An
// action added to these lists needs an enabling rule there too, or it stays off for good.
void MainWindow::_welcome_state(ActionStateBatch& batch)
{
    for (QAction* action :
         {ui->actionGroup, ui->actionUngroup, ui->actionApply, ui->actionCancel, ui->actionDelete,
          ui->actionCreate_preset, ui->actionTransform, ui->actionFrame_Control, ui->actionTransform_Image,
          ui->actionShow_Rulers, ui->actionRender, ui->menuApply_to_files, ui->actionIndexed_Color,
          ui->actionDetect_Hair, ui->actionClear_All, ui->actionCut, ui->actionDuplicate, ui->actionDuplicate_to_Back,
          ui->actionPaste, ui->actionPaste_in_Back, ui->actionPaste_in_Front, ui->actionSelect_All, ui->actionPencil,
          ui->actionMask_Painter, ui->actionLasso_mask_tool, ui->actionVectorMask, ui->actionFilling_mask_tool,
          ui->actionWizard, ui->actionUndo, ui->actionRedo, ui->actionZoom_In, ui->actionZoom_Out,
          ui->actionZoom_to_Fit, ui->actionZoom_to_Selected})
        batch.setEnabled(action, false);
    batch.setEnabled(ui->menuArrange, false);
    for (QAction* action :
         {ui->actionBring_Forward, ui->actionBring_to_Front, ui->actionSend_Backward, ui->actionSend_to_Back,
          ui->actionSave, ui->actionSave_As, ui->actionImport, ui->actionExport, ui->actionClone_Strokes,
          ui->actionClone_to_Form, ui->actionCopy, ui->actionCopy_AICB, ui->actionProperties, ui->actionLayers,
          ui->actionHistory, ui->actionPreview, ui->actionEdges, ui->actionZoomToolbar, ui->actionForm_Preview,
          ui->actionAuto})
        batch.setEnabled(action, false);
    batch.setEnabled(ui->menuMask_2, false);
    batch.setEnabled(ui->menuForms, false);
    for (QAction* action : {ui->actionNew_section, ui->actionNew_strokes, ui->actionNew_Gallery,
                            ui->actionOpen_Gallery})
        batch.setEnabled(action, false);
    for (QMenu* menu : {ui->menuTools, ui->menuStrokes, ui->menuEdit, ui->menuView})
        batch.setEnabled(menu, false);
    batch.setEnabled(ui->actionFusion_Of_Templates, false);
    // The tick mirrors a selected section and is entered again only for one; without this reset it
    // would outlive that selection.
    batch.setChecked(ui->actionFusion_Of_Templates, false);
    batch.setEnabled(ui->actionSave_Image, false);
    batch.setEnabled(ui->menuSource_Image, false);
    for (QAction* action : {ui->actionReverse_Curve, ui->actionConvert_to_Handmade, ui->actionCreate_From_Template,
                            ui->actionAdd_Vector_2})
        batch.setEnabled(action, false);
}

// Starts from the welcome state and then adds what the page, document, clipboard, selection and
// settings allow, so each rule mostly has to say when something is on. Everything is gathered in
// one batch and applied at the end, which spares the widgets the passage through the disabled
// baseline.
void MainWindow::_validate_actions()
{
    ActionStateBatch batch;
    _welcome_state(batch);
    // On the welcome page the baseline is the whole answer: selection, settings and top bar are
    // not consulted.
    if (ui->stackedWidget->currentIndex() == 0) {
        batch.apply();
        return;
    }

    for (QMenu* menu : {ui->menuTools, ui->menuStrokes, ui->menuEdit, ui->menuView})
        batch.setEnabled(menu, true);
    for (QAction* action :
         {ui->actionProperties, ui->actionLayers, ui->actionHistory, ui->actionZoomToolbar, ui->actionPreview,
          ui->actionEdges, ui->actionNew_section, ui->actionCreate_preset, ui->actionNew_Gallery,
          ui->actionOpen_Gallery, ui->actionForm_Preview, ui->actionAuto})
        batch.setEnabled(action, true);

    // One walk over the selection serves every rule below.
    const TGraphicsGroup selection = _view->selection(false);
    const int selected = selection.isNull() ? 0 : selection->getChildsCount();
    // Stays true for an empty selection, which does no harm because it is read only under selected
    // > 0. The loop ends at the first object that cannot be grouped.
    bool allGroupable = true;
    for (int i = 0; i < selected && allGroupable; ++i)
        allGroupable = canBeGrouped(typeOf(selection->childAt(i)));

    batch.setEnabled(ui->actionUndo, _view->canUndo());
    batch.setEnabled(ui->actionRedo, _view->canRedo());

    for (QAction* action :
         {ui->actionWizard, ui->actionZoom_In, ui->actionZoom_Out, ui->actionZoom_to_Fit, ui->actionZoom_to_Selected})
        batch.setEnabled(action, true);

    if (!_view->document().isNull()) {
        // While a project is read the view still holds the one it replaces:
        // nothing is saved, exported or imported into it meanwhile, and a
        // render already running is not asked for a second time.
        const bool documentSettled = !_reading_project;
        // The drawing and mask tools need just a document, so they remain offered while a project
        // is being read, unlike the file commands below.
        for (QAction* action : {ui->actionPencil, ui->actionMask_Painter, ui->actionLasso_mask_tool,
                                ui->actionVectorMask, ui->actionFilling_mask_tool, ui->actionRuler,
                                ui->actionShow_Rulers})
            batch.setEnabled(action, true);
        batch.setEnabled(ui->actionRender, documentSettled && !_view->isRendering());
        for (QAction* action :
             {ui->actionImport, ui->actionSave, ui->actionSave_As, ui->actionExport, ui->actionDetect_Hair})
            batch.setEnabled(action, documentSettled);
    }

    const TGraphicsBase model = _view->model();
    if (!model.isNull() && model->getChildsCount() > 0) {
        batch.setEnabled(ui->actionSelect_All, true);
        batch.setEnabled(ui->actionCopy_AICB, true);
    }

    // Plain Paste depends on the clipboard alone; Paste in Back and Paste in Front further down
    // also require exactly one selected object.
    const bool clip = _controller->hasClipboardData();
    batch.setEnabled(ui->actionPaste, clip);

    if (selected > 0) {
        for (QAction* action : {ui->actionClear_All, ui->actionApply, ui->actionCancel, ui->actionDelete,
                                ui->actionCopy, ui->actionCut})
            batch.setEnabled(action, true);
        batch.setEnabled(ui->menuMask_2, true);
        batch.setEnabled(ui->menuForms, true);
        // Every selected object has to qualify: a free mesh (0x1004101) together with a plain
        // template (0x1001100) leaves Group off, because the template lacks 0x4000.
        batch.setEnabled(ui->actionGroup, allGroupable);
    }
    // The command itself looks up its form with the same helper, so the entry is on exactly when
    // that lookup finds a free mesh for this selection.
    batch.setEnabled(ui->actionAdd_Vector_2, !_vector_mask_form(selection).isNull());

    // These two are missing from the welcome state, so they are reset here; the rules for a single
    // object then only ever have to switch them on.
    for (QAction* action : {ui->actionLocal, ui->actionPin_To_Form}) {
        batch.setEnabled(action, false);
        batch.setChecked(action, false);
    }
    batch.setEnabled(ui->menuApply_to_files, true);
    batch.setEnabled(ui->actionCreate_From_Template, false);

    if (selected == 1) {
        const TGraphicsBase object = selection->childAt(0);
        const unsigned int type = typeOf(object);
        const bool isSection = hasBits(type, SectionBits);
        const bool isTemplate = hasBits(type, TemplateBits);
        const bool isGroup = hasBits(type, GroupBits);

        if (type == FreeMeshCode)
            batch.setEnabled(ui->actionRefresh_Form, TFreeMesh(object).needValidateFormRect());
        if (isGroup)
            batch.setEnabled(ui->actionIndexed_Color, true);

        batch.setEnabled(ui->actionCreate_From_Template, true);
        batch.setEnabled(ui->menuArrange, true);
        batch.setEnabled(ui->actionSave_Image, isSection);
        batch.setEnabled(ui->actionNew_strokes, isGroup);
        batch.setEnabled(ui->actionPaste_in_Back, clip);
        batch.setEnabled(ui->actionPaste_in_Front, clip);
        batch.setEnabled(ui->actionDuplicate, true);
        batch.setEnabled(ui->actionDuplicate_to_Back, true);
        batch.setEnabled(ui->actionFrame_Control, true);
        batch.setEnabled(ui->actionUngroup, isSection);
        batch.setEnabled(ui->actionLocal, isSection || isGroup);
        batch.setEnabled(ui->actionPin_To_Form, isGroup);

        // Curve and owner stay null unless a curve is being edited. The tests below rely on that:
        // typeOf() gives 0 for a null owner, so no mesh lookup is tried.
        TGraphicsBase control;
        const bool editsCurve = _view->getControl(AbstractToolData::CurveEditControl, control) && !control.isNull();
        TGraphicsBase curve;
        if (editsCurve)
            curve = vCurveControl(control).curve();
        const TGraphicsBase curveOwner = curve.isNull() ? TGraphicsBase() : curve->owner();

        if (isTemplate) {
            auto* templateData = dynamic_cast<StrokesTemplateData*>(object.data());
            // Strokes can be cloned only from a template that has no source template set; a failed
            // cast counts as a refusal.
            batch.setEnabled(ui->actionClone_Strokes, templateData && templateData->sourceTemplate.isNull());
            batch.setEnabled(ui->actionConvert_to_Handmade, true);
            batch.setEnabled(ui->menuSource_Image, true);
            if (TFreeStrokesTemplate::isFreeStrokesTemplate(object) && editsCurve && curveOwner == object)
                batch.setEnabled(ui->actionClone_to_Form, true);
        }

        // An edited curve may be reversed unless it is one of the vector masks of the free mesh
        // that owns it. A curve with any other owner is never looked up among masks.
        if (editsCurve) {
            bool maskCurve = false;
            if (typeOf(curveOwner) == FreeMeshCode) {
                if (auto* mesh = dynamic_cast<StrokesGroupData*>(curveOwner.data()))
                    maskCurve = mesh->vectorMaskIntf()->vectorMask().contains(curve);
            }
            batch.setEnabled(ui->actionReverse_Curve, !maskCurve);
        }

        if (isSection) {
            const TLrSection section(object);
            batch.setEnabled(ui->actionTransform_Image, !section.sourcePict(false).isNull());
            batch.setEnabled(ui->actionFusion_Of_Templates, true);
            // The tick is read back from the section itself, so it follows the model even when the
            // flag was changed by other means than this action.
            batch.setChecked(ui->actionFusion_Of_Templates, section.isFusionTemplates());
            if (section.isMaskTransparent())
                batch.setChecked(ui->actionLocal, true);
        }

        if (isGroup) {
            if (auto* group = dynamic_cast<StrokesGroupData*>(object.data())) {
                if (group->isTransparentMask())
                    batch.setChecked(ui->actionLocal, true);
                if (group->isMaskPinned())
                    batch.setChecked(ui->actionPin_To_Form, true);
            }
        }

        // Called for its side effect as well: it fills _menu_group and _menu_object, which are
        // valid for this selection only when it returns true.
        if (_setup_menu_objects()) {
            // Index 0 is the back of the pile. Among three children, the first can only go
            // forward, the last only backward and the middle one both ways; an only child has
            // index 0 and also the last index, so it gets neither pair.
            const int index = _menu_group->getChildIndex(_menu_object);
            if (index >= 1) {
                batch.setEnabled(ui->actionSend_Backward, true);
                batch.setEnabled(ui->actionSend_to_Back, true);
            }
            if (index != _menu_group->getChildsCount() - 1) {
                batch.setEnabled(ui->actionBring_Forward, true);
                batch.setEnabled(ui->actionBring_to_Front, true);
            }
        }
    }

    if (selected > 0)
        batch.setEnabled(ui->actionTransform, true);

    // The argument is the side: 0 above, 1 under, 2 left, 3 right. The welcome state leaves these
    // out, so they are entered on every full pass.
    batch.setEnabled(ui->actionInsert_Edge_Above, _controller->canEdgeInsertTo(0));
    batch.setEnabled(ui->actionInsert_Edge_Under, _controller->canEdgeInsertTo(1));
    batch.setEnabled(ui->actionInsert_Edge_Left, _controller->canEdgeInsertTo(2));
    batch.setEnabled(ui->actionInsert_Edge_Right, _controller->canEdgeInsertTo(3));

    _menu_checks(batch);
    batch.setChecked(ui->actionTransformTopBar, _toolbar->transformBarIsVisible());

    // Read anew on each pass, so a changed setting shows at the next one. When the key is absent
    // the default "0" converts to false and all three tools are hidden, not merely disabled.
    const bool rasterMaskTools = QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
                                     .value(QStringLiteral("raster_mask_tools"), QStringLiteral("0"))
                                     .toBool();
    for (QAction* action : {ui->actionLasso_mask_tool, ui->actionMask_Painter, ui->actionVectorMask})
        batch.setVisible(action, rasterMaskTools);

    batch.apply();
    // Comes after apply(), when the actions already hold their new states, and receives the same
    // flag so that bar and menus agree on the mask tools.
    _toolbar->updateControls(rasterMaskTools);
}

// Renews the ticks alone and leaves enabled states as they are. The argument is ignored because
// the panels are asked directly.
void MainWindow::_update_menu(bool)
{
    ActionStateBatch batch;
    _menu_checks(batch);
    batch.apply();
}

// Shared by the full pass and _update_menu(). In Qt isVisible() is also false while a parent is
// hidden, so the ticks are right only once the window itself is on screen.
void MainWindow::_menu_checks(ActionStateBatch& batch)
{
    batch.setChecked(ui->actionProperties, _properties_dock->isVisible());
    batch.setChecked(ui->actionLayers, _layers_dock->isVisible());
    batch.setChecked(ui->actionHistory, _history_dock->isVisible());
    batch.setChecked(ui->actionPreview, _preview_dock->isVisible());
    batch.setChecked(ui->actionQuick_Help, _quick_help_dock->isVisible());
    batch.setChecked(ui->actionZoomToolbar, _toolbar->zoomToolBarIsVisible());
}

// On an early false both members keep what an earlier call left in them, so they must not be read
// without checking the result. A null child ends in a null group and false as well.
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

// The keys are not the action names but those under which _update_mask_settings() stores its
// flags, odd spelling included; change them in both places together. The form creator command
// calls this after building its controls, so listeners created by then receive the shortcuts.
void MainWindow::_notify_mask_actions_shortcuts()
{
    vEnvironment* hub = vEnvironment::instance();
    emit hub->shortcutChanged(QStringLiteral("actionSqare"), ui->actionSquare_Mask->shortcut());
    emit hub->shortcutChanged(QStringLiteral("actionCircle"), ui->actionCircle_Mask->shortcut());
    emit hub->shortcutChanged(QStringLiteral("actionFree_Form"), ui->actionShape_Mask->shortcut());
    emit hub->shortcutChanged(QStringLiteral("actionEmptyRect"), ui->actionEmpty_Form->shortcut());
}
