#pragma once

#include "model/ExportParams.h"
#include "model/TLayer.h"
#include "rendering/vStrokesProcessor.h"
#include "templates/TPict.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct FormGeneratorData;
class QAction;
class QByteArray;
class QEvent;
class QImage;
class QMainWindow;
class QMenu;
class QMimeData;
class QColor;
class QTransform;
class QWidget;
class TFreeMesh;
class TGraphicsBase;
class TLrSection;
class TPict;
class TStrokesTemplate;
class vGLWidget;
class vDocument;
class vProjectReader;
class ViewTimer;
struct ZevuroDiziziProjectData;

// The export format of a file suffix, compared in upper case; ExportOther
// when the suffix names none of the six formats.
ExportFileFormat exportFormatFromSuffix(const QString& suffix);

// The project controller: one per process, made by the main window on the
// workspace view. It owns the renderer and the render timer, opens, saves
// and crash-saves projects and carries out the document-level work that
// menus, panels, tools and drops ask for.
class vProjectHandler : public QObject
{
    Q_OBJECT

public:
    static vProjectHandler* _instance;

    // Creates the controller on the view once; later calls do nothing.
    static void init(vGLWidget* view);
    ~vProjectHandler() override;

    // Where the controller's warnings and file questions go. The defaults
    // are modal boxes and file dialogs; a run without a user puts its own
    // answers here. An empty file name means the question was cancelled.
    struct Prompts
    {
        std::function<void(const QString& title, const QString& text)> warning;
        // `start` is the folder the question starts in, or a file in it
        // offered as the answer.
        std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& start)>
            saveFileName;
    };
    static void setPrompts(const Prompts& prompts);
    static Prompts defaultPrompts();

    // Action shortcuts.
    static void fetchActions(const QList<QAction*>& actions, QList<QAction*>& out);
    // Restores the shortcuts stored under the actions' texts. Of actions that
    // share a text only the first takes the stored key, and no key ends up on
    // two of the listed actions.
    static void initActions(const QList<QAction*>& actions);
    // Stores each listed action's shortcut under its text, the first of
    // actions sharing a text.
    static void storeActions(const QList<QAction*>& actions);

    static void unselectAll(bool notify);
    static void emitUpdateWorkspace();

    // The side panels' requests for switches and other values of document
    // objects, as the double and integer requests of the hub: one undo step
    // when something changes, nothing otherwise.
    void changePropertyBoolRequest(qlonglong key, uint prop_id, bool value, const QList<TGraphicsBase>& objects);
    void changePropertyVariantRequest(qlonglong key, uint prop_id, const QVariant& value,
                                      const QList<TGraphicsBase>& objects);

    // Gives the mesh a generated form as the undo step "Change form".
    static void actionApplyFormData(TFreeMesh& mesh, FormGeneratorData& form, const QString& settings,
                                    const QTransform& transform, int type, bool notify);

    // What a user adds to a document, each one undo step through the view.
    // A new empty layer section inside the section.
    static void actionCreateLayer(const TLrSection& section);
    // A new form over the page, movable.
    static TFreeMesh actionCreateForm(const TLrSection& section, bool notify);
    // A new form over the rectangle, its raster mask off, holding one linear
    // template, then the selection; null when there is no section.
    static TFreeMesh actionCreateForm(const TLrSection& section, const QRectF& rect, bool notify, bool moveEnabled);
    // A new linear template in the strokes group, at its top, or beside the
    // template.
    static void actionCreateTemplate(const TGraphicsBase& object);

    // Files.
    bool readProject(const QString& fileName);
    bool insertProject(const QString& fileName);
    void updateRecentFilesSettings();
    bool saveProject();
    bool saveProject(const QString& fileName);
    bool saveAsProject();
    bool saveSourceImage();
    // The file-name part of the active project's file; empty when it has none.
    static QString projectFileName();
    // Where a file dialog about the open project starts: the folder of the
    // project's file; without one (or when it is gone) the stored folder
    // when it is there, else the home folder.
    static QString dialogFolder(const QString& stored);
    // The same folder with the project's name and the suffix, for a dialog
    // that writes a file; the bare folder when the project has no file.
    static QString dialogFile(const QString& stored, const QString& suffix);
    bool hasUnsavedChanges() const;

    // Crash copy. criticalSave is meant for the handler of a fatal signal
    // and does nothing that is unsafe there.
    void criticalSave();
    bool hasCriticalSaved() const;
    bool restoreCriticalSaved();
    void clearCriticalSaved();
    // Where a crash would put the copy of the open project.
    QString crashCopyPath() const;
    // The bytes of the project file of a document: its model under the root
    // "Project", the document last; false with the reason when the tree
    // cannot be written.
    static bool projectFileBytes(const vDocument& document, const QColor& pageColor, QByteArray& bytes,
                                 QString* error = nullptr);

    // Console export: started with "--export" among the process arguments.
    // The reason the console-export arguments cannot be used, or empty when
    // they can (or when no console export was asked for).
    static QString consoleExportProblem(const QStringList& arguments);
    bool consoleExport() const { return _console_export; }
    // Ends a console run with a non-zero status, the reason on stderr.
    void consoleExportFailed(const QString& reason);

    bool autoRender() const { return _auto_render; }
    // The renderer of the document in the view; the painting reads its vertex store.
    vStrokesProcessor& processor() { return _processor; }

    // The main window's Transform switch: on, frames the selection (or the
    // template curves under edit) with a transform frame; off, applies its
    // change and removes it.
    void actionTransform(bool on);
    // The main window's Frame Control switch: on, edits the outline of the
    // selected form (or of the form of the selected template); off, applies
    // and closes it.
    void actionFrameTransform(bool on);

    // New projects and drops. False when the user cancels the question on
    // unsaved changes or a save it led to did not happen. `discarded`, when
    // given, tells whether the user chose to drop the changes, so that a
    // caller that then does nothing can mark them unsaved again.
    bool checkSaveChanges(bool* discarded = nullptr);
    // Catches files and pictures dropped anywhere on the application.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The wizards handle drops themselves while they are open.
    void activateDrops();
    void deactivateDrops();
    bool dropsActive() const { return _drops_active; }
    bool workspaceShown() const { return _workspace_shown; }
    // Copies the curves under edit into a new form fitted around them.
    void cloneStrokesToForm();
    // Loose curves as a new free-curve template "Import" filling the form
    // (or a new form around them in the section), one undo step named
    // `text`; the curves are changed and taken over.
    void _paste_curves(const QList<TGraphicsBase>& curves, const TLrSection& section, const TFreeMesh& mesh,
                       const QString& text);

    // Grid edges beside the form edge under edit, each one undo step; the
    // operation numbers are those of commInsertEdge (0 above, 1 under, 2
    // left, 3 right).
    void insertEdgeToRight() const;
    void insertEdgeUnder() const;
    void insertEdgeAbove() const;
    void insertEdgeToLeft() const;
    bool canEdgeInsertTo(int operation) const;

    // Display modes of the source picture and the strokes.
    void showOffSource();
    void showLightSource();
    void showMiddleSource();
    void showTopOfAllSource();
    void showStrokes(bool visible);
    int sourceMode() const { return _source_mode; }
    // The distinct source pictures of the document's layers, in the order found.
    const QList<TPict>& backgroundPicts() const { return _background_picts; }

    // Galleries: a new one written to its file, or one read from a file,
    // shown in a dock of the window; a file that cannot be read is reported.
    // False, with a message to the user, when the gallery file could not be
    // written: no dock then stands for a gallery that has no file.
    bool newGallery(const QString& name, const QString& path, QMainWindow* window);
    bool openGallery(const QString& path, QMainWindow* window);

    // The paste position that appends to the active layer; any other
    // position is added to the selected object's index in its owner.
    static constexpr int AppendPosition = 0xFFFFFF;
    // Clipboard data is untrusted: larger payloads, or more objects, paste nothing.
    static constexpr int MaxClipboardBytes = 256 * 1024 * 1024;
    static constexpr int MaxClipboardObjects = 100000;
    // The bytes of the own clipboard format for the objects, each placed as
    // it is in the scene; the objects themselves are left as they are.
    static QByteArray clipboardPayload(const QList<TGraphicsBase>& objects);
    // The new objects that the bytes of the own clipboard format hold, each
    // once, without those that came as children of others. False when the
    // bytes are no readable payload (not XML, too large, nested too deep).
    static bool readClipboardPayload(const QByteArray& payload, QList<TGraphicsBase>& objects);

