#pragma once

#include <QQuickWidget>
#include <QString>

// One QML side panel, a widget of the main window's own inside its dock. Being
// a widget rather than a window of its own, it takes the keyboard the moment
// a click lands in it, in the order of the person's clicks and keys, without
// waiting for the window system to move the keyboard between windows.
class QtQuick2ApplicationViewer : public QQuickWidget
{
    Q_OBJECT

public:
    explicit QtQuick2ApplicationViewer(QWidget* parent = nullptr);
    ~QtQuick2ApplicationViewer() override;

    // A relative path is taken inside the application bundle's resources.
    void setMainQmlFile(const QString& file);
    void addImportPath(const QString& path);
    void showExpanded();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static QString adjustPath(const QString& path);
    void _repaint_canvases();

    QString _main_qml_file;
};
