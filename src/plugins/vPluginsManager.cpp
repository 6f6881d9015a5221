/*
 * Finds plug-in libraries in a folder, loads them and sorts their root objects by interface into
 * two tables keyed by type number, one for templates and one for form generators. The lookups read
 * these tables without a lock, so loading has to be over before other threads ask. Filling the
 * menu comes after loading too: it makes an entry per plug-in and requests its dock panel, hidden
 * at first. A later click finds the plug-in by the number stored in the entry, and a panel leads
 * back to its entry through a table of its own.
 */
#include "plugins/vPluginsManager.h"

#include "model/DebugLog.h"
#include "model/vEnvironment.h"
#include "plugins/FormCreatorHandler.h"
#include "plugins/ICustomTemplatePlugin.h"
#include "plugins/IFormGeneratorPlugin.h"
#include "plugins/TCustomTemplate.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QLibrary>
#include <QMenu>
#include <QMutex>
#include <QPluginLoader>
#include <QThread>
#include <QWidget>

vPluginsManager* vPluginsManager::_instance = nullptr;

namespace {

const QString Undefined = QStringLiteral("undefined");

// False as well when no application object exists yet, so loading is refused that early.
bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

vPluginsManager::vPluginsManager() = default;

// Only separate hosts are ever destroyed; the instance lives on.
vPluginsManager::~vPluginsManager()
{
    qDeleteAll(_handlers);
}

vPluginsManager* vPluginsManager::instance()
{
    // The registry may ask first from several reader threads at once.
    static QBasicMutex mutex;
    QMutexLocker lock(&mutex);
    if (!_instance) {
        auto* host = new vPluginsManager;
        // Its menu slot and its handlers' signals belong to the GUI thread,
        // whichever thread asked first.
        QCoreApplication* app = QCoreApplication::instance();
        // An object can be moved only from the thread it lives in, which here is the one that has
        // just made it; a later caller could not do this.
        if (app && host->thread() != app->thread())
            host->moveToThread(app->thread());
        _instance = host;
    }
    return _instance;
}

bool vPluginsManager::loadPlugins()
{
    if (_loaded)
        return false;
    // A folder "/opt/app" becomes "/opt/app/plugins". A program folder that is itself named
    // "plugins" passes the name test, so its path is compared too and the search goes one level
    // down.
    QDir folder = vEnvironment::instance()->getPluginsDir();
    // Without a plug-ins folder the search leaves the program's own folder,
    // whose libraries are no plug-ins.
    if (folder.dirName() != QLatin1String("plugins")
        || folder.absolutePath() == QDir(QCoreApplication::applicationDirPath()).absolutePath())
        folder = QDir(folder.absoluteFilePath(QStringLiteral("plugins")));
    return loadPlugins(folder);
}

bool vPluginsManager::loadPlugins(const QDir& folder)
{
    if (_loaded)
        return false;
    // Tested before the flag is set: a refused call leaves a later one on the GUI thread free to
    // load.
    if (!onGuiThread()) {
        qWarning("vPluginsManager::loadPlugins: refused off the GUI thread");
        return false;
    }
    // Set before the scan, so a missing folder also counts as the one load and later calls return
    // false.
    _loaded = true;
    _plugins_dir = folder;
    if (!folder.exists())
        return true;

    vEnvironment* environment = vEnvironment::instance();
    // Subfolders are not searched, and the order is whatever the file system gives. When two
    // plug-ins of one kind report the same type, the one loaded later takes the place in the
    // table.
    const QStringList entries = folder.entryList(QDir::Files, QDir::Unsorted);
    for (const QString& fileName : entries) {
        if (fileName.contains(QLatin1String("_debug")))
            continue;
        // Anything without the platform's library suffix is no plug-in.
        if (!QLibrary::isLibrary(fileName))
            continue;
        // Recorded before the load is tried: the list also names libraries that then fail to load.
        _plugin_file_names.append(fileName);
        qCDebug(debugLog).noquote() << QStringLiteral("_plugin_file_names")
                                    << _plugin_file_names.join(QLatin1Char(' '));
        const QString path = folder.absoluteFilePath(fileName);
        vEnvironment::log(QStringLiteral("Load plugin: %1").arg(path));

        // The loader goes at the end of each pass, but its destructor does not unload the library,
        // so the pointers put in the tables stay valid.
        QPluginLoader loader(path);
        QObject* root = loader.instance();
        if (!root)
            continue;
        if (auto* plugin = qobject_cast<ICustomTemplatePlugin*>(root)) {
            plugin->init(environment);
            const int type = plugin->type();
            // The type is asked for after init(). Below 1 the object is not taken as a template
            // but still gets the generator test; from 1 up it is a template only, even if it
            // offers both interfaces.
            if (type >= 1) {
                _template_plugins.insert(unsigned(type), plugin);
                continue;
            }
        }
        if (auto* generator = qobject_cast<IFormGeneratorPlugin*>(root)) {
            generator->init(environment);
            _handlers.append(new FormCreatorHandler(generator));
            _form_generators.insert(unsigned(generator->type()), generator);
            continue;
        }
        root->deleteLater();
    }
    return true;
}

TGraphicsPersistent vPluginsManager::createObject(unsigned int type) const
{
    ICustomTemplatePlugin* plugin = _template_plugins.value(type, nullptr);
    if (!plugin)
        return TGraphicsPersistent();
    return TCustomTemplate(plugin);
}

QString vPluginsManager::typeToStr(unsigned int type) const
{
    // Form generators are not looked up here, so their types give "undefined" like unknown ones.
    ICustomTemplatePlugin* plugin = _template_plugins.value(type, nullptr);
    return plugin ? plugin->name() : Undefined;
}

QString vPluginsManager::typeToCaption(unsigned int type) const
{
    return typeToStr(type);
}

void vPluginsManager::fillMenuPlugins(QMenu* menu)
{
    if (!menu)
        return;
    struct Entry
    {
        unsigned int type;
        QString text;
    };
    QList<Entry> entries;
    for (auto it = _form_generators.constBegin(); it != _form_generators.constEnd(); ++it)
        entries.append({it.key(), it.value()->caption()});
    for (auto it = _template_plugins.constBegin(); it != _template_plugins.constEnd(); ++it)
        entries.append({it.key(), it.value()->name()});

    for (const Entry& entry : qAsConst(entries)) {
        auto* action = new QAction(entry.text, menu);
        action->setCheckable(true);
        action->setChecked(false);
        // Filling a menu again replaces the entry kept for a type; clicks on the older one are
        // then ignored by _plugin_menu_handler.
        _actions.insert(entry.type, action);
        action->setData(QVariant::fromValue(entry.type));
        menu->addAction(action);
        // Connecting inside the loop is harmless because of UniqueConnection: one click calls the
        // slot once, however many entries there are.
        connect(menu, &QMenu::triggered, this, &vPluginsManager::_plugin_menu_handler, Qt::UniqueConnection);
        _add_plugin_form(entry.type, false);
    }
    // The menu holds the main window's own actions too: with no entry only
    // the separator put there for the entries goes.
    if (entries.isEmpty()) {
        const QList<QAction*> actions = menu->actions();
        if (!actions.isEmpty() && actions.last()->isSeparator())
            actions.last()->setVisible(false);
    }
}

QAction* vPluginsManager::actionAt(unsigned int type) const
{
    // Null for an unknown type and also once the menu has deleted the entry, since the QPointer
    // clears itself.
    return _actions.value(type).data();
}

QAction* vPluginsManager::actionForPanel(const QWidget* panel) const
{
    // The panel serves only as a key and is not dereferenced.
    const auto found = _panel_types.constFind(panel);
    return found == _panel_types.constEnd() ? nullptr : actionAt(found.value());
}

ICustomTemplatePlugin* vPluginsManager::templatePlugin(unsigned int type) const
{
    return _template_plugins.value(type, nullptr);
}

IFormGeneratorPlugin* vPluginsManager::formGenerator(unsigned int type) const
{
    return _form_generators.value(type, nullptr);
}

QList<unsigned int> vPluginsManager::templateTypes() const
{
    return _template_plugins.keys();
}

void vPluginsManager::_add_plugin_form(unsigned int type, bool visible)
{
    vEnvironment* environment = vEnvironment::instance();
    // Generators are asked first, so a type present in both tables opens the generator's panel.
    if (IFormGeneratorPlugin* generator = _form_generators.value(type, nullptr)) {
        QWidget* panel = generator->widget();
        // Entered before the request goes out, so a slot called directly by the signal can already
        // use actionForPanel().
        _panel_types.insert(panel, type);
        emit environment->appendDockWidgetRequest(generator->caption(), panel, generator->dockArea(), visible);
        return;
    }
    if (ICustomTemplatePlugin* plugin = _template_plugins.value(type, nullptr)) {
        QWidget* panel = plugin->widget(nullptr);
        _panel_types.insert(panel, type);
        emit environment->appendDockWidgetRequest(plugin->name(), panel, plugin->dockArea(), visible);
    }
}

void vPluginsManager::_plugin_menu_handler(QAction* action)
{
    if (!action)
        return;
    // The menu's other actions arrive here too. One without data reads as type 0, and the
    // comparison with the registered entry turns it away.
    const unsigned int type = action->data().toUInt();
    if (_actions.value(type).data() != action)
        return;
    // A checkable action flips before it reports the click, so this is already the new state:
    // checked asks for the panel to be shown, unchecked for it to be hidden.
    _add_plugin_form(type, action->isChecked());
}
