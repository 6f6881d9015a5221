#include "app/MainWindow.h"

#include "app/BuildInfo.h"
#include "app/CrashHandler.h"
#include "app/MainWindowUi.h"
#include "app/OrvaneOvershadowForm.h"
#include "app/QuickHelpWidget.h"
#include "app/ScreenFit.h"
#include "app/ToolbarForm.h"
#include "app/WelcomePage.h"
#include "commands/HistoryWidget.h"
#include "dialogs/CnetralGlWidget.h"
#include "dialogs/PreviewForm.h"
#include "library/vGalleriesManager.h"
#include "model/DebugLog.h"
#include "model/RenderingNotifications.h"
#include "model/vEnvironment.h"
#include "panels/QtQuick2ApplicationViewer.h"
#include "panels/vDataServer.h"
#include "panels/vImageProvider.h"
#include "plugins/vPluginsManager.h"
#include "project/ColorIndexDialog.h"
#include "project/vProjectHandler.h"
#include "project/vProjectReader.h"
#include "tools/SelectionToolData.h"
#include "tools/vAbstractTool.h"
#include "view/ViewClock.h"
#include "view/ViewTimer.h"
#include "view/vBackground.h"
#include "view/vGLRuler.h"
#include "view/vGLWidget.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWindow>

namespace {

const char* const ProjectStoreOrganisation = "quillion_config";
const char* const ProjectStoreApplication = "project_config";
const char* const EmptyPanel = "qrc:/qml/resources/qml/Empty.qml";
const char* const LayersPanelScene = "qrc:/qml/resources/qml/LayersPanel.qml";
const char* const PropertiesPanelScene = "qrc:/qml/resources/qml/GroupPanel.qml";
const int PanelWidth = 220;
const int ToolbarHeight = 92;
// The top dock with the row of tools alone, and with the context bar under it.
const int ToolRowHeight = 50;
const int ToolRowAndContextBarHeight = 86;
// The least height of the Preview, Quick Help and History docks' contents:
// room for a page under the preview's slider, for a few lines of help and
// for a run of steps. The stored layout of a former run cannot squeeze them
// below it either.
const int PreviewLeastHeight = 160;
const int QuickHelpLeastHeight = 120;
const int HistoryLeastHeight = 150;
const int OvershadowFadeOut = 300;
const int OvershadowFadeTick = 15;

// A dock shown in a column beside the canvas, where Tab's panels come and go.
bool dockedBeside(const QMainWindow& window, QDockWidget* dock)
{
    if (!dock || !dock->isVisible() || dock->isFloating())
        return false;
    const Qt::DockWidgetArea area = window.dockWidgetArea(dock);
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

QSettings projectStore()
{
    return QSettings(QString::fromLatin1(ProjectStoreOrganisation), QString::fromLatin1(ProjectStoreApplication));
}

bool storedSwitch(const QSettings& store, const char* key, const char* fallback)
{
    return store.value(QString::fromLatin1(key), QString::fromLatin1(fallback)).toInt() != 0;
}

void storeSwitch(const char* key, bool on)
{
    QSettings store = projectStore();
    store.setValue(QString::fromLatin1(key), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void _store_auto_render(vProjectHandler* controller, bool on)
{
    if (controller)
        controller->_set_auto_render(on);
    storeSwitch("001", on);
}

void _store_show_bounds(vGLWidget* view, bool on)
{
    if (view)
        view->showBounds = on;
    storeSwitch("002", on);
}

void _store_show_selection(vGLWidget* view, bool on)
{
    if (view)
        view->showSelection = on;
    storeSwitch("003", on);
}

// The program and the version the build stamped, at the head of the title.
QString applicationTitle()
{
    return QStringLiteral("Quillion %1").arg(BuildInfo::version());
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : MainWindow(QCoreApplication::arguments(), parent)
{
}

MainWindow::MainWindow(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , _arguments(arguments)
{
    ui->setupUi(this);

    QFile style(QStringLiteral(":/qss/resources/QSS/VarudadOvud.qss"));
    if (style.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = style.readAll();
        setStyleSheet(QString::fromLatin1(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size())))));
    }

    ui->actionBorder->setVisible(false);
    ui->actionExpand->setVisible(false);
    ui->actionContract->setVisible(false);
    ui->actionInvert->setVisible(false);

    _init();
}

void MainWindow::setVisible(bool visible)
{
    // A window holding the OpenGL view is composed through OpenGL on every
    // repaint: its own surface only receives the view's finished picture and
    // the widgets' backing store as textures, so multisampling it buys nothing
    // and, with a software driver, doubles what each repaint costs. The view
    // keeps the application's default format; the window's surface, made
    // here before its first show, takes the same format without samples.
    if (visible && !testAttribute(Qt::WA_WState_Created)) {
        const QSurfaceFormat application = QSurfaceFormat::defaultFormat();
        QSurfaceFormat surface = application;
        surface.setSamples(0);
        QSurfaceFormat::setDefaultFormat(surface);
        create();
        QSurfaceFormat::setDefaultFormat(application);
    }
    if (visible && windowHandle())
        windowHandle()->installEventFilter(this);
    QMainWindow::setVisible(visible);
    if (visible) {
        for (const QPointer<QDockWidget>& dock : qAsConst(_floating_held)) {
            if (dock)
                dock->show();
        }
        _floating_held.clear();
    }
}

MainWindow::~MainWindow()
{
    // What the window's parts say while they are taken down must not reach
    // a window that is no longer whole.
    disconnect(vEnvironment::instance(), nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    if (_controller)
        disconnect(_controller, nullptr, this, nullptr);
    // Overlays go before the parts they cover, fading ones too.
    for (const QPointer<OrvaneOvershadowForm>& overlay : qAsConst(_fading))
        delete overlay.data();
    if (_overshadow)
        delete _overshadow.data();
    // Widgets shown in docks on request belong to the subsystems that asked
    // (a plug-in keeps its panel for the life of the process): the docks
    // give them back rather than deleting them.
    for (auto it = _requested_docks.constBegin(); it != _requested_docks.constEnd(); ++it) {
        disconnect(it.value()->toggleViewAction(), nullptr, this, nullptr);
        it.key()->hide();
        it.key()->setParent(nullptr);
    }
    _requested_docks.clear();
    // The docks report their hiding while the base class closes the window;
    // the menu entries that mirror them are gone by then.
    for (QDockWidget* dock : {_properties_dock, _layers_dock, _history_dock, _preview_dock, _quick_help_dock})
        disconnect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::_update_menu);
    delete ui;
    // The controller refers to the view; it goes first, and with it the
    // crash copy it kept ready.
    delete vProjectHandler::_instance;
}

void MainWindow::_init()
{
    vEnvironment::init();
    vEnvironment* hub = vEnvironment::instance();
    QSettings store = projectStore();

    if (!_arguments.isEmpty() && _arguments.contains(QStringLiteral("--reset_settings"))) {
        store.remove(QStringLiteral("__geo_data"));
        QSettings organisation(QString::fromLatin1(ProjectStoreOrganisation), QString());
        organisation.clear();
        organisation.sync();
    }

    _central = new CnetralGlWidget(this, 6);
    _central->hide();
    _view = _central->centralWidget();
    CrashHandler::watchView(_view);
    _view->background = vBackground(QRectF(-100000, -100000, 200000, 200000), QColor(0x74, 0x77, 0x84));

    vProjectHandler::init(_view);
    _controller = vProjectHandler::_instance;
    vProjectHandler::initActions(ui->menuBar->actions());

    ui->stackedWidget->insertWidget(1, _central);

    // The plug-ins ask for their panels while they are entered in the menu:
    // the window must already be listening.
    connect(hub, &vEnvironment::appendDockWidgetRequest, this, &MainWindow::_append_dock_widget_request);
    vPluginsManager::instance()->loadPlugins();
    ui->menuActions->addSeparator();
    vPluginsManager::instance()->fillMenuPlugins(ui->menuActions);

    // This platform has no application menu that would offer Quit; it goes
    // the way of closing the window, with its question and its stores.
    _quit_action = new QAction(tr("Quit"), this);
    _quit_action->setObjectName(QStringLiteral("actionQuit"));
    _quit_action->setShortcut(QKeySequence::Quit);
    _quit_action->setMenuRole(QAction::QuitRole);
    ui->menuFile->addSeparator();
    ui->menuFile->addAction(_quit_action);
    connect(_quit_action, &QAction::triggered, this, &QWidget::close);
    // An action fires its shortcut only from a widget that holds it.
    addAction(ui->actionCreate_preset);

    // The top tool bar, in a dock with no title of its own.
    _toolbar = new ToolbarForm(this);
    _toolbar_dock = new QDockWidget(this, Qt::FramelessWindowHint);
    _toolbar_dock->setObjectName(QStringLiteral("toolbarDock"));
    _toolbar_dock->setTitleBarWidget(new QWidget(_toolbar_dock));
    _toolbar_dock->setAllowedAreas(Qt::TopDockWidgetArea);
    _toolbar_dock->setWidget(_toolbar);
    _toolbar_dock->setMinimumHeight(ToolbarHeight);
    _toolbar_dock->setMaximumHeight(ToolbarHeight);
    _help_controller.appendWidget(_toolbar);
    addDockWidget(Qt::TopDockWidgetArea, _toolbar_dock);

    const struct
    {
        ToolbarForm::Actions slot;
        QAction* action;
    } firstBindings[] = {
        {ToolbarForm::Selector, ui->actionSelectorTool},
        {ToolbarForm::Pencil, ui->actionPencil},
        {ToolbarForm::MaskLasso, ui->actionLasso_mask_tool},
        {ToolbarForm::VectorMask, ui->actionVectorMask},
        {ToolbarForm::MaskPainter, ui->actionMask_Painter},
        {ToolbarForm::MaskBucket, ui->actionFilling_mask_tool},
        {ToolbarForm::Ruler, ui->actionRuler},
        {ToolbarForm::Wizard, ui->actionWizard},
        {ToolbarForm::Transform, ui->actionTransform},
        {ToolbarForm::TransformImage, ui->actionTransform_Image},
        {ToolbarForm::ZoomIn, ui->actionZoom_In},
        {ToolbarForm::ZoomOut, ui->actionZoom_Out},
        {ToolbarForm::ZoomToSelected, ui->actionZoom_to_Selected},
        {ToolbarForm::ZoomToFit, ui->actionZoom_to_Fit},
        {ToolbarForm::Render, ui->actionRender},
        {ToolbarForm::RenderAll, ui->actionRender_All},
        {ToolbarForm::AutoRender, ui->actionAuto},
        {ToolbarForm::EmptyForm, ui->actionEmpty_Form},
        {ToolbarForm::SquareMask, ui->actionSquare_Mask},
        {ToolbarForm::CircleMask, ui->actionCircle_Mask},
        {ToolbarForm::ShapeMask, ui->actionShape_Mask},
    };
    for (const auto& binding : firstBindings)
        _toolbar->setAction(binding.slot, binding.action);
    const bool zoomBar = store.value(QStringLiteral("show_zoom_toolbar"), false).toBool();
    _toolbar->setZoomToolbarVisible(zoomBar);
    ui->actionZoomToolbar->setChecked(zoomBar);
    _transform_group = new QActionGroup(this);
    // At most one of the two frames at a time, and either switch pressed
    // again, or its key, switches its frame off: the checked entry of a
    // strictly exclusive group could not be switched off.
    _transform_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // Frame Control stays out of the group. Its outline editor and the frame
    // still exclude each other, each closing the other as it opens.
    for (QAction* action : {ui->actionTransform, ui->actionTransform_Image})
        _transform_group->addAction(action);
    const struct
    {
        ToolbarForm::Actions slot;
        QAction* action;
    } laterBindings[] = {
        {ToolbarForm::Source, ui->actionSource},
        {ToolbarForm::Ziduviv, ui->actionStrokes},
        {ToolbarForm::Undo, ui->actionUndo},
        {ToolbarForm::Redo, ui->actionRedo},
        {ToolbarForm::Bounds, ui->actionBounds},
        {ToolbarForm::Selection, ui->actionSelection},
        {ToolbarForm::History, ui->actionHistory},
        {ToolbarForm::Layers, ui->actionLayers},
        {ToolbarForm::Properties, ui->actionProperties},
        {ToolbarForm::Preview, ui->actionPreview},
        {ToolbarForm::InsertColumnAbove, ui->actionInsert_Edge_Above},
        {ToolbarForm::InsertColumnBelow, ui->actionInsert_Edge_Under},
        {ToolbarForm::InsertRowLeft, ui->actionInsert_Edge_Left},
        {ToolbarForm::InsertRowRight, ui->actionInsert_Edge_Right},
    };
    for (const auto& binding : laterBindings)
        _toolbar->setAction(binding.slot, binding.action);

    _data_server = new vDataServer(_view);
    connect(_view, &vGLWidget::pressedEsc, _data_server, &vDataServer::pressedEsc);

    _properties_container = _create_properties_viewer();
    _data_server->setPanel(vDataServer::PropertiesPanel, _properties_container);
    _properties_dock = _create_panel_dock(tr("Properties"), QStringLiteral("properties"));
    _properties_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, _properties_dock);

    _layers_container = _create_layers_viewer();
    _data_server->setPanel(vDataServer::LayersPanel, _layers_container);
    _layers_dock = _create_panel_dock(tr("Layers"), QStringLiteral("layers"));
    _layers_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, _layers_dock);

    _history = new HistoryWidget(_view);
    _history->setMinimumHeight(HistoryLeastHeight);
    _history_dock = _create_panel_dock(tr("History"), QStringLiteral("history"));
    _history_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, _history_dock);

