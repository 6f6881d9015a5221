#include "model/vEnvironment.h"

#include "model/ObjStreamReader.h"
#include "model/StorageData.h"
#include "model/TGraphicsBase.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/vxGraphics.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDomElement>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QSettings>
#include <QThread>

namespace {

const unsigned int FreeMeshType = 0x1004101;

QString propertyKey(unsigned int id)
{
    return QString::number(id);
}

// Preferences by numeric id live in the organisation-wide store, opened
// anew on every call so that no copy goes stale.
QVariant storedProperty(unsigned int id)
{
    QSettings store(QStringLiteral("quillion_config"));
    return store.value(propertyKey(id));
}

void storeProperty(unsigned int id, const QVariant& value)
{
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

} // namespace

vEnvironment* vEnvironment::_instance = nullptr;
TGraphicsGroup vEnvironment::_active_project;
bool vEnvironment::_source_visible = false;
double vEnvironment::_source_opacity = 0;
bool vEnvironment::_cancel_render = false;
int vEnvironment::_control_view_mode = 0;
double vEnvironment::_tool_tolerance = 10.0;
QElapsedTimer vEnvironment::progressTime;
QMap<unsigned int, TGraphicsPersistent> vEnvironment::_stored_objects;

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
    _hidden_image_defaults.interval = 2.83;
    _hidden_image_defaults.secretThickness = 0.8;
    _hidden_image_defaults.angle = 90;
    _hidden_image_defaults.convexity = 0.5;
    _hidden_image_defaults.externalTrembling = 0.1;
    _hidden_image_defaults.smoothness = 10;
    _hidden_image_defaults.blur = 10;
    _hidden_image_defaults.pageDocument = false;
    _hidden_image_defaults.validationThickness = 0.3;
}

vEnvironment::~vEnvironment() = default;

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

    bool ok = false;
    const int type = element.attribute(QStringLiteral("type"), QStringLiteral("-1")).toInt(&ok, 10);
    if (!ok || type < 0)
        return TGraphicsPersistent();
    const unsigned int code = static_cast<unsigned int>(type);

    // Nested object elements recurse through here; a hostile file must not
    // exhaust the stack.
    if (storage->depth >= StorageData::maxDepth) {
        storage->depthExceeded = true;
        return TGraphicsPersistent();
    }

    if (element.hasAttribute(QStringLiteral("href_id"))) {
        const unsigned int id = element.attribute(QStringLiteral("href_id")).toUInt(&ok, 10);
        if (!ok)
            return TGraphicsPersistent();
        const auto it = storage->objects.constFind(id);
        if (it == storage->objects.constEnd() || !sameKind(it.value(), code))
            return TGraphicsPersistent();
        TGraphicsPersistent object = it.value();
        if (storage->rereadReferences) {
            ++storage->depth;
            object->readData(element, storage);
            --storage->depth;
        }
        return object;
    }

    const unsigned int id = element.attribute(QStringLiteral("object_id"), QStringLiteral("0")).toUInt(&ok, 10);
    if (!ok)
        return TGraphicsPersistent();

    TGraphicsPersistent object;
    bool isNew = true;
    const auto it = id != 0 ? storage->objects.constFind(id) : storage->objects.constEnd();
    if (it != storage->objects.constEnd()) {
        if (!sameKind(it.value(), code))
            return TGraphicsPersistent();
        object = it.value();
        isNew = false;
    } else {
        object = TObjects::createObject(code);
    }
    if (object.isNull())
        return TGraphicsPersistent();

    ++storage->depth;
    const bool read = object->readData(element, storage);
    --storage->depth;
    if (!read)
        return TGraphicsPersistent();

    if (isNew && id != 0)
        storage->objects.insert(id, object);

    // Free meshes are QObjects that the GUI thread drives; the reader may be
    // a worker thread.
    if (code == FreeMeshType) {
        if (QObject* qobject = dynamic_cast<QObject*>(object.data())) {
            if (QCoreApplication* app = QCoreApplication::instance())
                qobject->moveToThread(app->thread());
        }
    }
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
        qDebug() << "project is NOT loaded..." << file.pos();
        return TGraphicsPersistent();
    }
    return root;
}

void vEnvironment::_rendering_begin(const QString& title)
{
    _rendering_active = true;
    emit renderingBegin(title);
}

bool vEnvironment::_rendering_progress(const QString& title, int percent)
{
    if (!_rendering_active)
        return false;
    emit renderingProgress(title, percent);
    return true;
}

void vEnvironment::_rendering_finished(bool success)
{
    _rendering_active = false;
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
