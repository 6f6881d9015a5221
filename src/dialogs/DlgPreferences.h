#pragma once

#include <QDialog>
#include <QList>

class QAction;
class QFrame;
class QPushButton;
class QTreeWidget;

// The preferences dialog, as far as the main window needs it: it is built
// over the window, handed the actions whose shortcuts it edits, and run
// modally; OK announces that preferences were stored, Cancel changes
// nothing. Its pages arrive with the preferences themselves.
class DlgPreferences : public QDialog
{
    Q_OBJECT

public:
    explicit DlgPreferences(QWidget* parent = nullptr);
    ~DlgPreferences() override;

    // The actions belong to the caller and outlive the dialog.
    void fillActions(const QList<QAction*>& actions);
    const QList<QAction*>& actions() const { return _actions; }

public slots:
    void accept() override;

private:
    QTreeWidget* _list = nullptr;
    QFrame* _content = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _ok = nullptr;
    QList<QAction*> _actions;
};