    _preview = new PreviewForm(_view);
    _preview->setMinimumHeight(PreviewLeastHeight);
    _preview_dock = new QDockWidget(tr("Preview"), this);
    _preview_dock->setObjectName(QStringLiteral("preview"));
    _preview_dock->setWidget(_preview);
    _preview_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    connect(_preview_dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            _preview->startPreview();
    });
    addDockWidget(Qt::RightDockWidgetArea, _preview_dock);

    _quick_help = new QuickHelpWidget(nullptr);
    _quick_help->setMinimumHeight(QuickHelpLeastHeight);
    _quick_help_dock = new QDockWidget(tr("Quick Help"), this);
    _quick_help_dock->setObjectName(QStringLiteral("quickHelp"));
    _quick_help_dock->setWidget(_quick_help);
    _quick_help_dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::RightDockWidgetArea, _quick_help_dock);
    for (QDockWidget* dock : {_properties_dock, _layers_dock, _history_dock, _preview_dock, _quick_help_dock})
        connect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::_update_menu);

    _overshadow_timer = new QTimer(this);
    _overshadow_timer->setInterval(100);
    connect(_overshadow_timer, &QTimer::timeout, this, &MainWindow::_on_adjust_geometry_overshadow_timer);

    // The rulers wear the window's dark colours.
    const QColor rulerBand(0x3a, 0x3d, 0x48);
    const QColor rulerLine(0x8d, 0x91, 0x99);
    _view->ruler()->setColors(QBrush(rulerBand), QBrush(rulerBand), QPen(QBrush(rulerLine), 1, Qt::SolidLine),
                              QPen(rulerLine), QPen(QColor(0xb5, 0xb9, 0xc2)));

    connect(hub, &vEnvironment::renderingBegin, this, &MainWindow::_rendering_begin);
    connect(hub, &vEnvironment::renderingProgress, this, &MainWindow::_rendering_progress);
    connect(hub, &vEnvironment::renderingFinished, this, &MainWindow::_rendering_finished);
    connect(hub, &vEnvironment::controlsChanged, this, &MainWindow::_validate_actions);
    connect(hub, &vEnvironment::transactionFinished, this, &MainWindow::_update_ui);
    connect(hub, &vEnvironment::zoomToSelected, this, &MainWindow::_zoom_to_selected);
    connect(hub, &vEnvironment::zoomToFit, this, &MainWindow::_zoom_to_fit);
    connect(hub, &vEnvironment::zoomOut, this, &MainWindow::_zoom_out);
    connect(hub, &vEnvironment::zoomIn, this, &MainWindow::_zoom_in);
    connect(hub, &vEnvironment::breakRender, this, &MainWindow::_break_render_requaired);
    connect(hub, &vEnvironment::showBounds, this, &MainWindow::_show_bounds);
    connect(hub, &vEnvironment::showSelection, this, &MainWindow::_show_selection);
    // Editors that write objects directly ask the view for the undo step first.
    connect(hub, &vEnvironment::storeUndoData, _view, &vGLWidget::executeStoreUndoData);
    connect(hub, &vEnvironment::openProjectRequest, this, &MainWindow::_read_project_request);
    connect(hub, &vEnvironment::updateStatusBarRequest, this, &MainWindow::_update_status_bar);
    connect(hub, &vEnvironment::showWorkspaceRequest, this, &MainWindow::_show_workspace);
    connect(hub, &vEnvironment::showWelcomeRequest, this, &MainWindow::_show_welcome);
    connect(hub, &vEnvironment::showOvershadow, this, &MainWindow::_show_overshadow);
    connect(hub, &vEnvironment::hideOvershadow, this, &MainWindow::_hide_overshadow);
    connect(hub, &vEnvironment::documentInstalled, this, &MainWindow::_document_installed);
    connect(_controller, &vProjectHandler::readingError, this, &MainWindow::_project_reader_error);
    connect(_controller, &vProjectHandler::readingStarted, this, &MainWindow::_project_reader_started);
    connect(_controller, &vProjectHandler::readingProgress, this, &MainWindow::_project_reader_progress);
    connect(_controller, &vProjectHandler::readingFinished, this, &MainWindow::_project_reader_finished);
    connect(hub, &vEnvironment::validateActions, this, &MainWindow::_validate_actions);
    connect(hub, &vEnvironment::historyIndexChanged, this, &MainWindow::_validate_actions);
    _connect_edit_commands();
    _connect_canvas_commands();
    _connect_library_commands();
    _connect_request_handlers();

    _tools_group = new QActionGroup(this);
    _tools_group->setExclusive(true);
    for (QAction* action : {ui->actionSelectorTool, ui->actionMask_Painter, ui->actionVectorMask, ui->actionPencil,
                            ui->actionLasso_mask_tool, ui->actionFilling_mask_tool, ui->actionRuler,
                            ui->actionEmpty_Form, ui->actionSquare_Mask, ui->actionCircle_Mask,
                            ui->actionShape_Mask})
        _tools_group->addAction(action);
    _strength_group = new QActionGroup(this);
    _strength_group->setExclusive(true);
    for (QAction* action : {ui->actionTop_of_all, ui->actionStrong, ui->actionMiddle, ui->actionLight})
        _strength_group->addAction(action);

    _create_status_bar();
    _tool_to_restore = -1;
    _reading_project = false;

    _view->setTool(vAbstractTool(new SelectionToolData(_view)));

    const bool autoRender = storedSwitch(store, "001", "1");
    const bool bounds = storedSwitch(store, "002", "1");
    const bool selection = storedSwitch(store, "003", "1");
    ui->actionAuto->setChecked(autoRender);
    ui->actionBounds->setChecked(bounds);
    ui->actionSelection->setChecked(selection);
    _store_auto_render(_controller, autoRender);
    _store_show_bounds(_view, bounds);
    _store_show_selection(_view, selection);
    _view->setShowParamsSelection(false);

    vEnvironment::setPropertyUInt(18, store.value(QStringLiteral("P_HOLE_MASK"), false).toBool() ? 1u : 0u);

    const bool rulers = store.value(QStringLiteral("rulers_visible"), QStringLiteral("1")).toBool();
    ui->actionShow_Rulers->setChecked(rulers);
    on_actionShow_Rulers_triggered(rulers);
    const bool statusBar = store.value(QStringLiteral("statusbar_visible"), QStringLiteral("0")).toBool();
    ui->actionShow_Status_Bar->setChecked(statusBar);
    on_actionShow_Status_Bar_triggered(statusBar);

    connect(qApp, &QApplication::focusChanged, this, &MainWindow::_focus_changed);

    const bool console = _controller->consoleExport();
    bool opening = false;
    // A console run asks nothing: a crash copy waits for the next session
    // with a window.
    if (!console && _controller->hasCriticalSaved()) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, tr("Restore Autosaved Project"),
            tr("Quillion found an autosaved copy of the project you were working on. Do you want to restore it?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            opening = _controller->restoreCriticalSaved();
    }
    if (!opening && _arguments.size() >= 2) {
        const QString project = _arguments.at(1);
        opening = _controller->readProject(project);
        if (!opening && console) {
            _controller->consoleExportFailed(
                QStringLiteral("cannot open \"%1\": a project file's name ends in .strx, .qlpx, .str or .qlp")
                    .arg(project));
        } else if (!opening && !project.startsWith(QLatin1Char('-'))) {
            QMessageBox::warning(this, tr("Open Project"),
                                 tr("\"%1\" is not a project: a project file's name ends in .strx, .qlpx, .str or "
                                    ".qlp.")
                                     .arg(project));
        }
    }

    _controller->buildRecentFilesMenu(ui->menuRecent_files);

    _render_timer = new ViewTimer(this);
    _render_timer->setInterval(500);
    _render_timer->setSingleShot(true);
    connect(_render_timer, &ViewTimer::timeout, this, &MainWindow::on_actionRender_triggered);
    // Panels and tools ask for a new layer the way the menu does.
    connect(vEnvironment::instance(), &vEnvironment::requestCreateSection, this,
            &MainWindow::on_actionNew_section_triggered);

    vGalleriesManager::init(this);
    _validate_actions();
    ui->stackedWidget->setFocus(Qt::OtherFocusReason);

    ui->actionTest->setVisible(false);

    if (!store.contains(QStringLiteral("__geo_data"))) {
        _fit_to_screen();
        vEnvironment::saveLayout(this, store);
    }
    vEnvironment::loadLayout(this, store);
    // A layout stored on a larger screen, or at a place no screen shows now,
    // comes back onto the screen.
    _fit_to_screen();

    if (!opening)
        _show_welcome_without_project();
    // A dock the layout brings back floating is a window of its own, shown as
    // the layout is read. Shown before this window, the window manager takes
    // it in as a stranger and stacks it under this window for good: it waits
    // until this window shows.
    for (QDockWidget* dock : findChildren<QDockWidget*>()) {
        if (dock->isFloating() && dock->isVisible()) {
            dock->hide();
            _floating_held.append(dock);
        }
    }

    if (ui->actionTransform->shortcut().isEmpty())
        ui->actionTransform->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    // Their keys act on forms only while the canvas has the keyboard and had
    // the person's last press.
    ui->actionSelect_All->installEventFilter(this);
    ui->actionDelete->installEventFilter(this);

    qApp->installEventFilter(&_help_controller);
    connect(hub, &vEnvironment::showQuickHelp, this, [](const QString& tag, const QRect&) {
        qCDebug(debugLog).noquote() << QStringLiteral("quick help") << tag;
    });
}

