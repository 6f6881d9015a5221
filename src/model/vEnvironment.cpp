#include "model/vEnvironment.h"

#include "geometry/LengthUnits.h"
#include "model/DebugLog.h"
#include "model/FinitePlacement.h"
#include "model/PlacementPush.h"
#include "model/RenderingNotifications.h"

#include "geometry/vCurve.h"
#include "library/vGallery.h"
#include "model/ObjStreamReader.h"
#include "model/SettingsBatch.h"
#include "model/SparedObjects.h"
#include "model/StorageData.h"
#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/ViewServices.h"
#include "model/vxGraphics.h"
#include "rendering/TFreeMesh.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TPict.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QLocale>
#include <QMainWindow>
#include <QSaveFile>
#include <QtEndian>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <QVector>

namespace {

QString propertyKey(unsigned int id)
{
    return QString::number(id);
}

// Preferences by numeric id live in the organisation-wide store, opened
// anew on every call so that no copy goes stale.
QVariant storedProperty(unsigned int id)
{
    QVariant value;
    if (SettingsBatch::held(propertyKey(id), value))
        return value;
    QSettings store(QStringLiteral("quillion_config"));
    return store.value(propertyKey(id));
}

void storeProperty(unsigned int id, const QVariant& value)
{
    if (SettingsBatch::hold(propertyKey(id), value))
        return;
    QSettings store(QStringLiteral("quillion_config"));
    store.setValue(propertyKey(id), value);
}

// Whether an object read earlier may stand for an element of `type`: the
// element and the object must be of the same kind, or a caller would take the
// object for a kind it is not.
bool sameKind(const TGraphicsPersistent& object, unsigned int type)
{
    if (object.isNull())
        return false;
    const unsigned int objectType = object->objectType();
    if (objectType == type)
        return true;
    // Some legacy codes build a kind that reports another code.
    const TGraphicsPersistent probe = TObjects::createObject(type);
    return !probe.isNull() && probe->objectType() == objectType;
}

// The objects made by the reads under way on this thread, in the order they
// were made: those made while an object was being read are its own.
// Compared, never followed; emptied when the outermost read returns.
struct ReadLog
{
    QVector<const GraphicsData*> made;
    // Objects read before that an element named again, each with the owner
    // it had then: taken by an object that then fails, they go back to it.
    QVector<QPair<const GraphicsData*, TGraphicsBase>> named;
    int reads = 0;
};
thread_local ReadLog readLog;

// The log's work is kept out of line: a read recurses once per nesting level
// of a file, and its frame is what bounds the depth a read can reach.
Q_NEVER_INLINE void enterRead()
{
    ++readLog.reads;
}

Q_NEVER_INLINE void leaveRead()
{
    if (--readLog.reads == 0) {
        readLog.made.clear();
        readLog.named.clear();
    }
}

Q_NEVER_INLINE void noteMade(const GraphicsData* object)
{
    readLog.made.append(object);
}

Q_NEVER_INLINE int madeSoFar()
{
    return readLog.made.size();
}

Q_NEVER_INLINE void noteNamed(const TGraphicsPersistent& object)
{
    const auto* base = dynamic_cast<const GraphicsBaseData*>(object.vxGraphics::data());
    if (base)
        readLog.named.append(qMakePair(object.vxGraphics::data(), base->owner()));
}

Q_NEVER_INLINE int namedSoFar()
{
    return readLog.named.size();
}

// The owner the object had when an element first named it from `mark` on,
// if that owner was read before and still holds it.
Q_NEVER_INLINE TGraphicsBase ownerWhenNamed(const GraphicsData* object, int mark,
                                            const QSet<const GraphicsData*>& own)
{
    for (int i = mark; i < readLog.named.size(); ++i) {
        if (readLog.named.at(i).first != object)
            continue;
        const TGraphicsBase owner = readLog.named.at(i).second;
        const auto* group = dynamic_cast<const GraphicsGroupData*>(owner.vxGraphics::data());
        if (!group || own.contains(group))
            return TGraphicsBase();
        for (const TGraphicsBase& child : group->children()) {
            if (child.vxGraphics::data() == object)
                return owner;
        }
        return TGraphicsBase();
    }
    return TGraphicsBase();
}

struct ReadNesting
{
    ReadNesting() { enterRead(); }
    ~ReadNesting() { leaveRead(); }
    ReadNesting(const ReadNesting&) = delete;
    ReadNesting& operator=(const ReadNesting&) = delete;
};

// Closes an object that failed to read. The objects made from `mark` on
// were read inside it and are its own; every other object of the table was
// read whole before it, or placed there by the caller, and is spared. A
// group read inside it may have taken such an object as its child: the
// object goes back to the owner it had when named from `namedMark` on, or
// else to a group of the table that holds it too. That owner may have no
// id, and so no place in the table.
// Out of line, so that its locals do not widen the frame of every nested read.
Q_NEVER_INLINE void closeFailed(const TGraphicsPersistent& failed, const StorageData& storage, int mark,
                                int namedMark)
{
    // With no object of the table there is nothing to spare.
    if (storage.objects.isEmpty()) {
        failed->clearAll();
        return;
    }
    QSet<const GraphicsData*> own;
    own.insert(failed.vxGraphics::data());
    for (int i = mark; i < readLog.made.size(); ++i)
        own.insert(readLog.made.at(i));
    QSet<const GraphicsData*> spared;
    QList<GraphicsBaseData*> taken;
    for (const TGraphicsPersistent& object : storage.objects) {
        const GraphicsData* data = object.vxGraphics::data();
        if (!data || own.contains(data))
            continue;
        spared.insert(data);
        auto* base = dynamic_cast<GraphicsBaseData*>(object.vxGraphics::data());
        if (base && own.contains(base->ownerData()))
            taken.append(base);
    }
    for (GraphicsBaseData* object : qAsConst(taken)) {
        const TGraphicsBase before = ownerWhenNamed(object, namedMark, own);
        object->setOwner(before);
        if (!before.isNull())
            continue;
        for (const TGraphicsPersistent& candidate : storage.objects) {
            auto* group = dynamic_cast<GraphicsGroupData*>(candidate.vxGraphics::data());
            if (group && spared.contains(group) && group->children().contains(TGraphicsBase(object))) {
                object->setOwner(TGraphicsBase(group));
                break;
            }
        }
    }
    const SparedObjects scope(spared);
    failed->clearAll();
}

// Out of line, like the log's work: their temporaries would widen the frame
// of every nested read.
Q_NEVER_INLINE bool typeCodeOf(const QDomElement& element, unsigned int& code)
{
    bool ok = false;
    const int type = element.attribute(QStringLiteral("type"), QStringLiteral("-1")).toInt(&ok, 10);
    if (!ok || type < 0)
        return false;
    code = static_cast<unsigned int>(type);
    return true;
}

Q_NEVER_INLINE bool objectIdOf(const QDomElement& element, unsigned int& id)
{
    bool ok = false;
    id = element.attribute(QStringLiteral("object_id"), QStringLiteral("0")).toUInt(&ok, 10);
    return ok;
}

// The check a render's push makes of an object's own placement
// (PlacementPush), made as soon as the object is read, so that the warning
// comes with the open: a placement that would send a point below the object
// to infinity, or leave a picture a matrix a reader refuses, where the
// identity would not, is read as the identity. It leaves out what the push
// would not see as the reader does: a pinned raster mask, which lies in a
// picture only the form's owners give, and objects an element named before
// this one was read, which the push reaches (and moves) where they were
// first named. Objects made from `mark` on were read inside this one.
Q_NEVER_INLINE void keepPlacementFinite(const TGraphicsPersistent& object, int mark, int namedMark)
{
    auto* placed = dynamic_cast<GraphicsBaseData*>(object.vxGraphics::data());
    if (!placed || placed->transform().isIdentity())
        return;
    QSet<const GraphicsData*> namedBefore;
    for (int i = namedMark; i < readLog.named.size(); ++i)
        namedBefore.insert(readLog.named.at(i).first);
    if (!namedBefore.isEmpty()) {
        // Named here again, but first read inside this object: its own.
        for (int i = mark; i < readLog.made.size(); ++i)
            namedBefore.remove(readLog.made.at(i));
    }
    const FinitePlacement::Skip skip = [&](const GraphicsData* d) { return namedBefore.contains(d); };
    if (!FinitePlacement::keepsEverythingFinite(placed, placed->transform(), false, skip))
        PlacementPush::dropOwnPlacement(placed);
}

// An element that names an object read before: that object, read again
// where the caller asks for it.
Q_NEVER_INLINE TGraphicsPersistent referencedObject(QDomElement& element, StorageData* storage, unsigned int code)
{
    bool ok = false;
    const unsigned int id = element.attribute(QStringLiteral("href_id")).toUInt(&ok, 10);
    if (!ok)
        return TGraphicsPersistent();
    const auto it = storage->objects.constFind(id);
    if (it == storage->objects.constEnd() || !sameKind(it.value(), code))
        return TGraphicsPersistent();
    TGraphicsPersistent object = it.value();
    noteNamed(object);
    if (storage->rereadReferences) {
        ++storage->depth;
        const int mark = madeSoFar();
        const int namedMark = namedSoFar();
        object->readData(element, storage);
        --storage->depth;
        keepPlacementFinite(object, mark, namedMark);
    }
    return object;
}

} // namespace

