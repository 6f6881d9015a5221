#pragma once

#include <QString>

class QWidget;

// A warning shown from a page of the preferences. The dialog's dark style
// sheet reaches every window parented to it; the box keeps it in front of
// the dialog yet draws in the application's own light colours.
class PreferencesMessageBox
{
public:
    static void warning(QWidget* parent, const QString& title, const QString& text);
};