// ------------------------------------------------------------ panels and docks

QWidget* MainWindow::_create_panel_viewer(QtQuick2ApplicationViewer** viewer, const QString& source)
{
    auto* panel = new QtQuick2ApplicationViewer(this);
    // It shows once the workspace puts it into its dock, never before over
    // the menu bar.
    panel->hide();
    *viewer = panel;
    panel->rootContext()->setContextProperty(QStringLiteral("dataServer"),
                                             QVariant::fromValue(static_cast<QObject*>(_data_server)));
    panel->rootContext()->setContextProperty(QStringLiteral("devicePixelRatio"), int(devicePixelRatio()));
    // The engine owns the provider; each panel has its own.
    panel->engine()->addImageProvider(QStringLiteral("previews"), new vImageProvider(_data_server));
    panel->setSource(QUrl(source));
    _help_controller.appendView(panel);
    return panel;
}

QWidget* MainWindow::_create_properties_viewer()
{
    return _create_panel_viewer(&_properties_viewer, QString::fromLatin1(PropertiesPanelScene));
}

QWidget* MainWindow::_create_layers_viewer()
{
    return _create_panel_viewer(&_layers_viewer, QString::fromLatin1(LayersPanelScene));
}

QDockWidget* MainWindow::_create_panel_dock(const QString& title, const QString& name)
{
    auto* dock = new QDockWidget(title, this);
    dock->setObjectName(name);
    dock->setMinimumWidth(PanelWidth);
    dock->setMaximumWidth(PanelWidth);
    dock->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    return dock;
}

