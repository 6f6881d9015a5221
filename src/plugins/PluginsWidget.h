#pragma once

#include <QIcon>
#include <QStringList>
#include <QWidget>

class QLabel;
class QObject;
class QTreeWidget;
class QTreeWidgetItem;

// The preferences page that lists the plug-ins: the plug-ins folder, and a
// tree with one entry per plug-in and, under it, what the plug-in adds.
class PluginsWidget : public QWidget
{
    Q_OBJECT

public:
    PluginsWidget(const QString& path, const QStringList& fileNames, QWidget* parent = nullptr);
    ~PluginsWidget() override;

    QLabel* folderLabel() const { return _label; }
    QTreeWidget* treeWidget() const { return _tree; }

private:
    void findPlugins(const QString& path, const QStringList& fileNames);
    void populateTreeWidget(QObject* plugin, const QString& text);
    void addItems(QTreeWidgetItem* pluginItem, const char* interfaceName, const QStringList& features);

    QLabel* _label;
    QTreeWidget* _tree;
    QIcon _interface_icon;
    QIcon _feature_icon;
};
