// The main window's form on a bare window: every action with its text,
// shortcut, states, icon and place in the menus; the menu bar; the centre and
// the status bar; the binding of actions to the window's slots by name; and
// no shortcut standing on two actions.

#include "app/MainWindow.h"
#include "app/MainWindowUi.h"
#include "app/WelcomePage.h"
#include "model/TempSettings.h"
#include "project/vProjectHandler.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStringList>
#include <QTest>

#include <memory>

namespace {

// Holds the main window's form to two tables, one row for each action and one for each menu. The
// fixture runs setupUi on a plain QMainWindow, so texts, keys, states, icons and menu places are
// read from the form without the application's own window class. The binding tests then join the
// two sides: a small recording window shows that triggered actions reach slots by name, and the
// real window's meta-object is compared with the slot names in the action table. The shortcut
// tests look for keys with two owners, first in the fresh form and then after stored keys have
// been loaded over it.
struct ActionRow
{
    // Both the object name looked up in the form and the name the bound slots are built from, so
    // renaming an action means changing this and its slots together.
    const char* name;
    // Compared exactly, blanks included: "File " and "Advanced " keep their trailing blank here,
    // while the expected tool tip drops it.
    const char* text;
    const char* shortcut; // portable text, empty: none
    const char* toolTip; // the form's own, null: the text's
    // A checkable action changes its state when triggered, which is why slots for such actions
    // often take a bool.
    bool checkable;
    // The state straight after setupUi, before any stored setting or window code has touched it.
    bool checked;
    // Also the state straight after setupUi; the mask tools that start disabled are listed as
    // false.
    bool enabled;
    const char* menu; // object name of the menu it stands in, empty: none
    const char* icon; // picture of the top bar's folder, null: none
    // The window slots bound to it by name, in the order they run. Checked
    // against the application window's own slots where that window is tested.
    const char* boundSlots;
};

// In creation order.
const ActionRow kActions[] = {
    {"actionZoom_In", "Zoom In", "Ctrl++", nullptr, false, false, true, "menuView", nullptr, "on_actionZoom_In_triggered()"},
    {"actionZoom_Out", "Zoom Out", "Ctrl+-", nullptr, false, false, true, "menuView", nullptr, "on_actionZoom_Out_triggered()"},
    {"actionClear", "Clear", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionZoom_to_Fit", "Zoom To Fit", "Ctrl+3", nullptr, false, false, true, "menuView", nullptr, "on_actionZoom_to_Fit_triggered()"},
    {"actionShow_Rulers", "Rulers", "Ctrl+Shift+R", nullptr, true, true, true, "menuView", nullptr, "on_actionShow_Rulers_triggered(bool)"},
    {"actionSelectorTool", "Selector", "V", "Selector", true, false, true, "menuTools", nullptr, "on_actionSelectorTool_triggered()"},
    {"actionRender", "Render", "Ctrl+Return", nullptr, false, false, true, "menuStrokes", nullptr, "on_actionRender_triggered()"},
    {"actionOpen", "Open", "Ctrl+O", nullptr, false, false, true, "menuFile", nullptr, "on_actionOpen_triggered()"},
    {"actionAuto", "Auto Render", "Meta+A", nullptr, true, false, true, "menuStrokes", nullptr, "on_actionAuto_triggered(bool)"},
    {"actionPDF", "PDF", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionPostscript", "Postscript", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionSVG", "SVG", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionJPG", "JPG", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionPage_setup", "Page setup", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionCopy", "Copy", "Ctrl+C", nullptr, false, false, true, "menuEdit", nullptr, "on_actionCopy_triggered()"},
    {"actionPaste", "Paste", "Ctrl+V", nullptr, false, false, true, "menuEdit", nullptr, "on_actionPaste_triggered()"},
    {"actionDuplicate", "Duplicate To Front", "Ctrl+D", nullptr, false, false, true, "menuEdit", nullptr, "on_actionDuplicate_triggered()"},
    {"actionGroup", "Group", "Ctrl+G", nullptr, false, false, true, "menuStrokes", nullptr, "on_actionGroup_triggered()"},
    {"actionUngroup", "Ungroup", "Ctrl+Shift+G", nullptr, false, false, true, "menuStrokes", nullptr, "on_actionUngroup_triggered()"},
    {"actionTransform", "Transform", "Ctrl+T", "Transform", true, false, true, "menuEdit", nullptr, "on_actionTransform_triggered(bool)"},
    {"actionCancel", "Cancel", "Esc", nullptr, false, false, true, "", nullptr, "on_actionCancel_triggered()"},
    {"actionApply", "Apply", "", nullptr, false, false, true, "", nullptr, "on_actionApply_triggered()"},
    {"actionSave", "Save", "Ctrl+S", nullptr, false, false, true, "menuFile", nullptr, "on_actionSave_triggered()"},
    {"actionSave_As", "Save As", "", nullptr, false, false, true, "menuFile", nullptr, "on_actionSave_As_triggered()"},
    {"actionImport", "Import", "Ctrl+I", nullptr, false, false, true, "menuFile", nullptr, "on_actionImport_triggered()"},
    {"actionFile", "File ", "", nullptr, false, false, true, "menuRecent_files", nullptr, ""},
    {"actionNew", "New", "Ctrl+N", nullptr, false, false, true, "menuFile", nullptr, "on_actionNew_triggered()"},
    {"actionOpen_Gallery", "Open Gallery", "Ctrl+Shift+O", nullptr, false, false, true, "menuFile", nullptr, "on_actionOpen_Gallery_triggered()"},
    {"actionNew_Gallery", "New Gallery", "Ctrl+Shift+N", nullptr, false, false, true, "menuFile", nullptr, "on_actionNew_Gallery_triggered()"},
    {"actionCut", "Cut", "", nullptr, false, false, true, "menuEdit", nullptr, "on_actionCut_triggered()"},
    {"actionDelete", "Delete", "Ctrl+Backspace", nullptr, false, false, true, "menuEdit", nullptr, "on_actionDelete_triggered()"},
    {"actionZoom_to_Selected", "Zoom To Selected", "Ctrl+2", nullptr, false, false, true, "menuView", nullptr, "on_actionZoom_to_Selected_triggered()"},
    {"actionUndo", "Undo", "Ctrl+Z", nullptr, false, false, true, "menuEdit", nullptr, "on_actionUndo_triggered()"},
    {"actionRedo", "Redo", "Ctrl+Shift+Z", nullptr, false, false, true, "menuEdit", nullptr, "on_actionRedo_triggered()"},
    {"actionNew_section", "New Layer", "", nullptr, false, false, true, "menuStrokes", nullptr, "on_actionNew_section_triggered()"},
    {"actionCreate_preset", "Create preset", "Ctrl+Shift+P", nullptr, false, false, true, "", nullptr, "on_actionCreate_preset_triggered()"},
    {"actionMask_Tool", "Mask Tool", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionNew_strokes", "Add Template", "", nullptr, false, false, true, "menuStrokes", nullptr, "on_actionNew_strokes_triggered()"},
    {"actionPlace_Image", "Place Image", "", nullptr, false, false, true, "", nullptr, "on_actionPlace_Image_triggered()"},
    {"actionMask_Painter", "Mask Painter", "W", "Mask Painter", true, false, false, "menuTools", nullptr, "on_actionMask_Painter_triggered()"},
    {"actionFrame_Control", "Frame Control", "Ctrl+Shift+T", "Frame Control", true, false, true, "menuStrokes", nullptr, "on_actionFrame_Control_triggered(bool)"},
    {"actionPencil", "Pencil", "B", "Pencil", true, false, false, "menuTools", nullptr, "on_actionPencil_triggered(bool)"},
    {"actionDuplicate_to_Back", "Duplicate to Back", "Ctrl+Shift+D", nullptr, false, false, true, "menuEdit", nullptr, "on_actionDuplicate_to_Back_triggered()"},
    {"actionWizard", "Wizard", "", "Wizard", false, false, true, "", "wizard.png", "on_actionWizard_triggered()"},
    {"actionFilling_mask_tool", "Mask Bucket", "G", "Mask Bucket", true, false, false, "", nullptr, "on_actionFilling_mask_tool_triggered(bool)"},
    {"actionLasso_mask_tool", "Mask Lasso", "L", "Mask Lasso", true, false, false, "menuTools", nullptr, "on_actionLasso_mask_tool_triggered()"},
    {"actionExport", "Export", "Ctrl+E", nullptr, false, false, true, "menuFile", nullptr, "on_actionExport_triggered()"},
    {"actionVectorMask", "Vector Mask", "M", "Vector Mask", true, false, false, "menuTools", nullptr, "on_actionVectorMask_triggered(bool)"},
    {"actionAdvanced_controls", "Advanced Controls", "Ctrl+Shift+W", nullptr, true, false, true, "", nullptr, "on_actionAdvanced_controls_triggered(bool)"},
    {"actionSelect_All", "Select All", "Ctrl+A", nullptr, false, false, true, "menuEdit", nullptr, "on_actionSelect_All_triggered()"},
    {"actionShow_bounds", "Show bounds", "", "Show bounds", true, false, true, "", "eye_3.png", "on_actionShow_bounds_triggered(bool)"},
    {"actionProperties", "Properties", "", nullptr, true, false, true, "menuWindow", nullptr, "on_actionProperties_triggered(bool)"},
    {"actionLayers", "Layers", "", nullptr, true, false, true, "menuWindow", nullptr, "on_actionLayers_triggered(bool)"},
    {"actionHide_all", "Hide All", "", nullptr, true, false, true, "", nullptr, "on_actionHide_all_triggered(bool) on_actionHide_all_triggered()"},
    {"actionBounds", "Bounds", "Ctrl+Shift+B", nullptr, true, false, true, "menuView", nullptr, "on_actionBounds_triggered(bool)"},
    {"actionSelection", "Selection", "Ctrl+Shift+S", nullptr, true, false, true, "menuView", nullptr, "on_actionSelection_triggered(bool)"},
    {"actionTop_of_all", "Top of all", "", nullptr, true, false, true, "", nullptr, "on_actionTop_of_all_triggered(bool)"},
    {"actionStrong", "Strong", "Ctrl+9", nullptr, true, false, true, "menuView", nullptr, "on_actionStrong_triggered(bool)"},
    {"actionMiddle", "Middle", "Ctrl+8", nullptr, true, false, true, "menuView", nullptr, "on_actionMiddle_triggered(bool)"},
    {"actionLight", "Light", "Ctrl+7", nullptr, true, false, true, "menuView", nullptr, "on_actionLight_triggered(bool)"},
    {"actionHistory", "History", "", nullptr, true, false, true, "menuWindow", nullptr, "on_actionHistory_triggered(bool)"},
    {"actionTransform_Image", "Transform Image", "Meta+Ctrl+T", "Transform Image", true, false, true, "menuStrokes", nullptr, "on_actionTransform_Image_triggered(bool)"},
    {"actionBring_to_Front", "Bring To Front", "Ctrl+Shift+]", nullptr, false, false, true, "menuArrange", nullptr, "on_actionBring_to_Front_triggered()"},
    {"actionBring_Forward", "Bring Forward", "Ctrl+]", nullptr, false, false, true, "menuArrange", nullptr, "on_actionBring_Forward_triggered()"},
    {"actionSend_to_Back", "Send To Back", "Ctrl+Shift+[", nullptr, false, false, true, "menuArrange", nullptr, "on_actionSend_to_Back_triggered()"},
    {"actionSend_Backward", "Send Backward", "Ctrl+[", nullptr, false, false, true, "menuArrange", nullptr, "on_actionSend_Backward_triggered()"},
    {"actionClone_Strokes", "Duplicate Ziduviv", "Meta+Shift+D", nullptr, false, false, true, "", nullptr, "on_actionClone_Strokes_triggered()"},
    {"actionStrokes", "Ziduviv", "Ctrl+6", "Show Strokes", true, false, true, "menuView", nullptr, "on_actionStrokes_triggered(bool) on_actionStrokes_triggered()"},
    {"actionSource", "Source", "Ctrl+0", "Show Source Image", true, false, true, "menuView", nullptr, "on_actionSource_triggered(bool)"},
    {"actionCopy_AICB", "Copy AICB", "Ctrl+Shift+C", nullptr, false, false, true, "menuEdit", nullptr, "on_actionCopy_AICB_triggered()"},
    {"actionPaste_in_Front", "Paste In Front", "Ctrl+F", nullptr, false, false, true, "menuEdit", nullptr, "on_actionPaste_in_Front_triggered()"},
    {"actionPaste_in_Back", "Paste In Back", "Ctrl+B", nullptr, false, false, true, "menuEdit", nullptr, "on_actionPaste_in_Back_triggered()"},
    {"actionForm_Preview", "Form Preview", "Ctrl+Shift+Return", "Render Form without Mask", false, false, true, "menuStrokes", nullptr, "on_actionForm_Preview_triggered()"},
    {"actionShow_Status_Bar", "Status Bar", "", nullptr, true, false, true, "menuView", nullptr, "on_actionShow_Status_Bar_triggered(bool)"},
    {"actionExpand", "Expand", "", nullptr, false, false, true, "menuMask_2", nullptr, "on_actionExpand_triggered()"},
    {"actionContract", "Contract", "", nullptr, false, false, true, "menuMask_2", nullptr, "on_actionContract_triggered()"},
    {"actionBorder", "Border", "", nullptr, false, false, true, "menuMask_2", nullptr, "on_actionBorder_triggered()"},
    {"actionInvert", "Invert", "", nullptr, false, false, true, "menuMask_2", nullptr, "on_actionInvert_triggered()"},
    {"actionParameters_Selection", "Parameters Selection", "", nullptr, true, false, true, "", nullptr, "on_actionParameters_Selection_triggered(bool)"},
    {"actionPreferences", "Preferences", "", nullptr, false, false, true, "menuFile", nullptr, "on_actionPreferences_triggered()"},
    {"actionFusion_Of_Templates", "Fusion Templates", "", "Fusion Templates", true, false, true, "menuStrokes", nullptr, "on_actionFusion_Of_Templates_triggered(bool)"},
    {"actionSave_Image", "Save Source Image", "", nullptr, false, false, true, "menuFile", nullptr, "on_actionSave_Image_triggered()"},
    {"actionLocal", "Local", "", nullptr, true, false, true, "menuMask_2", nullptr, "on_actionLocal_triggered(bool)"},
    {"actionPin_To_Form", "Pin To Form", "", nullptr, true, false, true, "menuMask_2", nullptr, "on_actionPin_To_Form_triggered(bool)"},
    {"actionZoom", "Zoom", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionZoomToolbar", "Zoom", "", nullptr, true, false, true, "menuWindow", nullptr, "on_actionZoomToolbar_triggered(bool)"},
    {"actionEdit_Sources", "Edit Sources", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionContinuity", "Interval", "", nullptr, false, false, true, "menuSource_Image", nullptr, "on_actionContinuity_triggered()"},
    {"actionDashes", "Dashes", "", nullptr, false, false, true, "menuSource_Image", nullptr, "on_actionDashes_triggered()"},
    {"actionBasrelief", "Basrelief", "", nullptr, false, false, true, "menuSource_Image", nullptr, "on_actionBasrelief_triggered()"},
    {"actionThickness", "Thickness", "", nullptr, false, false, true, "menuSource_Image", nullptr, "on_actionThickness_triggered()"},
    {"actionAsd", "asd", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionS", "s", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionPreview", "Preview", "", nullptr, true, false, true, "menuWindow", nullptr, "on_actionPreview_triggered(bool)"},
    {"actionClone_to_Form", "Clone to Form", "", nullptr, false, false, true, "menuEdit", nullptr, "on_actionClone_to_Form_triggered()"},
    {"actionReverse_Curve", "Reverse Curve", "Ctrl+R", nullptr, false, false, true, "menuEdit", nullptr, "on_actionReverse_Curve_triggered()"},
    {"actionEdges", "Edges", "", nullptr, true, false, true, "", nullptr, "on_actionEdges_triggered(bool)"},
    {"actionImage", "Image", "", nullptr, false, false, true, "menuBackground", nullptr, ""},
    {"actionSquare", "Square", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionCircle", "Circle", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionAdd_Vector_2", "Create Vector", "", nullptr, false, false, true, "menuMask_2", nullptr, "on_actionAdd_Vector_2_triggered()"},
    {"actionGathers", "3D", "", nullptr, true, false, true, "", nullptr, "on_actionGathers_triggered(bool)"},
    {"actionInsert_Bottom", "Insert Above", "", nullptr, false, false, true, "", nullptr, "on_actionInsert_Bottom_triggered()"},
    {"actionInsert_Under", "Insert Under", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionInsert_Left", "Insert Left", "", nullptr, false, false, true, "", nullptr, ""},
    {"actionInsert_Edge_Right", "Insert Column to the Right", "", nullptr, false, false, true, "menuEdges", nullptr, "on_actionInsert_Edge_Right_triggered()"},
    {"actionInsert_Edge_Left", "Insert Column to the Left", "", nullptr, false, false, true, "menuEdges", nullptr, "on_actionInsert_Edge_Left_triggered()"},
    {"actionInsert_Edge_Above", "Insert Row Above", "", nullptr, false, false, true, "menuEdges", nullptr, "on_actionInsert_Edge_Above_triggered()"},
    {"actionInsert_Edge_Under", "Insert Row Below", "", nullptr, false, false, true, "menuEdges", nullptr, "on_actionInsert_Edge_Under_triggered()"},
    {"actionRuler", "Ruler", "R", nullptr, true, false, true, "menuTools", nullptr, "on_actionRuler_triggered(bool)"},
    {"actionWrinckles", "Wrinckles", "", nullptr, true, false, true, "", nullptr, "on_actionWrinckles_triggered(bool)"},
    {"actionTemplate_properties", "Advanced ", "", nullptr, true, false, true, "", nullptr, "on_actionTemplate_properties_triggered(bool)"},
    {"actionConvert_to_Handmade", "Convert to Handmade", "", nullptr, false, false, true, "menuEdit", nullptr, "on_actionConvert_to_Handmade_triggered()"},
    {"actionTransformTopBar", "Transform", "", "Transform top bar", true, false, true, "menuWindow", nullptr, "on_actionTransformTopBar_triggered(bool)"},
    {"menuApply_to_files", "Apply To Files", "", nullptr, false, false, true, "menuActions", nullptr, "on_menuApply_to_files_triggered()"},
    {"actionIndexed_Color", "Indexed Color", "", nullptr, false, false, true, "menuActions", nullptr, "on_actionIndexed_Color_triggered()"},
    {"actionClear_All", "Clear All Images", "", nullptr, false, false, true, "menuEdit", nullptr, "on_actionClear_All_triggered()"},
    {"actionDetect_Hair", "Detect Hair", "", nullptr, false, false, true, "menuActions", nullptr, "on_actionDetect_Hair_triggered()"},
    {"actionCreate_From_Template", "Create From Template", "Ctrl+Shift+M", nullptr, false, false, true, "menuMask_2", nullptr, "on_actionCreate_From_Template_triggered()"},
    {"actionRender_All", "Render All", "Shift+Return", "Render All ", false, false, true, "menuStrokes", nullptr, "on_actionRender_All_triggered()"},
    {"actionEmpty_Form", "Empty Form", "F", nullptr, true, false, true, "menuAdd_Layer", nullptr, "on_actionEmpty_Form_triggered()"},
    {"actionSquare_Mask", "Square Mask", "Q", nullptr, true, false, true, "menuAdd_Layer", nullptr, "on_actionSquare_Mask_triggered()"},
    {"actionCircle_Mask", "Circle Mask", "C", nullptr, true, false, true, "menuAdd_Layer", nullptr, "on_actionCircle_Mask_triggered()"},
    {"actionShape_Mask", "Shape Mask", "S", nullptr, true, false, true, "menuAdd_Layer", nullptr, "on_actionShape_Mask_triggered()"},
    {"actionLayerCreateTool", "New Layer", "", "New Layer", true, false, true, "", nullptr, "on_actionLayerCreateTool_triggered()"},
    {"actionRefresh_Form", "Fix Form Size", "Ctrl+Shift+F", nullptr, false, false, true, "menuEdit", nullptr, "on_actionRefresh_Form_triggered()"},
    {"actionTest", "Test", "", nullptr, false, false, true, "menuEdit", nullptr, "on_actionTest_triggered()"},
    {"actionQuick_Help", "Quick Help", "F1", nullptr, true, false, true, "menuHelp", nullptr, "on_actionQuick_Help_triggered(bool)"},
    {"actionAbout", "About", "", nullptr, false, false, true, "menuHelp", nullptr, "on_actionAbout_triggered()"},
    {"actionManuals", "Manuals", "", nullptr, false, false, true, "menuHelp", nullptr, "on_actionManuals_triggered()"},
    {"actionInsert_From_File", "Insert From File", "", nullptr, false, false, true, "menuFile", nullptr, "on_actionInsert_From_File_triggered()"},
};

// One menu with its entries from top to bottom. A sub-menu appears in its parent's row under its
// own object name and has a row of its own for its contents.
struct MenuRow
{
    // Object name of the menu, not its title: menuStrokes and menuEdges, for instance, carry
    // titles quite unlike their names.
    const char* menu;
    QStringList entries; // object names; "-" a separator
};

// Rows are looked up by name, so their order here is free, but the order inside a row is compared
// exactly. Separators count too: the "-" that ends menuTools must be there although nothing
// follows it. An empty list says that the menu exists and has no entries.
const MenuRow kMenus[] = {
    {"menuFile", {"actionNew", "actionOpen", "actionSave", "actionSave_As", "-", "menuRecent_files", "-", "actionInsert_From_File", "-", "actionImport", "actionExport", "-", "actionNew_Gallery", "actionOpen_Gallery", "-", "actionPreferences", "actionSave_Image"}},
    {"menuRecent_files", {"actionFile"}},
    {"menuEdit", {"actionUndo", "actionRedo", "-", "actionCopy", "actionCopy_AICB", "actionCut", "actionPaste", "actionPaste_in_Front", "actionPaste_in_Back", "actionDuplicate", "actionDuplicate_to_Back", "actionClone_to_Form", "-", "actionDelete", "-", "actionSelect_All", "-", "actionTransform", "-", "menuEdges", "-", "menuArrange", "-", "menuSource_Image", "actionClear_All", "-", "actionReverse_Curve", "actionConvert_to_Handmade", "-", "actionRefresh_Form", "actionTest"}},
    {"menuEdges", {"actionInsert_Edge_Right", "actionInsert_Edge_Left", "actionInsert_Edge_Above", "actionInsert_Edge_Under"}},
    {"menuArrange", {"actionBring_to_Front", "actionBring_Forward", "-", "actionSend_to_Back", "actionSend_Backward"}},
    {"menuSource_Image", {"actionContinuity", "actionThickness", "actionDashes", "actionBasrelief"}},
    {"menuTools", {"actionSelectorTool", "actionPencil", "actionLasso_mask_tool", "actionVectorMask", "actionMask_Painter", "actionRuler", "menuAdd_Layer", "-"}},
    {"menuAdd_Layer", {"actionEmpty_Form", "actionSquare_Mask", "actionShape_Mask", "actionCircle_Mask"}},
    {"menuView", {"actionZoom_In", "actionZoom_Out", "actionZoom_to_Fit", "actionZoom_to_Selected", "-", "actionShow_Rulers", "actionShow_Status_Bar", "-", "actionBounds", "actionSelection", "-", "menuBackground", "-", "actionSource", "actionStrokes", "actionStrong", "actionMiddle", "actionLight"}},
    {"menuBackground", {"actionImage"}},
    {"menuStrokes", {"actionRender", "actionRender_All", "-", "actionForm_Preview", "actionAuto", "-", "actionGroup", "actionUngroup", "-", "actionFrame_Control", "actionTransform_Image", "-", "actionNew_section", "actionNew_strokes", "-", "actionFusion_Of_Templates"}},
    {"menuMask_2", {"actionLocal", "actionPin_To_Form", "-", "actionBorder", "actionExpand", "actionContract", "actionInvert", "-", "actionAdd_Vector_2", "actionCreate_From_Template"}},
    {"menuForms", {}},
    {"menuActions", {"menuApply_to_files", "actionIndexed_Color", "actionDetect_Hair"}},
    {"menuWindow", {"actionProperties", "actionLayers", "actionHistory", "actionPreview", "-", "actionZoomToolbar", "actionTransformTopBar"}},
    {"menuHelp", {"actionQuick_Help", "actionManuals", "actionAbout"}},
    {"menuForms", {}},
};

// Gives each test a fresh window with the form set up on it, so a test may load other shortcuts or
// show the window without touching the next one.
class MainWindowForm : public ::testing::Test
{
protected:
    // Nothing is shown here; the tests read properties that exist as soon as the form is set up,
    // and the one that needs pixels shows the window itself.
    void SetUp() override
    {
        window = std::make_unique<QMainWindow>();
        ui.setupUi(window.get());
    }

    // The menu each action stands in, found by walking the menu bar.
    QMap<QAction*, QString> menuOfActions() const
    {
        // Keyed by the action itself rather than its name, so the lookup cannot mix up two actions
        // that share a text, such as the two called "Transform".
        QMap<QAction*, QString> found;
        // Menus still to be read. Sub-menus join at the end, so the walk goes through the menus of
        // the bar first and then one level deeper at a time.
        QList<QMenu*> pending;
        // The bar's own entries are just the openers of menus; they seed the walk and are not
        // recorded as actions.
        for (QAction* entry : window->menuBar()->actions())
            if (entry->menu())
                pending.append(entry->menu());
        // Ends because each menu is taken out once and adds only the sub-menus below it. For
        // example, menuView is read, menuBackground joins the queue, and actionImage is later
        // recorded under menuBackground.
        while (!pending.isEmpty()) {
            QMenu* menu = pending.takeFirst();
            for (QAction* entry : menu->actions()) {
                // The entry that opens a sub-menu is followed, not recorded. The test is on the
                // entry, not on its name: menuApply_to_files is a plain action and so is recorded
                // under menuActions. An action standing in two menus would keep the one read last.
                if (entry->menu())
                    pending.append(entry->menu());
                else if (!entry->isSeparator())
                    found.insert(entry, menu->objectName());
            }
        }
        // Actions outside the menu bar are simply missing here. A lookup with value() then gives
        // an empty string, which equals the empty menu name in the table.
        return found;
    }

    // Owns the widgets and actions of the form; they go with it at the end of each test.
    std::unique_ptr<QMainWindow> window;
    // Holds plain pointers into the window above, so they are good only as long as that window
    // lives.
    Ui::MainWindow ui;
};

// Turns an icon into an image that can be compared pixel by pixel. An icon without any size gives
// a null image. The caller converts the file's picture to the same format, since images of
// different formats do not compare as equal.
QImage pictureOf(const QIcon& icon)
{
    // Asking for a size the icon really has avoids scaling, which would change pixels and spoil an
    // exact comparison.
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QImage()
                            : icon.pixmap(sizes.first()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Walks the form's actions and the table side by side. The position in the list proves the
// creation order, and the lookup by name then checks everything else.
TEST_F(MainWindowForm, EveryActionAsTheTableGivesIt)
{
    // Direct children only: the action that opens a menu belongs to that menu, so a recursive
    // search would bring in entries that have no row. Children are listed in the order they were
    // added, which makes this the creation order.
    const QList<QAction*> made = window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    // Has to stop the test on a mismatch, because the loop below runs to made.size() and uses the
    // same index into the table.
    ASSERT_EQ(made.size(), int(std::size(kActions)));
    // Built once before the loop, as the walk covers the whole menu bar and nothing below changes
    // it.
    const QMap<QAction*, QString> menus = menuOfActions();
    for (int i = 0; i < made.size(); ++i) {
        const ActionRow& row = kActions[i];
        SCOPED_TRACE(row.name);
        QAction* action = made[i];
        // Does not stop the test. If two actions have changed places, both positions are reported
        // here and the checks below still run on the right action.
        EXPECT_EQ(action->objectName(), QLatin1String(row.name)) << "creation order";
        // From here on the action is the one the row names, whatever stood at this position, so
        // one slip in the order does not make each later property fail as well.
        action = window->findChild<QAction*>(QLatin1String(row.name));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), QString::fromUtf8(row.text));
        // Parsed as portable text, so the table reads the same on each platform; on a Mac, Ctrl in
        // this notation stands for the Command key and Meta for Control. An empty string gives an
        // empty sequence, equal to that of an action without a shortcut.
        EXPECT_EQ(action->shortcut(), QKeySequence(QLatin1String(row.shortcut), QKeySequence::PortableText));
        // An action's own tool tip is its text without the blanks around it.
        EXPECT_EQ(action->toolTip(), row.toolTip ? QString::fromUtf8(row.toolTip) : QString::fromUtf8(row.text).trimmed());
        EXPECT_EQ(action->isCheckable(), row.checkable);
        EXPECT_EQ(action->isChecked(), row.checked);
        EXPECT_EQ(action->isEnabled(), row.enabled);
        // No action is hidden by the form itself, not even those that stand in no menu.
        EXPECT_TRUE(action->isVisible());
        // An action such as actionClear is in no menu: the map has no entry for it, value() gives
        // an empty string, and the row's "" matches.
        EXPECT_EQ(menus.value(action), QLatin1String(row.menu));
        // Rows without a picture are checked too, so an icon added to the form without a table
        // entry is noticed.
        if (row.icon) {
            const QImage shown = pictureOf(action->icon());
            const QImage file = QImage(QStringLiteral(":/soda/resources/soda/") + QLatin1String(row.icon))
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Without this a picture missing from the resources could pass: an icon with no sizes
            // gives a null image, and two null images are equal.
            ASSERT_FALSE(file.isNull());
            EXPECT_EQ(shown, file);
        } else {
            EXPECT_TRUE(action->icon().isNull());
        }
    }
    for (const char* name : {"actionImport", "actionExport"})
        EXPECT_FALSE(window->findChild<QAction*>(QLatin1String(name))->isIconVisibleInMenu()) << name;
    // The Mac's menu glyphs stand only in the icon texts.
    EXPECT_EQ(ui.actionFrame_Control->iconText(), QString::fromUtf8("Frame Control (\u21e7\u2318T)"));
    // An action given no icon text of its own derives it from its text, so Undo shows no key in
    // it, unlike the action above.
    EXPECT_EQ(ui.actionUndo->iconText(), QStringLiteral("Undo"));
}

// Compares the bar from left to right, then each menu from top to bottom, and last the titles of
// the sub-menus, which the bar does not show.
TEST_F(MainWindowForm, MenuBarAndMenusInTheirOrder)
{
    QStringList titles;
    QStringList names;
    for (QAction* entry : window->menuBar()->actions()) {
        // An entry without a menu would be a null pointer two lines further down, so the test
        // stops here.
        ASSERT_TRUE(entry->menu());
        titles << entry->text();
        names << entry->menu()->objectName();
    }
    // Titles and object names are compared apart because they do not follow from each other:
    // menuStrokes is titled "Ziduviv" and menuMask_2 "Mask".
    EXPECT_EQ(titles, QStringList({"File", "Edit", "Tools", "View", "Ziduviv", "Mask", "Forms", "Actions", "Window", "Help"}));
    EXPECT_EQ(names, QStringList({"menuFile", "menuEdit", "menuTools", "menuView", "menuStrokes", "menuMask_2", "menuForms",
                                  "menuActions", "menuWindow", "menuHelp"}));

    for (const MenuRow& row : kMenus) {
        SCOPED_TRACE(row.menu);
        // The search goes through all levels, so sub-menus are found the same way as the menus of
        // the bar.
        QMenu* menu = window->findChild<QMenu*>(QLatin1String(row.menu));
        ASSERT_TRUE(menu);
        // Brings each entry into the table's notation: a dash for a separator, the menu's object
        // name for a sub-menu, the action's object name otherwise. menuBackground thus becomes a
        // list holding just actionImage.
        QStringList entries;
        for (QAction* entry : menu->actions())
            entries << (entry->isSeparator() ? QStringLiteral("-")
                                             : entry->menu() ? entry->menu()->objectName() : entry->objectName());
        EXPECT_EQ(entries, row.entries);
        // A sub-menu belongs to the menu it stands in.
        for (QAction* entry : menu->actions()) {
            // Plain actions are passed over, since they belong to the window and not to the menu
            // that shows them.
            if (entry->menu()) {
                EXPECT_EQ(entry->menu()->parent(), menu) << entry->menu()->objectName().toStdString();
            }
        }
    }
    // Keyed by object name. The menus of the bar are left out, as their titles have been compared
    // above.
    const QMap<QString, QString> subTitles = {{"menuRecent_files", "Recent Files"}, {"menuEdges", "Mesh"},
        {"menuArrange", "Arrange"}, {"menuSource_Image", "Source Image"}, {"menuAdd_Layer", "Add Layer"},
        {"menuBackground", "Background"}};
    for (auto it = subTitles.begin(); it != subTitles.end(); ++it)
        EXPECT_EQ(window->findChild<QMenu*>(it.key())->title(), it.value());
}

// Checks the window's frame around the actions in two stages: first the properties, on a window
// not yet shown, then the status bar as it is painted.
TEST_F(MainWindowForm, WindowCentreAndStatusBar)
{
    // The window had no name of its own, so this one comes from setupUi; the second window below
    // shows the other case.
    EXPECT_EQ(window->objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillion"));
    // Read before the window is shown, because a platform may fit a shown window to the screen and
    // change its size.
    EXPECT_EQ(window->size(), QSize(1500, 1200));
    EXPECT_FALSE(window->isAnimated());
    EXPECT_EQ(window->centralWidget(), ui.centralWidget);
    EXPECT_EQ(ui.horizontalLayout->spacing(), 6);
    EXPECT_EQ(ui.horizontalLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    // The form brings the welcome page alone. The test stops on any other count, as the next lines
    // speak of page 0.
    ASSERT_EQ(ui.stackedWidget->count(), 1);
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 0);
    EXPECT_EQ(ui.stackedWidget->widget(0), ui.welcomePage);
    // The cast is non-null only if the page really is a WelcomePage; a plain widget in its place
    // would pass the pointer check above and fail here.
    EXPECT_TRUE(qobject_cast<WelcomePage*>(ui.welcomePage));
    EXPECT_EQ(window->menuBar(), ui.menuBar);
    EXPECT_EQ(window->statusBar(), ui.statusBar);

    // A window that has its name keeps it.
    QMainWindow named;
    // Set before setupUi, so that there is a name to keep when the form is put on this window.
    named.setObjectName(QStringLiteral("Named"));
    // A second form object, because setting up again with the fixture's would turn its pointers to
    // the widgets of this local window, which are gone when the test ends.
    Ui::MainWindow other;
    other.setupUi(&named);
    EXPECT_EQ(named.objectName(), QStringLiteral("Named"));

    // The status bar shows its own dark strip below the page.
    window->show();
    // Waits for the window to be exposed, so the layout has given the status bar its real size by
    // the time it is grabbed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage strip = ui.statusBar->grab().toImage();
    // Guards the pixel read below, which needs an image with at least one pixel.
    ASSERT_FALSE(strip.isNull());
    // The middle of the strip is read to stay clear of borders at its edges. This is the painted
    // colour, so a style that is set but not drawn would not pass.
    EXPECT_EQ(QColor(strip.pixel(strip.width() / 2, strip.height() / 2)), QColor(0x43, 0x46, 0x50));
}

// A window whose slots record how the actions reach them.
class RecordingWindow : public QMainWindow
{
    Q_OBJECT

public:
    // One entry for each slot run, in the order they ran, so the list shows both which slots were
    // reached and which came first.
    QStringList calls;

public slots:
    // Two slots of one name, differing only in the argument. Both are expected to run on a single
    // trigger, with this one, declared first, ahead of the other.
    void on_actionStrokes_triggered(bool checked) { calls << QStringLiteral("strokes %1").arg(checked); }
    void on_actionStrokes_triggered() { calls << QStringLiteral("strokes"); }
    void on_actionUndo_triggered() { calls << QStringLiteral("undo"); }
};

// Triggers actions on a window that has slots for some of them, with setupUi as the sole place
// where the two can have been joined.
TEST(MainWindowFormBinding, ActionsReachTheSlotsNamedAfterThem)
{
    // The slots have to exist before setupUi runs, because the binding looks for them on the
    // object it is given.
    RecordingWindow window;
    Ui::MainWindow ui;
    ui.setupUi(&window);
    // The action is checkable and starts unchecked, so the trigger turns it on and the slot is
    // handed true, recorded as "strokes 1".
    ui.actionStrokes->trigger();
    ui.actionUndo->trigger();
    // This window has no slot for Redo; the trigger must pass without adding to the list.
    ui.actionRedo->trigger();
    // The whole list is compared, so a slot that is bound twice would show as an extra entry and a
    // missing binding as a gap.
    EXPECT_EQ(window.calls, QStringList({"strokes 1", "strokes", "undo"}));
}

// Every command slot of the application window is bound to the action the
// table names for it: a slot whose name matches no action, or a different
// one, would never run. Where an action has both forms, the one that takes
// the checked state runs first.
TEST(MainWindowFormBinding, TheWindowsCommandSlotsMatchTheTable)
{
    QMap<QString, QString> tableSlots; // signature -> action
    // A row may name several slots, parted by blanks: "on_actionStrokes_triggered(bool)
    // on_actionStrokes_triggered()" gives two keys. Empty parts are skipped, so a row with "" adds
    // none.
    for (const ActionRow& row : kActions)
        for (const QString& slot : QString::fromLatin1(row.boundSlots).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            tableSlots.insert(slot, QLatin1String(row.name));
    // An empty table would make each slot below fail with a misleading message, so the test stops
    // here first.
    ASSERT_FALSE(tableSlots.isEmpty());

    // The static meta-object is enough to list the slots, so no application window has to be made.
    const QMetaObject& meta = MainWindow::staticMetaObject;
    int commands = 0;
    // Starts at methodOffset to pass over what is inherited from the base classes; just the
    // methods MainWindow itself declares are read.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        const QString name = QString::fromLatin1(method.name());
        // Signals and ordinary methods are passed over, as are slots that do not have the
        // on_..._triggered form. The check uses the bare name, without arguments, so both forms of
        // a slot get through.
        if (method.methodType() != QMetaMethod::Slot || !name.startsWith(QLatin1String("on_"))
            || !name.endsWith(QLatin1String("_triggered")))
            continue;
        // The signature includes the argument types, so a slot that takes a bool does not match a
        // row that lists the plain form.
        const QString signature = QString::fromLatin1(method.methodSignature());
        ++commands;
        // Looks from the window to the table. A table entry for which the window has no slot is
        // not reported by this loop.
        EXPECT_TRUE(tableSlots.contains(signature)) << signature.toStdString();
    }
    // If the filter matched nothing the loop would pass without checking anything; this makes that
    // case fail.
    EXPECT_GT(commands, 0);

    // The two actions whose rows name both forms of the slot.
    for (const char* both : {"on_actionStrokes_triggered", "on_actionHide_all_triggered"}) {
        // Gives -1 when the window has no slot of that signature, which the condition below takes
        // into account.
        const int withState = meta.indexOfSlot(QByteArray(both).append("(bool)").constData());
        const int plain = meta.indexOfSlot(QByteArray(both).append("()").constData());
        // With one of the forms absent there is no order to check, so the pair is passed over.
        if (withState >= 0 && plain >= 0) {
            // Methods are numbered in the order they are declared, so moving the plain form above
            // the bool form in the class would fail here.
            EXPECT_LT(withState, plain) << both;
        }
    }
}

// Gathers the owners of each key as the form sets them, before any stored shortcuts are loaded,
// and asks for one owner apiece.
TEST_F(MainWindowForm, NoShortcutStandsOnTwoActions)
{
    QMap<QString, QStringList> owners;
    // Recursive, unlike the search in the table test: a key on an action that belongs to a menu or
    // a bar would clash just the same.
    for (QAction* action : window->findChildren<QAction*>()) {
        // Goes through all the shortcuts of an action, not just its first, since a second one can
        // clash as well.
        for (const QKeySequence& key : action->shortcuts())
            if (!key.isEmpty())
                owners[key.toString(QKeySequence::PortableText)] << action->objectName();
    }
    // Shows that keys were gathered at all; over an empty map the loop below would prove nothing.
    ASSERT_FALSE(owners.isEmpty());
    for (auto it = owners.begin(); it != owners.end(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": " << it.value().join(", ").toStdString();
    // The selector keeps its key; the vector mask tool, shown beside it when
    // the raster mask tools are on, has one of its own.
    EXPECT_EQ(ui.actionSelectorTool->shortcut(), QKeySequence(Qt::Key_V));
    // Just asks that there is a key. That it differs from the selector's follows from the owners
    // checked above.
    EXPECT_FALSE(ui.actionVectorMask->shortcut().isEmpty());
}

// Shortcuts stored under the actions' texts come back without putting one
// key on two shown actions: the two "Transform" entries share one stored
// key, and a stored key may be one another action already has.
TEST_F(MainWindowForm, StoredShortcutsComeBackWithoutClashes)
{
    // Comes before any QSettings is opened, so the keys stored below go to settings of the test's
    // own and not to those of the person running it.
    TempSettings settings;
    {
        // Lives in a block of its own, so the values are written out before initActions reads
        // them.
        QSettings store(QStringLiteral("actions"), QStringLiteral("default_actions"));
        // Keys are stored under the action's text. V is the selector's own key and nothing is
        // stored for the selector, so this sets a stored key against a built-in one.
        store.setValue(QStringLiteral("Vector Mask"), QStringLiteral("V"));
        // Two actions have this text, one in the Edit menu and one in the Window menu, so one
        // stored value could reach both.
        store.setValue(QStringLiteral("Transform"), QStringLiteral("Ctrl+Shift+X"));
        // Ctrl+7 is the built-in key of Light, which stands after Strong in the View menu and so
        // finds its key taken when its turn comes.
        store.setValue(QStringLiteral("Strong"), QStringLiteral("Ctrl+7"));
        // Group and Ungroup trade their keys. A check made halfway would see a clash, as Group
        // takes Ctrl+Shift+G while Ungroup still has it from the form.
        store.setValue(QStringLiteral("Group"), QStringLiteral("Ctrl+Shift+G"));
        store.setValue(QStringLiteral("Ungroup"), QStringLiteral("Ctrl+G"));
    }
    // Takes the entries of the bar, as menuOfActions does, so the actions in the menus are the
    // ones to be compared below.
    vProjectHandler::initActions(window->menuBar()->actions());

    // Key to owners, as in the test above, but this time for the actions in the menus alone.
    QMap<QString, QStringList> owners;
    const QMap<QAction*, QString> menus = menuOfActions();
    for (auto it = menus.begin(); it != menus.end(); ++it)
        if (!it.key()->shortcut().isEmpty())
            owners[it.key()->shortcut().toString(QKeySequence::PortableText)] << it.key()->objectName();
    for (auto it = owners.begin(); it != owners.end(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": " << it.value().join(", ").toStdString();

    // The first in menu order keeps a contested key; the other falls back to
    // its own key, or to none when that is taken too.
    EXPECT_EQ(ui.actionSelectorTool->shortcut(), QKeySequence(Qt::Key_V));
    // V is taken by the selector, which comes earlier in the Tools menu, so this action goes back
    // to M, the key the form gave it.
    EXPECT_EQ(ui.actionVectorMask->shortcut(), QKeySequence(Qt::Key_M));
    // The tool tip names the key in force, M, and not the V that was stored.
    EXPECT_EQ(ui.actionVectorMask->toolTip(), QStringLiteral("Vector Mask (M)"));
    EXPECT_EQ(ui.actionStrong->shortcut(), QKeySequence(QStringLiteral("Ctrl+7")));
    // Its own key went to Strong and nothing is stored for it, so there is no other key to fall
    // back to.
    EXPECT_TRUE(ui.actionLight->shortcut().isEmpty());
    // Without a key the tool tip is the bare text, with no empty brackets after it.
    EXPECT_EQ(ui.actionLight->toolTip(), QStringLiteral("Light"));
    // Swapped keys clash with nobody once both are in place.
    EXPECT_EQ(ui.actionGroup->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+G")));
    EXPECT_EQ(ui.actionUngroup->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    // The stored "Transform" key goes to the Edit menu's entry alone, and is
    // what is written back.
    EXPECT_EQ(ui.actionTransform->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+X")));
    // Shares the text "Transform" but stands later in the bar, and it has no key of its own in the
    // form to fall back to.
    EXPECT_TRUE(ui.actionTransformTopBar->shortcut().isEmpty());
    // Writes back after loading. Both Transform actions are stored under one text, so the one
    // without a key must not overwrite the other's.
    vProjectHandler::storeActions(window->menuBar()->actions());
    // Read through a new QSettings object, so the value comes from the store and not from the
    // actions.
    EXPECT_EQ(QSettings(QStringLiteral("actions"), QStringLiteral("default_actions")).value(QStringLiteral("Transform")),
              QStringLiteral("Ctrl+Shift+X"));
}

} // namespace

#include "MainWindowFormTest.moc"