void MainWindow::_append_dock_widget_request(const QString& title, QWidget* widget, Qt::DockWidgetArea area,
                                             bool visible)
{
    if (!widget)
        return;
    QDockWidget* dock = _requested_docks.value(widget, nullptr);
    if (!dock) {
        dock = new QDockWidget(title);
        dock->setObjectName(title);
        dock->setWidget(widget);
        _requested_docks.insert(widget, dock);
        addDockWidget(area, dock);
        dock->hide();
        // A widget that goes away takes its entry with it, so that a later
        // widget at the same address gets a dock of its own.
        connect(widget, &QObject::destroyed, this, [this, widget] { _requested_docks.remove(widget); });
        // A panel closed by its title bar, or shown again, keeps its menu
        // entry in step with it.
        connect(dock->toggleViewAction(), &QAction::toggled, this, [widget](bool shown) {
            if (QAction* entry = vPluginsManager::instance()->actionForPanel(widget))
                entry->setChecked(shown);
        });
    }
    dock->setVisible(visible);
}

void MainWindow::_toggle_panels()
{
    QList<QDockWidget*> panels{_layers_dock, _properties_dock, _history_dock};
    for (const QUuid& id : vGalleriesManager::loadedGalleries().keys()) {
        if (QDockWidget* gallery = vGalleriesManager::galleryWindow(id))
            panels.append(gallery);
    }
    QList<QDockWidget*> showing;
    for (QDockWidget* dock : qAsConst(panels)) {
        if (dock->isVisible())
            showing.append(dock);
    }
    QList<QDockWidget*> change;
    bool visible = false;
    _hidden_by_tab.removeAll(nullptr);
    if (!_hidden_by_tab.isEmpty()) {
        for (const QPointer<QDockWidget>& dock : qAsConst(_hidden_by_tab))
            change.append(dock.data());
        _hidden_by_tab.clear();
        visible = true;
    } else if (!showing.isEmpty()) {
        change = showing;
        for (QDockWidget* dock : qAsConst(showing))
            _hidden_by_tab.append(dock);
        _dock_sizes_before_tab.clear();
        for (QDockWidget* dock : findChildren<QDockWidget*>()) {
            if (dockedBeside(*this, dock))
                _dock_sizes_before_tab.append({dock, dock->size()});
        }
    } else {
        // Nothing shows and nothing was hidden by Tab: every panel comes.
        change = panels;
        visible = true;
    }

    // The view grows or shrinks on the side of the panels that go or come;
    // the page is moved back by as much, so it stays where the eye left it.
    const QPoint viewBefore = _view->mapTo(this, QPoint(0, 0));
    const QTransform pageBefore = _view->viewTransform();
    setUpdatesEnabled(false);
    for (QDockWidget* dock : qAsConst(change))
        dock->setVisible(visible);
    if (layout())
        layout()->activate();
    if (visible)
        _restore_dock_sizes();
    const QPoint shift = viewBefore - _view->mapTo(this, QPoint(0, 0));
    _view->setViewTransform(pageBefore * QTransform::fromTranslate(shift.x(), shift.y()));
    setUpdatesEnabled(true);
    _view->update();
}

