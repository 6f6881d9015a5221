/*
 * Feeds QML property controls from groups of document objects. setData files the objects under
 * integer keys, and the controls name a group by its key in later calls. Reads answer from one
 * representative object, while writes address the whole group: templates of the default strokes
 * are written at once, the others go out as change requests through vEnvironment or the project
 * handler. Changing the template type is different, as it replaces the objects themselves under
 * the same key. `_keys` mirrors the map's keys and must be refreshed whenever the map changes.
 */
#include "panels/vDataProvider.h"

#include "commands/CommandIds.h"
#include "commands/commSetProperty.h"
#include "model/TGraphicsGroup.h"
#include "model/TObjects.h"
#include "model/vEnvironment.h"
#include "plugins/ICustomTemplatePlugin.h"
#include "plugins/TCustomTemplate.h"
#include "plugins/vPluginsManager.h"
#include "project/vProjectHandler.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TStrokesTemplate.h"
#include "view/vGLWidget.h"

#include <QGuiApplication>
#include <QPoint>
#include <QQmlEngine>
#include <QSet>
#include <QSettings>

namespace {

// Both ends belong to the range, which makes 0x64, or 100, types.
const unsigned int FirstPluginTemplate = 0x1001111u;
const unsigned int LastPluginTemplate = 0x1001174u;
// Every render step of a strokes group.
const int RenderEverything = 47;

// Shared by all providers, so that only the first one made registers the QML type.
bool registered = false;

double limitSetting(const char* key, const char* fallback)
{
    QSettings store(QStringLiteral("quillion_config"));
    return store.value(QLatin1String(key), QLatin1String(fallback)).toString().toDouble();
}

// These properties belong to the strokes group that owns a template, so getIntValue and
// getBoolValue turn to the owner for them.
bool isMaskOfOwner(unsigned int id)
{
    return id == vDataProvider::MaskOpacity || id == vDataProvider::MaskTolerance || id == vDataProvider::MaskOn
        || id == vDataProvider::MaskIsTrnsparent;
}

} // namespace

vDataProvider::vDataProvider(int control_code, QObject* parent) : QObject(parent), _control_id(control_code)
{
    if (!registered) {
        registered = true;
        qmlRegisterType<vDataProvider>("com.orvane.DataProvider", 1, 0, "DataProvider");
    }
    vEnvironment* hub = vEnvironment::instance();
    connect(hub, &vEnvironment::viewModeChanged, this, &vDataProvider::viewModeChanged);
    connect(hub, &vEnvironment::unselectAllPreview, this, &vDataProvider::unselectAllPreview);
    // The built-in types must stay consecutive in the enum, as the loop counts through them, both
    // ends included. Plug-in types follow, so getTemplatesStr lists them last.
    for (int type = Linear; type <= Painting; ++type)
        _templates.append(type);
    for (unsigned int type : vPluginsManager::instance()->templateTypes())
        _templates.append(int(type));
}

vDataProvider::~vDataProvider() = default;

// ------------------------------------------------------------------ filling

void vDataProvider::setData(const QMultiMap<qlonglong, TGraphicsBase>& objects)
{
    _objects = objects;
    _keys = _objects.uniqueKeys();
    // The cached property lists go by key, and the same key may now stand for other objects. All
    // state is in place before the signals, whose handlers may read it at once; the lowest key is
    // the one announced as selected.
    _properties_cache.clear();
    emit dataChanged();
    if (!_keys.isEmpty())
        emit propertiesControlSelected(QVariant(_keys.first()));
}

