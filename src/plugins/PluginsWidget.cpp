/*
 * Fills the plug-in page once, during construction. findPlugins goes through the statically linked
 * plug-ins and then the given files, and hands each instance to populateTreeWidget, which tests it
 * for the two known interfaces and lets addItems write the matching branch. The icons have to be
 * ready before findPlugins starts, because addItems copies them into the tree items.
 */
#include "plugins/PluginsWidget.h"

#include "plugins/ICustomTemplatePlugin.h"
#include "plugins/IFormGeneratorPlugin.h"

#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPluginLoader>
#include <QStyle>
#include <QTreeWidget>

PluginsWidget::PluginsWidget(const QString& path, const QStringList& fileNames, QWidget* parent)
    : QWidget(parent), _label(new QLabel), _tree(new QTreeWidget)
{
    _tree->setAlternatingRowColors(false);
    _tree->setSelectionMode(QAbstractItemView::NoSelection);
    _tree->setColumnCount(1);
    _tree->header()->hide();

    auto* layout = new QGridLayout;
    layout->addWidget(_label, 0, 0, 1, 3);
    layout->addWidget(_tree, 1, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    // The label and the tree were created without a parent; setting the layout makes this widget
    // their parent and owner.
    setLayout(layout);

    // Item views draw the On state for an expanded item and Off for a collapsed one, so the folder
    // opens and closes with its branch.
    _interface_icon.addPixmap(style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Normal, QIcon::On);
    _interface_icon.addPixmap(style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal, QIcon::Off);
    _feature_icon.addPixmap(style()->standardPixmap(QStyle::SP_FileIcon));

    setWindowTitle(tr("Plugins"));
    findPlugins(path, fileNames);
}

PluginsWidget::~PluginsWidget() = default;

void PluginsWidget::findPlugins(const QString& path, const QStringList& fileNames)
{
    _label->setText(QDir::toNativeSeparators(path));
    const QObjectList statics = QPluginLoader::staticInstances();
    for (QObject* plugin : statics)
        populateTreeWidget(plugin, tr("%1 (Static Plugin)").arg(QLatin1String(plugin->metaObject()->className())));

    const QDir dir(path);
    for (const QString& fileName : fileNames) {
        // The host has loaded these already: the loader hands back its instance.
        QPluginLoader loader(dir.absoluteFilePath(fileName));
        // A file that cannot be loaded gives null and gets no entry. Destroying the loader does
        // not unload the library, so the instance outlives this loop.
        if (QObject* plugin = loader.instance())
            populateTreeWidget(plugin, fileName);
    }
}

void PluginsWidget::populateTreeWidget(QObject* plugin, const QString& text)
{
    auto* pluginItem = new QTreeWidgetItem(_tree);
    pluginItem->setText(0, text);
    pluginItem->setExpanded(true);
    QFont boldFont = pluginItem->font(0);
    boldFont.setWeight(QFont::Bold);
    pluginItem->setFont(0, boldFont);
    if (!plugin)
        return;

    auto* templates = qobject_cast<ICustomTemplatePlugin*>(plugin);
    // The template test comes first and returns, so a plug-in offering both interfaces is listed
    // under Templates alone. One that matches neither keeps just its bold title.
    if (templates && templates->type() > 0) {
        addItems(pluginItem, "Templates", QStringList(templates->name()));
        return;
    }
    auto* forms = qobject_cast<IFormGeneratorPlugin*>(plugin);
    // Generator codes are unsigned: those from 0x80000000 on read negative as int.
    if (forms && unsigned(forms->type()) > 0)
        addItems(pluginItem, "Forms", QStringList(forms->caption()));
}

void PluginsWidget::addItems(QTreeWidgetItem* pluginItem, const char* interfaceName, const QStringList& features)
{
    auto* interfaceItem = new QTreeWidgetItem(pluginItem);
    interfaceItem->setText(0, QLatin1String(interfaceName));
    interfaceItem->setIcon(0, _interface_icon);
    for (QString feature : features) {
        // Drops the dots of a menu-style caption: "Rosette..." is listed as "Rosette". The loop
        // variable is a copy, so the caller's list stays unchanged.
        if (feature.endsWith(QLatin1String("...")))
            feature.chop(3);
        auto* featureItem = new QTreeWidgetItem(interfaceItem);
        featureItem->setText(0, feature);
        featureItem->setIcon(0, _feature_icon);
    }
}
