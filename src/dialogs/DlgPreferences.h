#pragma once

#include <QDialog>
#include <QList>
#include <QMap>

class PluginsWidget;
class PrefEditor;
class PrefExport;
class PrefProject;
class QAction;
class QFrame;
class QPushButton;
class QTreeWidget;

// The modal preferences dialog: a list of pages on the left (Project,
// Editor, Plugins), one page shown on the right, Cancel and OK below. OK
// stores both pages and announces the change once; Cancel stores nothing.
class DlgPreferences : public QDialog
{
    Q_OBJECT

public:
    explicit DlgPreferences(QWidget* parent = nullptr);
    ~DlgPreferences() override;

    // The actions belong to the caller and outlive the dialog.
    void fillActions(const QList<QAction*>& actions);
    const QList<QAction*>& actions() const { return _actions; }
    void setPage(QWidget* page);

    PrefProject* projectPage() const { return _project; }
    PrefEditor* editorPage() const { return _editor; }
    PluginsWidget* pluginsPage() const { return _plugins; }
    QTreeWidget* pageList() const { return _list; }

public slots:
    void accept() override;

private slots:
    void doPreferenceSelected();

private:
    void _build_form();

    QTreeWidget* _list = nullptr;
    QFrame* _content = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _ok = nullptr;
    QMap<int, QWidget*> _pages;
    PrefEditor* _editor = nullptr;
    PrefExport* _export = nullptr;
    PrefProject* _project = nullptr;
    PluginsWidget* _plugins = nullptr;
    bool _ready = false;
    int _current = 0;
    QList<QAction*> _actions;
};