// Swaps one template for another wherever it is filed and tells whether it was found. A null
// replacement just takes the old one out.
bool vDataProvider::changedTemplate(const TGraphicsBase& old_template, const TGraphicsBase& new_template)
{
    if (old_template.isNull())
        return false;
    QList<qlonglong> found;
    for (auto it = _objects.constBegin(); it != _objects.constEnd(); ++it) {
        // An object may be filed under several keys. They are gathered first, because the second
        // loop changes the map this one walks.
        if (it.value() == old_template && !found.contains(it.key()))
            found.append(it.key());
    }
    if (found.isEmpty())
        return false;
    // The preview highlight is carried over to the replacement, so the swap does not lose it.
    const bool preview = old_template->getPropertyInt(SelectedPreview, 0) != 0;
    for (qlonglong key : qAsConst(found)) {
        _objects.remove(key, old_template);
        if (!new_template.isNull())
            _objects.insert(key, new_template);
    }
    if (!new_template.isNull())
        new_template->setPropertyInt(SelectedPreview, preview ? 1 : 0);
    _keys = _objects.uniqueKeys();
    emit dataChanged();
    return true;
}

void vDataProvider::setPageSize(int size)
{
    if (_page_size == size)
        return;
    _page_size = size;
    emit pageSizeChanged();
}

int vDataProvider::getPagesCount() const
{
    // A page size of 0 gives no pages instead of a division by zero.
    return _page_size == 0 ? 0 : _keys.size() / _page_size;
}

QString vDataProvider::getPageState() const
{
    switch (_control_id) {
    case ContinuityControl: return QStringLiteral("CONTINUITY");
    case ThicknessControl: return QStringLiteral("THICKNESS");
    case StyleControl: return QStringLiteral("STYLE");
    case ColorControl: return QStringLiteral("COLOR");
    case DashesControl: return QStringLiteral("DASHES");
    case BasreliefControl: return QStringLiteral("BASRELIEF");
    case PropertiesControl: return QStringLiteral("PROPERTIES");
    case MaskControl: return QStringLiteral("MASK");
    default: return QString();
    }
}

// Differs from getPageState in two controls, INTERVAL for CONTINUITY and EMBOSS for BASRELIEF, and
// gives "undefined" rather than an empty text for an unknown one.
QString vDataProvider::getTitle() const
{
    switch (_control_id) {
    case ContinuityControl: return QStringLiteral("INTERVAL");
    case ThicknessControl: return QStringLiteral("THICKNESS");
    case StyleControl: return QStringLiteral("STYLE");
    case ColorControl: return QStringLiteral("COLOR");
    case DashesControl: return QStringLiteral("DASHES");
    case BasreliefControl: return QStringLiteral("EMBOSS");
    case PropertiesControl: return QStringLiteral("PROPERTIES");
    case MaskControl: return QStringLiteral("MASK");
    default: return QStringLiteral("undefined");
    }
}

// The codes are written in decimal and joined by commas: 0x1001105 would read 16781573.
QString vDataProvider::getTemplatesStr() const
{
    QStringList codes;
    codes.reserve(_templates.size());
    for (int type : _templates)
        codes.append(QString::number(type));
    return codes.join(QLatin1Char(','));
}

// ------------------------------------------------------------------ groups

qlonglong vDataProvider::_key(const QVariant& control_code)
{
    // A value that is not a number turns into 0, the same code controlCodeAt returns for an index
    // out of range.
    return control_code.toLongLong();
}

QList<TGraphicsBase> vDataProvider::_group(const QVariant& control_code) const
{
    // A key of an earlier filling finds nothing: its page is out of date.
    return _objects.values(_key(control_code));
}

TGraphicsBase vDataProvider::_representative(const QVariant& control_code) const
{
    // Of several objects under one key, constFind gives the one inserted last. The group's other
    // objects may hold different values, which a control does not see.
    const auto it = _objects.constFind(_key(control_code));
    return it == _objects.constEnd() ? TGraphicsBase() : it.value();
}

QVariant vDataProvider::controlCodeAt(int index) const
{
    if (index < 0 || index >= _keys.size())
        return QVariant(0);
    return QVariant(_keys.at(index));
}

int vDataProvider::getObjectId(const QVariant& control_code) const
{
    const TGraphicsBase object = _representative(control_code);
    return object.isNull() ? 0 : int(object->objectId());
}

