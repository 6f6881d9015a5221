/*
 * Declares one access point built from static state, static services and a QObject whose signals
 * join parts of the program that need not know each other. Static members work without an object,
 * while signals, slots and the plain fields need the one that instance() returns. Control passes
 * by emission: one side emits a request or a notice and whatever is connected runs, so the emitter
 * neither names nor counts its receivers. Apart from instance(), the functions are only declared
 * here.
 */
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

#include "legacy/ZevuroDiziziProjectData.h"
#include "model/TGraphicsPersistent.h"

// Forward declarations are enough because these types appear only as pointers, references, return
// types, static members or list elements. Code that calls a function returning QDir or vGallery by
// value still has to include the full type itself.
class QAction;
class QContextMenuEvent;
class QDomElement;
class QGraphicsItem;
class QGraphicsSceneMouseEvent;
class QImage;
class QDir;
class QKeySequence;
class QMainWindow;
class QMenu;
class QPoint;
class QRect;
class QRectF;
class QSettings;
class QTextEdit;
class QWidget;

class Shape;
class StorageData;
class TGraphicsBase;
class TGraphicsGroup;
class TLayer;
class TPict;
class vAbstractTool;
class vCurve;
class vGallery;
class vGLWidget;
class vProjectHandler;
class vxGraphics;

// The application-wide signal hub and the process-wide state that has no
// better owner. It is created on the GUI thread at start-up (`init`) before
// any worker thread runs; objects built on reader threads announce themselves
// through its signals, which reach GUI-thread receivers queued.
//
// Handles travel in signals as const references: the signatures Qt records
// are the same as for values, and the header needs no complete handle types.
class vEnvironment : public QObject
{
    Q_OBJECT

public:
    // The values start at 1, so 0 is no mode. An integer has to be checked before it is cast to
    // this type, and _mask_painting_mode starts at RasterMask, not at zero.
    enum MaskPaintingMode { RasterMask = 1, VectorMask = 2 };

    // Reading this pointer directly creates nothing, unlike instance(). Of the static members here
    // only _cancel_render is atomic; the others must not be written on one thread while another
    // thread reads them.
    static vEnvironment* _instance;
    static TGraphicsGroup _active_project;
    static bool _source_visible;
    static double _source_opacity;
    // Raised by the GUI thread, read by renders running on workers.
    static std::atomic<bool> _cancel_render;
    static int _control_view_mode;
    static double _tool_tolerance;
    // Invalid until start() has been called on it; elapsed() has no meaningful result before that.
    static QElapsedTimer progressTime;
    // Built by the settings services (empty icon, gallery), which define them.
    static TPict _empty_icon;
    // The order in which static objects of different source files are constructed is not fixed, so
    // the constructor of another static object must not use this one or the icon.
    static vGallery _gallery;
    static QMap<unsigned int, TGraphicsPersistent> _stored_objects;
    // The page of the new project the preset form wizard is setting up.
    static ZevuroDiziziProjectData projectData;

    static vEnvironment* instance()
    {
        // The test and the store are not synchronised, so the first call has to come before a
        // second thread exists; later calls only read the pointer. The first call also decides the
        // object's thread: queued calls to its slots run in the event loop of the thread that
        // created it.
        if (!_instance)
            _instance = new vEnvironment;
        return _instance;
    }

    static void init();

    // Public, but connections belong to one object: signals of a second instance would not reach
    // receivers connected to instance().
    vEnvironment();
    // Defined out of line because destroying _basic_curves needs the complete vCurve, which this
    // header only declares.
    ~vEnvironment() override;

    // _gl_widget is a raw pointer, not a QPointer, and does not turn null by itself when the
    // widget is destroyed.
    static vGLWidget* glWidget();
    static void setCurrentGLWidget(vGLWidget* widget);
    // Returned by value, so the caller holds its own handle and the project stays alive for it
    // even if setActiveProject() installs another one meanwhile.
    static TGraphicsGroup activeProject();
    static void setActiveProject(const TGraphicsGroup& project);
    // With vProjectHandler only declared, the compiler cannot convert this pointer to QObject*.
    // projectHandlerObject() spares such callers the full header.
    static vProjectHandler* projectHandler();
    // The same controller as a plain QObject, for reading its properties.
    static QObject* projectHandlerObject();

