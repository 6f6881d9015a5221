// The main window's commands that act on the project as a whole: new,
// open, save, insert, import, export, wizard, new layer, render, mask from
// templates, batch export, preferences and the about box.

#include "app/MainWindow.h"

#include "app/DlgAbout.h"
#include "app/MainWindowUi.h"
#include "commands/commCreateVectorMask.h"
#include "dialogs/DlgPreferences.h"
#include "model/TLayer.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "panels/vDataServer.h"
#include "project/BatchDialog.h"
#include "project/vProjectHandler.h"
#include "view/vGLWidget.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QStackedWidget>

namespace {

QSettings projectStore()
{
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

// What a chosen file is, by its own suffix alone: a folder named like a
// project around a picture is still a picture, and capitals change nothing.
enum class ChosenKind { Project, Picture, Other };

ChosenKind chosenKind(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char* project : {"qlpx", "strx", "str", "qlp"}) {
        if (suffix == QLatin1String(project))
            return ChosenKind::Project;
    }
    for (const char* picture : {"png", "jpg", "jpeg", "bmp"}) {
        if (suffix == QLatin1String(picture))
            return ChosenKind::Picture;
    }
    return ChosenKind::Other;
}

// The file the user chose in a dialog for existing files, starting in the
// open project's folder, else the stored project folder; empty when the
// dialog was cancelled. The dialog is drawn by the program itself so it
// looks and behaves the same everywhere.
QString chooseExistingFile(QWidget* parent, const QString& caption, const QString& filter)
{
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(
        vProjectHandler::dialogFolder(projectStore().value(QStringLiteral("projects_path"), QString()).toString()));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

void storeProjectsFolder(const QString& path)
{
    QSettings store = projectStore();
    store.setValue(QStringLiteral("projects_path"), QFileInfo(path).path());
}

// The dialog lists files by patterns that are separated by spaces.
QString openFilter()
{
    return QObject::tr("All (*.qlpx *.strx *.str *.qlp *.bmp *.png *.jpg *.jpeg);;"
                       "Engraving Projects (*.qlpx *.strx *.str *.qlp);;"
                       "Images (*.bmp *.png *.jpg *.jpeg)");
}

QString insertFilter()
{
    return QObject::tr("Engraving Projects (*.qlpx *.strx *.str *.qlp)");
}

} // namespace

void MainWindow::on_actionNew_triggered()
{
    if (!_controller->checkSaveChanges())
        return;
    on_actionSelectorTool_triggered();
    _controller->breakRender();
    emit vEnvironment::instance()->actionWizardRequest(true);
}

void MainWindow::on_actionOpen_triggered()
{
    bool discarded = false;
    if (!_controller->checkSaveChanges(&discarded))
        return;
    const QString path = chooseExistingFile(this, tr("Open"), openFilter());
    if (path.isEmpty()) {
        // Nothing was opened, so the changes the user agreed to drop are
        // still there and still unsaved.
        if (discarded)
            _view->setHasChanges(true);
        return;
    }
    switch (chosenKind(path)) {
    case ChosenKind::Project:
        storeProjectsFolder(path);
        _discarded_for_read = discarded;
        _read_project_request(path);
        break;
    case ChosenKind::Picture: {
        QSettings store = projectStore();
        store.setValue(QStringLiteral("source_image_path"), QFileInfo(path).absolutePath());
        // A picture that cannot be read still starts the wizard, without it.
        emit vEnvironment::instance()->actionWizardExec(true, QImage(path));
        break;
    }
    case ChosenKind::Other:
        // Nothing was opened: the dropped changes are still unsaved.
        if (discarded)
            _view->setHasChanges(true);
        break;
    }
    on_actionSelectorTool_triggered();
}

void MainWindow::on_actionSave_triggered()
{
    _controller->saveProject();
}

void MainWindow::on_actionSave_As_triggered()
{
    _controller->saveAsProject();
}

void MainWindow::on_actionInsert_From_File_triggered()
{
    const QString path = chooseExistingFile(this, tr("Insert"), insertFilter());
    if (path.isEmpty())
        return;
    if (chosenKind(path) == ChosenKind::Project) {
        storeProjectsFolder(path);
        // With no project open there is nothing to insert into: the chosen
        // project is opened instead, as Open would, so that it is a project
        // the person can work in (its name, its layers, nothing unsaved).
        const bool projectOpen = ui->stackedWidget->currentIndex() != 0 && !_view->document().isNull();
        if (projectOpen)
            _controller->insertProject(path);
        else
            _read_project_request(path);
    }
    on_actionSelectorTool_triggered();
}

void MainWindow::on_actionImport_triggered()
{
    _controller->importSVG();
}

void MainWindow::on_actionExport_triggered()
{
    _controller->exportProject();
}

void MainWindow::on_actionWizard_triggered()
{
    emit vEnvironment::instance()->actionWizardRequest(ui->stackedWidget->currentIndex() == 0);
}

void MainWindow::on_actionNew_section_triggered()
{
    TLayer layer;
    if (_view->getActiveLayer(layer) && !layer.isNull())
        vProjectHandler::actionCreateLayer(TLrSection(layer));
}

void MainWindow::on_actionNew_strokes_triggered()
{
    const TGraphicsGroup selection = _view->selection(false);
    if (selection.isNull() || selection->getChildsCount() != 1)
        return;
    const TGraphicsBase object = selection->childAt(0);
    if (!object.isNull() && TObjects::isStrokesGroup(object->objectType()))
        vProjectHandler::actionCreateTemplate(object);
}

void MainWindow::on_actionRender_triggered()
{
    vEnvironment* hub = vEnvironment::instance();
    const bool needRender = hub->_need_render;
    hub->_need_render = false;
    _controller->doStartRendering(false, false);
    hub->_need_render = needRender;
}

void MainWindow::on_actionRender_All_triggered()
{
    vEnvironment* hub = vEnvironment::instance();
    const bool needRender = hub->_need_render;
    hub->_need_render = true;
    _controller->doStartRendering(false, true);
    hub->_need_render = needRender;
}

void MainWindow::on_actionCreate_From_Template_triggered()
{
    const TGraphicsGroup selection = _view->selection(false);
    const QList<TGraphicsBase> objects = selection.isNull() ? QList<TGraphicsBase>() : selection->children();
    _view->execute(new commCreateVectorMask(QStringLiteral("Create Vector Mask"), objects, _view), true);
}

void MainWindow::on_menuApply_to_files_triggered()
{
    BatchDialog dialog(this);
    dialog.exec();
}

void MainWindow::on_actionPreferences_triggered()
{
    DlgPreferences dialog(this);
    QList<QAction*> actions;
    vProjectHandler::fetchActions(menuBar()->actions(), actions);
    dialog.fillActions(actions);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The panels' controls take their bounds from the stored limits.
    if (_data_server)
        _data_server->buildControls();
    vEnvironment* hub = vEnvironment::instance();
    emit hub->parameterChanged(0);
    _view->updateModel();
    emit hub->updateWorkspace();
    _validate_actions();
    vProjectHandler::storeActions(actions);
    _after(100, [this] { on_actionSelectorTool_triggered(); });
}

void MainWindow::on_actionAbout_triggered()
{
    DlgAbout about(this);
    about.exec();
}
