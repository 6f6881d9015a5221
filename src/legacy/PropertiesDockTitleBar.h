#pragma once

#include <QFrame>
#include <QIcon>
#include <QPointer>

class QDockWidget;
class QHBoxLayout;
class QLabel;
class QToolButton;

// A compact title bar for a panel's dock: close, float or dock again, and
// ask for the panel's properties to be refreshed. The float button shows
// where a click takes the dock.
class PropertiesDockTitleBar : public QFrame
{
    Q_OBJECT

public:
    // The bar is a child of the dock, which it does not own.
    PropertiesDockTitleBar(const QString& title, QDockWidget* dock);
    ~PropertiesDockTitleBar() override;

    // Shows or hides the close, float and refresh buttons.
    void setButtons(bool close, bool flat, bool refresh);

    // The icons every bar shares: loaded by the first bar and owned by the
    // application object, so none outlives it.
    static QIcon dockIcon();
    static QIcon undockIcon();
    static bool iconsInitialized();

signals:
    void closeDock();
    void flatDock();
    void refreshProperties();

private slots:
    void _close_dock();
    void _flat_dock();
    void _refresh_properties();
    void _top_level_changed(bool floating);

private:
    void _build_form();

    QPointer<QDockWidget> _dock;
    QHBoxLayout* _layout = nullptr;
    QToolButton* _close_button = nullptr;
    QToolButton* _flat_button = nullptr;
    QLabel* _title_label = nullptr;
    QToolButton* _refresh_button = nullptr;
};