public slots:
    // Selection commands; each does nothing unless the selection suits it.
    void cloneStrokes();
    void deleteSelected();
    void removeCurveControl();
    void convertToHandmade();
    TGraphicsBase convertToHandmade(const TStrokesTemplate& strokesTemplate);
    // Has the active control apply its pending change and ends the transaction.
    void applyTransform();
    void startRender();
    void doStartRendering(bool ignoreMask = false, bool render_all = false);
    void breakRender();
    void selectAll();
    void showStrongSource();
    // The mask operations over the selection, each one undo step: invert,
    // and contract, expand or border by an amount in mask pixels.
    void maskInvert();
    void maskContract(int amount);
    void maskExpand(int amount);
    void maskBorder(int amount);
    // The fusion-of-templates switch of the one selected layer section.
    void setFusionOfTemplates(bool checked);
    // Fills the Recent Files menu from the settings.
    void buildRecentFilesMenu(QMenu* menu);
    // The own clipboard format: copy the selection (or the template curve
    // under edit), paste into the active layer or beside the selected object.
    void clipboardCopy();
    void clipboardPaste(int position = AppendPosition);
    void clipboardDuplicate(int position);
    void _set_auto_render(bool on);
    void onCriticalReadingFinished(vProjectReader* reader);
    void onCriticalDocumentInstalled(const TGraphicsBase& document);
    // The export dialog, then the export.
    void exportProject();
    // Exports the open document; a negative image_dpi lets raster formats
    // ask for their options. False when no file was written; `error` then
    // says why, and stays empty when the person cancelled the options.
    bool exportProject(const QString& file_name, ExportFileFormat format, int image_dpi, QString* error = nullptr);
    // The same for any document, on any thread: the batch export writes its
    // own copy of the open document. Off the GUI thread a raster format needs
    // its resolution given, since no options dialog can be asked there.
    bool exportDocument(const vDocument& document, const QString& file_name, ExportFileFormat format,
                        int image_dpi, QString* error = nullptr);
    // The largest resolution at which the document's page still makes a
    // raster picture the program can hold; 0 for a document without a page.
    static int maxRasterDpi(const vDocument& document);
    // The Import SVG action: an SVG file as a free-curve template or a mask.
    void importSVG();
    // New items of a halftone template from an SVG file, as one undo step;
    // index -1 puts them before the last item.
    void addHalftoneItemTo(int index, const TGraphicsBase& tmpl);

    // Drawing-program clipboard: the selection (or the whole model when
    // nothing is selected), or the given objects, as PostScript text
    // ("application/x-adobe-aicb") with a one-page PDF beside it. A copy whose
    // PostScript cannot be made leaves the clipboard as it was.
    void copyAICB();
    void copyAICB(const QList<TGraphicsBase>& objects);
    bool prepareMimeDataAICB(QMimeData& mime);
    bool prepareMimeDataAICB(QMimeData& mime, const QList<TGraphicsBase>& objects);
    bool prepareMimeDataPDF(QMimeData& mime) const;
    bool prepareMimeDataPDF(QMimeData& mime, const QList<TGraphicsBase>& objects) const;
    // Whether the clipboard holds anything the paste takes.
    bool hasClipboardData() const;