void MainWindow::_restore_dock_sizes()
{
    // Docks moved, floated or closed since are left as they are now.
    QList<QDockWidget*> docks;
    QList<int> widths;
    QList<int> heights;
    for (const auto& entry : qAsConst(_dock_sizes_before_tab)) {
        QDockWidget* dock = entry.first.data();
        if (!dockedBeside(*this, dock))
            continue;
        docks << dock;
        widths << entry.second.width();
        heights << entry.second.height();
    }
    _dock_sizes_before_tab.clear();
    if (docks.isEmpty())
        return;
    resizeDocks(docks, heights, Qt::Vertical);
    resizeDocks(docks, widths, Qt::Horizontal);
    if (layout())
        layout()->activate();
}

// ------------------------------------------------------------ welcome and workspace

void MainWindow::_show_welcome()
{
    _hidden_by_tab.clear();
    _dock_sizes_before_tab.clear();
    ui->stackedWidget->setCurrentIndex(0);
    ui->statusBar->hide();
    _properties_container->hide();
    _layers_container->hide();
    _properties_dock->hide();
    _layers_dock->hide();
    _history_dock->hide();
    _toolbar_dock->hide();
    _preview_dock->hide();
    _quick_help_dock->hide();
    _disable_actions();
    _view->setHasChanges(false);
    ui->welcomePage->show();
    vGalleriesManager::setVisibleGalleries(false);
}

void MainWindow::_show_welcome_without_project()
{
    vDocument document = _view->document();
    if (!document.isNull()) {
        document->setVisible(false);
        document->doChanged_s();
    }
    _show_welcome();
}

void MainWindow::_show_workspace()
{
    if (ui->stackedWidget->currentIndex() == 1)
        return;
    // Every dock shown below lays the window out again at once and resizes
    // the view, and the GL view paints the whole page on each resize; held,
    // it paints once when the workspace stands.
    const bool viewHeld = !_view->updatesEnabled();
    _view->setUpdatesEnabled(false);
    ui->stackedWidget->setCurrentIndex(1);
    QSettings store = projectStore();
    ui->statusBar->setVisible(store.value(QStringLiteral("statusbar_visible"), QStringLiteral("0")).toBool());
    vDocument document = _view->document();
    if (!document.isNull()) {
        document->setVisible(true);
        document->doChanged_s();
    }
    _view->zoomToFit();
    _properties_dock->setWidget(_properties_container);
    _layers_dock->setWidget(_layers_container);
    _history_dock->setWidget(_history);
    _properties_container->show();
    _layers_container->show();
    _toolbar_dock->show();
    _layers_dock->show();
    _properties_dock->show();
    _preview_dock->setVisible(store.value(QStringLiteral("show_preview"), false).toBool());
    _history_dock->setVisible(store.value(QStringLiteral("show_history"), false).toBool());
    _quick_help_dock->setVisible(store.value(QStringLiteral("show_quick_help"), false).toBool());
    if (!viewHeld)
        _view->setUpdatesEnabled(true);
    _toolbar->setTransformBarVisible(true);
    _fit_toolbar_dock(false);
    _controller->showStrongSource();
    _update_status_bar();
    _after(200, [this] { _validate_actions(); });
    if (_view->hasSelectedObject())
        vEnvironment::notifySelectionChanged(_view->selection(true)->childAt(0), true);
    else
        vEnvironment::notifySelectionChanged(vxGraphics(), false);
    vGalleriesManager::setVisibleGalleries(true);
    for (QDockWidget* dock : {_properties_dock, _layers_dock, _history_dock})
        dock->setMaximumWidth(QWIDGETSIZE_MAX);
    // The page is fitted once the docks have taken their room and the view
    // has its drawing context, as after reading a project: before that the
    // view either cannot zoom or has a size it is about to lose.
    _after(101, [this] { _view->zoomToFit(); });
}

// ------------------------------------------------------------ reading and rendering

void MainWindow::_read_project_request(const QString& fileName)
{
    if (_reading_project) {
        // One reader at a time: the latest request is opened once the
        // current read has ended.
        _open_pending = fileName;
        return;
    }
    bool discarded = false;
    if (!_controller->checkSaveChanges(&discarded))
        return;
    _discarded_for_read = _discarded_for_read || discarded;
    if (_controller->readProject(fileName)) {
        on_actionSelectorTool_triggered();
        return;
    }
    _keep_unread_changes();
    QMessageBox::warning(this, tr("Open Project"), _reading_error_text(fileName, vProjectReader::CannotRead));
}

