#pragma once

#include <QDialog>

class QButtonGroup;
class QRadioButton;

// Asks what a picture dropped on the workspace becomes: a new project, a new
// layer, or the source picture of the active layer.
class PlaceImageDialog : public QDialog
{
    Q_OBJECT

public:
    enum Action { NoAction = 0, NewProject = 1, ReplaceCurrent = 2, NewLayer = 3 };

    // The flags enable "New Project", "Replace Current" and "New Layer".
    PlaceImageDialog(bool new_project, bool replace_current, bool new_layer, QWidget* parent = nullptr);
    ~PlaceImageDialog() override;

    // The checked choice when it is enabled, else the first enabled one from
    // the top; NoAction when none is enabled. A choice the caller ruled out
    // is never handed back.
    int action() const;

private:
    QRadioButton* _new_project;
    QRadioButton* _create_layer;
    QRadioButton* _replace_current;
    QButtonGroup* _group;
};
