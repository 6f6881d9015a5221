#pragma once

#include <QDockWidget>

// A dock widget in the application's dark dock style, with an empty contents
// widget ready for a panel.
class vDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit vDockWidget(const QString& title, QWidget* parent = nullptr);

    static QString styleSheetText();
};