vEnvironment* vEnvironment::_instance = nullptr;
TGraphicsGroup vEnvironment::_active_project;
bool vEnvironment::_source_visible = false;
double vEnvironment::_source_opacity = 0;
std::atomic<bool> vEnvironment::_cancel_render{false};
int vEnvironment::_control_view_mode = 0;
double vEnvironment::_tool_tolerance = 10.0;
QElapsedTimer vEnvironment::progressTime;
QMap<unsigned int, TGraphicsPersistent> vEnvironment::_stored_objects;
ZevuroDiziziProjectData vEnvironment::projectData;
TPict vEnvironment::_empty_icon;
vGallery vEnvironment::_gallery{vxGraphics()};

void vEnvironment::init()
{
    _source_visible = true;
    _source_opacity = 0.9;
    instance();
}

vEnvironment::vEnvironment()
{
    // Handles cross from reader threads to the GUI thread in queued signals.
    qRegisterMetaType<vxGraphics>("vxGraphics");
    qRegisterMetaType<TGraphicsPersistent>("TGraphicsPersistent");
    qRegisterMetaType<TGraphicsBase>("TGraphicsBase");
    qRegisterMetaType<TGraphicsGroup>("TGraphicsGroup");
    qRegisterMetaType<QList<TGraphicsBase>>("QList<TGraphicsBase>");
    qRegisterMetaType<ObjStreamReader*>("ObjStreamReader*");
    qRegisterMetaType<ZevuroDiziziProjectData*>("ZevuroDiziziProjectData*");

    QSettings settings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    _tool_tolerance = settings.value(QStringLiteral("bucket_tolerance"), QStringLiteral("50")).toInt();

    _hidden_image_defaults.size = QSizeF(-1, -1);
    _hidden_image_defaults.interval = LengthUnits::ParameterPointsPerMillimetre;
    _hidden_image_defaults.secretThickness = 0.8;
    _hidden_image_defaults.angle = 90;
    _hidden_image_defaults.convexity = 0.5;
    _hidden_image_defaults.externalTrembling = 0.1;
    _hidden_image_defaults.smoothness = 10;
    _hidden_image_defaults.blur = 10;
    _hidden_image_defaults.pageDocument = false;
    _hidden_image_defaults.validationThickness = 0.3;
}

