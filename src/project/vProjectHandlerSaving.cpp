// Saving, backups, recent files and the crash copy.

#include "project/vProjectHandler.h"

#include "model/StorageData.h"
#include "model/TLrSection.h"
#include "model/TObjects.h"
#include "model/XmlWriting.h"
#include "model/vEnvironment.h"
#include "project/vCrashSnapshot.h"
#include "project/SafeFileWriter.h"
#include "project/vProjectReader.h"
#include "templates/TPict.h"
#include "view/ViewClock.h"
#include "view/ViewTimer.h"
#include "view/vGLWidget.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// Turns the open document into project bytes and puts them on disk, either as an ordinary save or
// as a standby copy for a crash. Both ways go through serializeProject(), so the two files share
// one format. A save ends by naming the active project, rewriting the recent list from that name,
// clearing the change flag and disarming the crash copy, in that order. _document_changed() delays
// the crash snapshot by a timer, and the "crashSaved" setting carries the path of the copy to
// restoreCriticalSaved().
const int MaxRecentFiles = 26;
// The crash copy follows the document this long after its last change...
const int CrashSnapshotDelay = 1000;
// ...and never lags a change by more than this while editing goes on.
const qint64 CrashSnapshotMaxAge = 5000;

// Opens the settings of the organisation as a whole, apart from the "project_config" store with
// the folders and the recent list. QSettings cannot be copied, so it has to be returned as a fresh
// temporary; a named local would not compile.
QSettings organisationStore()
{
    return QSettings(QStringLiteral("quillion_config"));
}

// Alpha is written only when it matters: opaque red gives "#ff0000", red with alpha 128 gives
// "#80ff0000", the alpha digits in front.
QString colourText(const QColor& colour)
{
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

} // namespace

QString vProjectHandler::projectFileName()
{
    const TGraphicsGroup project = vEnvironment::activeProject();
    if (project.isNull())
        return QString();
    return QFileInfo(project->dynamicProperty("project_file_name").toString()).fileName();
}

QString vProjectHandler::dialogFolder(const QString& stored)
{
    const TGraphicsGroup project = vEnvironment::activeProject();
    const QString own = project.isNull() ? QString() : project->dynamicProperty("project_file_name").toString();
    // The folder of the project itself wins over the stored one, and a folder that no longer
    // exists is passed over. The empty name is handled apart because Qt leaves absolutePath()
    // undefined for an empty path.
    for (const QString& folder : {own.isEmpty() ? QString() : QFileInfo(own).absolutePath(), stored}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QDir(folder).absolutePath();
    }
    return QDir::homePath();
}

QString vProjectHandler::dialogFile(const QString& stored, const QString& suffix)
{
    const QString folder = dialogFolder(stored);
    const QString name = projectFileName();
    if (name.isEmpty())
        return folder;
    // completeBaseName() cuts only the last extension, so "plate.v2.strx" with the suffix "png"
    // proposes "plate.v2.png". The suffix is passed without its dot.
    return QDir(folder).filePath(QFileInfo(name).completeBaseName() + QLatin1Char('.') + suffix);
}

bool vProjectHandler::saveProject()
{
    const QString name = projectFileName();
    // Only a name that already ends in .strx, in upper or lower case, is overwritten in place. An
    // unnamed project, or one named "plate.strx~saved", whose suffix reads "strx~saved", goes
    // through the dialog instead.
    if (name.isEmpty() || QFileInfo(name).suffix().toLower() != QLatin1String("strx"))
        return saveAsProject();
    return saveProject(vEnvironment::activeProject()->dynamicProperty("project_file_name").toString());
}

bool vProjectHandler::projectFileBytes(const vDocument& document, const QColor& pageColor, QByteArray& bytes,
                                       QString* error)
{
    const TGraphicsBase project = document.isNull() ? TGraphicsBase() : document.model();
    if (project.isNull()) {
        if (error)
            *error = tr("there is no document");
        return false;
    }
    QDomDocument dom;
    QDomElement root = dom.createElement(QStringLiteral("Project"));
    dom.appendChild(root);
    root.setAttribute(QStringLiteral("version"), QStringLiteral("2.0.2"));
    root.setAttribute(QStringLiteral("app"), QStringLiteral("quillion"));
    root.setAttribute(QStringLiteral("project_back_color"), colourText(pageColor));

    StorageData storage;
    storage.compressCurves = true;
    storage.writePictures = true;
    storage.writeTemplateCurves = true;
    storage.writePreviews = false;
    project->writeData(root, dom, &storage);

    QDomElement documentElement = dom.createElement(QStringLiteral("Document"));
    root.appendChild(documentElement);
    document->writeData(documentElement, dom, &storage);
    // Both writeData() calls share this storage, so a refusal from either the model or the
    // document rejects the whole result before any XML text is made.
    if (!storage.refusal.isEmpty()) {
        if (error)
            *error = storage.refusal;
        return false;
    }
    return writeXmlDocument(dom, bytes, 2, error);
}

