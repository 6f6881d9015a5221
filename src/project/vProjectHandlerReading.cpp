// Opening and inserting project files.

#include "project/vProjectHandler.h"

#include "model/vEnvironment.h"
#include "project/vQLPProjectReader.h"
#include "project/vXProjectReader.h"
#include "view/vGLWidget.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Stream files go to _read_project_old, Xml files to _read_project_new; None means that no reader
// is started.
enum class ReaderKind { None, Stream, Xml };

ReaderKind readerFor(const QString& fileName, bool install)
{
    // The suffix is what follows the last dot, so "plan.v2.qlpx" gives "qlpx" and
    // "plan.qlpx~saved" gives "qlpx~saved". The comparisons are case-sensitive: "QLP" is not
    // accepted.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix == QLatin1String("qlp") || suffix == QLatin1String("str"))
        return ReaderKind::Stream;
    if (suffix == QLatin1String("qlpx") || suffix == QLatin1String("strx"))
        return ReaderKind::Xml;
    // Crash copies open, never insert. A ".qlpx" project leaves one too.
    if (install && (suffix == QLatin1String("strx~saved") || suffix == QLatin1String("qlpx~saved")))
        return ReaderKind::Xml;
    return ReaderKind::None;
}

// While a read replaces the document on screen, the busy overlay covers the
// view: painting the outgoing page (every stroke of it) would only hold up the
// read and the new page, so the view paints again once the read has ended.
void holdPainting(QWidget* view, bool hold)
{
    if (view)
        view->setUpdatesEnabled(!hold);
}

} // namespace

bool vProjectHandler::readProject(const QString& fileName)
{
    return startReader(fileName, true);
}

bool vProjectHandler::insertProject(const QString& fileName)
{
    return startReader(fileName, false);
}

// True means only that a reader was started. The read runs in its own thread, and its outcome
// arrives later through readingFinished or readingError.
bool vProjectHandler::startReader(const QString& fileName, bool install)
{
    switch (readerFor(fileName, install)) {
    case ReaderKind::Stream:
        _read_project_old(fileName, install);
        return true;
    case ReaderKind::Xml:
        _read_project_new(fileName, install);
        return true;
    case ReaderKind::None:
        break;
    }
    return false;
}

void vProjectHandler::connectReader(vProjectReader* reader)
{
    connect(reader, &vProjectReader::readingProgress, this, &vProjectHandler::readingProgress);
    connect(reader, &vProjectReader::readingFinished, this, &vProjectHandler::readingFinished);
    // Slots run in the order they were connected. This one comes before the forwarding of
    // readingError, so listeners outside find painting enabled and the old state restored.
    connect(reader, &vProjectReader::readingError, this, [this] {
        holdPainting(_view, false);
        _restore_set_aside();
    });
    connect(reader, &vProjectReader::readingError, this, &vProjectHandler::readingError);
    connect(reader, &vProjectReader::readingFinished, this, &vProjectHandler::_reading_finished);
    connect(reader, &vProjectReader::documentReaded, this, &vProjectHandler::_document_readed);
}

void vProjectHandler::_read_project_new(const QString& fileName, bool install)
{
    if (install)
        holdPainting(_view, true);
    vEnvironment::log(QStringLiteral("Read: ") + fileName);
    _set_aside = SetAside();
    // First half of the saved state; _reading_started adds the view's half. The visibility must be
    // recorded before the next call switches it off, or an error would restore the wrong value.
    _set_aside.kept = true;
    _set_aside.sourceVisible = vEnvironment::_source_visible;
    vEnvironment::setSourceVisible(false);
    breakRender();
    auto* reader = new vXProjectReader(fileName, install, this);
    connect(reader, &vProjectReader::readingStarted, this, &vProjectHandler::readingStarted);
    connect(reader, &vProjectReader::readingStarted, this, &vProjectHandler::_reading_started);
    connectReader(reader);
    // Set before the thread starts, because _document_readed and _reading_finished choose between
    // installing and inserting by it.
    _install_mode = install;
    reader->start(QThread::InheritPriority);
}

void vProjectHandler::_read_project_old(const QString& fileName, bool install)
{
    if (install)
        holdPainting(_view, true);
    auto* reader = new vQLPProjectReader(fileName, this);
    // This reader takes the mode through a member instead of its constructor, so it has to be set
    // before start(). This path sets nothing aside.
    reader->_install = install;
    connect(reader, &vProjectReader::readingStarted, this, &vProjectHandler::readingStarted);
    connectReader(reader);
    _install_mode = install;
    reader->start(QThread::InheritPriority);
}

void vProjectHandler::_reading_started(vProjectReader*)
{
    if (!_view)
        return;
    // Tells _restore_set_aside that background and selection were really saved. Without a view it
    // stays false, and only the source visibility is restored.
    _set_aside.viewKept = true;
    _set_aside.background = _view->backgroundPict();
    const TGraphicsGroup selection = _view->selection(false);
    _set_aside.selection = selection.isNull() ? QList<TGraphicsBase>() : selection->children();
    _view->setSelection(QList<TGraphicsBase>(), false);
    _view->setBackgroundPict(TPict());
}

void vProjectHandler::_restore_set_aside()
{
    // The member is cleared before anything is restored, so a second error finds nothing left to
    // put back.
    const SetAside kept = _set_aside;
    _set_aside = SetAside();
    if (!kept.kept)
        return;
    if (_view && kept.viewKept) {
        _view->setBackgroundPict(kept.background);
        _view->setSelection(kept.selection, false);
    }
    vEnvironment::setSourceVisible(kept.sourceVisible);
}

void vProjectHandler::_document_readed(vProjectReader* reader)
{
    // The new document has arrived, so the old background and selection are given up: an error
    // after this point must not bring them back over it.
    _set_aside = SetAside();
    if (_view) {
        if (_install_mode)
            _view->installDocument(reader->document());
        else
            _view->insertFromDocument(reader->document());
    }
    emit documentReaded(reader);
}

void vProjectHandler::_reading_finished(vProjectReader* reader)
{
    // Waits for the thread in slices of 100 ms and handles events in between, which keeps the
    // window responsive. The thread must have ended before the reader is deleted, since destroying
    // a running QThread aborts the program.
    while (reader->isRunning()) {
        reader->wait(100);
        QCoreApplication::processEvents();
    }
    // Deletion is deferred, so the project and file name can still be read from the reader below.
    reader->deleteLater();
    holdPainting(_view, false);

    const TGraphicsGroup project = reader->project();
    if (!project.isNull()) {
        // baseName() stops at the first dot: "plan.v2.qlpx" gives the caption "plan".
        project->setCaption(QFileInfo(reader->fileName()).baseName());
        project->doChanged_s();
        project->assignOwner(project);
    }

    vEnvironment* hub = vEnvironment::instance();
    emit hub->updateWorkspace();
    // An insert leaves the active project as it was; the recent files and the console export below
    // are likewise reserved for opening.
    if (_install_mode)
        vEnvironment::setActiveProject(project);
    emit hub->updateCompositions();
    vEnvironment::notifySelectionChanged(vxGraphics(), false);
    emit hub->showWorkspaceRequest();

    if (_view)
        _view->resetPaintGuard();
    QCoreApplication::processEvents();

    _processor.run(true);
    if (_install_mode)
        updateRecentFilesSettings();
    showStrongSource();
    if (_view)
        _view->zoomToFit();
    emit hub->sourcePictChanged();
    if (_console_export && _install_mode)
        _run_console_export();
}
