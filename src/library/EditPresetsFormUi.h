/*
 * Holds plain pointers to the dialog's widgets and layouts, null until setupUi has run. The form
 * owns what they point to, so deleting this object frees no widget.
 */
#pragma once

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace Ui {

// The form of the preset package editor.
class EditPresetsForm
{
public:
    QVBoxLayout* verticalLayout_3 = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* presetsTitle = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* previewLabel = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QLineEdit* presetCaption = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* loadPreviewButton = nullptr;
    QPushButton* removeButton = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QListWidget* presetsList = nullptr;
    QLabel* presetFileInfo = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QPushButton* openPresetsButton = nullptr;
    QPushButton* savePresetsButton = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    // Meant for one call per dialog, before any pointer is used; a second call would build another
    // set of widgets over the first.
    void setupUi(QDialog* form);
    void retranslateUi(QDialog* form);
};

} // namespace Ui
