#include "app/MainWindow.h"

#include "model/vEnvironment.h"
#include "project/BatchDialog.h"
#include "project/ColorIndexDialog.h"
#include "project/vProjectHandler.h"
#include "project/vProjectReader.h"
#include "view/vGLWidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    vEnvironment::init();
    _view = new vGLWidget(this);
    setCentralWidget(_view);
    resize(1280, 800);
    QMenu* actions = menuBar()->addMenu(QStringLiteral("Actions"));
    actions->setObjectName(QStringLiteral("menuActions"));
    QAction* batch = actions->addAction(QStringLiteral("Apply To Files"));
    batch->setObjectName(QStringLiteral("menuApply_to_files"));
    QAction* indexed = actions->addAction(QStringLiteral("Indexed Color"));
    indexed->setObjectName(QStringLiteral("actionIndexed_Color"));
    QMetaObject::connectSlotsByName(this);
    _init();
}

MainWindow::~MainWindow()
{
    // The controller refers to the view; it goes first, and with it the
    // crash copy it kept ready.
    delete vProjectHandler::_instance;
}

void MainWindow::_init()
{
    vProjectHandler::init(_view);
    vProjectHandler* controller = vProjectHandler::_instance;
    vProjectHandler::initActions(menuBar()->actions());
    connect(controller, &vProjectHandler::readingError, this, &MainWindow::_project_reader_error);
    // Editors that write objects directly ask the view for the undo step first.
    connect(vEnvironment::instance(), &vEnvironment::storeUndoData, _view, &vGLWidget::executeStoreUndoData);

    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    controller->_set_auto_render(settings.value(QStringLiteral("001"), QStringLiteral("1")).toString()
                                 == QLatin1String("1"));

    const QStringList arguments = QCoreApplication::arguments();
    const bool console = controller->consoleExport();
    // A console run asks nothing: a crash copy waits for the next session
    // with a window.
    if (!console && controller->hasCriticalSaved()) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, QStringLiteral("Restore Autosaved Project"),
            QStringLiteral("Quillion has found autosaved version of project you were working on. Do you want to "
                           "restore it ?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            controller->restoreCriticalSaved();
            return;
        }
    }
    if (arguments.size() < 2)
        return;
    const QString project = arguments.at(1);
    if (!controller->readProject(project) && console) {
        controller->consoleExportFailed(
            QStringLiteral("cannot open \"%1\": a project file's name ends in .strx, .qlpx, .str or .qlp")
                .arg(project));
    }
}

void MainWindow::on_menuApply_to_files_triggered()
{
    BatchDialog dialog(this);
    dialog.exec();
}

void MainWindow::on_actionIndexed_Color_triggered()
{
    ColorIndexDialog dialog(this);
    dialog.exec();
}

void MainWindow::_project_reader_error(vProjectReader* reader, int code)
{
    qWarning().noquote() << QStringLiteral("%1 read error %2").arg(reader ? reader->fileName() : QString()).arg(code);
    if (reader)
        QTimer::singleShot(100, reader, &QObject::deleteLater);
    emit vEnvironment::instance()->hideOvershadow();
}