bool vProjectHandler::serializeProject(QByteArray& bytes, QString* error) const
{
    if (!_view) {
        if (error)
            *error = tr("there is no document");
        return false;
    }
    return projectFileBytes(_view->document(), _view->background.pageColor(), bytes, error);
}

bool vProjectHandler::saveProject(const QString& fileName)
{
    vEnvironment::log(QStringLiteral("Save file: ") + fileName);
    if (organisationStore().value(QStringLiteral("saveBackup"), false).toBool()) {
        const QFileInfo info(fileName);
        // For "plate.strx" the backup is "plate.~strx" in the same folder. The copy has to be
        // taken here, while the file on disk still holds the previous save.
        const QString backup =
            QFileInfo(info.absolutePath() + QLatin1Char('/') + QStringLiteral("%1.~strx").arg(info.completeBaseName()))
                .absoluteFilePath();
        vEnvironment::log(QStringLiteral("Save old to:") + backup);
        // An existing backup keeps the oldest version backed up.
        if (QFileInfo::exists(fileName) && !QFileInfo::exists(backup))
            QFile::copy(fileName, backup);
    }

    // The whole file is made before the old one is touched, and replaces it
    // only once written completely.
    QByteArray bytes;
    QString reason;
    if (!serializeProject(bytes, &reason)) {
        prompts().warning(tr("Warning"), tr("Can't write file: %1\n%2").arg(fileName, reason));
        return false;
    }
    bool opened = false;
    if (!SafeFileWriter::write(fileName, bytes, &reason, &opened)) {
        prompts().warning(tr("Warning"), opened ? tr("Can't write file: %1\n%2").arg(fileName, reason)
                                                : tr("Can't open file for writing: %1\n%2").arg(fileName, reason));
        return false;
    }

    // From here on the new file is on disk. The name has to be set and the project made active
    // before updateRecentFilesSettings(), which reads the name from the active project to put it
    // first in the list.
    const TGraphicsGroup project(_view->model());
    project->setDynamicProperty("project_file_name", fileName);
    vEnvironment::setActiveProject(project);
    updateRecentFilesSettings();
    _view->setHasChanges(false);
    emit vEnvironment::instance()->updateStatusBarRequest();
    _disarm_crash_snapshot();
    return true;
}

bool vProjectHandler::saveAsProject()
{
    const QString projects = QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"))
                                 .value(QStringLiteral("projects_path"))
                                 .toString();
    const QString fileName = prompts().saveFileName(_view, tr("Save Project"), tr("Engraving project (*.strx)"),
                                                    dialogFile(projects, QStringLiteral("strx")));
    if (fileName.isEmpty())
        return false;
    return saveProject(fileName);
}

bool vProjectHandler::saveSourceImage()
{
    if (!_view)
        return false;
    const TGraphicsGroup selection = _view->selection(false);
    if (selection->getChildsCount() == 0)
        return false;
    const TGraphicsBase first = selection->childAt(0);
    if (first.isNull() || !TObjects::isSection(first->objectType()))
        return false;
    const QString fileName =
        prompts().saveFileName(_view, tr("Save Image"), tr("Portable Network Graphics (*.png)"), QString());
    if (fileName.isEmpty())
        return false;
    const TPict picture = TLrSection(first).sourcePict(true);
    QByteArray png;
    QBuffer buffer(&png);
    // The picture is encoded into memory first and the chain stops at the first failure, so a
    // picture that is null or cannot be encoded leaves the chosen file untouched.
    const bool saved = !picture.isNull() && buffer.open(QIODevice::WriteOnly) && picture.image().save(&buffer, "PNG")
                       && SafeFileWriter::write(fileName, png);
    if (!saved)
        prompts().warning(tr("Warning"), tr("Can't write file: %1").arg(fileName));
    return saved;
}

void vProjectHandler::updateRecentFilesSettings()
{
    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    // The active project goes in first and the stored names follow in their old order, without
    // duplicates: with A, B, C stored and C active, the list becomes C, A, B.
    _recent_files.clear();
    const TGraphicsGroup project = vEnvironment::activeProject();
    _recent_files.append(project.isNull() ? QString()
                                          : project->dynamicProperty("project_file_name").toString());
    const int count = settings.beginReadArray(QStringLiteral("recent_files"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString name = settings.value(QStringLiteral("project_name")).toString();
        if (!_recent_files.contains(name))
            _recent_files.append(name);
    }
    settings.endArray();

    QStringList kept;
    for (const QString& name : qAsConst(_recent_files)) {
        // The limit counts only names that pass the check below, so empty names and missing files
        // take no place: 30 names with 5 files gone keep 25, and 30 present ones keep 26.
        if (kept.size() >= MaxRecentFiles)
            break;
        if (!name.isEmpty() && QFileInfo::exists(name))
            kept.append(name);
    }
    // A shorter array written over a longer one would keep the old tail.
    settings.remove(QStringLiteral("recent_files"));
    settings.beginWriteArray(QStringLiteral("recent_files"), kept.size());
    for (int i = 0; i < kept.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("project_name"), kept.at(i));
    }
    settings.endArray();
}

// ------------------------------------------------------------ crash copy

