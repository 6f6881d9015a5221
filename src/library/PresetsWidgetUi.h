#pragma once

class QListWidget;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The form of one package's icon list.
class PresetsWidget
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QListWidget* presetsList = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

} // namespace Ui