vEnvironment::~vEnvironment()
{
    RenderingNotifications::forget(this);
}

vGLWidget* vEnvironment::glWidget()
{
    return instance()->_gl_widget;
}

void vEnvironment::setCurrentGLWidget(vGLWidget* widget)
{
    instance()->_gl_widget = widget;
}

TGraphicsGroup vEnvironment::activeProject()
{
    return _active_project;
}

void vEnvironment::setActiveProject(const TGraphicsGroup& project)
{
    _active_project = project;
    emit instance()->modelChanged();
}

double vEnvironment::getPropertyDouble(unsigned int id, double defaultValue)
{
    const QVariant value = storedProperty(id);
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? result : defaultValue;
}

unsigned int vEnvironment::getPropertyUInt(unsigned int id, unsigned int defaultValue)
{
    const QVariant value = storedProperty(id);
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const unsigned int result = value.toUInt(&ok);
    return ok ? result : defaultValue;
}

bool vEnvironment::getPropertyBool(unsigned int id, bool defaultValue)
{
    const QVariant value = storedProperty(id);
    return value.isValid() ? value.toBool() : defaultValue;
}

void vEnvironment::setPropertyDouble(unsigned int id, double value)
{
    storeProperty(id, value);
}

void vEnvironment::setPropertyUInt(unsigned int id, unsigned int value)
{
    storeProperty(id, value);
}

