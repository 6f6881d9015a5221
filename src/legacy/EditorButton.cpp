/*
 * Pressing the button looks up the plug-in for the template's object type, asks it for an editor
 * widget and sends that widget to the environment as a dock request. Where no plug-in or no widget
 * turns up, a message box explains it.
 */
#include "legacy/EditorButton.h"

#include "model/vEnvironment.h"
#include "plugins/ICustomTemplatePlugin.h"
#include "plugins/vPluginsManager.h"

#include <QMessageBox>

EditorButton::EditorButton(const QString& text, const TCustomTemplate& object, QWidget* parent)
    : QPushButton(text, parent), _template(object)
{
    connect(this, &QPushButton::pressed, this, &EditorButton::_pressed);
}

EditorButton::~EditorButton() = default;

void EditorButton::_pressed()
{
    // A null template gets type 0, which skips the lookup and ends in the same refusal as a type
    // no plug-in serves.
    const unsigned int type = _template.isNull() ? 0u : _template->objectType();
    ICustomTemplatePlugin* plugin = type ? vPluginsManager::instance()->templatePlugin(type) : nullptr;
    if (!plugin) {
        _refuse(tr("No loaded plug-in serves this template, so it has no editor."));
        return;
    }
    QWidget* widget = plugin->widget(_template.pluginData());
    const QString name = plugin->name();
    if (!widget) {
        _refuse(tr("The plug-in \"%1\" offers no editor for this template.").arg(name));
        return;
    }
    const Qt::DockWidgetArea area =
        name == QLatin1String("Guilloche") ? Qt::BottomDockWidgetArea : Qt::LeftDockWidgetArea;
    emit vEnvironment::instance()->appendDockWidgetRequest(name, widget, area, true);
}

void EditorButton::_refuse(const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Information, tr("Template editor"), text, QMessageBox::Ok, window());
    box->setObjectName(QStringLiteral("templateEditorMessage"));
    // open() returns at once, so the box outlives this call and has to delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
