#pragma once

#include <QDialog>

class QRadioButton;

// Asks what a picture dropped on the workspace becomes: a new project, the
// source picture of the active layer, or a new layer.
class PlaceImageDialog : public QDialog
{
    Q_OBJECT

public:
    enum Action { NewProject = 1, ReplaceCurrent = 2, NewLayer = 3 };

    // The flags enable "New Project", "Replace Current" and "New Layer".
    PlaceImageDialog(bool new_project, bool replace_current, bool new_layer, QWidget* parent = nullptr);
    ~PlaceImageDialog() override;

    // The checked choice; a new project when none is checked.
    int action() const;

private:
    QRadioButton* _new_project;
    QRadioButton* _replace_current;
    QRadioButton* _new_layer;
};