// Lists each owner once, in the order met: three templates of one strokes group give a single
// entry, so a mask change reaches the group once. Null objects and those without an owner are left
// out.
QList<TGraphicsBase> vDataProvider::_owners(const QList<TGraphicsBase>& objects)
{
    QList<TGraphicsBase> owners;
    for (const TGraphicsBase& object : objects) {
        const TGraphicsBase owner = object.isNull() ? TGraphicsBase() : object->owner();
        if (!owner.isNull() && !owners.contains(owner))
            owners.append(owner);
    }
    return owners;
}

// ------------------------------------------------------------------ reading

double vDataProvider::getDoubleValue(const QVariant& control_code, uint prop_id) const
{
    // These ids are limits of the controls, not properties of an object. They are answered before
    // the lookup and so work for an empty or outdated key as well.
    switch (prop_id) {
    case ThicknessMinValue: return 0.0;
    case IntervalMinValue: return limitSetting("intervalMin", "0.1");
    case IntervalMaxValue: return limitSetting("intervalMax", "2");
    case ThicknessMaxValue: return limitSetting("thicknessMax", "2");
    case TerminalNodesMax: return limitSetting("termNodesMax", "5");
    default: break;
    }
    const TGraphicsBase object = _representative(control_code);
    return object.isNull() ? 0.0 : object->getPropertyDouble(prop_id, 0.0);
}

int vDataProvider::getIntValue(const QVariant& control_code, uint prop_id) const
{
    // For mask properties the owner takes the template's place; without an owner the answer is 0.
    TGraphicsBase object = _representative(control_code);
    if (!object.isNull() && isMaskOfOwner(prop_id))
        object = object->owner();
    return object.isNull() ? 0 : object->getPropertyInt(prop_id, 0);
}

bool vDataProvider::getBoolValue(const QVariant& control_code, uint prop_id) const
{
    TGraphicsBase object = _representative(control_code);
    if (!object.isNull() && isMaskOfOwner(prop_id))
        object = object->owner();
    return object.isNull() ? false : object->getPropertyBool(prop_id, false);
}

QVariant vDataProvider::getVariantValue(const QVariant& control_code, uint prop_id) const
{
    const TGraphicsBase object = _representative(control_code);
    if (object.isNull())
        return QVariant(0);
    // The type is read from the object itself, not from its properties, just as setVariantValue
    // replaces the object instead of writing one.
    if (prop_id == TemplateType)
        return QVariant(uint(object->objectType()));
    return object->getPropertyVariant(prop_id, QVariant(QStringLiteral("")));
}

// ------------------------------------------------------------------ writing

