#pragma once

#include <QDockWidget>

class QVBoxLayout;

// A dock window for the properties panel; whoever fills it puts the panel
// into its container.
class PropertiesDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    // The form's own title, "Properties", replaces the one given.
    PropertiesDockWidget(const QString& title, QWidget* parent);
    ~PropertiesDockWidget() override;

    QWidget* container() const { return _container; }

signals:
    // Declared for whoever fills the container; the dock never emits it.
    void refreshProperties();

private:
    QWidget* _contents = nullptr;
    QVBoxLayout* _layout = nullptr;
    QWidget* _container = nullptr;
    QVBoxLayout* _container_layout = nullptr;
};
