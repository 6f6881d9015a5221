/*
 * Builds the widget tree of the main window and keeps its visible texts apart from its structure.
 * A single table, kActions, drives two loops: setupUi creates one QAction per row and stores it
 * through a member pointer, and retranslateUi goes over the same rows to set texts, tool tips and
 * shortcuts. In between, setupUi makes the central page stack, the menu bar and the status bar and
 * puts the actions into menus. retranslateUi follows the pointers that setupUi fills, so it may
 * only run once those exist. Slots are connected by object name as the very last step, when the
 * objects made here have their names.
 */
#include "app/MainWindowUi.h"

#include "app/WelcomePage.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QStackedWidget>
#include <QStatusBar>

namespace {

// Bits that are combined with | in a table row: Checkable|Checked is 1|2 = 3, Checkable|Disabled
// is 1|4 = 5. A new flag needs the next free power of two, 16, and a matching test in setupUi. A
// row with 0 gives a plain, enabled action without a check state.
enum ActionFlag : unsigned {
    Checkable = 1,
    // Goes together with Checkable, since a check mark belongs to a checkable action. "Rulers" is
    // the row that uses it.
    Checked = 2,
    // The action starts greyed out, and Qt ignores its shortcut as well until setEnabled(true) is
    // called on it.
    Disabled = 4,
    NoMenuIcon = 8,
};

// What the form gives each action, in the order the actions are made.
// Texts, icon texts and tool tips are translated in the "MainWindow"
// context when they are set.
struct ActionForm
{
    // A pointer to a member rather than to an action, so the constant table holds no window state
    // and serves whichever Ui::MainWindow runs the loops. Each row needs its own member: if two
    // rows named the same one, the later action would replace the earlier pointer, and
    // retranslateUi would never give the first action its text.
    QAction* Ui::MainWindow::*member;
    // Becomes the object name, which the by-name slot connection and findChild rely on. It is
    // spelled like the member in each row, and renaming it silently detaches any slot that was
    // matched through the old name.
    const char* name;
    // Serves both as the English text and as the key for the translation lookup, so rewording it
    // makes an existing translation of the old wording stop matching.
    const char* text;
    // Shown by tool buttons, while menus show the text. It may hold characters outside Latin-1,
    // such as the command sign, because it goes through translate(), which reads UTF-8.
    const char* iconText; // null: the text
    const char* toolTip;  // null: the text
    // In portable text Qt maps "Ctrl" to the Command key and "Meta" to the Control key on macOS. A
    // comma would separate the strokes of a multi-key sequence.
    const char* shortcut; // portable key-sequence text, null: none
    // ActionFlag bits joined with |, or 0 for none.
    unsigned flags;
    // A bare file name that is appended to kIconFolder as it stands.
    const char* icon; // file in the top bar's picture folder, null: none
};

// Every shortcut names one action. Where two actions would share a key, the
// one that stands in no menu or is never shown gives it up ("JPG", "Mask
// Tool", "Top of all", "Test"), and "Vector Mask", which shows beside
// "Selector" in the Tools menu once the raster mask tools are on, takes the
// free key "M".
const ActionForm kActions[] = {
    {&Ui::MainWindow::actionZoom_In, "actionZoom_In", "Zoom In", nullptr, nullptr, "Ctrl++", 0, nullptr},
    {&Ui::MainWindow::actionZoom_Out, "actionZoom_Out", "Zoom Out", nullptr, nullptr, "Ctrl+-", 0, nullptr},
    {&Ui::MainWindow::actionClear, "actionClear", "Clear", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionZoom_to_Fit, "actionZoom_to_Fit", "Zoom To Fit", nullptr, nullptr, "Ctrl+3", 0, nullptr},
    {&Ui::MainWindow::actionShow_Rulers, "actionShow_Rulers", "Rulers", nullptr, nullptr, "Ctrl+Shift+R", Checkable|Checked, nullptr},
    {&Ui::MainWindow::actionSelectorTool, "actionSelectorTool", "Selector", "Selector (⌘1)", "Selector", "V", Checkable, nullptr},
    {&Ui::MainWindow::actionRender, "actionRender", "Render", nullptr, nullptr, "Ctrl+Return", 0, nullptr},
    {&Ui::MainWindow::actionOpen, "actionOpen", "Open", nullptr, nullptr, "Ctrl+O", 0, nullptr},
    {&Ui::MainWindow::actionAuto, "actionAuto", "Auto Render", nullptr, nullptr, "Meta+A", Checkable, nullptr},
    {&Ui::MainWindow::actionPDF, "actionPDF", "PDF", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionPostscript, "actionPostscript", "Postscript", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionSVG, "actionSVG", "SVG", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionJPG, "actionJPG", "JPG", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionPage_setup, "actionPage_setup", "Page setup", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionCopy, "actionCopy", "Copy", nullptr, nullptr, "Ctrl+C", 0, nullptr},
    {&Ui::MainWindow::actionPaste, "actionPaste", "Paste", nullptr, nullptr, "Ctrl+V", 0, nullptr},
    {&Ui::MainWindow::actionDuplicate, "actionDuplicate", "Duplicate To Front", nullptr, nullptr, "Ctrl+D", 0, nullptr},
    {&Ui::MainWindow::actionGroup, "actionGroup", "Group", nullptr, nullptr, "Ctrl+G", 0, nullptr},
    {&Ui::MainWindow::actionUngroup, "actionUngroup", "Ungroup", nullptr, nullptr, "Ctrl+Shift+G", 0, nullptr},
    {&Ui::MainWindow::actionTransform, "actionTransform", "Transform", "Transform (⌘T)", "Transform", "Ctrl+T", Checkable, nullptr},
    {&Ui::MainWindow::actionCancel, "actionCancel", "Cancel", nullptr, nullptr, "Esc", 0, nullptr},
    {&Ui::MainWindow::actionApply, "actionApply", "Apply", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionSave, "actionSave", "Save", nullptr, nullptr, "Ctrl+S", 0, nullptr},
    {&Ui::MainWindow::actionSave_As, "actionSave_As", "Save As", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionImport, "actionImport", "Import", nullptr, nullptr, "Ctrl+I", NoMenuIcon, nullptr},
    {&Ui::MainWindow::actionFile, "actionFile", "File ", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionNew, "actionNew", "New", nullptr, nullptr, "Ctrl+N", 0, nullptr},
    {&Ui::MainWindow::actionOpen_Gallery, "actionOpen_Gallery", "Open Gallery", nullptr, nullptr, "Ctrl+Shift+O", 0, nullptr},
    {&Ui::MainWindow::actionNew_Gallery, "actionNew_Gallery", "New Gallery", nullptr, nullptr, "Ctrl+Shift+N", 0, nullptr},
    {&Ui::MainWindow::actionCut, "actionCut", "Cut", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionDelete, "actionDelete", "Delete", nullptr, nullptr, "Ctrl+Backspace", 0, nullptr},
    {&Ui::MainWindow::actionZoom_to_Selected, "actionZoom_to_Selected", "Zoom To Selected", nullptr, nullptr, "Ctrl+2", 0, nullptr},
    {&Ui::MainWindow::actionUndo, "actionUndo", "Undo", nullptr, nullptr, "Ctrl+Z", 0, nullptr},
    {&Ui::MainWindow::actionRedo, "actionRedo", "Redo", nullptr, nullptr, "Ctrl+Shift+Z", 0, nullptr},
    {&Ui::MainWindow::actionNew_section, "actionNew_section", "New Layer", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionCreate_preset, "actionCreate_preset", "Create preset", nullptr, nullptr, "Ctrl+Shift+P", 0, nullptr},
    {&Ui::MainWindow::actionMask_Tool, "actionMask_Tool", "Mask Tool", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionNew_strokes, "actionNew_strokes", "Add Template", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionPlace_Image, "actionPlace_Image", "Place Image", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionMask_Painter, "actionMask_Painter", "Mask Painter", "Mask Painter (⌘4)", "Mask Painter", "W", Checkable|Disabled, nullptr},
    {&Ui::MainWindow::actionFrame_Control, "actionFrame_Control", "Frame Control", "Frame Control (⇧⌘T)", "Frame Control", "Ctrl+Shift+T", Checkable, nullptr},
    {&Ui::MainWindow::actionPencil, "actionPencil", "Pencil", "Pencil (⌘2)", "Pencil", "B", Checkable|Disabled, nullptr},
    {&Ui::MainWindow::actionDuplicate_to_Back, "actionDuplicate_to_Back", "Duplicate to Back", nullptr, nullptr, "Ctrl+Shift+D", 0, nullptr},
    {&Ui::MainWindow::actionWizard, "actionWizard", "Wizard", nullptr, "Wizard", nullptr, 0, "wizard.png"},
    {&Ui::MainWindow::actionFilling_mask_tool, "actionFilling_mask_tool", "Mask Bucket", "Mask Bucket (⌘5)", "Mask Bucket", "G", Checkable|Disabled, nullptr},
    {&Ui::MainWindow::actionLasso_mask_tool, "actionLasso_mask_tool", "Mask Lasso", "Mask Lasso (⌘3)", "Mask Lasso", "L", Checkable|Disabled, nullptr},
    {&Ui::MainWindow::actionExport, "actionExport", "Export", nullptr, nullptr, "Ctrl+E", NoMenuIcon, nullptr},
    {&Ui::MainWindow::actionVectorMask, "actionVectorMask", "Vector Mask", nullptr, "Vector Mask", "M", Checkable|Disabled, nullptr},
    {&Ui::MainWindow::actionAdvanced_controls, "actionAdvanced_controls", "Advanced Controls", nullptr, nullptr, "Ctrl+Shift+W", Checkable, nullptr},
    {&Ui::MainWindow::actionSelect_All, "actionSelect_All", "Select All", nullptr, nullptr, "Ctrl+A", 0, nullptr},
    {&Ui::MainWindow::actionShow_bounds, "actionShow_bounds", "Show bounds", nullptr, "Show bounds", nullptr, Checkable, "eye_3.png"},
    {&Ui::MainWindow::actionProperties, "actionProperties", "Properties", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionLayers, "actionLayers", "Layers", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionHide_all, "actionHide_all", "Hide All", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionBounds, "actionBounds", "Bounds", nullptr, nullptr, "Ctrl+Shift+B", Checkable, nullptr},
    {&Ui::MainWindow::actionSelection, "actionSelection", "Selection", nullptr, nullptr, "Ctrl+Shift+S", Checkable, nullptr},
    {&Ui::MainWindow::actionTop_of_all, "actionTop_of_all", "Top of all", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionStrong, "actionStrong", "Strong", nullptr, nullptr, "Ctrl+9", Checkable, nullptr},
    {&Ui::MainWindow::actionMiddle, "actionMiddle", "Middle", nullptr, nullptr, "Ctrl+8", Checkable, nullptr},
    {&Ui::MainWindow::actionLight, "actionLight", "Light", nullptr, nullptr, "Ctrl+7", Checkable, nullptr},
    {&Ui::MainWindow::actionHistory, "actionHistory", "History", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionTransform_Image, "actionTransform_Image", "Transform Image", nullptr, "Transform Image", "Meta+Ctrl+T", Checkable, nullptr},
    {&Ui::MainWindow::actionBring_to_Front, "actionBring_to_Front", "Bring To Front", nullptr, nullptr, "Ctrl+Shift+]", 0, nullptr},
    {&Ui::MainWindow::actionBring_Forward, "actionBring_Forward", "Bring Forward", nullptr, nullptr, "Ctrl+]", 0, nullptr},
    {&Ui::MainWindow::actionSend_to_Back, "actionSend_to_Back", "Send To Back", nullptr, nullptr, "Ctrl+Shift+[", 0, nullptr},
    {&Ui::MainWindow::actionSend_Backward, "actionSend_Backward", "Send Backward", nullptr, nullptr, "Ctrl+[", 0, nullptr},
    {&Ui::MainWindow::actionClone_Strokes, "actionClone_Strokes", "Duplicate Ziduviv", nullptr, nullptr, "Meta+Shift+D", 0, nullptr},
    {&Ui::MainWindow::actionStrokes, "actionStrokes", "Ziduviv", nullptr, "Show Strokes", "Ctrl+6", Checkable, nullptr},
    {&Ui::MainWindow::actionSource, "actionSource", "Source", nullptr, "Show Source Image", "Ctrl+0", Checkable, nullptr},
    {&Ui::MainWindow::actionCopy_AICB, "actionCopy_AICB", "Copy AICB", nullptr, nullptr, "Ctrl+Shift+C", 0, nullptr},
    {&Ui::MainWindow::actionPaste_in_Front, "actionPaste_in_Front", "Paste In Front", nullptr, nullptr, "Ctrl+F", 0, nullptr},
    {&Ui::MainWindow::actionPaste_in_Back, "actionPaste_in_Back", "Paste In Back", nullptr, nullptr, "Ctrl+B", 0, nullptr},
    {&Ui::MainWindow::actionForm_Preview, "actionForm_Preview", "Form Preview", nullptr, "Render Form without Mask", "Ctrl+Shift+Return", 0, nullptr},
    {&Ui::MainWindow::actionShow_Status_Bar, "actionShow_Status_Bar", "Status Bar", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionExpand, "actionExpand", "Expand", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionContract, "actionContract", "Contract", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionBorder, "actionBorder", "Border", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionInvert, "actionInvert", "Invert", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionParameters_Selection, "actionParameters_Selection", "Parameters Selection", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionPreferences, "actionPreferences", "Preferences", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionFusion_Of_Templates, "actionFusion_Of_Templates", "Fusion Templates", nullptr, "Fusion Templates", nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionSave_Image, "actionSave_Image", "Save Source Image", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionLocal, "actionLocal", "Local", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionPin_To_Form, "actionPin_To_Form", "Pin To Form", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionZoom, "actionZoom", "Zoom", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionZoomToolbar, "actionZoomToolbar", "Zoom", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionEdit_Sources, "actionEdit_Sources", "Edit Sources", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionContinuity, "actionContinuity", "Interval", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionDashes, "actionDashes", "Dashes", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionBasrelief, "actionBasrelief", "Basrelief", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionThickness, "actionThickness", "Thickness", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionAsd, "actionAsd", "asd", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionS, "actionS", "s", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionPreview, "actionPreview", "Preview", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionClone_to_Form, "actionClone_to_Form", "Clone to Form", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionReverse_Curve, "actionReverse_Curve", "Reverse Curve", nullptr, nullptr, "Ctrl+R", 0, nullptr},
    {&Ui::MainWindow::actionEdges, "actionEdges", "Edges", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionImage, "actionImage", "Image", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionSquare, "actionSquare", "Square", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionCircle, "actionCircle", "Circle", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionAdd_Vector_2, "actionAdd_Vector_2", "Create Vector", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionGathers, "actionGathers", "3D", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionInsert_Bottom, "actionInsert_Bottom", "Insert Above", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionInsert_Under, "actionInsert_Under", "Insert Under", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionInsert_Left, "actionInsert_Left", "Insert Left", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionInsert_Edge_Right, "actionInsert_Edge_Right", "Insert Column to the Right", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionInsert_Edge_Left, "actionInsert_Edge_Left", "Insert Column to the Left", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionInsert_Edge_Above, "actionInsert_Edge_Above", "Insert Row Above", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionInsert_Edge_Under, "actionInsert_Edge_Under", "Insert Row Below", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionRuler, "actionRuler", "Ruler", nullptr, nullptr, "R", Checkable, nullptr},
    {&Ui::MainWindow::actionWrinckles, "actionWrinckles", "Wrinckles", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionTemplate_properties, "actionTemplate_properties", "Advanced ", nullptr, nullptr, nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionConvert_to_Handmade, "actionConvert_to_Handmade", "Convert to Handmade", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionTransformTopBar, "actionTransformTopBar", "Transform", nullptr, "Transform top bar", nullptr, Checkable, nullptr},
    {&Ui::MainWindow::menuApply_to_files, "menuApply_to_files", "Apply To Files", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionIndexed_Color, "actionIndexed_Color", "Indexed Color", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionClear_All, "actionClear_All", "Clear All Images", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionDetect_Hair, "actionDetect_Hair", "Detect Hair", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionCreate_From_Template, "actionCreate_From_Template", "Create From Template", nullptr, nullptr, "Ctrl+Shift+M", 0, nullptr},
    {&Ui::MainWindow::actionRender_All, "actionRender_All", "Render All", nullptr, "Render All ", "Shift+Return", 0, nullptr},
    {&Ui::MainWindow::actionEmpty_Form, "actionEmpty_Form", "Empty Form", nullptr, nullptr, "F", Checkable, nullptr},
    {&Ui::MainWindow::actionSquare_Mask, "actionSquare_Mask", "Square Mask", nullptr, nullptr, "Q", Checkable, nullptr},
    {&Ui::MainWindow::actionCircle_Mask, "actionCircle_Mask", "Circle Mask", nullptr, nullptr, "C", Checkable, nullptr},
    {&Ui::MainWindow::actionShape_Mask, "actionShape_Mask", "Shape Mask", nullptr, nullptr, "S", Checkable, nullptr},
    {&Ui::MainWindow::actionLayerCreateTool, "actionLayerCreateTool", "New Layer", nullptr, "New Layer", nullptr, Checkable, nullptr},
    {&Ui::MainWindow::actionRefresh_Form, "actionRefresh_Form", "Fix Form Size", nullptr, nullptr, "Ctrl+Shift+F", 0, nullptr},
    {&Ui::MainWindow::actionTest, "actionTest", "Test", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionQuick_Help, "actionQuick_Help", "Quick Help", nullptr, nullptr, "F1", Checkable, nullptr},
    {&Ui::MainWindow::actionAbout, "actionAbout", "About", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionManuals, "actionManuals", "Manuals", nullptr, nullptr, nullptr, 0, nullptr},
    {&Ui::MainWindow::actionInsert_From_File, "actionInsert_From_File", "Insert From File", nullptr, nullptr, nullptr, 0, nullptr},
};

// The leading ":/" selects Qt's compiled-in resources instead of the disk. The closing slash is
// needed because the file name is appended directly: "wizard.png" gives
// ":/soda/resources/soda/wizard.png".
const char* const kIconFolder = ":/soda/resources/soda/";

// Looks the text up under the fixed context "MainWindow", which has to match the context name in
// the translation files. When no installed translator knows the text, Qt returns the source text
// itself, so a missing translation shows up as English and not as an empty label.
QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

// Fills this object for one window, which must not be null, and is meant to run once per object: a
// second run would create a second set of actions and widgets and overwrite the pointers to the
// first. The order matters throughout, with actions before the menus that list them, parent menus
// before their submenus, and texts and slot connections at the end. The objects end up below the
// window in Qt's parent tree, so they are deleted with it and need no cleanup here.
void Ui::MainWindow::setupUi(QMainWindow* window)
{
    // A name the caller has already set is kept, so style sheets or lookups that use it go on
    // working.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    // Only a starting size; the caller can resize the window afterwards.
    window->resize(1500, 1200);
    // Right clicks are delivered to the window's contextMenuEvent().
    window->setContextMenuPolicy(Qt::DefaultContextMenu);
    window->setStyleSheet(QString());
    // Dock widgets and tool bars jump to their new place instead of sliding there.
    window->setAnimated(false);

    // Runs before any menu is filled, because the addAction calls further down read the pointers
    // stored here. Texts and shortcuts are left to retranslateUi, so the actions have none until
    // the end of setupUi.
    for (const ActionForm& form : kActions) {
        // The parent settles ownership only. Qt does not fire a shortcut until its action has also
        // been added to a widget, such as a menu, so an action that appears in no menu below, like
        // actionCancel with "Esc", needs an addAction call on some widget before its key works.
        QAction* action = new QAction(window);
        action->setObjectName(QLatin1String(form.name));
        // Checkable is handled before Checked, because a checked state makes sense only on a
        // checkable action. "Rulers", with flags 3, passes both tests; "Selector", with flags 1,
        // passes the first one alone.
        if (form.flags & Checkable)
            action->setCheckable(true);
        // The toggled signal sent here reaches no slot connected by name, since those connections
        // are made at the end of setupUi. Code that depends on the initial state has to ask
        // isChecked() instead of waiting for the signal.
        if (form.flags & Checked)
            action->setChecked(true);
        // Applies to the Mask Painter, Pencil, Mask Bucket, Mask Lasso and Vector Mask rows.
        if (form.flags & Disabled)
            action->setEnabled(false);
        // Without this test a row with no picture would be given an icon made from the bare folder
        // path.
        if (form.icon) {
            QIcon icon;
            // The invalid QSize() leaves the size to the picture itself. One file is registered
            // for the normal, unchecked state, and Qt derives the other looks from it, such as the
            // greyed one.
            icon.addFile(QLatin1String(kIconFolder) + QLatin1String(form.icon), QSize(),
                QIcon::Normal, QIcon::Off);
            action->setIcon(icon);
        }
        // Import and Export carry this flag. Their rows name no picture, so it takes effect once
        // an icon is set on them, which would then show on tool buttons but not in the menu.
        if (form.flags & NoMenuIcon)
            action->setIconVisibleInMenu(false);
        // Stores the new action in the member named by the row. The dot binds tighter than ->*, so
        // form.member is read first and no parentheses are needed. After the loop, each member
        // listed in the table points to a live action.
        this->*form.member = action;
    }

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    // Passing the widget to the constructor installs the layout on it, so no setLayout call is
    // needed.
    horizontalLayout = new QHBoxLayout(centralWidget);
    // Spacing lies between neighbours, so it takes up no room while the stack is the only widget
    // in the row.
    horizontalLayout->setSpacing(6);
    // Zero margins let the page stack reach the edges of the central area.
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    stackedWidget = new QStackedWidget(centralWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setLineWidth(0);
    // The leading :: picks the global WelcomePage even if the Ui scope has a class of that name.
    // It is created without a parent and handed over by addWidget, which makes the stack its
    // owner.
    welcomePage = new ::WelcomePage();
    welcomePage->setObjectName(QStringLiteral("welcomePage"));
    // The first page added gets index 0, the index that is made current at the end of setupUi.
    // Inserting another page before it would change what the user sees first.
    stackedWidget->addWidget(welcomePage);
    horizontalLayout->addWidget(stackedWidget);
    // The window takes ownership, and would delete this widget if another central widget were set
    // later.
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // A starting value as wide as the window. The main window's own layout places the menu bar
    // once it is shown.
    menuBar->setGeometry(QRect(0, 0, 1500, 21));
    // Makes a named menu without a title; retranslateUi adds that. The parent handles ownership
    // and does not make the menu appear anywhere: it becomes visible to the user only when its
    // menuAction() is added to the bar or to another menu.
    auto makeMenu = [](QWidget* parent, const char* name) {
        QMenu* menu = new QMenu(parent);
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    // Each submenu takes its parent menu as an argument, so the parent has to be made first.
    // menuRecent_files, for instance, reads the menuFile pointer set on the line before it.
    menuFile = makeMenu(menuBar, "menuFile");
    menuRecent_files = makeMenu(menuFile, "menuRecent_files");
    menuEdit = makeMenu(menuBar, "menuEdit");
    menuArrange = makeMenu(menuEdit, "menuArrange");
    menuSource_Image = makeMenu(menuEdit, "menuSource_Image");
    menuEdges = makeMenu(menuEdit, "menuEdges");
    menuTools = makeMenu(menuBar, "menuTools");
    menuAdd_Layer = makeMenu(menuTools, "menuAdd_Layer");
    menuView = makeMenu(menuBar, "menuView");
    menuBackground = makeMenu(menuView, "menuBackground");
    // The order of creation does not decide the order on screen. menuWindow is made before
    // menuStrokes, yet it stands after Actions in the bar because of the addAction calls below.
    menuWindow = makeMenu(menuBar, "menuWindow");
    menuStrokes = makeMenu(menuBar, "menuStrokes");
    menuMask_2 = makeMenu(menuBar, "menuMask_2");
    menuForms = makeMenu(menuBar, "menuForms");
    menuActions = makeMenu(menuBar, "menuActions");
    menuHelp = makeMenu(menuBar, "menuHelp");
    window->setMenuBar(menuBar);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setFont(QFont());
    // Set on the status bar, the rules also reach labels and progress bars that are later placed
    // inside it, so these need no styling of their own. The eight-digit color has its alpha first,
    // with ff for opaque. The ::item rule removes the frame that some styles draw around each
    // status bar entry.
    statusBar->setStyleSheet(QStringLiteral(
        "QLabel{\n\tcolor: #ffdcdfe9;\n}\n"
        "QStatusBar{\n\tbackground: #434650;\n}\n"
        "QStatusBar::item{\n\tborder: 0px;\n}\n"
        "QProgressBar{\n\tborder: 0px;\n\ttext-align: center;\n\tbackground-color: #c4c6d2;\n}\n"
        "QProgressBar::chunk{\n\tbackground-color: #a8abb4;\n\twidth: 2px;\n}\n"));
    window->setStatusBar(statusBar);

    // These calls fix the order of the menus from left to right. menuForms goes into the bar like
    // the others but receives no entries in this method, so it starts out empty.
    menuBar->addAction(menuFile->menuAction());
    menuBar->addAction(menuEdit->menuAction());
    menuBar->addAction(menuTools->menuAction());
    menuBar->addAction(menuView->menuAction());
    menuBar->addAction(menuStrokes->menuAction());
    menuBar->addAction(menuMask_2->menuAction());
    menuBar->addAction(menuForms->menuAction());
    menuBar->addAction(menuActions->menuAction());
    menuBar->addAction(menuWindow->menuAction());
    menuBar->addAction(menuHelp->menuAction());
    // From here on, entries appear in the order of the calls. A menu only refers to an action and
    // does not own it, so one action can stand in several menus and tool bars, and its text, check
    // mark and enabled state change in all of them together.
    menuFile->addAction(actionNew);
    menuFile->addAction(actionOpen);
    menuFile->addAction(actionSave);
    menuFile->addAction(actionSave_As);
    menuFile->addSeparator();
    // A submenu takes its place among the entries through its menuAction(), so moving this line
    // moves the whole submenu.
    menuFile->addAction(menuRecent_files->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(actionInsert_From_File);
    menuFile->addSeparator();
    menuFile->addAction(actionImport);
    menuFile->addAction(actionExport);
    menuFile->addSeparator();
    menuFile->addAction(actionNew_Gallery);
    menuFile->addAction(actionOpen_Gallery);
    menuFile->addSeparator();
    menuFile->addAction(actionPreferences);
    menuFile->addAction(actionSave_Image);
    menuRecent_files->addAction(actionFile);
    menuEdit->addAction(actionUndo);
    menuEdit->addAction(actionRedo);
    menuEdit->addSeparator();
    menuEdit->addAction(actionCopy);
    menuEdit->addAction(actionCopy_AICB);
    menuEdit->addAction(actionCut);
    menuEdit->addAction(actionPaste);
    menuEdit->addAction(actionPaste_in_Front);
    menuEdit->addAction(actionPaste_in_Back);
    menuEdit->addAction(actionDuplicate);
    menuEdit->addAction(actionDuplicate_to_Back);
    menuEdit->addAction(actionClone_to_Form);
    menuEdit->addSeparator();
    menuEdit->addAction(actionDelete);
    menuEdit->addSeparator();
    menuEdit->addAction(actionSelect_All);
    menuEdit->addSeparator();
    menuEdit->addAction(actionTransform);
    menuEdit->addSeparator();
    // This submenu is titled "Mesh" on screen; the member name does not match what the user reads.
    menuEdit->addAction(menuEdges->menuAction());
    menuEdit->addSeparator();
    menuEdit->addAction(menuArrange->menuAction());
    menuEdit->addSeparator();
    menuEdit->addAction(menuSource_Image->menuAction());
    menuEdit->addAction(actionClear_All);
    menuEdit->addSeparator();
    menuEdit->addAction(actionReverse_Curve);
    menuEdit->addAction(actionConvert_to_Handmade);
    menuEdit->addSeparator();
    menuEdit->addAction(actionRefresh_Form);
    menuEdit->addAction(actionTest);
    // The actions named after edges appear as inserting columns and rows, and "Under" in the
    // member name reads "Below" in the menu.
    menuEdges->addAction(actionInsert_Edge_Right);
    menuEdges->addAction(actionInsert_Edge_Left);
    menuEdges->addAction(actionInsert_Edge_Above);
    menuEdges->addAction(actionInsert_Edge_Under);
    menuArrange->addAction(actionBring_to_Front);
    menuArrange->addAction(actionBring_Forward);
    menuArrange->addSeparator();
    menuArrange->addAction(actionSend_to_Back);
    menuArrange->addAction(actionSend_Backward);
    menuSource_Image->addAction(actionContinuity);
    menuSource_Image->addAction(actionThickness);
    menuSource_Image->addAction(actionDashes);
    menuSource_Image->addAction(actionBasrelief);
    // Pencil, Mask Lasso, Vector Mask and Mask Painter are grey at first because of their Disabled
    // flag, which leaves Selector and Ruler as the usable tools. The tools are checkable one by
    // one and setupUi puts them in no QActionGroup, so Qt does not uncheck one when another is
    // chosen.
    menuTools->addAction(actionSelectorTool);
    menuTools->addAction(actionPencil);
    menuTools->addAction(actionLasso_mask_tool);
    menuTools->addAction(actionVectorMask);
    menuTools->addAction(actionMask_Painter);
    menuTools->addAction(actionRuler);
    menuTools->addAction(menuAdd_Layer->menuAction());
    // Qt menus hide a separator at the very end by default, so this one shows only after another
    // entry is added below it.
    menuTools->addSeparator();
    // The four entries have single letters as shortcuts: F, Q, S and C. Qt's text fields claim
    // plain letters while they have the focus, so typing there does not set off these actions.
    menuAdd_Layer->addAction(actionEmpty_Form);
    menuAdd_Layer->addAction(actionSquare_Mask);
    menuAdd_Layer->addAction(actionShape_Mask);
    menuAdd_Layer->addAction(actionCircle_Mask);
    menuView->addAction(actionZoom_In);
    menuView->addAction(actionZoom_Out);
    menuView->addAction(actionZoom_to_Fit);
    menuView->addAction(actionZoom_to_Selected);
    menuView->addSeparator();
    menuView->addAction(actionShow_Rulers);
    menuView->addAction(actionShow_Status_Bar);
    menuView->addSeparator();
    menuView->addAction(actionBounds);
    menuView->addAction(actionSelection);
    menuView->addSeparator();
    menuView->addAction(menuBackground->menuAction());
    menuView->addSeparator();
    menuView->addAction(actionSource);
    menuView->addAction(actionStrokes);
    // Strong, Middle and Light have the keys Ctrl+9, Ctrl+8 and Ctrl+7. No QActionGroup joins them
    // here, so their check marks are independent as far as Qt is concerned.
    menuView->addAction(actionStrong);
    menuView->addAction(actionMiddle);
    menuView->addAction(actionLight);
    menuBackground->addAction(actionImage);
    // The menu behind menuStrokes is titled "Ziduviv", the same word that actionStrokes shows in
    // the View menu.
    menuStrokes->addAction(actionRender);
    menuStrokes->addAction(actionRender_All);
    menuStrokes->addSeparator();
    menuStrokes->addAction(actionForm_Preview);
    menuStrokes->addAction(actionAuto);
    menuStrokes->addSeparator();
    menuStrokes->addAction(actionGroup);
    menuStrokes->addAction(actionUngroup);
    menuStrokes->addSeparator();
    menuStrokes->addAction(actionFrame_Control);
    menuStrokes->addAction(actionTransform_Image);
    menuStrokes->addSeparator();
    menuStrokes->addAction(actionNew_section);
    menuStrokes->addAction(actionNew_strokes);
    menuStrokes->addSeparator();
    menuStrokes->addAction(actionFusion_Of_Templates);
    menuMask_2->addAction(actionLocal);
    menuMask_2->addAction(actionPin_To_Form);
    menuMask_2->addSeparator();
    menuMask_2->addAction(actionBorder);
    menuMask_2->addAction(actionExpand);
    menuMask_2->addAction(actionContract);
    menuMask_2->addAction(actionInvert);
    menuMask_2->addSeparator();
    menuMask_2->addAction(actionAdd_Vector_2);
    menuMask_2->addAction(actionCreate_From_Template);
    // Despite its prefix, menuApply_to_files is a QAction from the table and not a QMenu, so it is
    // added directly and not through menuAction().
    menuActions->addAction(menuApply_to_files);
    menuActions->addAction(actionIndexed_Color);
    menuActions->addAction(actionDetect_Hair);
    menuWindow->addAction(actionProperties);
    menuWindow->addAction(actionLayers);
    menuWindow->addAction(actionHistory);
    menuWindow->addAction(actionPreview);
    menuWindow->addSeparator();
    // Shows the text "Zoom", as actionZoom does, but is a separate, checkable action. A search by
    // visible text finds both; the object names tell them apart.
    menuWindow->addAction(actionZoomToolbar);
    // Also reads "Transform", like the entry in the Edit menu. Its tool tip, "Transform top bar",
    // marks the difference.
    menuWindow->addAction(actionTransformTopBar);
    menuHelp->addAction(actionQuick_Help);
    menuHelp->addAction(actionManuals);
    menuHelp->addAction(actionAbout);

    // Has to come after the actions and the menus exist, since it follows every pointer in the
    // table and sets the menu titles. It also assigns the shortcuts, so leaving it out would cost
    // the keys as well as the texts.
    retranslateUi(window);

    // Index 0 is the welcome page, the one page added above.
    stackedWidget->setCurrentIndex(0);

    // Connects slots of the window named on_<object name>_<signal> to the matching child objects.
    // It runs last because it finds only children that already exist and have a name; anything
    // created later must be connected by hand. A second call would connect the same slots again,
    // and they would then run twice per signal.
    QMetaObject::connectSlotsByName(window);
}

// Creates nothing and leaves check marks and enabled states alone, so it can be called again after
// a change of language, once setupUi has run. It does overwrite texts, titles and shortcuts that
// were changed at run time with the values given here.
void Ui::MainWindow::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(tr("Quillion"));
    for (const ActionForm& form : kActions) {
        // Reads back the pointer that setupUi stored for this row; before setupUi there is no
        // action behind it.
        QAction* action = this->*form.member;
        action->setText(tr(form.text));
        // Skipping null keeps Qt's own fallback, which follows the text just set, so such a row
        // stays consistent in a new language. "Zoom In" therefore uses one string throughout,
        // while "Selector" shows that word in the menu and its longer icon text on a tool button.
        if (form.iconText)
            action->setIconText(tr(form.iconText));
        // Set where the hint says something of its own, as for "Form Preview", whose tool tip is
        // "Render Form without Mask", or where it repeats the plain text beside a longer icon
        // text.
        if (form.toolTip)
            action->setToolTip(tr(form.toolTip));
        // The key text is not translated, so the shortcuts are the same in every language.
        // PortableText makes Qt read the English key names whatever the system language:
        // "Ctrl+Shift+Z" becomes Command+Shift+Z on macOS and Ctrl+Shift+Z elsewhere. A row
        // without a shortcut is skipped, so a key given to that action by other code survives a
        // change of language.
        if (form.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(form.shortcut), QKeySequence::PortableText));
    }
    // None of these titles contains an ampersand, so none defines an Alt key mnemonic. In a
    // translated title, Qt would take a single ampersand as the mark for one.
    menuFile->setTitle(tr("File"));
    menuRecent_files->setTitle(tr("Recent Files"));
    menuEdit->setTitle(tr("Edit"));
    menuArrange->setTitle(tr("Arrange"));
    menuSource_Image->setTitle(tr("Source Image"));
    menuEdges->setTitle(tr("Mesh"));
    menuTools->setTitle(tr("Tools"));
    menuAdd_Layer->setTitle(tr("Add Layer"));
    menuView->setTitle(tr("View"));
    menuBackground->setTitle(tr("Background"));
    menuWindow->setTitle(tr("Window"));
    // The same word appears in the texts of actionStrokes and actionClone_Strokes in the table, so
    // a change of wording has to be made in all three places to stay uniform.
    menuStrokes->setTitle(tr("Ziduviv"));
    menuMask_2->setTitle(tr("Mask"));
    menuForms->setTitle(tr("Forms"));
    menuActions->setTitle(tr("Actions"));
    menuHelp->setTitle(tr("Help"));
}