    static double getPropertyDouble(unsigned int id, double defaultValue);
    static unsigned int getPropertyUInt(unsigned int id, unsigned int defaultValue);
    static bool getPropertyBool(unsigned int id, bool defaultValue);
    static void setPropertyDouble(unsigned int id, double value);
    // The value is unsigned: passing -1 stores nothing negative but converts to 4294967295 first.
    // The same holds for the default given to getPropertyUInt().
    static void setPropertyUInt(unsigned int id, unsigned int value);
    static void setPropertyBool(unsigned int id, bool value);

    static void notifySelectionChanged(const vxGraphics& object, bool group);
    static bool getLrSection(const TGraphicsBase& object, TGraphicsBase& section);
    // The section of the current view's selected object, or of its document's model.
    static bool getLrSection(TGraphicsBase& section);
    static unsigned int storeObject(const TGraphicsBase& object);

    static void setSourceVisible(bool visible);
    static void setSourceOpacity(double opacity);
    static void requestAddHalftoneItemTo(int index, const TGraphicsBase& item);

    // Object readers: one object element of XML, and the root of an old
    // "ACSTREAM" file. Both give a null handle on failure.
    static TGraphicsPersistent readObject(QDomElement& element, StorageData* storage);
    static TGraphicsPersistent readObject(QDomElement& element);
    static TGraphicsPersistent readObjects(const QString& fileName);

    // Settings-facing services.
    static void saveLayout(QMainWindow* window, QSettings& store);
    static void loadLayout(QMainWindow* window, QSettings& store);
    static void saveLayout(QMainWindow* window, const QString& fileName);
    static void loadLayout(QMainWindow* window, const QString& fileName);
    static void storeActions(const QList<QAction*>& actions, QSettings& store);
    static void storeActions(const QList<QAction*>& actions);
    static void restoreActions(const QList<QAction*>& actions, QSettings& store);
    static void restoreActions(const QList<QAction*>& actions);
    static void resetActions();
    QDir getDocumentsDir();
    QDir getPluginsDir();
    QDir getScriptsDir();
    QString presetsPath();
    static int language();
    // The language the system locale's country asks for: 2 Russian for
    // Belarus, Russia and Ukraine, 1 English for every other.
    static int languageForCountry(int country);
    static int currentMeasurement();
    static QString currentMeasurementLabel();
    static void requestMeasurentChange(int unit);
    static double toCM(double value);
    static double fromCM(double value);
    static double minThickness();
    TGraphicsPersistent defaultStrokes();
    TGraphicsPersistent cloneDefaultStrokes();
    static void setDefaultStrokes(const TGraphicsPersistent& strokes);
    vGallery gallery();
    static QList<vCurve> basicCurves();
    // The folders that may hold "Links.glr", in the order they are searched.
    static QStringList basicCurvesFolders();
    static TPict emptyIcon();
    static void log(const QString& text);
    static void initLog(QTextEdit* edit);

    // This function and the next two take the same arguments as the signals renderingBegin,
    // renderingProgress and renderingFinished, but they are ordinary functions, not slots, so a
    // string-based SLOT() connection cannot name them.
    void _rendering_begin(const QString& title);
    bool _rendering_progress(const QString& title, int percent);
    void _rendering_finished(bool success);

    void setMaskPaintingMode(MaskPaintingMode mode);
    MaskPaintingMode maskPaintingMode() const;