void vEnvironment::setPropertyBool(unsigned int id, bool value)
{
    storeProperty(id, value);
}

void vEnvironment::notifySelectionChanged(const vxGraphics& object, bool group)
{
    vEnvironment* hub = instance();
    TGraphicsGroup selection;
    if (!object.isNull()) {
        if (group)
            selection = TGraphicsGroup(object);
        else
            selection->add(TGraphicsBase(object));
    }
    emit hub->selectionGroupChanged(selection);

    vxGraphics current = object;
    // Only a real group has children to look at; another kind flagged as a
    // group has none.
    if (group && dynamic_cast<GraphicsGroupData*>(selection.vxGraphics::data())
        && selection->getChildsCount() > 0)
        current = selection->childAt(0);
    if (!current.isNull() && TObjects::isStrokesTemplate(current->objectType()))
        emit hub->templateSelected(TGraphicsBase(current));

    emit hub->selectionChanged();
    emit hub->selectionChangedDetails(object, group);
}

bool vEnvironment::getLrSection(const TGraphicsBase& object, TGraphicsBase& section)
{
    // An owner chain that loops would make the walk endless.
    QSet<const GraphicsData*> visited;
    TGraphicsBase current = object;
    while (!current.isNull()) {
        if (TObjects::isSection(current->objectType())) {
            section = current;
            return true;
        }
        if (visited.contains(current.vxGraphics::data()))
            return false;
        visited.insert(current.vxGraphics::data());
        if (!dynamic_cast<GraphicsBaseData*>(current.vxGraphics::data()))
            return false;
        current = current->owner();
    }
    return false;
}

unsigned int vEnvironment::storeObject(const TGraphicsBase& object)
{
    const unsigned int id = object.isNull() ? 0 : object->objectId();
    _stored_objects.insert(id, object);
    return id;
}

void vEnvironment::setSourceVisible(bool visible)
{
    _source_visible = visible;
    vEnvironment* hub = instance();
    emit hub->sourceVisibleChanged(visible);
    emit hub->updateWorkspace();
}

void vEnvironment::setSourceOpacity(double opacity)
{
    _source_opacity = opacity;
    vEnvironment* hub = instance();
    emit hub->sourceVisibleChanged(opacity > 0);
    emit hub->updateWorkspace();
}

void vEnvironment::requestAddHalftoneItemTo(int index, const TGraphicsBase& item)
{
    emit instance()->addHalftoneItemToRequest(index, item);
}

