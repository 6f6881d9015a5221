#pragma once

#include <QApplication>

class MainWindow;
class QPalette;

// The application object: names the program, makes the one main window and
// shows it unless the process runs a console export.
class QuillionApp : public QApplication
{
    Q_OBJECT

public:
    QuillionApp(int& argc, char** argv);
    ~QuillionApp() override;

    MainWindow* mainWindow() const { return _main_window; }

    // The dark look: the "Fusion" style and the dark palette, tool tips
    // included. Needs the application object.
    static void installLook();
    static QPalette darkPalette();

protected:
    bool event(QEvent* event) override;

private:
    MainWindow* _main_window = nullptr;
};