    // Shared flags and state; tools, panels and renderers read and write them
    // directly, each written by one side.
    vGLWidget* _gl_widget = nullptr;
    QList<vCurve> _basic_curves;
    TGraphicsPersistent _default_strokes;
    bool _need_render = false;
    bool _preview_rendering = false;
    bool _panel_editing = false;
    MaskPaintingMode _mask_painting_mode = RasterMask;
    bool _rendering_active = false;
    bool _quick_help_visible = false;
    ZevuroDiziziProjectData _hidden_image_defaults;

public slots:
    void onContextHide();

private slots:
    void _rendering_notification_start();

signals:
    // Signals are public functions, so code that has instance() can emit them without a forwarding
    // method. An automatic connection compares the receiver's thread with the emitting thread: an
    // emission on the GUI thread runs GUI slots before it returns, while one from a worker returns
    // at once and the slots run later.
    void modelChanged();
    void documentInstalled(const TGraphicsBase&);
    void updateCompositions();
    void setHasChanges();
    void objectAddedTo(const TGraphicsBase& object, const TGraphicsBase& dest);
    void objectRemovedFrom(const TGraphicsBase& object, const TGraphicsBase& dest);
    void objectInsertedTo(int index, const TGraphicsBase& object, const TGraphicsBase& dest);
    // The argument is a handle to the shared object, not a snapshot. A receiver that wants the
    // state before the change must be called directly; a queued one may run when the object has
    // already changed.
    void objectWillBeChanged(const TGraphicsBase&, const QString&);
    void objectChanged(const TGraphicsBase&, const QString&);
    void objectGatherChanged(const TGraphicsBase&);
    void changedTemplate(const TGraphicsBase&, const TGraphicsBase&);
    void colorChanged();
    void maskChanged();
    void previewChanged(const TGraphicsBase&);
    void visibleChanged();
    void sourcePictChanged();
    // Queued delivery copies arguments through Qt's type registry, so the type must be registered
    // under the name moc records, here "QList<TPict>", without const and the reference. An
    // unregistered type makes the queued connection fail with a warning.
    void sourcesPictListChanged(const QList<TPict>&);
    void halftoneItemsChanged();
    void galleryChanged(const TGraphicsBase&);
    void presetChanged(const TGraphicsBase&);
    void defaultStrokesChanged(const TGraphicsBase&);
    void basicComponentChanged(const vCurve&);
    void itemsAdded();
    void selectedRemoved();
    void backModelAction();
    void selectionGroupChanged(const TGraphicsGroup&);
    void templateSelected(const TGraphicsBase&);
    void selectionChanged();
    void selectionChangedDetails(const vxGraphics& model_group, bool group);
    void selectionChangedDetailsRequest();
    void setSelectedRequest(const vxGraphics&, bool, bool);
    void unselectAll(bool);
    void selectNext(bool);
    void selectPrev(bool);
    void objectSelectionChanged(uint);
    void objectSelected(const TGraphicsBase&);
    void curveSelected(const TGraphicsBase&);
    void nodeSelected(const vCurve&, int);
    void clearPreviewSelection();
    void unselectAllPreview();
    void activeLayerChanged(const TLayer&);
    void setActiveLayerRequest(const TLayer&);
    void renderingBegin(const QString&);
    void renderingProgress(const QString&, int progress);
    void renderingFinished(bool success);
    void renderingObjectDone(uint);
    void strokesRenderFinished();
    void renderingBreak();
    void startRender();
    // A queued slot runs only when its thread returns to the event loop, so a signal alone cannot
    // interrupt a render loop on a worker. _cancel_render is the flag such a loop can poll.
    void breakRender();
    void hotStartRender(bool);
    void setAutoRender(bool);
    void needRenderRequest(const QRectF&);
    void previewStart();
    void setBlockUpdatesRequest(bool);
    void updateWorkspace();
    void zoomToSelected();
    void zoomToFit();
    void zoomOut();
    void zoomIn();
    void showBounds(bool);
    void showSelection(bool);
    void sourceVisibleChanged(bool);
    void viewPointChanged();
    void glWidgetFocusIn(vGLWidget*);
    void glWidgetFocusOut(vGLWidget*);
    // The event belongs to the code delivering it and is gone afterwards, so receivers must be
    // connected directly and must not keep the pointer. This holds for the context menu events
    // below too.
    void sceneMouseMove(QGraphicsSceneMouseEvent*);
    void sceneMouseOut();
    void measurementChanged(int);
    void viewModeChanged();
    void parameterChanged(int);
    void controlsChanged();
    void controlEditStarted(QGraphicsItem*);
    void controlEditFinished(QGraphicsItem*);
    void transformActivated();
    void transformDeactivated();
    void transformChanged();
    void applyTransform();
    void curveControlDeactivated();
    void removeCurveControl();
    void applyChanges();
    void cancelChanges();
    void transactionFinished();
    void bookmarkWorkspace();
    void toolSelected(const vAbstractTool&);
    void beforeToolChange();
    void standartToolRequest();
    void maskToolRadiusChanged(int);
    void formCreatorShapeChanged(const Shape&);
    void shortcutChanged(const QString& action_tag, const QKeySequence&);
    void inverseMaskRequest();
    void maskEnabled(bool);
    void removeSelectedNodesRequest();
    void commandExecuted();
    void storeUndoData(const QString&, int, const QList<TGraphicsBase>&);
    void historyIndexChanged();
    void editPropertiesFinished();
    void requestReorder(const TGraphicsBase&, const QList<TGraphicsBase>&, int, const QString&);
    void removeSelected();
    void requestCreateSection();
    void requestCreateSecretLayer();
    void addLayer();
    void addForm();
    void addTemplate();
    void cloneStrokes();
    // String-based connections compare type names as text: a slot must spell qlonglong here, since
    // qint64 does not match although it is the same type.
    void changePropertyDoubleRequest(qlonglong, uint prop_id, double value, const QList<TGraphicsBase>& objects);
    void changePropertyIntRequest(qlonglong, uint prop_id, int value, const QList<TGraphicsBase>& objects);
    void changeColorRequest(const TGraphicsBase& object, int panel, const QPoint& panel_pos);
    void changeColorsRequest(const QList<TGraphicsBase>& objects, int panel, const QPoint& panel_pos);
    void lockSelectedRequest(bool checked);
    void pinSelectedRequest(bool checked);
    void maskTransparentRequest(bool checked);
    void addHalftoneItemToRequest(int, const TGraphicsBase&);
    // The last argument is a non-const reference through which a receiver can hand an object back.
    // That works only with a direct connection, as queued delivery cannot carry such a reference.
    void createFormRequested(const TGraphicsBase&, const QRectF&, bool, TGraphicsBase&);
    // The receiver answers through the pointer, so the connection must be direct. With nothing
    // connected the bool keeps its old value, so the emitter has to initialise it.
    void changeSectionSourcePictRequest(bool*);
    // QImage shares its pixels until one side writes, so the copy made for queued delivery is
    // cheap.
    void requestLoadSourceImage(const QImage&);
    void appendDebugInfoRequest(const vxGraphics&);
    void openProjectRequest(const QString&);
    void imageDroppedToWorkspace(const QString&);
    void imageObjectDroppedToWorkspace(const QImage&);
    void requestActionNewProject();
    void requestActionOpenProject();
    void recentMenuTriggered(const QString& file_name);
    void recentMenuRequst(QMenu* menu);
    void actionWizardRequest(bool);
    void actionWizardExec(bool, const QImage&);
    void newZevuroDiziziProjectRequest(ZevuroDiziziProjectData*);
    void imageDroppedToWizard(int, const QImage&);
    void wizardNextPageEnabled(int, bool);
    void iconSizeChanged(int);
    void updateStatusBarRequest();
    void showWorkspaceRequest();
    void showWelcomeRequest();
    void showOvershadow(bool);
    void hideOvershadow();
    void updateUIRequest();
    void validateActions();
    void appendDockWidgetRequest(const QString&, QWidget*, Qt::DockWidgetArea, bool visible);
    void contextMenuRequested(QWidget*, QContextMenuEvent*);
    void contextMeasurementsMenuRequested(QWidget*, QContextMenuEvent*);
    void applicationDeactivated();
    void applicationActivated();
    void applicationClosed();
    void preferencesChanged();
    void showQuickHelp(const QString& tag, const QRect& global);
    void refreshQuickHelp();
};
