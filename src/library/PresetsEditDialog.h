#pragma once

#include <QDialog>

class PresetsFrame;
class QDialogButtonBox;
class QVBoxLayout;

// The "Presets editor": the preset browser in its editing mode, where a
// double-clicked preset opens its properties. Every change is made by the
// properties dialog as it goes; Ok and Cancel only close the editor.
class PresetsEditDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PresetsEditDialog(QWidget* parent = nullptr);
    ~PresetsEditDialog() override;

private:
    QVBoxLayout* verticalLayout = nullptr;
    PresetsFrame* presetsFrame = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};