void MainWindow::_keep_unread_changes()
{
    // Changes the user agreed to drop for a project that never came are
    // still in the open document, and still unsaved.
    if (_discarded_for_read)
        _view->setHasChanges(true);
    _discarded_for_read = false;
}

void MainWindow::_project_reader_started(vProjectReader*)
{
    on_actionSelectorTool_triggered();
    _reading_project = true;
    _validate_actions();
    _update_status_bar();
    _show_overshadow(true);
}

void MainWindow::_project_reader_progress(vProjectReader*, int)
{
    _show_overshadow(true);
    _adjust_status_bar(true);
    _status_busy_strip->show();
    ui->actionRender->setEnabled(false);
    ui->actionRender_All->setEnabled(false);
    if (_in_progress_events)
        return;
    _in_progress_events = true;
    QCoreApplication::processEvents();
    _in_progress_events = false;
}

void MainWindow::_after_reading()
{
    if (_close_pending) {
        _close_pending = false;
        _open_pending.clear();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (!_open_pending.isEmpty()) {
        const QString next = _open_pending;
        _open_pending.clear();
        QTimer::singleShot(0, this, [this, next] { _read_project_request(next); });
    }
}

void MainWindow::_project_reader_finished(vProjectReader*)
{
    _reading_project = false;
    _discarded_for_read = false;
    _status_busy_strip->hide();
    _update_status_bar();
    _hide_overshadow();
    _after(101, [this] { _view->zoomToFit(); });
    _after(500, [] { emit vEnvironment::instance()->updateUIRequest(); });
    _after_reading();
}

void MainWindow::_project_reader_error(vProjectReader* reader, int code)
{
    _reading_project = false;
    // With no project open (the one named at the start could not be read)
    // the window is the welcome page it would have been without that name;
    // the end of the read then gives back what its progress took.
    if (ui->stackedWidget->currentIndex() != 1)
        _show_welcome_without_project();
    _rendering_finished(false);
    const QString fileName = reader ? reader->fileName() : QString();
    qWarning().noquote() << QStringLiteral("%1 read error %2").arg(fileName).arg(code);
    if (reader)
        QTimer::singleShot(100, reader, &QObject::deleteLater);
    _hide_overshadow();
    _keep_unread_changes();
    // The open document stays: its commands, title and status come back as
    // they were before the read began.
    if (ui->stackedWidget->currentIndex() == 1)
        _validate_actions();
    _update_status_bar();
    // The stream reader has already told the user about a format it does not
    // take; every other failure is told here.
    if (!_controller->consoleExport() && code != vProjectReader::UnsupportedFormat)
        QMessageBox::warning(this, tr("Open Project"), _reading_error_text(fileName, code));
    _after_reading();
}

QString MainWindow::_reading_error_text(const QString& fileName, int code)
{
    const QString name = QFileInfo(fileName).fileName();
    switch (code) {
    case vProjectReader::BadStream:
        return tr("\"%1\" cannot be opened: the file is damaged or is not a project.").arg(name);
    case vProjectReader::UnsupportedFormat:
        return tr("\"%1\" cannot be opened: its format is not supported.").arg(name);
    case vProjectReader::CannotRead:
        if (!QFileInfo::exists(fileName))
            return tr("\"%1\" cannot be opened: the file does not exist.").arg(name);
        return tr("\"%1\" cannot be opened: the file cannot be read, or it is not a project.").arg(name);
    default:
        return tr("\"%1\" cannot be opened (error %2).").arg(name).arg(code);
    }
}

void MainWindow::_rendering_begin(const QString&)
{
    _validate_actions();
}

void MainWindow::_rendering_progress(const QString&, int)
{
    _adjust_status_bar(true);
    _status_busy_strip->show();
    ui->actionRender->setEnabled(false);
    ui->actionRender_All->setEnabled(false);
    if (_in_progress_events)
        return;
    _in_progress_events = true;
    QCoreApplication::processEvents();
    _in_progress_events = false;
}

void MainWindow::_rendering_finished(bool)
{
    // A render still under way elsewhere (the canvas's while a batch item
    // ends, or the other way round) keeps the window busy.
    if (RenderingNotifications::of(vEnvironment::instance()).anyOpen())
        return;
    _status_busy_strip->hide();
    _update_status_bar();
    ui->actionRender->setEnabled(true);
    ui->actionRender_All->setEnabled(true);
    if (_preview_dock->isVisible())
        emit vEnvironment::instance()->previewStart();
}

void MainWindow::_document_installed(const TGraphicsBase&)
{
    _view->zoomToFit();
    _update_status_bar();
}

// ------------------------------------------------------------ busy overlay

void MainWindow::_place_overshadow()
{
    if (!_overshadow)
        return;
    QRect area = rect();
    if (ui->statusBar->isVisible())
        area.setBottom(area.bottom() - ui->statusBar->height());
    _overshadow->setGeometry(area);
    _overshadow->raise();
}

void MainWindow::_show_overshadow(bool logo)
{
    // The overlay covers a window someone looks at; a console run shows
    // none, and a window of its own coming and going there would end the
    // run as if it had succeeded.
    if (_overshadow || !isVisible())
        return;
    // A part of the window, over the window only: a window of its own would
    // stand apart from it, with a title and a place of its own on screen.
    _overshadow = new OrvaneOvershadowForm(logo, this);
    _place_overshadow();
    _overshadow->show();
    _overshadow->raise();
    if (ui->stackedWidget->currentIndex() == 0)
        ui->welcomePage->hide();
    _overshadow_timer->start();
}

void MainWindow::_hide_overshadow()
{
    _overshadow_timer->stop();
    if (_overshadow) {
        OrvaneOvershadowForm* overlay = _overshadow.data();
        _overshadow = nullptr;
        _fading.removeAll(nullptr);
        _fading.append(overlay);
        // The job is done: the pointer reaches the canvas under the fading
        // cover at once.
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The fade runs on the view's clock, as the overlay's own fade-in does.
        auto* fade = new ViewTimer(overlay);
        fade->setObjectName(QStringLiteral("fadeOut"));
        fade->setInterval(OvershadowFadeTick);
        const qint64 started = ViewClock::now();
        const double from = overlay->opacity();
        connect(fade, &ViewTimer::timeout, overlay, [overlay, fade, started, from] {
            const qint64 elapsed = ViewClock::now() - started;
            if (elapsed >= OvershadowFadeOut) {
                fade->stop();
                overlay->deleteLater();
                return;
            }
            overlay->setOpacity(from * (1.0 - double(elapsed) / OvershadowFadeOut));
        });
        fade->start();
    }
    if (ui->stackedWidget->currentIndex() == 0)
        ui->welcomePage->show();
    _view->setFocus(Qt::OtherFocusReason);
}

void MainWindow::_on_adjust_geometry_overshadow_timer()
{
    _place_overshadow();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    _place_overshadow();
    if (_status_busy_strip)
        _update_status_bar();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    _place_overshadow();
}

// ------------------------------------------------------------ status bar

void MainWindow::_create_status_bar()
{
    const auto label = [](const QString& text, const QString& tip, Qt::Alignment alignment) {
        auto* created = new QLabel;
        created->setContentsMargins(0, 1, 0, 0);
        created->setFont(QFont(QStringLiteral("Proxima Nova"), 12));
        created->setStyleSheet(QStringLiteral("QFrame {background-color: '%1'}").arg(QStringLiteral("#434650")));
        created->setText(text);
        created->setToolTip(tip);
        created->setAlignment(alignment);
        return created;
    };
    _status_gap_label = label(QStringLiteral("    "), QString(), Qt::AlignRight | Qt::AlignVCenter);
    _status_gap_label->setMinimumWidth(20);
    _status_path_label = label(QString(), tr("Path to project"), Qt::AlignLeft | Qt::AlignVCenter);
    _status_path_label->setMinimumWidth(300);
    _status_spacer_label = label(QString(), QString(), Qt::AlignRight | Qt::AlignVCenter);
    _status_resolution_label = label(QString(), tr("Project resolution"), Qt::AlignCenter);
    _status_resolution_label->setMinimumWidth(100);
    _status_busy_strip = new QWidget(this);
    _status_busy_strip->setMaximumHeight(10);
    _status_busy_strip->setFont(QFont(QStringLiteral("Proxima Nova"), 12));
    _status_busy_strip->setStyleSheet(QStringLiteral("QFrame {background-color: '%1'}").arg(QStringLiteral("#434650")));
    ui->statusBar->addWidget(_status_gap_label, 0);
    ui->statusBar->addWidget(_status_path_label, 1);
    ui->statusBar->addWidget(_status_resolution_label, 2);
    ui->statusBar->addWidget(_status_spacer_label, 3);
    ui->statusBar->addWidget(_status_busy_strip, 4);
    _status_busy_strip->hide();
    _adjust_status_bar(false);
}

void MainWindow::_adjust_status_bar(bool busy)
{
    const int third = width() / 3;
    _status_gap_label->setMaximumWidth(20);
    _status_gap_label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    _status_path_label->setMinimumWidth(qMax(0, third - 20));
    _status_path_label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    _status_resolution_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (!busy) {
        _status_spacer_label->setMaximumWidth(qMax(0, third));
        _status_spacer_label->setMinimumWidth(qMax(0, third));
    } else {
        _status_spacer_label->setMinimumWidth(150);
        _status_spacer_label->setMaximumWidth(150);
        _status_busy_strip->setMaximumWidth(qMax(0, third - 150));
        _status_busy_strip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    }
    _status_spacer_label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

void MainWindow::_update_status_bar()
{
    _adjust_status_bar(_status_busy_strip->isVisible());
    const QString fileName = vProjectHandler::projectFileName();
    const QString star = _view->hasChanges() ? QStringLiteral("*") : QString();
    if (fileName.isEmpty() || _reading_project) {
        setWindowTitle(QStringLiteral("%1 - [new project]%2").arg(applicationTitle(), star));
        _status_path_label->clear();
    } else {
        setWindowTitle(QStringLiteral("%1 - %2%3").arg(applicationTitle(), fileName, star));
        const QString path = vEnvironment::activeProject().isNull()
            ? QString()
            : vEnvironment::activeProject()->dynamicProperty("project_file_name").toString();
        _status_path_label->setText(
            QFontMetrics(_status_path_label->font()).elidedText(path, Qt::ElideMiddle, _status_path_label->width()));
    }
    const vDocument document = _view->document();
    if (!document.isNull() && !_reading_project) {
        const QSizeF mm = document.sizeMM();
        const QSize pixels = document->pagePictSize();
        _status_resolution_label->setText(QStringLiteral("%1x%2px, %3x%4mm, %5dpi")
                                              .arg(pixels.width())
                                              .arg(pixels.height())
                                              .arg(mm.width(), 0, 'g', 6)
                                              .arg(mm.height(), 0, 'g', 6)
                                              .arg(qRound(document.resolutionDPI())));
    } else {
        _status_resolution_label->clear();
    }
    _controller->updateRecentFilesSettings();
    _controller->buildRecentFilesMenu(ui->menuRecent_files);
}

void MainWindow::_update_ui()
{
    _view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
    _update_status_bar();
}

void MainWindow::_show_bounds(bool on)
{
    _store_show_bounds(_view, on);
    _view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

void MainWindow::_show_selection(bool on)
{
    _store_show_selection(_view, on);
    _view->updateModel();
    emit vEnvironment::instance()->updateWorkspace();
}

void MainWindow::on_actionShow_Rulers_triggered(bool checked)
{
    _central->setRulersVisible(checked);
    projectStore().setValue(QStringLiteral("rulers_visible"), checked);
}

void MainWindow::on_actionShow_Status_Bar_triggered(bool checked)
{
    projectStore().setValue(QStringLiteral("statusbar_visible"), checked);
    ui->statusBar->setVisible(checked);
}

// ------------------------------------------------------------ view switches

void MainWindow::on_actionSource_triggered(bool checked)
{
    vEnvironment::setSourceVisible(checked);
}

void MainWindow::on_actionTop_of_all_triggered(bool)
{
    vEnvironment::setSourceVisible(!vEnvironment::_source_visible);
}

void MainWindow::on_actionStrong_triggered(bool)
{
    _controller->showStrongSource();
}

void MainWindow::on_actionMiddle_triggered(bool)
{
    _controller->showMiddleSource();
}

void MainWindow::on_actionLight_triggered(bool)
{
    _controller->showLightSource();
}

void MainWindow::on_actionStrokes_triggered(bool checked)
{
    _controller->showStrokes(checked);
}

void MainWindow::on_actionStrokes_triggered()
{
}

void MainWindow::on_actionBounds_triggered(bool checked)
{
    emit vEnvironment::instance()->showBounds(checked);
}

void MainWindow::on_actionShow_bounds_triggered(bool checked)
{
    _show_bounds(checked);
}

void MainWindow::on_actionSelection_triggered(bool checked)
{
    _show_selection(checked);
}

void MainWindow::on_actionAuto_triggered(bool checked)
{
    _store_auto_render(_controller, checked);
}

void MainWindow::on_actionForm_Preview_triggered()
{
    _controller->doStartRendering(true, true);
}

void MainWindow::on_actionAdvanced_controls_triggered(bool checked)
{
    vEnvironment::_control_view_mode = checked ? 2 : 1;
    emit vEnvironment::instance()->viewModeChanged();
}

void MainWindow::on_actionProperties_triggered(bool checked)
{
    _properties_dock->setVisible(checked);
}

void MainWindow::on_actionLayers_triggered(bool checked)
{
    _layers_dock->setVisible(checked);
}

void MainWindow::on_actionHistory_triggered(bool checked)
{
    _history_dock->setVisible(checked);
}

void MainWindow::on_actionPreview_triggered(bool checked)
{
    _preview_dock->setVisible(checked);
}

void MainWindow::on_actionZoomToolbar_triggered(bool checked)
{
    projectStore().setValue(QStringLiteral("show_zoom_toolbar"), checked);
    _toolbar->setZoomToolbarVisible(checked);
}

void MainWindow::on_actionTransformTopBar_triggered(bool checked)
{
    _toolbar->setTransformBarVisible(checked);
    _fit_toolbar_dock(true);
}

void MainWindow::_fit_toolbar_dock(bool exact)
{
    // The top dock takes the height of what the bar shows: the context bar
    // shown in a dock sized for the row of tools alone would be drawn over
    // that row. Unless asked for the exact height, a dock already tall
    // enough (the room it starts with) keeps its height.
    const bool full = _toolbar->transformBarIsVisible();
    const int height = full ? ToolRowAndContextBarHeight : ToolRowHeight;
    if (!exact && full && _toolbar_dock->minimumHeight() >= height)
        return;
    _toolbar_dock->setMinimumHeight(height);
    _toolbar_dock->setMaximumHeight(height);
}

void MainWindow::_source_visible_changed(bool)
{
    ui->actionSource->setChecked(vEnvironment::_source_visible);
    const TGraphicsBase model = _view->model();
    ui->actionStrokes->setChecked(!model.isNull() && model->isVisible());
    const double opacity = vEnvironment::_source_opacity;
    if (opacity == 1.0)
        ui->actionTop_of_all->setChecked(true);
    else if (opacity >= 0.9)
        ui->actionStrong->setChecked(true);
    else if (opacity >= 0.5)
        ui->actionMiddle->setChecked(true);
    else
        ui->actionLight->setChecked(true);
}

void MainWindow::_focus_changed(QWidget*, QWidget*)
{
}

// ------------------------------------------------------------ commands

void MainWindow::on_actionSelectorTool_triggered()
{
    ui->actionSelectorTool->setChecked(true);
    _view->setTool(vAbstractTool(new SelectionToolData(_view)));
    // A form tool left the panel on the defaults of the next form while the
    // selection stayed: what is typed there must edit the selection again,
    // as after a click on it. Without a selection the defaults are right.
    const TGraphicsGroup selected = _view->selection(false);
    if (!selected.isNull() && selected->getChildsCount() > 0) {
        _data_server->buildControls();
        _properties_dock->setWindowTitle(QStringLiteral("Properties  "));
    }
}

void MainWindow::_zoom_to_selected()
{
    _view->zoomToSelected();
}

void MainWindow::_zoom_to_fit()
{
    _view->zoomToFit();
}

void MainWindow::_zoom_out()
{
    _view->zoomOut();
}

void MainWindow::_zoom_in()
{
    _view->zoomIn();
}

void MainWindow::_break_render_requaired()
{
    _render_timer->stop();
}

void MainWindow::on_actionIndexed_Color_triggered()
{
    ColorIndexDialog dialog(this);
    dialog.exec();
}

// ------------------------------------------------------------ closing

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (_reading_project) {
        // The reader thread must end before the window and the controller
        // may go; the close is carried out when it has.
        _close_pending = true;
        event->ignore();
        return;
    }
    if (!_controller->checkSaveChanges()) {
        event->ignore();
        return;
    }
    if (!_closing) {
        _closing = true;
        QSettings store = projectStore();
        store.setValue(QStringLiteral("show_preview"), _preview_dock->isVisible());
        store.setValue(QStringLiteral("show_history"), _history_dock->isVisible());
        store.setValue(QStringLiteral("show_quick_help"), _quick_help_dock->isVisible());
        emit vEnvironment::instance()->applicationClosed();
        _controller->breakRender();
        vEnvironment::saveLayout(this, store);
        _properties_viewer->setSource(QUrl(QString::fromLatin1(EmptyPanel)));
        _layers_viewer->setSource(QUrl(QString::fromLatin1(EmptyPanel)));
    }
    event->accept();
}

void MainWindow::_fit_to_screen()
{
    if (isMaximized() || isFullScreen())
        return;
    const QRect now = geometry();
    QScreen* screen = QGuiApplication::screenAt(now.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The window manager's frame counts once the window has one: the platform
    // window knows it from the moment the manager took the window in, before
    // the widget hears of it.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    _fitted_frame = frame;
    const QRect fitted = ScreenFit::fitted(now, frame, screen->availableGeometry(), minimumSize());
    if (fitted != now)
        setGeometry(fitted);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Shortcut && (watched == ui->actionSelect_All || watched == ui->actionDelete))
        return !_canvas_has_keyboard();
    // The frame comes after the window was placed: the first time the shown
    // window shows a frame other than the one it was fitted with, it is
    // fitted again, frame and all. Later moves are the person's own.
    QWindow* own = windowHandle();
    if (watched == own && event->type() == QEvent::Expose && !_frame_checked && own->isExposed()) {
        _frame_checked = true;
        if (own->frameMargins() != _fitted_frame)
            _fit_to_screen();
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::_canvas_has_keyboard() const
{
    // The keyboard is the canvas's unless another control took it: a panel,
    // a field of the context bar (a container such as the workspace's page
    // holds it for the canvas). A floating dock is a window of its own.
    if (!windowHandle() || QGuiApplication::focusWindow() != windowHandle() || (_view && !_view->hadLastPress()))
        return false;
    const QWidget* focus = QApplication::focusWidget();
    return !focus || focus == _view || focus == this || focus->focusPolicy() == Qt::NoFocus;
}

void MainWindow::_after(int milliseconds, std::function<void()> step)
{
    auto* timer = new ViewTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(milliseconds);
    connect(timer, &ViewTimer::timeout, this, [timer, step] {
        timer->deleteLater();
        step();
    });
    timer->start();
}