QString vProjectHandler::crashCopyPath() const
{
    const TGraphicsGroup project = vEnvironment::activeProject();
    const QString fileName =
        project.isNull() ? QString() : project->dynamicProperty("project_file_name").toString();
    return fileName.isEmpty() ? vCrashSnapshot::unnamedCopyPath() : fileName + QStringLiteral("~saved");
}

void vProjectHandler::criticalSave()
{
    vCrashSnapshot::write();
}

bool vProjectHandler::hasCriticalSaved() const
{
    const QString copy = organisationStore().value(QStringLiteral("crashSaved"), QString()).toString();
    return !copy.isEmpty() && QFileInfo::exists(copy);
}

bool vProjectHandler::restoreCriticalSaved()
{
    const QString copy = organisationStore().value(QStringLiteral("crashSaved"), QString()).toString();
    if (copy.isEmpty() || !QFileInfo::exists(copy))
        return false;
    // Both connections are made before reading starts, so that no signal is missed, and each slot
    // cuts its own connection when it runs. UniqueConnection keeps a second attempt from doubling
    // one that is still there.
    connect(this, &vProjectHandler::readingFinished, this, &vProjectHandler::onCriticalReadingFinished,
            Qt::UniqueConnection);
    connect(vEnvironment::instance(), &vEnvironment::documentInstalled, this,
            &vProjectHandler::onCriticalDocumentInstalled, Qt::UniqueConnection);
    return readProject(copy);
}

void vProjectHandler::onCriticalDocumentInstalled(const TGraphicsBase&)
{
    disconnect(vEnvironment::instance(), &vEnvironment::documentInstalled, this,
               &vProjectHandler::onCriticalDocumentInstalled);
    emit vEnvironment::instance()->setHasChanges();
    vEnvironment::log(QStringLiteral("onCriticalDocumentInstalled"));
}

void vProjectHandler::onCriticalReadingFinished(vProjectReader*)
{
    disconnect(this, &vProjectHandler::readingFinished, this, &vProjectHandler::onCriticalReadingFinished);
    clearCriticalSaved();
}

// Deletes the copy and empties its record. While a snapshot is armed, the remembered earlier
// record must go as well, or _disarm_crash_snapshot() would later write an old path back over the
// emptied one.
void vProjectHandler::clearCriticalSaved()
{
    QSettings store = organisationStore();
    const QString copy = store.value(QStringLiteral("crashSaved"), QString()).toString();
    if (!copy.isEmpty() && QFileInfo::exists(copy))
        QFile::remove(copy);
    store.setValue(QStringLiteral("crashSaved"), QString());
    if (_crash_record_armed)
        _crash_record_before.clear();
}

// Restarts the timer with each change, so a pause of 1000 ms brings the snapshot. Under steady
// editing the timer alone would not fire: with a change each 400 ms, the one at 5200 ms is the
// first past the 5000 ms limit and takes the snapshot at once.
void vProjectHandler::_document_changed()
{
    const qint64 now = ViewClock::now();
    if (_first_unsnapshot_change < 0)
        _first_unsnapshot_change = now;
    if (now - _first_unsnapshot_change >= CrashSnapshotMaxAge) {
        _refresh_crash_snapshot();
        return;
    }
    _crash_snapshot_timer->setInterval(CrashSnapshotDelay);
    _crash_snapshot_timer->start();
}

void vProjectHandler::_refresh_crash_snapshot()
{
    _crash_snapshot_timer->stop();
    // Reset before the work, so that the next change opens a new waiting period even if the
    // snapshot below fails. In that case one published earlier is left standing.
    _first_unsnapshot_change = -1;
    if (!hasUnsavedChanges()) {
        _disarm_crash_snapshot();
        return;
    }
    QByteArray bytes;
    QString reason;
    if (!serializeProject(bytes, &reason)) {
        vEnvironment::log(QStringLiteral("crash copy not prepared: ") + reason);
        return;
    }
    const QString copy = crashCopyPath();
    vCrashSnapshot::publish(bytes, copy);
    // The record names the copy ahead of a crash: the handler can write the
    // file but not the settings. Without a crash the file never appears and
    // the record is put back as it was.
    QSettings store = organisationStore();
    // The earlier record is remembered only on the first snapshot. A second one would otherwise
    // read back its own copy path and lose the value that has to be restored.
    if (!_crash_record_armed) {
        _crash_record_before = store.value(QStringLiteral("crashSaved"), QString()).toString();
        _crash_record_armed = true;
    }
    store.setValue(QStringLiteral("crashSaved"), copy);
}

// Stops the timer first, so that no pending snapshot is published after the clearing. The record
// is put back only if it was replaced: without the armed check, a remembered value that was not
// read from the store could overwrite the note of a copy left by an earlier crash.
void vProjectHandler::_disarm_crash_snapshot()
{
    _crash_snapshot_timer->stop();
    _first_unsnapshot_change = -1;
    vCrashSnapshot::clear();
    if (!_crash_record_armed)
        return;
    _crash_record_armed = false;
    organisationStore().setValue(QStringLiteral("crashSaved"), _crash_record_before);
}
