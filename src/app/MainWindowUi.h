#pragma once

class QAction;
class QHBoxLayout;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QStackedWidget;
class QWidget;
class WelcomePage;

namespace Ui {

// The main window's form: every action of the command vocabulary, the
// central two-page stack with the welcome page, the menu bar with its menus
// and the status bar. The pointers do not own: everything is a child of the
// window (menus of the menu bar or of their parent menu). `setupUi` runs
// once; it ends by binding each action to the window's slot named
// "on_<action>_triggered".
class MainWindow
{
public:
    QAction* actionZoom_In = nullptr;
    QAction* actionZoom_Out = nullptr;
    QAction* actionClear = nullptr;
    QAction* actionZoom_to_Fit = nullptr;
    QAction* actionShow_Rulers = nullptr;
    QAction* actionSelectorTool = nullptr;
    QAction* actionRender = nullptr;
    QAction* actionOpen = nullptr;
    QAction* actionAuto = nullptr;
    QAction* actionPDF = nullptr;
    QAction* actionPostscript = nullptr;
    QAction* actionSVG = nullptr;
    QAction* actionJPG = nullptr;
    QAction* actionPage_setup = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionDuplicate = nullptr;
    QAction* actionGroup = nullptr;
    QAction* actionUngroup = nullptr;
    QAction* actionTransform = nullptr;
    QAction* actionCancel = nullptr;
    QAction* actionApply = nullptr;
    QAction* actionSave = nullptr;
    QAction* actionSave_As = nullptr;
    QAction* actionImport = nullptr;
    QAction* actionFile = nullptr;
    QAction* actionNew = nullptr;
    QAction* actionOpen_Gallery = nullptr;
    QAction* actionNew_Gallery = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionDelete = nullptr;
    QAction* actionZoom_to_Selected = nullptr;
    QAction* actionUndo = nullptr;
    QAction* actionRedo = nullptr;
    QAction* actionNew_section = nullptr;
    QAction* actionCreate_preset = nullptr;
    QAction* actionMask_Tool = nullptr;
    QAction* actionNew_strokes = nullptr;
    QAction* actionPlace_Image = nullptr;
    QAction* actionMask_Painter = nullptr;
    QAction* actionFrame_Control = nullptr;
    QAction* actionPencil = nullptr;
    QAction* actionDuplicate_to_Back = nullptr;
    QAction* actionWizard = nullptr;
    QAction* actionFilling_mask_tool = nullptr;
    QAction* actionLasso_mask_tool = nullptr;
    QAction* actionExport = nullptr;
    QAction* actionVectorMask = nullptr;
    QAction* actionAdvanced_controls = nullptr;
    QAction* actionSelect_All = nullptr;
    QAction* actionShow_bounds = nullptr;
    QAction* actionProperties = nullptr;
    QAction* actionLayers = nullptr;
    QAction* actionHide_all = nullptr;
    QAction* actionBounds = nullptr;
    QAction* actionSelection = nullptr;
    QAction* actionTop_of_all = nullptr;
    QAction* actionStrong = nullptr;
    QAction* actionMiddle = nullptr;
    QAction* actionLight = nullptr;
    QAction* actionHistory = nullptr;
    QAction* actionTransform_Image = nullptr;
    QAction* actionBring_to_Front = nullptr;
    QAction* actionBring_Forward = nullptr;
    QAction* actionSend_to_Back = nullptr;
    QAction* actionSend_Backward = nullptr;
    QAction* actionClone_Strokes = nullptr;
    QAction* actionStrokes = nullptr;
    QAction* actionSource = nullptr;
    QAction* actionCopy_AICB = nullptr;
    QAction* actionPaste_in_Front = nullptr;
    QAction* actionPaste_in_Back = nullptr;
    QAction* actionForm_Preview = nullptr;
    QAction* actionShow_Status_Bar = nullptr;
    QAction* actionExpand = nullptr;
    QAction* actionContract = nullptr;
    QAction* actionBorder = nullptr;
    QAction* actionInvert = nullptr;
    QAction* actionParameters_Selection = nullptr;
    QAction* actionPreferences = nullptr;
    QAction* actionFusion_Of_Templates = nullptr;
    QAction* actionSave_Image = nullptr;
    QAction* actionLocal = nullptr;
    QAction* actionPin_To_Form = nullptr;
    QAction* actionZoom = nullptr;
    QAction* actionZoomToolbar = nullptr;
    QAction* actionEdit_Sources = nullptr;
    QAction* actionContinuity = nullptr;
    QAction* actionDashes = nullptr;
    QAction* actionBasrelief = nullptr;
    QAction* actionThickness = nullptr;
    QAction* actionAsd = nullptr;
    QAction* actionS = nullptr;
    QAction* actionPreview = nullptr;
    QAction* actionClone_to_Form = nullptr;
    QAction* actionReverse_Curve = nullptr;
    QAction* actionEdges = nullptr;
    QAction* actionImage = nullptr;
    QAction* actionSquare = nullptr;
    QAction* actionCircle = nullptr;
    QAction* actionAdd_Vector_2 = nullptr;
    QAction* actionGathers = nullptr;
    QAction* actionInsert_Bottom = nullptr;
    QAction* actionInsert_Under = nullptr;
    QAction* actionInsert_Left = nullptr;
    QAction* actionInsert_Edge_Right = nullptr;
    QAction* actionInsert_Edge_Left = nullptr;
    QAction* actionInsert_Edge_Above = nullptr;
    QAction* actionInsert_Edge_Under = nullptr;
    QAction* actionRuler = nullptr;
    QAction* actionWrinckles = nullptr;
    QAction* actionTemplate_properties = nullptr;
    QAction* actionConvert_to_Handmade = nullptr;
    QAction* actionTransformTopBar = nullptr;
    QAction* menuApply_to_files = nullptr;
    QAction* actionIndexed_Color = nullptr;
    QAction* actionClear_All = nullptr;
    QAction* actionDetect_Hair = nullptr;
    QAction* actionCreate_From_Template = nullptr;
    QAction* actionRender_All = nullptr;
    QAction* actionEmpty_Form = nullptr;
    QAction* actionSquare_Mask = nullptr;
    QAction* actionCircle_Mask = nullptr;
    QAction* actionShape_Mask = nullptr;
    QAction* actionLayerCreateTool = nullptr;
    QAction* actionRefresh_Form = nullptr;
    QAction* actionTest = nullptr;
    QAction* actionQuick_Help = nullptr;
    QAction* actionAbout = nullptr;
    QAction* actionManuals = nullptr;
    QAction* actionInsert_From_File = nullptr;
    QWidget* centralWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    ::WelcomePage* welcomePage = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuRecent_files = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuArrange = nullptr;
    QMenu* menuSource_Image = nullptr;
    QMenu* menuEdges = nullptr;
    QMenu* menuTools = nullptr;
    QMenu* menuAdd_Layer = nullptr;
    QMenu* menuView = nullptr;
    QMenu* menuBackground = nullptr;
    QMenu* menuWindow = nullptr;
    QMenu* menuStrokes = nullptr;
    QMenu* menuMask_2 = nullptr;
    QMenu* menuForms = nullptr;
    QMenu* menuActions = nullptr;
    QMenu* menuHelp = nullptr;
    QStatusBar* statusBar = nullptr;

    void setupUi(QMainWindow* window);
    // Sets every visible text and every shortcut; called by `setupUi`.
    void retranslateUi(QMainWindow* window);
};

} // namespace Ui
