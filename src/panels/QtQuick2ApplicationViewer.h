#pragma once

#include <QQuickView>
#include <QString>

// The window of one QML side panel; the main window embeds it into a dock
// through a window container and sets its source.
class QtQuick2ApplicationViewer : public QQuickView
{
    Q_OBJECT

public:
    explicit QtQuick2ApplicationViewer(QWindow* parent = nullptr);
    ~QtQuick2ApplicationViewer() override;

    // A relative path is taken inside the application bundle's resources.
    void setMainQmlFile(const QString& file);
    void addImportPath(const QString& path);
    void showExpanded();

private:
    static QString adjustPath(const QString& path);

    QString _main_qml_file;
};