TGraphicsPersistent vEnvironment::readObject(QDomElement& element, StorageData* storage)
{
    if (!storage)
        return TGraphicsPersistent();

    unsigned int code = 0;
    if (!typeCodeOf(element, code))
        return TGraphicsPersistent();

    // Nested object elements recurse through here; a hostile file must not
    // exhaust the stack.
    if (storage->depth >= StorageData::maxDepth) {
        storage->depthExceeded = true;
        return TGraphicsPersistent();
    }

    const ReadNesting nesting;
    if (element.hasAttribute(QStringLiteral("href_id")))
        return referencedObject(element, storage, code);

    unsigned int id = 0;
    if (!objectIdOf(element, id))
        return TGraphicsPersistent();

    // An id names one object. A second element bearing an id already read
    // is where a writer put that object again in full (a project's document
    // repeats the project; objects written outside the shared context keep
    // their ids): it stands for the object as first read, which is never
    // read again, since a second reading could empty what was read and
    // checked, or make the object hold one of its own owners. Of another
    // kind, it names nothing and is refused. Only an object the caller
    // placed in the table before the load (an undo step restoring objects
    // it wrote itself in place) is read into, once. A load of outside bytes
    // starts with an empty table, so there no object enters it before it is
    // read whole and no element can name one of its own owners.
    TGraphicsPersistent object;
    bool isNew = true;
    const auto it = id != 0 ? storage->objects.constFind(id) : storage->objects.constEnd();
    if (it != storage->objects.constEnd()) {
        if (!sameKind(it.value(), code))
            return TGraphicsPersistent();
        if (storage->readIds.contains(id)) {
            noteNamed(it.value());
            return it.value();
        }
        object = it.value();
        isNew = false;
        storage->readIds.insert(id);
    } else {
        object = TObjects::createObject(code);
        if (!object.isNull())
            noteMade(object.vxGraphics::data());
    }
    if (object.isNull())
        return TGraphicsPersistent();

    const int mark = madeSoFar();
    const int namedMark = namedSoFar();
    ++storage->depth;
    const bool read = object->readData(element, storage);
    --storage->depth;
    if (!read) {
        // What a new object read before it failed names it as owner (a
        // mesh's templates, a group's children): closed here, or they and
        // the object keep each other alive once it is dropped. Objects it
        // names that were read before it belong to others and stay whole.
        if (isNew)
            closeFailed(object, *storage, mark, namedMark);
        return TGraphicsPersistent();
    }
    keepPlacementFinite(object, mark, namedMark);

    // An element inside this one may have borne the same id and entered the
    // table first; the table then names the outer object, as the writer
    // meant.
    if (id != 0) {
        storage->objects.insert(id, object);
        storage->readIds.insert(id);
    }

    TObjects::moveToGuiThread(object);
    return object;
}

TGraphicsPersistent vEnvironment::readObject(QDomElement& element)
{
    StorageData storage;
    return readObject(element, &storage);
}

TGraphicsPersistent vEnvironment::readObjects(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TGraphicsPersistent();
    ObjStreamReader reader(&file);
    if (!reader.validateHeader())
        return TGraphicsPersistent();
    TGraphicsPersistent root;
    if (!reader.readObject(root)) {
        qCDebug(debugLog) << "project is NOT loaded..." << file.pos();
        return TGraphicsPersistent();
    }
    return root;
}

// Each renderer's notification is its thread's: a batch export finishing on
// its worker leaves the canvas render's notification open and its progress
// flowing. The flag tells whether any is open; it is written only under the
// notifications' lock, and readers on other threads ask the notifications.
void vEnvironment::_rendering_begin(const QString& title)
{
    RenderingNotifications::of(this).open(_rendering_active);
    emit renderingBegin(title);
}

bool vEnvironment::_rendering_progress(const QString& title, int percent)
{
    if (!RenderingNotifications::of(this).isOpenHere())
        return false;
    emit renderingProgress(title, percent);
    return true;
}

