/*
 * Walks a graphics tree and collects the templates that offer a property group, bucketed by the
 * key a PropertiesControl aggregator computes for their settings. One path returns the keys and
 * objects, the other also creates editor widgets and connects their notifiers. Each public call
 * clears its path's member containers, lets the recursive helper fill them, then copies the result
 * out. Editor signals go to the shared instance, which stops rendering when an edit starts and
 * restarts it when the edit ends.
 */
#include "commands/vPropertiesController.h"

#include "commands/PropertiesControl.h"
#include "legacy/PropertiesControlNotifier.h"
#include "model/vEnvironment.h"

#include <QWidget>

#include <memory>

namespace {

// TemplateBits includes ContainerBit, so a template also looks like a container; the tree walks
// must test for the full template mask first.
const unsigned int TemplateBits = 0x1001100u;
const unsigned int ContainerBit = 0x100u;

bool offersGroup(const TGraphicsBase& object, unsigned int id)
{
    return object->getPropertiesList().contains(id);
}

} // namespace

vPropertiesController* vPropertiesController::_instance = nullptr;

vPropertiesController::vPropertiesController() : QObject(nullptr) {}

vPropertiesController::~vPropertiesController()
{
    // Destroying some other controller must leave the shared pointer alone.
    if (_instance == this)
        _instance = nullptr;
}

vPropertiesController* vPropertiesController::instance()
{
    if (!_instance)
        _instance = new vPropertiesController;
    return _instance;
}

bool vPropertiesController::getControls(const TGraphicsGroup& root, unsigned int id, QList<long long>& keys,
                                        QMultiMap<long long, TGraphicsBase>& objects)
{
    _keys.clear();
    _objects_by_key.clear();
    std::unique_ptr<PropertiesControl> aggregator(PropertiesControl::forGroup(id));
    if (!aggregator)
        return false;
    if (!root.isNull())
        _get_controls(root, id, aggregator.get());
    aggregator.reset();
    // Keys come out of a QSet, so their order is unspecified. They are appended, so the result
    // below also counts keys the caller passed in.
    for (long long key : qAsConst(_keys))
        keys.append(key);
    objects = _objects_by_key;
    return !keys.isEmpty();
}

void vPropertiesController::_get_controls(const TGraphicsGroup& group, unsigned int id,
                                          PropertiesControl* aggregator)
{
    const QList<TGraphicsBase> children = group->children();
    for (const TGraphicsBase& child : children) {
        if (child.isNull())
            continue;
        const unsigned int type = child->objectType();
        // All three bits are needed: type 0x100 masks to 0x100, fails this test and is walked as a
        // container below.
        if ((type & TemplateBits) == TemplateBits) {
            // A template is never searched: its children are its rendered strokes.
            if (offersGroup(child, id)) {
                const long long key = aggregator->key(child);
                _objects_by_key.insert(key, child);
                _keys.insert(key);
            }
        } else if (type & ContainerBit) {
            _get_controls(TGraphicsGroup(child), id, aggregator);
        }
    }
}

// Same walk as the key path, but the aggregator also supplies an editor for each matching
// template. As `editors` is appended to, a list that was not empty on entry makes the result true.
bool vPropertiesController::getControls(const TGraphicsGroup& root, unsigned int id, QWidget* parent,
                                        QList<QWidget*>& editors, QMultiMap<QWidget*, TGraphicsBase>& objects)
{
    _editor_by_key.clear();
    _objects_by_editor.clear();
    std::unique_ptr<PropertiesControl> aggregator(PropertiesControl::forGroup(id));
    if (!aggregator)
        return false;
    if (!root.isNull())
        _get_controls(root, id, aggregator.get(), parent, editors);
    aggregator.reset();
    objects = _objects_by_editor;
    return !editors.isEmpty();
}

void vPropertiesController::_get_controls(const TGraphicsGroup& group, unsigned int id,
                                          PropertiesControl* aggregator, QWidget* parent,
                                          QList<QWidget*>& editors)
{
    const QList<TGraphicsBase> children = group->children();
    for (const TGraphicsBase& child : children) {
        if (child.isNull())
            continue;
        const unsigned int type = child->objectType();
        if ((type & TemplateBits) == TemplateBits) {
            if (!offersGroup(child, id))
                continue;
            const long long key = aggregator->key(child);
            QWidget* editor = aggregator->control(child, parent);
            _objects_by_editor.insert(editor, child);
            editor->setEnabled(!child->isLockedSibling());
            // Templates may share an editor, so it is listed once while _objects_by_editor keeps a
            // row for each of them.
            if (!editors.contains(editor))
                editors.append(editor);
            // The first template of a key connects the notifier; connecting again for later ones
            // would run the slots several times per edit.
            if (!_editor_by_key.contains(key)) {
                _editor_by_key.insert(key, editor);
                _connect_editor(aggregator, child);
            }
        } else if (type & ContainerBit) {
            _get_controls(TGraphicsGroup(child), id, aggregator, parent, editors);
        }
    }
}

void vPropertiesController::_connect_editor(PropertiesControl* aggregator, const TGraphicsBase& object)
{
    PropertiesControlNotifier* notifier = aggregator->basics(object);
    if (!notifier)
        return;
    // Connected to the shared controller, not to the calling one, so the connections outlive a
    // short-lived caller. The string-based syntax is matched at run time, so a renamed slot fails
    // only then.
    vPropertiesController* shared = instance();
    connect(notifier, SIGNAL(editingStarted(QWidget*)), shared, SLOT(_control_editing_started(QWidget*)));
    connect(notifier, SIGNAL(editingFinished(QWidget*)), shared, SLOT(_control_editing_finished(QWidget*)));
}

QWidget* vPropertiesController::getControl(const TGraphicsBase& object, unsigned int id, QWidget* parent)
{
    // Tests the two low bits of the top byte: 0x2010000 gives 2 and passes, 0x11000001 gives 1 and
    // returns null.
    if (((id >> 24) & 3u) != 2u)
        return nullptr;
    return _get_composite_control(object, id, parent);
}

QWidget* vPropertiesController::_get_composite_control(const TGraphicsBase& object, unsigned int id,
                                                       QWidget* parent)
{
    std::unique_ptr<PropertiesControl> aggregator(PropertiesControl::forGroup(id));
    if (!aggregator)
        return nullptr;
    QWidget* editor = aggregator->control(object, parent);
    _connect_editor(aggregator.get(), object);
    return editor;
}

void vPropertiesController::_control_editing_started(QWidget*)
{
    emit vEnvironment::instance()->breakRender();
}

void vPropertiesController::_control_editing_finished(QWidget*)
{
    emit vEnvironment::instance()->startRender();
}
