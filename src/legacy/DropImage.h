#pragma once

#include <QDialog>

class QDialogButtonBox;
class QRadioButton;

// Asked when a picture is dropped: open it in a new workspace, or make it
// the current section's picture.
class DropImage : public QDialog
{
    Q_OBJECT

public:
    enum Choice { NoChoice = 0, CreateNewWorkspace = 1, ChangeCurrentSection = 2 };

    explicit DropImage(QWidget* parent);
    ~DropImage() override;

    // What the user chose; NoChoice until the dialog is accepted.
    int choice() const { return _choice; }

public slots:
    void accept() override;

private:
    int _choice = NoChoice;
    QDialogButtonBox* _button_box = nullptr;
    QRadioButton* _create_new_workspace = nullptr;
    QRadioButton* _change_current_image = nullptr;
};