void vEnvironment::_rendering_finished(bool success)
{
    RenderingNotifications::of(this).close(_rendering_active);
    emit renderingFinished(success);
}


void vEnvironment::setMaskPaintingMode(MaskPaintingMode mode)
{
    _mask_painting_mode = mode;
}

vEnvironment::MaskPaintingMode vEnvironment::maskPaintingMode() const
{
    return _mask_painting_mode;
}

void vEnvironment::onContextHide()
{
    setProperty("__context_shown", false);
}

void vEnvironment::_rendering_notification_start()
{
}

// ------------------------------------------------------------ services

namespace {

using LengthUnits::PointsPerInch;
// Places and sizes are shown in the millimetre of the page and of every
// export; the lower thickness limit is a template width, in the parameter
// millimetre.
const double PointsPerMillimetre = LengthUnits::PointsPerMillimetre;
const double ParameterPointsPerMillimetre = LengthUnits::ParameterPointsPerMillimetre;
// The stored window geometry used to be announced in one byte. Geometries
// that do not fit are announced by a 0 (no real geometry is empty) and a
// 32-bit big-endian length.
const quint8 LongGeometryMark = 0;

QSettings* actionsStore()
{
    return new QSettings(QStringLiteral("quillion_config"), QStringLiteral("actions"));
}

QDir applicationFolder()
{
    QDir dir(QCoreApplication::applicationDirPath());
    if (dir.dirName() == QLatin1String("MacOS"))
        dir.cdUp();
    return dir;
}

int storedMeasurement()
{
    QSettings store(QStringLiteral("quillion_config"));
    return store.value(QStringLiteral("measurement"), QStringLiteral("1")).toInt();
}

} // namespace

bool vEnvironment::getLrSection(TGraphicsBase& section)
{
    vGLWidget* view = glWidget();
    const ViewServices& services = viewServices();
    if (!view || !services.sectionSearchStart)
        return false;
    return getLrSection(services.sectionSearchStart(view), section);
}

void vEnvironment::saveLayout(QMainWindow* window, QSettings& store)
{
    if (!window)
        return;
    const QByteArray geometry = window->saveGeometry();
    const QByteArray state = window->saveState(0);
    store.setValue(QStringLiteral("__geo_data"), geometry.toHex());
    store.setValue(QStringLiteral("__state_data"), state.toHex());
}

void vEnvironment::loadLayout(QMainWindow* window, QSettings& store)
{
    if (!window)
        return;
    const QByteArray geometry = QByteArray::fromHex(store.value(QStringLiteral("__geo_data")).toByteArray());
    const QByteArray state = QByteArray::fromHex(store.value(QStringLiteral("__state_data")).toByteArray());
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
    if (!state.isEmpty())
        window->restoreState(state, 0);
}

void vEnvironment::saveLayout(QMainWindow* window, const QString& fileName)
{
    if (!window)
        return;
    const QByteArray geometry = window->saveGeometry();
    const QByteArray state = window->saveState(0);
    QByteArray bytes;
    if (!geometry.isEmpty() && geometry.size() <= 255) {
        bytes.append(static_cast<char>(geometry.size()));
    } else {
        bytes.append(static_cast<char>(LongGeometryMark));
        char length[4];
        qToBigEndian<quint32>(static_cast<quint32>(geometry.size()), length);
        bytes.append(length, 4);
    }
    bytes.append(geometry);
    bytes.append(state);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qDebug().noquote() << tr("Error writing to %1\n%2").arg(fileName, file.errorString());
    }
}