signals:
    void readingStarted(vProjectReader* reader);
    void readingProgress(vProjectReader* reader, int progress);
    void readingFinished(vProjectReader* reader);
    void readingError(vProjectReader* reader, int code);
    void documentReaded(vProjectReader* reader);
    void renderingBegin(const QString& caption);
    void renderingProgress(const QString& caption, int progress);
    void renderingFinished(bool success);
    void strokesProcessorStartRendering(bool ignore_mask);

private slots:
    void _action_wizard_request(bool new_project);
    void _action_wizard_exec(bool new_project, const QImage& image);
    void _image_dropped_to_workspace(const QString& path);
    void _image_object_dropped_to_workspace(const QImage& image);
    // A new document holding a hidden-image layer made from the request's two
    // pictures; a request without both pictures, a page size or a resolution
    // changes nothing.
    void _new_secret_vision_project_request(ZevuroDiziziProjectData* request);
    void _selection_changed();
    void _create_allocation_controls(const TStrokesTemplate& strokesTemplate, const QTransform& transform);
    void _parameter_changed(int id);
    void _start_rendering();
    void _update_composition();
    void _rendering_progress(const QString& caption, int progress);
    void _unselect_all();
    void _unselect_all_preview();
    void _show_welcome();
    void _show_workspace();
    void _reading_started(vProjectReader* reader);
    void _document_readed(vProjectReader* reader);
    void _reading_finished(vProjectReader* reader);
    void _show_warning(const QString& title, const QString& text);
    void _document_changed();
    void _refresh_crash_snapshot();
    void _disarm_crash_snapshot();
    void _console_reading_error(vProjectReader* reader, int code);
    // Property edits of the side panels, each one undo step or nothing.
    void _change_property_double_request(qlonglong key, uint prop_id, double value,
                                         const QList<TGraphicsBase>& objects);
    void _change_property_int_request(qlonglong key, uint prop_id, int value,
                                      const QList<TGraphicsBase>& objects);
    void _lock_selected_request(bool locked);
    void _pin_selected_request(bool pinned);
    void _mask_transparent_request(bool transparent);
    // The Layers panel's add buttons.
    void _add_layer();
    void _add_form();
    void _add_template();
    // Drawing-program clipboard text into the layer: asks whether the curves
    // go into a template or a mask, then pastes them there; nothing when the
    // question is cancelled. A text that cannot be read pastes nothing and
    // the user is told.
    void _paste_adobe_aicb(const TLayer& layer, const QMimeData* mime);
    void _paste_adobe_aicb_as_template(const TLayer& layer, const QMimeData* mime);
    void _paste_adobe_aicb_as_mask(const TLayer& layer, const QMimeData* mime);
    // Loose curves as the vector mask of the selected form, or of a new form
    // on the page: mirrored top to bottom onto a rectangle of the same size
    // centred on the form or the page.
    void _paste_curves_as_mask(TLayer activeLayer, QList<TGraphicsBase> curves, QRectF brect);
    void _recent_menu_triggered(QAction* action);
    void _update_background_images();
    void _create_form_requested(const TGraphicsBase& object, const QRectF& rect, bool notify,
                                TGraphicsBase& result);

