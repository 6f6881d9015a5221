#pragma once

class QDialog;
class QLabel;

namespace Ui {

// The about box's form: the picture filling the box and two lines of text
// over it, placed absolutely.
class DlgAbout
{
public:
    QLabel* label = nullptr;
    QLabel* labelVersion = nullptr;
    QLabel* labelBuild = nullptr;

    void setupUi(QDialog* dialog);
};

} // namespace Ui
