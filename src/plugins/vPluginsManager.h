#pragma once

#include "model/TGraphicsPersistent.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class FormCreatorHandler;
class ICustomTemplatePlugin;
class IFormGeneratorPlugin;
class QAction;
class QMenu;
class QWidget;

// Host of the plug-ins found in the plug-ins folder: template kinds, which
// it makes for the object registry, and form generators, each of which gets
// a handler that turns its forms into document changes. Loaded once on the
// GUI thread; the registry's questions also come from reader threads, which
// only read what loading filled.
class vPluginsManager : public QObject
{
    Q_OBJECT

public:
    // Separate hosts serve only tests; the program uses the one instance.
    vPluginsManager();
    ~vPluginsManager() override;

    // Created on first need, on any thread, and handed to the GUI thread;
    // never deleted.
    static vPluginsManager* _instance;
    static vPluginsManager* instance();

    // Loads the plug-ins of the environment's plug-ins folder. True on the
    // first call only; refused (false, nothing loaded) off the GUI thread.
    bool loadPlugins();
    // The same with the folder given.
    bool loadPlugins(const QDir& folder);

    TGraphicsPersistent createObject(unsigned int type) const;
    QString typeToStr(unsigned int type) const;
    QString typeToCaption(unsigned int type) const;

    // One checkable entry per plug-in, appended to `menu`.
    void fillMenuPlugins(QMenu* menu);
    QAction* actionAt(unsigned int type) const;
    // The menu entry of the plug-in whose panel `panel` is, or null.
    QAction* actionForPanel(const QWidget* panel) const;

    ICustomTemplatePlugin* templatePlugin(unsigned int type) const;
    IFormGeneratorPlugin* formGenerator(unsigned int type) const;
    QList<unsigned int> templateTypes() const;

    const QDir& pluginsDir() const { return _plugins_dir; }
    const QStringList& pluginFileNames() const { return _plugin_file_names; }
    const QList<FormCreatorHandler*>& handlers() const { return _handlers; }

private slots:
    void _plugin_menu_handler(QAction* action);

private:
    void _add_plugin_form(unsigned int type, bool visible);

    QDir _plugins_dir;
    QStringList _plugin_file_names;
    bool _loaded = false;
    QHash<unsigned int, ICustomTemplatePlugin*> _template_plugins;
    QHash<unsigned int, IFormGeneratorPlugin*> _form_generators;
    // The entries belong to a window's menu and go with it.
    QMap<unsigned int, QPointer<QAction>> _actions;
    QHash<const QWidget*, unsigned int> _panel_types;
    QList<FormCreatorHandler*> _handlers;
};
