/*
 * Gives the preset dialog named access to its widgets and layouts. The pointers stay null until
 * setupUi fills them, and the form owns what they point to, so nothing is deleted here.
 */
#pragma once

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Ui {

// The form of the preset properties dialog.
class PresetProperties
{
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* iconLabel = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* captionEdit = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* pastePixmap = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* loadPixmap = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* form);
    // Can run again after a language change, but not before setupUi.
    void retranslateUi(QDialog* form);
};

} // namespace Ui