void vEnvironment::loadLayout(QMainWindow* window, const QString& fileName)
{
    QFile file(fileName);
    if (!window || !file.open(QIODevice::ReadOnly))
        return;
    const auto fail = [&fileName] { qDebug().noquote() << tr("Error reading %1").arg(fileName); };

    char mark = 0;
    if (!file.getChar(&mark))
        return fail();
    qint64 length = static_cast<quint8>(mark);
    if (length == LongGeometryMark) {
        char bytes[4];
        if (file.read(bytes, 4) != 4)
            return fail();
        length = qFromBigEndian<quint32>(bytes);
    }
    // A length from the file is trusted only as far as the file reaches.
    if (length > file.bytesAvailable())
        return fail();
    const QByteArray geometry = file.read(length);
    const QByteArray state = file.readAll();
    if (geometry.size() != length || state.isEmpty())
        return fail();
    if (!window->restoreGeometry(geometry) || !window->restoreState(state, 0))
        fail();
}

void vEnvironment::storeActions(const QList<QAction*>& actions, QSettings& store)
{
    for (QAction* action : actions) {
        if (!action)
            continue;
        const QString shortcut = action->shortcut().toString(QKeySequence::PortableText);
        store.setValue(action->text(), shortcut);
        qCDebug(debugLog).noquote() << action->text() << shortcut;
    }
}

void vEnvironment::storeActions(const QList<QAction*>& actions)
{
    std::unique_ptr<QSettings> store(actionsStore());
    storeActions(actions, *store);
}

void vEnvironment::restoreActions(const QList<QAction*>& actions, QSettings& store)
{
    for (QAction* action : actions) {
        if (!action)
            continue;
        if (store.contains(action->text()))
            action->setShortcut(QKeySequence(store.value(action->text()).toString(), QKeySequence::PortableText));
        if (!action->shortcut().isEmpty())
            action->setToolTip(QStringLiteral("%1 (%2)").arg(action->text(),
                                                             action->shortcut().toString(QKeySequence::PortableText)));
    }
}

void vEnvironment::restoreActions(const QList<QAction*>& actions)
{
    std::unique_ptr<QSettings> store(actionsStore());
    restoreActions(actions, *store);
}

void vEnvironment::resetActions()
{
    std::unique_ptr<QSettings> store(actionsStore());
    store->clear();
}

QDir vEnvironment::getDocumentsDir()
{
    QDir dir = applicationFolder();
    qCDebug(debugLog).noquote() << QStringLiteral("docs_dir: ") + dir.canonicalPath();
    dir.cd(QStringLiteral("docs"));
    return dir;
}

QDir vEnvironment::getPluginsDir()
{
    QDir dir = applicationFolder();
    dir.cd(QStringLiteral("plugins"));
    qCDebug(debugLog).noquote() << QStringLiteral("   plugins.dir") << dir.absolutePath();
    return dir;
}

QDir vEnvironment::getScriptsDir()
{
    QDir dir = applicationFolder();
    dir.cd(QStringLiteral("resources"));
    return dir;
}

QString vEnvironment::presetsPath()
{
    QDir dir = QFileInfo(QCoreApplication::applicationFilePath()).dir();
    dir.cdUp();
    return QDir(dir.filePath(QStringLiteral("Resources"))).absoluteFilePath(QStringLiteral("Presets"));
}

int vEnvironment::languageForCountry(int country)
{
    switch (country) {
    case QLocale::Belarus:
    case QLocale::RussianFederation:
    case QLocale::Ukraine:
        return 2;
    default:
        return 1;
    }
}