template <typename Write>
void vDataProvider::_write_defaults(QList<TGraphicsBase>& objects, Write write) const
{
    // Splits the group in two: templates owned by the default strokes are written here and removed
    // from `objects`, and what remains is for the caller to send as a request. `objects` may
    // therefore come back empty.
    const TGraphicsBase defaults(vEnvironment::instance()->defaultStrokes());
    for (auto it = objects.begin(); it != objects.end();) {
        if (!it->isNull() && !defaults.isNull() && (*it)->owner() == defaults) {
            write(*it);
            // erase() already returns the next element, so the iterator moves on by itself only in
            // the other branch.
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
}

void vDataProvider::setDoubleValue(const QVariant& control_code, uint prop_id, double value)
{
    QList<TGraphicsBase> objects = _group(control_code);
    _write_defaults(objects, [&](const TGraphicsBase& o) { o->setPropertyDouble(prop_id, value); });
    if (!objects.isEmpty())
        emit vEnvironment::instance()->changePropertyDoubleRequest(_key(control_code), prop_id, value, objects);
}

void vDataProvider::setIntValue(const QVariant& control_code, uint prop_id, int value)
{
    vEnvironment* hub = vEnvironment::instance();
    QList<TGraphicsBase> objects = _group(control_code);
    const bool mask = prop_id == MaskOpacity || prop_id == MaskTolerance;
    if (mask) {
        // The mask lives on the templates' strokes groups.
        QList<TGraphicsBase> owners = _owners(objects);
        // Here the list holds the owners, so they are compared with the default strokes directly,
        // where _write_defaults compares each object's owner.
        const TGraphicsBase defaults(hub->defaultStrokes());
        for (auto it = owners.begin(); it != owners.end();) {
            if (*it == defaults) {
                (*it)->setPropertyInt(prop_id, value);
                it = owners.erase(it);
            } else {
                ++it;
            }
        }
        // From here on the request addresses the strokes groups, although the key still names the
        // templates' group.
        objects = owners;
    } else {
        _write_defaults(objects, [&](const TGraphicsBase& o) { o->setPropertyInt(prop_id, value); });
    }
    // This and the signal below do not depend on `objects`: they run even when the group held only
    // default templates and no request is left to send.
    if (prop_id == ConvolutionType && value != 1) {
        if (vGLWidget* view = _current_view())
            view->clearControls(0x1001105u);
    }
    if (prop_id == ConvolutionType || prop_id == OutlinesType)
        emit hub->updateUIRequest();
    if (!objects.isEmpty())
        emit hub->changePropertyIntRequest(_key(control_code), prop_id, value, objects);
    // A mask change on the default strokes alone sends no request, yet the mask is still announced
    // and the workspace updated.
    if (mask) {
        hub->_need_render = true;
        emit hub->maskChanged();
        emit hub->updateWorkspace();
    }
}

void vDataProvider::setBoolValue(const QVariant& control_code, uint prop_id, bool value)
{
    vEnvironment* hub = vEnvironment::instance();
    QList<TGraphicsBase> objects = _group(control_code);
    if (prop_id == SelectedPreview) {
        // A highlight of the view, not part of the document: no undo step.
        bool differs = false;
        // If the whole group already has the wanted state, the call ends before any other
        // highlight is cleared.
        for (const TGraphicsBase& object : qAsConst(objects))
            differs = differs || (object->getPropertyInt(SelectedPreview, 0) != 0) != value;
        if (!differs)
            return;
        // The modifiers must be exactly Shift to keep the other highlights; with Ctrl+Shift they
        // are cleared as well. This comes before the loop that sets the group's own, which would
        // otherwise be wiped again.
        if (QGuiApplication::keyboardModifiers() != Qt::ShiftModifier)
            emit hub->unselectAllPreview();
        for (const TGraphicsBase& object : qAsConst(objects)) {
            if ((object->getPropertyInt(SelectedPreview, 0) != 0) != value)
                object->setPropertyInt(SelectedPreview, value ? 1 : 0);
        }
        emit hub->updateWorkspace();
        return;
    }
    if (prop_id == MaskOn || prop_id == MaskIsTrnsparent) {
        // Both switches stand for the groups' transparent-mask flag.
        QList<TGraphicsBase> owners = _owners(objects);
        const TGraphicsBase defaults(hub->defaultStrokes());
        for (auto it = owners.begin(); it != owners.end();) {
            if (*it == defaults) {
                (*it)->setPropertyBool(MaskIsTrnsparent, value);
                it = owners.erase(it);
            } else {
                ++it;
            }
        }
        // Whichever of the two ids came in, the request carries MaskIsTrnsparent: setting MaskOn
        // to true asks for MaskIsTrnsparent true.
        if (!owners.isEmpty())
            _request_bool(_key(control_code), MaskIsTrnsparent, value, owners);
        hub->_need_render = true;
        emit hub->maskChanged();
        emit hub->updateWorkspace();
        return;
    }
    _write_defaults(objects, [&](const TGraphicsBase& o) { o->setPropertyBool(prop_id, value); });
    if (!objects.isEmpty())
        _request_bool(_key(control_code), prop_id, value, objects);
}

void vDataProvider::setVariantValue(const QVariant& control_code, uint prop_id, const QVariant& value)
{
    // A type cannot be written like a property, since another type needs another object.
    if (prop_id == TemplateType) {
        _change_template(_key(control_code), value.toUInt());
        return;
    }
    QList<TGraphicsBase> objects = _group(control_code);
    _write_defaults(objects, [&](const TGraphicsBase& o) { o->setPropertyVariant(prop_id, value); });
    if (!objects.isEmpty())
        if (vProjectHandler* controller = vEnvironment::projectHandler())
            controller->changePropertyVariantRequest(_key(control_code), prop_id, value, objects);
}

void vDataProvider::_request_bool(qlonglong key, uint prop_id, bool value, const QList<TGraphicsBase>& objects)
{
    // Boolean and variant writes call the project handler directly, whereas double and int ones
    // are signals of vEnvironment. Without a handler no request is made.
    if (vProjectHandler* controller = vEnvironment::projectHandler())
        controller->changePropertyBoolRequest(key, prop_id, value, objects);
}

vGLWidget* vDataProvider::_current_view() const
{
    // A view given to this provider takes precedence over the program's current one.
    return _view ? _view : vEnvironment::glWidget();
}

// Works in four stages: make all replacements, store the undo data, swap template by template,
// then announce the result. The order matters, since up to the undo step the strokes groups still
// hold their old templates.
void vDataProvider::_change_template(qlonglong key, unsigned int type)
{
    vEnvironment* hub = vEnvironment::instance();
    vGLWidget* view = _current_view();
    // A copy of the group, as its entries leave the map further down.
    const QList<TGraphicsBase> templates = _objects.values(key);
    const TGraphicsBase defaults(hub->defaultStrokes());

    // The replacements are made before anything changes: a kind the factory
    // cannot make (a plug-in that is not loaded) changes nothing at all, and a
    // choice every template already has leaves the history alone.
    struct Change
    {
        TGraphicsBase old;
        TGraphicsBase made;
    };
    QList<Change> changes;
    for (const TGraphicsBase& old : templates) {
        if (old.isNull() || old->objectType() == type)
            continue;
        const TGraphicsBase owner = old->owner();
        // The swap below builds a TStrokesGroup from the owner without a further test, so
        // templates with no such owner are kept out here.
        if (owner.isNull() || !TObjects::isStrokesGroup(owner->objectType()))
            continue;
        const TGraphicsBase made(TObjects::createObject(type));
        // Returning, not skipping: a single failure gives up the entire change, and the
        // replacements made so far are dropped unused.
        if (made.isNull() || !TObjects::isStrokesTemplate(made->objectType())
            || !dynamic_cast<StrokesTemplateData*>(made.data()))
            return;
        changes.append({old, made});
    }
    if (changes.isEmpty())
        return;

    // The default strokes are no part of the document and have no history.
    QList<TGraphicsBase> owners;
    for (const Change& change : qAsConst(changes)) {
        const TGraphicsBase owner = change.old->owner();
        // Each group is stored once, however many of its templates change. If only default strokes
        // are concerned the list stays empty and no undo data is stored.
        if (owner != defaults && !owners.contains(owner))
            owners.append(owner);
    }
    _objects.remove(key);
    // Must come before the first changeTemplate, while the groups are still in the state that undo
    // has to bring back.
    if (view && !owners.isEmpty())
        view->executeStoreUndoData(QStringLiteral("change template"), CommandIds::ChangeTypeTemplates, owners);

    for (const Change& change : qAsConst(changes)) {
        const TGraphicsBase& old = change.old;
        const TGraphicsBase& made = change.made;
        made->assign(old);
        // Emptied after assign(), so that nothing taken over from the old template remains in it.
        // ModelItem::caption then shows the new type's name.
        made->setCaption(QString());
        // The group is taken from the old template, and before changeTemplate exchanges the two.
        TStrokesGroup group(old->owner());
        group->changeTemplate(TStrokesTemplate(made), TStrokesTemplate(old));
        group->setNeedRender(RenderEverything);
        _objects.insert(key, made);
        made->setSelected(old->isSelected());
        // The new template is already filed under this key, so if the signal leads back to
        // changedTemplate here, it can find the old one only under other keys.
        emit hub->changedTemplate(old, made);
    }
    _keys = _objects.uniqueKeys();
    // The cached ids describe the previous type; the next request reads them from the new
    // template.
    _properties_cache.remove(key);
    emit templatesChanged();
    emit hub->itemsAdded();
    if (view)
        vEnvironment::notifySelectionChanged(view->selection(false), true);
}

// ------------------------------------------------------------------ editing

void vDataProvider::editStarted()
{
    // Every write until the edit ends is one step of the history.
    commSetProperty::beginGesture();
    emit vEnvironment::instance()->breakRender();
}

// Counterpart of editStarted, which opened the gesture and broke off rendering. The gesture ends
// before the signals, so that a write made by one of their handlers does not join the finished
// step.
void vDataProvider::editFinished()
{
    commSetProperty::endGesture();
    vEnvironment* hub = vEnvironment::instance();
    emit hub->editPropertiesFinished();
    emit hub->startRender();
}

void vDataProvider::editEnterPressed()
{
    emit vEnvironment::instance()->hotStartRender(false);
}

int vDataProvider::getControlViewMode() const
{
    // The mode is static and so the same for all providers; viewModeChanged tells the controls to
    // read it again.
    return vEnvironment::_control_view_mode;
}

void vDataProvider::notifyValuesChanged()
{
    emit valuesChanged();
}

void vDataProvider::notifyPropertiesControlSelected(const QVariant& control_code)
{
    emit propertiesControlSelected(control_code);
}

void vDataProvider::changeColors(const QVariant& control_code, int panel, int x, int y)
{
    emit vEnvironment::instance()->changeColorsRequest(_group(control_code), panel, QPoint(x, y));
    // The window asks for the colour before the request returns: the
    // controls show the colour chosen at once.
    notifyValuesChanged();
}

void vDataProvider::requestUnselectAllPreview()
{
    emit vEnvironment::instance()->unselectAllPreview();
}

// ------------------------------------------------------------------ parameters

QList<uint> vDataProvider::_get_properties_list(qlonglong key)
{
    // The list is read once per key and kept until setData or a change of template drops it.
    const auto cached = _properties_cache.constFind(key);
    if (cached != _properties_cache.constEnd())
        return cached.value();
    const TGraphicsBase object = _representative(QVariant(key));
    // An empty result for a missing object is not cached, so the key is looked up afresh once it
    // has objects.
    if (object.isNull())
        return {};
    QList<uint> ids;
    for (unsigned int id : object->getPropertiesList()) {
        // Only ids with this bit are offered: 0x13080017 has it and passes, a small id such as 10
        // does not.
        if (id & 0x1000000u)
            ids.append(id);
    }
    _properties_cache.insert(key, ids);
    return ids;
}

int vDataProvider::getPropertiesCount(const QVariant& control_code)
{
    return _get_properties_list(_key(control_code)).size();
}

uint vDataProvider::getPropertyId(const QVariant& control_code, int index)
{
    const QList<uint> ids = _get_properties_list(_key(control_code));
    // The index counts within the same filtered list as getPropertiesCount, and 0 stands for an
    // index out of range.
    return index >= 0 && index < ids.size() ? ids.at(index) : 0u;
}

void vDataProvider::showCustomTemplateWidget(const QVariant& control_code)
{
    const TGraphicsBase object = _representative(control_code);
    if (object.isNull())
        return;
    const unsigned int type = object->objectType();
    // Built-in templates have no plug-in to ask, so types outside the plug-in range end here.
    if (type < FirstPluginTemplate || type > LastPluginTemplate)
        return;
    ICustomTemplatePlugin* plugin = vPluginsManager::instance()->templatePlugin(type);
    // Both are needed: the type may lie in the range while its plug-in is not loaded, or the
    // object may not carry plug-in data.
    auto* data = dynamic_cast<CustomTemplateData*>(object.data());
    if (!plugin || !data)
        return;
    // A plug-in may return no panel, in which case no dock is requested.
    QWidget* panel = plugin->widget(TCustomTemplate(object).pluginData());
    if (!panel)
        return;
    const QString name = plugin->name();
    // The side is chosen by the plug-in's exact name, so renaming that one plug-in would move its
    // panel to the left.
    const Qt::DockWidgetArea area =
        name == QStringLiteral("Guilloche") ? Qt::BottomDockWidgetArea : Qt::LeftDockWidgetArea;
    emit vEnvironment::instance()->appendDockWidgetRequest(name, panel, area, true);
}
