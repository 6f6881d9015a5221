#pragma once

#include "app/HelpController.h"
#include "library/vPresetsPackage.h"
#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"
#include "templates/TPict.h"

#include <functional>

#include <QMainWindow>
#include <QMap>
#include <QMargins>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QUrl>
#include <QStringList>
#include <QVector>

class ActionStateBatch;
class CnetralGlWidget;
class GaborPack;
class HistoryWidget;
class OrvaneOvershadowForm;
class PreviewForm;
class QAction;
class QActionGroup;
class QContextMenuEvent;
class QDockWidget;
class QImage;
class QLabel;
class QMenu;
class QPainterPath;
class QTimer;
class QtQuick2ApplicationViewer;
class QuickHelpWidget;
class ScanlinesIntf;
class TFreeMesh;

class ToolbarForm;
class ViewTimer;
class vDataServer;
class vGLWidget;
class vProjectHandler;
class vCurve;
class vAbstractTool;
class vProjectReader;
class vxGraphics;

namespace Ui {
class MainWindow;
}

// The application window. It starts on the welcome page and changes to the
// workspace (the document view with its panels and docks) once a project
// arrives; while a project is read it shows a busy overlay, and on closing
// it offers to save and keeps its layout for the next start.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    // The same with the process arguments given (program path first), so
    // that a start with other arguments can be made inside one process.
    explicit MainWindow(const QStringList& arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    vGLWidget* view() const { return _view; }

public slots:
    // "Indexed Color": one copy of the selected form per colour of the picture.
    void on_actionIndexed_Color_triggered();
    void on_actionShow_Rulers_triggered(bool checked);
    void on_actionShow_Status_Bar_triggered(bool checked);
    void on_actionSelectorTool_triggered();

    // --- File and project commands (MainWindowProjectCommands.cpp) ---
    // Each acts on the project as a whole and keeps no state of its own;
    // the lasting state they touch is the two folder keys of the settings.
    void on_actionNew_triggered();
    // Opens a project file, or starts a new project on a picture; which one
    // is decided by the chosen file's own suffix.
    void on_actionOpen_triggered();
    void on_actionSave_triggered();
    void on_actionSave_As_triggered();
    void on_actionInsert_From_File_triggered();
    void on_actionImport_triggered();
    void on_actionExport_triggered();
    // On the welcome page a new project, on the workspace an addition to it.
    void on_actionWizard_triggered();
    // A new layer section in the active layer, one undo step.
    void on_actionNew_section_triggered();
    // "Add Template": a new template in the one selected strokes group.
    void on_actionNew_strokes_triggered();
    // The selection (or the whole model when nothing is selected), and
    // everything; both leave the need-render flag as they found it.
    void on_actionRender_triggered();
    void on_actionRender_All_triggered();
    void on_actionCreate_From_Template_triggered();
    // "Apply To Files": the batch export over a list of pictures.
    void on_menuApply_to_files_triggered();
    void on_actionPreferences_triggered();
    void on_actionAbout_triggered();
    // --- end of file and project commands ---

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private slots:
    void _append_dock_widget_request(const QString& title, QWidget* widget, Qt::DockWidgetArea area, bool visible);
    void _show_welcome();
    void _show_welcome_without_project();
    void _show_workspace();
    // Sizes the top dock to the bar's row of tools and, when shown, its
    // context bar; `exact` also lowers a dock taller than that.
    void _fit_toolbar_dock(bool exact);
    void _read_project_request(const QString& fileName);
    void _project_reader_started(vProjectReader* reader);
    void _project_reader_progress(vProjectReader* reader, int progress);
    void _project_reader_error(vProjectReader* reader, int code);
    void _project_reader_finished(vProjectReader* reader);
    void _rendering_begin(const QString& caption);
    void _rendering_progress(const QString& caption, int progress);
    void _rendering_finished(bool success);
    void _document_installed(const TGraphicsBase& document);
    void _show_overshadow(bool logo);
    void _hide_overshadow();
    void _on_adjust_geometry_overshadow_timer();
    void _update_status_bar();
    void _update_ui();
    void _show_bounds(bool on);
    void _show_selection(bool on);
    void _zoom_to_selected();
    void _zoom_to_fit();
    void _zoom_out();
    void _zoom_in();
    void _break_render_requaired();
    void _focus_changed(QWidget* old, QWidget* now);

private:
    void _init();
    QWidget* _create_properties_viewer();
    QWidget* _create_layers_viewer();
    QWidget* _create_panel_viewer(QtQuick2ApplicationViewer** viewer, const QString& source);
    QDockWidget* _create_panel_dock(const QString& title, const QString& name);
    // Tab: hides the side panels and galleries that show; the next Tab shows
    // those again and no other. The page keeps its place on the screen.
    void _toggle_panels();
    // Gives the docks beside the window the sizes they had when Tab hid
    // the panels.
    void _restore_dock_sizes();
    void _create_status_bar();
    void _adjust_status_bar(bool busy);
    void _place_overshadow();
    // Carries out a close or an open that waited for the read to end.
    void _after_reading();
    // Runs the step on the view's clock after the delay, unless the window
    // has gone by then.
    void _after(int milliseconds, std::function<void()> step);
    // The reason a project cannot be read, for the user.
    static QString _reading_error_text(const QString& fileName, int code);
    // After a read that brought no project: the changes dropped for it are
    // marked unsaved again.
    void _keep_unread_changes();

    Ui::MainWindow* ui;
    QStringList _arguments;
    CnetralGlWidget* _central = nullptr;
    vGLWidget* _view = nullptr;
    vProjectHandler* _controller = nullptr;
    vDataServer* _data_server = nullptr;
    QtQuick2ApplicationViewer* _properties_viewer = nullptr;
    QtQuick2ApplicationViewer* _layers_viewer = nullptr;
    QWidget* _properties_container = nullptr;
    QWidget* _layers_container = nullptr;
    ToolbarForm* _toolbar = nullptr;
    QDockWidget* _toolbar_dock = nullptr;
    QDockWidget* _properties_dock = nullptr;
    QDockWidget* _layers_dock = nullptr;
    QDockWidget* _history_dock = nullptr;
    QDockWidget* _preview_dock = nullptr;
    QDockWidget* _quick_help_dock = nullptr;
    HistoryWidget* _history = nullptr;
    PreviewForm* _preview = nullptr;
    QuickHelpWidget* _quick_help = nullptr;
    HelpController _help_controller;
    // Holds the keys typed after a click into a panel until the panel has the
    // keyboard.
    QMap<QWidget*, QDockWidget*> _requested_docks;
    // The panels the last Tab hid; empty while none are hidden by it.
    QList<QPointer<QDockWidget>> _hidden_by_tab;
    // The sizes of the docks beside the window when that Tab came: the
    // panels that stay (Preview, Quick Help) take the room of those that go,
    // and give it back when they come again.
    QList<QPair<QPointer<QDockWidget>, QSize>> _dock_sizes_before_tab;
    // Docks the stored layout brought back floating, waiting for the window
    // to show.
    QList<QPointer<QDockWidget>> _floating_held;
    ViewTimer* _render_timer = nullptr;
    QTimer* _overshadow_timer = nullptr;
    QPointer<OrvaneOvershadowForm> _overshadow;
    QList<QPointer<OrvaneOvershadowForm>> _fading;
    QActionGroup* _transform_group = nullptr;
    QActionGroup* _tools_group = nullptr;
    QActionGroup* _strength_group = nullptr;
    QLabel* _status_gap_label = nullptr;
    QLabel* _status_path_label = nullptr;
    QLabel* _status_resolution_label = nullptr;
    QLabel* _status_spacer_label = nullptr;
    QWidget* _status_busy_strip = nullptr;
    bool _closing = false;
    bool _reading_project = false;
    int _tool_to_restore = -1;
    // A close asked for while a project is read waits for the reader to end,
    // and an open asked for meanwhile is run after it: a reader is never
    // left running under a closing window, and never two at once.
    bool _close_pending = false;
    QString _open_pending;
    // The user dropped unsaved changes for the read under way.
    bool _discarded_for_read = false;
    // Progress slots let pending events in; a report that arrives inside
    // one of them does not nest a second round.
    bool _in_progress_events = false;
    // The Delete or Backspace whose press reached the window unclaimed: its
    // release deletes. A press a shortcut took (Ctrl+Backspace) never gets
    // here, so its release deletes nothing more.
    int _delete_key_down = 0;
    // Brings the window, frame and all, inside the free area of its screen.
    void _fit_to_screen();
    // The frame the last fit counted with, and whether the shown window's
    // own frame has been looked at yet.
    QMargins _fitted_frame;
    bool _frame_checked = false;

    // ---- Action state: which menus, entries and top-bar buttons are
    // enabled, checked and shown (MainWindowActionState.cpp) ----
private slots:
    // Recomputes every state from the welcome state up.
    void _validate_actions();
    // Mirrors the docks and the zoom bar in their Window entries; the
    // argument (a visibility signal's value) is not used.
    void _update_menu(bool);

private:
    // The welcome state: everything that needs a workspace is disabled.
    void _disable_actions();
    // The same states staged in a batch that applies only what differs.
    void _welcome_state(ActionStateBatch& batch);
    void _menu_checks(ActionStateBatch& batch);
    // With exactly one object selected, keeps it and its owner for the
    // arrange commands and says whether the owner is a group.
    bool _setup_menu_objects();
    // Tells the form-creation tool the mask entries' current shortcuts.
    void _notify_mask_actions_shortcuts();

    TGraphicsBase _menu_object;
    // Null at start: no object has been selected alone yet.
    TGraphicsGroup _menu_group{static_cast<GraphicsGroupData*>(nullptr)};
    // ---- end of action state ----

    // ---- Edit and arrange commands (MainWindowEditCommands.cpp) ----
    // Lets the window tests remember a tool to bring back, as the picture
    // transform will once it is there.
    friend class MainWindowEditProbe;

public:
    // A copy of the object with data of its own, written out and read back
    // as a gallery file stores it: a copy of anything but a layer section
    // leaves the document's picture behind. Null when the copy cannot be read.
    TGraphicsBase duplicate(const TGraphicsBase& object);

public slots:
    void on_actionUndo_triggered();
    void on_actionRedo_triggered();
    void on_actionCut_triggered();
    void on_actionCopy_triggered();
    void on_actionCopy_AICB_triggered();
    void on_actionPaste_triggered();
    void on_actionPaste_in_Front_triggered();
    void on_actionPaste_in_Back_triggered();
    void on_actionDuplicate_triggered();
    void on_actionDuplicate_to_Back_triggered();
    void on_actionClone_Strokes_triggered();
    void on_actionSelect_All_triggered();
    void on_actionConvert_to_Handmade_triggered();
    void on_actionDelete_triggered();
    void on_actionApply_triggered();
    void on_actionGroup_triggered();
    void on_actionUngroup_triggered();
    void on_actionTransform_triggered(bool checked);
    void on_actionCancel_triggered();
    void on_actionBring_to_Front_triggered();
    void on_actionBring_Forward_triggered();
    void on_actionSend_to_Back_triggered();
    void on_actionSend_Backward_triggered();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private slots:
    void _transform_deactivated();
    void _curve_control_deactivated();
    void _apply_changes();
    void _request_reorder(const TGraphicsBase& group, const QList<TGraphicsBase>& objects, int position,
                          const QString& text);
    void _object_changed(const TGraphicsBase& object, const QString& text);
    // A new selection: the entries and the object the arrange commands act
    // on follow it.
    void _selection_changed(const vxGraphics& object, bool group);
    void _send_front();
    void _move_up();
    void _send_back();
    void _move_down();

private:
    // Ends a transform frame shown on the canvas; true when the key that
    // asked for it was used (a frame ended, or a curve is under edit).
    bool _finish_transform();
    // Connects the hub's edit signals; called once by the start-up.
    void _connect_edit_commands();
    // Asks the hub to move the menu object to the position counted from
    // the end of its group.
    void _reorder_menu_object(int position, const QString& text);
    // ---- end of edit and arrange commands ----

    // ---- Tools, view switches, zoom and the mask, form and curve commands
    // (MainWindowCanvasCommands.cpp; the switches beside the status bar) ----
public slots:
    void on_actionPencil_triggered(bool checked);
    void on_actionMask_Painter_triggered();
    void on_actionFilling_mask_tool_triggered(bool checked);
    void on_actionLasso_mask_tool_triggered();
    void on_actionVectorMask_triggered(bool checked);
    void on_actionRuler_triggered(bool checked);
    void on_actionEmpty_Form_triggered();
    void on_actionSquare_Mask_triggered();
    void on_actionCircle_Mask_triggered();
    void on_actionShape_Mask_triggered();
    void on_actionLayerCreateTool_triggered();
    void on_actionWrinckles_triggered(bool checked);

    void on_actionSource_triggered(bool checked);
    void on_actionTop_of_all_triggered(bool checked);
    void on_actionStrong_triggered(bool checked);
    void on_actionMiddle_triggered(bool checked);
    void on_actionLight_triggered(bool checked);
    void on_actionStrokes_triggered(bool checked);
    void on_actionStrokes_triggered();
    void on_actionBounds_triggered(bool checked);
    void on_actionShow_bounds_triggered(bool checked);
    void on_actionSelection_triggered(bool checked);
    void on_actionAuto_triggered(bool checked);
    void on_actionForm_Preview_triggered();
    void on_actionAdvanced_controls_triggered(bool checked);
    void on_actionProperties_triggered(bool checked);
    void on_actionLayers_triggered(bool checked);
    void on_actionHistory_triggered(bool checked);
    void on_actionPreview_triggered(bool checked);
    void on_actionZoomToolbar_triggered(bool checked);
    void on_actionTransformTopBar_triggered(bool checked);

    void on_actionZoom_In_triggered();
    void on_actionZoom_Out_triggered();
    void on_actionZoom_to_Fit_triggered();
    void on_actionZoom_to_Selected_triggered();

    // Mask operations over the selection; the three with an amount ask for it first.
    void on_actionInvert_triggered();
    void on_actionContract_triggered();
    void on_actionExpand_triggered();
    void on_actionBorder_triggered();
    void on_actionRefresh_Form_triggered();
    void on_actionInsert_Edge_Right_triggered();
    void on_actionInsert_Edge_Left_triggered();
    void on_actionInsert_Edge_Above_triggered();
    void on_actionInsert_Edge_Under_triggered();
    // A new last row of the selected form, extending every column by its last step.
    void on_actionInsert_Bottom_triggered();
    void on_actionReverse_Curve_triggered();
    // An ellipse and a rectangle inside the selected form, added to its vector mask.
    void on_actionAdd_Vector_2_triggered();
    void on_actionClone_to_Form_triggered();
    void on_actionLocal_triggered(bool checked);
    void on_actionPin_To_Form_triggered(bool checked);
    void on_actionFusion_Of_Templates_triggered(bool checked);
    void on_actionParameters_Selection_triggered(bool checked);
    void on_actionFrame_Control_triggered(bool checked);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void _tool_changed(const vAbstractTool& tool);
    void _standart_tool_request();
    void _source_visible_changed(bool);
    // The whole page in the view with the source shown; it follows no signal.
    void _fit_to_zoom_update_workspace();
    // Keeps the form creator's four shape switches for the next start.
    void _update_mask_settings(bool square, bool circle, bool freeForm, bool emptyForm);

private:
    // Not bound to an action (no action has this name, so it is no slot:
    // the form's automatic wiring would look for one): the form and mask
    // entries and New Layer share it.
    void on_actionForm_creator_triggered();
    // Connects the hub's tool and source signals; called once by the start-up.
    void _connect_canvas_commands();
    // The form Create Vector acts on: the one selected object when it is a
    // form, or the form that holds it when it is a template; null otherwise.
    static TFreeMesh _vector_mask_form(const TGraphicsGroup& selection);
    // Asks for the amount of a mask operation in the dialog's mode and,
    // unless cancelled, runs the controller's operation with it and
    // announces the changed mask.
    void _modify_mask_by(int mode, void (vProjectHandler::*operation)(int));
    // Handles an Escape release as the window's own key; true when it was
    // used. Only a press the canvas had acts on the canvas.
    bool _escape_canvas(bool pressedOnCanvas);
    // The keyboard is in this window and no control other than the canvas
    // holds it.
    bool _canvas_has_keyboard() const;
    // ---- end of tools, switches and commands ----

    // ---- Colour requests (MainWindowColorRequests.cpp), context menus
    // (MainWindowContextMenus.cpp), pictures and backgrounds
    // (MainWindowPictureCommands.cpp) ----
public:
    // Fills the menu with the canvas entries: the edit commands, and for a
    // selection the stacking order and the galleries.
    void createContextMenu(QMenu* menu);

public slots:
    void on_actionPlace_Image_triggered();
    void on_actionTransform_Image_triggered(bool checked);
    void on_actionSave_Image_triggered();
    void on_actionClear_All_triggered();

private slots:
    void _change_color_request(const TGraphicsBase& object, int panel, const QPoint& panel_pos);
    void _change_colors_request(const QList<TGraphicsBase>& objects, int panel, const QPoint& panel_pos);
    void _context_menu_requested(QWidget* widget, QContextMenuEvent* event);
    void _context_measurements_menu_requested(QWidget* widget, QContextMenuEvent* event);
    void _set_mm();
    void _set_inch();
    void _set_px();
    // Makes the picture file the source picture of the active layer section.
    void _load_image(const QString& path);
    void _edit_source_image(unsigned int id);
    void _update_source_images_menu(const QList<TPict>& picts);
    void _background_menu_triggered(QAction* action);
    void _change_section_src_pict_request(bool* answer);

private:
    void _create_order_actions(QMenu* menu, const TGraphicsBase& object);
    bool _is_empty_project();
    // Connects the hub's colour, menu and picture signals; called once by the start-up.
    void _connect_request_handlers();
    // Asks for a colour next to the panel's point; false when cancelled.
    bool _choose_color(int panel, const QPoint& panel_pos, const TGraphicsBase& current, QVariant& value);
    // Takes the picture out of the model and gives the top-level objects
    // their locks back, once the picture's frame has gone.
    void _end_picture_transform();

    // The canvas menu of the latest request while it is open; it is freed
    // when it closes.
    QPointer<QMenu> _context_menu;
    // A canvas menu was shown since the last Escape: the Escape release that
    // closed it reaches the window too, and must not act on the canvas.
    bool _context_menu_kept = false;
    QList<TPict> _source_picts;
    // The section picture under the Transform Image frame, and the locks of
    // the model's top-level objects before it appeared.
    TGraphicsBase _transformed_picture;
    QList<QPair<TGraphicsBase, bool>> _locks_before_picture_transform;
    // ---- end of colour requests, context menus and pictures ----

    // ---- Hair detection (MainWindowHairDetection.cpp) ----
public slots:
    // "Detect Hair": traces the thin dark lines of the source picture into
    // a free-curve template of a new form on the active layer, one undo step.
    void on_actionDetect_Hair_triggered();

public:
    // The detection itself, without the document: the kept curves in the
    // unit square of the picture. `longestTrace`, when given, receives the
    // most points one trace held.
    QList<vCurve> _detect_hair(const QImage& picture, int* longestTrace = nullptr);
    // Follows the ridge of the responses through `start` both ways, from the
    // direction index (0..23) and its opposite, erasing what it passes.
    QPainterPath _trace_point(const QPointF& start, int direction, GaborPack& pack);
    // The response maximum (0..1) across the direction near the point and its
    // position; false with 0 when the point lies outside the picture.
    bool _get_med_px(const QPointF& point, int direction, QPointF& position, double& value,
                     const GaborPack& pack) const;

    // Raster routines over 32-bit scanlines.
    // Pixels of the colour (low 24 bits) become 0, all others 0xFFFFFFFF.
    static void _prepare_for_convolution(ScanlinesIntf* lines, unsigned int colour);
    // Chessboard distance from the pixels of the colour, in place; pixels no
    // path reaches keep 0xFFFFFFFF. The image is not used.
    static void quadraticConvolution(ScanlinesIntf* lines, unsigned int colour, QImage* image);
    // Every pixel becomes 255 minus its low byte.
    static void _prepare_for_colors_convolution(ScanlinesIntf* lines);
    // Adds the value to the 32-bit pixel when the point lies inside the image.
    static void _mark_image(int x, int y, unsigned int value, QImage* image);
    // Moves the amounts of the image downhill over the inverted grey heights
    // of the scanlines, in two sweeps.
    static void colorsConvolution(ScanlinesIntf* lines, QImage* image);

private:
    void _build_hair_directions();
    // Per direction index 0..23 at 15 degrees: the tracer's step (cos, sin)
    // and the direction across it (-sin, cos); rebuilt at every run.
    QVector<QPointF> _hair_steps;
    QVector<QPointF> _hair_normals;
    // ---- end of hair detection ----

    // ---- Presets, galleries and help (MainWindowLibraryCommands.cpp) ----
public slots:
    void on_actionCreate_preset_triggered();
    void on_actionNew_Gallery_triggered();
    void on_actionOpen_Gallery_triggered();
    void on_actionQuick_Help_triggered(bool checked);
    void on_actionManuals_triggered();

public:
    // The presets file, asked for when the settings name none that exists;
    // empty when the user chose none.
    QString _check_availble_preset_file();
    const vPresetsPackage& presets() const { return _presets; }
    QuickHelpWidget* quickHelp() const { return _quick_help; }
    HelpController& helpController() { return _help_controller; }
    // Where Manuals leads.
    static QUrl manualsUrl();

public slots:
    // An entry of the "Add to Gallery" submenu: copies of the selection,
    // moved to the origin, go into the gallery the entry names.
    void _add_to_gallery_action_triggered(QAction* action);
    // Gallery or preset items dropped on the canvas: one undo step each.
    void _objects_arrived(const QList<TGraphicsBase>& objects);

private:
    void _connect_library_commands();
    // Reads the presets file into a new package; a file that exists but
    // cannot be read is reported.
    void _read_presets(const QString& fileName);
    bool _write_presets(const QString& fileName);

    vPresetsPackage _presets = vPresetsPackage::createInstance();
    // The presets file that start-up or a choice could not read; empty when none.
    QString _unreadable_presets_file;
    QAction* _quit_action = nullptr;
    // ---- end of presets, galleries and help ----
};