int vEnvironment::language()
{
    QSettings store(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
    const int stored = store.value(QStringLiteral("language"), QStringLiteral("0")).toInt();
    if (stored != 0)
        return stored;
    return languageForCountry(QLocale::system().country());
}

int vEnvironment::currentMeasurement()
{
    return storedMeasurement();
}

QString vEnvironment::currentMeasurementLabel()
{
    switch (storedMeasurement()) {
    case 0:
        return QStringLiteral("px");
    case 1:
        return QStringLiteral("mm");
    case 2:
        return QStringLiteral("inch");
    default:
        return QStringLiteral("--");
    }
}

void vEnvironment::requestMeasurentChange(int unit)
{
    {
        QSettings store(QStringLiteral("quillion_config"));
        store.setValue(QStringLiteral("measurement"), unit);
    }
    emit instance()->measurementChanged(unit);
}

double vEnvironment::toCM(double value)
{
    switch (storedMeasurement()) {
    case 1:
        return value / PointsPerMillimetre;
    case 2:
        // Labelled "inch", so shown in inches rather than in bare points.
        return value / PointsPerInch;
    default:
        return value;
    }
}

double vEnvironment::fromCM(double value)
{
    switch (storedMeasurement()) {
    case 1:
        return value * PointsPerMillimetre;
    case 2:
        return value * PointsPerInch;
    default:
        return value;
    }
}

double vEnvironment::minThickness()
{
    QSettings store(QStringLiteral("quillion_config"));
    return store.value(QStringLiteral("thicknessMin"), QStringLiteral("0")).toDouble() * ParameterPointsPerMillimetre;
}

TGraphicsPersistent vEnvironment::defaultStrokes()
{
    if (_default_strokes.isNull()) {
        TFreeMesh mesh(QRectF(0, 0, 100, 100));
        mesh->addTemplate(TLinearStrokesTemplate());
        _default_strokes = mesh;
    }
    return _default_strokes;
}

TGraphicsPersistent vEnvironment::cloneDefaultStrokes()
{
    return defaultStrokes().clone();
}

void vEnvironment::setDefaultStrokes(const TGraphicsPersistent& strokes)
{
    vEnvironment* hub = instance();
    hub->_default_strokes = strokes;
    emit hub->defaultStrokesChanged(TGraphicsBase(strokes));
}

vGallery vEnvironment::gallery()
{
    if (_gallery.isNull()) {
        QDir dir = applicationFolder();
        dir.cd(QStringLiteral("resources"));
        qCDebug(debugLog).noquote() << QStringLiteral("resources.path:") << dir.absolutePath();
        vGallery components(QStringLiteral("Components"), vGallery(vxGraphics()));
        components.read(dir.filePath(QStringLiteral("components.glrx")));
        _gallery = components;
    }
    return _gallery;
}

QStringList vEnvironment::basicCurvesFolders()
{
    // Only the application's own folders: a walk up to the root would pick up
    // whatever file of that name lies anywhere above the program.
    const QDir own(QCoreApplication::applicationDirPath());
    QStringList folders{own.absolutePath(), own.absoluteFilePath(QStringLiteral("resources"))};
    if (own.dirName() == QLatin1String("MacOS")) {
        QDir contents = own;
        contents.cdUp();
        folders << contents.absolutePath() << contents.absoluteFilePath(QStringLiteral("Resources"));
    }
    return folders;
}

QList<vCurve> vEnvironment::basicCurves()
{
    vEnvironment* hub = instance();
    if (!hub->_basic_curves.isEmpty())
        return hub->_basic_curves;
    for (const QString& folder : basicCurvesFolders()) {
        const QString fileName = QDir(folder).filePath(QStringLiteral("Links.glr"));
        if (!QFileInfo(fileName).isFile())
            continue;
        const TGraphicsPersistent root = readObjects(fileName);
        if (auto* group = dynamic_cast<GraphicsGroupData*>(root.vxGraphics::data())) {
            for (const TGraphicsBase& child : group->children()) {
                // Only curves can be handed out as curves.
                if (dynamic_cast<CurveData*>(child.vxGraphics::data()))
                    hub->_basic_curves.append(vCurve(child));
            }
        }
        break;
    }
    return hub->_basic_curves;
}

TPict vEnvironment::emptyIcon()
{
    if (_empty_icon.isNull())
        _empty_icon = TPict(QImage(QStringLiteral(":/images/empty.png")), 1.0, 1.0);
    return _empty_icon;
}

void vEnvironment::log(const QString& text)
{
    qCDebug(debugLog).noquote() << text;
}

void vEnvironment::initLog(QTextEdit*)
{
}