private:
    explicit vProjectHandler(vGLWidget* view);
    static Prompts& prompts();

    bool startReader(const QString& fileName, bool install);
    void _read_project_new(const QString& fileName, bool install);
    void _read_project_old(const QString& fileName, bool install);
    void connectReader(vProjectReader* reader);
    void _init_vparams();
    void _run_console_export();
    void _connect_drops_and_selection();
    bool _drop_image(const QMimeData* data);
    bool _drop_from_uri_list(const QMimeData* data);
    void _paste_quillion(const TLayer& layer, int position, const QMimeData* mime);
    void _disable_plugin_widgets();
    void _modify_mask(int operation, int amount);
    void _insert_edge(int operation, const QString& text) const;
    void _set_source_mode(int mode, double opacity, bool showStrokesFirst);
    // The objects a drawing-program copy takes: the selection, each selected
    // template as its strokes group; the model alone when nothing is selected.
    QList<TGraphicsBase> _aicb_copy_objects() const;
    // The project file's bytes for the open document; false with the reason
    // when the tree cannot be written.
    bool serializeProject(QByteArray& bytes, QString* error) const;

    bool _install_mode = true;
    vStrokesProcessor _processor;
    vGLWidget* _view;
    QStringList _recent_files;
    int _source_mode = 3;
    QList<TPict> _background_picts;
    ViewTimer* _render_timer;
    // Clears the selection a second after the wizard made a document.
    ViewTimer* _unselect_timer;
    bool _auto_render = true;
    bool _workspace_shown = false;
    bool _ignore_mask = false;
    bool _drops_active = true;
    void* _current_plugin = nullptr;
    QWidget* _plugin_widget = nullptr;
    bool _console_export = false;
    QString _export_file;
    int _export_dpi = 300;
    ExportFileFormat _export_format = ExportOther;
    QString _export_image;

    // A render runs synchronously and lets events in; requests arriving
    // meanwhile are gathered and run once it ends.
    bool _rendering = false;
    bool _render_pending = false;
    bool _pending_ignore_mask = false;
    bool _pending_render_all = false;

    // The crash copy is serialised ahead of time, a short while after the
    // document last changed, and never later than a few seconds after a
    // change however busy the editing.
    ViewTimer* _crash_snapshot_timer;
    qint64 _first_unsnapshot_change = -1;
    bool _crash_record_armed = false;
    QString _crash_record_before;

    // What the start of a read puts aside (the source picture's display,
    // the view's background picture and selection): a read that fails puts
    // it back, so the open document stays as it was.
    struct SetAside
    {
        bool kept = false;
        bool sourceVisible = false;
        bool viewKept = false;
        TPict background;
        QList<TGraphicsBase> selection;
    };
    SetAside _set_aside;
    void _restore_set_aside();
};
