#pragma once

#include <QMainWindow>

class vGLWidget;
class vProjectReader;

// The application window: the document view in its middle, the project
// controller on that view, and the start-up that opens the project named on
// the command line or offers back a crash copy.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    vGLWidget* view() const { return _view; }

public slots:
    // "Apply To Files": the batch export over a list of pictures.
    void on_menuApply_to_files_triggered();
    // "Indexed Color": one copy of the selected form per colour of the picture.
    void on_actionIndexed_Color_triggered();

private slots:
    void _project_reader_error(vProjectReader* reader, int code);

private:
    void _init();

    vGLWidget* _view = nullptr;
};
