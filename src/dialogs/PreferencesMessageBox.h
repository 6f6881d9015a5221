#pragma once

#include <QString>

class QWidget;

// A warning shown over the preferences dialog. The dialog's dark style sheet
// reaches every window parented to it; the box stays in front of the dialog
// yet draws in the application's own light colours.
class PreferencesMessageBox
{
public:
    static void warning(QWidget* parent, const QString& title, const QString& text);
};
